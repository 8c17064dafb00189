/*
 * Turns the rooms of a draw list into outlines by passing their edges through the one global list
 * gGaisyuEdges: fill it, split at crossings, drop repeated, shared and inner edges, then chain the
 * rest into loops. As that list is shared, one outline has to be finished before the next is
 * begun. MakeStoreyPerimeter stores its result as a Gaisyu element, which FindStoreyPerimeter and
 * CreateStoreyPerimeterRgn read back, so it has to run before them. MakeYaneJoinLines uses the
 * same list to pair the edges of roof pieces. CreateStoreyRoomsRgn goes without it and unites
 * offset regions room by room.
 */
#include "plan/derived/perimeter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plan/geometry/outline_loops.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/edge_list_internal.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/derived/perimeter_join.h"
#include "plan/model/kind_records.h"
#include "model3d/store/td_mark_module.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"

namespace GaisyuModule {

namespace {

constexpr int16_t kNoWalls = 0x80;
constexpr int16_t kNoCeiling = 0x100;

// The count is cut to what the array really holds: PointCount 6 with 4 stored points gives 4, and
// a negative count gives an empty span. The span borrows the node's array, so it must not be kept
// across a change to that node's points.
std::span<const PlanPoint> pointsOf(const DrawNode& node)
{
    const std::size_t n = node.PointCount <= 0 ? 0 : std::min<std::size_t>(std::size_t(node.PointCount), node.Points.size());
    return {node.Points.data(), n};
}

// Passed along with pointsOf instead of the raw PointCount, so that count and span agree even on a
// damaged node.
int16_t countOf(const DrawNode& node) { return int16_t(pointsOf(node).size()); }

// Walks a draw list from its head along the next links. A damaged link
// (outside the table, or a list longer than the table) ends the walk.
bool isRoom(const DrawNode& node) { return IsKindOf(node, ObjKind::Room); }

// The outline of the chosen rooms: every loop of four or more vertices
// (separate buildings, and courtyards running the other way round), joined
// into one list; else the last loop chained. More loops than a point list
// holds keep the first.
template <typename Take>
void roomsOutline(int16_t L, vb::Array<PlanPoint>& P, int16_t& n, Take take, bool debugDraw)
{
    InitEdgeList();
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        if (!take(node))
            return;
        AddPolygonEdges(pointsOf(node), countOf(node), L);
        if (debugDraw) {
            uint32_t red = 0xFF;
            platform::PictureBox* canvas = nullptr;
            DebugDrawPolygon(pointsOf(node), countOf(node), red, canvas, 0);
        }
    });
    // Set before the early return, so a list without a matching room reports 0 points while P
    // keeps its old contents.
    n = 0;
    if (gGaisyuEdges.count == 0)
        return;
    // Splitting comes first, so that rooms meeting along just part of a side have stretches of
    // equal length to compare in the steps after it.
    SplitEdgesAtCrossings();
    RemoveRepeatedEdges();
    CancelSharedEdges();
    std::vector<PolygonRef> taken;
    // The same filter is applied a second time, so the polygons used to drop inner edges are
    // exactly those whose edges went in.
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        if (take(node))
            taken.push_back({pointsOf(node), countOf(node)});
    });
    RemoveEdgesInsidePolygons(taken);
    std::vector<std::vector<PlanPoint>> loops;
    // The loop ends only because chaining takes edges off the list. Chains of fewer than four
    // points are left out of loops, but the last one still stands in P and n if nothing better
    // turns up.
    while (gGaisyuEdges.count > 0) {
        ChainEdgesToPolygon(P, n);
        if (n >= 4)
            loops.emplace_back(P.data(), P.data() + std::min<std::size_t>(std::size_t(n), P.size()));
    }
    FreeEdgeList();
    if (loops.empty())
        return; // the last loop chained stands
    const std::vector<PlanPoint> joined = OutlineLoops::Join(loops);
    const std::vector<PlanPoint>& kept = joined.size() > std::size_t(INT16_MAX) ? loops.front() : joined;
    // redim takes the highest index, not the size: 10 joined points need redim(9).
    P.redim(int32_t(kept.size()) - 1);
    std::copy(kept.begin(), kept.end(), P.data());
    n = int16_t(kept.size());
}

