#include "canvas_input_fixture.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include "app/menu_rules.h"
#include "app/view_math.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/kind_records.h"

TEST(ViewMath, FitScaleSteps)
{
    struct Case {
        int32_t dx, dy, w, h, extra, scale;
    } cases[] = {
        {-60000, -60000, 604, 404, 4, 4}, // empty box: inverted, negative quotients
        {0, 0, 604, 404, 4, 4},           // quotient 0 -> 4
        {600, 0, 604, 404, 4, 4},         // quotient 1 -> 5 -> 4
        {1200, 0, 604, 404, 4, 6},        // quotient 2 -> 6
        {600 * 36, 0, 604, 404, 4, 40},
        {600 * 37, 0, 604, 404, 4, 41},
        {600 * 1000, 0, 604, 404, 4, 41},
        {0, 400 * 10, 604, 404, 4, 14},   // the larger quotient wins
        {600 * 3, 0, 604, 404, 2, 4},     // area zoom adds 2: 5 becomes 4
        {600 * 4, 0, 604, 404, 2, 6},
        {600 * 3, 0, 4, 4, 4, 41},        // no inner pixels: no division
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewMath::FitScale(c.dx, c.dy, c.w, c.h, c.extra), c.scale) << c.dx << " " << c.dy;
}

TEST(ViewMath, ScrollAndSnap)
{
    EXPECT_EQ(ViewMath::CentredOrigin(30000, -30000, 2400), -1200);
    EXPECT_EQ(ViewMath::CentredOrigin(0, 9001, 11400), -1199);   // nearest(-2399)/2 truncates
    EXPECT_EQ(ViewMath::ScrollValueFor(-8100), -4050);
    EXPECT_EQ(ViewMath::ScrollValueFor(-1e9), -30000);
    EXPECT_EQ(ViewMath::ScrollValueFor(1e9), 30000);
    EXPECT_EQ(ViewMath::ZoomedOrigin(-4050, 604, 27, 23), -6892);
    EXPECT_EQ(ViewMath::ZoomScrollValue(-6892, 13800), -3446);
    EXPECT_EQ(ViewMath::ZoomScrollValue(-70000, 13800), -30000);
    EXPECT_EQ(ViewMath::ZoomScrollValue(59000, 13800), 30000 - 6900);
    // Grid snap: module 910, pitch 455, origin 0.
    EXPECT_EQ(ViewMath::SnapToGrid(-100, 0, 910, 455), 0);
    EXPECT_EQ(ViewMath::SnapToGrid(300, 0, 910, 455), 455);
    EXPECT_EQ(ViewMath::SnapToGrid(-300, 0, 910, 455), -455);
    EXPECT_EQ(ViewMath::SnapToGrid(1000, 100, 910, 910), 1010);
    // Redraw scale units: 27 on 1004 pixels; -1 gives half a unit per pixel.
    EXPECT_EQ(ViewMath::ScaleExtent(1004, 27), 27000);
    EXPECT_EQ(ViewMath::UnitsPerPixel(27000, 1004), 27);
    EXPECT_EQ(ViewMath::ScaleExtent(1004, -1), 500);
    EXPECT_EQ(ViewMath::UnitsPerPixel(500, 1004), 0);
    EXPECT_EQ(ViewMath::UnitsPerPixel(500, 4), 0);
}

TEST_F(PlanWindowTest, InitScreenCentresThePlanOrigin)
{
    auto& c = *form->mainCanvas;
    EXPECT_EQ(c.ScaleWidth(), 16200);
    EXPECT_EQ(c.ScaleHeight(), 10800);
    EXPECT_EQ(c.ScaleLeft(), -8100);
    EXPECT_EQ(c.ScaleTop(), -5400);
    EXPECT_EQ(form->HScroll1->Value(), -4050);
    EXPECT_EQ(form->VScroll1->Value(), -2700);
}

