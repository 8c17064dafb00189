// Dimension input on the plan window: three clicks on the real canvas.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/dimensions/op_sunpou.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"
#include "platform/sys/uihooks.h"
#include "support/user_input.h"

namespace {

class DimensionInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(nullptr);
        gDebug = 0;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        FileIOModule::InitDrawingData();
        form = &VozurForm::instance();
        form->SetupMainMenus();
        form->mainCanvas->setGeometry(0, 0, 600, 400);
        form->InitScreen();
        form->gDrawLevel = 0;
        form->curKai = 1;
        form->snapMode = 0;
        savedModule = gModule;
        savedPitch = gGridPitch;
        gModule = 910;
        gGridPitch = 10;   // 91 divisions of the module
        gGridOriginX = gGridOriginY = 0;
        form->gDispSunpouFlag = 0;
        form->curCmd = 0;
        gViewScaleX = gViewScaleY = 10.0;
        // Shown (offscreen), so that mouse moves reach the canvas.
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        // The window lays the canvas out once shown; the scale is set on
        // that canvas. The pointer starts off the canvas, so the first move
        // onto it is a move wherever the last test left it.
        QCoreApplication::processEvents();
        form->InitScreen();
        ASSERT_NE(form->childAt(0, 0), form->mainCanvas);
        ASSERT_EQ(userinput::move(form, QPoint(0, 0)).toStdString(), "");
        form->CmdInputSunpou();
        exactScale();
    }
    void TearDown() override
    {
        VozurForm::unload();
        QCoreApplication::processEvents();
        setPlanServices(nullptr);
        gViewScaleX = gViewScaleY = 27.0;
        gModule = savedModule;
        gGridPitch = savedPitch;
    }
    platform::PictureBox& canvas() { return *form->mainCanvas; }
    // 7.3 mm a pixel of the image, the origin off the whole millimetres, so a
    // press lands up to 3.65 mm from the point aimed at and only the snapping
    // to the 10 mm grid brings it onto that point.
    void exactScale()
    {
        // The 10 mm grid is not shown: it would grey the whole canvas.
        form->gridDispFlag = false;
        form->DrawVozur();
        const QSize sz = canvas().Image().size();
        canvas().Scale(-1003.3, -2001.7, -1003.3 + sz.width() * 7.3, -2001.7 + sz.height() * 7.3);
    }
    OpSunpouClass& op() { return dynamic_cast<OpSunpouClass&>(*form->opObject); }
    QPoint px(int32_t x, int32_t y)
    {
        const QPointF p = canvas().toPixel(x, y);
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }
    // By position through the shown window, as the window system sends them.
    void move(int32_t x, int32_t y) { ASSERT_EQ(userinput::move(&canvas(), px(x, y)).toStdString(), ""); }
    void click(int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton)
    {
        ASSERT_EQ(userinput::press(&canvas(), b, Qt::NoModifier, px(x, y)).toStdString(), "");
        ASSERT_EQ(userinput::release(&canvas(), b, Qt::NoModifier, px(x, y)).toStdString(), "");
    }
    QImage image()
    {
        canvas().hDC().GdiFlush();
        return canvas().Image().copy();
    }
    // The three clicks of the typical dimension, up to the third press.
    void firstTwo()
    {
        move(0, 0);
        click(0, 0);
        move(3640, 0);
        click(3640, 0);
    }
    std::vector<int16_t> roomList()
    {
        std::vector<int16_t> out;
        for (int16_t n = Drawlinks[1].First; n != -1 && out.size() < 100; n = gDrawNode[n].Next)
            out.push_back(n);
        return out;
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    VozurForm* form = nullptr;
    int32_t savedModule = 0;
    double savedPitch = 0;
};

