// The design outline around opening drawings, through the real drawing file
// services.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "sample_house.h"

namespace {

// A program folder whose "heimen.ini" points at the build's data folder.
QString makeProgramFolder(const QTemporaryDir& dir)
{
    const QString prog = dir.path() + QStringLiteral("/prog");
    QDir().mkpath(prog);
    const QString data = QCoreApplication::applicationDirPath() + QStringLiteral("/../data");
    platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), QDir::cleanPath(data),
                                        prog + QStringLiteral("/heimen.ini"));
    return prog;
}

} // namespace

class OutlineOpenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(nullptr);
        saved = QDir::currentPath();
    }
    void TearDown() override
    {
        VozurForm::unload();
        QCoreApplication::processEvents();
        QDir::setCurrent(saved);
        gCmdFile.clear();
    }
    // Drawing A with its outline, started from the command line.
    VozurForm& startWithDrawingA()
    {
        SampleHouse::Build();
        gGaiyou.Text[0] = QStringLiteral("A邸");
        gGaiyou.Siyou[4] = 3100;
        path = dir.path() + QStringLiteral("/A.qsz");
        EXPECT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
        FileIOModule::InitDrawingData();
        gBukkenSheetLoaded = 0;
        StartModule::StartOptions opt;
        opt.programFolder = makeProgramFolder(dir);
        opt.singleInstance = false;
        opt.show = false;
        EXPECT_EQ(StartModule::Main(path, opt), -1);
        return VozurForm::instance();
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QTemporaryDir dir;
    QString saved;
    QString path;
};

TEST_F(OutlineOpenTest, DrawingFromTheCommandLineCountsAsPrepared)
{
    startWithDrawingA();
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    // Its exterior rows came with it: the outline's OK must not add them again.
    EXPECT_EQ(gSheetPrepared, -1);
}

TEST_F(OutlineOpenTest, DamagedFileKeepsTheOutlineOfTheDrawingOnTheScreen)
{
    VozurForm& f = startWithDrawingA();
    const InitSettingRec settings = gBukkenSheetSet;
    const QString damaged = dir.path() + QStringLiteral("/damaged.qsz");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(64, '\x7f'));
    }
    EXPECT_FALSE(f.OpenDrawingFile(damaged, QString(), QString()));
    EXPECT_TRUE(FileIOModule::LastReadKeptDrawing());
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    EXPECT_FLOAT_EQ(gFloorLevel(1), 3100.0f);
    EXPECT_EQ(gBukkenSheetSet, settings);
    EXPECT_EQ(gSheetPrepared, -1);
}