// Every loop of the chosen rooms' outline, as chained (top-left first).
template <typename Take>
std::vector<std::vector<PlanPoint>> roomsLoops(int16_t L, Take take)
{
    // Runs the same steps as roomsOutline but hands the loops back unjoined, so the caller can
    // group them, and it keeps loops from three points up instead of four.
    std::vector<std::vector<PlanPoint>> loops;
    InitEdgeList();
    std::vector<PolygonRef> taken;
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        if (!take(node))
            return;
        AddPolygonEdges(pointsOf(node), countOf(node), L);
        taken.push_back({pointsOf(node), countOf(node)});
    });
    if (gGaisyuEdges.count == 0)
        return loops;
    SplitEdgesAtCrossings();
    RemoveRepeatedEdges();
    CancelSharedEdges();
    RemoveEdgesInsidePolygons(taken);
    while (gGaisyuEdges.count > 0) {
        vb::Array<PlanPoint> P;
        int16_t m = 0;
        ChainEdgesToPolygon(P, m);
        if (m >= 3)
            loops.emplace_back(P.data(), P.data() + std::min<std::size_t>(std::size_t(m), P.size()));
    }
    FreeEdgeList();
    return loops;
}

// The low four bits of Code are the room type and the higher bits are flags. Code 0x103 is type 3
// without a ceiling and still counts as walled; 0x83 has the no-walls flag and does not.
bool walledRoom(const DrawNode& node)
{
    const int16_t type = int16_t(node.Code & 0xF);
    return isRoom(node) && (node.Code & kNoWalls) == 0 && type != 12 && type != 13;
}

// Takes a node off its list's selection chain (before it is deleted).
void unlinkFromSelection(int16_t list, int16_t node)
{
    // A list number without a selection chain is ignored, so callers need not check it.
    if (list < 0 || list >= int(gSelectChain.size()))
        return;
    DrawLink& chain = gSelectChain[list];
    int16_t prev = -1;
    int16_t n = chain.First;
    // The guard allows as many steps as there are nodes, so a chain linked into a ring still ends.
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(n) && guard-- > 0) {
        const int16_t next = gDrawNode[n].SelectNext;
        if (n == node) {
            // With no predecessor the node was the head, so the chain itself has to point at the
            // next one. A node that is not on the chain leaves chain and count unchanged.
            if (prev == -1)
                chain.First = next;
            else
                gDrawNode[prev].SelectNext = next;
            if (chain.Count > 0)
                --chain.Count;
            return;
        }
        prev = n;
        n = next;
    }
}

} // namespace

// The ceiling flag alone decides here, so Code 0x0C (type 12) takes part although GetRoomsOutline
// leaves it out, and 0x103 (type 3, no ceiling) is the other way round. This variant also passes
// its rooms to the debug drawing.
void GetRoomsOutlineAll(int16_t L, vb::Array<PlanPoint>& P, int16_t& n)
{
    roomsOutline(
        L, P, n, [](const DrawNode& node) { return isRoom(node) && (node.Code & kNoCeiling) == 0; }, true);
}

std::vector<std::vector<std::vector<PlanPoint>>> GetRoomsBuildingsAll(int16_t L)
{
    return OutlineLoops::Buildings(
        roomsLoops(L, [](const DrawNode& node) { return isRoom(node) && (node.Code & kNoCeiling) == 0; }));
}

void GetRoomsOutline(int16_t L, vb::Array<PlanPoint>& P, int16_t& n)
{
    roomsOutline(
        L, P, n,
        [](const DrawNode& node) {
            const int16_t type = int16_t(node.Code & 0xF);
            return isRoom(node) && type != 12 && type != 13;
        },
        false);
}