namespace {
// The plan window shown with a canvas of 604 by 404 pixels (600 by 400
// inside its edge), on which the view's figures below are reckoned; the
// user works its bar, menus and scroll bars.
class ShownViewTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        form->show();
        QCoreApplication::processEvents();
        form->resize(form->size() + QSize(604, 404) - form->mainCanvas->size());
        QCoreApplication::processEvents();
        ASSERT_EQ(form->mainCanvas->size(), QSize(604, 404));
        form->InitScreen();
        rec.calls.clear();
    }
    // Opens the bar's menu as the user does, runs `inside` while it is open,
    // and closes it with Escape.
    void whileMenuOpen(const char* name, const std::function<void()>& inside)
    {
        QMenu* menu = form->mnu(QString::fromLatin1(name)).menu();
        ASSERT_EQ(userinput::chooseMenu(form, {form->mnu(QString::fromLatin1(name)).Caption()}), QString()) << name;
        ASSERT_TRUE(menu->isVisible()) << name;
        inside();
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000)) << name;
    }
    // A click on one of a scroll bar's arrows.
    static QString clickArrow(QScrollBar* bar, QStyle::SubControl arrow)
    {
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.singleStep = bar->singleStep();
        opt.pageStep = bar->pageStep();
        const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, arrow, bar);
        if (r.isEmpty())
            return QStringLiteral("the scroll bar shows no such arrow");
        return userinput::click(bar, Qt::LeftButton, {}, r.center());
    }
};
} // namespace

TEST_F(ShownViewTest, FitTheCurrentStorey)
{
    auto& c = *form->mainCanvas;
    // An empty storey: scale 4 centred on the plan origin.
    clickToolKey("kDispFit");
    EXPECT_EQ(gViewScaleX, 4);
    EXPECT_EQ(c.ScaleLeft(), -1200);
    EXPECT_EQ(c.ScaleTop(), -800);
    EXPECT_FALSE(form->button(QStringLiteral("kZoomUp")).Enabled());

    add(1, ObjKind::Room, 0, {{0, 0}, {9000, 0}, {9000, 6000}, {0, 6000}});
    // A room of storey 2 does not count on storey 1; a hidden one neither.
    add(2, ObjKind::Room, 0, {{-50000, -50000}});
    const int16_t hidden = add(1, ObjKind::Room, 0, {{40000, 40000}});
    gDrawNode[hidden].Kind |= KindFlag::Hidden;
    rec.calls.clear();
    // The View menu's 全体表示 fits the same way.
    chooseItem("mnuDispFit");
    EXPECT_EQ(gViewScaleX, 19);
    EXPECT_EQ(gViewScaleY, 19);
    EXPECT_EQ(c.ScaleWidth(), 600 * 19);
    EXPECT_EQ(c.ScaleLeft(), -1200);
    EXPECT_EQ(c.ScaleTop(), -800);
    EXPECT_EQ(form->HScroll1->Value(), -600);
    EXPECT_EQ(form->VScroll1->Value(), -400);
    EXPECT_FALSE(rec.calls.isEmpty());   // the fit redraws
}

TEST_F(ShownViewTest, ZoomStepsAndTheirLimits)
{
    auto& c = *form->mainCanvas;
    clickToolKey("kZoomUp");   // 27 -> 23 about the centre
    EXPECT_EQ(gViewScaleX, 23);
    EXPECT_EQ(c.ScaleLeft(), -6892);
    EXPECT_EQ(form->HScroll1->Value(), -3446);

    gViewScaleX = gViewScaleY = 6;
    clickToolKey("kZoomUp");
    EXPECT_EQ(gViewScaleX, 2);
    // Below 6 the key is off: the user's click cannot reach it.
    QWidget* zoomUp = form->button(QStringLiteral("kZoomUp")).widget();
    EXPECT_TRUE(userinput::whyNotClickable(zoomUp).endsWith(QStringLiteral(" is disabled")))
        << userinput::whyNotClickable(zoomUp).toStdString();
    EXPECT_FALSE(form->button(QStringLiteral("kZoomUp")).Enabled());
    EXPECT_EQ(gViewScaleX, 2);

    gViewScaleX = gViewScaleY = 44;
    clickToolKey("kZoomDown");
    EXPECT_EQ(gViewScaleX, 48);
    QWidget* zoomDown = form->button(QStringLiteral("kZoomDown")).widget();
    EXPECT_TRUE(userinput::whyNotClickable(zoomDown).endsWith(QStringLiteral(" is disabled")))
        << userinput::whyNotClickable(zoomDown).toStdString();
    EXPECT_EQ(gViewScaleX, 48);
    EXPECT_TRUE(form->button(QStringLiteral("kZoomUp")).Enabled());

    // The View menu uses its own bounds: exactly 40 and 10 disable.
    for (const auto& [scale, in, out] : {std::tuple{40.0, true, false}, std::tuple{10.0, false, true},
                                         std::tuple{27.0, true, true}}) {
        gViewScaleX = scale;
        whileMenuOpen("mnuDisp", [&, in = in, out = out, scale = scale] {
            EXPECT_EQ(form->mnu(QStringLiteral("mnuZoomIn")).Enabled(), in) << scale;
            EXPECT_EQ(form->mnu(QStringLiteral("mnuZoomOut")).Enabled(), out) << scale;
        });
    }
    // Chosen there, 拡大 zooms in as the key does.
    gViewScaleX = gViewScaleY = 27;
    form->InitScreen();
    chooseItem("mnuZoomIn");
    EXPECT_EQ(gViewScaleX, 23);
}

