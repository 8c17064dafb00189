// The perspective window's bars as the user clicks them: the plan pane of the
// interior view, the rendering switches, the main tool bar, the wheel, the
// camera film's buttons, and the handlers of the hidden twins and pads.
#include "pers_form_fixture.h"
#include "support/item_input.h"

#include <QSet>
#include <QTimer>

#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_select.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/render_values.h"
#include "model3d/store/texture_mipmaps.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "plan/model/storeys.h"
#include "views/view_settei_form.h"
#include "support/user_input.h"
#include "sheets/document/sheet_settings.h"

namespace {

// Clicks the bars of the perspective window, or runs the handlers of its hidden controls, then
// checks button states, view globals and pixels of the drawn pictures. Tests on PersFormTest build
// a model and open the window, while those on PersBarsTest start from openInside(), which also
// resets the plan, adds a room and enters the interior view; showPane() then brings up the plan
// pane at an exact size. Much of the state is global, so tests set or read values before the click
// they examine. Several blacken a picture first, so that any other colour proves a new drawing.
bool pressed(platform::Toolbar* bar, const char* key)
{
    return bar->Buttons(QString::fromLatin1(key)).Value() == platform::tbrPressed;
}

bool enabled(platform::Toolbar* bar, const char* key) { return bar->Buttons(QString::fromLatin1(key)).Enabled(); }

// A room of storey 1 in the plan.
void room(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const int16_t n = CommonETCModule::AddDrawLink(1);
    // A negative number means that no node could be added; nothing may be written to the table
    // then.
    ASSERT_GE(n, 0);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Room;
    // The node refers to a room record of its own, allocated for the same node number.
    d.RecIndex = FileIOModule::AllocRoomRec(n);
    d.Points.redim(4);
    // The corners go round the rectangle in order, so neighbouring entries form its sides.
    d.Points[0] = {x1, y1};
    d.Points[1] = {x2, y1};
    d.Points[2] = {x2, y2};
    d.Points[3] = {x1, y2};
    // The number of corners in use is stored apart from the array; the closing side is not given
    // as a fifth point.
    d.PointCount = 4;
}

// The mask drops the alpha byte, so an opaque red pixel 0xFFFF0000 matches the colour 0xFF0000.
int count(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFFu) == colour)
                ++n;
    return n;
}

// Counts different colours without alpha. A flat fill gives 1, so a higher number shows that
// something was drawn.
int distinct(const QImage& img)
{
    QSet<QRgb> seen;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            seen.insert(img.pixel(x, y) & 0xFFFFFFu);
    return int(seen.size());
}

} // namespace

class PersBarsTest : public PersFormTest {
protected:
    PersForm& openInside()
    {
        // Resetting the drawing comes first; the room is added afterwards so that it is part of
        // the plan when the window opens.
        FileIOModule::InitDrawingData();
        buildModel();
        room(0, 0, 10000, 6000);
        PersForm& f = open();
        clickKey(f.Toolbar7, "naikan");
        return f;
    }
    // Shows the pane with a plan canvas of w x h pixels.
    void showPane(PersForm& f, int w, int h)
    {
        clickKey(f.Toolbar9, "heimen");
        // Picture3 holds the canvas and both scroll bars, so their thickness is added to get a
        // canvas of exactly w x h.
        f.Picture3->resize(w + f.VScroll2->sizeHint().width(), h + f.HScroll1->sizeHint().height());
        // Called directly so that the new layout is in place before the sizes are checked. The
        // zoom figures in the tests depend on an exact canvas.
        f.OnPicture3Resize();
        ASSERT_EQ(f.Picture4->width(), w);
        ASSERT_EQ(f.Picture4->height(), h);
    }
};