PlanRegion CreateStoreyRoomsRgn(int16_t storey, int16_t d)
{
    // The clamped storey number is also the number of its room list.
    const int16_t L = CommonETCModule::ClampStorey(storey);
    PlanRegion result;
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        const int16_t* layer = gNodeLayer.find(i);
        // A room without a layer entry is skipped just like one on layer 0. Type 13 rooms do take
        // part here, unlike in walledRoom.
        if (!layer || *layer == 0 || !isRoom(node) || (node.Code & kNoWalls) != 0 || (node.Code & 0xF) == 12)
            return;
        const PlanRegion r = CreateOffsetPolygonRgn(pointsOf(node), countOf(node), d);
        // The result starts out null, so the first region is taken as it is and later ones are
        // united with it.
        result = result.isNull() ? r : PlanRegion::united(result, r);
    });
    return result;
}

void MakeStoreyPerimeter(int16_t L, int16_t W)
{
    InitEdgeList();
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        if (!walledRoom(node))
            return;
        AddPolygonEdges(pointsOf(node), countOf(node), L);
        uint32_t blue = 0xFF0000;
        platform::PictureBox* canvas = nullptr;
        DebugDrawPolygon(pointsOf(node), countOf(node), blue, canvas, 0);
    });
    if (gGaisyuEdges.count == 0) {
        // No walled room: the storey's derived elements go. Elements the
        // user has selected stay, and so does the rest of the selection.
        std::vector<int16_t> derived;
        // Looks at the Generated mark and not at the kind, so derived elements other than the
        // perimeter go too. The indices are gathered first so that nothing is deleted while the
        // list is being walked.
        ForEachOnList(W, [&](int16_t i) {
            if (gDrawNode[i].Generated != 0)
                derived.push_back(i);
        });
        for (int16_t i : derived) {
            unlinkFromSelection(W, i);
            CommonETCModule::DeleteDrawObject(i);
        }
        return;
    }
    SplitEdgesAtCrossings();
    RemoveRepeatedEdges();
    CancelSharedEdges();
    std::vector<PolygonRef> walled;
    ForEachOnList(L, [&](int16_t i) {
        const DrawNode& node = gDrawNode[i];
        if (walledRoom(node))
            walled.push_back({pointsOf(node), countOf(node)});
    });
    RemoveEdgesInsidePolygons(walled);

    int16_t e = -1;
    // The first perimeter element found is reused with its index, so references to it by index
    // stay valid over a rebuild. Its old count is kept for the comparison at the end.
    ForEachOnList(W, [&](int16_t i) {
        if (e == -1 && IsKindOf(gDrawNode[i], ObjKind::Gaisyu))
            e = i;
    });
    int16_t oldCount = 0;
    if (e != -1) {
        DrawNode& node = gDrawNode[e];
        oldCount = node.PointCount;
        node.PointCount = 0;
        node.Points.erase();
    } else {
        e = CommonETCModule::AddDrawLink(W);
        if (e == -1) { // the store is full: no perimeter element
            FreeEdgeList();
            return;
        }
    }
    {
        // Set on a reused element as well: the Generated mark is what lets a later run remove it
        // once the storey has no walled room.
        DrawNode& node = gDrawNode[e];
        node.Kind = ObjKind::Gaisyu;
        node.Generated = -1;
    }
    // Every loop the rooms leave is kept: separate buildings each have
    // theirs, and a courtyard is a loop running the other way round.
    std::vector<std::vector<PlanPoint>> loops;
    // A lone loop is stored as the chaining gives it (its array as well, so
    // the drawing file holds the same bytes as before).
    vb::Array<PlanPoint> lone;
    int16_t loneCount = 0;
    bool chained = false;
    while (gGaisyuEdges.count > 0) {
        vb::Array<PlanPoint> P;
        int16_t m = 0;
        ChainEdgesToPolygon(P, m);
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // size.
        std::vector<PlanPoint> loop(P.data(), P.data() + std::min<std::size_t>(std::size_t(std::max<int16_t>(m, 0)), P.size()));
        // If a 2-point scrap is chained first and a 4-point loop second, lone is the scrap at
        // first and then the loop; a third chain no longer replaces it, as loops is not empty by
        // then.
        if (!chained || (loops.empty() && loop.size() >= 3)) {
            lone = P; // the first chained, or else the first real loop
            loneCount = m;
            chained = true;
        }
        if (loop.size() >= 3)
            loops.push_back(std::move(loop));
    }
    std::vector<PlanPoint> joined = OutlineLoops::Join(loops);
    DrawNode& node = gDrawNode[e];
    if (loops.size() <= 1 || joined.size() > std::size_t(INT16_MAX)) {
        // One building, only scraps, or more than a point list holds: the
        // first loop alone.
        node.Points = std::move(lone);
        node.PointCount = loneCount;
    } else {
        vb::Array<PlanPoint> P(int32_t(joined.size()) - 1);
        std::copy(joined.begin(), joined.end(), P.data());
        node.Points = std::move(P);
        node.PointCount = int16_t(joined.size());
    }
    const int16_t n = node.PointCount;
    // Marks are dropped when the number of corners changes: going from 4 to 6 deletes them, while
    // moving a wall of a 4-corner outline keeps them.
    if (n != oldCount)
        TDMarkModule::DeleteElementMarks(e);
    FreeEdgeList();
}

