// The elevation window on a small built model: directions and north, zoom
// keys, drags, the display switches and the depth-cue preview.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "support/key_input.h"
#include "support/user_input.h"
#include "model3d/render/face_picking.h"
#include "model3d/render/line_views.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/box_model.h"
#include "model3d/store/face_edits.h"
#include "platform/io/ini.h"
#include "platform/ui/filelists.h"
#include "textures/face_edit_form.h"
#include "textures/mono_text_form.h"
#include "textures/ritumen_module.h"
#include "sheets/document/cad_module.h"
#include "views/ritumen_form.h"
#include "views/view_settei_form.h"
#include "support/modal_guard.h"

namespace {

// Opens the elevation window on the same kind of block with north at 0 and no stored settings, so
// the window starts on the south side at angle 0. Tests that unload the window must fetch a new
// instance into form before they use it again.
class RitumenTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        TDModule::ResetRenderStateForTests();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        const int16_t map = BoxModel::plainMap();
        BoxModel::box(0, 1000, 0, 10000, 7000, 8000, map);
        gModelBuilt = -1;
        gNorthAngle = 0;
        // Removed before the window is created, so no switch stored by an earlier test is read by
        // this one. The display switch test also relies on finding nothing stored.
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        form = &RitumenForm::instance();
        showForm();
    }
    // Shown and active as the plan window's command opens it, so clicks and
    // keys reach it as the user's do.
    void showForm()
    {
        form->show();
        form->activateWindow();
        // A failed ASSERT returns from this helper only. The test that called it is marked as
        // failed but goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        MonoTextForm::unload();
        RitumenForm::unload();
        QCoreApplication::processEvents();
        // Deferred deletions are not carried out by processEvents outside an event loop, so they
        // are flushed before the globals the windows work on are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TDModule::ResetRenderStateForTests();
        TDMarkModule::ClearMarks();
        FileIOModule::InitDrawingData();
        gModelBuilt = 0;
        gNorthAngle = 0;
        StoreTest::TearDown();
    }
    // Clicks a direction button as the user would and returns the angle that results, so a table
    // of keys and angles can be checked in one loop.
    int16_t angleAfter(const char* key)
    {
        EXPECT_USER_CLICK(form->Toolbar1->Buttons(QString::fromLatin1(key)).widget()) << key;
        return form->viewAngle();
    }
    // Toolbar buttons are numbered from 1. Returns the key of the first pressed one, or an empty
    // string when none is down.
    QString pressedKey() const
    {
        for (int i = 1; i <= form->Toolbar1->ButtonCount(); ++i)
            if (form->Toolbar1->Buttons(i).Value() == platform::tbrPressed)
                return form->Toolbar1->Buttons(i).Key();
        return {};
    }
    static QString setting(const char* key)
    {
        return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key));
    }
    // Marks the picture so that a render shows as a change.
    void mark() { form->Picture1->Image().fill(Qt::red); }
    // One pixel near the corner is enough, since a render repaints the background as well and so
    // wipes the red there.
    bool marked() const { return form->Picture1->Image().pixel(5, 5) == qRgb(255, 0, 0); }

    RitumenForm* form = nullptr;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(RitumenTest, DirectionButtonsFollowTheNorthSide)
{
    EXPECT_EQ(pressedKey(), QStringLiteral("kS"));
    // The first showing draws the house in the middle of the picture.
    const QImage& first = form->Picture1->Image();
    EXPECT_LT(qGray(first.pixel(first.width() / 2, first.height() / 2)), 250);
    const char* keys[4] = {"kS", "kE", "kN", "kW"};
    // Angles for the keys in the order S, E, N, W. Turning north by 90 adds 90 to each, modulo
    // 360: 0 becomes 90, 270 becomes 0, 180 becomes 270 and 90 becomes 180.
    const int16_t north0[4] = {0, 270, 180, 90}, north90[4] = {90, 0, 270, 180};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(angleAfter(keys[i]), north0[i]) << keys[i];
    // North to the right: the same view is now named after another side and
    // is not drawn again.
    angleAfter("kS");
    // The red fill must survive the ribbon click. The view stays at angle 0, which belongs to kS
    // with north at 0 and to kE with north at 90, so only the pressed button changes.
    mark();
    EXPECT_USER_CLICK(form->SSRibbon1[1]);
    EXPECT_EQ(gNorthAngle, 90.0f);
    EXPECT_EQ(pressedKey(), QStringLiteral("kE"));
    EXPECT_TRUE(marked());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(angleAfter(keys[i]), north90[i]) << keys[i];
}

