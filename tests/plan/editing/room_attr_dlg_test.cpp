// The room attribute settings dialog as the user meets it: opened over the
// plan window on a private estimate database, driven with the mouse and the
// keyboard, then the database, heimen.ini and the room palette checked.
#include "palette_fixture.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "plan/editing/room_attr_dlg.h"
#include "app/palettes/room_palette.h"
#include "plan/model/user_settings.h"
#include "platform/io/ini.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/menu.h"
#include "support/control_input.h"
#include "support/drag_input.h"
#include "support/focus_input.h"
#include "support/item_input.h"
#include "support/key_input.h"
#include "support/user_input.h"

namespace {
using Kind = platform::RecordingUiHandler::Kind;

// The letter takes two bytes in Shift_JIS, the way the room name limit counts, so fullWidth(25) is
// exactly 50 bytes and fullWidth(26) is 52.
QString fullWidth(int n) { return QString(n, QChar(0x3042)); }   // あ...
// One byte a letter, so here the length in characters equals the length in bytes.
QString halfWidth(int n) { return QString(n, QLatin1Char('a')); }
} // namespace

// Each test works on its own copy of the database with a small known room list. The dialog is
// driven inside its modal loop, and its results are read back from the database file and not from
// the dialog's variables.
class RoomAttrDlgTest : public PaletteTest {
protected:
    // The base class goes first: it creates the database and sets gMasterDBPath, which the sql
    // calls below write to.
    void SetUp() override
    {
        PaletteTest::SetUp();
        savedDataFolder = gDataFolder;
        // The data folder points at the temporary folder, so the dialog looks for heimen.ini there
        // and finds none unless a test puts one in.
        gDataFolder = dir.path();
        gBihinDef.erase();
        // The dialog on the first eleven kinds of the shipped list, without
        // sheets: what a new entry gets is then plain to see.
        sql(QStringLiteral("DELETE FROM \"部屋リスト\" WHERE \"部屋ID\" > 11"));
        sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"デフォルト\" = NULL"));
        // With both sheet tables empty, the first sheet a test adds gets id 1, and every row
        // counted later was made by the test itself.
        sql(QStringLiteral("DELETE FROM \"部屋マスタ\""));
        sql(QStringLiteral("DELETE FROM \"積算部屋マスタ\""));
    }
    void TearDown() override
    {
        // A dialog left by a failed test is released first. Its release drops the Temp tables, and
        // for that gMasterDBPath must still name the database; the base class clears it.
        if (HeyaZokuseiDlg::existing())
            closeDialog();
        gBihinDef.erase();
        gDataFolder = savedDataFolder;
        PaletteTest::TearDown();
    }

    // Chooses 部屋属性 through the menu bar and runs `body` while the dialog
    // waits in its modal loop, as the user meets it; a dialog the body left
    // up is closed by its close box, so the menu's click returns. The timer
    // ends with the call, so a dialog that never opens leaves nothing behind.
    void withDialog(const std::function<void(HeyaZokuseiDlg&)>& body)
    {
        // The menu click below does not return while the dialog is up, so the body is run by a
        // timer that fires inside the dialog's own event loop. The locals captured by reference
        // stay alive because this function waits for the click to return.
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The QPointer turns null if the body causes the dialog to be deleted, so the test
            // after the body does not touch a dead object.
            QPointer<HeyaZokuseiDlg> d = HeyaZokuseiDlg::existing();
            // Existing or even visible is not enough: until the modal loop runs, closing the
            // dialog would not end it as it does for the user. Otherwise the timer tries again 10
            // ms later.
            if (!d || !d->isVisible() || !d->inModalLoop())
                return;
            // Stopped before the body, because the body handles events itself and a further tick
            // would start it a second time.
            poll.stop();
            ran = true;
            body(*d);
            if (d && d->isVisible())
                d->close();
        });
        // Started before the menu is chosen; after that call it would be too late, as the dialog
        // would already be waiting.
        poll.start();
        chooseItem("mnuHeyaZokusei");
        poll.stop();
        EXPECT_TRUE(ran) << "部屋属性 opened no modal dialog";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Releases the dialog object, as the menu handler does after it closed.
    static void closeDialog()
    {
        // Unloading may leave the widget's deletion queued, so the queue is emptied here and
        // existing() and the database are settled for what follows.
        HeyaZokuseiDlg::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void tab(HeyaZokuseiDlg& d, int i)
    {
        // Pages are numbered from 1, as in TabStrip1->Tabs(1), but the tab bar counts from 0:
        // tab(d, 2) clicks the tab at index 1.
        QTabBar* bar = d.TabStrip1->tabBar();
        EXPECT_EQ(userinput::click(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i - 1).center()).toStdString(), "");
    }
    // A cell made current: clicked, scrolled into view first as the user
    // scrolls to it. A press on the one selected row starts its drag
    // instead, so there the arrow keys go along the row.
    static void clickCell(QTableWidget* g, int row, int column)
    {
        // The click goes to a point in the viewport, so the cell has to be scrolled into view
        // before rowPoint is worked out.
        g->scrollToItem(g->item(row, column));
        EXPECT_EQ(userinput::click(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, row, column)), QString());
        EXPECT_EQ(userinput::bringToFront(g), QString());
        ASSERT_EQ(g->currentRow(), row);
        // If the click moved the row but not the column, the arrows cover the rest: from column 1
        // to column 9 takes eight presses of Right. The loop makes at most columnCount() steps, so
        // a column that cannot be reached ends in the assertion and not in an endless loop.
        for (int i = 0; i < g->columnCount() && g->currentColumn() != column; ++i)
            EXPECT_EQ(userinput::keyTo(g, g->currentColumn() < column ? Qt::Key_Right : Qt::Key_Left), QString());
        ASSERT_EQ(g->currentColumn(), column);
    }
    // Types a cell's text the way the user does: a click on it, F2, the text,
    // Enter. Text beyond the keyboard's comes whole, as the input method gives it.
    static void editCell(QTableWidget* g, int row, int column, const QString& text)
    {
        // The cell must be current before F2, because F2 opens the editor on the current cell.
        clickCell(g, row, column);
        EXPECT_EQ(userinput::keyTo(g, Qt::Key_F2), QString());
        // The table creates its editor as a child of the viewport when editing starts. None found
        // means the cell did not go into editing.
        QLineEdit* ed = g->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr);
        // True only if every character is printable ASCII, 32 to 126. An empty text passes too and
        // goes through typeOver, which leaves the cell empty; あ or a half-width katakana sends the
        // text down the other path.
        bool keys = true;
        for (const QChar c : text)
            keys = keys && c.unicode() >= 32 && c.unicode() <= 126;
        if (keys)
            EXPECT_EQ(userinput::typeOver(ed, text), QString());
        else
            ed->setText(text);
        // Enter is what hands the text to the dialog, so messages and database changes are
        // complete when this helper returns.
        EXPECT_EQ(userinput::keyTo(ed, Qt::Key_Return), QString());
        QCoreApplication::processEvents();
        // Without this the closed editor could still be a child of the viewport, and the next
        // editCell might find it instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed editor
    }
    // A click on a check box or option button: on its box, where it reacts.
    static void clickBox(QWidget* w) { EXPECT_EQ(userinput::click(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2)).toStdString(), ""); }
    // Returns viewport coordinates, so clicks and drags must be sent to g->viewport() and not to
    // the table. Column 1 is the room name in both grids of the dialog.
    static QPoint rowPoint(QTableWidget* g, int row, int column = 1)
    {
        return g->visualRect(g->model()->index(row, column)).center();
    }
    // Opens the database file afresh for every read, so a test sees what has really been written
    // to it and not what the dialog merely shows.
    QVariant scalar(const QString& statement, const QVariantList& params = {})
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("room-attr-test-read")));
        return db.scalar(statement, params);
    }
    // The name goes into double quotes as an SQL identifier. It works for the Temp tables as well
    // as the permanent ones.
    qlonglong count(const QString& table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
    }
    // name -> DispCode of a table, in DispCode order
    QStringList order(const QString& table)
    {
        // Numbers are part of the result, for example 洋室=1, so a comparison notices gaps and wrong
        // numbers as well as a wrong sequence.
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("room-attr-test-read")));
        QStringList out;
        db.forEach(QStringLiteral("SELECT \"部屋名\", \"DispCode\" FROM \"%1\" ORDER BY \"DispCode\"").arg(table), {},
                   [&](const QVariantList& r) {
                       out << r[0].toString() + QLatin1Char('=') + r[1].toString();
                       return true;
                   });
        return out;
    }
    // Keeps the first five entries (洋室 ... 洗面所, numbered 1 to 5).
    void fiveEntries() { sql(QStringLiteral("DELETE FROM \"部屋リスト\" WHERE \"部屋ID\" > 5")); }

    QString savedDataFolder;
};

