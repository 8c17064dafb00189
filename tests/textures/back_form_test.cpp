// The background dialog: picture or gradient, the colours edited in place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "model3d/store/render_values.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "program/program_globals.h"
#include "textures/back_form.h"
#include "textures/texture_select_form.h"
#include "browser_pick.h"
#include "support/user_input.h"
#include "support/when_shown.h"

namespace {

// Runs the background dialog against folders and colours of its own: SetUp points the global
// folders into a temporary directory, puts one picture there and sets both gradient colours to
// known values; TearDown puts the globals back. Tests go through open(), click as a user would,
// then read the form or the colour globals, which the dialog changes directly.
class BackgroundDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        saved = {gDataFolder, gTextFolder, gTempFolder};
        gDataFolder = dir.filePath(QStringLiteral("data"));
        gTextFolder = dir.filePath(QStringLiteral("text"));
        gTempFolder = dir.filePath(QStringLiteral("tmp"));
        for (const QString& f : {gDataFolder, gTextFolder + QStringLiteral("/背景"), gTempFolder})
            ASSERT_TRUE(QDir().mkpath(f));
        platform::WritePrivateProfileString(QStringLiteral("TextureFolder"), QStringLiteral("Folder1"),
                                            QStringLiteral("背景"), gDataFolder + QStringLiteral("/heimen.ini"));
        QImage sky(8, 4, QImage::Format_RGB32);
        sky.fill(Qt::blue);
        ASSERT_TRUE(sky.save(gTextFolder + QStringLiteral("/背景/sky.jpg")));
        std::copy(gUpColor, gUpColor + 3, up);
        std::copy(gDnColor, gDnColor + 3, dn);
        const int32_t u[3] = {100, 150, 200}, d[3] = {50, 200, 150};
        std::copy(u, u + 3, gUpColor);
        std::copy(d, d + 3, gDnColor);
    }
    void TearDown() override
    {
        // The forms go first, and queued events run, while the folders still point into the
        // temporary directory.
        BackForm::unload();
        TextureSelectForm::unload();
        QCoreApplication::processEvents();
        std::copy(up, up + 3, gUpColor);
        std::copy(dn, dn + 3, gDnColor);
        gDataFolder = saved[0];
        gTextFolder = saved[1];
        gTempFolder = saved[2];
    }
    BackForm& open(const QString& name)
    {
        // The name is set before the window shows, and the wait for exposure lets the clicks that
        // follow reach a real window. After close() a test takes a new reference from here.
        BackForm& f = BackForm::instance();
        f.SetName(name);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        return f;
    }
    void close()
    {
        BackForm::unload();
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QStringList saved;
    int32_t up[3], dn[3];
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(BackgroundDialog, PreviewRowsFollowTheIntegerGradient)
{
    BackForm& f = open(QString());
    // With 54 rows the last one has moved 50 * 53 / 54 = 49 whole steps, giving 100 - 49 = 51, 150
    // + 49 = 199 and 200 - 49 = 151: one short of the end colour.
    f.Picture1->resize(f.Picture1->width(), 54);
    f.PreviewGrad();
    const QImage& img = f.Picture1->Image();
    ASSERT_EQ(img.height(), 54);
    EXPECT_EQ(QColor(img.pixel(3, 0)), QColor(100, 150, 200));
    EXPECT_EQ(QColor(img.pixel(3, 53)), QColor(51, 199, 151));
}

// The picture or the gradient, and the mode kept from one use to the next.
TEST_F(BackgroundDialog, PicksAPictureThroughTheBrowserAndFallsBackToTheGradient)
{
    BackForm& f = open(QString());
    EXPECT_TRUE(f.Option1[1]->Value());
    // Set up ahead of the click, since the click may not return until the browser closes. Here the
    // browser is cancelled, so gradient mode and the empty name must survive.
    whenShown<TextureSelectForm>([](TextureSelectForm& b) {
        EXPECT_EQ(b.Combo1->Text(), QStringLiteral("背景\\"));
        EXPECT_USER_CLICK(b.SSCommand1[1]);
    });
    EXPECT_USER_CLICK(f.Image1);
    EXPECT_TRUE(f.Option1[1]->Value());
    EXPECT_EQ(f.GetName(), QString());

    whenShown<TextureSelectForm>([](TextureSelectForm& b) {
        pickInBrowser(b, QStringLiteral("背景\\sky.jpg"));
        EXPECT_USER_CLICK(b.SSCommand1[0]);
    });
    EXPECT_USER_CLICK(f.Label1);
    EXPECT_TRUE(f.Option1[0]->Value());
    EXPECT_EQ(f.Label1->Caption(), QStringLiteral("背景\\sky.jpg"));
    EXPECT_USER_CLICK(f.SSCommand1[0]);
    EXPECT_TRUE(f.GetOK());
    EXPECT_EQ(f.GetName(), gTextFolder + QStringLiteral("/背景/sky.jpg"));
    close();

    // A name relative to the text folder is enough to open in picture mode, and the OK of the
    // previous use is not carried over.
    BackForm& again = open(QStringLiteral("背景\\sky.jpg"));
    EXPECT_TRUE(again.Option1[0]->Value());
    EXPECT_FALSE(again.GetOK());
    close();

    // A picture that cannot be loaded opens in gradient mode.
    BackForm& gone = open(QStringLiteral("背景\\gone.jpg"));
    EXPECT_TRUE(gone.Option1[1]->Value());
    EXPECT_EQ(gone.GetName(), QString());
}

TEST_F(BackgroundDialog, ASwatchChangesItsColourInPlace)
{
    BackForm& f = open(QString());
    // The answer must wait in the handler before the click asks for it. The low byte is red:
    // 0x00332211 gives 0x11, 0x22 and 0x33 in that order.
    ui->pushColorAnswer({true, 0x00332211});
    EXPECT_USER_CLICK(f.Label2[1]);
    EXPECT_EQ(gDnColor[0], 0x11);
    EXPECT_EQ(gDnColor[1], 0x22);
    EXPECT_EQ(gDnColor[2], 0x33);
    // A refused choice must leave the colour alone: taking the 0 that comes with it would turn the
    // top row black.
    ui->pushColorAnswer({false, 0});
    EXPECT_USER_CLICK(f.Label2[0]);
    EXPECT_EQ(gUpColor[0], 100);
    const QImage& img = f.Picture1->Image();
    EXPECT_EQ(QColor(img.pixel(2, 0)), QColor(100, 150, 200));
}

} // namespace
