// A second start of the program while one runs, with two real processes: the
// drawing named on the second command line goes to the running program and
// opens there, unless that program is at work in another window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "support/data_copy.h"
#include "app/app_globals.h"
#include "app/start_module.h"
#include "plan/model/sheet_rows.h"
#include "app/vozur_form.h"
#include "app/wait_form.h"
#include "app/work_form.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "program/change_stamps.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/test_child.h"
#include "sample_house.h"
#include "platform/ui/menu.h"
#include "support/menu_input.h"
#include "support/user_input.h"

namespace {

constexpr char kDrawingsVar[] = "VOZUR_TEST_DRAWINGS";

const QString kSaveQuestion = QStringLiteral("現在の図面を保存しますか");
const QString kBusy = QStringLiteral("作業中のため図面読み込みはできません。");

// The message boxes shown for real, as the running program shows them, and
// recorded.
class ShownBoxes : public platform::RecordingUiHandler {
public:
    ShownBoxes() { gui.showHeadless = true; }
    int msgBox(const platform::MsgBoxRequest& req) override
    {
        RecordingUiHandler::msgBox(req);
        return gui.msgBox(req);
    }
    platform::GuiUiHandler gui;
};

// The message box in front, if one is.
QMessageBox* boxInFront() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Clicks the box's button of that text by position; why not when it cannot.
QString clickButton(QMessageBox& box, const QString& text)
{
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text)
            return userinput::click(b);
    return QStringLiteral("no button ") + text;
}

