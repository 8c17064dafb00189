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
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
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
    // With `stay` it then serves on until the test leaves the stop file.
    void playFirst(const QString& name, bool busy, bool stay)
    {
        ASSERT_EQ(start(drawings + QLatin1Char('/') + name), -1);
        VozurForm* f = VozurForm::existing();
        ASSERT_NE(f, nullptr);
        if (busy)
            WaitForm::instance().show();
        const QString before = f->windowTitle();
        testchild::childSay(QStringLiteral("ready"));
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && f->windowTitle() == before && ui->msgBoxPrompts().isEmpty()
               && !QFileInfo::exists(stopFile()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        for (const QString& p : ui->msgBoxPrompts())
            testchild::childSay(QStringLiteral("prompt ") + p);
        testchild::childSay(QStringLiteral("rooms %1").arg(Drawlinks[1].Count));
        testchild::childSay(QStringLiteral("title ") + f->windowTitle());
        const QDeadlineTimer serve(stay ? 300000 : 0);
        while (!serve.hasExpired() && !QFileInfo::exists(stopFile()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QString stopFile() const { return drawings + QStringLiteral("/stop"); }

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

    // The running program, on old.qsz (changed to two rooms when `changed`),
    // is handed `file` by a second real start. Whatever box that brings up
    // is answered with `answer` only after the second start has ended and
    // its end has reached this side (the ended start frees its socket while
    // the box is open); every box after it is closed with OK. The program
    // then tells what it shows, and that it still runs.
    void playReceiver(const QString& file, const QString& answer, bool changed)
    {
        ASSERT_EQ(start(drawings + QStringLiteral("/old.qsz")), -1);
        VozurForm* f = VozurForm::existing();
        ASSERT_NE(f, nullptr);
        auto boxes = std::make_shared<ShownBoxes>();
        platform::ScopedUiHandler shown(boxes);
        if (changed) {
            SampleHouse::Build(2, 1, 1);
            CommonModule::BumpChangeStamp(StampTag::Room);
            f->DrawVozur();
        }
        auto second = std::make_shared<testchild::Child>();
        auto log = std::make_shared<QStringList>();
        auto answered = std::make_shared<bool>(false);
        auto settled = std::make_shared<QDeadlineTimer>(QDeadlineTimer::Forever);
        everyTick(
            [=]() -> bool {
                QMessageBox* box = boxInFront();
                if (!*answered) {
                    if (!box)
                        return false;
                    if (settled->isForever()) {
                        // Its process has ended, not only said so.
                        if (second->waitFor(QStringLiteral("exit 0"), 0) && !second->running())
                            settled->setRemainingTime(700);
                        return false;
                    }
                    if (!settled->hasExpired())
                        return false;
                    *log << QStringLiteral("asked ") + box->text();
                    const QString why = clickButton(*box, answer);
                    if (!why.isEmpty())
                        *log << why;
                    *answered = true;
                    return false;
                }
                if (box) {
                    *log << QStringLiteral("then ") + box->text();
                    clickButton(*box, QStringLiteral("OK"));
                }
                return false;
            },
            [] {}, QDeadlineTimer(120000));
        second->start(QStringLiteral("second:") + file, childEnv());
        const QDeadlineTimer deadline(90000);
        while (!deadline.hasExpired() && !*answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // What follows the answer (a save, an open, a further box) runs on.
        const QDeadlineTimer after(2000);
        while (!after.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!*answered)
            testchild::childSay(QStringLiteral("no answer: the second start said ") + second->said().join(u'|')
                                + (second->running() ? QStringLiteral(" and runs") : QStringLiteral(" and ended")));
        for (const QString& line : *log)
            testchild::childSay(line);
        testchild::childSay(QStringLiteral("running"));
        testchild::childSay(QStringLiteral("title ") + f->windowTitle());
        testchild::childSay(QStringLiteral("rooms %1").arg(Drawlinks[1].Count));
        testchild::childSay(QStringLiteral("changed %1").arg(CommonModule::IsModifiedSinceSave() ? 1 : 0));
        for (const QString& p : boxes->msgBoxPrompts())
            testchild::childSay(QStringLiteral("prompt ") + QString(p).replace(u'\n', u' '));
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
            playFirst(parts.value(1), parts.mid(2).contains(u"busy"), parts.mid(2).contains(u"stay"));
        else if (parts[0] == u"quitter")
            playQuitter(parts.value(1));
        else if (parts[0] == u"receiver")
            playReceiver(parts.value(1), parts.value(2), parts.value(3) == u"changed");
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

TEST_F(SecondStartTest, AHandOverAnsweredAfterTheSecondStartEndedKeepsTheProgramAndTheDrawingAsAnswered)
{
    if (playChild())
        return;
    const QString old = drawings + QStringLiteral("/old.qsz");
    const QString question = QStringLiteral("asked 読み込む前に") + kSaveQuestion;
    QFile text(drawings + QStringLiteral("/memo.qsz"));
    const QByteArray memo = "room list\n1F: LDK 16\n";
    const struct {
        const char* file;
        const char* answer;
        bool changed;
        QString shown;       // the box's text, from its start
        QString title;       // the drawing the program shows after
        int rooms;           // its rooms
        int changedAfter;    // whether it is still unsaved
        int roomsOnFile;     // old.qsz on disk
    } cases[] = {
        // Saved, then the other drawing opens.
        {"other.qsz", "はい", true, question, QStringLiteral("other.qsz"), 1, 0, 2},
        // Not saved: the other drawing opens, old.qsz is as it was.
        {"other.qsz", "いいえ", true, question, QStringLiteral("other.qsz"), 1, 0, 3},
        // Kept: the change stays on screen, unsaved.
        {"other.qsz", "キャンセル", true, question, QStringLiteral("old.qsz"), 2, 1, 3},
        // A file that is no drawing is named, and the drawing stays.
        {"empty.qsz", "OK", false, QStringLiteral("asked "), QStringLiteral("old.qsz"), 3, 0, 3},
        {"memo.qsz", "OK", false, QStringLiteral("asked "), QStringLiteral("old.qsz"), 3, 0, 3},
        // Not saved, and the file then read is no drawing: the change stays.
        {"memo.qsz", "いいえ", true, question, QStringLiteral("old.qsz"), 2, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.answer);
        writeHouse(QStringLiteral("old.qsz"), 3);
        writeHouse(QStringLiteral("other.qsz"), 1);
        QFile(drawings + QStringLiteral("/empty.qsz")).open(QIODevice::WriteOnly | QIODevice::Truncate);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(memo);
        text.close();

        testchild::Child first;
        first.start(QStringLiteral("receiver:%1:%2:%3")
                        .arg(QString::fromUtf8(c.file), QString::fromUtf8(c.answer),
                             c.changed ? QStringLiteral("changed") : QStringLiteral("saved")),
                    childEnv(), {}, testchild::freedMemoryScribbled());
        // A program taken down by the answer ends abnormally, saying less.
        EXPECT_TRUE(first.finish(180000)) << first.said().join(u'\n').toStdString();
        const QStringList said = first.said();
        EXPECT_TRUE(said.value(0).startsWith(c.shown)) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("running"))) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("title ドミラ2010 - ") + c.title)) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("rooms %1").arg(c.rooms))) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("changed %1").arg(c.changedAfter))) << said.join(u'\n').toStdString();
        // A file that is no drawing is named with the reason, once.
        const QByteArray file(c.file);
        const QString why = file == "empty.qsz" ? QStringLiteral("ファイルが空です")
                            : file == "memo.qsz" ? QStringLiteral("図面ファイルではありません")
                                                 : QString();
        const QStringList boxes = said.filter(QRegularExpression(QStringLiteral("^(asked|then) ")));
        EXPECT_EQ(boxes.size(), why.isEmpty() ? 1 : c.changed ? 2 : 1) << said.join(u'\n').toStdString();
        if (!why.isEmpty()) {
            const QStringList prompts = said.filter(QRegularExpression(QStringLiteral("^prompt ")));
            EXPECT_TRUE(prompts.value(prompts.size() - 1).contains(why)) << said.join(u'\n').toStdString();
            EXPECT_TRUE(prompts.value(prompts.size() - 1).contains(QString::fromUtf8(file)))
                << said.join(u'\n').toStdString();
        }

        ASSERT_EQ(FileIOModule::ReadDrawingFile(old, 0), -1);
        EXPECT_EQ(Drawlinks[1].Count, c.roomsOnFile);
        FileIOModule::InitDrawingData();
        EXPECT_EQ(QFileInfo(drawings + QStringLiteral("/empty.qsz")).size(), 0);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.readAll(), memo);
        text.close();
    }
}

