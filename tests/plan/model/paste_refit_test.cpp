/*
 * Checks what happens to an element when it is pasted through a matrix or mirrored in place.
 * PasteObject copies a node, or a whole group from its head, and FitObjectAfterPaste changes the
 * node it is given. A plain copy of the points is not enough, because a kind may need another
 * point order, another code or new values in its record. The tests build shapes from points, send
 * them through a shift or a mirror, and compare the results with values worked out by hand; the
 * group tests also check that the store stays consistent.
 */
#include "model_fixture.h"
#include "store_invariants.h"

#include <array>
#include <cmath>

#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/dispatch/paste_refit.h"
#include "plan/geometry/outline_loops.h"
#include "model3d/store/face_marks.h"
#include "platform/draw/picturebox.h"

using namespace CommonVozurModule;

namespace {

// The shift stands in the third row, as points are multiplied as rows: x' = x*m[0][0] + y*m[1][0]
// + m[2][0].
Matrix3 translation(double dx, double dy)
{
    Matrix3 m{};
    CommonModule::SetIdentityMatrix(m);
    m[2][0] = dx;
    m[2][1] = dy;
    return m;
}
// Reflection about the vertical axis x = 0.
Matrix3 mirrorX()
{
    Matrix3 m{};
    CommonModule::SetIdentityMatrix(m);
    m[0][0] = -1;
    return m;
}

class PasteRefitTest : public ModelTest {
protected:
    // The kind's record is made before the points are set. The array gets one slot more than there
    // are points, so PointCount is what tells where they end.
    static int16_t shape(int16_t list, int16_t kind, int16_t code, std::vector<PlanPoint> pts)
    {
        const int16_t n = makeElement(list, kind, code);
        gDrawNode[n].Points.redim(int32_t(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i)
            gDrawNode[n].Points[int32_t(i)] = pts[i];
        gDrawNode[n].PointCount = int16_t(pts.size());
        return n;
    }
    // Reads up to PointCount and not to the array's bound, which leaves out the spare slot of
    // shape.
    static std::vector<PlanPoint> points(int16_t n)
    {
        std::vector<PlanPoint> v;
        for (int i = 0; i < gDrawNode[n].PointCount; ++i)
            v.push_back(gDrawNode[n].Points[i]);
        return v;
    }
    // Returns the members in ring order with the head first, so the tests can compare positions.
    static std::vector<int16_t> ring(int16_t head)
    {
        std::vector<int16_t> out;
        ForEachGroupMember(head, [&](int16_t m) { out.push_back(m); });
        return out;
    }
};

// Even a plain shift may reorder the points. The expected order is written down without the shift,
// which is added in the loop.
TEST_F(PasteRefitTest, DuplicatePointOrderByKind)
{
    const PlanPoint a{0, 0}, b{1000, 0}, c{1000, 1000}, d{0, 1000};
    struct Case {
        int16_t list, kind, code;
        std::vector<PlanPoint> in, out;   // out before the translation
    };
    const std::vector<Case> cases = {
        {7, ObjKind::Kabe, 0, {a, b}, {b, a}},                  // two points exchanged
        {1, ObjKind::Room, 0, {a, b, c, d}, {a, b, c, d}},      // clockwise kept
        {1, ObjKind::Room, 0, {a, d, c, b}, {b, c, d, a}},      // reversed to clockwise
        {12, ObjKind::RoofWind, 0, {a, b, c, d}, {b, a, c, d}}, // first two exchanged
        {11, ObjKind::Buhin, 2, {a, b, c}, {b, a, c}},
        {11, ObjKind::Buhin, 1, {a, b, c}, {a, b, c}},
        {1, ObjKind::Bihin, 0, {a, b}, {a, b}},                 // kept without a mirror
        {1, ObjKind::Sunpou, 0, {a, b}, {a, b}},
    };
    for (const Case& k : cases) {
        const int16_t src = shape(k.list, k.kind, k.code, k.in);
        const int16_t copy = PasteObject(src, translation(5, 7), -1);
        ASSERT_NE(copy, -1);
        std::vector<PlanPoint> want;
        // For the wall the points (0, 0) and (1000, 0) come out as (1005, 7) and (5, 7): exchanged
        // and moved by 5 and 7.
        for (PlanPoint p : k.out)
            want.push_back({p.x + 5, p.y + 7});
        EXPECT_EQ(points(copy), want) << "kind " << k.kind << " code " << k.code;
        // Pasting must reorder the copy alone and leave the source's points as they were.
        EXPECT_EQ(points(src), k.in);
    }
}

// Three buildings of a storey in one perimeter, joined in an order whose
// steps between the loops' first points run round a triangle against the
// loops' own way, and far larger: a mirror turns every loop, and every loop
// is put back the standard way round.
TEST_F(PasteRefitTest, AMirroredStoreyPerimeterKeepsEachOfItsLoopsTheStandardWayRound)
{
    // Each box runs right, down and left with y pointing down, which is the standard way and gives
    // a positive area.
    const auto box = [](int32_t x, int32_t y) {
        return std::vector<PlanPoint>{{x, y}, {x + 1000, y}, {x + 1000, y + 1000}, {x, y + 1000}};
    };
    const std::vector<PlanPoint> joined =
        OutlineLoops::Join({box(0, 0), box(3000, 30000), box(20000, 5000)});
    const int16_t perimeter = shape(7, ObjKind::Gaisyu, 0, joined);
    // This call works on the node itself, so there is no copy and the points are read back from
    // the same index.
    FitObjectAfterPaste(perimeter, mirrorX());
    const std::vector<PlanPoint> mirrored = points(perimeter);
    const auto loops = OutlineLoops::Split(mirrored);
    ASSERT_EQ(loops.size(), 3u);
    // Area2 is twice the signed area, so a square of 1000 gives 2,000,000. A loop left turned by
    // the mirror would give the same number with a minus sign.
    for (const auto& loop : loops)
        EXPECT_EQ(OutlineLoops::Area2(loop), 2'000'000);
}

// A mirror exchanges left and right, so codes that tell the sides apart change to their partner,
// while codes 7, 3 and 12 stay. For 0x105 the upper part is kept and only the low part changes.
TEST_F(PasteRefitTest, MirrorTurnsFittingsAndStairs)
{
    struct Case {
        int16_t kind, code, wantCode;
        // The order 1, 0, 3, 2 turns the mirrored stair into (-20, 0), (-10, 0), (-10, 30), (-20,
        // 30), which goes round the same way as the source.
        std::vector<int> order;   // source point indexes of the result
    };
    const std::vector<Case> cases = {
        {ObjKind::Tategu, 1, 2, {0, 1}}, {ObjKind::Tategu, 0, 3, {0, 1}}, {ObjKind::Tategu, 7, 7, {0, 1}},
        {ObjKind::Kaidan, 0x105, 0x106, {1, 0, 3, 2}}, {ObjKind::Kaidan, 3, 3, {3, 2, 1, 0}},
        {ObjKind::Kaidan, 0x28, 0x29, {1, 0, 3, 2}}, {ObjKind::Kaidan, 12, 12, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        std::vector<PlanPoint> in = {{10, 0}, {20, 0}, {20, 30}, {10, 30}};
        // A fitting is a segment, so only the first two points are used.
        if (k.kind == ObjKind::Tategu)
            in.resize(2);
        const int16_t src = shape(k.kind == ObjKind::Tategu ? 4 : 1, k.kind, k.code, in);
        const int16_t copy = PasteObject(src, mirrorX(), -1);
        EXPECT_EQ(gDrawNode[copy].Code, k.wantCode) << k.code;
        std::vector<PlanPoint> want;
        // The points are picked in the new order first and then have x negated, as the mirror
        // does.
        for (int i : k.order)
            want.push_back({-in[std::size_t(i)].x, in[std::size_t(i)].y});
        EXPECT_EQ(points(copy), want) << k.code;
    }
}

// The copy keeps the start and the direction of the eave but not its length: from (500, 2000) it
// goes 100 along x to (600, 2000), although the source's eave is 3000 long.
TEST_F(PasteRefitTest, DuplicatedRoofPlaneEaveIsOneHundredMillimetresFromTheMovedStart)
{
    const int16_t roof = shape(10, ObjKind::YanePlane, 1, {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}});
    YanePlaneRec& r = gYaneRec[gDrawNode[roof].RecIndex];
    r.EaveStart = {0, 2000};
    r.EaveEnd = {3000, 2000};
    const int16_t copy = PasteObject(roof, translation(500, 0), -1);
    const YanePlaneRec& c = gYaneRec[gDrawNode[copy].RecIndex];
    EXPECT_EQ(c.EaveStart, (PlanPoint{500, 2000}));
    EXPECT_EQ(c.EaveEnd, (PlanPoint{600, 2000}));
}

// The plane's height at a plan point, as its equation a*x + b*h + c*y + d = 0 gives it.
double heightAt(const YanePlaneRec& r, PlanPoint p)
{
    // Solved for h, which needs b to be other than zero; a roof plane that stands upright has no
    // single height.
    return -(r.PlaneA * p.x + r.PlaneC * p.y + r.PlaneD) / r.PlaneB;
}

TEST_F(PasteRefitTest, APastedOrMirroredRoofPlaneKeepsItsHeightsAtTheCarriedCorners)
{
    const std::vector<PlanPoint> pts = {{0, 0}, {3000, 0}, {3000, 2000}, {0, 2000}};
    const int16_t roof = shape(10, ObjKind::YanePlane, 1, pts);
    YanePlaneRec& r = gYaneRec[gDrawNode[roof].RecIndex];
    // The eave runs along the left side: the heights change across x.
    r.EaveStart = {0, 0};
    r.EaveEnd = {0, 2000};
    r.BaseHeight = 2500;
    r.Pitch = 0.5;
    // The plane's equation is made here from the eave, the base height and the pitch, so these
    // must be set before.
    YaneModule::MakeYanePlanePoints(r, roof, 4);
    // With a pitch of 0.5 the far side is 3000 * 0.5 = 1500 away in height. This makes sure the
    // plane really slopes, as a level one would pass the test below whatever the paste did.
    ASSERT_NEAR(std::abs(heightAt(r, {3000, 0}) - heightAt(r, {0, 0})), 1500, 1);

    const struct {
        const char* what;
        Matrix3 m;
    } cases[] = {{"moved", translation(700, 300)}, {"mirrored", mirrorX()}};
    for (const auto& c : cases) {
        const int16_t copy = PasteObject(roof, c.m, -1);
        const YanePlaneRec& k = gYaneRec[gDrawNode[copy].RecIndex];
        for (const PlanPoint& q : pts) {
            // Only the diagonal and the shift are used, which is enough because neither matrix
            // mixes x and y. The mirror carries (3000, 0) to (-3000, 0), and the copy must have
            // there the height the source has at (3000, 0).
            const PlanPoint carried{int32_t(q.x * c.m[0][0] + c.m[2][0]), int32_t(q.y * c.m[1][1] + c.m[2][1])};
            EXPECT_NEAR(heightAt(k, carried), heightAt(r, q), 1) << c.what << " at " << q.x << "," << q.y;
        }
    }
}

// The catalogue width decides the place, not the distance between the two drawn points, which is
// 1000 here.
TEST_F(PasteRefitTest, AMirroredFixtureIsAnchoredAtTheFarEndOfItsCatalogueWidth)
{
    const int16_t i = BihinModule::AllocBihinDef();
    BihinDef def(230, QStringLiteral("ソファ"), QString(), 0, 700, 0, 0);
    def.X2 = 1800;
    def.Y2 = 800;
    gBihinDef[i] = def;
    // The width is asked from the module instead of taken from X2, so the test follows the
    // rectangle the program itself uses.
    std::array<int32_t, 4> rect{};
    int32_t height = 0;
    BihinModule::GetBihinRect(230, rect, height);
    const int32_t w = rect[2] - rect[0];
    // With a width of zero both expected points would fall together and the test would say little.
    ASSERT_GT(w, 0);
    const int16_t sofa = shape(1, ObjKind::Bihin, 230, {{100, 0}, {1100, 0}});
    // Mirrored, it faces back from the far end of its width.
    const int16_t mirrored = PasteObject(sofa, mirrorX(), -1);
    // The start at x = 100 is carried to -100 and becomes the end. With a width of 1800, for
    // example, the copy runs from -1900 to -100, still from left to right.
    EXPECT_EQ(points(mirrored), (std::vector<PlanPoint>{{-100 - w, 0}, {-100, 0}}));
    // Moved, it keeps its points.
    const int16_t moved = PasteObject(sofa, translation(0, 500), -1);
    EXPECT_EQ(points(moved), (std::vector<PlanPoint>{{100, 500}, {1100, 500}}));
}

TEST_F(PasteRefitTest, GroupsAndTheirMembers)
{
    // A member other than the head pastes nothing.
    const int16_t h = shape(1, ObjKind::Room, 0, {{0, 0}, {9, 0}, {9, 9}});
    const int16_t m = shape(1, ObjKind::Room, 0, {{0, 0}, {9, 0}, {9, 9}});
    gDrawNode[h].GroupNext = m;
    gDrawNode[m].GroupNext = h;
    // GroupHead marks m as a member; the head itself keeps -1, and this is how a paste can tell
    // them apart.
    gDrawNode[m].GroupHead = h;
    const int16_t count = Drawlinks[1].Count;
    EXPECT_EQ(PasteObject(m, translation(1, 1), -1), -1);
    EXPECT_EQ(Drawlinks[1].Count, count);
    // The last argument names the list for the copies, and it holds for the members as well as for
    // the head.
    const int16_t hc = PasteObject(h, translation(1, 1), 2);
    ASSERT_EQ(ring(hc).size(), 2u);
    // The member's copy must name the new head, or it would still belong to the source's group.
    EXPECT_EQ(gDrawNode[ring(hc)[1]].GroupHead, hc);
    EXPECT_EQ(gDrawNode[ring(hc)[1]].List, 2);

    // A group of one stays a ring of one.
    const int16_t one = shape(1, ObjKind::Room, 0, {{0, 0}, {9, 0}, {9, 9}});
    // The link must be turned to the copy itself; carried over as it is, it would lead into the
    // source.
    gDrawNode[one].GroupNext = one;
    const int16_t oc = PasteObject(one, translation(1, 1), -1);
    EXPECT_EQ(gDrawNode[oc].GroupNext, oc);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(PasteRefitTest, StairsGroupIsCopiedInIndexOrder)
{
    std::vector<int16_t> s;
    for (int i = 0; i < 4; ++i)
        s.push_back(shape(1, ObjKind::Kaidan, 0, {{0, 0}, {9, 0}, {9, 9}, {0, 9}}));
    // The case rests on four neighbouring indexes, so this is checked before the ring is built.
    ASSERT_EQ(s[3], s[0] + 3);
    // Ring head -> head+3 -> head+1 -> head+2 -> head: collected by offset.
    gDrawNode[s[0]].GroupNext = s[3];
    gDrawNode[s[3]].GroupNext = s[1];
    gDrawNode[s[1]].GroupNext = s[2];
    gDrawNode[s[2]].GroupNext = s[0];
    for (int i = 1; i < 4; ++i)
        gDrawNode[s[std::size_t(i)]].GroupHead = s[0];
    // The shift is zero because only the order of the copies matters here.
    const int16_t hc = PasteObject(s[0], translation(0, 0), -1);
    // Copies made head, +1, +2, +3; the ring runs head, +3, +2, +1.
    const auto r = ring(hc);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1], hc + 3);
    EXPECT_EQ(r[2], hc + 2);
    EXPECT_EQ(r[3], hc + 1);

