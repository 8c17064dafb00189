// The closed outline of the selected segments.
#include <algorithm>
#include <array>
#include <vector>

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "plan/polygons/edge_list.h"
#include "sheet_fixture.h"

using namespace CADModule;

namespace {

// Keeps one part, p, current for the segments of a test. AddLineElement takes no part argument, so
// p must be the current part for the index it returns to fit entry(p, e).
class SelectionOutline : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
    }
    int16_t seg(PlanPoint a, PlanPoint b, bool selected = true)
    {
        const int16_t e = AddLineElement(a, b, 1, 0, 0);
        if (selected)
            entry(p, e).Flags |= kCadSelected;
        return e;
    }
    static std::vector<PlanPoint> points(const vb::Array<PlanPoint>& a)
    {
        // The outline array reaches one index past its last point, so ubound() serves as the point
        // count: a square has ubound() 5 and its points at 0 to 4. An empty array has ubound() -1
        // and yields no points.
        std::vector<PlanPoint> out;
        for (int32_t i = 0; i < a.ubound(); ++i)
            out.push_back(a[i]);
        return out;
    }
    int16_t p = 0;
};

// The first corner is repeated at the end, so four sides make five points.
const std::vector<PlanPoint> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

TEST_F(SelectionOutline, TheSquareInAnyOrderAndDirectionWalksFromItsUpperLeftCorner)
{
    using Side = std::array<PlanPoint, 2>;
    const std::array<Side, 4> sides{{{{{0, 0}, {100, 0}}}, {{{100, 0}, {100, 100}}}, {{{100, 100}, {0, 100}}},
                                     {{{0, 100}, {0, 0}}}}};
    // In the last two orders opposite sides follow each other (2 then 0, 1 then 3), so the builder
    // can't count on neighbouring entries sharing a corner.
    const std::array<std::array<int, 4>, 4> orders{{{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}, {1, 3, 0, 2}}};
    for (const auto& order : orders)
        for (bool reversed : {false, true}) {
            // Each round needs a fresh document, or the selected sides of the round before would
            // join in. The part has to be found and selected again after the reset.
            ResetSheetDocumentGlobals();
            p = FindOrAddPart(QStringLiteral("page"), 1.0f);
            SelectPart(p);
            for (int i : order)
                reversed ? seg(sides[size_t(i)][1], sides[size_t(i)][0]) : seg(sides[size_t(i)][0], sides[size_t(i)][1]);
            const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
            ASSERT_EQ(out.ubound(), 5) << order[0] << order[1] << reversed;
            EXPECT_EQ(points(out), kSquare);
        }
}

TEST_F(SelectionOutline, ADiagonalOrADoubledSideChangesNothing)
{
    for (const std::array<PlanPoint, 2> extra : {std::array<PlanPoint, 2>{{{0, 0}, {100, 100}}},
                                                 std::array<PlanPoint, 2>{{{100, 0}, {0, 0}}}}) {
        ResetSheetDocumentGlobals();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
        seg({0, 0}, {100, 0});
        seg({100, 0}, {100, 100});
        // The extra segment goes in before the sides that close the square. The diagonal gives (0,
        // 0) and (100, 100) a third edge; the other extra is the first side again, run backwards.
        seg(extra[0], extra[1]);
        seg({100, 100}, {0, 100});
        seg({0, 100}, {0, 0});
        const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
        ASSERT_EQ(out.ubound(), 5);
        EXPECT_EQ(points(out), kSquare);
    }
}

TEST_F(SelectionOutline, EndsMissingByLessThanTheToleranceStillJoin)
{
    seg({0, 0}, {100, 0});
    // This end lies 30 across and 20 down from (100, 0). The expected outline keeps the (100, 0)
    // of the first segment and drops (130, 20).
    seg({130, 20}, {100, 100});
    seg({100, 100}, {0, 100});
    seg({0, 100}, {0, 0});
    const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
    ASSERT_EQ(out.ubound(), 5);
    EXPECT_EQ(points(out), (std::vector<PlanPoint>{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
}

TEST_F(SelectionOutline, NothingToEncloseGivesNoOutline)
{
    // Nothing selected.
    seg({0, 0}, {100, 0}, false);
    EXPECT_EQ(CADSubModule::BuildOutlineFromSelection().ubound(), -1);
    // Only a text.
    CadFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック");
    const int16_t t = AddTextElement({0, 0}, {100, 100}, QStringLiteral("x"), f, 0, 0, 0);
    entry(p, t).Flags |= kCadSelected;
    EXPECT_EQ(CADSubModule::BuildOutlineFromSelection().ubound(), -1);
    // A closed two-point polyline next to three sides of a square.
    vb::Array<PlanPoint> two(1);
    two[0] = {0, 100};
    two[1] = {0, 0};
    // The two points span the left side, the one the three segments below leave out, so only being
    // closed keeps this polyline from completing the square.
    const int16_t pl = AddPolylineElement(two, 2, 0, 0, 1, 1);
    entry(p, pl).Flags |= kCadSelected;
    seg({0, 0}, {100, 0});
    seg({100, 0}, {100, 100});
    seg({100, 100}, {0, 100});
    EXPECT_EQ(CADSubModule::BuildOutlineFromSelection().ubound(), -1);
    // The edge list outlives the call, so a build that finds no outline has to empty it as well.
    EXPECT_EQ(GaisyuModule::GetEdgeCount(), 0);
    // The same polyline open closes the square.
    gCadPoly[entry(p, pl).Record].Flags = 0;
    // The text is still selected here and does not stand in the way.
    EXPECT_EQ(CADSubModule::BuildOutlineFromSelection().ubound(), 5);
}

TEST_F(SelectionOutline, AChainedRunCountsWhenOneOfItsLinesIsSelected)
{
    const int16_t a = seg({0, 0}, {100, 0});
    const int16_t b = seg({100, 0}, {100, 100}, false);
    const int16_t c = seg({100, 100}, {0, 100}, false);
    seg({0, 100}, {0, 0}, false);
    // The mark goes on the first three lines but not on the fourth, which ends the run. Only the
    // first is selected, yet all four sides must reach the outline.
    SetElementChained(a);
    SetElementChained(b);
    SetElementChained(c);
    const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
    ASSERT_EQ(out.ubound(), 5);
    EXPECT_EQ(points(out), kSquare);
}

TEST_F(SelectionOutline, RandomSegmentSetsAlwaysEndClosedOrEmpty)
{
    // The fixed seed repeats the same number sequence, and the set number in a failure message
    // tells which round it was.
    QRandomGenerator rng(65);
    for (int set = 0; set < 200; ++set) {
        ResetSheetDocumentGlobals();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
        const int n = 1 + int(rng.bounded(30));
        for (int i = 0; i < n; ++i) {
            // Ends fall on a 5 by 5 grid from 0 to 400, so up to 30 segments often share corners,
            // repeat each other or have no length.
            const auto pt = [&] { return PlanPoint{int32_t(rng.bounded(5)) * 100, int32_t(rng.bounded(5)) * 100}; };
            seg(pt(), pt());
        }
        const vb::Array<PlanPoint> out = CADSubModule::BuildOutlineFromSelection();
        if (out.ubound() != -1) {
            // ubound() 2 stands for two points, the least that can end where it began.
            ASSERT_GE(out.ubound(), 2) << set;
            EXPECT_EQ(out[out.ubound() - 1], out[0]) << set;
        }
        EXPECT_EQ(GaisyuModule::GetEdgeCount(), 0) << set;
    }
}

} // namespace