// ---- opening, closing and the working copies ---------------------------------------

TEST_F(RoomAttrDlgTest, MenuItemOpensTheModalDialogAndReleasingItDropsTheWorkingCopies)
{
    // While the dialog is open, its edits go to Temp tables in the same database. This test
    // follows them from the copy at opening to their removal when the dialog is released.
    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("部屋属性設定"));
        EXPECT_EQ(d.TabStrip1->TabCount(), 4);
        EXPECT_EQ(d.TabStrip1->Tabs(1).Caption(), QStringLiteral("部屋属性"));
        EXPECT_EQ(d.TabStrip1->Tabs(4).Caption(), QStringLiteral("備品設定"));
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_EQ(d.List1->ListCount(), 11);
        EXPECT_EQ(d.List1->ListIndex(), 0);
        EXPECT_EQ(d.RowBound(), 11);
        EXPECT_EQ(d.roomMeiDsp[2]->Caption(), QStringLiteral("㎡を表示"));
        EXPECT_EQ(count(QStringLiteral("Temp部屋リスト")), 11);
        // Waits until the dialog receives keys; an Escape sent earlier could go elsewhere and
        // leave the dialog open.
        EXPECT_EQ(userinput::waitForKeys(&d), QString());
        EXPECT_WINDOW_KEY(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(HeyaZokuseiDlg::existing(), nullptr);
    // The query gives no row when the table is gone, and scalar then returns an invalid value. The
    // check stands after withDialog because it is the release of the dialog, not the Escape, that
    // must have taken place.
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'Temp部屋リスト'")).isValid());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'Temp部屋タイプ'")).isValid());
}

TEST_F(RoomAttrDlgTest, LeftOverWorkingCopyIsMadeAfreshAtOpening)
{
    // The leftover has the name of the working copy but a single column x and one row. Reusing it
    // would fail or list one entry, so the 11 entries below prove it was replaced.
    sql(QStringLiteral("CREATE TABLE \"Temp部屋リスト\" (x INTEGER)"));
    sql(QStringLiteral("INSERT INTO \"Temp部屋リスト\" VALUES (1)"));
    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_EQ(d.List1->ListCount(), 11);
        EXPECT_EQ(count(QStringLiteral("Temp部屋リスト")), 11);
    });
}

TEST_F(RoomAttrDlgTest, AddedEntryAndItsSheetGoWhenCancelled)
{
    const qlonglong parts = count(QStringLiteral("部位マスタ部屋"));
    // Guards the comparisons below: with no parts at all, "one estimate row per part" would hold
    // with nothing written.
    ASSERT_GT(parts, 0);
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        ASSERT_TRUE(d.Frame1[1]->isVisible());
        EXPECT_USER_CLICK(d.cmdAdd);
        EXPECT_TRUE(d.cmdApply->isEnabled());
        ASSERT_EQ(d.DBGrid2->rowCount(), 12);
        EXPECT_EQ(d.DBGrid2->item(11, 1)->text(), QStringLiteral("新規部屋リスト"));
        // Rows count from 0, so 11 is the twelfth row: the new entry is put at the end and made
        // current.
        EXPECT_EQ(d.DBGrid2->currentRow(), 11);
        EXPECT_EQ(d.RowBound(), 12);
        // The new sheet exists at once, with one estimate row per part.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"シート属性\" FROM \"部屋マスタ\" WHERE \"シートID\" = 1")).toInt(), 12);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), parts);
        // The entry points to its sheet by id. The sheet table was emptied in SetUp, so the new
        // sheet is number 1.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 12")).toInt(), 1);
        // The low four bits of the flag hold the type code. 112 is 0x70, so 112 & 15 is 0: a new
        // entry starts with type 0, 居室.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグ\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 12")).toInt(), 112);

        // The sheet and its estimate rows were written to the permanent tables at once, so Cancel
        // has to delete them again and not just drop the working copy.
        EXPECT_USER_CLICK(d.cmdCancel);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(count(QStringLiteral("部屋リスト")), 11);
        EXPECT_EQ(count(QStringLiteral("部屋マスタ")), 0);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), 0);
    });
}

