#pragma once
// The 3D model's copies of the drawing's change stamps it watches: whether
// the model must be rebuilt before printing or viewing.
#include <array>
#include <cstdint>

// The model's copies of its watched change stamps (entries 0-15 used); -1
// after a reset, which no stamp ever equals.
extern std::array<int32_t, 21> gModelStamps;
// The sheet's cached 3D view pictures that are current, one bit per picture;
// a new or opened drawing and every model check clear it.
extern int16_t gViewCacheValid;

constexpr std::array<int16_t, 16> kWatchedStampTags{2, 25, 3, 9, 10, 11, 12, 25, 27, 29, 34, 35, 73, 5, 43, 74};

namespace PrinterModule {
// Non-zero flag: sets the watched copies to -1 so the next check reports a
// change; answers 0. Zero flag: every copy takes its stamp's value; -1 when
// any differed. A check consumes the changes it reports.
int16_t CheckModelChanged(int16_t setFlag);
// True when a watched stamp moved since the model's copies were taken (or
// they were reset): the model is older than the plan. Consumes nothing.
bool ModelOlderThanPlan();
} // namespace PrinterModule
