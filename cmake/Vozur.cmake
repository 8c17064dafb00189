# Shared build helpers.

# Precompiled Qt headers for the Qt-using targets: one list, kept small so that
# hot include paths stay cheap.
set(VOZUR_QT_PCH
  <QString> <QStringList> <QByteArray> <QVector> <QList> <QHash> <QMap>
  <QImage> <QColor> <QPainter> <QWidget> <vector> <string> <cstdint> <memory>)

function(vozur_qt_target target)
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Sql Qt6::Network)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_precompile_headers(${target} PRIVATE ${VOZUR_QT_PCH})
endfunction()

# vozur_add_fuzz(NAME name SOURCES a.cpp ... LIBS lib ... [CORPUS dir])
# With clang and VOZUR_FUZZ a libFuzzer binary fuzz_<name> is built and a ctest
# entry runs it for VOZUR_FUZZ_SECONDS on a copy of the seed corpus. With any
# other compiler a small driver replays the seed corpus once, so the reader is
# still exercised on its seeds.
function(vozur_add_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  set(exe fuzz_${F_NAME})
  if(VOZUR_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${exe} ${F_SOURCES})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${exe} PRIVATE ${F_LIBS})
    set(work ${CMAKE_BINARY_DIR}/fuzz/${F_NAME})
    set(cmd "rm -rf '${work}' && mkdir -p '${work}/corpus' '${work}/artifacts'")
    if(F_CORPUS)
      string(APPEND cmd " && cp -r '${F_CORPUS}'/. '${work}/corpus/' 2>/dev/null || true")
    endif()
    string(APPEND cmd " && '$<TARGET_FILE:${exe}>' -max_total_time=${VOZUR_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix='${work}/artifacts/' '${work}/corpus'")
    add_test(NAME fuzz_${F_NAME} COMMAND sh -c "${cmd}")
    set_tests_properties(fuzz_${F_NAME} PROPERTIES TIMEOUT 600 LABELS fuzz)
  else()
    add_executable(${exe} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
    target_link_libraries(${exe} PRIVATE ${F_LIBS})
    if(F_CORPUS)
      add_test(NAME fuzz_${F_NAME}_replay COMMAND ${exe} ${F_CORPUS})
      set_tests_properties(fuzz_${F_NAME}_replay PROPERTIES LABELS fuzz)
    endif()
  endif()
endfunction()

# vozur_add_suite_tests(target [PREFIX prefix])
# One ctest entry per test suite of a GoogleTest binary: a suite's tests share
# one process, so the run is not dominated by process start-up, and suites
# still run in parallel. The list is made after each build of the binary.
function(vozur_add_suite_tests target)
  cmake_parse_arguments(S "" "PREFIX" "" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${out}" -D "PREFIX=${S_PREFIX}"
            -P ${PROJECT_SOURCE_DIR}/cmake/list_suites.cmake
    BYPRODUCTS ${out} VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS \"${out}\")\n  include(\"${out}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
