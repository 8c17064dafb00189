// Opening and closing the perspective window: the first activation renders,
// a resize redraws at the new size, the settings are read at load and
// written at unload, and the yaw survives a reopening.
#include "pers_form_fixture.h"
#include "support/colour_mean.h"
#include "support/item_input.h"

#include <cstdlib>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "model3d/render/render_state.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "support/user_input.h"
#include "textures/texture_select_form.h"
#include "views/view_settei_form.h"
#include "support/modal_guard.h"
#include "support/opened.h"

TEST_F(PersFormTest, FirstActivationRendersTheHouseAndALaterOneDoesNot)
{
    buildModel();
    PersForm& f = open();
    EXPECT_EQ(f.mNoDraw, 0);
    EXPECT_EQ(f.mLineDrawn, 0);
    const uint32_t up = uint32_t(gUpColor[0]) << 16 | uint32_t(gUpColor[1]) << 8 | uint32_t(gUpColor[2]);
    EXPECT_EQ(at(f, 2, 0), up);
    // The box in the middle is drawn, not the sky.
    const QPoint c = centre(f);
    EXPECT_NE(at(f, c.x(), c.y()), at(f, c.x(), 0));
    EXPECT_EQ(f.Toolbar7->Buttons(QStringLiteral("gaikan")).Value(), platform::tbrPressed);
    EXPECT_TRUE(f.SSSplitter1->isVisible());

    f.Picture2->Image().fill(qRgb(255, 0, 255));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(at(f, 2, 0), 0xFF00FFu);
}

TEST_F(PersFormTest, ResizeDrawsAtTheNewSizeAsLinesOrShadedWithNowire)
{
    buildModel();
    PersForm& f = open();
    const QSize before = f.Picture2->size();
    f.resize(f.width() + 80, f.height() + 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Picture2->width(), f.Picture1->width() - 20);
    EXPECT_GT(f.Picture2->width(), before.width());
    EXPECT_EQ(gTDViewport.x2, f.Picture2->width());
    EXPECT_EQ(f.mLineDrawn, -1);
    EXPECT_EQ(f.Picture2->Image().size(), f.Picture2->size());

    gTDDibMode = -1;
    f.resize(f.width() - 40, f.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.mLineDrawn, 0);
    EXPECT_EQ(gTDViewport.x2, f.Picture2->width());
    gTDDibMode = 0;
}

TEST_F(PersFormTest, EmptyModelGetsTheEyeDistanceOfAHundredAndTwentyMillimetres)
{
    PersForm& f = PersForm::instance();
    ASSERT_GT(gTDViewScale, 0);
    EXPECT_EQ(f.mInitialView.EyeDistance, int32_t(std::nearbyint(120.0 * gTDViewport.x2 / gTDViewScale)));
}

TEST_F(PersFormTest, DragModeComesFromTheSettingsFile)
{
    const QString ini = path("heimen.ini");
    platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("abmode"), QStringLiteral("0"), ini);
    PersForm::instance();
    EXPECT_EQ(gAbMode, 0);
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("abmode"), QStringLiteral("True"), ini);
    PersForm::instance();
    EXPECT_EQ(gAbMode, -1);
}

TEST_F(PersFormTest, ClosingWithoutStoredValuesWritesTheDefaultDepthCueAndShading)
{
    buildModel();
    PersForm& f = open();
    EXPECT_EQ(gTDFogOn, -1);
    EXPECT_EQ(gTDFogStart, 5000);
    EXPECT_EQ(f.mDepthDist, 5000);
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString app = QStringLiteral("TAMRIX2"), sec = QStringLiteral("Vozur");
    EXPECT_EQ(vb::GetSetting(app, sec, QStringLiteral("DepthMode")), QStringLiteral("-1"));
    EXPECT_EQ(vb::GetSetting(app, sec, QStringLiteral("DepthBegin")), QStringLiteral("5000"));
    EXPECT_EQ(vb::GetSetting(app, sec, QStringLiteral("DepthDist")), QStringLiteral("5000"));
    EXPECT_EQ(vb::GetSetting(app, sec, QStringLiteral("ShadeMode")), QStringLiteral("-1"));
    // Stored values come back at the next load.
    vb::SaveSetting(app, sec, QStringLiteral("DepthMode"), QStringLiteral("0"));
    vb::SaveSetting(app, sec, QStringLiteral("DepthBegin"), QStringLiteral("3000"));
    PersForm& g = PersForm::instance();
    EXPECT_EQ(g.mDepthMode, 0);
    EXPECT_EQ(gTDFogStart, 3000);
}

TEST_F(PersFormTest, OpensModallyAndReopeningKeepsTheYaw)
{
    buildModel();
    int32_t seenDistance = -1;
    QTimer::singleShot(0, [&] {
        modalguard::answerActiveModal([&] {
            PersForm& f = testsupport::opened(PersForm::existing(), "the perspective window");
            seenDistance = f.mInitialView.EyeDistance;
            ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
            key(f, Qt::Key_Right);
            key(f, Qt::Key_Right);
            f.close();
        }, false);
    });
    PersForm& f = PersForm::instance();
    f.mYaw = 40;
    f.showModal();
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_GT(seenDistance, 0);
    PersForm& g = PersForm::instance();
    EXPECT_EQ(g.mYaw, 60);
}

