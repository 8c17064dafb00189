/*
 * Drives undo, the backup file, the save question and paste through the plan window, with the real
 * undo record and file writer behind it, and then tests how child programs are run. A change
 * enters through inputRoom or a deletion. Until the next command starts, the undo item switches it
 * off and on again. Starting a command settles it: what is undone or deleted at that moment is
 * freed, and a changed drawing is written to the backup. The tests therefore call startCommand
 * before they look at the free chains or the backup. The store, the undo record and the change
 * stamps are global, so the fixture resets the record and the stamps around each test.
 */
#include "plan_window_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../plan/model/store_invariants.h"
#include "plan/model/backup.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/file_io.h"
#include "plan/model/kind_records.h"
#include "plan/model/undo.h"
#include "platform/io/folders.h"
#include "platform/io/safe_file.h"
#include "platform/sys/process.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"

namespace {

using Kind = platform::RecordingUiHandler::Kind;

// The window's drawing calls are recorded; the undo record and the drawing
// file are the real ones.
class RealStoreServices : public RecordingServices {
public:
    // Naming PlanServices in the call passes over the recording class, so these three do the real
    // work while the other services stay as RecordingServices has them.
    bool CanUndo() override { return PlanServices::CanUndo(); }
    bool ReadDrawingFile(const QString& path, bool show) override { return PlanServices::ReadDrawingFile(path, show); }
    int32_t WriteDrawingFile(const QString& path, bool keep) override { return PlanServices::WriteDrawingFile(path, keep); }
};

// Points the drawings folder at a temporary one, so that files written there vanish with the
// fixture.
class UndoWindowTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        setPlanServices(&real);
        UndoModule::DropRecord();
        savedFolder = gVozurFolder;
        gVozurFolder = drawings.path();
        // The drawing starts as saved and backed up, so a later -1 from IsModifiedSinceSave or
        // IsModifiedSinceBackup comes from the test's own change.
        CommonModule::ResetChangeStamps();
        CommonModule::MarkSaved();
        CommonModule::MarkBackedUp();
    }
    void TearDown() override
    {
        // The window is taken down while gVozurFolder still names the temporary folder; the user's
        // path comes back last.
        PlanWindowTest::TearDown();
        UndoModule::DropRecord();
        gVozurFolder = savedFolder;
    }
    // A room as the room command leaves it: drawn, recorded for undo.
    int16_t inputRoom(int32_t x)
    {
        // A square of 910 with its left edge at x: inputRoom(2000) covers 2000 to 2910, clear of
        // the one at 0.
        const int16_t n = add(1, ObjKind::Room, 0, {{x, 0}, {x + 910, 0}, {x + 910, 910}, {x, 910}});
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        // Comes after the room record is attached, so that the undo record takes in a complete
        // room.
        UndoModule::RecordNewAdded(n);
        form->DrawVozur();
        return n;
    }
    // The Edit menu opened and "直前の入力を取り消す" chosen.
    void undoFromMenu()
    {
        chooseItem("mnuUndo1");
    }
    // Which command starts is of no matter here; the start itself ends the chance to undo.
    void startCommand() { clickToolKey("kInputRoom"); }
    bool present(int16_t n, int16_t list)
    {
        // The chain ends at -1. For a node found in it the answer comes from IsKindOf, given the
        // node's own kind cut to its low five bits, so a node can be linked and still not count as
        // present. linked() below looks at the chain alone.
        for (int32_t m = Drawlinks[list].First; m != -1; m = gDrawNode[m].Next)
            if (m == n)
                return IsKindOf(gDrawNode[n], int16_t(gDrawNode[n].Kind & 0x1F));
        return false;
    }
    bool linked(int16_t n, int16_t list)
    {
        for (int32_t m = Drawlinks[list].First; m != -1; m = gDrawNode[m].Next)
            if (m == n)
                return true;
        return false;
    }
    QString backup() const { return CommonVozurModule::BackupPath(); }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so callers have to make sure that the file
        // is there before they rely on a comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    RealStoreServices real;
    QTemporaryDir drawings;
    QString savedFolder;
};

TEST_F(UndoWindowTest, UndoneRoomRedoneIsKeptWhenACommandStarts)
{
    const int16_t room = inputRoom(0);
    EXPECT_TRUE(form->button(QStringLiteral("kUndo")).Enabled());
    undoFromMenu();
    EXPECT_FALSE(present(room, 1));
    // With no command in between, the second choice of the same item brings the room back under
    // the same node number.
    undoFromMenu();
    EXPECT_TRUE(present(room, 1));
    startCommand();
    EXPECT_TRUE(present(room, 1));
    EXPECT_FALSE(form->button(QStringLiteral("kUndo")).Enabled());
    EXPECT_EQ(Drawlinks[1].Count, 1);
    EXPECT_TRUE(StoreIsConsistent());
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}

