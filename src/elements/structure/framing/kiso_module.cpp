/*
 * Turns the edges of ground-floor rooms and walls into foundation line nodes. The edges pass
 * through the one shared edge list, where the tag tells their origin: -1 for a room or wall edge,
 * 0 or more for a type the user chose. A fresh run deletes the old lines first; otherwise the
 * user's lines, the removal marks and the re-typed lines are worked in one after another, each
 * step taking away edges the next must not see. What is left with tag -1 gets its type from its
 * place relative to the storey perimeter. The edge list has to be set up before and freed after
 * each run.
 */
#include "elements/structure/framing/kiso_module.h"

#include <span>
#include <vector>

#include <QGuiApplication>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "plan/derived/perimeter.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/derived/rebuild.h"
#include "platform/vb/error.h"

namespace KisoModule {

namespace {

constexpr int16_t kKisoList = 14;
// A node on the list with this bit is no line but the record that the user removed one there.
constexpr int16_t kDeletedMark = KindFlag::Hidden;

bool isKiso(const DrawNode& d) { return (d.Kind & KindFlag::TestMask) == ObjKind::Kiso; }
bool isRemovedMark(const DrawNode& d) { return (d.Kind & kDeletedMark) != 0; }
bool hasTwoPoints(const DrawNode& d) { return d.PointCount >= 2 && d.Points.inRange(1); }

// gray: -1 when the rule chose the type; generated: 1 for the user's lines.
void makeLine(PlanPoint p, PlanPoint q, int16_t type, int16_t gray, int16_t generated)
{
    // The two flags together tell later runs where a line came from: Generated 0 with Source 1 is
    // a user's line, Generated 0 with Source 0 a generated line whose type was changed, Generated
    // -1 a line typed by the rule.
    const int16_t n = CommonETCModule::AddDrawLink(kKisoList);
    if (n == -1)
        return;
    DrawNode& d = gDrawNode[n];
    d.Points.redim(2);
    d.Points[0] = p;
    d.Points[1] = q;
    d.PointCount = 2;
    d.Kind = ObjKind::Kiso;
    d.Code = type;
    d.Generated = gray;
    d.Source = generated;
}

// Deletes the nodes collected for removal; a user's selection on the list
// is left as it is for every other node.
void deleteNodes(std::vector<int16_t>& nodes)
{
    // Nodes are gathered during a list walk and deleted here after it, so the walk never loses its
    // place. An index that no longer belongs to the foundation list is skipped, and the emptied
    // vector can be filled again.
    for (int16_t n : nodes) {
        if (!IsNodeIndex(n) || gDrawNode[n].List != kKisoList)
            continue;
        CommonETCModule::RemoveFromSelection(n);
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind & ~KindFlag::Selected);
        int16_t node = n;
        CommonETCModule::DeleteDrawObject(node);
    }
    nodes.clear();
}

void makeLinesFromTaggedEdges(int16_t generated)
{
    // The tag becomes the line's type. The edges themselves stay in the list; the caller has to
    // clear them out.
    const int16_t count = GaisyuModule::GetEdgeCount();
    for (int16_t i = 0; i < count; ++i) {
        PlanPoint p, q;
        int16_t tag = -1;
        if (GaisyuModule::GetEdge(i, p, q, tag) && tag >= 0)
            makeLine(p, q, tag, 0, generated);
    }
}

// A user's line lying on a room or wall edge keeps its own type: the edge
// of the room or wall under it gives way.
void dropSourceEdgesUnderUserLines()
{
    // Copied first, because deleting edges changes the array that is being read.
    std::vector<GaisyuEdge> user;
    for (int16_t i = 0; i < gGaisyuEdges.count; ++i)
        if (gGaisyuEdges.edges[std::size_t(i)].tag >= 0)
            user.push_back(gGaisyuEdges.edges[std::size_t(i)]);
    auto near = [](PlanPoint a, PlanPoint b) { return std::abs(a.x - b.x) <= 9 && std::abs(a.y - b.y) <= 9; };
    for (const GaisyuEdge& u : user) {
        for (int16_t i = 0; i < gGaisyuEdges.count;) {
            const GaisyuEdge& e = gGaisyuEdges.edges[std::size_t(i)];
            // Ends may differ by up to 9 in x and y, and the edge may run the other way round: 0,0
            // to 3640,0 matches 3638,4 to 2,0.
            const bool same = (near(e.start(), u.start()) && near(e.end(), u.end()))
                              || (near(e.start(), u.end()) && near(e.end(), u.start()));
            // After a deletion another edge may stand at i, so i moves on only when nothing was
            // deleted.
            if (e.tag == -1 && same)
                GaisyuModule::DeleteEdge(i);
            else
                ++i;
        }
    }
}

// Shows the wait cursor for as long as the object lives. Without a GUI application nothing is set,
// and the flag keeps the destructor from restoring a cursor that was never overridden.
struct WaitCursor {
    bool on = false;
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            on = true;
        }
    }
    ~WaitCursor()
    {
        if (on)
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

bool HasKiso()
{
    bool found = false;
    ForEachOnList(kKisoList, [&](int16_t n) {
        if (isKiso(gDrawNode[n]))
            found = true;
    });
    return found;
}

void MakeKisoAuto(bool fresh)
{
    CommonVozurModule::RebuildStoreyWalls();
    // The walls are rebuilt before the perimeter is looked up. Without a perimeter there is
    // nothing to tell the types by, so the existing lines stay untouched.
    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    if (per == -1)
        return;
    const DrawNode& pd = gDrawNode[per];
    const PlanRegion inner = GaisyuModule::CreateOffsetPolygonRgn(
        std::span<const PlanPoint>(pd.Points.data(), pd.Points.size()), pd.PointCount, 5);

    GaisyuModule::InitEdgeList();
    try {
        ForEachOnList(1, [](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            // The low four bits are compared alone: a code of 0x1C gives 12 and the room adds no
            // edges.
            const int16_t roomCode = int16_t(d.Code & 0xF);
            if ((d.Kind & KindFlag::TestMask) != ObjKind::Room || (d.Code & 0x80) || roomCode == 12 || roomCode == 13)
                return;
            GaisyuModule::AddPolygonEdges(std::span<const PlanPoint>(d.Points.data(), d.Points.size()), d.PointCount,
                                          -1);
        });
        ForEachOnList(7, [](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            const KabeRec* r = gKabeRec.find(d.RecIndex);
            if ((d.Kind & KindFlag::TestMask) != ObjKind::Kabe || !r || d.RecIndex < 0 || r->LineType != 0
                || !hasTwoPoints(d))
                return;
            GaisyuModule::AddEdge(d.Points[0], d.Points[1], -1);
        });
        // This leaves before any deletion, so a plan without usable rooms or walls keeps its
        // foundation lines even on a fresh run.
        if (GaisyuModule::GetEdgeCount() == 0) {
            GaisyuModule::FreeEdgeList();
            return;
        }
        // Lives inside the try block, so the cursor is restored on an exception too.
        WaitCursor wait;
        std::vector<int16_t> doomed;

        if (fresh) {
            ForEachOnList(kKisoList, [&](int16_t n) {
                if (isKiso(gDrawNode[n]) || isRemovedMark(gDrawNode[n]))
                    doomed.push_back(n);
            });
            deleteNodes(doomed);
            GaisyuModule::SplitEdgesAtCrossings();
            GaisyuModule::RemoveDuplicateEdges(10);
        } else {
            // The user's lines go in with their types and come back split.
            ForEachOnList(kKisoList, [&](int16_t n) {
                const DrawNode& d = gDrawNode[n];
                // The old nodes are only noted here. They are deleted further down, once their
                // pieces are in the edge list.
                if (isKiso(d) && d.Generated == 0 && d.Source == 1 && hasTwoPoints(d)) {
                    GaisyuModule::AddEdge(d.Points[0], d.Points[1], d.Code);
                    doomed.push_back(n);
                }
            });
            GaisyuModule::SplitEdgesAtCrossings();
            // Has to come before the duplicates are removed, so that the user's edge with its type
            // is the one that remains.
            dropSourceEdgesUnderUserLines();
            GaisyuModule::RemoveDuplicateEdges(10);
            // Lines the user removed stay removed while their edge is produced.
            ForEachOnList(kKisoList, [&](int16_t n) {
                const DrawNode& d = gDrawNode[n];
                if (!isRemovedMark(d) || !hasTwoPoints(d))
                    return;
                // A mark whose edge no longer arises is dropped. Otherwise it stays for the next
                // run, and every edge that matches it is deleted, since more than one may lie
                // there.
                if (!GaisyuModule::HasEdge(d.Points[0], d.Points[1])) {
                    doomed.push_back(n);
                    return;
                }
                for (int16_t i = GaisyuModule::FindEdge(d.Points[0], d.Points[1]); i >= 0;
                     i = GaisyuModule::FindEdge(d.Points[0], d.Points[1]))
                    GaisyuModule::DeleteEdge(i);
            });
            deleteNodes(doomed);
            makeLinesFromTaggedEdges(1);
            // The user's pieces are lines by now; just the edges tagged -1 go on to the steps
            // below.
            GaisyuModule::RemoveEdgePairs();
            GaisyuModule::KeepEdgesWithTag(-1);
            // Generated lines the user re-typed keep their type where their
            // segment is produced again.
            ForEachOnList(kKisoList, [&](int16_t n) {
                const DrawNode& d = gDrawNode[n];
                // The user's lines made above carry Source 1 and are passed over here. Generated
                // lines are all deleted, and a changed type survives only as a tagged edge, which
                // makeLinesFromTaggedEdges(0) turns into a line that the next run recognises
                // again.
                if (!isKiso(d) || d.Source != 0)
                    return;
                if (d.Generated == 0 && hasTwoPoints(d) && GaisyuModule::HasEdge(d.Points[0], d.Points[1]))
                    GaisyuModule::AddEdge(d.Points[0], d.Points[1], d.Code);
                doomed.push_back(n);
            });
            GaisyuModule::SplitEdgesAtCrossings();
            deleteNodes(doomed);
            makeLinesFromTaggedEdges(0);
            GaisyuModule::RemoveEdgePairs();
        }

        if (gRemodelMode == 0) {
            PlanPoint p, q;
            int16_t tag = 0;
            while (GaisyuModule::PopEdgeWithTag(p, q, tag)) {
                // A tagged edge left in the list already has its line, so it is taken out without
                // making a second one.
                if (tag != -1)
                    continue;
                // The midpoint decides for the whole edge: inside the region offset by 5 from the
                // perimeter it becomes kTypeC, elsewhere kTypeB. Adding in 64 bits avoids
                // overflow; x from 0 to 3640 gives 1820.
                const PlanPoint mid{int32_t((int64_t(p.x) + q.x) / 2), int32_t((int64_t(p.y) + q.y) / 2)};
                makeLine(p, q, inner.contains(mid) ? kTypeC : kTypeB, -1, 0);
            }
        }
    } catch (const vb::RuntimeError&) {
        // An edge list beyond its bounds: the layout is left incomplete.
    }
    // Reached after the exception as well, so the shared list is freed on both paths.
    GaisyuModule::FreeEdgeList();
}

} // namespace KisoModule
