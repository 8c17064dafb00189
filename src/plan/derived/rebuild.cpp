/*
 * Brings the derived parts of the drawing up to date: storey perimeters from the rooms, walls
 * checked against them, then roofs from the Noki outlines and the lines where roofs meet.
 * RebuildDerivedObjects runs these in order, since each stage reads what the one before it left.
 * The wall stage is skipped while its change stamps stand still; the roof stage has no such test.
 * The roof work is done through the hooks in gRoofBuilders, and nothing on the roof side is
 * touched while MakeYaneFromNoki is unset.
 */
#include "plan/derived/rebuild.h"

#include <climits>
#include <cmath>
#include <vector>

#include <QGuiApplication>

#include "plan/model/design_outline.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/derived/perimeter.h"

namespace CommonVozurModule {

// The Room, Kabe and YanePlane stamps, in that order, as they stood at the last wall rebuild.
std::array<int32_t, 3> gStoreyWallStamps{};
// Any hook may be empty, so each is tested before it is called.
RoofBuilders gRoofBuilders;

namespace {

void takeOffSelection(int16_t list, int16_t node)
{
    // The list number is not checked here; the callers pass 7 to 10. Unlike a search that stops at
    // the first hit, the walk goes on to the end of the chain, with p staying on the last node
    // that was kept.
    DrawLink& chain = gSelectChain[list];
    int32_t p = -1;
    int32_t c = chain.First;
    for (int32_t steps = 0; IsNodeIndex(c) && steps < int32_t(gDrawNode.size()); ++steps) {
        const int16_t next = gDrawNode[c].SelectNext;
        if (c == node) {
            if (p == -1)
                chain.First = next;
            else
                gDrawNode[p].SelectNext = next;
            if (chain.Count > 0)
                --chain.Count;
        } else {
            p = c;
        }
        c = next;
    }
}

// Deletes the nodes the rebuild marked, and only those.
void deleteMarked(int16_t list, const std::vector<int16_t>& marked)
{
    for (int16_t n : marked) {
        // The flag is read and the chain mended before the delete, while the node's SelectNext can
        // still be followed.
        if (gDrawNode[n].Kind & KindFlag::Selected)
            takeOffSelection(list, n);
        CommonETCModule::DeleteDrawObject(n);
    }
}

// Tied to scope, so the cursor is restored on an early return or an exception too. Qt stacks
// override cursors, so nested use works.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

void RemoveWallsOffPerimeter(int16_t list)
{
    if (list < 7 || list > 9)
        return;
    const int16_t storey = int16_t(list - 6);
    const int16_t p = GaisyuModule::FindStoreyPerimeter(storey);
    // Without a perimeter there is nothing to measure against, and the walls stay.
    if (!IsNodeIndex(p))
        return;
    std::vector<int16_t> marked;
    ForEachOnList(list, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Kabe) || d.PointCount < 2 || !d.Points.inRange(1))
            return;
        const KabeRec* rec = gKabeRec.find(d.RecIndex);
        // Only the low byte of LineType is compared, so 0x102 counts as 2. Walls of another line
        // type, or without a record, are never removed here.
        if (!rec || (rec->LineType & 0xFF) != 2)
            return;
        const DrawNode& per = gDrawNode[p];
        // A wall stays only when its first two points give the result 4 against the perimeter.
        if (CommonVozurModule::ClassifySegmentOnPolygon(per.Points, per.PointCount, d.Points[0], d.Points[1]) != 4)
            marked.push_back(n);
    });
    deleteMarked(list, marked);
}

void RebuildStoreyWalls()
{
    const std::array<int32_t, 3> now{gChangeStamp[StampTag::Room], gChangeStamp[StampTag::Kabe],
                                     gChangeStamp[StampTag::YanePlane]};
    // A new or read drawing always rebuilds, whatever its stamps; a drawing
    // without roofs (stamp 3 still 0) still goes idle once nothing changed.
    static uint32_t resetsSeen = ~0u;
    if (now == gStoreyWallStamps && resetsSeen == CommonModule::gStampResets)
        return;
    // Stored as read before the work, so if the rebuild itself raises one of these stamps, the
    // next call runs again.
    gStoreyWallStamps = now;
    resetsSeen = CommonModule::gStampResets;
    // The perimeters have to be made first, because the wall removal below compares against them.
    GaisyuModule::MakeStoreyPerimeter(1, 7);
    GaisyuModule::MakeStoreyPerimeter(2, 8);
    GaisyuModule::MakeStoreyPerimeter(3, 9);
    RemoveWallsOffPerimeter(7);
    RemoveWallsOffPerimeter(8);
    RemoveWallsOffPerimeter(9);
}