TEST_F(RoomAttrDlgTest, ApplyKeepsTheFirstAddedEntryWhileCancelTakesOutTheSecond)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        EXPECT_USER_CLICK(d.cmdAdd);
        EXPECT_USER_CLICK(d.cmdApply);
        // The button greys out once everything is stored. The next Add starts a new set of
        // changes, and Cancel goes back no further than this point.
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_EQ(count(QStringLiteral("部屋リスト")), 12);
        EXPECT_USER_CLICK(d.cmdAdd);
        EXPECT_EQ(d.DBGrid2->rowCount(), 13);
        EXPECT_USER_CLICK(d.cmdCancel);
        // Twelve, not thirteen: the applied entry 12 stays, and the second one with its sheet is
        // taken out.
        EXPECT_EQ(count(QStringLiteral("部屋リスト")), 12);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"部屋名\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 12")).toString(),
                  QStringLiteral("新規部屋リスト"));
        EXPECT_EQ(count(QStringLiteral("部屋マスタ")), 1);
        // The remaining sheet has id 1, so it belongs to the applied entry. Removing the wrong one
        // of the two would leave the same count.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"シートID\" FROM \"部屋マスタ\"")).toInt(), 1);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), count(QStringLiteral("部位マスタ部屋")));
    });
}

TEST_F(RoomAttrDlgTest, DeletedEntryKeepsItsRowWhenCancelledAndLosesItsSheetsOnOK)
{
    // Sheet 7 belongs to entry 2, 和室, and gets two estimate rows. These are the 1 and the 2
    // counted at the end of each round.
    sql(QStringLiteral("INSERT INTO \"部屋マスタ\" VALUES (7, '和室仕上', 2, 1)"));
    sql(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\") VALUES (7, 1), (7, 2)"));
    // The cancelled round comes first because it must leave everything in place; the confirmed
    // round then works on the same untouched data.
    for (bool confirm : {false, true}) {
        withDialog([&](HeyaZokuseiDlg& d) {
            tab(d, 2);
            EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(d.DBGrid2, 1)).toStdString(), "");
            ASSERT_TRUE(d.cmdDelete->isEnabled());
            // The answer is queued before the click, because the question is asked while the click
            // is being handled.
            ui->pushMsgBoxAnswer(vb::vbYes);
            EXPECT_USER_CLICK(d.cmdDelete);
            ASSERT_EQ(ui->msgBoxPrompts().value(0), QStringLiteral("「和室」を削除しますか？"));
            EXPECT_EQ(ui->calls.back().msgBox.buttons, vb::vbYesNo | vb::vbExclamation);
            // Cleared so that in the second round the first prompt is again the one just asked.
            ui->calls.clear();
            EXPECT_EQ(d.DBGrid2->rowCount(), 10);
            EXPECT_EQ(count(QStringLiteral("部屋マスタ")), 1) << "sheets go only at the commit";
            EXPECT_USER_CLICK(confirm ? d.cmdOK : d.cmdCancel);
        });
        EXPECT_EQ(count(QStringLiteral("部屋リスト")), confirm ? 10 : 11);
        EXPECT_EQ(count(QStringLiteral("部屋マスタ")), confirm ? 0 : 1);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), confirm ? 0 : 2);
    }
}

TEST_F(RoomAttrDlgTest, EntryAddedAfterDeletingTheHighestIdKeepsItsSheetAtTheCommit)
{
    // A deleted entry's sheets are removed at the commit, while a new entry's sheet is written
    // straight away. If the new entry took over the deleted id 11, its own sheet could go with the
    // old ones.
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        d.DBGrid2->scrollToItem(d.DBGrid2->item(10, 1));   // as the user scrolls to it
        EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(d.DBGrid2, 10)).toStdString(), "");   // バルコニー, id 11
        ui->pushMsgBoxAnswer(vb::vbYes);
        EXPECT_USER_CLICK(d.cmdDelete);
        EXPECT_USER_CLICK(d.cmdAdd);
        const int newId = scalar(QStringLiteral("SELECT MAX(\"部屋ID\") FROM \"Temp部屋リスト\"")).toInt();
        EXPECT_GT(newId, 11) << "a deleted id is not given again";
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_EQ(count(QStringLiteral("部屋マスタ")), 1);
        // The single sheet left must carry the new entry's id, so it is the new entry's sheet that
        // came through the commit.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"シート属性\" FROM \"部屋マスタ\"")).toInt(), newId);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), count(QStringLiteral("部位マスタ部屋")));
    });
}

TEST_F(RoomAttrDlgTest, AddingToAnEmptyListGivesIdOneAndNumberOne)
{
    sql(QStringLiteral("DELETE FROM \"部屋リスト\""));
    withDialog([&](HeyaZokuseiDlg& d) {
        // With no entries RowBound is 1 and not 0, and the add takes it to 2, while the entry
        // itself gets number 1 as the last check shows.
        EXPECT_EQ(d.RowBound(), 1);
        tab(d, 2);
        EXPECT_USER_CLICK(d.cmdAdd);
        EXPECT_EQ(d.RowBound(), 2);
        EXPECT_USER_CLICK(d.cmdOK);
        // Id and display number are joined in the query, so one comparison covers both and also
        // needs neither to be null.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"部屋ID\" || '/' || \"DispCode\" FROM \"部屋リスト\"")).toString(),
                  QStringLiteral("1/1"));
    });
}

TEST_F(RoomAttrDlgTest, OkWithoutEditRewritesBothTablesWithTheirValues)
{
    // A stale flag is refreshed from its type's columns.
    sql(QStringLiteral("UPDATE \"部屋タイプ\" SET \"Flag\" = 0 WHERE \"タイプコード\" = 14"));
    // 14 is the bare type code without the upper bits. The commit must keep the type and restore
    // the rest from the type's columns: 112 + 14 = 126.
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"フラグ\" = 14 WHERE \"部屋ID\" = 4"));
    const QStringList before = order(QStringLiteral("部屋リスト"));
    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_FALSE(d.isVisible());
        // A commit rewrites the whole list, so names and display numbers are compared to show that
        // the rewriting alone changes nothing.
        EXPECT_EQ(order(QStringLiteral("部屋リスト")), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"Flag\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 14")).toInt(), 126);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグ\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 4")).toInt(), 126);
        // Type 1 was not touched and must come out of the same calculation with its value: 913 is
        // 0x391, whose low four bits are the code 1.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"Flag\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 1")).toInt(), 913);
    });
}

TEST_F(RoomAttrDlgTest, FailingCommitShowsTheDatabaseErrorLeavesBothTablesAndKeepsTheDialog)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 3);
        EXPECT_EQ(userinput::clickRow(d.DBList1, 0), QString());
        clickBox(d.CheckFlag[3]);   // 床なし of 居室
        // Ticking the box writes to the working copy at once, with true stored as -1. This makes
        // sure there is a type change waiting when the commit fails.
        ASSERT_EQ(scalar(QStringLiteral("SELECT \"床なし\" FROM \"Temp部屋タイプ\" WHERE \"タイプコード\" = 0")).toInt(), -1);
        // A second 洋室 with the same id: the rewrite of the room list must fail.
        sql(QStringLiteral("INSERT INTO \"Temp部屋リスト\" (\"部屋ID\", \"部屋名\") VALUES (1, '重複')"));
        const QStringList before = order(QStringLiteral("部屋リスト"));
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_TRUE(d.isVisible());
        // One failure, one message. Its text comes from the database, so the next line asks only
        // that there is one.
        ASSERT_EQ(ui->count(Kind::MsgBox), 1);
        EXPECT_FALSE(ui->msgBoxPrompts()[0].isEmpty());
        EXPECT_EQ(ui->calls[0].msgBox.title, gAppTitle + QStringLiteral(" 注意"));
        EXPECT_EQ(order(QStringLiteral("部屋リスト")), before);
        // The room list is what fails, yet the type table must be unchanged too: the commit covers
        // both tables or neither. 112 and 0 are the values from before the tick.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"Flag\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 0")).toInt(), 112);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"床なし\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 0")).toInt(), 0);
    });
}

