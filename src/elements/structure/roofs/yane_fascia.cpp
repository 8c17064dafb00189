// Fascia on the verges and gutters on the eaves of the roofs the user has
// made or accepted: roof lines of state 2 and 3 on the free edges of the
// visible roof pieces.
#include <cmath>

#include "elements/structure/roofs/yane_internal.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/regions.h"
#include "program/program_globals.h"

namespace YaneModule {

using namespace detail;

namespace {

// Returns a snapshot of list 10, so a caller can delete or select the nodes without disturbing the
// walk. Lines without a record have no state and are left out.
std::vector<int16_t> linesOfState(int16_t storey, int16_t state)
{
    std::vector<int16_t> out;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (d.Code != storey || !IsKindOf(d, ObjKind::YaneLine) || d.RecIndex < 0)
            return;
        const YaneLineRec* r = gYaneLineRec.find(d.RecIndex);
        if (r && r->LineType == state)
            out.push_back(n);
    });
    return out;
}

// Height above the storey level, whole millimetres.
int32_t heightOn(const YanePlaneRec& r, PlanPoint p)
{
    return RoundToLong(CommonETCModule::PlaneHeightAt(r.PlaneA, r.PlaneB, r.PlaneC, r.PlaneD, p));
}

} // namespace

// Adds to the present selection without clearing it; the flag on the node and the selection chain
// are set together.
void SelectYaneLinesOfState(int16_t storey, int16_t state)
{
    for (int16_t n : linesOfState(storey, state)) {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }
}

// A nonzero fascia makes state 2 lines on sloping edges, zero makes state 3 lines on level ones.
void MakeAutoHahuToi(int16_t s, int16_t fascia)
{
    MakeVisibleYaneLines();
    // The old lines of this kind go; deleted from a private list, so the
    // user's selection on the list is neither deleted nor disturbed.
    std::vector<int16_t> old = linesOfState(s, fascia ? 2 : 3);
    // State 4 lines are replaced only in a fascia run; a gutter run leaves them.
    if (fascia)
        for (int16_t n : linesOfState(s, 4))
            old.push_back(n);
    deleteNodes(old);

    PlanRegion R;
    // From storey 3 up the region stays null, so the covered-edge test below is skipped.
    if (s < 3)
        R = CommonETCModule::MakeStoreyPerimeterRegion(int16_t(s + 1), -10);
    struct NewLine {
        PlanPoint a, b;
        int16_t state, plane;
    };
    // Collected first and added after the walk, because the hit test below searches list 10, where
    // the new lines go.
    std::vector<NewLine> lines;
    ForEachOnList(13, [&](int16_t v) {
        const DrawNode& piece = gDrawNode[v];
        if (!IsKindOf(piece, ObjKind::YanePlane) || piece.Code != s || !IsNodeIndex(piece.QueryLink))
            return;
        // The piece supplies the outline, while heights come from the record of the roof plane it
        // links to.
        const int16_t src = piece.QueryLink;
        const DrawNode& plane = gDrawNode[src];
        if (plane.Generated != 0 || plane.RecIndex < 0 || !IsKindOf(plane, ObjKind::YanePlane))
            return;
        const YanePlaneRec* S = gYaneRec.find(plane.RecIndex);
        if (!S)
            return;
        const int16_t n = piece.PointCount;
        for (int16_t l = 0; l < n && piece.Points.inRange(n - 1); ++l) {
            const PlanPoint a = piece.Points[l], b = piece.Points[(l + 1) % n];
            const PlanPoint m = CommonModule::Midpoint(a, b);
            if (gDebug)
                GaisyuModule::DebugDrawPoint(m.x, m.y, 255);
            if (!R.isNull() && PtInRegion(R, m.x, m.y))
                continue;   // under the storey above
            const int32_t h0 = heightOn(*S, m);
            // An edge is shared when another plane has nearly the same height at its midpoint:
            // 2400 against 2404 is shared, 2405 is not. Such an edge is not free and gets no line.
            bool shared = false;
            int16_t node = Drawlinks[10].First;
            for (int32_t guard = 0; guard < int32_t(gDrawNode.size()) && !shared; ++guard) {
                const int16_t hit = CommonETCModule::HitTestListObjects(s, node, m);
                if (hit == -1)
                    break;
                if (gDrawNode[hit].RecIndex != plane.RecIndex) {
                    if (const YanePlaneRec* o = gYaneRec.find(gDrawNode[hit].RecIndex))
                        shared = std::llabs(int64_t(h0) - heightOn(*o, m)) < 5;
                }
                // The search resumes behind the hit, so planes lying over one another are all
                // compared until one matches.
                node = gDrawNode[hit].Next;
            }
            if (shared)
                continue;
            // End heights of 2400 and 2409 count as level, 2410 as sloping. An empty setting
            // suppresses its kind of line.
            const bool sloping = std::llabs(int64_t(heightOn(*S, b)) - heightOn(*S, a)) >= 10;
            if (sloping && fascia && !gHafuSetting.isEmpty())
                lines.push_back({a, b, 2, src});
            else if (!sloping && !fascia && !gToiSetting.isEmpty())
                lines.push_back({a, b, 3, src});
        }
    });
    DeleteObject(R);
    for (const NewLine& nl : lines) {
        // The record is taken before the node, so a failed node only has to give its record back.
        // Lines already made stay when the store fills up.
        const int16_t r = FileIOModule::AllocYaneLineRec();
        if (r < 0)
            return;
        const int16_t n = addElement(10, ObjKind::YaneLine, s, 0, {nl.a, nl.b});
        if (n == -1) {
            CommonETCModule::FreeKindRecord(0, r, ObjKind::YaneLine);
            return;
        }
        YaneLineRec& rec = gYaneLineRec[r];
        rec = YaneLineRec{};
        rec.Owner = n;
        rec.LineType = nl.state;
        rec.Value1 = nl.plane;   // the roof plane the edge belongs to
        gDrawNode[n].RecIndex = r;
    }
}

} // namespace YaneModule