TEST_F(RitumenTest, PageKeysZoomWithinTheirBounds)
{
    // The window starts at a divisor of 30 and each press multiplies it by 1.5. The fourth would
    // give 151.875, which is beyond the bound, so 101.25 is expected twice.
    const float down[] = {45, 67.5f, 101.25f, 101.25f};
    for (const float d : down) {
        EXPECT_WINDOW_KEY(form, Qt::Key_PageDown);
        EXPECT_FLOAT_EQ(form->divisor(), d);
    }
    // The renderer's scale is the reciprocal of the divisor, so the last divisor also shows up
    // here.
    EXPECT_NEAR(gTDParallelScale, 1 / 101.25, 1e-9);
    form->close();
    RitumenForm::unload();
    QCoreApplication::processEvents();
    // Unloading made the old pointer invalid. The new window starts again from 30, which the first
    // value below needs.
    form = &RitumenForm::instance();
    showForm();
    // Each press divides by 1.5: 30 gives 20, then 13.333, and so on down to 1.756. One more step
    // would be 1.17, which is refused, so the last value repeats.
    const double up[] = {20, 13.333, 8.889, 5.926, 3.951, 2.634, 1.756, 1.756};
    for (const double d : up) {
        EXPECT_WINDOW_KEY(form, Qt::Key_PageUp);
        EXPECT_NEAR(form->divisor(), d, 0.001);
    }
}

TEST_F(RitumenTest, TurningByKeysAndSnappingBack)
{
    for (int i = 0; i < 10; ++i)
        EXPECT_WINDOW_KEY(form, Qt::Key_A);
    // Ten turns of 45 degrees. The angle is not wrapped at 360, and it comes back as 450.
    EXPECT_EQ(form->viewAngle(), 450);
    // The key also tilts the view to 30 degrees. The tilt does not add up: after ten presses it is
    // still pi / 6.
    EXPECT_NEAR(gTDViewPitch, 3.1415927 / 6, 1e-6);
    EXPECT_WINDOW_KEY(form, Qt::Key_Space);
    // Space takes the tilt away and keeps this angle, because 450 is already a multiple of 90.
    EXPECT_EQ(form->viewAngle(), 450);
    EXPECT_EQ(gTDViewPitch, 0);
    // The buttons stand for 0, 90, 180 and 270. The unwrapped 450 equals none of them, so no
    // direction is reported although the view is the one at 90.
    EXPECT_EQ(form->directionIndex(), -1);
    EXPECT_WINDOW_KEY(form, Qt::Key_C);
    EXPECT_EQ(gTDEyeDistance, 1);
    EXPECT_NE(gTDTwoSided, 0);
}