TEST_F(UndoWindowTest, UndoneRoomIsFreedWhenACommandStarts)
{
    const int16_t room = inputRoom(0);
    // Read before the room is freed; afterwards the free list of room records must begin with this
    // number.
    const int16_t rec = gDrawNode[room].RecIndex;
    clickToolKey("kUndo");
    startCommand();
    EXPECT_FALSE(linked(room, 1));
    EXPECT_TRUE(IsOnFreeChain(room));
    EXPECT_EQ(gRoomRecFree, rec);
    EXPECT_EQ(Drawlinks[1].Count, 0);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(UndoWindowTest, DeletedRoomAndWallComeBackUnselectedThenGoForGood)
{
    const int16_t room = inputRoom(0);
    const int16_t wall = add(7, ObjKind::Kabe, 0, {{0, 0}, {910, 0}});
    // Closes the undo step of the new room, so that the deletion below is the step that undo works
    // on.
    startCommand();
    clickToolKey("kSelect");
    for (int16_t n : {room, wall}) {
        // Being selected takes two things, the flag in Kind and an entry in the selection chain.
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }
    // The delete of the select command: list 1, then 2 to 10, 12 and 11.
    UndoModule::RecordDeleted(1, false);
    // False begins the record with list 1 and true adds the other lists to it. The whole deletion
    // is thus one step, and a single undo brings back the room of list 1 and the wall of list 7
    // together.
    for (int16_t l : {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11})
        UndoModule::RecordDeleted(l, true);
    form->DrawVozur();
    EXPECT_FALSE(present(room, 1));
    EXPECT_FALSE(present(wall, 7));

    undoFromMenu();
    // Compared with the bare kind, so the Selected flag must be gone as well.
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    EXPECT_EQ(gDrawNode[wall].Kind, ObjKind::Kabe);
    EXPECT_EQ(gSelectChain[1].Count + gSelectChain[7].Count, 0);
    undoFromMenu();
    EXPECT_FALSE(present(room, 1));
    startCommand();
    EXPECT_TRUE(IsOnFreeChain(room));
    EXPECT_TRUE(IsOnFreeChain(wall));
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(UndoWindowTest, CommandEndAfterAChangeLeavesABackupLikeABackupWrite)
{
    // Not in the folder the program was started from, nor in the drawings
    // folder: the backup is the user's own.
    const QString cwd = QDir::currentPath();
    // With the working folder and the drawings folder the same, one listing further down shows a
    // stray file written to either.
    ASSERT_TRUE(QDir::setCurrent(drawings.path()));
    startCommand();
    EXPECT_FALSE(QFile::exists(backup()));   // nothing changed yet
    inputRoom(0);
    startCommand();
    ASSERT_TRUE(QFile::exists(backup()));
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    EXPECT_FALSE(QFile::exists(CommonVozurModule::AutosavePath()));

    EXPECT_TRUE(QDir(drawings.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(backup().startsWith(platform::stateFolder() + u'/'));
    QDir::setCurrent(cwd);

    const QString direct = drawings.filePath(QStringLiteral("direct.qsz"));
    // 0 means written. The same store saved directly has to match the backup byte for byte, so the
    // backup is a full drawing file.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(direct, true), 0);
    EXPECT_EQ(contents(backup()), contents(direct));
}

TEST_F(UndoWindowTest, FailedBackupKeepsTheOldOneAndTriesAgain)
{
    inputRoom(0);
    startCommand();
    const QByteArray old = contents(backup());
    ASSERT_FALSE(old.isEmpty());
    // The disk fills up while the backup is written: the writer says so.
    inputRoom(2000);
    {
        // The write breaks off at half the size of the old backup, well before a drawing with one
        // room more is complete. The fault ends with the inner block.
        platform::SafeFileFault full(old.size() / 2);
        startCommand();
    }
    EXPECT_EQ(contents(backup()), old);
    // The change still counts as not backed up, and that is what makes the next command start
    // write again.
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), -1);
    EXPECT_EQ(ui->msgBoxPrompts().value(0),
              QStringLiteral("書き込みに失敗しました。\n") + vb::errorDescription(vb::ErrDiskFull) + QStringLiteral("\n「")
                  + CommonVozurModule::AutosavePath() + QStringLiteral("」"));
    // The message names the autosave path as the file that failed, while the backup keeps its old
    // bytes. The unfinished file must not stay behind.
    EXPECT_FALSE(QFile::exists(CommonVozurModule::AutosavePath()));
    // The next command end tries again, and with room it is written.
    startCommand();
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    EXPECT_NE(contents(backup()), old);
}

TEST_F(UndoWindowTest, NormalExitRemovesTheBackup)
{
    inputRoom(0);
    startCommand();
    ASSERT_TRUE(QFile::exists(backup()));
    // Marked as saved without writing a file, so that the exit has nothing to ask and the test
    // sees the removal of the backup alone.
    CommonModule::MarkSaved();
    chooseItem("mnuExit");
    EXPECT_FALSE(QFile::exists(backup()));
    EXPECT_EQ(ui->count(Kind::MsgBox), 0);
}

TEST_F(UndoWindowTest, SavePromptAsksOnlyForAChangedDrawing)
{
    // Without changes the answer is vbNo and no box appears, so a caller carries on as if the user
    // had declined to save.
    EXPECT_EQ(CommonVozurModule::AskSaveChanges(QStringLiteral("読み込む前に")), vb::vbNo);
    EXPECT_EQ(ui->count(Kind::MsgBox), 0);
    inputRoom(0);
    // The answer has to be waiting before the call, because the box is answered while
    // AskSaveChanges is still running.
    ui->pushMsgBoxAnswer(vb::vbCancel);
    EXPECT_EQ(CommonVozurModule::AskSaveChanges(QStringLiteral("読み込む前に")), vb::vbCancel);
    // The caller's words go in front of the fixed question; on exit, below, the question stands
    // without them.
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("読み込む前に現在の図面を保存しますか")});
    // Closing the window asks the same question; Cancel keeps the program.
    form->show();
    ui->pushMsgBoxAnswer(vb::vbCancel);
    chooseItem("mnuExit");
    EXPECT_TRUE(form->isLoaded());
    EXPECT_EQ(ui->msgBoxPrompts().last(), QStringLiteral("現在の図面を保存しますか"));
}