// ---- the room list page ------------------------------------------------------------

namespace {
// Used by the name test and the wall height test. An empty message means the text must be stored
// without a word.
struct NameCase {
    const char* what;
    QString text;
    QString message;   // empty: taken
};
} // namespace

TEST_F(RoomAttrDlgTest, RoomNamesUpToFiftyBytesAreTakenLongerOrEmptyOnesRefused)
{
    // The two sentences are separated by a carriage return alone, not by a line feed, and the
    // comparison needs that exact character.
    const QString tooLong = QStringLiteral("部屋名が長すぎます。") + QChar(13) +
                            QStringLiteral("部屋名は全角文字で25文字まで入力できます。");
    // The limit is 50 bytes: 25 full-width letters fill it and 26 make 52. The half-width katakana
    // U+FF71 takes one byte in Shift_JIS, so 50 of them fit, though in UTF-8 each would take
    // three.
    const NameCase cases[] = {
        {"25 full-width", fullWidth(25), {}},
        {"26 full-width", fullWidth(26), tooLong},
        {"50 half-width", halfWidth(50), {}},
        {"51 half-width", halfWidth(51), tooLong},
        {"half-width katakana count one byte", QString(50, QChar(0xFF71)), {}},
        {"empty", QString(), QStringLiteral("部屋名を入力して下さい。")},
    };
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        for (const NameCase& c : cases) {
            ui->calls.clear();
            // All cases run in one dialog, so the value to be kept is whatever the last accepted
            // case left and has to be read again each time.
            const QString before = d.DBGrid2->item(2, 1)->text();
            editCell(d.DBGrid2, 2, 1, c.text);
            const QString stored = scalar(QStringLiteral("SELECT \"部屋名\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 3"))
                                       .toString();
            if (c.message.isEmpty()) {
                EXPECT_EQ(ui->count(Kind::MsgBox), 0) << c.what;
                // The working table and the grid are checked separately, since a refused or
                // accepted text must come out the same in both.
                EXPECT_EQ(stored, c.text) << c.what;
                EXPECT_EQ(d.DBGrid2->item(2, 1)->text(), c.text) << c.what;
            } else {
                EXPECT_EQ(ui->msgBoxPrompts(), QStringList{c.message}) << c.what;
                EXPECT_EQ(stored, before) << c.what;
                EXPECT_EQ(d.DBGrid2->item(2, 1)->text(), before) << c.what;
            }
        }
    });
}

TEST_F(RoomAttrDlgTest, WallHeightMustBeANumberOfAtLeastOneInSixteenBits)
{
    // The accepted height stands last because the refused cases all expect the original 2400.
    // 40000 is a number but exceeds 32767, so it gets the text of Visual Basic's error 6,
    // Overflow.
    const NameCase cases[] = {
        {"zero", QStringLiteral("0"), QStringLiteral("範囲外の値が入力されました。")},
        {"letters", QStringLiteral("abc"), QStringLiteral("数字以外の文字が入力されました。")},
        {"beyond 16 bits", QStringLiteral("40000"), vb::errorDescription(6)},
        {"a height", QStringLiteral("2450"), {}},
    };
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        for (const NameCase& c : cases) {
            ui->calls.clear();
            // Row 0 is the entry with id 1, and column 2 holds its wall height; column 3, used
            // below, holds the floor height.
            editCell(d.DBGrid2, 0, 2, c.text);
            const int stored = scalar(QStringLiteral("SELECT \"壁高\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 1")).toInt();
            if (c.message.isEmpty()) {
                EXPECT_EQ(ui->count(Kind::MsgBox), 0) << c.what;
                EXPECT_EQ(stored, 2450) << c.what;
            } else {
                EXPECT_EQ(ui->msgBoxPrompts(), QStringList{c.message}) << c.what;
                EXPECT_EQ(stored, 2400) << c.what;
            }
        }
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // The floor height column holds numbers too: text is refused, a negative height taken.
        ui->calls.clear();
        editCell(d.DBGrid2, 0, 3, QStringLiteral("abc"));
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("数字以外の文字が入力されました。")});
        editCell(d.DBGrid2, 0, 3, QStringLiteral("-150"));
        // The floor height has no lower limit of 1 as the wall height does, so -150 has to survive
        // the commit next to the 2450 accepted before.
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"壁高\" || '/' || \"床高\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 1"))
                      .toString(),
                  QStringLiteral("2450/-150"));
    });
}

namespace {
// typed is what goes into the number cell of ＬＤＫ; after is the complete list expected then, in
// display order.
struct MoveCase {
    const char* typed;
    QStringList after;
};
} // namespace

TEST_F(RoomAttrDlgTest, TypedDisplayNumberMovesTheEntryAndRenumbersTheOthers)
{
    fiveEntries();
    // Numbers outside the list are brought to its ends: 0 becomes 1 and 9 becomes 5. For 9, the
    // entries that stood after ＬＤＫ move up one, 浴室 from 4 to 3 and 洗面所 from 5 to 4. The entry's
    // own number and plain text change nothing.
    const MoveCase cases[] = {
        {"0", {"ＬＤＫ=1", "洋室=2", "和室=3", "浴室=4", "洗面所=5"}},
        {"9", {"洋室=1", "和室=2", "浴室=3", "洗面所=4", "ＬＤＫ=5"}},
        {"3", {"洋室=1", "和室=2", "ＬＤＫ=3", "浴室=4", "洗面所=5"}},
        {"abc", {"洋室=1", "和室=2", "ＬＤＫ=3", "浴室=4", "洗面所=5"}},
    };
    for (const MoveCase& c : cases) {
        // The dialog is opened anew and cancelled in each round, so every case starts from the
        // stored order 1 to 5.
        withDialog([&](HeyaZokuseiDlg& d) {
            tab(d, 2);
            editCell(d.DBGrid2, 2, 9, QString::fromUtf8(c.typed));   // ＬＤＫ at 3
            EXPECT_EQ(order(QStringLiteral("Temp部屋リスト")), c.after) << c.typed;
            // The grid shows the new order with the moved entry current.
            ASSERT_GE(d.DBGrid2->currentRow(), 0);
            // The row is looked up through currentRow() because the moved entry now stands
            // elsewhere, at row 0 for the first case.
            EXPECT_EQ(d.DBGrid2->item(d.DBGrid2->currentRow(), 1)->text(), QStringLiteral("ＬＤＫ")) << c.typed;
            EXPECT_USER_CLICK(d.cmdCancel);
        });
    }
}