// The window's keys are its own: the control that holds the focus (a north
// ribbon when the window opens) neither clicks on Space nor passes the focus
// on with an arrow, so levelling the view keeps north where the user set it.
TEST_F(RitumenTest, TheWindowsKeysLeaveTheFocusedControlAlone)
{
    // Taken before the ribbon is clicked, so the comparisons below also show that the click on the
    // ribbon did not move the focus.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_USER_CLICK(form->SSRibbon1[1]);
    ASSERT_EQ(gNorthAngle, 90.0f);
    const int16_t cx = gTDScreenCenterX;
    EXPECT_WINDOW_KEY(form, Qt::Key_Left);
    EXPECT_EQ(gTDScreenCenterX, cx + 50);
    EXPECT_EQ(QApplication::focusWidget(), focus);
    // The order matters: Right undoes the Left above, Down and Up cancel out, as do the two page
    // keys, and Space comes last to take back the turn made by A.
    for (const Qt::Key k : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_A,
                            Qt::Key_C, Qt::Key_Space})
        EXPECT_WINDOW_KEY(form, k);
    EXPECT_EQ(gTDScreenCenterX, cx) << "the arrows panned and came back";
    // 'a' turned the view by 45 degrees and Space levelled it back to 0.
    EXPECT_EQ(form->viewAngle(), 0);
    EXPECT_EQ(gTDViewPitch, 0);
    EXPECT_EQ(gNorthAngle, 90.0f);
    EXPECT_TRUE(form->SSRibbon1[1]->Value());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(RitumenTest, ADragThatDoesNotMoveRendersNothing)
{
    platform::PictureBox* p = form->Picture1;
    mark();
    // The user input helpers return an empty string on success and otherwise the reason, so
    // comparing with QString() puts that reason into the failure message.
    ASSERT_EQ(userinput::press(p, Qt::RightButton, {}, QPoint(100, 100)), QString());
    ASSERT_EQ(userinput::release(p, Qt::RightButton, {}, QPoint(100, 100)), QString());
    EXPECT_TRUE(marked());
    // A drag that moves renders once it ends.
    const int16_t cx = gTDScreenCenterX;
    ASSERT_EQ(userinput::press(p, Qt::RightButton, {}, QPoint(100, 100)), QString());
    ASSERT_EQ(userinput::move(p, QPoint(140, 100)), QString());
    // The centre follows the pointer during the move, 40 pixels for 40 pixels, before the button
    // is let go.
    EXPECT_EQ(gTDScreenCenterX, cx + 40);
    // Marked again after the move, so that only a render caused by the release can clear the red.
    mark();
    ASSERT_EQ(userinput::release(p, Qt::RightButton, {}, QPoint(140, 100)), QString());
    EXPECT_FALSE(marked());
}

TEST_F(RitumenTest, DisplaySwitchesAreStoredOnEveryChange)
{
    EXPECT_TRUE(setting("DispGaikou3D").isEmpty()) << "loading stores nothing";
    EXPECT_USER_CLICK(form->Check1);
    EXPECT_EQ(setting("DispGaikou3D"), QStringLiteral("1"));
    EXPECT_USER_CLICK(form->Check2);
    EXPECT_EQ(setting("DispRitumenBW"), QStringLiteral("1"));
    // The second switch also drives the global that the renderer's display depends on. It is
    // checked in both directions, since the stored text and the global are separate.
    EXPECT_NE(gRitumenBW, 0);
    EXPECT_USER_CLICK(form->Check2);
    EXPECT_EQ(setting("DispRitumenBW"), QStringLiteral("0"));
    EXPECT_EQ(gRitumenBW, 0);
}

TEST_F(RitumenTest, PrintOpensTheElevationBooksFirstPageAndTakesTheSwitchesBack)
{
    CADModule::ResetSheetDocumentGlobals();
    ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
    // Holds the printer's output file and removes it when the test ends, so nothing is left
    // outside the temporary folder.
    QTemporaryDir out;
    platform::CurrentPrinter().setOutputFileName(out.filePath(QStringLiteral("e.pdf")));
    QList<int16_t> opened;
    QList<bool> layOut;
    // The sheet window switches the exterior works on behind the window's back.
    RitumenForm::showSheetPreview = [&](int16_t part, bool elevations) {
        // Stands in for the sheet window: it notes which page was opened and whether the
        // elevations are to be laid out on it, and opens nothing.
        opened << part;
        layOut << elevations;
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("DispGaikou3D"),
                        QStringLiteral("1"));
    };
    EXPECT_USER_CLICK(form->SSCommand2);
    ASSERT_EQ(opened.size(), 1);
    const int16_t book = CADModule::FindBook(QStringLiteral("立面図"));
    ASSERT_NE(book, -1);
    EXPECT_EQ(CADModule::gCadPart[opened[0]].Name, QStringLiteral("立面図:ページ1"));
    // The page is set up at 1:100, which is stored as 0.01.
    EXPECT_FLOAT_EQ(CADModule::gCadPart[opened[0]].Scale, 0.01f);
    EXPECT_EQ(form->Check1->Value(), 1) << "the switch follows the stored setting";
    EXPECT_TRUE(layOut[0]) << "a new book gets the elevations";

    // The book is there: its page gets them only while it is empty.
    EXPECT_USER_CLICK(form->SSCommand2);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(layOut[1]);
    // The line is added to the selected page, so the book's first page has to be selected before
    // it can count as filled.
    CADModule::SelectPart(opened[0]);
    CADModule::AddLineElement({1000, 1000}, {2000, 2000}, 1, 0, 0);
    EXPECT_USER_CLICK(form->SSCommand2);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_FALSE(layOut[2]) << "a page with something on it is the user's";

    // Unreachable: the printer check's message, no sheet window.
    platform::CurrentPrinter().setFailingForTests(true);
    EXPECT_USER_CLICK(form->SSCommand2);
    // Switched back straight after the click, as the current printer is shared with whatever runs
    // next.
    platform::CurrentPrinter().setFailingForTests(false);
    EXPECT_EQ(opened.size(), 3);
    // A single message in the whole test: the three successful openings must not have shown one.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    // The hook is static and captures this test's locals by reference, so it is emptied before
    // they go out of scope.
    RitumenForm::showSheetPreview = {};
    CADModule::ResetSheetDocumentGlobals();
}