TEST_F(UndoWindowTest, SecondPasteIsUndoneAlone)
{
    VozurModule::ClearCopyBuffer();
    // Called directly to bring the Edit menu's items up to date; their enabled state is read
    // straight afterwards.
    form->OnMnuEditClick();
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuPaste")).Enabled());
    const int16_t room = inputRoom(0);
    startCommand();
    clickToolKey("kSelect");
    gDrawNode[room].Kind = int16_t(gDrawNode[room].Kind | KindFlag::Selected);
    CommonETCModule::AddToSelection(room);
    form->OnMnuEditClick();
    ASSERT_TRUE(form->mnu(QStringLiteral("mnuCopy2")).Enabled());
    chooseItem("mnuCopy2");
    form->OnMnuEditClick();
    ASSERT_TRUE(form->mnu(QStringLiteral("mnuPaste")).Enabled());

    chooseItem("mnuPaste");
    // A new object goes to the head of its list, so First names the room just pasted.
    const int16_t first = Drawlinks[1].First;
    EXPECT_EQ(gSelectChain[1].First, first);   // the paste is selected, the source not
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    chooseItem("mnuPaste");
    const int16_t second = Drawlinks[1].First;
    ASSERT_NE(first, second);
    EXPECT_EQ(Drawlinks[1].Count, 3);

    // Takes back the second paste alone: the source and the first paste stay, and the undone room
    // leaves the selection too. The next command start frees it, and the count drops from 3 to 2.
    undoFromMenu();
    EXPECT_TRUE(present(room, 1));
    EXPECT_TRUE(present(first, 1));
    EXPECT_FALSE(present(second, 1));
    EXPECT_EQ(gSelectChain[1].Count, 0);
    startCommand();
    EXPECT_EQ(Drawlinks[1].Count, 2);
    EXPECT_TRUE(StoreIsConsistent());
    VozurModule::ClearCopyBuffer();
}

TEST(RunAndWait, WaitsForTheProgramAndReportsAMissingOne)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("done"));
    // The shell sleeps before it makes the file, so a call that returned early would find no mark.
    CommonVozurModule::RunAndWait(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("sleep 0.2; touch '%1'").arg(mark)});
    EXPECT_TRUE(QFile::exists(mark));   // returned only after the end
    CommonVozurModule::RunAndWait(QStringLiteral("/bin/true"), {});
    // A program given by its bare name is found, and its exit code 3 raises no message; a program
    // that is missing does.
    CommonVozurModule::RunAndWait(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    CommonVozurModule::RunAndWait(QStringLiteral("/no/such/compress"), {QStringLiteral("a b")});
    // The message joins the program and its arguments with blanks and adds no quotes, so the
    // single argument "a b" looks like two.
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("プログラム/no/such/compress a bが見つかりません。")});
}

TEST(ChildProcess, EmptySlotAnswersFalseAndAnEndedChildIsClosed)
{
    EXPECT_EQ(CommonVozurModule::IsChildProcessRunning(), 0);
    CommonVozurModule::CheckChildProcess();
    auto p = std::make_unique<platform::Process>();
    ASSERT_TRUE(p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2")}));
    CommonVozurModule::SetChildProcess(std::move(p));
    // Asked while the child is still in its 0.2 seconds of sleep; -1 is the true value here.
    EXPECT_EQ(CommonVozurModule::IsChildProcessRunning(), -1);
    // The child was running a moment ago and the next query must already answer 0, so this call
    // may not return while the child still holds the slot.
    CommonVozurModule::CheckChildProcess();
    EXPECT_EQ(CommonVozurModule::IsChildProcessRunning(), 0);
    EXPECT_EQ(CommonVozurModule::gChildRunning, 0);
}

} // namespace
