#include "model3d/builders/fitting_openings.h"

#include "model3d/store/outline_points.h"
#include "plan/geometry/plan_geometry.h"
#include "program/program_globals.h"
#include "platform/vb/numeric.h"

namespace Make3D4Module {

namespace {

constexpr int16_t kOpeningType = 11;

bool flaggedEndAt(int16_t storey, PlanPoint p)
{
    const int16_t k = TDModule::FindOutlinePoint(storey, p, 10);
    const OutlinePointRec* r = k >= 0 ? gOutlinePoints.find(k) : nullptr;
    return r && r->endFlag != 0;
}

} // namespace

int16_t GetKabeEndOffsets(int16_t storey, int16_t type, int16_t code, int16_t value, PlanPoint& a, PlanPoint& b,
                          bool open)
{
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(a, b, u, len);
    const double h = gKabeAtu[1];
    double d = h, c = -h;
    int16_t bits = 0;
    if (flaggedEndAt(storey, a)) {
        bits = 1;
        if (open)
            d = -h;
    }
    if (flaggedEndAt(storey, b)) {
        bits = int16_t(bits | 2);
        if (open)
            c = h;
    }
    if (type == kOpeningType && value > 4) {
        if (code == 1 || code == 2)
            d = -h;
        else
            c = h;
    }
    a = {vb::CLng(a.x + d * u.x), vb::CLng(a.y + d * u.y)};
    b = {vb::CLng(b.x + c * u.x), vb::CLng(b.y + c * u.y)};
    return bits;
}

} // namespace Make3D4Module
