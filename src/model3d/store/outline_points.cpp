#include "model3d/store/outline_points.h"

#include "plan/geometry/plan_geometry.h"

vb::Array<OutlinePointRec> gTDOutlinePoints;
int16_t gTDOutlinePointCount = 0;

namespace TDModule {

void ClearOutlinePoints()
{
    gTDOutlinePointCount = 0;
    gTDOutlinePoints.erase();
    gTDOutlinePoints.redim(10);
}

int16_t FindOutlinePoint(int16_t storey, PlanPoint p, int16_t tol)
{
    for (int32_t i = 0; i < gTDOutlinePointCount; ++i) {
        const OutlinePointRec* r = gTDOutlinePoints.find(i);
        if (!r)
            break;
        if (r->storey == storey && CADSubModule::IsPointNear(r->point, p, tol))
            return int16_t(i);
    }
    return -1;
}

} // namespace TDModule