TEST_F(PersBarsTest, PlanPaneFitsTheStoreyZoomsBetweenSixAndFortyEightAlsoByItsHiddenTwinsHandlerAndLeavesThePlanSwitches)
{
    PersForm& f = openInside();
    // Values easy to recognise later: drawing the pane uses these same globals for its own
    // purposes and has to put them back.
    gDispSunpou = -1, DispYukamoyou = 0, gDispTatamimoyou = 0, gPlanScale = 2500, gViewScaleX = 7.5;
    showPane(f, 400, 300);
    EXPECT_TRUE(f.Picture3->isVisible());
    EXPECT_FALSE(f.Picture1->isVisible());
    EXPECT_FALSE(f.Toolbar1->isEnabled());
    EXPECT_TRUE(f.Toolbar9->Buttons(QStringLiteral("zoomin")).Visible());

    // The room of 10000 x 6000 gets 1000 on each side, giving 12000 x 8000. Whole division yields
    // 30 and 26, and the larger one is used so that both directions fit.
    clickKey(f.Toolbar9, "fit");
    // max(12000 \ 400, 8000 \ 300) = 30 mm a pixel, centred on the rooms.
    EXPECT_EQ(f.Picture4->ScaleWidth(), 12000);
    // The height follows from the same scale, 30 x 300 = 9000. Centring gives the left edge (10000
    // - 12000) / 2 = -1000 and the top edge (6000 - 9000) / 2 = -1500.
    EXPECT_EQ(f.Picture4->ScaleHeight(), 9000);
    EXPECT_EQ(f.Picture4->ScaleLeft(), -1000);
    EXPECT_EQ(f.Picture4->ScaleTop(), -1500);
    // The scroll bars hold half the position in millimetres: -1000 becomes -500 and -1500 becomes
    // -750.
    EXPECT_EQ(f.HScroll1->Value(), -500);
    EXPECT_EQ(f.VScroll2->Value(), -750);
    EXPECT_EQ(f.mStoreyBox, (std::array<int32_t, 4>{0, 0, 10000, 6000}));
    // The camera mark (red) and, inside, the view lines (red and blue).
    const QImage& img = f.Picture4->Image();
    EXPECT_GT(count(img, 0x0000FFu), 20);
    EXPECT_GT(count(img, 0xFF0000u), 20);
    // The switches the pane set are back.
    EXPECT_EQ(gDispSunpou, -1);
    EXPECT_EQ(DispYukamoyou, 0);
    EXPECT_EQ(gDispTatamimoyou, 0);
    EXPECT_EQ(gPlanScale, 2500);
    EXPECT_EQ(gViewScaleX, 7.5);

    // The hidden ribbon twin's handler zooms by 80 % about the centre and
    // lets the ribbon up again.
    runHiddenClickHandler(f.SSRibbon8[5]);
    // 80 % of 30 is 24 mm a pixel. The centre stays at x = 5000, so the left edge becomes 5000 -
    // 9600 / 2 = 200.
    EXPECT_EQ(f.Picture4->ScaleWidth(), 24 * 400);
    EXPECT_EQ(f.Picture4->ScaleLeft(), 200);
    EXPECT_FALSE(f.SSRibbon8[5]->Value());
    // The bar itself ends the zoom by disabling its button at the limit. The count of 20 only
    // keeps the test from looping forever if it does not.
    for (int i = 0; i < 20 && enabled(f.Toolbar9, "zoomin"); ++i)
        clickKey(f.Toolbar9, "zoomin");
    EXPECT_EQ(f.Picture4->ScaleWidth(), 6 * 400);
    // The hidden Toolbar3 has to follow the visible bar: at 6 mm a pixel only zooming out is left,
    // at 48 only zooming in.
    EXPECT_FALSE(enabled(f.Toolbar3, "ZoomIn"));
    EXPECT_TRUE(enabled(f.Toolbar3, "ZoomOut"));
    for (int i = 0; i < 20 && enabled(f.Toolbar9, "zoomout"); ++i)
        clickKey(f.Toolbar9, "zoomout");
    EXPECT_EQ(f.Picture4->ScaleWidth(), 48 * 400);
    EXPECT_FALSE(enabled(f.Toolbar3, "ZoomOut"));
    EXPECT_TRUE(enabled(f.Toolbar3, "ZoomIn"));

    // An odd left edge loses a millimetre through its scroll bar.
    f.HScroll1->setValue(f.HScroll1->Value() + 1);
    // The bar stores half the position, so the edge is always twice a whole number: 201 would be
    // held as 100 and come back as 200.
    EXPECT_EQ(int(f.Picture4->ScaleLeft()) % 2, 0);

    // Released: the 3D picture is back with the main tool bar.
    clickKey(f.Toolbar9, "heimen");
    EXPECT_FALSE(f.Picture3->isVisible());
    EXPECT_TRUE(f.Picture1->isVisible());
    EXPECT_TRUE(f.Toolbar1->isEnabled());
    EXPECT_FALSE(f.Toolbar9->Buttons(QStringLiteral("fit")).Visible());
}

