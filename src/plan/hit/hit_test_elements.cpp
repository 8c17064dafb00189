// Small element tests the picks, the canvas input and the builders use.
#include <algorithm>
#include <cmath>

#include "plan/hit/hit_test.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"

namespace {

// Gives -1 for a negative index as well as for an index without a record, so a caller testing for
// a positive SheetId needs no separate check for a missing record.
template <typename T>
int16_t sheetOf(const KindTable<T>& table, int16_t r)
{
    const T* rec = r >= 0 ? table.find(r) : nullptr;
    return rec ? rec->SheetId : int16_t(-1);
}

} // namespace

namespace CommonVozurModule {

// Each side of each loop is tested against a first, then b, and the bits add up over all loops.
// With a on side 0 and b on side 1 of a square the answer is 1 + 2 = 3; with a on an outer loop
// and b on an inner one it is also 3. Only a side that holds both gives 4, and that ends the
// search at once. A negative n counts as no points and gives 0.
int16_t ClassifySegmentOnPolygon(const PointArray& pts, int16_t n, PlanPoint a, PlanPoint b)
{
    // A perimeter may hold several loops: only their own sides count.
    const std::size_t cnt = std::min<std::size_t>(pts.size(), std::size_t(std::max<int16_t>(n, 0)));
    int16_t flags = 0;
    for (const auto& loop : OutlineLoops::Split({pts.data(), cnt})) {
        const std::size_t m = loop.size();
        int32_t edgeOfA = -1;
        for (std::size_t i = 0; i < m; ++i) {
            // The modulo closes the loop: with m = 4, side 3 runs from point 3 back to point 0.
            const PlanPoint p = loop[i], q = loop[(i + 1) % m];
            if (CommonModule::IsPointOnSegment(a, p, q, 3)) {
                flags |= 1;
                // A later side overwrites the earlier one, so a corner works for both its sides: a
                // on the corner of sides 0 and 1 with b further along side 1 still gives 4.
                edgeOfA = int32_t(i);
            }
            if (CommonModule::IsPointOnSegment(b, p, q, 3)) {
                if (edgeOfA == int32_t(i))
                    return 4;
                flags |= 2;
                edgeOfA = -1;
            }
        }
    }
    return flags;
}

// Compares the part's record height with the band of one layer of the storey. The band includes
// its bottom and excludes its top, so where the top of layer 0 is taken from layer 1's table
// value, a part exactly at that height belongs to layer 1 only.
int16_t IsPartObjectOnStorey(int16_t node, int16_t storey, int16_t& layer)
{
    if (!IsNodeIndex(node))
        return kFalse;
    const BuhinRec* rec = gDrawNode[node].RecIndex >= 0 ? gBuhinRec.find(gDrawNode[node].RecIndex) : nullptr;
    if (!rec)
        return kFalse;
    // layer is a reference, so a caller passing -1 gets 0 back, but only once the node and its
    // record were found.
    if (layer == -1)
        layer = 0;
    const int64_t base = CommonETCModule::GetStoreyBaseLevel(storey);
    const int64_t bottom = FileIOModule::GetStoreyTableValue(storey, layer) + base;
    int64_t top;
    // Storey 3 never asks for the level of a storey above: with bottom at 6000 it takes heights
    // 6000 to 15999, whatever the layer.
    if (storey == 3)
        top = bottom + 10000;
    else if (layer == 1)
        top = CommonETCModule::GetStoreyBaseLevel(int16_t(storey + 1));
    else if (layer == 0 && FileIOModule::IsStoreyTableSet(storey, -1))
        top = FileIOModule::GetStoreyTableValue(storey, 1) + base;
    else
        top = CommonETCModule::GetStoreyBaseLevel(int16_t(storey + 1));
    return truth(bottom <= rec->Height && rec->Height < top);
}

// best is the limit on entry. On success it holds the distance of the first sample under that
// limit, which need not be the smallest along the curve. With fewer than four points, or no sample
// near enough, best stays unchanged.
bool IsNearBezierCurve(const PointArray& pts, PlanPoint q, int32_t& best)
{
    const PlanPoint* p[4];
    for (int i = 0; i < 4; ++i)
        if (!(p[i] = pts.find(i)))
            return false;
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        const double u = 1.0 - t, tt = t;
        // The four weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, so x values 0, 0,
        // 100, 100 give 50.
        const double b0 = u * u * u, b1 = 3 * tt * u * u, b2 = 3 * tt * tt * u, b3 = tt * tt * tt;
        const PlanPoint s{RoundToLong(b0 * p[0]->x + b1 * p[1]->x + b2 * p[2]->x + b3 * p[3]->x),
                          RoundToLong(b0 * p[0]->y + b1 * p[1]->y + b2 * p[2]->y + b3 * p[3]->y)};
        const int32_t d = CommonModule::Distance(s, q);
        if (d < best) {
            best = d;
            return true;
        }
    }
    return false;
}