// Runs `step` every 20 ms while the program's loops run, until it says it
// is done or the time is up (then `timeUp`).
void everyTick(std::function<bool()> step, std::function<void()> timeUp, QDeadlineTimer deadline)
{
    QTimer::singleShot(20, [step, timeUp, deadline] {
        if (step())
            return;
        if (deadline.hasExpired())
            return timeUp();
        everyTick(step, timeUp, deadline);
    });
}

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

    // The running program quits a changed drawing; while its save question
    // is open the user starts "vozur other.qsz" (a second real start), then
    // answers the question with `answer`.
    void playQuitter(const QString& answer)
    {
        ASSERT_EQ(start(drawings + QStringLiteral("/old.qsz")), -1);
        VozurForm* f = VozurForm::existing();
        ASSERT_NE(f, nullptr);
        auto boxes = std::make_shared<ShownBoxes>();
        platform::ScopedUiHandler shown(boxes);
        // The drawing changed: two rooms where the file has three.
        SampleHouse::Build(2, 1, 1);
        CommonModule::BumpChangeStamp(StampTag::Room);
        f->DrawVozur();

        auto second = std::make_shared<testchild::Child>();
        auto log = std::make_shared<QStringList>();
        auto secondStarted = std::make_shared<bool>(false);
        auto settled = std::make_shared<QDeadlineTimer>(QDeadlineTimer::Forever);
        const testchild::Env env = childEnv();
        // What shows after the answer is read and closed, as the user would.
        // Watched from the answer on: the program may show it before the
        // menu command returns.
        auto told = std::make_shared<bool>(false);
        const auto watchAfterTheAnswer = [log, told] {
            everyTick(
                [log, told] {
                    if (QMessageBox* box = boxInFront()) {
                        *log << QStringLiteral("then ") + box->text();
                        clickButton(*box, QStringLiteral("OK"));
                        *told = true;
                    }
                    return false;
                },
                [] {}, QDeadlineTimer(60000));
        };
        everyTick(
            [=]() -> bool {
                QMessageBox* box = boxInFront();
                if (!*secondStarted) {
                    if (!box || box->text() != kSaveQuestion)
                        return false;
                    second->start(QStringLiteral("second:other.qsz"), env);
                    *secondStarted = true;
                    return false;
                }
                if (settled->isForever()) {
                    // The second start has handed its drawing over and ended;
                    // the running program gets a moment to take it.
                    if (second->waitFor(QStringLiteral("exit 0"), 0))
                        settled->setRemainingTime(700);
                    return false;
                }
                if (!settled->hasExpired())
                    return false;
                if (box && box->text() == kSaveQuestion && box->isVisible()) {
                    *log << QStringLiteral("question open");
                    watchAfterTheAnswer();
                    const QString why = clickButton(*box, answer);
                    if (!why.isEmpty())
                        *log << why;
                    return true;
                }
                // Whatever stands in its place is told and closed, so the
                // test goes on.
                *log << (box ? QStringLiteral("question covered by ") + box->text() : QStringLiteral("question gone"));
                if (box)
                    clickButton(*box, QStringLiteral("OK"));
                return false;
            },
            [log] {
                // Never left waiting: every box still open is closed.
                *log << QStringLiteral("no answer in time");
                for (int i = 0; i < 10; ++i)
                    QTimer::singleShot(100 * i, [] {
                        if (QMessageBox* box = boxInFront())
                            box->done(0);
                    });
            },
            QDeadlineTimer(150000));

        userinput::chooseMenuItem(f, f->mnu(QStringLiteral("mnuExit")).action());
        // A program kept open owes the refusal: it is waited for (a loaded
        // machine may take its time), an ended one gets a short look.
        const bool keptOpen = f->isLoaded();
        const QDeadlineTimer after(keptOpen ? 30000 : 1500);
        while (!after.hasExpired() && !(keptOpen && *told))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        second->finish(5000);
        for (const QString& line : *log)
            testchild::childSay(line);
        testchild::childSay(QStringLiteral("loaded %1").arg(f->isLoaded() ? 1 : 0));
        testchild::childSay(QStringLiteral("title ") + f->windowTitle());
        testchild::childSay(QStringLiteral("rooms %1").arg(Drawlinks[1].Count));
        testchild::childSay(QStringLiteral("prompts ") + boxes->msgBoxPrompts().join(u'|'));
        // The drawing's state is read; the test's end must not ask again.
        CommonModule::MarkSaved();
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
        else if (parts[0] == u"quitter")
            playQuitter(parts.value(1));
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

TEST_F(SecondStartTest, ADrawingHandedOverWhileTheQuitAsksToSaveLeavesTheQuestionToTheUser)
{
    if (playChild())
        return;
    const QString old = drawings + QStringLiteral("/old.qsz");
    const QString question = QStringLiteral("prompts ") + kSaveQuestion;
    const struct {
        const char* answer;
        QStringList said;   // the running program's account
        int roomsOnFile;
    } cases[] = {
        // Saved and ended: the changed drawing is on file, the handed-over
        // one was never opened.
        {"はい",
         {QStringLiteral("question open"), QStringLiteral("loaded 0"), QStringLiteral("title ドミラ2010 - old.qsz"),
          QStringLiteral("rooms 2"), question},
         2},
        // Ended without saving: the file is as it was.
        {"いいえ",
         {QStringLiteral("question open"), QStringLiteral("loaded 0"), QStringLiteral("title ドミラ2010 - old.qsz"),
          QStringLiteral("rooms 2"), question},
         3},
        // Kept open with the change; the refusal is told once the question
        // is answered.
        {"キャンセル",
         {QStringLiteral("question open"), QStringLiteral("then ") + kBusy, QStringLiteral("loaded 1"),
          QStringLiteral("title ドミラ2010 - old.qsz"), QStringLiteral("rooms 2"), question + u'|' + kBusy},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        writeHouse(QStringLiteral("old.qsz"), 3);
        writeHouse(QStringLiteral("other.qsz"), 1);
        testchild::Child first;
        first.start(QStringLiteral("quitter:") + QString::fromUtf8(c.answer), childEnv());
        EXPECT_TRUE(first.finish(180000)) << first.said().join(u'\n').toStdString();
        EXPECT_EQ(first.said(), c.said);
        ASSERT_EQ(FileIOModule::ReadDrawingFile(old, 0), -1);
        EXPECT_EQ(Drawlinks[1].Count, c.roomsOnFile);
        FileIOModule::InitDrawingData();
    }
}

TEST_F(SecondStartTest, AConversionStartRefusedByTheRunningProgramFailsAndWritesNothing)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    writeHouse(QStringLiteral("house.qsz"), 2);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz"), childEnv());
    ASSERT_TRUE(first.waitFor(QStringLiteral("ready")));

    for (const char* commandLine : {"-X house.qsz", "-j -X house.qsz", "-po2 house.qsz"}) {
        SCOPED_TRACE(commandLine);
        testchild::Child second;
        second.start(QStringLiteral("second:") + QString::fromUtf8(commandLine), childEnv());
        EXPECT_TRUE(second.finish());
        EXPECT_EQ(second.said(), (QStringList{QStringLiteral("prompt 複数の図面を起動することはできません。"),
                                              QStringLiteral("window 0"), QStringLiteral("exit 1")}));
        EXPECT_EQ(QDir(drawings).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("house.qsz"), QStringLiteral("old.qsz")}));
    }
    first.kill();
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