TEST_F(PersBarsTest, OutsideTheInteriorThePaneShowsOnlyTheCameraCircle)
{
    PersForm& f = openInside();
    showPane(f, 400, 300);
    // Set directly, because leaving the interior by its button would also close the pane that is
    // to be drawn here.
    f.mWalkMode = 0;
    f.DrawPlanPane(f.Picture4);
    EXPECT_GT(count(f.Picture4->Image(), 0xFF0000u), 20);
    // The blue view lines belong to the interior view only, so no blue pixel may remain.
    EXPECT_EQ(count(f.Picture4->Image(), 0x0000FFu), 0);
}

TEST_F(PersBarsTest, StoreyButtonsSetTheEyeHeightAndRedrawWhileThePaneIsHidden)
{
    PersForm& f = openInside();
    // Taken from the storey table, so the test does not depend on the default storey heights.
    const int32_t base2 = CommonETCModule::GetStoreyBaseLevel(2);
    int32_t x0 = 0, h0 = 0, y0 = 0;
    TDModule::GetCameraPosition(x0, h0, y0);
    // Any pixel that is no longer black after the click shows that the view was rendered again.
    f.Picture2->Image().fill(Qt::black);

    clickKey(f.Toolbar9, "2F");
    int32_t x = 0, h = 0, y = 0;
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(h, base2 + 1500);
    // Only the height may change; the camera stays where it stood in the plan.
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0);
    EXPECT_EQ(f.mFloor, 2);
    EXPECT_EQ(view0().CameraHeight, base2 + 1500);
    // The storey buttons act as a group, and the hidden bar shows the same storey as the visible
    // one.
    EXPECT_TRUE(pressed(f.Toolbar3, "2F"));
    EXPECT_FALSE(pressed(f.Toolbar9, "1F"));
    EXPECT_NE(count(f.Picture2->Image(), 0), f.Picture2->Image().width() * f.Picture2->Image().height())
        << "the view was drawn again";

    clickKey(f.Toolbar9, "1F");
    TDModule::GetCameraPosition(x, h, y);
    EXPECT_EQ(h, 1605);
}

TEST_F(PersBarsTest, LeavingTheInteriorPutsThe3DPictureBack)
{
    PersForm& f = openInside();
    showPane(f, 200, 200);
    // The outside view has no plan pane, so this one click must also hide the pane, release its
    // button and enable the main bar again.
    clickKey(f.Toolbar7, "gaikan");
    EXPECT_TRUE(f.Picture1->isVisible());
    EXPECT_FALSE(f.Picture3->isVisible());
    EXPECT_FALSE(pressed(f.Toolbar9, "heimen"));
    EXPECT_TRUE(f.Toolbar1->isEnabled());
}

TEST_F(PersBarsTest, ReleasingThePlanPaneShowsTheShadedPictureAgain)
{
    PersForm& f = openInside();
    // With 0 the picture is shaded, which is the case where a line drawing appears first and is
    // replaced later.
    gTDDibMode = 0;
    showPane(f, 200, 200);
    EXPECT_USER_CLICK(f.Toolbar9->Buttons(QStringLiteral("heimen")).widget());
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.Picture1->isVisible());
    // -1 means that the quick line drawing is showing. It turns to 0 when the shaded picture has
    // been drawn, which happens later from the event loop, hence the wait of up to 3 seconds.
    EXPECT_EQ(f.mLineDrawn, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.mLineDrawn == 0; }, 3000));
}

TEST_F(PersFormTest, EdgeReleasesAntiAliasAndNoWireAndNightWithoutLightsSaysSo)
{
    buildModel();
    PersForm& f = open();
    clickKey(f.Toolbar7, "aa");
    clickKey(f.Toolbar7, "nowire");
    // Makes sure both switches were really on, since otherwise their release by "edge" would prove
    // nothing.
    EXPECT_NE(gTDAntiAlias, 0);
    EXPECT_NE(gTDDibMode, 0);
    clickKey(f.Toolbar7, "edge");
    EXPECT_EQ(gTDAntiAlias, 0);
    EXPECT_EQ(gTDDibMode, 0);
    EXPECT_NE(gTDOutlineMode, 0);
    EXPECT_FALSE(pressed(f.Toolbar7, "aa"));
    EXPECT_FALSE(pressed(f.Toolbar7, "nowire"));
    EXPECT_TRUE(f.Picture2->AutoRedraw());
    EXPECT_EQ(f.mLineDrawn, 0);
    // Released with neither pressed: only the outline switch changes.
    clickKey(f.Toolbar7, "edge");
    EXPECT_EQ(gTDOutlineMode, 0);
    EXPECT_EQ(gTDAntiAlias, 0);

    // The message appears only without lights, and the light count is a global that another test
    // could have left set.
    ASSERT_EQ(gLightCount, 0);
    clickKey(f.Toolbar7, "night");
    // The whole list is compared, so a second message would fail as well.
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("照明が配置されていません。")});
    EXPECT_FALSE(pressed(f.Toolbar7, "night"));
    EXPECT_FALSE(pressed(f.Toolbar7, "light"));
    // 1.0 is the full daylight factor; a refused night must not darken the view.
    EXPECT_EQ(gAmbientFactor, 1.0f);
}

