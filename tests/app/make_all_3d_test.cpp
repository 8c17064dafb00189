// Building the 3D model from the plan window: the progress window in front
// while it builds, no rebuild without an edit, saved cameras moved with the
// plan, and a failing build reported.
#include "canvas_input_fixture.h"

#include <QTimer>

#include "app/dialogs/all_move_form.h"
#include "app/make_all_3d_form.h"
#include "model3d/builders/builder_fixture.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/pers_view_module.h"
#include "model3d/support/test_house.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "print/printer_module.h"
#include "views/frm_kabe_buhin.h"
#include "views/pers_form.h"
#include "support/modal_guard.h"

namespace {

// Runs the real build driver over a test house with recording builders in place of the real ones.
// Tests judge a build by which builder names appear in the log, and use the recorder hooks to look
// at the windows while a build is under way.
class MakeAll3DTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        Make3DModule::InstallBuildDriver();
        Recorders::install(builders.calls());
        TestHouse::Build();
        // Without the site slab the ground is added last, after the bar's 100.
        ForEachOnList(11, [](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::Site))
                CommonETCModule::DeleteDrawObject(n);
        });
        gModule = 910;
        gGridPitch = 910;
        form->show();
        // Tests later require an empty call list, so anything reported during set-up must not
        // count.
        ui->calls.clear();
    }
    void TearDown() override
    {
        // The windows a test may have left loaded go before the base fixture takes down the plan
        // window.
        frmKabeBuhin::unload();
        MakeAll3DForm::unload();
        gNaikanExists = 0;
        PrinterModule::SetTDClass(nullptr);
        CanvasInputTest::TearDown();
    }
    // 外壁部品 from the menu, then back to the plan window.
    void openWallParts()
    {
        // The log then holds just the builder calls of this opening; if it stays empty, the
        // existing model was reused.
        Recorders::log.clear();
        chooseItem("mnuInputKabeBuhin");
        QCoreApplication::processEvents();
        // Visibility has to be read before the unload, which would make it false.
        editorShown = frmKabeBuhin::existing() && frmKabeBuhin::existing()->isVisible();
        frmKabeBuhin::unload();
        form->show();
        QCoreApplication::processEvents();
    }

    ScopedBuilders builders;
    bool editorShown = false;
};

TEST_F(MakeAll3DTest, WallPartsBuildTheExteriorBehindTheProgressWindow)
{
    QWidget other;
    // Disabled before the build starts, to show that finishing enables again just the windows the
    // build itself disabled.
    other.setEnabled(false);
    other.show();
    bool progressShown = false, planDisabled = false;
    int barAtEnd = -1;
    // Runs inside the build, possibly several times. The flags latch, so one sighting is enough
    // even if a later call finds the window gone.
    Recorders::onKabe = [&] {
        const MakeAll3DForm* f = MakeAll3DForm::existing();
        progressShown = progressShown || (f && f->isVisible());
        planDisabled = planDisabled || !form->isEnabled();
    };
    // The ground comes last in this house, so the bar read here is its final value; -1 would mean
    // the hook never saw the progress window.
    Recorders::onGroundPlane = [&] {
        if (const MakeAll3DForm* f = MakeAll3DForm::existing())
            barAtEnd = f->SSPanel2->FloodPercent();
    };
    openWallParts();
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(planDisabled);
    EXPECT_EQ(barAtEnd, 100);
    EXPECT_TRUE(Recorders::named("MakeNaikan3D").isEmpty()) << "exterior only";
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty());
    EXPECT_TRUE(editorShown);
    EXPECT_FALSE(MakeAll3DForm::isInstanceLoaded());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(other.isEnabled()) << "a window disabled before stays disabled";
    EXPECT_TRUE(ui->calls.empty());

    openWallParts();
    EXPECT_TRUE(Recorders::log.isEmpty()) << "no edit, no rebuild";
    EXPECT_TRUE(editorShown);
}

TEST_F(MakeAll3DTest, PerspectiveKeyBuildsTheModelThenShowsThePerspectiveWindowModally)
{
    bool shown = false, progressLoaded = true;
    // Once the perspective window waits in its modal show, the user closes it.
    QTimer poll;
    // The click below does not return until the perspective window closes, so a timer must do the
    // closing. It also fires while the model is being built, hence the test for the modal loop.
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        PersForm* p = PersForm::existing();
        if (!p || !p->inModalLoop())
            return;
        // Stopped before the close so that the handler cannot run on a window already going away.
        poll.stop();
        shown = p->isVisible();
        progressLoaded = MakeAll3DForm::isInstanceLoaded();
        p->close();
    });
    poll.start();
    platform::ToolbarButton& b = form->button(QStringLiteral("kPers"));
    ASSERT_NE(b.widget(), nullptr);
    EXPECT_USER_CLICK(b.widget());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(progressLoaded) << "the progress window is gone before the perspective window shows";
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty());
    EXPECT_FALSE(PersForm::isInstanceLoaded());
    EXPECT_TRUE(ui->calls.empty()) << "nothing reported pending";
}

