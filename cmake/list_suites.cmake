# Build-time step of vozur_add_suite_tests: lists the test binary's tests and
# writes one ctest entry per test suite. Run with -D EXE=... -D OUT=... -D PREFIX=...
set(ENV{QT_QPA_PLATFORM} offscreen)
# A binary whose tests passed but for skipped ones ends with the code
# tests/support/skip_exit.h names; ctest shows such an entry as Skipped.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/skip_exit.h" code_line
     REGEX "kSkippedExitCode = [0-9]+")
if(NOT code_line MATCHES "kSkippedExitCode = ([0-9]+)")
  message(FATAL_ERROR "tests/support/skip_exit.h names no kSkippedExitCode")
endif()
set(skip_code "${CMAKE_MATCH_1}")
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}):\n${listing}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # Suite lines start in column one and end with a dot (a comment may follow).
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${PREFIX}${suite}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${PREFIX}${suite}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen\n"
      "  SKIP_RETURN_CODE ${skip_code})\n")
  endif()
endforeach()
file(WRITE "${OUT}.tmp" "${script}")
file(RENAME "${OUT}.tmp" "${OUT}")