int16_t FindStoreyPerimeter(int16_t storey)
{
    if (storey < 1 || storey > 3)
        return -1;
    int16_t found = -1;
    // Wall lists 7 to 9 belong to storeys 1 to 3. The walk runs on after a hit, so the test on
    // found keeps the first element.
    ForEachOnList(int16_t(6 + storey), [&](int16_t i) {
        if (found == -1 && IsKindOf(gDrawNode[i], ObjKind::Gaisyu))
            found = i;
    });
    return found;
}

// Gives a null region when there is no perimeter element, which covers storeys outside 1 to 3.
PlanRegion CreateStoreyPerimeterRgn(int16_t storey, int16_t d)
{
    const int16_t e = FindStoreyPerimeter(storey);
    if (e == -1)
        return PlanRegion();
    const DrawNode& node = gDrawNode[e];
    return CreateOffsetPolygonRgn(pointsOf(node), countOf(node), d);
}

// Each storey is handled by itself, so pieces of different storeys are never paired. The new join
// lines go onto list 13 too, but their kind keeps them out of the next storey's walk.
void MakeYaneJoinLines()
{
    using detail::near;
    for (int16_t s = 1; s <= 3; ++s) {
        InitEdgeList();
        ForEachOnList(13, [&](int16_t i) {
            const DrawNode& node = gDrawNode[i];
            if (IsKindOf(node, ObjKind::YanePlane) && node.Code == s)
                AddPolygonEdges(pointsOf(node), countOf(node), node.QueryLink);
        });
        // Neighbouring roof pieces may share just part of an edge; after the split that part is an
        // edge of its own on both sides and can match end to end.
        SplitEdgesAtCrossings();
        GaisyuEdgeList& Lst = gGaisyuEdges;
        int a = 0;
        while (a < Lst.count) {
            int c = 0;
            while (c < Lst.count) {
                if (c == a) {
                    ++c;
                    continue;
                }
                const GaisyuEdge ea = Lst.edges[std::size_t(a)];
                const GaisyuEdge ec = Lst.edges[std::size_t(c)];
                // Two pieces on either side of a line run along it in opposite directions:
                // (0,0)-(1000,0) matches (1001,0)-(1,0) within the tolerance of 3. The tags carry
                // each piece's QueryLink, which AddYaneJoinLine takes as the roof element to read
                // the plane from.
                if (near(ea.sx, ea.sy, ec.ex, ec.ey, 3) && near(ea.ex, ea.ey, ec.sx, ec.sy, 3)) {
                    Make3DModule::AddYaneJoinLine(ea.start(), ea.end(), ea.tag, ec.tag, s);
                    detail::removePair(a, c);
                    if (a < Lst.count) {
                        // Slot a now holds another edge, which has not been compared with anything
                        // yet, so the search starts again from the front.
                        c = 0;
                        continue;
                    }
                    break;
                }
                // Same direction means a duplicate, not a meeting of two roofs, so it goes without
                // a join line. c is not advanced, because its slot has a new edge in it.
                if (near(ea.sx, ea.sy, ec.sx, ec.sy, 3) && near(ea.ex, ea.ey, ec.ex, ec.ey, 3)) {
                    detail::removeEdge(c);
                    if (a >= Lst.count) // a was last and now stands in slot c
                        break;
                    continue;
                }
                ++c;
            }
            ++a;
        }
    }
}

} // namespace GaisyuModule
