// "設定": what the user sets in the dialog reaches the renderer, the caller and
// the user's "heimen.ini" (the data folder's gives the defaults), and what it
// keeps survives unloading.
#include <array>

#include <QFile>
#include <QImage>
#include <QTest>

#include "model3d/render/render_fixture.h"
#include "model3d/store/render_values.h"
#include "platform/draw/picturebox.h"
#include "plan/model/user_settings.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "support/item_input.h"
#include "support/user_input.h"
#include "views/pers_globals.h"
#include "views/view_settei_form.h"

namespace {

// Stands in for the window that opens the dialog and receives its preview call. It copies the
// renderer's globals while the call runs, because the dialog puts them back afterwards and a check
// made after the click would see only the restored values.
class PreviewWindow : public QWidget, public DepthPreviewTarget {
public:
    void DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade) override
    {
        calls.push_back({mode, begin, dist, shade});
        envMapOffSeen = gEnvMapOff;
        backModeSeen = TDModule::GetBackgroundPictureMode();
        light = {gTDLightVector[0], gTDLightVector[1], gTDLightVector[2]};
        // The preview changes the view; the dialog puts it back.
        gTDCameraX += 1234;
    }
    struct Call {
        int16_t mode;
        int32_t begin, dist;
        int16_t shade;
    };
    std::vector<Call> calls;
    // 99 is neither the -1 nor the 0 the test expects, so a preview that never ran cannot pass by
    // its starting values.
    int16_t envMapOffSeen = 99, backModeSeen = 99;
    std::array<double, 3> light{};
};

} // namespace

class ViewSetteiTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        ini = path("heimen.ini");
        QFile::remove(UserHeimenIniPath());
    }
    void TearDown() override
    {
        ViewSetteiForm::unload();
        QCoreApplication::processEvents();
        // processEvents does not deliver deferred deletes by itself, so they are sent explicitly.
        // Anything queued with deleteLater is then gone before the handler and the render fixture
        // are taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scoped.reset();
        QFile::remove(UserHeimenIniPath());
        RenderTest::TearDown();
    }
    QString pers(const char* key) const
    {
        return platform::GetPrivateProfileString(QStringLiteral("Pers"), QString::fromLatin1(key), QStringLiteral("<none>"), UserHeimenIniPath());
    }
    // Waits until the dialog is active, so that the clicks that follow reach it. EXPECT is used
    // because gtest's ASSERT macros cannot stand in a function that returns a value; a timeout is
    // reported and the test runs on.
    ViewSetteiForm& open()
    {
        ViewSetteiForm& f = ViewSetteiForm::instance();
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // A click near the control's top-left corner (the box of a check or an
    // option), by position on the dialog.
    static void click(QWidget* w) { EXPECT_EQ(userinput::click(w, Qt::LeftButton, {}, QPoint(5, 5)).toStdString(), ""); }
    // Turns to the page with the given tab key. Call it before clicking a control of that page,
    // since clicks go by position and need the control on screen.
    static void showPage(ViewSetteiForm& f, const char* key)
    {
        EXPECT_EQ(userinput::clickTab(f.TabStrip1, QString::fromLatin1(key)).toStdString(), "") << key;
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QString ini;
};

TEST_F(ViewSetteiTest, FirstOpenWithoutAStockSelectionStoresTheCurrentGradientInSlotOne)
{
    ASSERT_EQ(pers("GradSel"), QStringLiteral("<none>"));
    ViewSetteiForm& f = open();
    // The stock entry is the top colour's R,G,B followed by the bottom colour's. Key names count
    // from 1 while GradSel and the frame count from 0, so GradStock1 goes with selection 0.
    EXPECT_EQ(pers("GradStock1"), QStringLiteral("100,150,200,50,200,150"));
    EXPECT_EQ(pers("GradSel"), QStringLiteral("0"));
    EXPECT_EQ(f.FramedStockSlot(), 0);
    // The other slots show white, unframed.
    const QImage other = f.Image3[3]->Picture().toImage();
    EXPECT_EQ(other.pixel(other.width() / 2, other.height() / 2) & 0xFFFFFFu, 0xFFFFFFu);
    // The preview runs from the top colour to the bottom one.
    const QImage prev = f.Picture1->Image();
    // 0x6496C8 is 100,150,200 in hex, the top colour stored above; the mask drops the alpha byte.
    EXPECT_EQ(prev.pixel(5, 0) & 0xFFFFFFu, 0x6496C8u);
    // A second opening finds the selection and writes nothing new.
    ViewSetteiForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Written between the unload and the next opening, so that the new dialog reads it. With 7 no
    // slot is framed, and the stored 7 is not replaced by the 0 of a first opening.
    platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("GradSel"), QStringLiteral("7"), UserHeimenIniPath());
    EXPECT_EQ(open().FramedStockSlot(), -1);
    EXPECT_EQ(pers("GradSel"), QStringLiteral("7"));
}