void RebuildRoofGroup(int16_t storey)
{
    if (!gRoofBuilders.MakeYaneFromNoki)
        return;
    std::vector<int16_t> marked;
    // Takes the storey's roof planes and edges whether generated or not, so callers decide
    // beforehand if existing roofs may go.
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if ((IsKindOf(d, ObjKind::YanePlane) || IsKindOf(d, ObjKind::YaneEdge)) && d.Code == storey)
            marked.push_back(n);
    });
    deleteMarked(10, marked);

    // The next outline is found through node e after the builder has run, so the builder must
    // leave e on the list.
    for (int16_t e = FindObjectOfKindAndCode(10, ObjKind::Noki, storey); IsNodeIndex(e);
         e = FindNextObjectOfKindAndCode(gDrawNode[e].Next, ObjKind::Noki, storey)) {
        double pitch;
        int32_t overhang;
        int32_t heightOffset = 0;
        int16_t generated = 0, pass = 0;
        if (const NokiRec* rec = gNokiRec.find(gDrawNode[e].RecIndex); rec && gDrawNode[e].RecIndex != -1) {
            pitch = rec->Pitch;
            overhang = rec->Overhang;
            // The record's height is turned into one above the storey floor: 5800 with a floor
            // level of 2900 gives 2900.
            heightOffset = rec->NokiHeight - CommonETCModule::GetFloorLevel(storey);
            pass = rec->PassValue;
        } else {
            // An outline without its own record takes the drawing's defaults and is passed on as
            // generated. A default overhang of 40000 becomes INT32_MAX and is refused below, as is
            // the -1 set when gAutoYane is 0.
            pitch = gGaiyou.Siyou[0];
            const double o = std::nearbyint(double(gGaiyou.Siyou[1]));
            overhang = o >= -32768 && o <= 32767 ? int32_t(o) : INT32_MAX;
            generated = -1;
            if (gAutoYane == 0)
                overhang = -1;
        }
        // An overhang outside 16 bits builds no roof for that outline.
        if (overhang < 0 || overhang > 32767)
            continue;
        const DrawNode& d = gDrawNode[e];
        PointArray pts;
        pts.redim(d.PointCount);
        CommonETCModule::CopyPoints(d.Points, pts, d.PointCount);
        gRoofBuilders.MakeYaneFromNoki(pts, d.PointCount, storey, generated, pitch, heightOffset, int16_t(overhang),
                                       e, pass);
    }
}

void RebuildDerivedObjects()
{
    WaitCursor wait;
    RebuildStoreyWalls();
    if (!gRoofBuilders.MakeYaneFromNoki)
        return;   // roofs are left as they are until the roof builder exists
    std::vector<int16_t> generated;
    ForEachOnList(10, [&](int16_t n) {
        if (gDrawNode[n].Generated != 0)
            generated.push_back(n);
    });
    deleteMarked(10, generated);
    if (gRoofBuilders.PrepareNokiOutlines)
        gRoofBuilders.PrepareNokiOutlines();
    // Generated roofs are gone by now, so a plane still found was not generated. Its storey is
    // skipped, because RebuildRoofGroup would delete it.
    for (int16_t s = 1; s <= 3; ++s)
        if (FindObjectOfKindAndCode(10, ObjKind::YanePlane, s) == -1)
            RebuildRoofGroup(s);
    if (gRoofBuilders.MarkPartsOffRoof)
        gRoofBuilders.MarkPartsOffRoof();
    if (gRoofBuilders.MakeVisibleYaneLines)
        gRoofBuilders.MakeVisibleYaneLines();
    // Reads the roof pieces on list 13, so it comes after the hook for the visible lines; it runs
    // even if that hook is empty.
    GaisyuModule::MakeYaneJoinLines();
    if (gRoofBuilders.MakeYaneEdgeLines)
        for (int16_t s = 1; s <= 3; ++s)
            gRoofBuilders.MakeYaneEdgeLines(s);
}

} // namespace CommonVozurModule
