// What hangs on the roof planes, made again at every derived rebuild:
// dormers and roof windows bound to their plane, the visible roof pieces
// and the roof edge lines where a wall rises from a roof.
#include <algorithm>
#include <cmath>

#include "program/program_globals.h"
#include "elements/structure/roofs/yane_internal.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/edge_list.h"
#include "plan/derived/perimeter.h"
#include "plan/derived/perimeter_join.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"

namespace YaneModule {

using namespace detail;

// Each part is judged by the midpoint between its two points: it hangs on the plane
// FindUpperYaneAt gives there and takes over that plane's node and pitch. Parts with fewer than
// two points, or with no plane at the midpoint, are deleted.
void BindPartsToYane()
{
    // Gathered here and deleted after the walks, since removing a node would disturb the list
    // being walked.
    std::vector<int16_t> off;
    for (int16_t s = 1; s <= 3; ++s)
        ForEachOnList(12, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (d.Code != s || !(IsKindOf(d, ObjKind::Douma) || IsKindOf(d, ObjKind::RoofWind)))
                return;
            if (d.PointCount < 2 || !d.Points.inRange(1)) {
                off.push_back(n);
                return;
            }
            const PlanPoint a = d.Points[0], b = d.Points[1];
            // Added as doubles, because the sum of two 32-bit coordinates can overflow.
            const PlanPoint m{RoundToLong((double(a.x) + b.x) / 2), RoundToLong((double(a.y) + b.y) / 2)};
            const int16_t plane = FindUpperYaneAt(m, s);
            if (plane == -1) {
                off.push_back(n);
                return;
            }
            const YanePlaneRec* pr = gYaneRec.find(gDrawNode[plane].RecIndex);
            const float koubai = pr ? float(pr->Pitch) : 0.0f;
            if (IsKindOf(d, ObjKind::Douma)) {
                if (DoumaRec* r = d.RecIndex >= 0 ? gDoumaRec.find(d.RecIndex) : nullptr) {
                    r->Value1 = plane;    // roof plane under the dormer
                    r->Single1 = koubai;  // its pitch
                }
            } else if (RoofWindRec* r = d.RecIndex >= 0 ? gRoofWindRec.find(d.RecIndex) : nullptr) {
                r->Value3 = plane;
                r->Single1 = koubai;
            }
        });
    // Deleted from a private list: a selected element on the roof stays.
    deleteNodes(off);
}

// Remakes the pieces on list 13 from the planes on list 10. Where the storey above has rooms,
// their outline is cut out of each plane first; otherwise the plane is taken whole.
void MakeVisibleYaneLines()
{
    std::vector<int16_t> old;
    ForEachOnList(13, [&](int16_t n) {
        if (gDrawNode[n].Generated != 0)
            old.push_back(n);
    });
    deleteNodes(old);
    for (int16_t s = 1; s <= 3; ++s) {
        PointArray U;
        int16_t nU = 0;
        if (s < 3)
            GaisyuModule::GetRoomsOutline(int16_t(s + 1), U, nU);
        std::vector<int16_t> planes;
        ForEachOnList(10, [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::YanePlane) && gDrawNode[n].Code == s)
                planes.push_back(n);
        });
        for (int16_t p : planes) {
            DrawNode& src = gDrawNode[p];
            if (src.PointCount < 1 || !src.Points.inRange(src.PointCount - 1))
                continue;
            std::vector<std::vector<PlanPoint>> pieces;
            if (nU <= 0) {
                PointArray copy = src.Points;
                const int16_t m = CommonVozurModule::SimplifyPolyline(copy, src.PointCount);
                const auto sp = span(copy, m);
                pieces.emplace_back(sp.begin(), sp.end());
            } else {
                // Written as a negated comparison, so that an area that is not a number is skipped
                // as well as one near zero.
                if (!(std::fabs(float(CommonETCModule::PolygonArea2(src.Points, src.PointCount))) > 0.01f))
                    continue;
                // The points are simplified in place, so the new count has to be stored with them.
                src.PointCount = CommonVozurModule::SimplifyPolyline(src.Points, src.PointCount);
                try {
                    GaisyuModule::SubtractPolygonEdges(span(src.Points, src.PointCount), src.PointCount, span(U, nU),
                                                       nU);
                    while (GaisyuModule::GetEdgeCount() > 0) {
                        PointArray out;
                        int16_t m = 0;
                        GaisyuModule::ChainEdgesToPolygon(out, m);
                        m = CommonVozurModule::SimplifyPolyline(out, m);
                        // A loop running the other way has a negative area and is dropped, as is
                        // one with fewer than three points.
                        if (m >= 3 && CommonETCModule::PolygonArea2(out, m) > 0) {
                            const auto sp = span(out, m);
                            pieces.emplace_back(sp.begin(), sp.end());
                        }
                    }
                } catch (const vb::RuntimeError&) {
                }
                // Reached after an error too, since the catch does nothing else: pieces chained
                // before it are kept and the list is released.
                GaisyuModule::FreeEdgeList();
            }
            for (const auto& piece : pieces) {
                if (piece.size() < 3)
                    continue;   // no piece without an outline
                const int16_t v = addElement(13, ObjKind::YanePlane, s, -1, piece);
                if (v == -1)
                    return;
                // Ties the piece to the plane it was cut from.
                gDrawNode[v].QueryLink = p;
                gDrawNode[v].Source = gDrawNode[p].Source;
            }
        }
    }
}

