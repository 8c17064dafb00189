#pragma once
// Hiding and showing groups of model faces without a rebuild, the light
// direction of the compass buttons, and the ground level under the model.
//
// A mark is "attached" while markState has MARK_USED (the current build met
// it). A mark whose face no longer names it back loses that bit only: the
// user's texture setting on it survives.
#include <cstdint>

struct TDDirection {
    int32_t x = 0, height = 0, y = 0;
    bool operator==(const TDDirection&) const = default;
};

namespace TDModule {

// Shows (visible non-zero) or hides the faces of every attached mark of the type.
void SetMarkTypeVisible(int16_t markType, int16_t visible);
// The same for the marks whose owner e has marks[e] non-zero; owners at or
// past count are passed over.
void SetElementFacesVisible(const int16_t* marks, int32_t count, int16_t visible);
// Compass direction 0..7 and height 0 (high), 1 (middle), 2 (low).
TDDirection GetDirectionSigns(int16_t direction, int16_t height);
void SetGroundLevel(int32_t level);
int32_t GetGroundLevel();

} // namespace TDModule