    // Not laid out by index: pasted as a plain group in ring order.
    gDrawNode[s[0]].GroupNext = s[2];
    gDrawNode[s[2]].GroupNext = s[0];
    gDrawNode[s[1]].GroupHead = gDrawNode[s[3]].GroupHead = -1;
    gDrawNode[s[1]].GroupNext = gDrawNode[s[3]].GroupNext = -1;
    const int16_t pc = PasteObject(s[0], translation(0, 0), -1);
    EXPECT_EQ(ring(pc).size(), 2u);
    EXPECT_TRUE(StoreIsConsistent());
}

// A group is pasted completely or not at all: when a member finds no slot, the copy of the head
// has to go again.
TEST_F(PasteRefitTest, GroupThatDoesNotFitLeavesNoCopies)
{
    const int16_t h = shape(1, ObjKind::Room, 0, {{0, 0}, {9, 0}, {9, 9}});
    const int16_t m = shape(1, ObjKind::Room, 0, {{0, 0}, {9, 0}, {9, 9}});
    gDrawNode[h].GroupNext = m;
    gDrawNode[m].GroupNext = h;
    gDrawNode[m].GroupHead = h;
    int16_t last = -1;
    // Fills the table with nodes of another list until linking is refused, keeping the last index
    // that was given.
    for (int16_t n; (n = CommonETCModule::AddDrawLink(14)) != -1;)
        last = n;
    CommonETCModule::DeleteDrawObject(last);   // room for the head only
    // Read after the table is full and before the paste, so the differences below come from the
    // paste alone.
    const int16_t rooms = Drawlinks[1].Count, recs = gRoomRec.Count;
    EXPECT_EQ(PasteObject(h, translation(1, 1), -1), -1);
    EXPECT_EQ(Drawlinks[1].Count, rooms);
    EXPECT_EQ(gRoomRec.Free, gRoomRec.Count - 1);   // the head copy's record released
    // The head's copy did get a new record before it was undone. The count therefore stays one
    // higher, and that record waits at the head of the free list.
    EXPECT_EQ(gRoomRec.Count, recs + 1);
    EXPECT_TRUE(StoreIsConsistent());
}

// There is no room in the drawing, so the label cannot be placed by a room's edge and is placed
// from the fitting's two points.
TEST_F(PasteRefitTest, FittingLabelFromItsOwnSegmentWithoutARoomEdge)
{
    const int16_t f = shape(4, ObjKind::Tategu, 0, {{0, 0}, {1000, 0}});
    TateguRec& t = gTateguRec[gDrawNode[f].RecIndex];
    t.NameDisplay = 1;
    t.NameText = QStringLiteral("WD1");
    const int16_t copy = PasteObject(f, translation(100000, 0), -1);
    platform::PictureBox& canvas = *VozurForm::instance().mainCanvas;
    // The label's size depends on the canvas font, so it is measured and rounded here and not
    // written as a fixed number.
    const int32_t w = int32_t(std::nearbyint(canvas.TextWidth(QStringLiteral("WD1"))));
    const int32_t h = int32_t(std::nearbyint(canvas.TextHeight(QStringLiteral("WD1"))));
    // The copy runs from (100000, 0) to (101000, 0): the label box stands one
    // text height above its middle.
    const TateguRec& c = gTateguRec[gDrawNode[copy].RecIndex];
    EXPECT_EQ(c.NamePos.x, 100500 - w / 2);
    // With a text height of 200 the top is at -300 and the bottom at -100, so the middle of the
    // box is 200 above the line.
    EXPECT_EQ(c.NamePos.y, -h - h / 2);
    // The form is one shared instance, so it is unloaded here and not left for the next test.
    VozurForm::unload();
}

} // namespace