TEST_F(RitumenTest, TheSidePanelsCaptionsFitAndItsControlsCanBeClicked)
{
    // The list is typed to the common base class because check boxes and command buttons are
    // different types and could not be deduced as one list.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{form->Check1, form->Check2, form->SSCommand1,
                                                                       form->SSCommand2, form->SSCommand3}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_LE(b->sizeHint().width(), b->width()) << "the caption is cut";
        EXPECT_EQ(userinput::whyNotClickable(b), QString());
    }
}

TEST_F(RitumenTest, TheNorthRibbonsShowArrowsRoundTheCompassAndThePressedOneIsFilled)
{
    // As the window shows them: each ribbon's square on the screen.
    auto ink = [](QWidget* w) {
        const QImage img = w->grab().toImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 100;
        return dark;
    };
    ASSERT_TRUE(form->SSRibbon1[0]->Value()) << "north up";
    const QString tips[4] = {QStringLiteral("北を上に"), QStringLiteral("北を右に"), QStringLiteral("北を下に"),
                             QStringLiteral("北を左に")};
    // The counts before the click serve as the baseline. At that time ribbon 0 is pressed and the
    // other three are up.
    int up[4] = {};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(userinput::whyNotClickable(form->SSRibbon1[size_t(i)]), QString());
        EXPECT_EQ(form->SSRibbon1[size_t(i)]->ToolTipText(), tips[i]);
        up[i] = ink(form->SSRibbon1[size_t(i)]);
        EXPECT_GT(up[i], 3) << "a picture, not a blank button";
    }
    EXPECT_GT(ink(form->Compass), 3) << "the compass between them";
    EXPECT_USER_CLICK(form->SSRibbon1[2]);
    EXPECT_GT(ink(form->SSRibbon1[2]), up[2]) << "the pressed arrow is black";
    // The click on ribbon 2 also lets ribbon 0 up, so the two counts must move in opposite
    // directions: more black on 2 and less on 0 than before.
    EXPECT_LT(ink(form->SSRibbon1[0]), up[0]) << "the one let up is hollow";
}

TEST_F(RitumenTest, DepthPreviewPutsTheWindowsDepthCueAndLightingBack)
{
    int16_t on = 0;
    int32_t start = 0, range = 0;
    TDModule::GetFogParams(on, start, range);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(start, 5000);
    EXPECT_EQ(range, 5000);
    const int16_t lighting = TDModule::GetLightingEnabled();
    mark();
    // The values differ from the window's own 0, 5000 and 5000, so anything the preview left
    // behind would show in the checks after it.
    form->DepthPreview(-1, 100, 200, -1);
    EXPECT_FALSE(marked());
    TDModule::GetFogParams(on, start, range);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(start, 5000);
    EXPECT_EQ(range, 5000);
    EXPECT_EQ(TDModule::GetLightingEnabled(), lighting);
}

