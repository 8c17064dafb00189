// Auxiliary and grid lines drawn, offset and selected with the mouse through
// the auxiliary-line palette.
#include "editing/palette_fixture.h"

#include <set>

#include "elements/structure/gridlines/hojyo_module.h"
#include "app/palettes/hojyo_palette.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
struct Line {
    PlanPoint a, b;
    int16_t kind;
    bool operator==(const Line&) const = default;
};
void PrintTo(const Line& l, std::ostream* os)
{
    *os << "(" << l.a.x << "," << l.a.y << ")-(" << l.b.x << "," << l.b.y << ") kind " << l.kind;
}
} // namespace

class HojyoInputTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        gModule = 10;
        gGridPitch = 10;
        form->ZoomToRect({-100, -100}, {300, 300});
    }
    static std::vector<Line> lines()
    {
        std::vector<Line> out;
        for (int16_t i = 0; i < gHojyoCount; ++i)
            if (HojyoModule::HojyoLineMatches(i, 1)) {
                const HojyoLine& l = gHojyoLines[i];
                out.push_back({{l.X1, l.Y1}, {l.X2, l.Y2}, l.Kind});
            }
        return out;
    }
    static std::set<int16_t> selected()
    {
        std::set<int16_t> out;
        for (int16_t i = 0; i < gHojyoCount; ++i)
            if (HojyoModule::IsHojyoLineSelected(i))
                out.insert(i);
        return out;
    }
    HojyoForm& palette() { return testsupport::opened(HojyoForm::existing(), "the guide line palette"); }
    // Two clicks of command 36 with the pointer moved to each point first.
    void drawLine(PlanPoint a, PlanPoint b)
    {
        move(a.x, a.y);
        click(a.x, a.y);
        move(b.x, b.y);
        click(b.x, b.y);
    }
};

TEST_F(HojyoInputTest, GridLineKindHoldsOnlyForAxisParallelLines)
{
    form->PressButton(QStringLiteral("kHojyosen"));
    ASSERT_EQ(form->curCmd, 36);
    EXPECT_FALSE(form->SSRibbon1->isEnabled());
    EXPECT_TRUE(form->SSRibbon1->Value());
    EXPECT_FALSE(form->gridDispFlag);
    EXPECT_USER_CLICK(palette().Option1[0]);   // 通り芯
    drawLine({0, 0}, {100, 100});
    drawLine({0, 0}, {0, 150});
    drawLine({0, 0}, {120, 0});
    EXPECT_USER_CLICK(palette().Option1[1]);   // 補助
    drawLine({0, 50}, {200, 50});
    std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 4u);
    // The diagonal's end follows the raw pointer, within a pixel.
    EXPECT_EQ(got[0].b.x, got[0].b.y);
    EXPECT_NEAR(got[0].b.x, 100, 3);
    got[0].b = {100, 100};
    EXPECT_EQ(got, (std::vector<Line>{{{0, 0}, {100, 100}, 1},
                                     {{0, 0}, {0, 150}, 2},
                                     {{0, 0}, {120, 0}, 2},
                                     {{0, 50}, {200, 50}, 1}}));
    EXPECT_EQ(form->cmdStep, 0);
}

