// The mapping tool edits face textures through the face editor with one undo
// step; the film strip recalls a saved view with its mode, storeys and roofs;
// the roof checks follow each other.
#include "pers_form_fixture.h"

#include <QMenu>
#include <QTabBar>
#include <QTimer>

#include "model3d/render/face_picking.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_edits.h"
#include "model3d/store/face_select.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/view_record.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "support/item_input.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "textures/face_edit_form.h"
#include "views/view_settei_form.h"

namespace {

// The user in the face editor: picks the texture `map` on the tab of all
// textures and presses OK, or closes the window when `ok` is false.
class TestEditor {
public:
    TestEditor()
    {
        // The editor opens in a modal loop inside the test's own click, so the test cannot drive
        // it directly. A repeating timer still ticks in that loop, and every 5 ms it looks whether
        // an editor is waiting.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            FaceEditForm* d = FaceEditForm::existing();
            // With no editor running modally the mark goes back to -2, so the next one to open is
            // handled even if it is for the same face as the last.
            if (!d || !d->inModalLoop() || !d->isVisible()) {
                handled = -2;
                return;
            }
            // Later ticks find the same dialog still open for the same face. They stop here, so
            // one dialog is not answered twice.
            if (d->PlaneIndex() == handled)
                return;
            handled = d->PlaneIndex();
            // One entry is added for each dialog answered, so the tests can check how often the
            // editor opened as well as for which face.
            setup.push_back(d->PlaneIndex());
            // The next dialog may open for the same face before another tick:
            // once this one is gone it must not count as handled.
            const auto done = [this, d] {
                if (!d->isVisible())
                    handled = -2;
            };
            if (!ok) {
                d->close();
                done();
                return;
            }
            // The tab of all textures is the last one, whatever the number of tabs before it.
            QTabBar* tabs = d->TabStrip1;
            EXPECT_EQ(userinput::click(tabs, Qt::LeftButton, {}, tabs->tabRect(tabs->count() - 1).center()), QString());
            QCoreApplication::processEvents();
            // A row is known by its item data, the texture index, not by its position or text. If
            // no row holds `map`, OK is still pressed with the texture unchanged, and the test
            // fails on its own texture check.
            for (int i = 0; i < d->List1->ListCount(); ++i)
                if (d->List1->ItemData(i) == map) {
                    EXPECT_EQ(userinput::clickRow(d->List1, i, true), QString());
                    EXPECT_EQ(d->EditPlane().Texture, map);
                }
            EXPECT_USER_CLICK(d->SSCommand1);
            done();
        });
        timer.start();
    }
    QTimer timer;
    // The face index of the dialog already answered, or -2 when none is.
    int32_t handled = -2;
    std::vector<int32_t> setup;
    bool ok = true;
    int16_t map = 0;
};

} // namespace

// Adds to the window fixture a second texture and a stand-by user who answers each face editor
// with it, so a test need only click a face and look at the result.
class PersMappingTest : public PersFormTest {
protected:
    // Runs the user's steps once the settings dialog waits in its modal show.
    void whenDialogShown(std::function<void(ViewSetteiForm*)> steps)
    {
        // The timer has to be started before the click that opens the dialog, since that click
        // does not return until the dialog has closed.
        auto* t = new QTimer(qApp);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, steps] {
            ViewSetteiForm* d = ViewSetteiForm::existing();
            if (!d || !d->inModalLoop())
                return;
            // Stopped first, so that the steps run once even if they keep the event loop turning.
            // The deletion is deferred because the timer's own handler, which holds `steps`, is
            // still running.
            t->stop();
            t->deleteLater();
            steps(d);
        });
        t->start();
    }
    void SetUp() override
    {
        // The base set-up comes first: it clears the stored settings and prepares the scene that
        // the model and the texture are then added to.
        PersFormTest::SetUp();
        editor = std::make_shared<TestEditor>();
        buildModel();
        other = mapOf("other.bmp", qRgb(20, 40, 60));
        TDModule::GetTextureMap(other);
        editor->map = other;
    }
    void TearDown() override
    {
        // The editor's polling timer must end before the dialog it looks at is unloaded. The
        // window itself goes last, in the base class.
        editor.reset();
        FaceEditForm::unload();
        PersFormTest::TearDown();
    }
    std::shared_ptr<TestEditor> editor;
    int16_t other = 0;
};

