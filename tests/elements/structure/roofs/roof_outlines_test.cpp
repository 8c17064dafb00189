// Automatic eaves outlines, automatic roof outlines and gable lines made
// from the rooms of the storeys.
#include "roof_fixture.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/polygon_math.h"

using namespace YaneModule;

namespace {

using RoofOutlines = RoofTest;

// Places rooms on one or two storeys, runs PrepareNokiOutlines and compares what it leaves on list
// 10. That is three kinds of object: the eaves outline, which includes the overhang, the roof
// outline, which follows the walls and is cut by the storey above, and the gable lines on the
// edges of the roof outline. The readers below return plain values in a form that can be compared
// directly. Several tests prepare the outlines twice in one drawing, because the results of the
// earlier run must be replaced and not piled up.
struct Line {
    PlanPoint a, b;
    int16_t gray;
    bool operator==(const Line&) const = default;
};

// Takes only lines of type 1, so fascia and gutters do not count. The result is sorted by the
// first end and then the second, since the list order depends on when each line was made; expected
// lists must be in the same order. The gray field is the node's Generated value: 0 for lines set
// by the roof type, -1 for lines along an upper wall.
std::vector<Line> gableLines(int16_t storey)
{
    std::vector<Line> out;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::YaneLine) && d.Code == storey && gYaneLineRec[d.RecIndex].LineType == 1)
            out.push_back({d.Points[0], d.Points[1], d.Generated});
    });
    std::sort(out.begin(), out.end(), [](const Line& p, const Line& q) {
        return std::tie(p.a.x, p.a.y, p.b.x, p.b.y) < std::tie(q.a.x, q.a.y, q.b.x, q.b.y);
    });
    return out;
}

// Drawn outlines have the same kind and are told apart by Generated being 0. The eaves outlines
// are of another kind, AutoNoki, and do not appear here.
std::vector<Poly> autoRoofOutlines(int16_t storey)
{
    std::vector<Poly> out;
    ForEachOnList(10, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Noki) && d.Code == storey && d.Generated != 0)
            out.emplace_back(d.Points.data(), d.Points.data() + d.PointCount);
    });
    return out;
}

TEST_F(RoofOutlines, RoofTypeTwoPutsGablesOnTheHorizontalEdges)
{
    room(1, rect(0, 0, 8000, 5000));
    gAutoYane = 2;
    gKeraba = 450;
    PrepareNokiOutlines();
    const auto autoEaves = nodes(10, ObjKind::AutoNoki, 1);
    ASSERT_EQ(autoEaves.size(), 1u);
    EXPECT_EQ(gDrawNode[autoEaves[0]].Generated, -1);
    // The overhang of 600 is added on all four sides: 8000 + 600 = 8600 and 5000 + 600 = 5600. The
    // roof outline below stays on the walls.
    EXPECT_EQ(pointsOf(autoEaves[0]), rect(-600, -600, 8600, 5600));
    ASSERT_EQ(autoRoofOutlines(1).size(), 1u);
    EXPECT_EQ(autoRoofOutlines(1)[0], rect(0, 0, 8000, 5000));
    const auto lines = gableLines(1);
    ASSERT_EQ(lines.size(), 2u);
    for (const Line& l : lines) {
        EXPECT_EQ(l.a.y, l.b.y);
        EXPECT_EQ(l.gray, 0);   // lines of the roof type survive rebuilds
    }
    for (int16_t n : nodes(10, ObjKind::YaneLine, 1))
        EXPECT_EQ(lineRec(n).Value1, 450);
}