TEST_F(CanvasInputTest, AreaZoomStatesAndRectangle)
{
    auto& c = *form->mainCanvas;
    // The scales below reckon with a canvas 600 pixels wide inside its edge.
    form->resize(form->size() + QSize(604, 404) - c.size());
    QCoreApplication::processEvents();
    ASSERT_EQ(c.size(), QSize(604, 404));
    form->InitScreen();
    // Where a click at the pixel of a plan point lands (pixels do not fall
    // on whole millimetres), in the view before the zoom.
    auto landed = [&](double x, double y) {
        const QPoint p = pixel(x, y);
        return c.fromPixel(p.x(), p.y());
    };
    auto mm = [](double v) { return double(std::lround(v)); };
    const QPointF lowerRight = landed(3000, 2000), upperLeft = landed(-3000, -2000), dragged = landed(1000, 500);

    EXPECT_USER_CLICK(form->button(QStringLiteral("kAreaZoom")).widget());
    EXPECT_EQ(form->areaZoomMode, 1);
    EXPECT_EQ(form->button(QStringLiteral("kAreaZoom")).Value(), platform::tbrPressed);
    // A rectangle dragged from lower right to upper left: the outline runs
    // from the first corner, taken in whole millimetres, to the pointer.
    click(3000, 2000);
    EXPECT_EQ(form->areaZoomMode, 2);
    move(1000, 500);
    const platform::OverlayShape& z = c.Shape(QStringLiteral("ZoomShape"));
    EXPECT_TRUE(z.Visible);
    EXPECT_EQ(z.Left, mm(dragged.x()));
    EXPECT_EQ(z.Top, mm(dragged.y()));
    EXPECT_DOUBLE_EQ(z.Width, mm(lowerRight.x()) - dragged.x() + 1);
    EXPECT_DOUBLE_EQ(z.Height, mm(lowerRight.y()) - dragged.y() + 1);
    click(-3000, -2000);
    EXPECT_FALSE(z.Visible);
    EXPECT_EQ(form->areaZoomMode, 1);   // stays on for the next rectangle
    // About 6000 mm over 600 pixels, plus 2; the view centred on the rectangle.
    EXPECT_EQ(gViewScaleX, 12);
    EXPECT_EQ(c.ScaleWidth(), 600 * 12);
    EXPECT_NEAR(c.ScaleLeft() + c.ScaleWidth() / 2, (mm(upperLeft.x()) + mm(lowerRight.x())) / 2, 1);
    EXPECT_NEAR(c.ScaleTop() + c.ScaleHeight() / 2, (mm(upperLeft.y()) + mm(lowerRight.y())) / 2, 1);
    EXPECT_EQ(form->gDispChangeFlag, 0);   // set by the zoom, cleared by its redraw
    const double scaleA = gViewScaleX, leftA = c.ScaleLeft(), topA = c.ScaleTop();

    // The same rectangle from the other corner, from the same view, gives
    // the same view.
    form->InitScreen();
    click(-3000, -2000);
    click(3000, 2000);
    EXPECT_EQ(gViewScaleX, scaleA);
    EXPECT_EQ(c.ScaleLeft(), leftA);
    EXPECT_EQ(c.ScaleTop(), topA);

    // Right button after the first corner drops it; before it ends the mode.
    click(0, 0);
    EXPECT_EQ(form->areaZoomMode, 2);
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(form->areaZoomMode, 1);
    EXPECT_EQ(gViewScaleX, scaleA);
    click(0, 0, Qt::RightButton);
    EXPECT_EQ(form->areaZoomMode, 0);
    EXPECT_EQ(form->button(QStringLiteral("kAreaZoom")).Value(), platform::tbrUnpressed);
    // Afterwards a click is no corner any more.
    click(0, 0);
    EXPECT_EQ(form->areaZoomMode, 0);
    EXPECT_EQ(gViewScaleX, scaleA);
}

