// Stairs laid along a course clicked on the plan and confirmed with the
// pattern palette's "確定", and the sideways offset of the course.
#include "app/canvas_input_fixture.h"

#include "elements/structure/stairs/kaidan_module.h"
#include "app/palettes/pattern_palette.h"
#include "plan/model/drawing_reset.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
// What the stair on the plan is made of: every stair part's code and outline.
struct Part {
    int16_t code;
    std::vector<PlanPoint> pts;
    // Compares the code and then the points in order, so two stairs are equal when their parts
    // match one by one in the same sequence.
    bool operator==(const Part&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Part. A failed comparison then prints codes and coordinates.
void PrintTo(const Part& p, std::ostream* os)
{
    *os << "code " << p.code << ":";
    for (const PlanPoint& q : p.pts)
        *os << " (" << q.x << ", " << q.y << ")";
}
} // namespace

// Clicks a course on the canvas under command 27, confirms it through the palette and compares the
// resulting parts with those the stairs module lays for the same points. While a course is being
// clicked, cmdStep equals the number of points held.
class StairPatternInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        // The course coordinates, such as 2730 and 1820, are multiples of 10, so a pitch of 10
        // leaves them unchanged.
        gModule = 10;
        gGridPitch = 10;
        form->show();
        form->ZoomToRect({-500, -500}, {5000, 4000});
        form->CmdInputKaidanPattern();
        ASSERT_EQ(form->curCmd, 27);
    }
    void TearDown() override
    {
        form->CancelCommand(-1);
        CanvasInputTest::TearDown();
    }
    PatternSelectForm& palette()
    {
        return testsupport::opened(PatternSelectForm::existing(), "the stair palette");
    }
    // The user sets the palette and presses "確定".
    void confirm(bool left, int width, bool wallOffset)
    {
        PatternSelectForm& p = palette();
        p.Text1->setText(QString::number(width));
        EXPECT_USER_CLICK(p.Option1[left ? 1 : 0]);
        // A click toggles the box, so it is sent only when the state differs from the one wanted.
        // Repeated calls with the same setting therefore leave it alone.
        if ((p.Check1->Value() != platform::vbUnchecked) != wallOffset)
            EXPECT_USER_CLICK(p.Check1);
        ASSERT_EQ(p.Check1->Value() != platform::vbUnchecked, wallOffset);
        ASSERT_TRUE(p.Command1->isEnabled());
        EXPECT_USER_CLICK(p.Command1);
    }
    void clickAt(PlanPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        // The open segment of the course follows the pointer, so the pointer is brought to the
        // point before the button goes down.
        move(p.x, p.y);
        click(p.x, p.y, b);
    }
    static std::vector<Part> stair()
    {
        std::vector<Part> out;
        for (int16_t n : nodesOf(1, ObjKind::Kaidan))
            out.push_back({gDrawNode[n].Code, pointsOf(n)});
        return out;
    }
    // The stair the stairs module lays itself along that course.
    static std::vector<Part> expected(const std::vector<PlanPoint>& course, bool left, int16_t width, bool offset)
    {
        // Starts from an empty drawing, so the parts returned are those laid here and none from
        // the canvas.
        FileIOModule::InitDrawingData();
        PointArray pts;
        // redim takes the highest index: three points need redim(2). The point count is passed
        // separately below.
        pts.redim(int64_t(course.size()) - 1);
        for (std::size_t i = 0; i < course.size(); ++i)
            pts[int64_t(i)] = course[i];
        KaidanModule::MakeKaidanFromPattern(pts, int16_t(course.size()), left, width, offset, 1);
        return stair();
    }
    // Copies the first polyPtCount points. The list behind them grows in blocks and can be longer
    // than the course.
    std::vector<PlanPoint> held() const
    {
        std::vector<PlanPoint> out;
        for (int i = 0; i < form->polyPtCount; ++i)
            out.push_back(form->polyPts[i]);
        return out;
    }
};

TEST_F(StairPatternInputTest, ConfirmLaysTheStairAlongTheClickedCourseWithThePalettesSettings)
{
    const std::vector<PlanPoint> course{{0, 0}, {2730, 0}, {2730, 1820}};
    struct Case {
        bool left;
        int16_t width;
        bool offset;
    } cases[] = {{false, 910, true}, {true, 1000, false}};
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        for (const PlanPoint& p : course)
            clickAt(p);
        ASSERT_EQ(form->cmdStep, 3);
        confirm(c.left, c.width, c.offset);
        // Copied out before expected() runs, because that call wipes the drawing.
        const std::vector<Part> made = stair();
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(form->cmdStep, 0);
        EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
        EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 1));
        EXPECT_EQ(made, expected(course, c.left, c.width, c.offset)) << c.left;
    }
}