TEST_F(PersMappingTest, EditingAFaceRecordsOneUndoStepThatUUndoesAndRedoes)
{
    PersForm& f = open();
    clickKey(f.Toolbar1, "kMapping");
    const QPoint p = centre(f);
    // Picked at the same point that is clicked below, so the test knows beforehand which face the
    // editor should open for.
    const int32_t face = TDModule::PickFaceAt(int16_t(p.x()), int16_t(p.y()));
    ASSERT_GE(face, 0);
    const int16_t before = gTDFace[face].Texture;
    // The editor opens and is answered within this click, so the lines after it already see the
    // finished edit.
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, p), QString());
    ASSERT_EQ(editor->setup, std::vector<int32_t>{face});
    EXPECT_EQ(gFaceEditCount, 1);
    EXPECT_EQ(gTDFace[face].Texture, other);
    EXPECT_EQ(f.mLineDrawn, 0);
    // The same key works both ways: the first U puts the old texture back, the second brings the
    // new one in again.
    key(f, Qt::Key_U);
    EXPECT_EQ(gTDFace[face].Texture, before);
    key(f, Qt::Key_U);
    EXPECT_EQ(gTDFace[face].Texture, other);
    // Cancelled in the editor: no change, no undo step.
    editor->ok = false;
    // Emptied so that the count below speaks for the cancelled edit alone; the step recorded above
    // would otherwise leave it at 1.
    TDMarkModule::ClearFaceEditList();
    const int32_t side = faces[2];
    const int16_t sideMap = gTDFace[side].Texture;
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, p), QString());
    EXPECT_EQ(gFaceEditCount, 0);
    EXPECT_EQ(gTDFace[side].Texture, sideMap);
}

TEST_F(PersMappingTest, EditOfThreeSelectedFacesFromThePopupIsUndoneAtOnce)
{
    PersForm& f = open();
    clickKey(f.Toolbar1, "kMapping");
    const QPoint p = centre(f);
    const std::vector<int32_t> sel{faces[1], faces[2], faces[3]};
    for (int32_t s : sel)
        TDXModule::ToggleFaceSelect(s);
    bool editEnabled = false;
    // Queued before the click, because the popup has to be answered while the click that opens it
    // is still being handled.
    QTimer::singleShot(0, [&] {
        editEnabled = f.mnuEdit->isEnabled();
        EXPECT_EQ(userinput::choosePopupItem(f.mnuPopup, f.mnuEdit->text()), QString());
    });
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, p), QString());
    EXPECT_TRUE(editEnabled);
    // The editor opens once, for the first of the selected faces, yet its choice is recorded for
    // all three.
    EXPECT_EQ(editor->setup, std::vector<int32_t>{faces[1]});
    EXPECT_EQ(gFaceEditCount, 3);
    for (int32_t s : sel)
        EXPECT_EQ(gTDFace[s].Texture, other) << s;
    // A single U takes back the whole group, not one face for each press.
    key(f, Qt::Key_U);
    for (int32_t s : sel)
        EXPECT_EQ(gTDFace[s].Texture, plain) << s;
    // 全選択を解除 clears the selection.
    QTimer::singleShot(0, [&] { EXPECT_EQ(userinput::choosePopupItem(f.mnuPopup, f.mnuCancel->text()), QString()); });
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, p), QString());
    EXPECT_FALSE(TDXModule::IsFaceSelected(-1));
}