TEST_F(RoomAttrDlgTest, DeletingLeavesAGapAndLowersTheHighestNumberThatCanBeTyped)
{
    fiveEntries();
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        EXPECT_EQ(d.RowBound(), 5);
        EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(d.DBGrid2, 1)).toStdString(), "");
        ui->pushMsgBoxAnswer(vb::vbYes);
        EXPECT_USER_CLICK(d.cmdDelete);
        // Number 2 stays free: deleting does not renumber the entries that remain.
        EXPECT_EQ(order(QStringLiteral("Temp部屋リスト")),
                  (QStringList{"洋室=1", "ＬＤＫ=3", "浴室=4", "洗面所=5"}));
        EXPECT_EQ(d.RowBound(), 4);
        // RowBound is now 4, so the 9 becomes 4. 洋室 goes from 1 to 4, the numbers 3 and 4 in
        // between drop by one to 2 and 3, and 洗面所 at 5 lies beyond the target and keeps its
        // number.
        editCell(d.DBGrid2, 0, 9, QStringLiteral("9"));
        EXPECT_EQ(order(QStringLiteral("Temp部屋リスト")),
                  (QStringList{"ＬＤＫ=2", "浴室=3", "洋室=4", "洗面所=5"}));
    });
}

TEST_F(RoomAttrDlgTest, DeleteButtonFollowsASingleSelectedRowAndNoAnswerKeepsTheEntry)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        EXPECT_FALSE(d.cmdDelete->isEnabled());
        EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(d.DBGrid2, 0)).toStdString(), "");
        EXPECT_TRUE(d.cmdDelete->isEnabled());
        // Ctrl adds the row to the selection. With two rows selected there is no single entry to
        // delete, so the button must go grey again.
        EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(d.DBGrid2, 2)).toStdString(), "");
        EXPECT_FALSE(d.cmdDelete->isEnabled());
        // No is the answer: nothing goes.
        EXPECT_EQ(userinput::click(d.DBGrid2->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(d.DBGrid2, 0)).toStdString(), "");
        // The button works and the question is asked, but with No the working table and RowBound
        // keep their 11.
        ui->pushMsgBoxAnswer(vb::vbNo);
        EXPECT_USER_CLICK(d.cmdDelete);
        EXPECT_EQ(count(QStringLiteral("Temp部屋リスト")), 11);
        EXPECT_EQ(d.RowBound(), 11);
    });
}

TEST_F(RoomAttrDlgTest, DraggedRowTakesTheTargetsPlaceAndDraggingBackRestoresTheOrder)
{
    fiveEntries();
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        QTableWidget* g = d.DBGrid2;
        // The click selects the row first, because a press starts a drag only on the one selected
        // row. Without it the press would merely select.
        const auto drag = [&](int from, int to) {
            EXPECT_EQ(userinput::click(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, from)).toStdString(), "");
            EXPECT_EQ(userinput::press(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, from)).toStdString(), "");
            EXPECT_EQ(userinput::move(g->viewport(), rowPoint(g, to)).toStdString(), "");
            EXPECT_EQ(userinput::release(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, to)).toStdString(), "");
        };
        drag(1, 3);   // 和室 (2) onto 浴室 (4)
        // The move from 2 to 4 lowers the entries in between by one, ＬＤＫ from 3 to 2 and 浴室 from 4
        // to 3. The ends of the list do not change.
        EXPECT_EQ(order(QStringLiteral("Temp部屋リスト")),
                  (QStringList{"洋室=1", "ＬＤＫ=2", "浴室=3", "和室=4", "洗面所=5"}));
        EXPECT_EQ(g->item(g->currentRow(), 1)->text(), QStringLiteral("和室"));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // In the other direction the entries in between go up by one, so the same two rows swapped
        // round restore the first order exactly.
        drag(3, 1);
        EXPECT_EQ(order(QStringLiteral("Temp部屋リスト")),
                  (QStringList{"洋室=1", "和室=2", "ＬＤＫ=3", "浴室=4", "洗面所=5"}));
    });
}

TEST_F(RoomAttrDlgTest, RowDraggedNearTheGridsEdgeScrollsIt)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        QTableWidget* g = d.DBGrid2;
        QScrollBar* bar = g->verticalScrollBar();
        // The list must be longer than the grid can show, or there would be nothing to scroll and
        // the checks below could not pass.
        ASSERT_GT(bar->maximum(), 1);
        EXPECT_EQ(userinput::click(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, 0)).toStdString(), "");
        EXPECT_EQ(userinput::press(g->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(g, 0)).toStdString(), "");
        // Two pixels above the lower edge: a move there scrolls by one row. The move to two pixels
        // below the upper edge scrolls back by one.
        EXPECT_EQ(userinput::move(g->viewport(), QPoint(20, g->viewport()->height() - 2)).toStdString(), "");
        EXPECT_EQ(bar->value(), 1);
        EXPECT_EQ(userinput::move(g->viewport(), QPoint(21, 2)).toStdString(), "");
        EXPECT_EQ(bar->value(), 0);
        // The dragged row and the row under the pointer show selected.
        EXPECT_TRUE(g->selectionModel()->isRowSelected(0, {}));
        // The button is let go over row 0, the row that was picked up, so the drag ends where it
        // began.
        EXPECT_EQ(userinput::release(g->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(21, 2)).toStdString(), "");
    });
}

TEST_F(RoomAttrDlgTest, NameChangedInTheGridShowsOnTheAttributePageAndInTheRoomPaletteAfterOK)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        // The change is made on one page and looked for on others, which shows that all the pages
        // work from the same entries and are refreshed when switched to.
        editCell(d.DBGrid2, 0, 1, QStringLiteral("寝室"));
        tab(d, 1);
        EXPECT_EQ(d.List1->List(0), QStringLiteral("寝室"));
        tab(d, 2);
        EXPECT_USER_CLICK(d.cmdAdd);
        tab(d, 4);
        ASSERT_EQ(d.DBGrid1->rowCount(), 12);
        EXPECT_EQ(d.DBGrid1->item(11, 1)->text(), QStringLiteral("新規部屋リスト"));
        EXPECT_USER_CLICK(d.cmdOK);
    });
    // The palette is opened after the commit, so its twelve entries come from the stored list and
    // include the renamed and the added one.
    clickToolKey("kInputRoom");
    RoomSelectForm* p = RoomSelectForm::existing();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->List1->ListCount(), 12);
    EXPECT_EQ(p->List1->List(0), QStringLiteral("寝室"));
    EXPECT_EQ(p->List1->List(11), QStringLiteral("新規部屋リスト"));
}

