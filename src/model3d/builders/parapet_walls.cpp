/*
 * Adds wall elements along the sides of certain flagged rooms on lists 2 and 3. A room's outline
 * is cut against its storey's perimeter and the edges left over become candidate sides; without a
 * perimeter, each side of the outline is a candidate. A candidate becomes a wall only if no wall
 * on the storey's list is found at its midpoint. The edge list is shared working state, so it is
 * filled, split, filtered, emptied and freed before the first wall is added.
 */
#include "model3d/builders/parapet_walls.h"

#include "estimate/sheet_module.h"
#include "plan/derived/perimeter.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kParapetHeight = 1200;

std::span<const PlanPoint> outlineOf(const DrawNode& n)
{
    // The count and the stored points can disagree: the smaller wins, and a negative count gives
    // an empty span.
    const int32_t count = std::min<int32_t>(n.PointCount, int32_t(n.Points.size()));
    return {n.Points.data(), std::size_t(std::max(count, 0))};
}

bool isParapetRoom(const DrawNode& n)
{
    // The low four bits are compared as a number and 0x80 is a flag beside them: 0x85 passes, 0x05
    // and 0x87 do not.
    const int16_t kind = n.Code & 0xF;
    return n.Kind == ObjKind::Room && (n.Code & 0x80) != 0 && (kind == 5 || kind == 6);
}

} // namespace

namespace CADSubModule {

void AddParapetWalls()
{
    for (int16_t list : {int16_t(2), int16_t(3)})
        ForEachOnList(list, [](int16_t node) {
            if (isParapetRoom(gDrawNode[node])) {
                int16_t unused = 0;
                AddRoomParapetWalls(node, unused);
            }
        });
}

void AddRoomParapetWalls(int16_t room, int16_t&)
{
    const DrawNode* r = gDrawNode.find(room);
    if (!r)
        return;
    const int16_t storey = r->List;
    if (storey < 1 || storey > 3)
        return;
    // Must stay the list AddWallElement adds to (storey 2 gives list 8), or the cover test would
    // not see the walls added here.
    const int16_t wallList = int16_t(storey + 6);
    const int16_t* layer = gNodeLayer.find(room);
    const int32_t level = FileIOModule::GetStoreyTableValue(storey, layer ? *layer : 0);
    // The room's own outline: adding walls may grow the node table.
    const PointArray roomPts = r->Points;
    const int16_t roomN = int16_t(outlineOf(*r).size());

    // A side a wall of the storey already covers gets none, so a second
    // build adds nothing.
    auto addUncovered = [&](PlanPoint s, PlanPoint e) {
        // Summed as double, since two large coordinates could overflow 32 bits.
        const PlanPoint mid{vb::CLng((double(s.x) + e.x) / 2), vb::CLng((double(s.y) + e.y) / 2)};
        PlanPoint es, ee;
        if (CommonVozurModule::HitTestEdgesOfKind(mid, wallList, ObjKind::Kabe, 0, es, ee, gKabeAtu[1], -1) >= 0)
            return;
        AddWallElement(storey, s, e, 0, kParapetHeight, level);
    };
    const int16_t perimeter = GaisyuModule::FindStoreyPerimeter(storey);
    if (perimeter < 0 || !gDrawNode.inRange(perimeter)) {
        for (int16_t i = 0; i < roomN; ++i)
            addUncovered(roomPts[i], roomPts[(i + 1) % roomN]);
        return;
    }
    const PointArray perPts = gDrawNode[perimeter].Points;
    const int16_t perN = int16_t(outlineOf(gDrawNode[perimeter]).size());
    const std::span<const PlanPoint> per{perPts.data(), std::size_t(perN)};
    GaisyuModule::InitEdgeList();
    GaisyuModule::AddPolygonEdges(per, perN, 0);
    // Both outlines must be in the list before the split, which cuts edges where they cross; the
    // last argument keeps perimeter (0) and room (1) apart.
    GaisyuModule::AddPolygonEdges({roomPts.data(), std::size_t(roomN)}, roomN, 1);
    GaisyuModule::SplitEdgesAtCrossings();
    // The offset outlives this call, so the previous value is put back straight after the one
    // removal that needs -5.
    const int16_t previous = GaisyuModule::SetInsideOffset(-5);
    GaisyuModule::RemoveEdgesInsidePolygon(per, perN, 0, -1);
    GaisyuModule::SetInsideOffset(previous);
    std::vector<std::pair<PlanPoint, PlanPoint>> sides;
    PlanPoint a, b;
    while (GaisyuModule::PopEdge(a, b))
        sides.emplace_back(a, b);
    GaisyuModule::FreeEdgeList();
    for (const auto& [s, e] : sides)
        addUncovered(s, e);
}

void AddWallElement(int16_t storey, PlanPoint p1, PlanPoint p2, int16_t lineType, int16_t height, int32_t level)
{
    if (storey < 1 || storey > 3)
        return;
    const int16_t node = CommonETCModule::AddDrawLink(int16_t(storey + 6));
    if (node < 0)
        return;
    {
        DrawNode& d = gDrawNode[node];
        d.Kind = ObjKind::Kabe;
        d.Code = 0;
        d.PointCount = 2;
        d.Points.redim(2);
        d.Points[0] = p1;
        d.Points[1] = p2;
    }
    const int16_t rec = FileIOModule::AllocKabeRec();
    gDrawNode[node].RecIndex = rec;
    KabeRec* w = gKabeRec.find(rec);
    if (!w)
        return;
    w->Owner = node;
    w->LineType = lineType;
    if (w->Heights1.ubound() < 2)
        w->Heights1.redimPreserve(2);
    if (w->Heights2.ubound() < 2)
        w->Heights2.redimPreserve(2);
    w->Heights1[0] = w->Heights1[1] = height;
    int16_t item = 0;
    switch (lineType) {
    case 0:
        // Only line type 0 sets the second heights: at level 150 a height of 1200 gives 1350 at
        // both ends.
        w->Heights2[0] = w->Heights2[1] = level + height;
        item = 2;
        break;
    case 1:
        item = 1;
        break;
    case 4:
        item = 5;
        break;
    default:
        return;
    }
    const int16_t sheet = SheetModule::GetOtherDefaultSheet(item);
    // Looked up again by number, so that w is not relied on across the sheet call.
    if (KabeRec* again = gKabeRec.find(rec))
        again->SheetId = sheet;
}

} // namespace CADSubModule