TEST_F(MakeAll3DTest, DraggingARoomRebuildsTheModel)
{
    openWallParts();
    ASSERT_FALSE(Recorders::log.isEmpty());
    // The porch: select it and drag it one module to the right.
    form->cmdSelect();
    // The start is x = 4 * 1820 + 600 = 7880, y = 900; one module right ends at x = 8790.
    const double x = 4 * 1820 + 600, y = 900;
    // The first click selects the porch; the press that follows then takes hold of the selected
    // room and drags it.
    click(x, y);
    press(x, y);
    move(x + 910, y, Qt::LeftButton);
    release(x + 910, y);
    // Checked before the next opening, which fills the model again.
    ASSERT_EQ(gTDFaceCount, 0) << "the drag drops the model";
    openWallParts();
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty());
}

TEST_F(MakeAll3DTest, MovingAllStoreysMovesTheSavedCamerasButNotTheCurrentOne)
{
    // Position 0 is the current camera. The three views added below take order positions 1 to 3
    // and start from the same camera, so equal shifts are easy to compare.
    PersViewModule::InitPersViews();
    TDViewSettings cam;
    cam.CameraX = 1000;
    cam.CameraY = 2000;
    PersViewModule::SetPersViewCamera(0, cam);
    for (int i = 0; i < 3; ++i)
        PersViewModule::AddPersView(cam);
    PlanPoint before = gDrawNode[Drawlinks[1].First].Points[0];
    // Queued before the menu click, because Click() stays inside the modal dialog until it is
    // answered.
    QTimer::singleShot(0, [] {
        modalguard::answerActiveModal([&] {
            AllMoveForm* d = AllMoveForm::existing();
            ASSERT_NE(d, nullptr);
            EXPECT_USER_CLICK(d->cmdCentre);
        }, false);
    });
    form->mnu(QStringLiteral("mnuAllMove")).Click();
    const PlanPoint after = gDrawNode[Drawlinks[1].First].Points[0];
    // The shift is measured on a drawing point, not assumed: if that point moves by (300, -200),
    // each saved camera must go from (1000, 2000) to (1300, 1800).
    const int32_t dx = after.x - before.x, dy = after.y - before.y;
    // With no shift the camera checks would pass even if cameras were never moved.
    ASSERT_TRUE(dx != 0 || dy != 0);
    for (int16_t pos = 1; pos <= 3; ++pos) {
        const TDViewSettings moved = PersViewModule::GetPersViewCamera(PersViewModule::GetPersViewByOrder(pos));
        EXPECT_EQ(moved.CameraX, 1000 + dx) << pos;
        EXPECT_EQ(moved.CameraY, 2000 + dy) << pos;
    }
    EXPECT_EQ(PersViewModule::GetPersViewCamera(0).CameraX, 1000);
}

TEST_F(MakeAll3DTest, AFailingBuildIsReportedAndEverythingIsEnabledAgain)
{
    Recorders::throwInKabe = true;
    openWallParts();
    // Two messages in this order: the builder's own error text, then the notice that the build was
    // broken off.
    EXPECT_EQ(ui->msgBoxPrompts(),
              (QStringList{QStringLiteral("壁を作れません"), QStringLiteral("エラーにより中断しました。")}));
    for (const auto& c : ui->calls)
        EXPECT_EQ(c.msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_TRUE(form->isEnabled());
    // A failed build must not count as built, or the next opening would skip the rebuild and show
    // an incomplete model.
    EXPECT_EQ(gModelBuilt, 0);
    Recorders::throwInKabe = false;
    openWallParts();
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty()) << "the next use builds again";
}

TEST_F(MakeAll3DTest, SoffitFlagOfARoofPlaneIsKeptByTheBuild)
{
    // Both clicks below, (5000, 1000) on the roof and (-2500, -2500) on empty ground, must lie
    // inside the visible area.
    form->ZoomToRect({-3000, -3000}, {12000, 9000});
    form->CmdYaneSelect();
    ASSERT_EQ(form->curCmd, 10);
    click(5000, 1000);
    const int16_t plane = form->selectNode;
    ASSERT_TRUE(IsNodeIndex(plane));
    ASSERT_TRUE(IsKindOf(gDrawNode[plane], ObjKind::YanePlane));
    YanePlaneRec& roof = gYaneRec[gDrawNode[plane].RecIndex];
    // Starting from 0 proves that the -1 found later came from the palette.
    ASSERT_EQ(roof.Value1, 0);
    ASSERT_EQ(form->YaneSelectForm.get().GetChangeMode(), 2);
    // Changes the palette alone; the roof record keeps its old value until the next click on the
    // plan.
    form->YaneSelectForm.get().SetSuiheiNokiUra(-1);   // 水平軒裏 checked
    click(-2500, -2500);   // the next click applies the palette
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Value1, -1);
    // The command is ended before the menu opens the wall parts window and starts the build.
    form->CancelCommand(form->curCmd);
    openWallParts();
    ASSERT_FALSE(Recorders::named("MakeYane3D").isEmpty());
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Value1, -1) << "the build writes the top face elsewhere";
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Value4, 7);
}

} // namespace
