// Keys, drags, the wheel and the plan pane move the camera of the
// perspective window; each step is stored as saved view 0 and drawn as lines,
// the release renders shaded.
#include "pers_form_fixture.h"

#include <functional>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "plan/model/drawing_reset.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"

TEST_F(PersFormTest, ArrowsTurnTheOrbitByTenDegreesWithinOneTurn)
{
    buildModel();
    PersForm& f = open();
    struct Case {
        int16_t yaw;
        Qt::Key key;
        int16_t want;
    };
    for (const Case& c : {Case{355, Qt::Key_Right, 5}, Case{0, Qt::Key_Left, -10}, Case{-355, Qt::Key_Left, -5}}) {
        f.mYaw = c.yaw;
        f.Picture2->Image().fill(qRgb(255, 0, 255));
        key(f, c.key);
        EXPECT_EQ(f.mYaw, c.want) << c.yaw;
        EXPECT_EQ(f.mLineDrawn, -1);
        // The line view cleared the picture and drew on it.
        EXPECT_NE(at(f, 1, 1), 0xFF00FFu);
    }
    // The key's release renders shaded.
    keyUp(f, Qt::Key_Left);
    EXPECT_EQ(f.mLineDrawn, 0);
}

TEST_F(PersFormTest, UpArrowAtFiftyMillimetresIsRefusedYetRedrawn)
{
    buildModel();
    PersForm& f = open();
    TDModule::ChangeViewDistance(50 - TDModule::GetViewDistance());
    PersViewModule::SaveCurrentCamera(0);
    ASSERT_EQ(TDModule::GetViewDistance(), 50);
    f.Picture2->Image().fill(qRgb(255, 0, 255));
    key(f, Qt::Key_Up);
    EXPECT_EQ(TDModule::GetViewDistance(), 50);
    EXPECT_EQ(view0().EyeDistance, 50);
    EXPECT_EQ(f.mLineDrawn, -1);
    EXPECT_NE(at(f, 1, 1), 0xFF00FFu);
    key(f, Qt::Key_Down);
    EXPECT_EQ(view0().EyeDistance, 150);
}

TEST_F(PersFormTest, WalkArrowsMoveAlongTheYawAndStopAtTheLimit)
{
    buildModel();
    PersForm& f = open();
    f.mWalkMode = -1;
    struct Case {
        int16_t yaw;
        int32_t x, y;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int32_t wantX, wantY;
        int16_t wantYaw;
    };
    for (const Case& c : {Case{0, 0, 0, Qt::Key_Down, {}, 0, 100, 0}, Case{90, 0, 0, Qt::Key_Down, {}, -100, 0, 90},
                          Case{0, 34950, 10, Qt::Key_Right, Qt::ControlModifier, 34950, 10, 0},
                          Case{0, 0, 0, Qt::Key_Right, {}, 0, 0, 2}}) {
        f.mYaw = c.yaw;
        TDModule::SetCameraPosition(c.x, 1500, c.y);
        PersViewModule::SaveCurrentCamera(0);
        key(f, c.key, c.mods);
        EXPECT_EQ(view0().CameraX, c.wantX) << c.yaw << " " << c.x;
        EXPECT_EQ(view0().CameraY, c.wantY) << c.yaw << " " << c.x;
        EXPECT_EQ(view0().CameraHeight, 1500);
        EXPECT_EQ(f.mYaw, c.wantYaw);
        EXPECT_EQ(f.mLineDrawn, -1);
    }
}