TEST_F(PersFormTest, FilmRecallOfABirdsEyeViewSetsStoreysRoofsAndMode)
{
    buildModel();
    PersForm& f = open();
    TDViewSettings rec = view0();
    // The storeys are held as bits, the lowest for 1F: 5 is binary 101, so 1F and 3F are shown and
    // 2F is not. The value 1 for `bviewr` likewise leaves only 1F pressed on the roof bar.
    TDModule::SetViewSettingValue(rec, QStringLiteral("bview"), QStringLiteral("5"));
    TDModule::SetViewSettingValue(rec, QStringLiteral("bviewr"), QStringLiteral("1"));
    TDModule::SetViewSettingValue(rec, QStringLiteral("bviewre"), QStringLiteral("1"));
    // The record holds radians and the window's yaw degrees, so this comes back below as 30.
    rec.ViewAngle = 30 * 3.1415927 / 180;
    ASSERT_NE(PersViewModule::AddPersView(rec), 0);
    f.DrawFilm();
    ASSERT_EQ(userinput::doubleClick(f.Picture6, Qt::LeftButton, {}, QPoint(50, 50)), QString());
    auto pressed = [](platform::Toolbar* bar, const char* k) {
        return bar->Buttons(QString::fromLatin1(k)).Value() == platform::tbrPressed;
    };
    EXPECT_TRUE(pressed(f.Toolbar10, "1F"));
    EXPECT_FALSE(pressed(f.Toolbar10, "2F"));
    EXPECT_TRUE(pressed(f.Toolbar10, "3F"));
    EXPECT_TRUE(pressed(f.Toolbar11, "1F"));
    EXPECT_FALSE(pressed(f.Toolbar11, "2F"));
    EXPECT_TRUE(f.SSCheck1->Value());
    EXPECT_TRUE(f.SSCheck2->Value());
    EXPECT_TRUE(f.Toolbar11->Buttons(QStringLiteral("2F")).Enabled());
    EXPECT_TRUE(f.SSRibbon9[4]->isEnabled());
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Index(), 3);
    EXPECT_NE(f.mChoukanMode, 0);
    EXPECT_TRUE(pressed(f.Toolbar7, "choukan"));
    EXPECT_EQ(f.mYaw, 30);
    EXPECT_EQ(f.mLineDrawn, 0);
    // A click on an empty frame selects nothing.
    EXPECT_EQ(userinput::click(f.Picture6, Qt::LeftButton, {}, QPoint(50, 300)), QString());
    // Frames follow each other every 104 pixels, so y = 300 falls in the third place (300 / 104 =
    // 2), past the one view added. -1 means no frame is chosen.
    EXPECT_EQ(f.mFilmIndex, -1);
    EXPECT_EQ(userinput::click(f.Picture6, Qt::LeftButton, {}, QPoint(50, 50)), QString());
    // The first frame is view 1, not 0: view 0 is the window's own current camera.
    EXPECT_EQ(f.mFilmIndex, 1);
}

TEST_F(PersFormTest, FilmRecallOfAnInteriorViewPicksTheStoreyUnderTheCamera)
{
    FileIOModule::InitDrawingData();
    buildModel();
    PersForm& f = open();
    const int32_t base2 = CommonETCModule::GetStoreyBaseLevel(2);
    // The third floor must lie above the camera height used below, or the eye at 1500 over the
    // second floor would not belong to 2F.
    ASSERT_GT(CommonETCModule::GetStoreyBaseLevel(3), base2 + 1500);
    TDViewSettings rec = view0();
    // Apart from the height, this is the only field changed from the outside view, and it makes
    // the recall switch to the interior mode.
    rec.SoftShading = -1;
    rec.CameraHeight = base2 + 1500;
    ASSERT_NE(PersViewModule::AddPersView(rec), 0);
    // The same record is added again with only the height changed, so the two frames differ in
    // nothing but their storey.
    rec.CameraHeight = CommonETCModule::GetStoreyBaseLevel(1) + 1500;
    ASSERT_NE(PersViewModule::AddPersView(rec), 0);
    f.DrawFilm();
    // The user double-clicks the first frame of the strip.
    ASSERT_EQ(userinput::doubleClick(f.Picture6, Qt::LeftButton, {}, QPoint(50, 50)), QString());
    EXPECT_EQ(f.Toolbar3->Buttons(QStringLiteral("2F")).Value(), platform::tbrPressed);
    EXPECT_TRUE(f.SSRibbon8[2]->Value());
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Index(), 2);
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("naikan")).Value(), platform::tbrPressed);
    // The storey is the window's current one: outside and back in, the
    // interior still stands on it.
    EXPECT_EQ(f.mFloor, 2);
    ASSERT_EQ(userinput::click(f.Toolbar7->Buttons(QStringLiteral("gaikan")).widget()), QString());
    ASSERT_EQ(f.mWalkMode, 0);
    ASSERT_EQ(userinput::click(f.Toolbar7->Buttons(QStringLiteral("naikan")).widget()), QString());
    ASSERT_NE(f.mWalkMode, 0);
    EXPECT_EQ(f.Toolbar3->Buttons(QStringLiteral("2F")).Value(), platform::tbrPressed);
    EXPECT_EQ(f.Toolbar3->Buttons(QStringLiteral("1F")).Value(), platform::tbrUnpressed);
    // The second frame, a view on the ground storey, takes the window back.
    ASSERT_EQ(userinput::doubleClick(f.Picture6, Qt::LeftButton, {}, QPoint(50, 104 + 50)), QString());
    EXPECT_EQ(f.mFloor, 1);
    EXPECT_EQ(f.Toolbar3->Buttons(QStringLiteral("1F")).Value(), platform::tbrPressed);
    EXPECT_TRUE(f.SSRibbon8[1]->Value());
}

