// Start-up with a drawing on the command line, through the real plan
// drawing and drawing file services.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "support/data_copy.h"
#include "app/app_globals.h"
#include "plan/draw/plan_draw.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "app/work_form.h"
#include "platform/io/lz.h"
#include "platform/io/binstream.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_reset.h"
#include "program/change_stamps.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "platform/ui/menu.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "sample_house.h"
#include "start_fixture.h"

namespace {

// Looks at every second pixel in both directions, so an 800 by 600 picture gives 120000 samples. A
// pixel counts as dark when its grey value, from 0 to 255, is below 100.
int darkPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qGray(img.pixel(x, y)) < 100)
                ++n;
    return n;
}

} // namespace

class OpenDrawingTest : public ProgramStartTest {};

TEST_F(OpenDrawingTest, DrawingOnTheCommandLineIsOpenedFittedAndSelected)
{
    SampleHouse::Build();
    // The blank in the name shows that the command line is not cut at blanks.
    const QString path = dir.path() + QStringLiteral("/my house.qsz");
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    // Resets the drawing in memory, so that the counts checked later can only come from the file.
    FileIOModule::InitDrawingData();

    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    // Main returns -1 when the program has started; the drawing that cannot be expanded gives 1.
    ASSERT_EQ(StartModule::Main(path, opt), -1);
    VozurForm& f = VozurForm::instance();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("ドミラ2010 - my house.qsz"));
    EXPECT_EQ(f.curCmd, 0);
    EXPECT_EQ(f.button(QStringLiteral("kSelect")).Value(), platform::tbrPressed);
    // The twelve objects of storey 1 were read back from the file, as the store had been reset
    // before.
    EXPECT_EQ(Drawlinks[1].Count, 12);
    EXPECT_GE(gViewScaleX, 6);
    EXPECT_LE(gViewScaleX, 41);
    // The rooms and walls of storey 1 are on the canvas.
    f.mainCanvas->resize(800, 600);
    // The fit depends on the canvas size, so it is repeated after the resize and before the
    // picture is examined.
    f.CmdDispFit();
    EXPECT_GT(darkPixels(f.mainCanvas->Image()), 200);
    EXPECT_EQ(f.gDrawLevel, 0);
    // The drawing is unchanged: closing asks nothing.
    f.show();
    f.unloadForm();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
}

TEST_F(OpenDrawingTest, RemodelStartMakesTheDrawingTheBaseAndTakesThePropertySettings)
{
    SampleHouse::Build();
    const QString path = dir.path() + QStringLiteral("/house.qsz");
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    FileIOModule::InitDrawingData();
    // The property settings another program leaves beside the drawing: a
    // design outline section alone.
    platform::BinaryWriter w = platform::BinaryWriter::toMemory();
    // The fields have no names in the file, so their order and types must be exactly what the
    // program reads: a number, 16 texts, 7 singles, 9 texts and 6 integers.
    w.writeInteger(27);
    w.writeText(QStringLiteral("改修工事"));
    for (int i = 0; i < 15; ++i)
        w.writeText(QString());
    for (const float v : {4.f, 600.f, 9000.f, 6200.f, 3400.f, 400.f, 0.f})
        w.writeSingle(v);
    for (int i = 0; i < 9; ++i)
        w.writeText(QString());
    // The last three, 2400, 150 and 9, are the ones expected in Gaiheki after the start.
    for (const int16_t v : {0, -1, 0, 2400, 150, 9})
        w.writeInteger(v);
    const QString qsd = dir.path() + QStringLiteral("/物件.qsd");
    {
        // The inner block closes the file, so its bytes are written out before the start reads it.
        QFile f(qsd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.data());
    }
    QDir::setCurrent(dir.path());
    // Cleared so that a non-zero value afterwards must come from the switch.
    gRemodelMode = 0;

    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    // The switch and the path share one command line, separated by a blank.
    ASSERT_EQ(StartModule::Main(QStringLiteral("-shitaQSZ ") + path, opt), -1);
    EXPECT_NE(gRemodelMode, 0);
    EXPECT_EQ(Drawlinks[1].Count, 12);   // the existing house stays as the base
    // The settings file is used up: the start removes it once its values are taken over.
    EXPECT_FALSE(QFileInfo::exists(qsd));
    EXPECT_EQ(gGaiyou.Gaiheki, (std::array<int16_t, 3>{2400, 150, 9}));
    // The values taken over count as a change that has not been saved.
    EXPECT_NE(gChangeStamp[39], gChangeStampSaved[39]);
    // They are taken over without opening the design outline window.
    EXPECT_FALSE(SekkeiGaiyoForm::isInstanceLoaded());
}