TEST_F(PersFormTest, ZoomDragMovesDistanceAndScaleTogether)
{
    buildModel();
    PersForm& f = open();
    clickKey(f.Toolbar1, "kZoom");
    ASSERT_EQ(f.mTool, 3);
    TDModule::ChangeViewDistance(25000 - TDModule::GetViewDistance());
    TDModule::ChangeViewScale(int16_t(2500 - TDModule::GetViewScale()));
    PersViewModule::SaveCurrentCamera(0);
    const QPoint p = centre(f);
    drag(f, p, p + QPoint(0, 2));
    EXPECT_EQ(view0().EyeDistance, 24980);
    EXPECT_EQ(view0().Scale, 2498);
    EXPECT_EQ(f.mLineDrawn, -1);
    EXPECT_EQ(gTDAntiAlias, 0);
    release(f, p + QPoint(0, 2));
    EXPECT_EQ(f.mLineDrawn, 0);
    EXPECT_EQ(f.mDragging, 0);
}

TEST_F(PersFormTest, TurnDragFollowsTheMouseAndAnOverflowingStepIsDropped)
{
    buildModel();
    PersForm& f = open();
    f.mYaw = 0;
    const QPoint p = centre(f);
    drag(f, p, p + QPoint(20, 8));
    EXPECT_EQ(f.mYaw, 10);
    const int32_t d = view0().EyeDistance;
    // A move far beyond what 16 bits hold changes nothing and draws nothing.
    f.Picture2->Image().fill(qRgb(255, 0, 255));
    EXPECT_EQ(userinput::move(f.Picture2, p + QPoint(0, 200000)), QString());
    EXPECT_EQ(f.mYaw, 10);
    EXPECT_EQ(TDModule::GetViewDistance(), d);
    EXPECT_EQ(at(f, 1, 1), 0xFF00FFu);
    release(f, p);
}

TEST_F(PersFormTest, SpaceRestoresTheViewOfTheLoad)
{
    buildModel();
    PersForm& f = open();
    key(f, Qt::Key_Right);
    key(f, Qt::Key_Up);
    gTDViewPitch = 0.3;
    key(f, Qt::Key_Space);
    EXPECT_EQ(f.mYaw, 0);
    EXPECT_EQ(gTDViewPitch, 0);
    EXPECT_EQ(view0().EyeDistance, f.mInitialView.EyeDistance);
    EXPECT_EQ(view0().CameraX, f.mInitialView.CameraX);
}

// The walk keys are the window's: the control with the focus (a size ribbon
// when the window opens) neither clicks on Space nor passes the focus on
// with an arrow.
TEST_F(PersFormTest, TheWindowsKeysLeaveTheFocusedControlAlone)
{
    buildModel();
    PersForm& f = open();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    const QSize size = f.size();
    key(f, Qt::Key_Right);
    keyUp(f, Qt::Key_Right);
    EXPECT_EQ(f.mYaw, 10);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    key(f, Qt::Key_Space);
    keyUp(f, Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.mYaw, 0);
    EXPECT_EQ(f.size(), size) << "a size ribbon was clicked";
    EXPECT_EQ(QApplication::focusWidget(), focus);
    for (const platform::SSRibbon* r : f.SSRibbon1)
        EXPECT_FALSE(r->Value());
}

// Space and a resize draw lines at once and the shaded picture a moment
// later, without another key.
TEST_F(PersFormTest, SpaceAndResizeComeBackShadedOnTheirOwn)
{
    buildModel();
    PersForm& f = open();
    gTDDibMode = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"space", [&] { key(f, Qt::Key_Right); keyUp(f, Qt::Key_Right); key(f, Qt::Key_Space); keyUp(f, Qt::Key_Space); }},
        {"resize", [&] { f.resize(f.width() + 40, f.height() + 30); QCoreApplication::processEvents(); }},
    };
    for (const auto& [name, move] : moves) {
        move();
        EXPECT_EQ(f.mLineDrawn, -1) << name;
        const QImage lines = f.Picture2->Image().copy();
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.mLineDrawn == 0; }, 3000)) << name;
        EXPECT_NE(f.Picture2->Image(), lines) << name << ": the shaded picture replaced the lines";
    }
}