// Collects in the edge list the sides of the storey's planes, its own perimeter and, reversed,
// that of the storey above. Each edge carries the node it came from as its tag, and the later
// steps decide by that tag. What survives both filters becomes a roof edge line.
void MakeYaneEdgeLines(int16_t s)
{
    try {
        GaisyuModule::InitEdgeList();
        ForEachOnList(10, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, ObjKind::YanePlane) && d.Code == s)
                GaisyuModule::AddPolygonEdges(span(d.Points, d.PointCount), d.PointCount, n);
        });
        const int16_t G = GaisyuModule::FindStoreyPerimeter(s);
        const int16_t Pu = s < 3 ? GaisyuModule::FindStoreyPerimeter(int16_t(s + 1)) : int16_t(-1);
        if (G != -1)
            GaisyuModule::AddPolygonEdges(span(gDrawNode[G].Points, gDrawNode[G].PointCount), gDrawNode[G].PointCount,
                                          G);
        if (Pu != -1)
            GaisyuModule::AddPolygonEdgesReversed(span(gDrawNode[Pu].Points, gDrawNode[Pu].PointCount),
                                                  gDrawNode[Pu].PointCount, Pu);
        // Must come before the tests below: they judge whole edges, so none may cross a perimeter.
        GaisyuModule::SplitEdgesAtCrossings();
        if (G != -1) {
            // The storey's own perimeter was there to cut the other edges and is not wanted as a
            // line.
            GaisyuModule::RemoveEdgesWithTag(G);
            GaisyuModule::RemoveEdgesOutsidePolygon(span(gDrawNode[G].Points, gDrawNode[G].PointCount),
                                                    gDrawNode[G].PointCount, 0, -1);
        }
        if (Pu != -1)
            GaisyuModule::RemoveEdgesInsidePolygon(span(gDrawNode[Pu].Points, gDrawNode[Pu].PointCount),
                                                   gDrawNode[Pu].PointCount, gKabeAtu[1], -1);
        if (GaisyuModule::GetEdgeCount() == 0) {
            GaisyuModule::FreeEdgeList();
            return;
        }
        auto isPlane = [](int16_t tag) {
            // The list is checked as well, because the visible pieces on list 13 are of the same
            // kind.
            return IsNodeIndex(tag) && IsKindOf(gDrawNode[tag], ObjKind::YanePlane) && gDrawNode[tag].List == 10;
        };
        auto mid = [](PlanPoint a, PlanPoint b) {
            return PlanPoint{RoundToLong((double(a.x) + b.x) / 2), RoundToLong((double(a.y) + b.y) / 2)};
        };
        // Shared edges of two planes at one height are no wall.
        for (int16_t t = 0; t < GaisyuModule::GetEdgeCount();) {
            PlanPoint a, b;
            int16_t tag;
            GaisyuModule::GetEdge(t, a, b, tag);
            bool removed = false;
            if (isPlane(tag)) {
                const PlanPoint m = mid(a, b);
                const int32_t h = GetYanePlaneHeightAt(tag, m);
                // Starts after t, so a pair is compared once.
                for (int16_t k = GaisyuModule::FindEdgeContainingSegment(a, b, int16_t(t + 1)); k != -1;
                     k = GaisyuModule::FindEdgeContainingSegment(a, b, int16_t(k + 1))) {
                    PlanPoint c, e;
                    int16_t ktag;
                    GaisyuModule::GetEdge(k, c, e, ktag);
                    // Heights are compared at the midpoint: 3000 and 3008 make one continuous roof
                    // and both edges go, while 3000 and 3010 leave them.
                    if (isPlane(ktag) && std::llabs(int64_t(h) - GetYanePlaneHeightAt(ktag, m)) < 10) {
                        // k lies after t, so deleting it first leaves t valid; the other order
                        // would shift k.
                        GaisyuModule::DeleteEdge(k);
                        GaisyuModule::DeleteEdge(t);
                        removed = true;
                        break;
                    }
                }
            }
            // After a deletion the next edge has moved into place t, so the index stays.
            if (!removed)
                ++t;
        }
        const int32_t L = CommonETCModule::GetFloorLevel(s);
        for (int16_t v = 0; v < GaisyuModule::GetEdgeCount();) {
            PlanPoint a, b;
            int16_t tag;
            GaisyuModule::GetEdge(v, a, b, tag);
            const PlanPoint m = mid(a, b);
            bool keep = false;
            if (isPlane(tag)) {
                const int32_t h = GetYanePlaneHeightAt(tag, m);
                // Keeps an edge of a plane that has a higher plane at its midpoint and no lower
                // one; differences up to 20 are ignored. With h at 3000, planes at 3015 and 3600
                // keep the edge, and one more at 2500 drops it.
                bool lower = false, higher = false;
                // Each further search starts behind the last hit, so the walk meets the planes at
                // m one after the other.
                for (int16_t o = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, m, s, -5, 0); o != -1;
                     o = Make3DModule::FindYaneAtPoint(gDrawNode[o].Next, m, s, -5, 0)) {
                    const int32_t g = GetYanePlaneHeightAt(o, m);
                    if (std::llabs(int64_t(h) - g) > 20) {
                        lower = lower || g < h;
                        higher = higher || g > h;
                    }
                }
                keep = higher && !lower;
            } else if (IsNodeIndex(tag) && IsKindOf(gDrawNode[tag], ObjKind::Gaisyu)) {
                int16_t lowest = -1;
                // A plane has to lie below this start value to be taken as the lowest one.
                int32_t best = 300000;
                for (int16_t o = Make3DModule::FindYaneAtPoint(Drawlinks[10].First, m, s, -5, 0); o != -1;
                     o = Make3DModule::FindYaneAtPoint(gDrawNode[o].Next, m, s, -5, 0)) {
                    const int32_t g = GetYanePlaneHeightAt(o, m);
                    if (g < best) {
                        best = g;
                        lowest = o;
                    }
                }
                // A perimeter edge stays when the lowest plane at its midpoint comes down to the
                // floor level L or under it at one end at least. Both ends above L, or no plane at
                // all, drop it.
                if (lowest != -1)
                    keep = !(GetYanePlaneHeightAt(lowest, a) > L && GetYanePlaneHeightAt(lowest, b) > L);
            }
            if (keep)
                ++v;
            else
                GaisyuModule::DeleteEdge(v);
        }
        GaisyuModule::MergeJoinedEdges(10);
        // Copied out, so that the shared edge list is free before elements are added.
        std::vector<std::pair<PlanPoint, PlanPoint>> lines;
        for (int16_t i = 0; i < GaisyuModule::GetEdgeCount(); ++i) {
            PlanPoint a, b;
            int16_t tag;
            GaisyuModule::GetEdge(i, a, b, tag);
            if (std::hypot(double(b.x) - a.x, double(b.y) - a.y) > 1)
                lines.emplace_back(a, b);
        }
        GaisyuModule::FreeEdgeList();
        for (const auto& [a, b] : lines)
            if (addElement(10, ObjKind::YaneEdge, s, -1, {a, b}) == -1)
                return;
    } catch (const vb::RuntimeError&) {
        GaisyuModule::FreeEdgeList();
    }
}

} // namespace YaneModule
