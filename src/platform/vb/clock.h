#pragma once
// Time sources the original read from the system: a millisecond tick count
// for measuring intervals, the runtime's Timer and Now.
#include <cstdint>
#include <functional>

class QDateTime;

namespace vb {

// Milliseconds from a steady (monotonic) clock, wrapping at 2^32 like the
// system's tick count; differences of two readings (unsigned) stay correct
// across the wrap.
uint32_t GetTickCount();
// Replaces the tick source (tests that must cross an interval without
// waiting); an empty function restores the steady clock.
void SetTickSourceForTests(std::function<uint32_t()> source);
// Seconds since local midnight, with fractions.
double Timer();
// Local date and time.
QDateTime Now();

} // namespace vb