TEST_F(ViewSetteiTest, LightVectorFollowsPositionAndHeight)
{
    ViewSetteiForm& f = open();
    struct Case {
        int16_t pos, height;
        float x, h, y;
    };
    // Across these cases height 0, 1 and 2 give h = 3, 1 and 0, so a larger index means a lower
    // light. The position alone decides x and y: position 3 gives -1 and -1.
    for (const Case& c : {Case{5, 2, 1, 0, 0}, Case{0, 0, -1, 3, 1}, Case{6, 1, 0, 1, -1}, Case{3, 1, -1, 1, -1}}) {
        f.setSunPos(c.pos);
        f.setSunH(c.height);
        // No case expects 9, so an output left unset fails.
        float x = 9, h = 9, y = 9;
        f.GetSunVactor(x, h, y);
        EXPECT_EQ(x, c.x) << c.pos;
        EXPECT_EQ(h, c.h) << c.pos;
        EXPECT_EQ(y, c.y) << c.pos;
    }
    // The user's clicks set them too.
    click(f.Option1[0]);
    // The loop ended at height 1 and position 3, so reading back 0 and 7 shows that both clicks
    // took effect.
    EXPECT_USER_CLICK(f.SSRibbon1[7]);
    EXPECT_EQ(f.SunH(), 0);
    EXPECT_EQ(f.SunPos(), 7);
}

TEST_F(ViewSetteiTest, DepthCueOffFromCodeLeavesTheSlidersEnabledUntilTheCheckIsClicked)
{
    ViewSetteiForm& f = open();
    f.SetDepthMode(0);
    f.SetDepthBegin(4000);
    f.SetDepthDist(12000);   // beyond the slider: its largest value
    EXPECT_TRUE(f.Slider1[0]->isEnabled());
    EXPECT_TRUE(f.Label1[2]->isEnabled());
    EXPECT_EQ(f.GetDepthBegin(), 4000);
    EXPECT_EQ(f.GetDepthDist(), 10000);
    EXPECT_FALSE(f.GetDepthMode());
    // The click toggles the check, so the mode must be on beforehand for the click to switch it
    // off and disable the sliders.
    f.SetDepthMode(-1);
    EXPECT_TRUE(f.GetDepthMode());
    click(f.Check1);
    EXPECT_FALSE(f.Slider1[0]->isEnabled());
    EXPECT_FALSE(f.Slider1[1]->isEnabled());
    EXPECT_FALSE(f.Label1[0]->isEnabled());
}

TEST_F(ViewSetteiTest, OkWithPictureChosenButNoPictureTurnsTheBackgroundOffAndWritesTheSettings)
{
    QImage sky(8, 8, QImage::Format_RGB32);
    sky.fill(Qt::red);
    // The renderer starts with a picture in use, so the mode 0 and the null picture found later
    // come from OK.
    TDModule::SetBackgroundPicture(-1, sky);
    gAbMode = 0;
    ViewSetteiForm& f = open();
    showPage(f, "op");
    EXPECT_TRUE(f.Option3[0]->Value());   // the window's drag mode is shown
    click(f.Option3[1]);
    showPage(f, "back");
    click(f.Option2[0]);
    ASSERT_TRUE(f.PictureMode());
    showPage(f, "emap");
    click(f.Check4);   // environment mapping off
    click(f.SSCommand1);
    EXPECT_TRUE(f.GetOK());
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(TDModule::GetBackgroundPictureMode(), 0);
    EXPECT_TRUE(TDModule::GetBackgroundPicture().isNull());
    EXPECT_EQ(gAbMode, -1);
    EXPECT_EQ(gEnvMapOff, -1);
    // The flags are -1 for true and are written as words. EnvMap is stored the other way round
    // from its global: gEnvMapOff at -1 becomes "False".
    EXPECT_EQ(pers("abmode"), QStringLiteral("True"));
    EXPECT_EQ(pers("EnvMap"), QStringLiteral("False"));
    EXPECT_EQ(pers("UpColor"), QStringLiteral("100,150,200"));
    EXPECT_EQ(pers("GradSel"), QStringLiteral("0"));
    // The next use starts with both flags clear, the picture mode kept.
    ViewSetteiForm::unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ViewSetteiForm& again = open();
    EXPECT_FALSE(again.GetOK());
    EXPECT_TRUE(again.PictureMode());
}

