/*
 * Copies plan elements through a placement matrix and repairs what the bare point transform leaves
 * inconsistent. PasteObject duplicates a single node or a group, and each copy passes through
 * FitObjectAfterPaste, which moves the points first and then applies the correction for the node's
 * kind. Those corrections work in place on the global node and record stores and expect points
 * that are already moved. A group is copied head first and its links are rebuilt among the copies;
 * if one copy fails, those already made are deleted.
 */
#include "plan/dispatch/paste_refit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "model3d/store/face_marks.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/roofs/yane_module.h"
#include "estimate/rooms/room_module.h"
#include "plan/commands/plan_host.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/duplicate.h"
#include "plan/model/edge_finders.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/numeric.h"

namespace CommonVozurModule {
namespace {

// A coordinate carried outside the 32-bit range stays at its end.
int32_t toCoord(double v)
{
    // Written as a negated comparison so that NaN also lands here and never reaches the cast,
    // whose result would be undefined.
    if (!(v >= double(INT32_MIN)))
        return INT32_MIN;
    if (v > double(INT32_MAX))
        return INT32_MAX;
    return int32_t(v);
}
// Rounds towards minus infinity on both sides of zero: -0.5 becomes -1, where a plain cast would
// give 0.
int32_t floorCoord(double v) { return toCoord(std::floor(v)); }
int32_t roundCoord(double v) { return toCoord(std::nearbyint(v)); }   // halves to even

// Opposite signs on the diagonal count as mirroring. A half turn has -1 twice, the product is 1,
// and it is treated as a plain rotation.
bool isMirroring(const Matrix3& m) { return m[0][0] * m[1][1] < 0; }

void swap01(DrawNode& d)
{
    if (d.PointCount >= 2 && d.Points.inRange(1))
        std::swap(d.Points[0], d.Points[1]);
}

void fitFitting(int16_t node, const Matrix3& m)
{
    DrawNode& d = gDrawNode[node];
    if (isMirroring(m)) {
        // Defined for the four symbol orientations; other codes stay.
        if (d.Code >= 0 && d.Code <= 3)
            d.Code = int16_t(3 - d.Code);
        MirrorFittingFaceMarks(node);
    }
    // From here on only the name label is placed, and only when bit 0 of NameDisplay is set.
    TateguRec* rec = gTateguRec.find(d.RecIndex);
    if (!rec || !(rec->NameDisplay & 1) || d.PointCount < 2 || !d.Points.inRange(1))
        return;
    const PlanPoint p0 = d.Points[0], p1 = d.Points[1];
    const int32_t mx = roundCoord((double(p0.x) + p1.x) / 2), my = roundCoord((double(p0.y) + p1.y) / 2);
    const int16_t storey = d.List == 4 ? 1 : d.List == 5 ? 2 : 3;
    PlanPoint es, ee;
    double dx, dy;
    // The label follows the direction of an object edge found near the fitting's midpoint; without
    // one it follows the fitting's own two points.
    if (CommonETCModule::FindObjectEdgeNearPoint(storey, mx, my, 0, 300, 0, es, ee, -1) != -1) {
        dx = double(ee.x) - es.x;
        dy = double(ee.y) - es.y;
    } else {
        dx = double(p1.x) - p0.x;
        dy = double(p1.y) - p0.y;
    }
    const double len = std::sqrt(dx * dx + dy * dy);
    // A fitting without length gives no direction, so the label keeps its old position instead of
    // being divided by zero.
    if (len == 0)
        return;
    const double ux = dx / len, uy = dy / len;
    // Measured on the plan canvas with its current font, in its units.
    platform::PictureBox* canvas = planHost().PlanCanvas();
    if (!canvas)
        return;
    const int32_t w = roundCoord(canvas->TextWidth(rec->NameText));
    const int32_t h = roundCoord(canvas->TextHeight(rec->NameText));
    // The text's centre is set one text height off the line, and half its size is then taken away
    // to get the corner. For a line along x with midpoint (1000, 1000), w 400 and h 100, the
    // result is (800, 850).
    rec->NamePos.x = roundCoord(mx + h * uy - (w / 2));
    rec->NamePos.y = roundCoord(my - h * ux - (h / 2));
}

void fitRoofPlane(int16_t node, const Matrix3& m)
{
    YanePlaneRec* rec = gYaneRec.find(gDrawNode[node].RecIndex);
    if (!rec)
        return;
    const float dx = float(rec->EaveEnd.x) - float(rec->EaveStart.x);
    const float dy = float(rec->EaveEnd.y) - float(rec->EaveStart.y);
    const float len = std::sqrt(dx * dx + dy * dy);
    // An eave line without length leaves the whole record as it was.
    if (len == 0)
        return;
    const float a = dy / len, b = dx / len;
    const float p = float(a * m[0][0] + b * m[0][1] + m[0][2]);
    const float q = float(a * m[1][0] + b * m[1][1] + m[1][2]);
    // The old start is kept because both new coordinates need the old x and y, and x is
    // overwritten first.
    const PlanPoint s = rec->EaveStart;
    rec->EaveStart.x = roundCoord(s.x * m[0][0] + s.y * m[1][0] + m[2][0]);
    rec->EaveStart.y = roundCoord(s.x * m[0][1] + s.y * m[1][1] + m[2][1]);
    // The end is set off from the start that was just moved, so these two lines must follow the
    // start's.
    rec->EaveEnd.x = roundCoord(double(q) * 100 + rec->EaveStart.x);
    rec->EaveEnd.y = roundCoord(double(p) * 100 + rec->EaveStart.y);
    // Comes last because it is handed the record with the new eave line.
    YaneModule::MakeYanePlanePoints(*rec, node, gDrawNode[node].PointCount);
}

// A mirrored fixture is anchored at the far end of its catalogue width and
// faces back, so it shows in the mirrored place without a mirrored drawing.
void fitMirroredFixture(int16_t node)
{
    DrawNode& d = gDrawNode[node];
    if (d.PointCount < 2 || !d.Points.inRange(1))
        return;
    std::array<int32_t, 4> rect{};
    int32_t height = 0;
    BihinModule::GetBihinRect(d.Code, rect, height);
    const double w = double(rect[2]) - rect[0];
    PlanVec u{};
    double len = 0;
    CommonETCModule::VectorAndLength(d.Points[0], d.Points[1], u, len);
    if (!(len > 0))
        return;   // no direction to anchor along
    // With a catalogue width of 600, points at (1000, 0) and (1400, 0) first become (1000, 0) and
    // (1600, 0). The swap then anchors the fixture at (1600, 0), facing back to (1000, 0).
    d.Points[1] = {roundCoord(w * u.x + d.Points[0].x), roundCoord(w * u.y + d.Points[0].y)};
    swap01(d);
}

// Mirrors the point order and the code together; changing one alone would leave the shape and its
// outline in disagreement. Only the first four points take part, and stairs with fewer are left
// alone.
void fitStairs(int16_t node)
{
    DrawNode& d = gDrawNode[node];
    if (d.PointCount < 4 || !d.Points.inRange(3))
        return;
    // The low four bits hold the shape. Shapes 0, 3, 4 and 7 reverse all four points, the others
    // up to 9 swap within each pair, and those above 9 change nothing.
    const int16_t shape = int16_t(d.Code & 0xF);
    PointArray& p = d.Points;
    if (shape == 0 || shape == 3 || shape == 4 || shape == 7) {
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    } else if (shape <= 9) {
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
    int16_t ns = shape;
    switch (shape) {
    case 1: ns = 2; break;
    case 2: ns = 1; break;
    case 5: ns = 6; break;
    case 6: ns = 5; break;
    case 8: ns = 9; break;
    case 9: ns = 8; break;
    default: break;
    }
    // Only the shape bits are replaced: 0x21 becomes 0x22 and the higher bits survive.
    d.Code = int16_t((d.Code & ~0xF) | ns);
}

// Duplicates and fits one element; -1 when no node was left.
int16_t copyOne(int16_t source, const Matrix3& m, int16_t targetList)
{
    const int16_t n = CommonETCModule::DuplicateDrawObject(source, targetList);
    if (n != -1)
        FitObjectAfterPaste(n, m);
    return n;
}

// The stairs members head+1..head+n in index order, or empty when the group
// is not laid out so.
std::vector<int16_t> stairsMembers(int16_t head)
{
    // The head's GroupNext is taken as the highest member index. With head 40 and GroupNext 43,
    // the ring must hold 41, 42 and 43, each exactly once.
    const int32_t n = int32_t(gDrawNode[head].GroupNext) - head;
    if (n < 1)
        return {};
    std::vector<int16_t> at(std::size_t(n) + 1, -1);
    bool ok = true;
    int32_t count = 0;
    ForEachGroupMember(head, [&](int16_t m) {
        if (m == head)
            return;
        const int32_t i = int32_t(m) - head;
        // An index outside the range or one met twice spoils the layout; the count check
        // afterwards catches members that are missing.
        if (i < 1 || i > n || at[std::size_t(i)] != -1)
            ok = false;
        else
            at[std::size_t(i)] = m;
        ++count;
    });
    if (!ok || count != n)
        return {};
    return std::vector<int16_t>(at.begin() + 1, at.end());
}

} // namespace

// Despite its name this changes the node: two points are exchanged, and an outline with a negative
// value is reversed. The point count is clamped to the stored points, and an invalid index gives
// 0.
double GetObjectArea(int16_t node)
{
    if (!IsNodeIndex(node))
        return 0;
    DrawNode& d = gDrawNode[node];
    if (d.PointCount == 2) {
        swap01(d);
        return 0;
    }
    // A storey perimeter holds several loops in one list: their own areas
    // decide, not the steps between them.
    const double a = OutlineLoops::LoopsArea2(
        {d.Points.data(), std::size_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())))});
    if (a < 0)
        ReversePoints(d.Points, d.PointCount);
    return a;
}

