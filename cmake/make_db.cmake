# Makes an SQLite database from an SQL script: cmake -DSQL=... -DOUT=... -P make_db.cmake
file(REMOVE "${OUT}" "${OUT}.tmp")
execute_process(COMMAND sqlite3 "${OUT}.tmp" INPUT_FILE "${SQL}" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}.tmp")
  message(FATAL_ERROR "sqlite3 failed on ${SQL}: ${err}")
endif()
file(RENAME "${OUT}.tmp" "${OUT}")