TEST_F(ViewSetteiTest, TestButtonPreviewsOnTheCallerAndRestoresViewEnvironmentAndBackground)
{
    PreviewWindow caller;
    auto box = picture(120, 90);
    TDModule::SetViewTarget(box.get());
    gTDCameraX = 500;
    gEnvMapOff = 0;
    QImage sky(8, 8, QImage::Format_RGB32);
    sky.fill(Qt::blue);
    TDModule::SetBackgroundPicture(-1, sky);
    ViewSetteiForm& f = open();
    f.SetForm(&caller);
    f.SetDepthMode(-1);
    f.SetDepthBegin(3500);
    f.SetDepthDist(800);
    f.SetShadeMode(0);
    // Position 5 with height 2 gives the vector 1, 0, 0, which the preview must find in the
    // renderer's light.
    f.setSunPos(5);
    f.setSunH(2);
    showPage(f, "back");
    click(f.Option2[1]);
    showPage(f, "emap");
    click(f.Check4);
    click(f.SSCommand3);
    // Stops the test here if no call came, since the lines below index the first one.
    ASSERT_EQ(caller.calls.size(), 1u);
    EXPECT_EQ(caller.calls[0].mode, -1);
    EXPECT_EQ(caller.calls[0].begin, 3500);
    EXPECT_EQ(caller.calls[0].dist, 800);
    EXPECT_EQ(caller.calls[0].shade, 0);
    EXPECT_EQ(caller.envMapOffSeen, -1);
    EXPECT_EQ(caller.backModeSeen, 0);   // the gradient option is chosen
    EXPECT_TRUE(f.GetTest());
    EXPECT_TRUE(f.isVisible());
    // The preview left the camera at 1734 (500 + 1234), so 500 shows that the dialog restored it.
    EXPECT_EQ(gTDCameraX, 500);
    EXPECT_EQ(gEnvMapOff, 0);
    EXPECT_EQ(TDModule::GetBackgroundPictureMode(), -1);
    EXPECT_EQ(TDModule::GetBackgroundPicture().pixel(0, 0), sky.pixel(0, 0));
    // The preview had the dialog's light.
    EXPECT_EQ(caller.light, (std::array<double, 3>{1, 0, 0}));
}

TEST_F(ViewSetteiTest, ChosenEnvironmentMapIsStoredAndWrittenAtOnce)
{
    QImage map(16, 8, QImage::Format_RGB32);
    map.fill(Qt::green);
    const QString file = path("sky.jpg");
    ASSERT_TRUE(map.save(file, "JPG"));
    ViewSetteiForm& f = open();
    showPage(f, "emap");
    // The answer is queued before the click, because the click itself opens the file dialog and
    // takes it.
    ui->pushFileAnswer({true, file, {file}, 1});
    click(f.Label5[0]);
    // OK is never pressed here: the choice alone sets the global and writes the key.
    EXPECT_EQ(gGaikanEnvMap, file);
    EXPECT_EQ(pers("GaikanEnvMap"), file);
    // The label shows the path, shortened in its middle where it is longer
    // than the label; its tip holds the whole path.
    EXPECT_EQ(f.Label5[0]->toolTip(), file);
    // The expected caption is worked out with the label's own font and width, because the length
    // of the test path varies between machines.
    EXPECT_EQ(f.Label5[0]->Caption(),
              f.Label5[0]->fontMetrics().elidedText(file, Qt::ElideMiddle, f.Label5[0]->contentsRect().width()));
    EXPECT_TRUE(f.Label5[0]->Caption().endsWith(QStringLiteral("sky.jpg")));
    ASSERT_FALSE(ui->calls.empty());
    EXPECT_EQ(ui->calls.back().fileDialog.title, QStringLiteral("環境マップの読み込み"));
    // A file that is no picture changes nothing.
    QFile bad(path("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing flushes the text to disk, so the dialog finds a file that exists but does not decode
    // as an image.
    bad.close();
    ui->pushFileAnswer({true, path("bad.jpg"), {path("bad.jpg")}, 1});
    click(f.Label5[1]);
    EXPECT_NE(gNaikanEnvMap, path("bad.jpg"));
    EXPECT_EQ(pers("NaikanEnvMap"), QStringLiteral("<none>"));
}

TEST_F(ViewSetteiTest, ColourChosenThenCancelKeepsTheGradientAndTheStockButNotTheColours)
{
    ViewSetteiForm& f = open();
    showPage(f, "back");
    ui->pushColorAnswer({true, 0x00030201});   // R 1, G 2, B 3
    click(f.Label2[0]);
    EXPECT_EQ(gUpColor[0], 1);
    EXPECT_EQ(gUpColor[1], 2);
    EXPECT_EQ(gUpColor[2], 3);
    // The framed slot is rewritten as soon as the colour is chosen. Only its top half changes; the
    // bottom colour 50,200,150 stays.
    EXPECT_EQ(pers("GradStock1"), QStringLiteral("1,2,3,50,200,150"));
    EXPECT_EQ(f.Picture1->Image().pixel(3, 0) & 0xFFFFFFu, 0x010203u);
    // Another stock slot brings its colours.
    click(f.Image3[2]);
    EXPECT_EQ(f.FramedStockSlot(), 2);
    // Nothing was stored in slot 2, so it brings white and the red part goes from 1 to 255.
    EXPECT_EQ(gUpColor[0], 255);
    click(f.SSCommand2);
    EXPECT_FALSE(f.GetOK());
    EXPECT_EQ(pers("UpColor"), QStringLiteral("<none>"));   // not written
}