TEST_F(SecondStartTest, AConversionStartRefusedByTheRunningProgramFailsAndWritesNothing)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    writeHouse(QStringLiteral("house.qsz"), 2);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz:stay"), childEnv());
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
        // The refusal came from a first program that still runs: a second
        // start never works alone while the first holds the name.
        ASSERT_TRUE(first.running()) << first.said().join(u'\n').toStdString();
    }
    QFile(stopFile()).open(QIODevice::WriteOnly);
    EXPECT_TRUE(first.finish());
}

TEST_F(SecondStartTest, ASecondStartWithoutADrawingIsRefused)
{
    if (playChild())
        return;
    writeHouse(QStringLiteral("old.qsz"), 3);
    testchild::Child first;
    first.start(QStringLiteral("first:old.qsz:stay"), childEnv());
    ASSERT_TRUE(first.waitFor(QStringLiteral("ready")));

    testchild::Child second;
    second.start(QStringLiteral("second:"), childEnv());
    ASSERT_TRUE(second.finish());
    EXPECT_EQ(second.said(), (QStringList{QStringLiteral("prompt 複数の図面を起動することはできません。"),
                                          QStringLiteral("window 0"), QStringLiteral("exit 0")}));
    // The running program was only brought to the front: it runs on with its
    // drawing.
    EXPECT_TRUE(first.running());
    QFile(stopFile()).open(QIODevice::WriteOnly);
    EXPECT_TRUE(first.finish());
    EXPECT_TRUE(first.said().contains(QStringLiteral("title ドミラ2010 - old.qsz"))) << first.said().join(u'\n').toStdString();
}