TEST_F(HojyoInputTest, WithoutShiftTheSecondPointKeepsToZeroFortyFiveOrNinetyDegrees)
{
    form->CmdHojyoInput2();
    move(0, 0);
    click(0, 0);
    ASSERT_EQ(form->cmdStep, 1);
    const platform::OverlayLine& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
    EXPECT_TRUE(l.Visible);
    EXPECT_EQ(l.BorderStyle, 3);
    EXPECT_EQ(l.DrawMode, 7);

    // 30 degrees: horizontal, the end on the pointer's grid column.
    move(100, 100 * std::tan(30 * M_PI / 180));
    EXPECT_EQ(form->inputPt2, (PlanPoint{100, 0}));
    EXPECT_EQ(l.X2, 100);
    EXPECT_EQ(l.Y2, 0);
    // 60 degrees: vertical.
    move(100 / std::tan(60 * M_PI / 180), 100);
    EXPECT_EQ(form->inputPt2, (PlanPoint{0, 100}));
    // 40 degrees: diagonal, its end x following the raw pointer.
    move(100, 100 * std::tan(40 * M_PI / 180));
    const PlanPoint e = form->inputPt2;
    EXPECT_EQ(e.x, e.y);
    EXPECT_NEAR(e.x, 100, 3);
    // Below the start the diagonal turns down.
    move(-100, 100 * std::tan(-40 * M_PI / 180));
    EXPECT_EQ(form->inputPt2.y, form->inputPt2.x);
    EXPECT_LT(form->inputPt2.x, 0);
    // Shift frees the angle: the grid point under the pointer.
    move(100, 30, Qt::NoButton, Qt::ShiftModifier);
    EXPECT_EQ(form->inputPt2, (PlanPoint{100, 30}));
    click(100, 30, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(lines(), (std::vector<Line>{{{0, 0}, {100, 30}, 1}}));
    EXPECT_FALSE(l.Visible);
}

TEST_F(HojyoInputTest, ASecondClickOnTheFirstPointOrARightClickAddsNothing)
{
    // A grid of 1 mm: the raw pointer of one pixel rounds to the point itself.
    gModule = 1;
    gGridPitch = 1;
    form->CmdHojyoInput2();
    drawLine({20, 20}, {20, 20});
    EXPECT_EQ(form->cmdStep, 0);
    move(20, 20);
    click(20, 20);
    move(150, 20);
    click(150, 20, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    // A right click at step 0 starts nothing.
    click(40, 40, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(gHojyoCount, 0);
}

TEST_F(HojyoInputTest, EachClickOfTheOffsetCommandAddsTheNextParallelOnThePointersSide)
{
    HojyoModule::AddHojyoLine({0, 0}, {100, 0}, 1, 2);
    form->CmdHojyoOffset();
    ASSERT_EQ(form->curCmd, 37);
    palette().Text1->setText(QStringLiteral("30"));
    // A first click beside every line changes nothing.
    click(50, 150);
    EXPECT_EQ(form->cmdStep, 0);
    click(50, 0);
    ASSERT_EQ(form->cmdStep, 1);
    const platform::OverlayLine& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
    for (int i = 0; i < 3; ++i) {
        move(50, 150);
        ASSERT_TRUE(l.Visible) << i;
        EXPECT_EQ(l.BorderStyle, 4);
        click(50, 150);
    }
    move(50, -150);
    EXPECT_EQ(form->inputPt1, (PlanPoint{0, 60}));   // below the newest line
    EXPECT_EQ(lines(), (std::vector<Line>{{{0, 0}, {100, 0}, 2},
                                         {{0, 30}, {100, 30}, 2},
                                         {{0, 60}, {100, 60}, 2},
                                         {{0, 90}, {100, 90}, 2}}));
    // The right button lets the line go.
    click(50, 150, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(l.Visible);
}

TEST_F(HojyoInputTest, AnOffsetFromALineOfAnotherStoreyShowsAndAddsNothing)
{
    // A line of every storey is picked; one of storey 2 cannot be.
    const int16_t all = HojyoModule::AddHojyoLine({0, 0}, {100, 0}, 0, 1);
    form->CmdHojyoOffset();
    palette().Text1->setText(QStringLiteral("30"));
    click(50, 0);
    ASSERT_EQ(selected(), (std::set<int16_t>{all}));
    gHojyoLines[all].Storey = 2;
    move(50, 150);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    click(50, 150);
    EXPECT_EQ(gHojyoCount, 1);
}

TEST_F(HojyoInputTest, SelectionByClickCtrlClickAndRectangle)
{
    const int16_t a = HojyoModule::AddHojyoLine({0, 0}, {100, 0}, 1, 1);
    const int16_t b = HojyoModule::AddHojyoLine({0, 100}, {100, 100}, 1, 1);
    const int16_t c = HojyoModule::AddHojyoLine({200, 0}, {200, 100}, 0, 1);
    form->CmdHojyoSelect();
    ASSERT_EQ(form->curCmd, 35);
    click(50, 0);
    EXPECT_EQ(selected(), (std::set<int16_t>{a}));
    click(50, 100);
    EXPECT_EQ(selected(), (std::set<int16_t>{b}));
    click(50, 0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selected(), (std::set<int16_t>{a, b}));
    click(50, 0);   // already selected: kept as it is
    EXPECT_EQ(selected(), (std::set<int16_t>{a, b}));

    // A rectangle without Ctrl starts from nothing.
    click(150, 250);
    EXPECT_TRUE(selected().empty());
    ASSERT_EQ(form->cmdStep, 1);
    move(250, -50);
    EXPECT_TRUE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    click(250, -50);
    EXPECT_EQ(selected(), (std::set<int16_t>{c}));
    EXPECT_FALSE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    // With Ctrl the rectangle adds.
    click(-50, -50, Qt::LeftButton, Qt::ControlModifier);
    move(150, 50);
    click(150, 50);
    EXPECT_EQ(selected(), (std::set<int16_t>{a, c}));
    // A right click in the rectangle step leaves the selection.
    click(-50, 250);
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);

    // Leaving the auxiliary-line commands clears the selection and gives the
    // snap ribbon back.
    click(50, 0);
    form->CmdHojyoInput2();
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(form->SSRibbon1->isEnabled());
    EXPECT_EQ(form->snapMode, -1);
    click(50, 0);   // a first point of command 36, nothing selected
    form->cmdSelect();
    EXPECT_TRUE(form->SSRibbon1->isEnabled());
    EXPECT_EQ(form->SSRibbon1->Caption(), QStringLiteral("補"));
    EXPECT_EQ(form->snapMode, 1);
    EXPECT_EQ(HojyoForm::existing(), nullptr);
}

TEST_F(HojyoInputTest, AutomaticLinesFollowTheRoomsOfTheStoreyAndKeepTheCommand)
{
    add(1, ObjKind::Room, 0, {{0, 0}, {200, 0}, {200, 100}, {0, 100}});
    add(2, ObjKind::Room, 0, {{0, 0}, {50, 0}, {50, 50}});
    form->CmdHojyoOffset();
    clickTool(*palette().Toolbar1, QStringLiteral("auto"));
    EXPECT_EQ(form->curCmd, 37);
    std::vector<Line> got = lines();
    ASSERT_EQ(got.size(), 4u);
    for (const Line& l : got) {
        EXPECT_EQ(l.kind, 1);
        EXPECT_TRUE(l.a.x == l.b.x || l.a.y == l.b.y);
        for (PlanPoint p : {l.a, l.b})
            EXPECT_TRUE((p.x == 0 || p.x == 200) && (p.y == 0 || p.y == 100)) << p.x << "," << p.y;
    }
}
