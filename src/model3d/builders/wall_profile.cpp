#include "model3d/builders/wall_profile.h"

#include <optional>

#include "plan/derived/perimeter_join.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"

namespace {

constexpr int16_t kYaneList = 10;
// A point on a roof's outline (a roof-edge midpoint) counts as under it.
constexpr int16_t kGrowBy5 = -5;

// Visits the roofs of the storey whose grown outline holds p, in list order.
template <typename F>
void forRoofsAt(PlanPoint p, int16_t storey, F&& visit)
{
    const DrawLink* head = Drawlinks.find(kYaneList);
    if (!head)
        return;
    int16_t r = Make3DModule::FindYaneAtPoint(head->First, p, storey, kGrowBy5, 0);
    for (int32_t steps = 0; r != -1 && steps < int32_t(gDrawNode.size()); ++steps) {
        visit(r);
        r = Make3DModule::FindYaneAtPoint(gDrawNode[r].Next, p, storey, kGrowBy5, 0);
    }
}

} // namespace

namespace Make3DModule {

int32_t EavesLineHeightAt(int16_t roof, PlanPoint p, int16_t storey)
{
    const YanePlaneRec* rec = IsNodeIndex(roof) ? gYaneRec.find(gDrawNode[roof].RecIndex) : nullptr;
    const int32_t base = CommonETCModule::GetFloorLevel(storey) + (rec ? rec->BaseHeight : 0);
    if (!rec)
        return base;
    return CommonETCModule::SignedDistanceFromLine(rec->EaveStart, rec->EaveEnd, p, base, rec->Pitch);
}

int16_t FindYaneAbovePoint(PlanPoint p, int16_t storey, int32_t minHeight)
{
    if (storey <= 0)
        return -1;
    int16_t best = -1;
    int32_t bestHeight = 0;
    forRoofsAt(p, storey, [&](int16_t r) {
        const int32_t h = EavesLineHeightAt(r, p, storey);
        if (h >= minHeight && (best == -1 || h < bestHeight)) {
            best = r;
            bestHeight = h;
        }
    });
    return best;
}

int16_t FindHighestYaneAtPoint(PlanPoint p, int16_t storey)
{
    if (storey <= 0)
        return -1;
    int16_t best = -1;
    int32_t bestHeight = 0;
    forRoofsAt(p, storey, [&](int16_t r) {
        const int32_t h = EavesLineHeightAt(r, p, storey);
        if (best == -1 || h > bestHeight) {
            best = r;
            bestHeight = h;
        }
    });
    return best;
}

} // namespace Make3DModule