// The zoom to a rectangle itself, for rectangles no click on the canvas
// makes: one far out of reach, one of no size.
TEST_F(PlanWindowTest, ZoomToRectKeepsTheCornerInTheScrollRangeAndShowsAPointAtScale4)
{
    // A rectangle far out keeps the view's corner within the scroll range.
    form->ZoomToRect({200000, 200000}, {201000, 201000});
    EXPECT_EQ(form->mainCanvas->ScaleLeft(), 60000);
    EXPECT_EQ(form->HScroll1->Value(), 30000);

    // A zero-size rectangle zooms to scale 4 centred on its point.
    form->ZoomToRect({1000, 1000}, {1000, 1000});
    EXPECT_EQ(gViewScaleX, 4);
    EXPECT_EQ(form->mainCanvas->ScaleLeft(), 1000 - 1200);
}

TEST_F(ShownViewTest, ScrollingMovesTheOriginAndTheOverlays)
{
    auto& c = *form->mainCanvas;
    form->curCmd = 1;
    form->DrawRect({0, 0}, {1000, 1000});
    const int h = form->HScroll1->Value(), v = form->VScroll1->Value();
    rec.calls.clear();
    // The right arrow of the lower bar: one step of 100, the view 200 mm on.
    EXPECT_EQ(clickArrow(form->HScroll1, QStyle::SC_ScrollBarAddLine), QString());
    EXPECT_EQ(form->HScroll1->Value(), h + 100);
    EXPECT_EQ(c.ScaleLeft(), 2 * (h + 100));
    // The overlays stay over the plan points they mark.
    EXPECT_EQ(c.Shape(QStringLiteral("rectShape")).Left, 0);
    EXPECT_EQ(c.Shape(QStringLiteral("rectShape")).Top, 0);
    // The up arrow of the side bar.
    EXPECT_EQ(clickArrow(form->VScroll1, QStyle::SC_ScrollBarSubLine), QString());
    EXPECT_EQ(form->VScroll1->Value(), v - 100);
    EXPECT_EQ(c.ScaleTop(), 2 * (v - 100));
    EXPECT_EQ(c.Shape(QStringLiteral("rectShape")).Top, 0);
    EXPECT_FALSE(rec.calls.isEmpty());
}

TEST(MenuRules, EditMenuEnabling)
{
    EditMenuCounts c;
    c.rooms = 1;
    c.fittings = 1;
    c.curCmd = 0;
    EditMenuState s = ComputeEditMenuState(c);
    EXPECT_TRUE(s.delete1);
    EXPECT_TRUE(s.copy2);
    EXPECT_TRUE(s.editRoomName);
    EXPECT_TRUE(s.tateguChange);
    EXPECT_FALSE(s.bihinChange);
    EXPECT_TRUE(s.roomConnect);
    EXPECT_TRUE(s.allSelect);
    EXPECT_TRUE(s.pointMove);

    EditMenuCounts st;
    st.stairs = 1;
    st.curCmd = 22;
    s = ComputeEditMenuState(st);
    EXPECT_TRUE(s.copy1);
    EXPECT_FALSE(s.delete1);
    EXPECT_FALSE(s.copy2);
    EXPECT_FALSE(s.pointMove);
    EXPECT_FALSE(s.allSelect);
    st.northMark = true;
    EXPECT_FALSE(ComputeEditMenuState(st).copy1);

    EditMenuCounts w;
    w.walls = 1;   // walls on another storey count
    w.canUndo = true;
    w.hasCopyData = true;
    w.fixtures = 1;
    w.rooms = 2;
    s = ComputeEditMenuState(w);
    EXPECT_TRUE(s.delete1);
    EXPECT_TRUE(s.undo1);
    EXPECT_TRUE(s.paste);
    EXPECT_TRUE(s.bihinChange);
    EXPECT_TRUE(s.changeColor);
    EXPECT_FALSE(s.editRoomName);
    EXPECT_FALSE(s.tateguChange);
    for (int cmd : {0, 1, 2, 5, 8, 9, 10, 12, 13, 14, 15, 16, 17, 21, 23, 24, 28, 29, 30, 38, 39, 53})
        EXPECT_TRUE(PointMoveAllowed(cmd)) << cmd;
    for (int cmd : {-1, 3, 4, 22, 25, 34, 75})
        EXPECT_FALSE(PointMoveAllowed(cmd)) << cmd;
    EXPECT_FALSE(ComputeViewMenuState(27, 25).inputKai);
    EXPECT_TRUE(ComputeViewMenuState(27, 0).inputKai);
}

