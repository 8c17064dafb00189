// A second start of the program while one runs, with two real processes: the
// drawing named on the second command line goes to the running program and
// opens there, unless that program is at work in another window.
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include "support/data_copy.h"
#include "app/app_globals.h"
#include "app/start_module.h"
#include "plan/model/sheet_rows.h"
#include "app/vozur_form.h"
#include "app/wait_form.h"
#include "app/work_form.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/test_child.h"
#include "sample_house.h"

namespace {

constexpr char kDrawingsVar[] = "VOZUR_TEST_DRAWINGS";

class SecondStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        saved = QDir::currentPath();
        oldHome = qgetenv("HOME");
        qputenv("HOME", dir.path().toUtf8());
        drawings = dir.path() + QStringLiteral("/drawings");
        QDir().mkpath(drawings);
    }
    void TearDown() override
    {
        if (VozurForm* f = VozurForm::existing())
            f->hide();
        VozurForm::unload();
        WaitForm::unload();
        QCoreApplication::processEvents();
        QDir::setCurrent(saved);
        qputenv("HOME", oldHome);
        gCmdFile.clear();
        // The start opened the estimate database of the data folder.
        SheetModule::CloseSheetDatabase();
    }

    QString writeHouse(const QString& name, int rooms)
    {
        SampleHouse::Build(rooms, 1, 1);
        EXPECT_EQ(FileIOModule::WriteDrawingFile(drawings + QLatin1Char('/') + name, false), 0);
        FileIOModule::InitDrawingData();
        return drawings + QLatin1Char('/') + name;
    }

    // The program started from the drawings folder, as from a shell there.
    int start(const QString& commandLine)
    {
        const QString prog = dir.path() + QStringLiteral("/prog");
        QDir().mkpath(prog);
        // A copy of the build's data folder: the start writes into it.
        const QString data = copyBuildDataFolder(dir.path() + QStringLiteral("/data"));
        platform::WritePrivateProfileString(kProgramTitle, QStringLiteral("DATA"), data,
                                            prog + QStringLiteral("/heimen.ini"));
        QDir::setCurrent(drawings);
        StartModule::StartOptions opt;
        opt.programFolder = prog;
        opt.show = false;
        const int code = StartModule::Main(commandLine, opt);
        if (VozurForm* f = VozurForm::existing())
            f->show();
        return code;
    }

    // The part of the program already running: opens `name`, optionally
    // keeps a window of its own open, then tells what it shows once a
    // message came or its caption changed.
    void playFirst(const QString& name, bool busy)
    {
        ASSERT_EQ(start(drawings + QLatin1Char('/') + name), -1);
        VozurForm* f = VozurForm::existing();
        ASSERT_NE(f, nullptr);
        if (busy)
            WaitForm::instance().show();
        const QString before = f->windowTitle();
        testchild::childSay(QStringLiteral("ready"));
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && f->windowTitle() == before && ui->msgBoxPrompts().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const QString& p : ui->msgBoxPrompts())
            testchild::childSay(QStringLiteral("prompt ") + p);
        testchild::childSay(QStringLiteral("rooms %1").arg(Drawlinks[1].Count));
        testchild::childSay(QStringLiteral("title ") + f->windowTitle());
    }

    void playSecond(const QString& commandLine)
    {
        const int code = start(commandLine);
        for (const QString& p : ui->msgBoxPrompts())
            testchild::childSay(QStringLiteral("prompt ") + p);
        testchild::childSay(QStringLiteral("window %1").arg(VozurForm::existing() ? 1 : 0));
        testchild::childSay(QStringLiteral("exit %1").arg(code));
    }

    // Runs the child's part when this process is one; true then.
    bool playChild()
    {
        const QString role = testchild::childRole();
        if (role.isEmpty())
            return false;
        drawings = qEnvironmentVariable(kDrawingsVar);
        const QStringList parts = role.split(u':');
        if (parts[0] == u"first")
            playFirst(parts.value(1), parts.value(2) == u"busy");
        else
            playSecond(parts.mid(1).join(u':'));
        return true;
    }

    testchild::Env childEnv() const
    {
        return {{kDrawingsVar, drawings}, {"XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR")}};
    }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QTemporaryDir dir;
    QString drawings;
    QString saved;
    QByteArray oldHome;
};

} // namespace

TEST_F(SecondStartTest, TheDrawingOfASecondStartOpensInTheRunningProgram)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    writeHouse(QStringLiteral("house.qsz"), 2);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz"), childEnv());
    ASSERT_TRUE(first.waitFor(QStringLiteral("ready")));

    // "vozur house.qsz" typed in the drawings folder: a name relative to a
    // folder the running program need not share.
    testchild::Child second;
    second.start(QStringLiteral("second:house.qsz"), childEnv());
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.said(), (QStringList{QStringLiteral("window 0"), QStringLiteral("exit 0")}));

    ASSERT_TRUE(first.waitFor(QStringLiteral("title ドミラ2010 - house.qsz"))) << first.said().join(u'\n').toStdString();
    EXPECT_EQ(first.said(), (QStringList{QStringLiteral("ready"), QStringLiteral("rooms 2"),
                                         QStringLiteral("title ドミラ2010 - house.qsz")}));
    EXPECT_TRUE(first.finish());
}

TEST_F(SecondStartTest, ARunningProgramAtWorkInAnotherWindowKeepsItsDrawingAndSaysWhy)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    writeHouse(QStringLiteral("house.qsz"), 2);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz:busy"), childEnv());
    ASSERT_TRUE(first.waitFor(QStringLiteral("ready")));

    testchild::Child second;
    second.start(QStringLiteral("second:house.qsz"), childEnv());
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.said(), (QStringList{QStringLiteral("window 0"), QStringLiteral("exit 0")}));

    ASSERT_TRUE(first.finish());
    EXPECT_EQ(first.said(), (QStringList{QStringLiteral("ready"),
                                         QStringLiteral("prompt 作業中のため図面読み込みはできません。"),
                                         QStringLiteral("rooms 3"), QStringLiteral("title ドミラ2010 - old.qsz")}));
}

TEST_F(SecondStartTest, ASecondStartWithoutADrawingIsRefused)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz"), childEnv());
    ASSERT_TRUE(first.waitFor(QStringLiteral("ready")));

    testchild::Child second;
    second.start(QStringLiteral("second:"), childEnv());
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.said(), (QStringList{QStringLiteral("prompt 複数の図面を起動することはできません。"),
                                          QStringLiteral("window 0"), QStringLiteral("exit 0")}));
    // The running program was only brought to the front: it waits out its
    // time with its drawing.
    first.kill();
}