TEST_F(DimensionInput, ThreeClicksMakeADimensionThatIsDrawnAndSaved)
{
    ASSERT_EQ(form->curCmd, 75);
    const QImage empty = image();
    firstTwo();
    EXPECT_EQ(op().State, 2);
    move(1000, -900);
    EXPECT_EQ(op().InputPts[2], (PlanPoint{1820, -900}));
    EXPECT_NE(image(), empty);   // the preview
    click(1000, -900);

    const std::vector<int16_t> rooms = roomList();
    ASSERT_EQ(rooms.size(), 1u);
    const DrawNode& d = gDrawNode[rooms[0]];
    EXPECT_EQ(d.Kind, ObjKind::Sunpou);
    EXPECT_EQ(d.PointCount, 3);
    EXPECT_EQ(d.Points[0], (PlanPoint{0, 0}));
    EXPECT_EQ(d.Points[1], (PlanPoint{3640, 0}));
    EXPECT_EQ(d.Points[2], (PlanPoint{1820, -900}));
    const SunpouRec& r = gSunpouRec[d.RecIndex];
    EXPECT_EQ(r.Text, QStringLiteral("3640"));
    EXPECT_EQ(r.TextRow, 0);
    EXPECT_EQ(r.SizeMode, 0);
    EXPECT_EQ(op().State, 0);
    EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);

    // Drawn by the plan redraw: the dimension line at y = -900.
    const QImage drawn = image();
    const QPointF on = canvas().toPixel(1000, -900);
    EXPECT_EQ(qRed(drawn.pixel(int(on.x()), int(std::lround(on.y())))), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dim.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    FileIOModule::InitDrawingData();
    ASSERT_NE(FileIOModule::ReadDrawingFile(path, 0), 0);
    const std::vector<int16_t> again = roomList();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(gDrawNode[again[0]].Points[2], (PlanPoint{1820, -900}));
    EXPECT_EQ(gSunpouRec[gDrawNode[again[0]].RecIndex].Text, QStringLiteral("3640"));
}

// On the module grid every point is taken at the grid point nearest the
// pointer, and before the first end the point mark shows where it will be.
TEST_F(DimensionInput, EndsAndOffsetSnapToTheGridWithThePointMark)
{
    gGridPitch = 910;
    const platform::OverlayShape& mark = canvas().Shape(QStringLiteral("rectShape"));
    move(930, -890);
    EXPECT_TRUE(mark.Visible);
    EXPECT_DOUBLE_EQ(mark.Left, 910 - platform::kTwipsPerPixel);
    EXPECT_DOUBLE_EQ(mark.Top, -910 - platform::kTwipsPerPixel);
    click(930, -890);
    EXPECT_FALSE(mark.Visible);   // the band takes over
    EXPECT_EQ(op().InputPts[0], (PlanPoint{910, -910}));
    move(2700, -880);
    EXPECT_EQ(op().InputPts[1], (PlanPoint{2730, -910}));
    click(2600, -700);   // the second end is the band's, not the press's
    ASSERT_EQ(op().State, 2);
    move(1800, 20);
    EXPECT_EQ(op().InputPts[2], (PlanPoint{1820, 0}));
    click(1800, 20);

    const std::vector<int16_t> rooms = roomList();
    ASSERT_EQ(rooms.size(), 1u);
    const DrawNode& d = gDrawNode[rooms[0]];
    EXPECT_EQ(d.Points[0], (PlanPoint{910, -910}));
    EXPECT_EQ(d.Points[1], (PlanPoint{2730, -910}));
    EXPECT_EQ(d.Points[2], (PlanPoint{1820, 0}));
    EXPECT_EQ(gSunpouRec[d.RecIndex].Text, QStringLiteral("1820"));
}

TEST_F(DimensionInput, RightPressesStepBack)
{
    firstTwo();
    move(1000, -900);
    click(1000, -900, Qt::RightButton);
    EXPECT_EQ(op().State, 1);   // choosing the second end again, the band shown
    EXPECT_EQ(qRed(image().pixel(px(2000, 0))), 0);
    EXPECT_TRUE(roomList().empty());
    click(3000, 0, Qt::RightButton);
    EXPECT_EQ(op().State, 0);
    EXPECT_NE(qRed(image().pixel(px(2000, 0))), 0);   // band gone
}

TEST_F(DimensionInput, ZeroLengthThirdPressReturnsToTheSecondEnd)
{
    move(0, 0);
    click(0, 0);
    click(0, 0);   // no move: the second end is the first
    EXPECT_EQ(op().State, 2);
    move(500, 500);
    click(500, 500);
    EXPECT_EQ(op().State, 1);
    EXPECT_TRUE(roomList().empty());
}

TEST_F(DimensionInput, EndingTheCommandLeavesACleanCanvas)
{
    for (int stop : {1, 2}) {
        SCOPED_TRACE(stop);
        form->CmdInputSunpou();
        exactScale();
        const QImage before = image();
        move(0, 0);
        click(0, 0);
        move(3640, 0);
        if (stop == 2) {
            click(3640, 0);
            move(1000, -900);
        }
        EXPECT_NE(image(), before);
        form->CancelCommand(0);   // ends the command without a redraw
        EXPECT_EQ(canvas().DrawMode(), 13);
        EXPECT_EQ(canvas().FillStyle(), 1);
        EXPECT_EQ(image(), before);
    }
}

} // namespace
