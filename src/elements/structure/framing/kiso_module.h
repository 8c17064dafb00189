#pragma once
// Foundation lines (list 14) laid out from the ground-floor rooms and walls.
#include <cstdint>

namespace KisoModule {

// Foundation types (code word).
constexpr int16_t kTypeA = 0;
constexpr int16_t kTypeB = 1;
constexpr int16_t kTypeC = 2;

// Lays the foundation lines out again. Without fresh, the user's lines,
// the types given to generated lines and the lines removed stay.
void MakeKisoAuto(bool fresh);
// A foundation line exists (removed-line marks do not count).
bool HasKiso();

} // namespace KisoModule
