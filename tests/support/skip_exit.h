#pragma once
// The exit code of a test binary whose tests passed but for some that were
// skipped (tests/support/test_main.cpp). ctest runs a whole suite as one
// entry; cmake/list_suites.cmake reads the code from the line below and has
// ctest show such an entry as Skipped.
namespace testrun {
constexpr int kSkippedExitCode = 77;
} // namespace testrun