// ---- the attribute page -------------------------------------------------------------

TEST_F(RoomAttrDlgTest, SampleLabelShowsTheNameWithTheChosenAreaUnit)
{
    // The second argument is the stored size display: 0 the name alone, 1 with 帖, 2 with ㎡, 3 no
    // label at all. The 6 is a fixed sample size.
    EXPECT_EQ(HeyaZokuseiDlg::SampleText(QStringLiteral("和室"), 0), QStringLiteral("和室"));
    EXPECT_EQ(HeyaZokuseiDlg::SampleText(QStringLiteral("和室"), 1), QStringLiteral("和室6帖"));
    EXPECT_EQ(HeyaZokuseiDlg::SampleText(QStringLiteral("和室"), 2), QStringLiteral("和室6㎡"));
    EXPECT_EQ(HeyaZokuseiDlg::SampleText(QStringLiteral("和室"), 3), QString());

    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_EQ(userinput::clickRow(d.List1, 1), QString());   // 和室: label with 帖
        EXPECT_EQ(d.roomJyohoMei->Caption(), QStringLiteral("和室6帖"));
        EXPECT_TRUE(d.roomMeiDsp[1]->Value());
        EXPECT_FALSE(d.cmdApply->isEnabled()) << "showing an entry is no edit";
        clickBox(d.roomMeiDsp[1]);
        EXPECT_FALSE(d.cmdApply->isEnabled()) << "the shown option again writes nothing";
        // The first click that differs from the stored choice, so only now is there something to
        // apply.
        clickBox(d.roomMeiDsp[2]);
        EXPECT_EQ(d.roomJyohoMei->Caption(), QStringLiteral("和室6㎡"));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        clickBox(d.roomMeiDsp[3]);
        EXPECT_EQ(d.roomJyohoMei->Caption(), QString());
        EXPECT_USER_CLICK(d.cmdOK);
        // The stored number is the index of the chosen option, the same number that SampleText
        // takes.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"ｻｲｽﾞ表示\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 2")).toInt(), 3);
    });
}

TEST_F(RoomAttrDlgTest, StyleColourAndTypeChosenOnThePageReachTheEntryAndANewRoom)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_EQ(userinput::clickRow(d.List1, 2), QString());   // ＬＤＫ, style 0
        EXPECT_EQ(d.roomImage->FillStyle(), 0);
        EXPECT_EQ(d.roomStyleSelectLbl[0]->BackColor(), QColor(Qt::black));
        EXPECT_USER_CLICK(d.roomStyleSelectLbl[4]);
        EXPECT_EQ(d.roomImage->FillStyle(), 4);
        EXPECT_EQ(d.roomStyleSelectLbl[4]->BackColor(), QColor(Qt::black));
        EXPECT_NE(d.roomStyleSelectLbl[0]->BackColor(), QColor(Qt::black));
        // Colours keep red in the lowest byte, so red is 0x0000FF and is stored as 255 further
        // down.
        EXPECT_USER_CLICK(d.colorPalet[3]);   // column 1, row 0: red
        EXPECT_EQ(d.roomImage->FillColor(), 0x0000FFu);
        // Showing an entry selects its type without changing it; choosing another does.
        EXPECT_EQ(d.TypeCmb->ListIndex(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグ\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 3")).toInt(), 112);
        // The type's flag replaces the entry's whole flag, 112 before and 127 after. The low four
        // bits of 127 give the type code 15.
        EXPECT_EQ(userinput::chooseComboRow(d.TypeCmb, 2), QString());   // 収納
        EXPECT_USER_CLICK(d.cmdOK);
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"ｽﾀｲﾙ\" || '/' || \"描画色\" || '/' || \"フラグ\" FROM \"部屋リスト\" "
                                    "WHERE \"部屋ID\" = 3"))
                  .toString(),
              QStringLiteral("4/255/127"));

    // A room drawn afterwards takes them.
    clickToolKey("kInputRoom");
    ASSERT_NE(RoomSelectForm::existing(), nullptr);
    // Row 2 is ＬＤＫ, the entry changed above. The room has to be drawn with this entry chosen in
    // order to take its values.
    EXPECT_EQ(userinput::clickRow(RoomSelectForm::existing()->List1, 2), QString());
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    // The drawing node holds just an index; style, colour and flag are in the room record it
    // points to.
    const RoomRec& rec = gRoomRec[gDrawNode[rooms[0]].RecIndex];
    EXPECT_EQ(rec.FillStyle, 4);
    EXPECT_EQ(rec.Color, 255);
    EXPECT_EQ(rec.Flags, 127);
}

TEST_F(RoomAttrDlgTest, StoredSwatchColourRoundTripsThroughTheUsersHeimenIni)
{
    // The program's own heimen.ini with two swatch keys added: the defaults
    // every user starts with.
    const QString ini = dir.filePath(QStringLiteral("heimen.ini"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), ini));
    // The copy takes over the permissions of the source file, which may be read-only, and the two
    // keys below have to be written into it.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("RoomColors"), QStringLiteral("Palet5"),
                                                    QStringLiteral("255"), ini));
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("RoomColors"), QStringLiteral("Palet6"),
                                                    QStringLiteral("abc"), ini));
    const QString user = UserHeimenIniPath();
    // A settings file from an earlier run would override the installed colours, so the test starts
    // without one.
    QFile::remove(user);
    QFile installed(ini);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    // The bytes are kept for comparison after the commits, since even a rewrite with equal values
    // could change the file.
    const QByteArray installedBytes = installed.readAll();
    installed.close();
    withDialog([&](HeyaZokuseiDlg& d) {
        EXPECT_EQ(d.PaletteColor(5), 255u);
        EXPECT_EQ(d.PaletteColor(6), 0x00FF00u) << "text that is no number keeps the default";
        // A colour picked for swatch 7 and then cancelled never reaches a file.
        ui->pushColorAnswer({true, 0x123456});
        EXPECT_USER_DOUBLE_CLICK(d.colorPalet[7]);
        EXPECT_EQ(d.PaletteColor(7), 0x123456u);
        EXPECT_USER_CLICK(d.cmdCancel);
    });
    // The swatch showed the new colour in the dialog, but colours are written at OK. After Cancel
    // the key must be missing altogether, not merely hold the old value.
    EXPECT_FALSE(platform::profileValue(QStringLiteral("RoomColors"), QStringLiteral("Palet7"), user).has_value());

    withDialog([&](HeyaZokuseiDlg& again) {
        ui->pushColorAnswer({true, 0x123456});
        EXPECT_USER_DOUBLE_CLICK(again.colorPalet[7]);
        // The first member says whether a colour was chosen. With false the chooser was cancelled,
        // so swatch 8 must get no key in the user's file.
        ui->pushColorAnswer({false, 0});
        EXPECT_USER_DOUBLE_CLICK(again.colorPalet[8]);
        EXPECT_USER_CLICK(again.cmdOK);
    });
    // The user's choice lives in the user's own settings; the shared file
    // of the data folder is not written.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("RoomColors"), QStringLiteral("Palet7"), {}, user),
              QString::number(0x123456));
    EXPECT_FALSE(platform::profileValue(QStringLiteral("RoomColors"), QStringLiteral("Palet8"), user).has_value());
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), installedBytes);
    installed.close();
    // The next showing has both: the user's swatch and the installed one.
    withDialog([&](HeyaZokuseiDlg& third) {
        EXPECT_EQ(third.PaletteColor(5), 255u);
        EXPECT_EQ(third.PaletteColor(7), 0x123456u);
    });
    // The user's file lies outside the temporary folder and would otherwise affect later tests.
    QFile::remove(user);
}

