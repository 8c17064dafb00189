#pragma once
// The 3D model's copies of the drawing's change stamps it watches: whether
// the model must be rebuilt before printing or viewing.
#include <array>
#include <cstdint>

// The 3D model's copies of its 16 watched change stamps.
extern std::array<int32_t, 16> gModelStampCopy;
constexpr std::array<int16_t, 16> kWatchedStampTags{2, 25, 3, 9, 10, 11, 12, 25, 27, 29, 34, 35, 73, 5, 43, 74};

namespace PrinterModule {
// Non-zero flag: sets the watched copies to -1 so the next 3D use rebuilds.
// Zero flag: -1 when a watched stamp differs from its copy, else 0.
int16_t CheckModelChanged(int16_t setFlag);
} // namespace PrinterModule