TEST_F(PersFormTest, GroundRidgeAndShadowButtonsChangeOnlyTheirSwitch)
{
    buildModel();
    PersForm& f = open();
    // Read beforehand because the test does not assume how the switches start.
    const int16_t mune = gTDNoDrawMune;
    const bool ground = pressed(f.Toolbar8, "chihyou");
    clickKey(f.Toolbar8, "chihyou");
    EXPECT_EQ(gTDGroundOn != 0, !ground);
    EXPECT_EQ(gTDNoDrawMune, mune);
    clickKey(f.Toolbar8, "mune");
    // The global says "do not draw", so it is the opposite of the button: pressed means 0.
    EXPECT_EQ(gTDNoDrawMune != 0, !pressed(f.Toolbar8, "mune"));
    // The switch must also reach the view's stored settings, where it is kept as text.
    EXPECT_EQ(TDModule::GetViewSettingValue(view0(), QStringLiteral("NoDrawMune"), QString()),
              TDModule::ViewSettingTruth(gTDNoDrawMune));
    clickKey(f.Toolbar8, "kage");
    // Two separate values: gDropShadow is the user's lasting choice, while gTDDropShadow asks for
    // one pass. The click on the main bar below clears only the second.
    EXPECT_NE(gDropShadow, 0);
    // Any button of the main bar drops the request of the shadow pass.
    gTDDropShadow = -1;
    clickKey(f.Toolbar1, "kTateKaiten");
    EXPECT_EQ(gTDDropShadow, 0);
    EXPECT_NE(gDropShadow, 0);
}

TEST_F(PersFormTest, MipmapButtonBuildsOnceAndFreesOnce)
{
    buildModel();
    PersForm& f = open();
    // The first press must be the one that builds, so the mipmaps have to be off at the start.
    ASSERT_FALSE(TDMarkModule::IsMipmapOn());
    clickKey(f.Toolbar7, "mipmap");
    EXPECT_TRUE(TDMarkModule::IsMipmapOn());
    clickKey(f.Toolbar7, "mipmap");
    EXPECT_FALSE(TDMarkModule::IsMipmapOn());
}

TEST_F(PersFormTest, MainToolBarSetsMouseModesAndClearsASelectionFirst)
{
    buildModel();
    PersForm& f = open();
    EXPECT_TRUE(f.Toolbar1->Buttons(QStringLiteral("kPrint")).Enabled()) << "the print preview of the view";
    const struct {
        // Each key with the mouse mode it sets. The rows end with mode 0, so the list goes through
        // every change down to that value.
        const char* key;
        int16_t mode;
    } modes[] = {{"kDEBUG", 4}, {"kZoom", 3}, {"kMapping", 2}, {"kTateKaiten", 1}, {"kYokoKaiten", 0}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.key);
        clickKey(f.Toolbar1, m.key);
        EXPECT_EQ(f.mTool, m.mode);
        EXPECT_TRUE(pressed(f.Toolbar1, m.key));
    }
    // Marks a face as selected without the mouse. The OR keeps its other flags, and the cast is
    // needed because the result is an int.
    gTDFace[faces[0]].Flags = int16_t(gTDFace[faces[0]].Flags | kFaceSelected);
    f.Picture2->Image().fill(Qt::black);
    clickKey(f.Toolbar1, "kDEBUG");
    EXPECT_EQ(TDXModule::IsFaceSelected(-1), 0);
    EXPECT_NE(at(f, centre(f).x(), centre(f).y()), 0u) << "rendered once without the selection";
}