TEST_F(StairPatternInputTest, RightClickTakesTheLastPointBackAndTheStairUsesTheRest)
{
    clickAt({0, 0});
    clickAt({2730, 0});
    clickAt({2730, 1820});
    move(1000, 1000);
    click(1000, 1000, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_EQ(held(), (std::vector<PlanPoint>{{0, 0}, {2730, 0}}));
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 2));
    // The second segment follows the pointer again.
    move(2000, 1500);
    const platform::OverlayLine& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 1);
    EXPECT_EQ(l.X2, 2000);
    EXPECT_EQ(l.Y2, 1500);
    confirm(false, 910, true);
    EXPECT_EQ(stair(), expected({{0, 0}, {2730, 0}}, false, 910, true));
}

// A single point has no segment to lay a stair on. Confirming it builds nothing, but still drops
// the point and returns to step 0.
TEST_F(StairPatternInputTest, OnePointAbandonedOrUnconfirmedBuildsNothing)
{
    clickAt({0, 0});
    click(500, 500, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    confirm(false, 910, true);
    confirm(false, 910, true);
    EXPECT_TRUE(stair().empty());
    // A right click with nothing held does nothing; the next left click starts afresh.
    click(300, 300, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    clickAt({1000, 1000});
    EXPECT_EQ(held(), (std::vector<PlanPoint>{{1000, 1000}}));
    confirm(false, 910, true);
    EXPECT_TRUE(stair().empty());
    EXPECT_EQ(form->cmdStep, 0);
}

TEST_F(StairPatternInputTest, TheListGrowsByTenKeepingEveryPointAndARepeatIsIgnored)
{
    std::vector<PlanPoint> want;
    for (int i = 0; i < 21; ++i) {
        // x alternates between 0 and 1000 and y rises by 100, so no point equals the one before it
        // and none is dropped as a repeat. The 11th point (i = 10) needs capacity 20 and the 21st
        // needs 30.
        const PlanPoint p{(i % 2) * 1000, i * 100};
        clickAt(p);
        want.push_back(p);
        if (i == 10)
            EXPECT_EQ(form->polyPtCapacity, 20);
        if (i == 20)
            EXPECT_EQ(form->polyPtCapacity, 30);
        if (i == 5) {
            clickAt(p);
            EXPECT_EQ(form->cmdStep, 6);
        }
    }
    EXPECT_EQ(held(), want);
    EXPECT_EQ(form->cmdStep, 21);
}

TEST_F(StairPatternInputTest, OffsetMovesTheCourseSidewaysAndEndsOnThePerpendiculars)
{
    PointArray src, dst;
    src.redim(1);
    src[0] = {0, 0};
    src[1] = {1000, 0};
    dst.redim(1);
    // The 2 is the number of points. For a course running towards +x a positive distance shifts it
    // towards +y, so y goes from 0 to 100 while both ends keep their x.
    form->OffsetPatternLine(src, dst, 2, 100);
    EXPECT_EQ(dst[0], (PlanPoint{0, 100}));
    EXPECT_EQ(dst[1], (PlanPoint{1000, 100}));
}

TEST_F(StairPatternInputTest, SideTestTakesTheOtherSideWhenTheOffsetCollapsesASegment)
{
    // A U whose inside is 200 wide: 100 to the inside closes its bottom.
    const std::vector<PlanPoint> u{{0, 0}, {1000, 0}, {1000, 200}, {0, 200}};
    for (const PlanPoint& p : u)
        clickAt(p);
    ASSERT_EQ(held(), u);
    PointArray src, other;
    src.redim(3);
    for (int i = 0; i < 4; ++i)
        src[i] = u[size_t(i)];
    other.redim(3);
    // The expected result for the other side: the same four points offset by -100 instead of 100.
    form->OffsetPatternLine(src, other, 4, -100);
    int32_t w = 100;
    // The bottom segment is 200 long and loses 100 at each end, which leaves nothing. The call
    // then returns 0 and replaces the held course with the one offset to the other side.
    EXPECT_EQ(form->IsLeftPattern(w), 0);
    std::vector<PlanPoint> want;
    for (int i = 0; i < 4; ++i)
        want.push_back(other[i]);
    EXPECT_EQ(held(), want);

    // Outward nothing collapses.
    FileIOModule::InitDrawingData();
    // Drops the course the first call rewrote, so that the same U can be clicked in again.
    form->CancelCommand(27);
    for (const PlanPoint& p : u)
        clickAt(p);
    w = -100;
    // Outward the bottom grows from 200 to 400, so the side asked for stands and the result is -1.
    EXPECT_EQ(form->IsLeftPattern(w), -1);
}
