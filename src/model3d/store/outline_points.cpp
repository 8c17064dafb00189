#include "model3d/store/outline_points.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "plan/geometry/plan_geometry.h"

vb::Array<OutlinePointRec> gTDOutlinePoints;
int16_t gTDOutlinePointCount = 0;

namespace {

// A finer index of the points for FindOutlinePoint: per storey and cell of
// 64 mm, the records in registration order. Records are only appended (a
// point never moves), so the index takes the records registered since the
// last lookup; a count below what it holds means the table was emptied.
constexpr int32_t kCellShift = 6;
constexpr int16_t kCellSize = 1 << kCellShift;

struct CellKey {
    int16_t storey;
    int32_t cx, cy;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    size_t operator()(const CellKey& k) const noexcept
    {
        uint64_t h = uint64_t(uint16_t(k.storey));
        h = h * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(k.cx));
        h = h * 0x9E3779B97F4A7C15ull ^ uint64_t(uint32_t(k.cy));
        return size_t(h ^ (h >> 29));
    }
};

std::unordered_map<CellKey, std::vector<int16_t>, CellHash> gCells;
int32_t gIndexed = 0;
// The last record indexed, to notice a table refilled behind our back.
int16_t gLastStorey = 0;
PlanPoint gLastPoint;

void clearIndex()
{
    gCells.clear();
    gIndexed = 0;
}

void catchUp()
{
    if (gIndexed > 0) {
        const OutlinePointRec* last = gTDOutlinePoints.find(gIndexed - 1);
        if (gTDOutlinePointCount < gIndexed || !last || last->storey != gLastStorey || last->point != gLastPoint)
            clearIndex();
    }
    for (; gIndexed < gTDOutlinePointCount; ++gIndexed) {
        const OutlinePointRec* r = gTDOutlinePoints.find(gIndexed);
        if (!r)
            break;
        gCells[{r->storey, r->point.x >> kCellShift, r->point.y >> kCellShift}].push_back(int16_t(gIndexed));
        gLastStorey = r->storey;
        gLastPoint = r->point;
    }
}

int16_t scan(int16_t storey, PlanPoint p, int16_t tol)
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

// Calls f(index, record) for every point near p in the cells around it;
// stops when f returns true.
template <class F>
void visitCellsNear(int16_t storey, PlanPoint p, int16_t tol, F&& f)
{
    catchUp();
    const int32_t cx = p.x >> kCellShift, cy = p.y >> kCellShift;
    const int32_t reach = (tol - 1) / kCellSize + 1;
    for (int32_t dx = -reach; dx <= reach; ++dx)
        for (int32_t dy = -reach; dy <= reach; ++dy) {
            const auto it = gCells.find({storey, cx + dx, cy + dy});
            if (it == gCells.end())
                continue;
            for (int16_t i : it->second) {
                const OutlinePointRec* r = i < gTDOutlinePointCount ? gTDOutlinePoints.find(i) : nullptr;
                if (r && r->storey == storey && CADSubModule::IsPointNear(r->point, p, tol) && f(i, *r))
                    return;
            }
        }
}

} // namespace

namespace TDModule {

void ClearOutlinePoints()
{
    gTDOutlinePointCount = 0;
    gTDOutlinePoints.erase();
    gTDOutlinePoints.redim(10);
    clearIndex();
}

int16_t FindOutlinePoint(int16_t storey, PlanPoint p, int16_t tol)
{
    // A point within tol lies at most (tol - 1) / cell + 1 cells from the
    // cell of p (walls are thicker than a cell); far larger tolerances scan.
    if (tol <= 0 || tol > 4 * kCellSize)
        return scan(storey, p, tol);
    int32_t best = -1;
    visitCellsNear(storey, p, tol, [&](int16_t i, const OutlinePointRec&) {
        if (best < 0 || i < best)
            best = i;
        return false;
    });
    return int16_t(best);
}

bool AnyOutlinePointNear(int16_t storey, PlanPoint p, int16_t tol, bool (*pass)(const OutlinePointRec&))
{
    if (tol <= 0 || tol > 4 * kCellSize) {
        for (int32_t i = 0; i < gTDOutlinePointCount; ++i) {
            const OutlinePointRec* r = gTDOutlinePoints.find(i);
            if (!r)
                break;
            if (r->storey == storey && CADSubModule::IsPointNear(r->point, p, tol) && pass(*r))
                return true;
        }
        return false;
    }
    bool found = false;
    visitCellsNear(storey, p, tol, [&](int16_t, const OutlinePointRec& r) {
        found = found || pass(r);
        return found;
    });
    return found;
}

} // namespace TDModule