TEST_F(PersFormTest, WheelWalksInsideAndTheHiddenPadsHandlersAndTimerTurnBelowZero)
{
    FileIOModule::InitDrawingData();
    buildModel();
    PersForm& f = open();
    clickKey(f.Toolbar7, "naikan");
    // The directions checked below hold only for a camera that has not been turned.
    ASSERT_EQ(f.mYaw, 0);
    int32_t x0 = 0, h0 = 0, y0 = 0;
    TDModule::GetCameraPosition(x0, h0, y0);
    const QPoint p = centre(f);
    // 120 is one notch of a standard mouse wheel.
    wheel(f, p, 120);
    // Looking towards -y, wheel forward steps back 500 mm.
    EXPECT_EQ(view0().CameraX, x0);
    EXPECT_EQ(view0().CameraY, y0 + 500);
    // The handler guards itself with this flag; left set, it would block the next notch.
    EXPECT_FALSE(f.mWheelUpBusy);
    wheel(f, p, -120);
    wheel(f, p, -120);
    // One notch forward and two back: +500 - 500 - 500 leaves the camera at y0 - 500.
    EXPECT_EQ(view0().CameraY, y0 - 500);

    // Left pad at 0 gives -10, and so does a timer step.
    runHiddenClickHandler(f.SSCommand2[2]);
    // The angle goes below zero as it is and does not wrap round to 350.
    EXPECT_EQ(f.mYaw, -10);
    // Called by hand so that the step does not depend on real time; the timer itself must stay
    // off.
    f.OnTimer1Timer();
    EXPECT_EQ(f.mYaw, -20);
    EXPECT_FALSE(f.Timer1->Enabled());
    // The pan pad moves the camera to the right of the view inside.
    TDModule::GetCameraPosition(x0, h0, y0);
    runHiddenClickHandler(f.SSCommand3[1]);
    EXPECT_EQ(view0().CameraHeight, h0 + 50);
}

TEST_F(PersFormTest, FilmKeepsTenCamerasAndItsButtonsFollowTheSelection)
{
    buildModel();
    PersForm& f = open();
    platform::Toolbar* bar = f.Toolbar4;
    EXPECT_TRUE(enabled(bar, "kCamera"));
    EXPECT_FALSE(enabled(bar, "kDelete"));
    EXPECT_FALSE(enabled(bar, "kUp"));
    EXPECT_FALSE(enabled(bar, "kDown"));
    for (int i = 0; i < 10; ++i)
        clickKey(bar, "kCamera");
    EXPECT_EQ(PersViewModule::CountPersViews(), 10);
    // Ten is the limit, so the button that adds a camera goes off with the tenth.
    EXPECT_FALSE(enabled(bar, "kCamera"));
    // Adding a camera does not select it.
    EXPECT_EQ(f.mFilmIndex, -1);
    // The thumbnail is a small render of the view, drawn in its slot.
    const QImage& strip = f.Picture6->Image();
    // More than two colours rules out an empty slot with just a background and a frame.
    EXPECT_GT(distinct(strip.copy(4, 4, 100, 100)), 2);
    // Drawing a thumbnail directs the renderer to another picture for a while; afterwards it must
    // be back on the main one.
    EXPECT_EQ(TDModule::GetViewTarget(), f.Picture2);

    // Keeps the camera's own number, so it can be followed while its place in the order changes.
    const int16_t first = PersViewModule::GetPersViewByOrder(1);
    EXPECT_EQ(userinput::click(f.Picture6, Qt::LeftButton, {}, QPoint(50, 50)).toStdString(), "");
    EXPECT_EQ(f.mFilmIndex, 1);
    EXPECT_TRUE(enabled(bar, "kUp"));
    clickKey(bar, "kUp");
    // Moving up from place 1 wraps round to place 10, and moving down from there returns to 1. The
    // selection goes with the camera both times.
    EXPECT_EQ(PersViewModule::GetPersViewOrder(first), 10);
    EXPECT_EQ(f.mFilmIndex, 10);
    clickKey(bar, "kDown");
    EXPECT_EQ(PersViewModule::GetPersViewOrder(first), 1);
    EXPECT_EQ(f.mFilmIndex, 1);
    clickKey(bar, "kDelete");
    EXPECT_EQ(PersViewModule::CountPersViews(), 9);
    // Deleting clears the selection, which turns Delete off, and the free place lets a camera be
    // added again.
    EXPECT_EQ(f.mFilmIndex, -1);
    EXPECT_TRUE(enabled(bar, "kCamera"));
    EXPECT_FALSE(enabled(bar, "kDelete"));
}