// Type 3 puts gables on the three vertical edges of the L, and type 4 adds the horizontal edge at
// the inner step, from x = 10000 to 4000. The expected ends follow the direction of the outline,
// as the comparison covers which end comes first.
TEST_F(RoofOutlines, LShapeGablesByRoofTypeAndTwiceGivesTheSame)
{
    const Poly L{{0, 0}, {10000, 0}, {10000, 6000}, {4000, 6000}, {4000, 9000}, {0, 9000}};
    struct Case {
        int16_t type;
        std::vector<std::pair<PlanPoint, PlanPoint>> want;
    } cases[] = {
        {3, {{{0, 9000}, {0, 0}}, {{4000, 6000}, {4000, 9000}}, {{10000, 0}, {10000, 6000}}}},
        {4, {{{0, 9000}, {0, 0}}, {{4000, 6000}, {4000, 9000}}, {{10000, 0}, {10000, 6000}}, {{10000, 6000}, {4000, 6000}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        FileIOModule::InitDrawingData();
        room(1, L);
        gAutoYane = c.type;
        // Lines of the roof type outlive a rebuild, so the second run meets those of the first and
        // must not add them again.
        for (int run = 0; run < 2; ++run) {
            PrepareNokiOutlines();
            auto got = gableLines(1);
            auto want = c.want;
            std::vector<Line> w;
            for (auto& [a, b] : want)
                w.push_back({a, b, 0});
            std::sort(w.begin(), w.end(), [](const Line& p, const Line& q) {
                return std::tie(p.a.x, p.a.y, p.b.x, p.b.y) < std::tie(q.a.x, q.a.y, q.b.x, q.b.y);
            });
            EXPECT_EQ(got, w) << "run " << run;
            EXPECT_EQ(nodes(10, ObjKind::AutoNoki).size(), 1u);
            EXPECT_EQ(autoRoofOutlines(1).size(), 1u);
        }
    }
}

TEST_F(RoofOutlines, UpperStoreyCutsTheLowerRoofOutline)
{
    // Storey 2 over the left part: the roof outline covers the rest, its
    // edge along the upper wall carries a gray gable line.
    room(1, rect(0, 0, 10000, 6000));
    room(2, rect(0, 0, 6000, 6000));
    PrepareNokiOutlines();
    const auto outlines = autoRoofOutlines(1);
    ASSERT_EQ(outlines.size(), 1u);
    // Sorting the corners leaves out which one the outline starts at. The lower storey ends at x =
    // 10000 and the upper one at 6000, so the part between is left.
    Poly got = outlines[0];
    std::sort(got.begin(), got.end(), [](PlanPoint a, PlanPoint b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
    EXPECT_EQ(got, (Poly{{6000, 0}, {6000, 6000}, {10000, 0}, {10000, 6000}}));
    const auto lines = gableLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].a.x, 6000);
    EXPECT_EQ(lines[0].b.x, 6000);
    EXPECT_EQ(lines[0].gray, -1);
    // Storey 2 has its own roof over all of it.
    ASSERT_EQ(autoRoofOutlines(2).size(), 1u);
}

// An upper storey wholly inside the lower one cuts no hole: the outline stays whole and gets no
// gable line. One that covers everything leaves no outline at all.
TEST_F(RoofOutlines, UpperStoreyInsideOrCoveringAll)
{
    room(1, rect(0, 0, 10000, 6000));
    const int16_t upper = room(2, rect(2000, 2000, 6000, 4000));
    PrepareNokiOutlines();
    ASSERT_EQ(autoRoofOutlines(1).size(), 1u);
    EXPECT_EQ(autoRoofOutlines(1)[0], rect(0, 0, 10000, 6000));
    EXPECT_TRUE(gableLines(1).empty());

    // The drawing is kept for the second half, so the lower outline made by the first run has to
    // disappear too.
    CommonETCModule::DeleteDrawObject(upper);
    room(2, rect(0, 0, 10000, 6000));
    PrepareNokiOutlines();
    EXPECT_TRUE(autoRoofOutlines(1).empty());
    EXPECT_EQ(autoRoofOutlines(2).size(), 1u);
}

// Two buildings above one: each cuts the lower roof outline, which is left
// between them with a gray gable line along each upper wall. Rooms round a
// courtyard above: the lower storey's roof outline is the courtyard.
TEST_F(RoofOutlines, EveryUpperBuildingAndCourtyardShapesTheLowerRoofOutline)
{
    // Only the set of corners is compared, not the start or the order.
    auto sorted = [](Poly p) {
        std::sort(p.begin(), p.end(), [](PlanPoint a, PlanPoint b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
        return p;
    };
    struct Case {
        const char* what;
        Poly lower;
        std::vector<Poly> upper;
        Poly outline;                 // the lower roof outline's corners, sorted
        std::vector<int32_t> gableX;  // x of the vertical gray gable lines
        std::size_t gables;
        std::size_t upperOutlines;
    };
    const std::vector<Case> cases = {
        {"two buildings above", rect(0, 0, 16000, 6000), {rect(0, 0, 5000, 6000), rect(11000, 0, 16000, 6000)},
         {{5000, 0}, {5000, 6000}, {11000, 0}, {11000, 6000}}, {5000, 11000}, 2, 2},
        {"rooms round a courtyard above", rect(0, 0, 6000, 6000),
         {rect(0, 0, 6000, 2000), rect(0, 4000, 6000, 6000), rect(0, 2000, 2000, 4000), rect(4000, 2000, 6000, 4000)},
         {{2000, 2000}, {2000, 4000}, {4000, 2000}, {4000, 4000}}, {2000, 4000}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        room(1, c.lower);
        for (const Poly& r : c.upper)
            room(2, r);
        PrepareNokiOutlines();
        const auto outlines = autoRoofOutlines(1);
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(sorted(outlines[0]), c.outline);
        // Sorting hides the direction of the corners, so the sign of the area checks it. The
        // outline left inside the upper courtyard must run like an outer loop, not like a hole.
        EXPECT_GT(GaisyuMath::PolygonArea2(outlines[0].data(), int(outlines[0].size())), 0);
        const auto lines = gableLines(1);
        EXPECT_EQ(lines.size(), c.gables);
        std::vector<int32_t> xs;
        for (const Line& l : lines) {
            EXPECT_EQ(l.gray, -1);
            if (l.a.x == l.b.x)
                xs.push_back(l.a.x);
        }
        // The order of xs comes from gableLines, which sorts by the x of the first end. The
        // courtyard case has four lines, but the two horizontal ones are skipped here.
        EXPECT_EQ(xs, c.gableX);
        EXPECT_EQ(autoRoofOutlines(2).size(), c.upperOutlines);
    }
}

// Rooms round a courtyard: the automatic eaves run round the house and
// round the courtyard, overhanging into it; the roof outline keeps the
// courtyard as a loop of its own, also where a building above cuts the
// outline elsewhere. A building above over the front wing leaves the rest
// of the ring open towards it, with a gable line along its wall.
TEST_F(RoofOutlines, ACourtyardKeepsItsOwnLoopInTheEavesAndTheRoofOutline)
{
    auto sorted = [](Poly p) {
        std::sort(p.begin(), p.end(), [](PlanPoint a, PlanPoint b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); });
        return p;
    };
    // An outline with a courtyard is stored as a single point list, which Split takes apart into
    // its loops. The tests below rely on the outer loop coming first.
    auto loopsOf = [](const Poly& all) {
        std::vector<Poly> out;
        for (const auto& l : OutlineLoops::Split(all))
            out.emplace_back(l.begin(), l.end());
        return out;
    };
    // Four rooms round a square yard from 2730 to 6370 in both directions, inside a house of 9100
    // by 9100.
    const std::vector<Poly> ring{rect(0, 0, 9100, 2730), rect(0, 6370, 9100, 9100), rect(0, 2730, 2730, 6370),
                                 rect(6370, 2730, 9100, 6370)};
    struct Case {
        const char* what;
        std::vector<Poly> upper;
        std::vector<Poly> outline;   // the roof outline's loops, each sorted
        std::vector<Line> gables;
    };
    // In the second case the upper building reaches from x = 8190 to 10010, past the wall at 9100.
    // It cuts a notch 910 deep with a gable line on three sides, and none on the fourth, which
    // lies outside the house. In the third case the yard joins the open side, so one loop of eight
    // corners remains and the gable line is broken between x = 2730 and 6370.
    const std::vector<Case> cases = {
        {"one storey", {}, {sorted(rect(0, 0, 9100, 9100)), sorted(rect(2730, 2730, 6370, 6370))}, {}},
        {"a building above across the side wall",
         {rect(8190, 3640, 10010, 5460)},
         {sorted({{0, 0}, {9100, 0}, {9100, 3640}, {8190, 3640}, {8190, 5460}, {9100, 5460}, {9100, 9100}, {0, 9100}}),
          sorted(rect(2730, 2730, 6370, 6370))},
         {{{8190, 3640}, {8190, 5460}, -1}, {{8190, 5460}, {9100, 5460}, -1}, {{9100, 3640}, {8190, 3640}, -1}}},
        {"a building above over the front wing",
         {rect(0, 0, 9100, 2730)},
         {sorted({{0, 2730}, {2730, 2730}, {2730, 6370}, {6370, 6370}, {6370, 2730}, {9100, 2730}, {9100, 9100}, {0, 9100}})},
         {{{0, 2730}, {2730, 2730}, -1}, {{6370, 2730}, {9100, 2730}, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        for (const Poly& r : ring)
            room(1, r);
        for (const Poly& r : c.upper)
            room(2, r);
        PrepareNokiOutlines();
        // The eaves are the same in every case, because the storey above cuts only the roof
        // outline. Round the yard the overhang narrows the opening: 2730 + 600 = 3330 and 6370 -
        // 600 = 5770.
        const auto eaves = nodes(10, ObjKind::AutoNoki, 1);
        ASSERT_EQ(eaves.size(), 1u);
        const std::vector<Poly> eavesLoops = loopsOf(pointsOf(eaves[0]));
        ASSERT_EQ(eavesLoops.size(), 2u);
        EXPECT_EQ(eavesLoops[0], rect(-600, -600, 9700, 9700));
        EXPECT_EQ(sorted(eavesLoops[1]), sorted(rect(3330, 3330, 5770, 5770)));
        EXPECT_LT(OutlineLoops::Area2(eavesLoops[1]), 0) << "the courtyard's eaves run the other way round";

        const auto outlines = autoRoofOutlines(1);
        ASSERT_EQ(outlines.size(), 1u);
        const std::vector<Poly> loops = loopsOf(outlines[0]);
        ASSERT_EQ(loops.size(), c.outline.size());
        for (std::size_t k = 0; k < loops.size(); ++k) {
            EXPECT_EQ(sorted(loops[k]), c.outline[k]) << "loop " << k;
            // The first loop is the outer one with a positive area; a courtyard loop has a
            // negative area.
            EXPECT_EQ(OutlineLoops::Area2(loops[k]) > 0, k == 0) << "loop " << k;
        }
        EXPECT_EQ(gableLines(1), c.gables);
    }
}

// The stray line is longer than the edge of 8000 it lies on, and the reversed one matches that
// edge except for its direction. Both are removed, so a gable line has to match an edge in both
// ends and in their order.
TEST_F(RoofOutlines, SelectedUserLinesStayAndStrayGablesGo)
{
    room(1, rect(0, 0, 8000, 5000));
    const int16_t mine = gable(1, {0, 0}, {3000, 0}, 0, 3);   // a gutter of the user
    const int16_t stray = gable(1, {0, 0}, {9000, 0}, 0);     // on no outline edge
    const int16_t reversed = gable(1, {8000, 0}, {0, 0}, 0);  // edge the other way round
    // Selection is kept in two places, a flag in Kind and the chain of the list, so both are set.
    gDrawNode[mine].Kind = int16_t(gDrawNode[mine].Kind | KindFlag::Selected);
    CommonETCModule::AddToSelection(mine);
    PrepareNokiOutlines();
    const auto lines = nodes(10, ObjKind::YaneLine, 1);
    // Roof type 1 adds no gables of its own, so the user's gutter is the only line left.
    EXPECT_EQ(lines, std::vector<int16_t>{mine});
    EXPECT_EQ(gSelectChain[10].Count, 1);
    (void)stray;
    (void)reversed;
}

// The drawn outline matches the room exactly, yet no automatic one is made beside it. The reader
// skips the drawn one, so an empty result means that nothing was generated.
TEST_F(RoofOutlines, DrawnOutlineKeepsTheStoreyFromAutomaticRoofOutlines)
{
    room(1, rect(0, 0, 8000, 5000));
    eaves(1, rect(0, 0, 8000, 5000), 3400, 4.0f, 600);
    PrepareNokiOutlines();
    EXPECT_TRUE(autoRoofOutlines(1).empty());
    EXPECT_EQ(nodes(10, ObjKind::AutoNoki, 1).size(), 1u);   // it still has its eaves outline
}

} // namespace