// Negating is its own inverse, so this must run once per mirroring; a second call would undo the
// first.
void MirrorFittingFaceMarks(int16_t node)
{
    // A user's texture on a mirrored fitting runs the other way; generated
    // marks follow the rebuilt faces anyway.
    for (int32_t m = 0; m < gFaceMarkCount; ++m) {
        FaceMarkRec* mk = gFaceMarks.find(m);
        if (mk && mk->inUse != 0 && mk->owner == node && (mk->markState & MARK_GENERATED) == 0)
            mk->scaleU = -mk->scaleU;
    }
}

void FitObjectAfterPaste(int16_t node, const Matrix3& m)
{
    if (!IsNodeIndex(node))
        return;
    {
        DrawNode& d = gDrawNode[node];
        for (int32_t i = 0; i < d.PointCount && d.Points.inRange(i); ++i) {
            // Points are row vectors, with the shift in the matrix's third row. Mirroring x with a
            // shift of 5000 takes (1000, 200) to (4000, 200).
            const double x = d.Points[i].x, y = d.Points[i].y;
            d.Points[i] = {floorCoord(x * m[0][0] + y * m[1][0] + m[2][0]),
                           floorCoord(x * m[0][1] + y * m[1][1] + m[2][1])};
        }
    }
    DrawNode& d = gDrawNode[node];
    switch (d.Kind & KindFlag::TestMask) {
    case ObjKind::Room:
        // Puts the outline into its final point order before the label is updated.
        GetObjectArea(node);
        RoomModule::UpdateRoomLabel(node);
        break;
    case ObjKind::Tategu:
        fitFitting(node, m);
        break;
    case ObjKind::YanePlane:
        GetObjectArea(node);
        if (d.RecIndex != -1)
            fitRoofPlane(node, m);
        break;
    case ObjKind::Bihin:
        if (isMirroring(m))
            fitMirroredFixture(node);
        break;
    case ObjKind::RoofWind:
        swap01(d);
        break;
    case ObjKind::Kaidan:
        if (isMirroring(m))
            fitStairs(node);
        break;
    case ObjKind::Buhin:
        if (d.Code == 2)
            swap01(d);
        break;
    case ObjKind::Sunpou:
        break;
    default:
        // Kinds without a case of their own get their outline direction normalised here; those
        // with two points have them exchanged.
        GetObjectArea(node);
        break;
    }
}