// ---- the type page ------------------------------------------------------------------

TEST_F(RoomAttrDlgTest, TickedTypeFlagsReachTheTypeAndEveryEntryOfItAtOK)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 3);
        EXPECT_EQ(userinput::click(d.DBList1->viewport(), Qt::LeftButton, Qt::NoModifier, d.DBList1->visualItemRect(d.DBList1->item(0)).center()).toStdString(), "");   // 居室
        EXPECT_EQ(d.TypeName->Text(), QStringLiteral("居室"));
        EXPECT_EQ(d.CheckFlag[6]->Value(), 1);   // 床面積
        // A name typed, then the focus moves on: the list shows it at once.
        QLineEdit* name = d.TypeName->lineEdit();
        EXPECT_USER_CLICK_TO_TYPE(name);
        EXPECT_USER_TYPE_OVER(name, QStringLiteral("Room"));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // The list takes over the name when the box loses the focus, so the field is left with Tab
        // as a user would do.
        EXPECT_USER_KEY_TO(name, Qt::Key_Tab);
        EXPECT_FALSE(name->hasFocus());
        EXPECT_EQ(d.DBList1->List(0), QStringLiteral("Room"));
        clickBox(d.CheckFlag[3]);   // 床なし
        clickBox(d.CheckFlag[5]);   // 天井なし
        // A release outside the box changes and saves nothing.
        EXPECT_EQ(userinput::press(d.CheckFlag[4], Qt::LeftButton, Qt::NoModifier, QPoint(6, d.CheckFlag[4]->height() / 2)).toStdString(), "");
        // The press is on the box, but the release is 20 pixels outside it, which must not count
        // as a click. The working table is read to show that nothing was saved either.
        EXPECT_EQ(userinput::release(d.CheckFlag[4], Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20)).toStdString(), "");
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"壁なし\" FROM \"Temp部屋タイプ\" WHERE \"タイプコード\" = 0")).toInt(), 0);
        EXPECT_USER_CLICK(d.cmdOK);
        // The two ticks add 0x200 and 0x100 to the former 112, so the type's flag becomes 880; its
        // low four bits, the type code 0, stay as they are.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"Flag\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 0")).toInt(),
                  112 | 0x200 | 0x100);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"部屋タイプ\" FROM \"部屋タイプ\" WHERE \"タイプコード\" = 0")).toString(),
                  QStringLiteral("Room"));
        // 洋室, ＬＤＫ and 廊下 are of that type (和室 has its own).
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"部屋リスト\" WHERE (\"フラグ\" & 15) = 0")).toInt(), 3);
        // 112 | 0x300 is the same 880. All three entries of the type must carry it, so the commit
        // passes the new type flag on to the room list.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"部屋リスト\" WHERE \"フラグ\" = ?"), {112 | 0x300}).toInt(),
                  3);
        // An entry of type 14 keeps its 126, so the change reaches only the entries of the edited
        // type.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"フラグ\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 4")).toInt(), 126);
    });
}

// ---- the fixture page ----------------------------------------------------------------

class RoomAttrFixtureTest : public RoomAttrDlgTest {
protected:
    // The base class empties the catalogue, so the two fixtures are added after it. Their codes
    // 210 and 220 are what the tests look for in the 備品 column.
    void SetUp() override
    {
        RoomAttrDlgTest::SetUp();
        for (const auto& [name, code] : {std::pair{QStringLiteral("キッチン"), int16_t(210)},
                                         std::pair{QStringLiteral("浴槽"), int16_t(220)}}) {
            // The allocation returns the index of the new definition, and find gives access to it
            // for filling in name and code.
            const int16_t i = BihinModule::AllocBihinDef();
            gBihinDef.find(i)->Name = name;
            gBihinDef.find(i)->Code = code;
        }
    }
};

TEST_F(RoomAttrFixtureTest, EntryCodesFollowTheCatalogueNamesAtOpening)
{
    // Entry 4 has an outdated code but a name the catalogue knows, so 5 is replaced by 220. Entry
    // 1 below names a fixture the catalogue lacks, so its code 6 is left alone.
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"備品\" = 5, \"備品名\" = '浴槽' WHERE \"部屋ID\" = 4"));
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"備品\" = 6, \"備品名\" = '暖炉' WHERE \"部屋ID\" = 1"));
    withDialog([&](HeyaZokuseiDlg& d) {
        ASSERT_EQ(d.List2->ListCount(), 2);
        EXPECT_EQ(d.List2->List(1), QStringLiteral("浴槽"));
        EXPECT_EQ(d.List2->ItemData(1), 220);
        EXPECT_USER_CLICK(d.cmdOK);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"備品\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 4")).toInt(), 220);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"備品\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 1")).toInt(), 6);
    });
}