// Either the low four bits are 2 or 3, or bit &H200 is set while &H80 is clear. So &H12 and &H200
// pass, &H280 fails, and &H282 passes through its low bits.
int16_t IsCodeClass2Or3(int16_t node)
{
    if (!IsNodeIndex(node))
        return kFalse;
    const int16_t c = gDrawNode[node].Code;
    return truth((c & 0xF) == 2 || (c & 0xF) == 3 || ((c & 0x200) && !(c & 0x80)));
}

int16_t GetObjectRecordFlag(int16_t node)
{
    if (!IsNodeIndex(node))
        return kFalse;
    const DrawNode& n = gDrawNode[node];
    const int16_t r = n.RecIndex;
    int16_t sheet = -1;
    // The mask drops the flag bits, so a flagged element is looked up like a plain one. Kinds
    // without a case keep sheet at -1 and answer false, as does a SheetId of 0.
    switch (n.Kind & KindFlag::TestMask) {
    case ObjKind::Room: sheet = sheetOf(gRoomRec, r); break;
    case ObjKind::Tategu: sheet = sheetOf(gTateguRec, r); break;
    case ObjKind::Kabe: sheet = sheetOf(gKabeRec, r); break;
    case ObjKind::Bihin: sheet = sheetOf(gBihinRec, r); break;
    case ObjKind::Douma: sheet = sheetOf(gDoumaRec, r); break;
    case ObjKind::Entotu: sheet = sheetOf(gEntotuRec, r); break;
    case ObjKind::RoofWind: sheet = sheetOf(gRoofWindRec, r); break;
    case ObjKind::Kaidan: sheet = sheetOf(gKaidanRec, r); break;
    default: break;
    }
    return truth(sheet > 0);
}

int16_t HasAnyRoom()
{
    for (int16_t list : {3, 2, 1})
        if (CountObjectsInList(list, ObjKind::Room) > 0)
            return kTrue;
    return kFalse;
}

// With nothing selected, mn and mx stay as ResetBounds left them, so callers must be ready for
// that state.
void GetSelectionExtent(PlanPoint& mn, PlanPoint& mx)
{
    CommonModule::ResetBounds(mn, mx);
    for (int16_t list = 1; list <= 14; ++list) {
        const DrawLink* chain = gSelectChain.find(list);
        if (!chain)
            continue;
        int16_t n = chain->First;
        // Caps the walk at the table size, so a SelectNext chain that loops back still ends.
        int32_t guard = int32_t(gDrawNode.size());
        while (IsNodeIndex(n) && guard-- > 0) {
            const DrawNode& node = gDrawNode[n];
            // Runs once per selected element, not per list: three selected elements in a list bump
            // its stamps three times.
            CommonModule::BumpStampsForList(list);
            for (int32_t i = 0; i < node.PointCount; ++i)
                if (const PlanPoint* p = node.Points.find(i))
                    CommonModule::ExtendBounds(mn, mx, *p);
            n = node.SelectNext;
        }
    }
}

} // namespace CommonVozurModule