int16_t PasteObject(int16_t source, const Matrix3& m, int16_t targetList)
{
    if (!IsNodeIndex(source))
        return -1;
    const DrawNode& s = gDrawNode[source];
    // A node outside any group has no ring link and is copied alone.
    if (s.GroupNext == -1)
        return copyOne(source, m, targetList);
    if (s.GroupHead != -1)
        return -1;

    std::vector<int16_t> members;
    if (IsKindOf(s, ObjKind::Kaidan))
        members = stairsMembers(source);
    // The members are gathered before the first copy is made, so the ring is not being walked
    // while nodes are added.
    if (members.empty()) {
        // Any other group (and stairs not laid out by index) in ring order.
        ForEachGroupMember(source, [&](int16_t mm) {
            if (mm != source)
                members.push_back(mm);
        });
    }
    std::vector<int16_t> made;
    // Removes every copy made so far, the head's included, so a failed paste leaves no partial
    // group.
    const auto undoCopies = [&] {
        for (int16_t c : made)
            CommonETCModule::DeleteDrawObject(c);
        return int16_t(-1);
    };
    const int16_t h = copyOne(source, m, targetList);
    if (h == -1)
        return -1;
    made.push_back(h);
    // The head's link stays cleared until the last member is in place.
    gDrawNode[h].GroupNext = -1;
    int16_t prev = h;
    for (int16_t mm : members) {
        const int16_t c = copyOne(mm, m, targetList);
        if (c == -1)
            return undoCopies();
        made.push_back(c);
        // Each copy points back to the one before it, and the head finally points to the last.
        // Copies 41, 42 and 43 of head 40 link as 41 to 40, 42 to 41, 43 to 42 and 40 to 43, the
        // layout stairsMembers looks for.
        gDrawNode[c].GroupNext = prev;
        gDrawNode[c].GroupHead = h;
        prev = c;
    }
    gDrawNode[h].GroupNext = prev;
    return h;
}

} // namespace CommonVozurModule