TEST_F(RitumenTest, EffectOkStoresTheDepthCueAndTestRedraws)
{
    bool shown = false;
    // Queued before the click, because the click opens a modal dialog and returns only when that
    // is closed. The timer fires inside the dialog's own event loop and operates it from there.
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ViewSetteiForm* d = ViewSetteiForm::existing();
            ASSERT_TRUE(d && d->isVisible());
            shown = true;
            EXPECT_FALSE(d->GetDepthMode());
            EXPECT_EQ(d->GetDepthBegin(), 5000);
            EXPECT_USER_CLICK(d->Check1);   // depth cue on
            EXPECT_USER_CLICK(d->SSCommand1);
        }, false);
    });
    EXPECT_USER_CLICK(form->SSCommand1);
    // Were the dialog never opened, the checks inside the callback would be skipped without a
    // word. This flag turns that into a failure.
    ASSERT_TRUE(shown);
    EXPECT_EQ(setting("rDepthMode"), QStringLiteral("-1"));
    // Only the switch was changed in the dialog, but OK stores all three values, the untouched
    // 5000s included.
    EXPECT_EQ(setting("rDepthBegin"), QStringLiteral("5000"));
    EXPECT_EQ(setting("rDepthDist"), QStringLiteral("5000"));
    int16_t on = 0;
    int32_t start = 0, range = 0;
    TDModule::GetFogParams(on, start, range);
    EXPECT_NE(on, 0);

    // Test, then cancel: the picture is drawn again with the window's values.
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            ViewSetteiForm* d = ViewSetteiForm::existing();
            ASSERT_TRUE(d && d->isVisible());
            EXPECT_USER_CLICK(d->SSCommand3);
            // Marked after the Test button has drawn, so the check below is about the redraw that
            // follows Cancel.
            mark();
            EXPECT_USER_CLICK(d->SSCommand2);
        }, false);
    });
    EXPECT_USER_CLICK(form->SSCommand1);
    EXPECT_FALSE(marked());
    // Still the value from the first OK: neither Test nor Cancel writes to the settings.
    EXPECT_EQ(setting("rDepthMode"), QStringLiteral("-1"));
}

TEST_F(RitumenTest, AFaceClickedOpensItsEditorAndAnOkStoresIt)
{
    // The user presses OK in the editor as it opens.
    int32_t face = -1;
    // The click on the face does not return while the editor is open, so a timer looks every 5 ms
    // until the editor is in its modal loop and only then presses OK.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        FaceEditForm* d = FaceEditForm::existing();
        if (!d || !d->inModalLoop())
            return;
        // Stopped before the click, so the handler cannot run a second time while the editor is
        // closing.
        timer.stop();
        face = d->PlaneIndex();
        EXPECT_USER_CLICK(d->SSCommand1);
    });
    timer.start();
    const QPoint centre = form->Picture1->rect().center();
    EXPECT_EQ(userinput::click(form->Picture1, Qt::LeftButton, {}, centre), QString());
    // The index starts at -1, so this also fails if the editor never opened.
    EXPECT_GE(face, gTDRenderFirst);
    EXPECT_EQ(gFaceEditCount, 1);
}