TEST_F(PersFormTest, BirdsEyeCameraRemembersTheStoreysPressed)
{
    FileIOModule::InitDrawingData();
    buildModel();
    PersForm& f = open();
    clickKey(f.Toolbar7, "choukan");
    // A click toggles, so each storey is clicked only if it is not already in the wanted state.
    if (!pressed(f.Toolbar10, "3F"))
        clickKey(f.Toolbar10, "3F");
    if (pressed(f.Toolbar10, "2F"))
        clickKey(f.Toolbar10, "2F");
    if (!pressed(f.Toolbar10, "1F"))
        clickKey(f.Toolbar10, "1F");
    clickKey(f.Toolbar4, "kCamera");
    const TDViewSettings rec = PersViewModule::GetPersViewCamera(PersViewModule::GetPersViewByOrder(1));
    // The pressed storeys are stored as bits: 1F counts 1 and 3F counts 4, giving 5; 2F would add
    // 2.
    EXPECT_EQ(TDModule::GetViewSettingValue(rec, QStringLiteral("bview"), QString()), QStringLiteral("5"));
    EXPECT_EQ(TDModule::GetViewSettingValue(rec, QStringLiteral("bviewre"), QString()), QStringLiteral("0"));
}

TEST_F(PersFormTest, DepthButtonHandsTheSettingsToTheDialogAndTakesThemOnlyOnOk)
{
    buildModel();
    PersForm& f = open();
    const struct {
        bool ok;
        // The value expected afterwards. The cancelled case runs first and leaves -1, so the
        // second case starts from the same state.
        int16_t depth;
    } cases[] = {{false, -1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ok);
        bool shown = false;
        // The timer belongs to the application and deletes itself once it has found the dialog, so
        // nothing is left for the second case.
        auto* t = new QTimer(qApp);
        t->setInterval(5);
        // The local flag can be captured by reference because the click that opens the dialog
        // returns only after this handler has closed it.
        QObject::connect(t, &QTimer::timeout, [t, &shown, ok = c.ok] {
            ViewSetteiForm* d = ViewSetteiForm::existing();
            if (!d || !d->inModalLoop())
                return;
            // Stopped before the clicks below, which process events and could otherwise start the
            // handler again.
            t->stop();
            t->deleteLater();
            // Both values were passed in by the window before the dialog was shown.
            shown = d->GetDepthMode() && d->GetDepthBegin() == 5000;
            EXPECT_EQ(userinput::clickTab(d->TabStrip1, QStringLiteral("effect")), QString());
            // depth cue off
            EXPECT_EQ(userinput::click(d->Check1, Qt::LeftButton, {}, QPoint(5, 5)).toStdString(), "");
            EXPECT_USER_CLICK(ok ? d->SSCommand1 : d->SSCommand2);
        });
        t->start();
        f.Picture2->Image().fill(Qt::black);
        clickKey(f.Toolbar1, "kDepth");
        EXPECT_TRUE(shown);
        EXPECT_EQ(f.mDepthMode, c.depth);
        EXPECT_EQ(gTDFogOn, c.depth);
        EXPECT_EQ(f.mLineDrawn, 0);
        EXPECT_NE(at(f, centre(f).x(), centre(f).y()), 0u) << "rendered after the dialog";
        QCoreApplication::processEvents();
        // The form must be unloaded, so the next case gets a fresh dialog and not the values of
        // this one.
        EXPECT_FALSE(ViewSetteiForm::isInstanceLoaded());
    }
}