namespace {

// 設定 shown, its background tab, and the picture `name` chosen in the
// texture picker that a click on the picture opens.
void chooseBackgroundPicture(ViewSetteiForm& dlg, const QString& name)
{
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_EQ(userinput::clickTab(dlg.TabStrip1, QStringLiteral("back")), QString());
    QTimer::singleShot(0, [name] {
        modalguard::answerActiveModal([&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return TextureSelectForm::existing() && TextureSelectForm::existing()->isVisible(); }));
            TextureSelectForm& picker = testsupport::opened(TextureSelectForm::existing(), "the texture picker");
            picker.SetInitName(name);
            EXPECT_USER_CLICK(picker.SSCommand1[0]);
        }, false);
    });
    EXPECT_USER_CLICK(dlg.Label4);
}

} // namespace

// The background picture chosen in the settings dialog is the user's: it is
// written to the user's settings, not the shared data folder, and the next
// opening of the window shows it again.
TEST_F(PersFormTest, ChosenBackgroundPictureComesBackAtTheNextOpening)
{
    ASSERT_TRUE(QDir().mkpath(gTextFolder + QStringLiteral("/背景")));
    platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                        QStringLiteral("背景"), path("heimen.ini"));
    QImage sky(16, 16, QImage::Format_RGB32);
    sky.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(sky.save(gTextFolder + QStringLiteral("/背景/sky.bmp"), "BMP"));
    buildModel();
    open();

    ViewSetteiForm& dlg = ViewSetteiForm::instance();
    ASSERT_NO_FATAL_FAILURE(chooseBackgroundPicture(dlg, QStringLiteral("背景\\sky.bmp")));
    EXPECT_TRUE(dlg.Option2[0]->Value());
    EXPECT_USER_CLICK(dlg.SSCommand1);
    EXPECT_EQ(dlg.GetBackFileName(), QStringLiteral("背景\\sky.bmp"));
    ViewSetteiForm::unload();
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Pers"), QStringLiteral("BackPicture"), QString(),
                                                UserHeimenIniPath()),
              QStringLiteral("背景\\sky.bmp"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Pers"), QStringLiteral("BackPicture"),
                                                QStringLiteral("<none>"), path("heimen.ini")),
              QStringLiteral("<none>"));

    // A new run: the renderer starts without a picture.
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TDModule::SetBackgroundPicture(0, QImage());
    PersForm& g = open();
    EXPECT_EQ(TDModule::GetBackgroundPictureMode(), -1);
    EXPECT_EQ(at(g, 2, 2), 0x0000FFu);
    EXPECT_TRUE(g.mBackFile.endsWith(QStringLiteral("sky.bmp")));

    // Back to the gradient for the tests that follow.
    QFile::remove(UserHeimenIniPath());
    EXPECT_EQ(ViewSetteiForm::RestoreBackground(), QString());
    EXPECT_EQ(TDModule::GetBackgroundPictureMode(), 0);
}

// A background photograph larger than the view is made smaller to fill it,
// and to fit the dialog's box: each pixel the mean of the photograph's
// pixels it stands for, not their bits mixed into a colour the photograph
// never had, nor one of them picked.
TEST_F(PersFormTest, ABackgroundPhotographLargerThanTheViewIsAveragedIntoItAndIntoTheDialogsBox)
{
    ASSERT_TRUE(QDir().mkpath(gTextFolder + QStringLiteral("/背景")));
    platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                        QStringLiteral("背景"), path("heimen.ini"));
    // Two strong colours, each pixel the other from its neighbours.
    QImage photo(2400, 1800, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = (x + y) % 2 ? qRgb(230, 200, 60) : qRgb(60, 120, 230);
    }
    ASSERT_TRUE(photo.save(gTextFolder + QStringLiteral("/背景/photo.bmp"), "BMP"));
    // The picker's list of the folders is made afresh, with the photograph,
    // in a folder of the test's own.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    struct Gradient {
        QString savedTemp = gTempFolder;
        ~Gradient()
        {
            gTempFolder = savedTemp;
            QFile::remove(UserHeimenIniPath());
            ViewSetteiForm::RestoreBackground();
        }
    } gradient;
    gTempFolder = temp.path();
    buildModel();
    open();

    ViewSetteiForm& dlg = ViewSetteiForm::instance();
    ASSERT_NO_FATAL_FAILURE(chooseBackgroundPicture(dlg, QStringLiteral("背景\\photo.bmp")));
    ASSERT_TRUE(dlg.Option2[0]->Value());
    const QRgb mean = qRgb(145, 160, 145);   // of the fine checker's two colours
    const QImage box = dlg.Image1->grab().toImage();
    ASSERT_LT(box.width() * 2, photo.width()) << "the box is smaller than the photograph";
    const colourmean::Check inBox = colourmean::offTheMean(box, box.rect().adjusted(2, 2, -2, -2), mean, 16, 3);
    EXPECT_EQ(inBox.off, 0) << "in the box; the first " << inBox.first.toStdString();
    EXPECT_USER_CLICK(dlg.SSCommand1);
    ViewSetteiForm::unload();

    // The next opening shows it behind the model.
    PersForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PersForm& f = open();
    ASSERT_EQ(TDModule::GetBackgroundPictureMode(), -1);
    const QImage view = f.Picture2->Image();
    ASSERT_LT(view.width() * 3, photo.width() * 2) << "the photograph is shrunk into the view";
    // The top rows: the sky over the box.
    const colourmean::Check inView = colourmean::offTheMean(view, QRect(2, 2, view.width() - 4, 10), mean, 16, 3);
    EXPECT_EQ(inView.off, 0) << "in the view; the first " << inView.first.toStdString();
}