TEST_F(RoomAttrFixtureTest, FixtureDroppedOnASecondRowGoesToThatEntryAndDeleteClearsItInItsColumnOnly)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 4);
        QTableWidget* g = d.DBGrid1;
        // The drop target is found by screen position. Where the platform cannot do that the drag
        // has no target, so the test is skipped and does not fail.
        if (QApplication::widgetAt(g->viewport()->mapToGlobal(rowPoint(g, 1))) != g->viewport())
            GTEST_SKIP() << "this platform cannot find widgets by position";
        QScrollBar* bar = g->verticalScrollBar();
        // The test starts from scroll position 2, so the list must be able to scroll at least that
        // far.
        ASSERT_GT(bar->maximum(), 2);
        bar->setValue(2);   // scrolled down a little before the drag
        // キッチン pressed and moved with the button held: the drag starts.
        const QPoint kitchen = d.List2->visualItemRect(d.List2->item(0)).center();
        ASSERT_EQ(userinput::beginDrag(d.List2->viewport(), kitchen), QString());
        ASSERT_EQ(userinput::dragOver(d.List2->viewport(), kitchen + QPoint(4, 0), 1), QString());
        // Confirms that the drag really started from the fixture list; without it the moves below
        // would be plain pointer moves.
        ASSERT_EQ(platform::dragSource(), d.List2);
        // Over the header the grid scrolls up a row each time; over the row just
        // past the last whole one it scrolls down.
        QHeaderView* header = g->horizontalHeader();
        // Two moves over the header bring the position from 2 to 0, one row each. The second point
        // is one pixel further on, so that it is a real move.
        EXPECT_EQ(userinput::dragOver(header, header->rect().center(), 1), QString());
        EXPECT_EQ(userinput::dragOver(header, header->rect().center() + QPoint(1, 0), 1), QString());
        EXPECT_EQ(bar->value(), 0);
        // Finds the last row that is wholly visible: starting from the row at the top edge, it
        // goes on while the next row's lower edge still fits into the viewport.
        int last = g->rowAt(0);
        while (g->rowViewportPosition(last + 1) + g->rowHeight(last + 1) <= g->viewport()->height())
            ++last;
        EXPECT_EQ(userinput::dragOver(g->viewport(), QPoint(20, g->rowViewportPosition(last + 1) + 2), 1), QString());
        EXPECT_EQ(bar->value(), 1);
        EXPECT_EQ(userinput::dragOver(header, header->rect().center(), 1), QString());
        EXPECT_EQ(bar->value(), 0);
        // The grid is back at position 0, so rowPoint gives the place where row 1 is now, and the
        // row under the pointer is marked before the drop.
        EXPECT_EQ(userinput::dragOver(g->viewport(), rowPoint(g, 1), 1), QString());
        EXPECT_TRUE(g->selectionModel()->isRowSelected(1, {}));
        EXPECT_EQ(userinput::endDrag(), QString());
        EXPECT_EQ(platform::dragSource(), nullptr);
        // Column 3 shows the fixture's name. Row 0 is checked too, so a drop that landed one row
        // too high would be noticed.
        EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("キッチン"));
        EXPECT_EQ(g->item(0, 3)->text(), QString());
        EXPECT_TRUE(d.cmdApply->isEnabled());
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"備品\" || '/' || \"備品名\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 2"))
                      .toString(),
                  QStringLiteral("210/キッチン"));

        // Delete acts on the column of the current cell, so it is pressed in the name column
        // first, where the fixture must stay, and then in column 3.
        clickCell(g, 1, 1);
        EXPECT_USER_KEY_TO(g, Qt::Key_Delete);
        EXPECT_EQ(g->item(1, 3)->text(), QStringLiteral("キッチン")) << "the name column keeps it";
        clickCell(g, 1, 3);
        EXPECT_USER_KEY_TO(g, Qt::Key_Delete);
        EXPECT_EQ(g->item(1, 3)->text(), QString());
        // Backspace leaves both columns empty.
        clickCell(g, 0, 3);
        // Backspace on an entry that has no fixture must not invent a code: the column stays null,
        // unlike after Delete.
        EXPECT_USER_KEY_TO(g, Qt::Key_Backspace);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT \"備品\" FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = 1")).isNull());
        EXPECT_USER_CLICK(d.cmdOK);
        // Delete leaves its own mark: the code becomes -1 and the name null.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"備品\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 2")).toInt(), -1);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT \"備品名\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 2")).isNull());
    });
}

// ---- closing ---------------------------------------------------------------------------

TEST_F(RoomAttrDlgTest, CloseBoxCancelsLikeTheCancelButton)
{
    withDialog([&](HeyaZokuseiDlg& d) {
        tab(d, 2);
        EXPECT_USER_CLICK(d.cmdAdd);
        // The sheet already stands in the permanent table here. This makes sure the zero counted
        // after closing comes from its removal.
        ASSERT_EQ(count(QStringLiteral("部屋マスタ")), 1);
        d.close();
        EXPECT_EQ(count(QStringLiteral("部屋マスタ")), 0);
        EXPECT_EQ(count(QStringLiteral("積算部屋マスタ")), 0);
        EXPECT_EQ(count(QStringLiteral("部屋リスト")), 11);
    });
}

TEST_F(RoomAttrDlgTest, PaletteThatCannotBeWrittenIsReportedWhileTheTablesAreWritten)
{
    // The user's settings folder cannot be made: a file stands where its
    // parent folder should be.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // A path below a plain file can never be created as a folder, so saving the colours must fail
    // whatever rights the user running the test has. It is set before the dialog opens.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker.fileName() + QStringLiteral("/config")));
    withDialog([&](HeyaZokuseiDlg& d) {
        ui->pushColorAnswer({true, 0x123456});
        EXPECT_USER_DOUBLE_CLICK(d.colorPalet[7]);
        tab(d, 2);
        editCell(d.DBGrid2, 0, 1, QStringLiteral("寝室"));
        // Only messages raised by OK are to be counted.
        ui->calls.clear();
        EXPECT_USER_CLICK(d.cmdOK);
        // Put back directly after the click, before an assertion can leave the body and let the
        // broken path reach other tests.
        qputenv("XDG_CONFIG_HOME", savedConfig);
        ASSERT_EQ(ui->count(Kind::MsgBox), 1);
        // Just the start is compared, as the rest of the message may vary with the system.
        EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(QStringLiteral("色の設定を保存できません。")));
        // The colours and the tables are saved independently: the failed settings file must not
        // keep the new room name out of the database.
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"部屋名\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 1")).toString(),
                  QStringLiteral("寝室"));
    });
}

TEST_F(RoomAttrDlgTest, MissingDatabaseIsReportedAndOnlyCancelRemains)
{
    // Changed after SetUp, so the database made there still exists but the dialog looks for
    // another file.
    gMasterDBPath = dir.filePath(QStringLiteral("missing.mfl"));
    withDialog([&](HeyaZokuseiDlg& d) {
        // The message comes at opening, before anything is clicked. With OK and the page disabled,
        // nothing can be edited or committed without a database.
        ASSERT_EQ(ui->count(Kind::MsgBox), 1);
        EXPECT_EQ(ui->calls[0].msgBox.title, gAppTitle + QStringLiteral(" 注意"));
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_FALSE(d.Frame1[0]->isEnabled());
        EXPECT_USER_CLICK(d.cmdCancel);
        EXPECT_FALSE(d.isVisible());
    });
    // SQLite creates a missing file when it opens one for writing, so the check makes sure that
    // looking for the database did not leave an empty one behind.
    EXPECT_FALSE(QFile::exists(gMasterDBPath)) << "no empty database is made";
}