TEST_F(PersFormTest, RoofCheckOffDisablesTheRoofsAndRebuildsOnce)
{
    buildModel();
    PersForm& f = open();
    // The roof switches stand on the bird's-eye mode's bar.
    clickKey(f.Toolbar7, "choukan");
    // The click below goes by position, so the bar with the roof switches has to be on show first.
    ASSERT_TRUE(f.Frame11[2]->isVisible());
    // The hidden twin that holds the roof choice is set as a recalled view sets it.
    f.SSCheck1->setValue(true);
    ASSERT_TRUE(f.SSCheck2->Value());
    EXPECT_EQ(userinput::click(f.SSCheck2, Qt::LeftButton, {}, QPoint(5, 5)), QString());
    EXPECT_FALSE(f.SSCheck2->Value());
    EXPECT_FALSE(f.SSCheck1->Value());
    EXPECT_FALSE(f.SSRibbon9[3]->isEnabled());
    EXPECT_FALSE(f.Toolbar11->Buttons(QStringLiteral("3F")).Enabled());
    // The roofs follow the storeys again.
    EXPECT_EQ(f.mRoofMask, -1);
}

TEST_F(PersMappingTest, ClickOnTheBackgroundOpensTheSettingsOnTheBackgroundPage)
{
    PersForm& f = open();
    clickKey(f.Toolbar1, "kMapping");
    QString page;
    bool modal = false;
    whenDialogShown([&](ViewSetteiForm* d) {
        modal = d->inModalLoop();
        // Copied while the dialog is open, as it is unloaded by the time the test checks the page.
        page = d->TabStrip1->SelectedItem()->Key();
        EXPECT_USER_CLICK(d->SSCommand2);
    });
    // The point (2, 2) is in the top corner of the picture, where the sky shows and no face of the
    // model lies.
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, QPoint(2, 2)), QString());
    EXPECT_TRUE(modal);
    EXPECT_EQ(page, QStringLiteral("back"));
    // A click that meets no face must not open the face editor.
    EXPECT_TRUE(editor->setup.empty());
    EXPECT_EQ(f.mLineDrawn, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ViewSetteiForm::isInstanceLoaded());
}

TEST_F(PersFormTest, WheelDoesNothingInTheDebugMode)
{
    buildModel();
    const int16_t debug = gDebug;
    gDebug = -1;
    PersForm& f = open();
    const int32_t d = TDModule::GetViewDistance();
    wheel(f, centre(f), -120);
    // Put back before the check, so the global does not stay changed for later tests.
    gDebug = debug;
    EXPECT_EQ(TDModule::GetViewDistance(), d);
}

TEST_F(PersMappingTest, SettingsChosenInTheDialogReachTheViewAndAreKeptAtClosing)
{
    PersForm& f = open();
    clickKey(f.Toolbar1, "kMapping");
    bool depthShown = false;
    whenDialogShown([&](ViewSetteiForm* d) {
        // The set-up deleted the stored settings, so the dialog should start from the defaults:
        // depth cue on, beginning at 5000.
        depthShown = d->GetDepthMode() && d->GetDepthBegin() == 5000;
        EXPECT_EQ(userinput::clickTab(d->TabStrip1, QStringLiteral("effect")), QString());
        EXPECT_EQ(userinput::click(d->Check1, Qt::LeftButton, {}, QPoint(5, 5)), QString());   // depth cue off
        EXPECT_USER_CLICK(d->SSRibbon1[5]);
        EXPECT_EQ(userinput::click(d->Option1[2], Qt::LeftButton, {}, QPoint(5, 5)), QString());
        EXPECT_USER_CLICK(d->SSCommand1);
    });
    EXPECT_EQ(userinput::click(f.Picture2, Qt::LeftButton, {}, QPoint(2, 2)), QString());
    EXPECT_TRUE(depthShown);
    EXPECT_EQ(f.mDepthMode, 0);
    EXPECT_EQ(gTDFogOn, 0);
    // The index of the ribbon button and of the option clicked in the dialog are the values kept:
    // button 5 and option 2.
    EXPECT_EQ(f.mSunPos, 5);
    EXPECT_EQ(f.mSunHeight, 2);
    EXPECT_EQ(gTDLightVector[0], 1.0);
    EXPECT_EQ(gTDLightVector[1], 0.0);
    // The depth mode is written to the stored settings when the window unloads, so it can be read
    // back only after this.
    PersForm::unload();
    QCoreApplication::processEvents();
    EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("DepthMode")),
              QStringLiteral("0"));
}
