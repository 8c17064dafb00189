#pragma once
// The outline points the storey tables of a build register per storey while
// wall ends and openings are fitted together.
#include <array>
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

struct OutlinePointRec {
    int16_t storey = 0;
    PlanPoint point;
    int16_t endFlag = 0;
    int16_t wallCount = 0;
    std::array<int16_t, 51> walls{};
    int16_t fittingCount = 0;
    vb::Array<int16_t> fittings = vb::Array<int16_t>(0);
};

extern vb::Array<OutlinePointRec> gTDOutlinePoints;
extern int16_t gTDOutlinePointCount;
// The storey builders' names for the same table.
inline auto& gOutlinePoints = gTDOutlinePoints;
inline auto& gOutlinePointCount = gTDOutlinePointCount;

namespace TDModule {
// No point in use; room for eleven.
void ClearOutlinePoints();
// The first point of the storey within tol of p on both axes (strictly), or -1.
// Records are only appended (a registered point never moves): a lookup
// indexes those added since the last one; ClearOutlinePoints empties it.
int16_t FindOutlinePoint(int16_t storey, PlanPoint p, int16_t tol);
// Whether a point of the storey within tol of p (as FindOutlinePoint) passes.
bool AnyOutlinePointNear(int16_t storey, PlanPoint p, int16_t tol, bool (*pass)(const OutlinePointRec&));
} // namespace TDModule