TEST_F(PersFormTest, KTogglesColourKeysAtThePressAndRendersAtTheRelease)
{
    buildModel();
    PersForm& f = open();
    key(f, Qt::Key_Right);
    ASSERT_EQ(f.mLineDrawn, -1);
    gTDColorKeyOff = 0;
    key(f, Qt::Key_K);
    EXPECT_EQ(gTDColorKeyOff, -1);
    EXPECT_EQ(f.mLineDrawn, -1);
    keyUp(f, Qt::Key_K);
    EXPECT_EQ(f.mLineDrawn, 0);
    gTDColorKeyOff = 0;
}

TEST_F(PersFormTest, NSwitchesBetweenDayAndNight)
{
    buildModel();
    PersForm& f = open();
    gAmbientFactor = 1.0f;
    key(f, Qt::Key_N);
    EXPECT_FLOAT_EQ(gAmbientFactor, 0.3f);
    key(f, Qt::Key_N);
    EXPECT_FLOAT_EQ(gAmbientFactor, 1.0f);
    EXPECT_EQ(f.mLineDrawn, 0);
}

TEST_F(PersFormTest, PDarkensThePictureByHalf)
{
    buildModel();
    PersForm& f = open();
    f.Picture2->Image().fill(qRgb(200, 100, 50));
    key(f, Qt::Key_P);
    EXPECT_EQ(at(f, 3, 3), 0x643219u);
}

TEST_F(PersFormTest, CtrlClickOnThePlanTurnsTowardsThePoint)
{
    FileIOModule::InitDrawingData();
    buildModel();
    PersForm& f = open();
    // The plan pane of the interior mode, as its 平面 key shows it.
    clickKey(f.Toolbar7, "naikan");
    clickKey(f.Toolbar9, "heimen");
    ASSERT_TRUE(f.Picture4->isVisible());
    ASSERT_GE(f.Picture4->width(), 100);
    ASSERT_GE(f.Picture4->height(), 100);
    int32_t cx = 0, ch = 0, cy = 0;
    TDModule::GetCameraPosition(cx, ch, cy);
    // One pixel a millimetre, the camera at (50, 50).
    f.Picture4->setScaleLeft(cx - 50);
    f.Picture4->setScaleTop(cy - 50);
    f.Picture4->setScaleWidth(f.Picture4->width());
    f.Picture4->setScaleHeight(f.Picture4->height());
    // The pane is drawn anew after a turn: black paint is cleared to white.
    f.Picture4->Image().fill(Qt::black);
    EXPECT_EQ(userinput::click(f.Picture4, Qt::LeftButton, Qt::ControlModifier, QPoint(49, 52)), QString());
    EXPECT_EQ(f.mYaw, 207);
    EXPECT_EQ(f.Picture4->Image().pixel(5, 5) & 0xFFFFFFu, 0xFFFFFFu);
    // On the camera itself nothing happens.
    f.Picture4->Image().fill(Qt::black);
    EXPECT_EQ(userinput::click(f.Picture4, Qt::RightButton, {}, QPoint(50, 50)), QString());
    EXPECT_EQ(f.mYaw, 207);
    EXPECT_EQ(f.Picture4->Image().pixel(5, 5) & 0xFFFFFFu, 0u);
    // A left click moves the camera there.
    EXPECT_EQ(userinput::click(f.Picture4, Qt::LeftButton, {}, QPoint(60, 30)), QString());
    EXPECT_EQ(view0().CameraX, cx + 10);
    EXPECT_EQ(view0().CameraY, cy - 20);
}

TEST_F(PersFormTest, WheelTowardsTheUserReachesWheelDown)
{
    buildModel();
    PersForm& f = open();
    const int32_t d = TDModule::GetViewDistance();
    const QPoint p = centre(f);
    // The wheel reaches the window whatever control is under the mouse.
    wheel(f, p, -120);
    EXPECT_EQ(view0().EyeDistance, d - 1000);
    EXPECT_EQ(f.mLineDrawn, 0);
    wheel(f, p, 120);
    EXPECT_EQ(view0().EyeDistance, d);
}