TEST_F(ShownViewTest, EditMenuCountsTheSelection)
{
    const int16_t room = add(1, ObjKind::Room);
    const int16_t wall3 = add(9, ObjKind::Kabe);
    auto enabled = [this](const char* item) { return form->mnu(QString::fromLatin1(item)).Enabled(); };
    whileMenuOpen("mnuEdit", [&] { EXPECT_FALSE(enabled("mnuDelete1")); });
    CommonETCModule::AddToSelection(wall3);   // a wall of storey 3 selected
    whileMenuOpen("mnuEdit", [&] {
        EXPECT_TRUE(enabled("mnuDelete1"));
        EXPECT_FALSE(enabled("mnuEditRoomName"));
    });
    CommonETCModule::AddToSelection(room);
    whileMenuOpen("mnuEdit", [&] {
        EXPECT_TRUE(enabled("mnuEditRoomName"));
        EXPECT_FALSE(enabled("mnuUndo1"));
    });

    // The storey chosen by its button: the 入力 menu, as it opens, and the
    // View menu's 階数 items check it.
    EXPECT_USER_CLICK(form->KaisuBtn[1]);
    ASSERT_EQ(form->curKai, 2);
    auto checked = [this](const char* item) { return form->mnu(QString::fromLatin1(item)).Checked(); };
    whileMenuOpen("mnuInput", [&] {
        EXPECT_FALSE(checked("mnuInput1Kai"));
        EXPECT_TRUE(checked("mnuInput2Kai"));
    });
    whileMenuOpen("mnuDisp", [&] {
        EXPECT_FALSE(checked("mnuInput1Kai"));
        EXPECT_TRUE(checked("mnuInput2Kai"));
        EXPECT_FALSE(checked("mnuInput3Kai"));
    });
}

// The fit with the plan drawn for real: nothing it draws reaches the edge of
// the canvas, neither a door swinging out of the house nor the dimension
// chains round it.
class DrawnFitTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        setPlanServices(nullptr);
        form->gridDispFlag = false;
        gKabeAtu = {120, 60};
        room = add(1, ObjKind::Room, 0, {{0, 0}, {4000, 0}, {4000, 3000}, {0, 3000}});
        gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
        gRoomRec[gDrawNode[room].RecIndex].RoomName = QStringLiteral("玄関");
        gRoomRec[gDrawNode[room].RecIndex].Color = 0xFFFFFF;
        // An entrance door in the upper side, opening out of the room.
        door = add(4, ObjKind::Tategu, 3, {{1000, 0}, {1920, 0}});
        gDrawNode[door].RecIndex = FileIOModule::AllocTateguRec();
        TateguRec& t = gTateguRec[gDrawNode[door].RecIndex];
        t.Owner = door;
        t.TypeCode = 5;   // 玄関ドア, one leaf
        t.PanelCount = 1;
        t.Width = 800;
    }
    void TearDown() override
    {
        form->gDispSunpouFlag = 0;
        setPlanServices(&rec);
        PlanWindowTest::TearDown();
    }
    // Dark pixels in the outer band of the canvas: a drawing cut by the view.
    int inkAtTheEdges() const
    {
        const QImage& img = form->mainCanvas->Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const bool edge = x < 4 || y < 4 || x >= img.width() - 4 || y >= img.height() - 4;
                n += edge && qGray(img.pixel(x, y)) < 128;
            }
        return n;
    }
    int inkAbove(int32_t planY) const
    {
        const QImage& img = form->mainCanvas->Image();
        const double row = form->mainCanvas->toPixel(0, planY).y();
        int n = 0;
        for (int y = 0; y < img.height() && y < row; ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    }
    int16_t room = -1, door = -1;
};

TEST_F(DrawnFitTest, FitShowsTheDoorSwingingOutAndTheDimensionChains)
{
    clickToolKey("kDispFit");
    EXPECT_GT(inkAbove(-300), 0);   // the leaf and its arc, outside the room
    EXPECT_EQ(inkAtTheEdges(), 0) << "scale " << gViewScaleX;
    form->gDispSunpouFlag = -1;
    clickToolKey("kDispFit");
    EXPECT_GT(inkAbove(-1500), 0);   // the chain above the room
    EXPECT_EQ(inkAtTheEdges(), 0) << "scale " << gViewScaleX;
}