// In the black-and-white display a clicked face opens the pattern picker on
// the library folder of its material; the clicked pattern previews as an
// edge drawing, and OK keeps it in the material's attribute file.
TEST_F(RitumenTest, BlackAndWhiteFaceClickPicksAnElevationPattern)
{
    const QString library = path("立面/テクスチャ/模様");
    ASSERT_TRUE(QDir().mkpath(library));
    QImage plain(8, 8, QImage::Format_RGB32);
    plain.fill(Qt::white);
    ASSERT_TRUE(plain.save(library + QStringLiteral("/無地.bmp"), "BMP"));
    // Three red rows above three blue ones. The colour changes only from row to row, which gives
    // the edge preview horizontal lines to find.
    QImage stripes(10, 6, QImage::Format_RGB32);
    stripes.fill(qRgb(200, 40, 40));
    for (int y = 3; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            stripes.setPixel(x, y, qRgb(40, 40, 200));
    ASSERT_TRUE(stripes.save(library + QStringLiteral("/縞.bmp"), "BMP"));
    // Faces without a face mark are not drawn with a pattern.
    for (int32_t f = 0; f < gTDFaceCount; ++f)
        gTDFace[f].Mark = TDMarkModule::AllocMark();

    EXPECT_USER_CLICK(form->Check2);
    EXPECT_EQ(gMonoTextureMode, -1);
    // The block has one material, so switching the display on loads one pattern, and the
    // material's entry points to number 0.
    ASSERT_EQ(gMonoTextureCount, 1);
    const int16_t map = BoxModel::plainMap();
    EXPECT_EQ(gMonoTextureIndex[map], 0);

    QString folder;
    QStringList files;
    QRgb ownPicture = 0;
    // Each flag starts at the opposite of what is expected later, so a picker that never opened
    // cannot pass the checks.
    bool okBefore = true, okAfter = false, ruleHeld = false;
    // Clicks the middle of the elevation, and a timer works the picker while that click is still
    // running. The variables above are therefore filled by the time pick returns. The argument
    // decides between OK and Cancel at the end.
    auto pick = [&](bool confirm) {
        QTimer* timer = new QTimer;
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [&, timer, confirm] {
            MonoTextForm* d = MonoTextForm::existing();
            if (!d || !d->inModalLoop())
                return;
            timer->stop();
            // The timer is deleted later and not at once, because this code is running from its
            // own timeout signal.
            timer->deleteLater();
            folder = d->Label1->Caption();
            files.clear();
            for (int i = 0; i < d->File1->ListCount(); ++i)
                files << d->File1->List(i);
            // The mask drops the alpha byte, so the value can be compared as plain red, green and
            // blue.
            ownPicture = d->Picture1->Image().pixel(d->Picture1->Image().width() / 2, 3) & 0xFFFFFF;
            okBefore = d->Command1[0]->isEnabled();
            const int row = int(files.indexOf(QStringLiteral("縞.bmp")));
            const QRect r = d->File1->visualItemRect(d->File1->item(row));
            EXPECT_EQ(userinput::click(d->File1->viewport(), Qt::LeftButton, {}, r.center()), QString());
            okAfter = d->Command1[0]->isEnabled();
            // The preview is the drawn pattern with each pixel white where it
            // matches its left and upper neighbours, black elsewhere.
            const QImage shown = d->Picture1->Image().copy();
            d->DrawPicture(library + QStringLiteral("/縞.bmp"), false);
            const QImage drawn = d->Picture1->Image().copy();
            ruleHeld = shown.size() == drawn.size();
            for (int y = 0; ruleHeld && y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb c = drawn.pixel(x, y);
                    // A neighbour outside the picture counts as equal, so the top left pixel is
                    // white. Where red meets blue below it, only the first blue row differs from
                    // its upper neighbour, which makes the edge one pixel thick.
                    const bool same = (x == 0 || drawn.pixel(x - 1, y) == c) && (y == 0 || drawn.pixel(x, y - 1) == c);
                    if ((shown.pixel(x, y) & 0xFFFFFF) != (same ? 0xFFFFFFu : 0u)) {
                        // Also ends the outer loop through its condition, so one wrong pixel is
                        // reported and not thousands.
                        ruleHeld = false;
                        ADD_FAILURE() << "pixel " << x << "," << y;
                        break;
                    }
                }
            EXPECT_USER_CLICK(d->Command1[confirm ? 0 : 1]);
        });
        timer->start();
        EXPECT_EQ(userinput::click(form->Picture1, Qt::LeftButton, {}, form->Picture1->rect().center()), QString());
    };

    mark();
    pick(false);
    EXPECT_EQ(folder, QStringLiteral("模様"));
    EXPECT_EQ(files, (QStringList{QStringLiteral("無地.bmp"), QStringLiteral("縞.bmp")}));
    EXPECT_EQ(ownPicture, 0xC8C8C8u) << "the face's own picture, not converted";
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    EXPECT_TRUE(ruleHeld);
    EXPECT_TRUE(marked()) << "cancel renders nothing";
    // Cancel must not create the attribute file either.
    EXPECT_FALSE(QFile::exists(path("boxmodel.atd")));

    // No new mark is needed: the red is still there from before the cancelled pick, so its
    // disappearance below belongs to this OK.
    pick(true);
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Attribute"), QStringLiteral("mimage"), QString(),
                                                path("boxmodel.atd")),
              QStringLiteral("模様\\縞.bmp"));
    // The chosen pattern is added as number 1 beside the first one, and the material's entry moves
    // from 0 to 1.
    ASSERT_EQ(gMonoTextureCount, 2);
    EXPECT_EQ(gMonoTextureIndex[map], 1);
    EXPECT_FALSE(marked());
    EXPECT_EQ(MonoTextForm::existing(), nullptr);
    // Switched on again, the choice is read back from the attribute file.
    EXPECT_USER_CLICK(form->Check2);
    EXPECT_USER_CLICK(form->Check2);
    EXPECT_EQ(gMonoTextureIndex[map], 1);
}

} // namespace
