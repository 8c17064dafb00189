#pragma once
// The window a step of a test should have opened. A fixture hands it on by
// reference; when it did not open, the test fails here with what was missing
// (gtest reports the exception as the test's failure) instead of crashing on
// a null pointer further on.
#include <stdexcept>
#include <string>

namespace testsupport {

template <class T>
T& opened(T* window, const std::string& what)
{
    if (!window)
        throw std::runtime_error(what + " did not open");
    return *window;
}

} // namespace testsupport