TEST_F(PersBarsTest, TheHiddenPlanBarsExtraLayerKeyHandlersTakeTheEyeHeightFromTheLayerTable)
{
    PersForm& f = openInside();
    f.mPlanStoreyS = false;
    const struct {
        const char* key;
        // Storey and layer pick the entry of the level table. For "s05F" the eye is at entry (1,
        // 2) plus the base of storey 1 plus 1500.
        int16_t storey, layer;
        int32_t add;
    } rows[] = {{"s05F", 1, 2, 1500}, {"s1F", 1, 1, 1500}, {"s2F", 2, 1, 1605}, {"s3F", 3, 1, 1605}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.key);
        // The bar holds state only and stays hidden: its handler is run.
        f.Toolbar3->clickButton(f.Toolbar3->Buttons(QString::fromLatin1(r.key)));
        QCoreApplication::processEvents();
        int32_t x = 0, h = 0, y = 0;
        TDModule::GetCameraPosition(x, h, y);
        EXPECT_EQ(h, FileIOModule::GetStoreyTableValue(r.storey, r.layer) + CommonETCModule::GetStoreyBaseLevel(r.storey)
                         + r.add);
        EXPECT_EQ(f.mFloor, r.storey);
        EXPECT_TRUE(f.mPlanStoreyS);
    }
    // An ordinary storey key ends the extra layer mode again.
    f.Toolbar3->clickButton(f.Toolbar3->Buttons(QStringLiteral("1F")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.mPlanStoreyS);
}

TEST_F(PersFormTest, SizeRibbonsCentreTheWindowAtTheirSize)
{
    buildModel();
    PersForm& f = open();
    const QRect screen = f.screen()->geometry();
    EXPECT_USER_CLICK(f.SSRibbon1[1]);
    QCoreApplication::processEvents();
    // A twip is 1/1440 inch, so at 96 dots an inch 7680 twips are 512 pixels and 5790 are 386.
    EXPECT_EQ(f.width(), platform::twipsToPixels(7680));
    EXPECT_EQ(f.height(), platform::twipsToPixels(5790));
    // A centred window has as much space on its left as on its right, so twice x plus the width
    // equals the screen width. Doubling avoids halves, and 2 allows one pixel of rounding.
    EXPECT_LE(std::abs(2 * f.geometry().x() + f.width() - screen.width()), 2);
    EXPECT_LE(std::abs(2 * f.geometry().y() + f.height() - screen.height()), 2);
    EXPECT_TRUE(f.SSRibbon1[1]->Value()) << "the window's resize keeps the ribbon down";
    f.resize(600, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.SSRibbon1[1]->Value()) << "a resize by the user releases it";
}

TEST_F(PersFormTest, NightWithALampPressesLightAndTheHiddenLightTwinsHandlerPutsNightBack)
{
    buildModel();
    const int16_t lamp = mapOf("lamp.bmp", qRgb(255, 255, 240));
    MapAttrRec& a = gTDMapAttr[lamp];
    // This flag makes faces with the texture count as lamps; the next lines give the light its
    // range, falloff and strength.
    a.flags = MAT_AREALIGHT;
    a.fade_distance = 1000;
    a.fade_power = 2;
    a.colorLevel = 1;
    // One square of 200 x 200 at a height of 4500 carries the lamp texture, which is why exactly
    // one light is expected below.
    quad({{-100, 4500, -100}, {100, 4500, -100}, {100, 4500, 100}, {-100, 4500, 100}}, lamp);
    PersForm& f = open();

    clickKey(f.Toolbar7, "night");
    EXPECT_EQ(gLightCount, 1);
    // Night needs the lamps, so pressing it presses "light" too.
    EXPECT_TRUE(pressed(f.Toolbar7, "light"));
    EXPECT_TRUE(pressed(f.Toolbar7, "night"));
    EXPECT_EQ(gAmbientFactor, 0.3f);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    // Releasing the light leaves the night as it is.
    clickKey(f.Toolbar7, "light");
    EXPECT_EQ(gPointLightsOn, 0);
    EXPECT_TRUE(enabled(f.Toolbar7, "night"));
    EXPECT_EQ(gAmbientFactor, 0.3f);

    // The hidden twins: releasing the light ribbon also ends the night.
    runHiddenClickHandler(f.SSRibbon6[5]);
    EXPECT_NE(gPointLightsOn, 0);
    EXPECT_TRUE(f.SSRibbon6[4]->isEnabled());
    runHiddenClickHandler(f.SSRibbon6[4]);
    EXPECT_EQ(gAmbientFactor, 0.3f);
    runHiddenClickHandler(f.SSRibbon6[5]);
    EXPECT_EQ(gPointLightsOn, 0);
    EXPECT_FALSE(f.SSRibbon6[4]->Value());
    EXPECT_FALSE(f.SSRibbon6[4]->isEnabled());
    EXPECT_EQ(gAmbientFactor, 1.0f);
    // The light table is a global. A lamp left in it would break the test that expects the message
    // about missing lights.
    gLightTbl.erase();
    gLightCount = 0;
}