// Three marks separate the conditions: one of the user on the door, one generated on the door, and
// one of the user on another owner. Only the first may turn.
TEST_F(PasteRefitTest, MirroringAFittingTurnsTheUsersTexturesOnIt)
{
    const int16_t door = shape(4, ObjKind::Tategu, 1, {{10, 0}, {20, 0}});
    TDMarkModule::ClearMarks();
    auto mark = [](int16_t owner, int16_t state) {
        const int32_t m = TDMarkModule::AllocMark();
        gFaceMarks[m].inUse = -1;
        gFaceMarks[m].owner = owner;
        // The serial differs for each mark, so the two on the door do not share the same key.
        gFaceMarks[m].serial = int16_t(m + 1);
        gFaceMarks[m].scaleU = 100;
        gFaceMarks[m].markState = state;
        // Linked last, with the hash made from the same owner and serial as in the record, so that
        // a search by owner can find it.
        TDMarkModule::LinkMark(m, TDMarkModule::MarkHash(owner, 0, int16_t(m + 1)));
        return m;
    };
    const int32_t user = mark(door, 0), generated = mark(door, MARK_GENERATED), other = mark(int16_t(door + 1), 0);
    CommonVozurModule::FitObjectAfterPaste(door, mirrorX());
    // A turned texture is stored as a negative scale of the same size.
    EXPECT_EQ(gFaceMarks[user].scaleU, -100);
    EXPECT_EQ(gFaceMarks[generated].scaleU, 100);
    EXPECT_EQ(gFaceMarks[other].scaleU, 100);
    // The shift goes to a door already mirrored: a second turn would bring the scale back to 100.
    CommonVozurModule::FitObjectAfterPaste(door, translation(10, 0));
    EXPECT_EQ(gFaceMarks[user].scaleU, -100) << "only a mirror turns them";
    // Marks are global, so they are removed for the tests that follow.
    TDMarkModule::ClearMarks();
}