TEST_F(OpenDrawingTest, WithoutADrawingTheRoomInputStarts)
{
    // The drawings folder comes from the documents folder: keep it in the test folder.
    const QByteArray oldHome = qgetenv("HOME");
    // Must be set before Main, which works out the drawings folder.
    qputenv("HOME", dir.path().toUtf8());
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    ASSERT_EQ(StartModule::Main(QString(), opt), -1);
    qputenv("HOME", oldHome);
    VozurForm& f = VozurForm::instance();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("ドミラ2010 - 新規"));
    EXPECT_EQ(f.curCmd, 1);
    EXPECT_EQ(f.button(QStringLiteral("kInputRoom")).Value(), platform::tbrPressed);
    // Only the end is compared, as the part before it depends on where the documents folder lies.
    EXPECT_TRUE(gVozurFolder.endsWith(QStringLiteral("ドミラ2010/図面")));
    // The start also makes the drawings folder the current one.
    EXPECT_EQ(QDir::currentPath(), gVozurFolder);
    EXPECT_EQ(gAppTitle, QStringLiteral("ドミラ2010"));
}

// Saves a picture of the plan window in the file VOZUR_SCREENSHOT names. A
// tool, not a check, so it runs only when asked for (under a real display,
// e.g. xvfb-run with QT_QPA_PLATFORM=xcb): app_tests
// --gtest_also_run_disabled_tests --gtest_filter=OpenDrawingTest.DISABLED_Screenshot
TEST_F(OpenDrawingTest, DISABLED_Screenshot)
{
    const QString out = qEnvironmentVariable("VOZUR_SCREENSHOT");
    ASSERT_FALSE(out.isEmpty()) << "VOZUR_SCREENSHOT names the picture's file";
    QString arg;
    // Setting this variable to anything, even an empty text, gives a picture of a start without a
    // drawing.
    if (!qEnvironmentVariableIsSet("VOZUR_SCREENSHOT_EMPTY")) {
        SampleHouse::Build();
        arg = dir.path() + QStringLiteral("/house.qsz");
        ASSERT_EQ(FileIOModule::WriteDrawingFile(arg, false), 0);
    } else {
        qputenv("HOME", dir.path().toUtf8());
    }
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    ASSERT_EQ(StartModule::Main(arg, opt), -1);
    VozurForm& f = VozurForm::instance();
    f.resize(1280, 860);
    f.show();
    // Several rounds, because handling one event can post others, such as layout and paint after
    // show().
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    f.OnFormActivate();
    if (!arg.isEmpty()) {
        f.CmdDispFit();
        f.CmdChangeKai(1, -1);
    }
    // Lets the changes made by the fit and the storey switch be painted before the window is
    // grabbed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    // Qt chooses the picture format from the file's suffix and returns false for one it does not
    // know.
    EXPECT_TRUE(f.grab().save(out));
}

TEST_F(OpenDrawingTest, CompressedDrawingThatCannotBeExpandedEndsTheStart)
{
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    // This file is never created, so expanding it must fail.
    const QString path = dir.path() + QStringLiteral("/gone.qs_");
    EXPECT_EQ(StartModule::Main(path, opt), 1);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("「") + path + QStringLiteral("」は読み込むことができません。")});
    // The start ends before a plan window is made.
    EXPECT_EQ(VozurForm::existing(), nullptr);
}

TEST_F(OpenDrawingTest, CompressedDrawingIsOpenedUnderItsExpandedName)
{
    SampleHouse::Build(2, 1, 1);
    // Saved under another suffix, so small.qsz does not exist until the start expands the packed
    // file.
    const QString plain = dir.path() + QStringLiteral("/small.tmp");
    ASSERT_EQ(FileIOModule::WriteDrawingFile(plain, false), 0);
    FileIOModule::InitDrawingData();
    const QString packed = dir.path() + QStringLiteral("/small.qs_");
    // A result above 0 means the packed file was written.
    ASSERT_GT(platform::LzCompressFile(plain, packed), 0);
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    ASSERT_EQ(StartModule::Main(packed, opt), -1);
    // The underscore at the end of the packed suffix gives way to z, and the window title uses
    // that name too.
    EXPECT_EQ(gCmdFile, dir.path() + QStringLiteral("/small.qsz"));
    EXPECT_EQ(VozurForm::instance().windowTitle(), QStringLiteral("ドミラ2010 - small.qsz"));
    EXPECT_EQ(Drawlinks[1].Count, 2);
}

TEST_F(OpenDrawingTest, DebugAloneShowsTheWorkWindowAndStartsANewDrawing)
{
    const QByteArray oldHome = qgetenv("HOME");
    // With no drawing named, the start uses the documents folder, so it is kept inside the test
    // folder here as well.
    qputenv("HOME", dir.path().toUtf8());
    StartModule::StartOptions opt;
    opt.programFolder = makeProgramFolder(dir);
    opt.singleInstance = false;
    opt.show = false;
    ASSERT_EQ(StartModule::Main(QStringLiteral("-DEBUG"), opt), -1);
    qputenv("HOME", oldHome);
    EXPECT_EQ(gDebug, -1);
    ASSERT_NE(WorkForm::existing(), nullptr);
    // The work window appears even though show is false in the options.
    EXPECT_TRUE(WorkForm::existing()->isVisible());
    EXPECT_TRUE(VozurForm::instance().mnu(QStringLiteral("mnuDebugCad")).Visible());
    // The window and the debug flag outlast the test body, so both are put back for the tests that
    // follow.
    WorkForm::existing()->hide();
    gDebug = 0;
}
