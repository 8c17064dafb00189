// The sheet initial settings: the scratch table rebuilt from the lists and
// the drawing's record, the buttons that edit it, the commit, the
// initial-settings files and their preview.
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QTest>

#include "estimate_fixture.h"
#include "modal_answer.h"
#include "plan/model/master_db_fixture.h"

#include "estimate/sheets/bukken_save_dlg.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "estimate/sheets/sheet_set_view_dlg.h"
#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "platform/io/user_data.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/filelists.h"
#include "platform/vb/cp932.h"
#include "support/control_input.h"
#include "support/user_input.h"

namespace {
// Gives empty bytes for a file that cannot be opened; the fixture's readAll returns a marker
// instead, so that a missing file can be told from an empty one.
QByteArray readAllOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


// One row of the scratch table as the tests compare it. Null columns arrive as 0 or an empty
// string, so the two cannot be told apart here.
struct PrefRow {
    int kind, listId, sheetId;
    QString listName, sheetName;
    int recId;
    bool operator==(const PrefRow&) const = default;
};
// GoogleTest finds this through the argument's namespace and uses it to print rows in failure
// messages, so it has to stay beside PrefRow.
void PrintTo(const PrefRow& r, std::ostream* os)
{
    *os << "{" << r.kind << "," << r.listId << "," << r.sheetId << "," << r.listName.toStdString() << ","
        << r.sheetName.toStdString() << "," << r.recId << "}";
}

// Sets up a bare master with a few known sheets, an empty drawing record and a temporary data
// folder. The dialog works on a scratch table in gSheetDB, which the tests read directly through
// table(), while commits go to the room list and gInitSettingRec. As these are globals, teardown
// puts the data folder back and clears the record.
class SheetSetTest : public MasterDbTest {
protected:
    void SetUp() override
    {
        MasterDbTest::SetUp();
        // The counts in the tests rely on the sheets inserted below being the ones on offer, so
        // the bare master has to be in place first.
        UseBareMaster();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        savedData = gDataFolder;
        gDataFolder = dir.path();
        // Values[9] is the number of stored rows, so a fresh record means the drawing has no
        // settings yet. Kouhou 1 selects the 在来工法 folder for saved sets.
        gInitSettingRec = InitSettingRec{};
        gInitSettingRec.Entries.redim(0);
        gInitSettingRec.Kouhou = 1;
        // The third value ties a sheet to its list: 瓦A to 瓦C go with the common item 1, 屋根R with
        // item 3. In the room master 7 and 8 go with 洋室 and 9 with 和室.
        sql("INSERT INTO \"外部マスタ\" VALUES (12, '瓦A', 1, 1), (15, '瓦B', 1, 2), (18, '瓦C', 1, 3), (20, '屋根R', 3, 1)");
        sql("INSERT INTO \"部屋マスタ\" VALUES (7, '洋室標準', 1, 1), (8, '洋室上', 1, 2), (9, '和室標準', 2, 1)");
        // Room 1 starts with a default, while room 2 stays Null, which the commit test relies on.
        sql("UPDATE \"部屋リスト\" SET \"デフォルト\" = 7 WHERE \"部屋ID\" = 1");
    }
    void TearDown() override
    {
        // The dialogs go first, while the data folder, the message handler and the database they
        // may use are still in place.
        SheetSetDlg::unload();
        BukkenSaveDlg::unload();
        SheetSetViewDlg::unload();
        QCoreApplication::processEvents();
        gDataFolder = savedData;
        gInitSettingRec = InitSettingRec{};
        scoped.reset();
        MasterDbTest::TearDown();
    }
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on with the
    // failure recorded.
    static void sql(const char* statement, const QVariantList& params = {})
    {
        ASSERT_TRUE(gSheetDB.execute(QString::fromUtf8(statement), params)) << gSheetDB.lastError().toStdString();
    }
    // The condition is pasted into the SQL as it stands; the default "1" is true for each row.
    // Rows come back in RecID order, so an index into the result follows the order of the table.
    static std::vector<PrefRow> table(const char* where = "1")
    {
        std::vector<PrefRow> out;
        const auto r = gSheetDB.exec(QStringLiteral("SELECT \"種別ID\", \"リストID\", \"シートID\", \"リスト名\", \"シート名\", "
                                                    "\"RecID\" FROM \"プリファレンス\" WHERE %1 ORDER BY \"RecID\"")
                                         .arg(QString::fromUtf8(where)));
        for (const QVariantList& v : r.rows)
            out.push_back({v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toString(), v[4].toString(), v[5].toInt()});
        return out;
    }
    // Fills the drawing's record as if settings had been stored before. Call it ahead of open(),
    // because the scratch table is built from the record when the dialog opens.
    static void preference(std::initializer_list<InitSettingEntry> rows)
    {
        gInitSettingRec.Entries.redim(int32_t(rows.size()));
        int i = 0;
        for (const InitSettingEntry& e : rows)
            gInitSettingRec.Entries[i++] = e;
        // The count is kept apart from the array, and a commit writes it to the same place.
        gInitSettingRec.Values[9] = int16_t(rows.size());
    }
    // When this returns, the scratch table has been rebuilt and can be read with table().
    SheetSetDlg& open()
    {
        SheetSetDlg& d = SheetSetDlg::instance();
        d.show();
        return d;
    }
    // Types a set's name into the save dialog's box, as the user does.
    static void typeName(BukkenSaveDlg& b, const QString& name)
    {
        ASSERT_USER_CLICK(b.Text1->lineEdit());
        // The box may already hold a proposed name; with that text selected, the typed keys
        // replace it instead of adding to it.
        ASSERT_EQ(userinput::selectText(b.Text1->lineEdit()).toStdString(), "");
        QTest::keyClicks(b.Text1->lineEdit(), name);
        ASSERT_EQ(b.Text1->Text(), name);
    }
    // Clicks the tab at `position` (from 1, as the strip counts its tabs).
    static void tab(SheetSetDlg& d, int position) { ASSERT_USER_TAB(d.TabStrip1->tabBar(), position - 1); }
    // Picks a sheet by its name with a real mouse click, so the list's own signals run as they do
    // for a user. An unknown name is recorded as a failure and the selection stays as it was.
    static void selectSheet(SheetSetDlg& d, const QString& name)
    {
        for (int i = 0; i < d.List1->ListCount(); ++i)
            if (d.List1->List(i) == name) {
                // An item outside the visible part has its rectangle outside the viewport, where
                // the click would miss it.
                d.List1->scrollToItem(d.List1->item(i));
                const QPoint at = d.List1->visualItemRect(d.List1->item(i)).center();
                EXPECT_EQ(userinput::click(d.List1->viewport(), Qt::LeftButton, {}, at).toStdString(), "");
                EXPECT_EQ(d.List1->ListIndex(), i);
                return;
            }
        ADD_FAILURE() << "no sheet " << name.toStdString();
    }
    // Sends a plain click and then the double click, both with the same modifier keys, since the
    // dialog chooses between adding and changing by those keys.
    static void doubleClickSheet(SheetSetDlg& d, const QString& name, Qt::KeyboardModifiers mods)
    {
        for (int i = 0; i < d.List1->ListCount(); ++i)
            if (d.List1->List(i) == name) {
                d.List1->scrollToItem(d.List1->item(i));
                const QPoint at = d.List1->visualItemRect(d.List1->item(i)).center();
                EXPECT_EQ(userinput::click(d.List1->viewport(), Qt::LeftButton, mods, at).toStdString(), "");
                EXPECT_EQ(userinput::doubleClick(d.List1->viewport(), Qt::LeftButton, mods, at).toStdString(), "");
                return;
            }
        ADD_FAILURE() << "no sheet " << name.toStdString();
    }
    // Each cell of the column must hold an item, as Qt returns null for an unset cell.
    static QStringList gridColumn(SheetSetDlg& d, int column)
    {
        QStringList out;
        for (int r = 0; r < d.DBGrid1->rowCount(); ++r)
            out << d.DBGrid1->item(r, column)->text();
        return out;
    }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::shared_ptr<platform::RecordingUiHandler> ui = std::make_shared<platform::RecordingUiHandler>();
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    QString savedData;
};

TEST_F(SheetSetTest, RebuildPutsTheCommonSheetsFirstAndNumbersWithoutGaps)
{
    // The common rows 12, 15 and 18 are scattered among others on purpose. They must come out as
    // RecID 1 to 3 in that order, 屋根 follows as 4, and item 42 disappears because no such item is
    // in the list. The sheet names are left empty here, so the names checked below must have been
    // looked up in the master.
    preference({{1, 1, 12, QStringLiteral("共通"), QString()},
                {2, 1, 9, QStringLiteral("洋室"), QString()},
                {1, 1, 15, QStringLiteral("共通"), QString()},
                {1, 3, 20, QStringLiteral("屋根"), QString()},
                {1, 1, 18, QStringLiteral("共通"), QString()},
                {1, 42, 20, QStringLiteral("消えた項目"), QString()}});
    SheetSetDlg& d = open();
    const auto exterior = table("\"種別ID\" = 1");
    // The size is asserted before the rows are indexed, so a short table fails cleanly instead of
    // reading past its end.
    ASSERT_GE(exterior.size(), 5u);
    EXPECT_EQ(exterior[0], (PrefRow{1, 1, 12, QStringLiteral("共通"), QStringLiteral("瓦A"), 1}));
    EXPECT_EQ(exterior[1], (PrefRow{1, 1, 15, QStringLiteral("共通"), QStringLiteral("瓦B"), 2}));
    EXPECT_EQ(exterior[2], (PrefRow{1, 1, 18, QStringLiteral("共通"), QStringLiteral("瓦C"), 3}));
    EXPECT_EQ(exterior[3], (PrefRow{1, 3, 20, QStringLiteral("屋根"), QStringLiteral("屋根R"), 4}));
    // The record says nothing about item 4, so its row exists with sheet 0 and no name.
    EXPECT_EQ(exterior[4], (PrefRow{1, 4, 0, QStringLiteral("軒天仕上"), QString(), 5}));
    EXPECT_EQ(exterior.size(), 11u);   // items below 11, two extra common rows
    const auto all = table();
    // One numbering runs through all kinds: 11 exterior rows take 1 to 11, so the first room has
    // RecID 12.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].recId, int(i) + 1);
    // Rooms keep their list defaults (the drawing's record has no say).
    const auto rooms = table("\"種別ID\" = 2");
    ASSERT_EQ(rooms.size(), 11u);
    // The record offered sheet 9 for this room, but the room list's default 7 is kept.
    EXPECT_EQ(rooms[0], (PrefRow{2, 1, 7, QStringLiteral("洋室"), QStringLiteral("洋室標準"), 12}));
    EXPECT_EQ(table("\"種別ID\" = 5").size(), 6u);

    // The room tab is shown first, with the sheets of the room's own kind.
    EXPECT_EQ(d.CurrentKind(), 2);
    EXPECT_EQ(d.DBGrid1->horizontalHeaderItem(3)->text(), QStringLiteral("部屋名"));
    EXPECT_EQ(gridColumn(d, 3).first(), QStringLiteral("洋室"));
    EXPECT_TRUE(d.JoukenOpt(0).isChecked());
    // The none row and the two sheets of 洋室; 和室標準 belongs to another kind and is left out.
    ASSERT_EQ(d.List1->ListCount(), 3);
    EXPECT_EQ(d.List1->List(0), QStringLiteral("<なし>"));
    EXPECT_EQ(d.List1->Text(), QStringLiteral("洋室標準"));
    // "全シート": every room sheet, in room-list order.
    d.JoukenOpt(1).setValue(true);
    ASSERT_EQ(d.List1->ListCount(), 4);
    EXPECT_EQ(d.List1->List(3), QStringLiteral("和室標準"));
    // Widening the list must not lose the sheet of the current row.
    EXPECT_EQ(d.List1->Text(), QStringLiteral("洋室標準"));
}

// No preference() call is made, so the record is empty and each of the nine items gets exactly one
// row. The master does hold sheets for item 1, but they are not taken as a default.
TEST_F(SheetSetTest, WithoutDrawingRowsNothingMovesAndExteriorItemsHaveNoSheet)
{
    open();
    const auto exterior = table("\"種別ID\" = 1");
    ASSERT_EQ(exterior.size(), 9u);
    EXPECT_EQ(exterior[0], (PrefRow{1, 1, 0, QStringLiteral("共通"), QString(), 1}));
    for (const PrefRow& r : exterior)
        EXPECT_EQ(r.sheetId, 0);
}

// The steps build on each other, so the state after each one matters to the next. The common rows
// grow from one to three, one is changed, and two deletions bring them back to one.
TEST_F(SheetSetTest, ButtonsEditTheCommonRowsAndBeepWhenTheyDoNotApply)
{
    SheetSetDlg& d = open();
    // The dialog opens on the rooms, and the add and delete buttons are meant for the common rows
    // of the exterior tab.
    tab(d, 1);
    ASSERT_EQ(d.CurrentKind(), 1);
    EXPECT_TRUE(d.Command2(1).isVisible());
    EXPECT_TRUE(d.Command2(1).isEnabled());
    EXPECT_FALSE(d.Command2(2).isEnabled());   // one common row
    // 追加 of a new sheet: a second common row right below the current one.
    selectSheet(d, QStringLiteral("瓦A"));
    EXPECT_USER_CLICK(&d.Command2(1));
    // The empty common row keeps RecID 1, 瓦A is inserted as 2, and item 3 moves from 2 to 3.
    auto rows = table("\"種別ID\" = 1");
    EXPECT_EQ(rows[0].sheetId, 0);
    EXPECT_EQ(rows[1], (PrefRow{1, 1, 12, QStringLiteral("共通"), QStringLiteral("瓦A"), 2}));
    EXPECT_EQ(rows[2].listId, 3);
    EXPECT_EQ(rows[2].recId, 3);
    // Deleting is allowed only while more than one common row exists, so the item can never lose
    // its last row.
    EXPECT_TRUE(d.Command2(2).isEnabled());
    // The same sheet again: a beep and no row.
    selectSheet(d, QStringLiteral("瓦A"));
    EXPECT_USER_CLICK(&d.Command2(1));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
    EXPECT_EQ(table("\"リストID\" = 1 AND \"種別ID\" = 1").size(), 2u);
    // Shift + double click adds, Ctrl + Shift changes the current row.
    d.SelectRecId(1);
    doubleClickSheet(d, QStringLiteral("瓦B"), Qt::ShiftModifier);
    EXPECT_EQ(table("\"リストID\" = 1 AND \"種別ID\" = 1").size(), 3u);
    d.SelectRecId(1);
    doubleClickSheet(d, QStringLiteral("瓦C"), Qt::ShiftModifier | Qt::ControlModifier);
    rows = table("\"リストID\" = 1 AND \"種別ID\" = 1");
    // Still three rows: the change replaced the sheet of the first one, 18 being 瓦C, and added
    // nothing.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].sheetId, 18);
    // 削除 of the current common row closes the gap.
    d.SelectRecId(2);
    EXPECT_USER_CLICK(&d.Command2(2));
    rows = table();
    // The whole table is checked, because a deletion near the top has to renumber the rows of the
    // later kinds as well.
    for (size_t i = 0; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].recId, int(i) + 1);
    EXPECT_EQ(table("\"リストID\" = 1 AND \"種別ID\" = 1").size(), 2u);
    // Two common rows are left; deleting one of them leaves the last, and the button goes off.
    d.SelectRecId(1);
    EXPECT_USER_CLICK(&d.Command2(2));
    EXPECT_FALSE(d.Command2(2).isEnabled());
    // 追加 on a row that is not common beeps.
    const int beeps = ui->count(platform::RecordingUiHandler::Kind::Beep);
    // With one common row left, RecID 2 is item 3, which takes a single sheet and cannot be given
    // another row.
    d.SelectRecId(2);
    selectSheet(d, QStringLiteral("<なし>"));
    d.AddCommonSheet();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), beeps + 1);
}

TEST_F(SheetSetTest, ChangeStoresNoneAndNamesWithQuotes)
{
    // The name holds a single quote, which would end the SQL text early if the dialog stored it
    // without quoting or binding.
    sql("UPDATE \"部屋マスタ\" SET \"シート名\" = 'Bob''s room' WHERE \"シートID\" = 8");
    SheetSetDlg& d = open();
    // The exterior rows come before the rooms, so the RecID is looked up rather than assumed.
    d.SelectRecId(table("\"種別ID\" = 2")[0].recId);
    selectSheet(d, QStringLiteral("Bob's room"));
    EXPECT_USER_CLICK(&d.Command2(0));
    EXPECT_EQ(table("\"種別ID\" = 2 AND \"リストID\" = 1")[0].sheetName, QStringLiteral("Bob's room"));
    selectSheet(d, QStringLiteral("<なし>"));
    EXPECT_USER_CLICK(&d.Command2(0));
    // Choosing none clears both the ID and the name, so no trace of the earlier sheet is left in
    // the row.
    const PrefRow r = table("\"種別ID\" = 2 AND \"リストID\" = 1")[0];
    EXPECT_EQ(r.sheetId, 0);
    EXPECT_EQ(r.sheetName, QString());
    // No sheet selected: a beep.
    d.List1->setListIndex(-1);
    d.ChangeSheet();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
}

TEST_F(SheetSetTest, OkCommitsTheListsAndTheRecordCancelNothing)
{
    // The cancelled round goes first, so it also proves that the confirmed round starts from
    // untouched data.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        SheetSetDlg& d = open();
        // Both rounds make the same two edits, a room and a common exterior row, because they are
        // committed to different places: the room list and the drawing's record.
        d.SelectRecId(table("\"種別ID\" = 2")[1].recId);   // 和室
        selectSheet(d, QStringLiteral("和室標準"));
        EXPECT_USER_CLICK(&d.Command2(0));
        tab(d, 1);
        selectSheet(d, QStringLiteral("瓦A"));
        EXPECT_USER_CLICK(&d.Command2(0));
        EXPECT_USER_CLICK(&d.Command1(ok ? 0 : 1));
        EXPECT_FALSE(d.isVisible());
        // Unloading makes the next open() build a new dialog and rebuild the table, so edits of
        // the cancelled round cannot carry over.
        SheetSetDlg::unload();
        QCoreApplication::processEvents();
        const QVariant wa = gSheetDB.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 2"));
        if (!ok) {
            // The edits reached the scratch table only: the room default is still Null and the
            // record still counts no rows.
            EXPECT_TRUE(wa.isNull());
            EXPECT_EQ(gInitSettingRec.Values[9], 0);
            continue;
        }
        EXPECT_EQ(wa.toInt(), 9);
        // Every room, fixture and other item takes the table's sheet, Null included.
        EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT \"デフォルト\" FROM \"部屋リスト\" WHERE \"部屋ID\" = 1")).toInt(), 7);
        // The record takes the rows of all kinds, not just the edited ones. The scratch table
        // stays in the database after the dialog is gone, so it can still be counted.
        EXPECT_EQ(gInitSettingRec.Values[9], int16_t(table().size()));
        EXPECT_EQ(gInitSettingRec.Entries[0], (InitSettingEntry{1, 1, 12, QStringLiteral("共通"), QStringLiteral("瓦A")}));
    }
}

TEST_F(SheetSetTest, SavingNamesTheFileAndAsksBeforeReplacingOne)
{
    SheetSetDlg& d = open();
    // The user's sets are saved in the user's copy.
    const QString folder = platform::userDataFolderPath() + QStringLiteral("/初期設定/在来工法");
    // An installed set is placed next to the user's, so the list in the save dialog has something
    // from both folders to show.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/初期設定/在来工法")));
    {
        QFile shipped(dir.path() + QStringLiteral("/初期設定/在来工法/shipped.bsd"));
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    }
    // Returns the steps to run while the save dialog is open. If the name is refused the dialog
    // stays up, so it must be cancelled or the click that opened it would never return.
    const auto typeAndSave = [](const QString& name) {
        return [name](BukkenSaveDlg& b) {
            typeName(b, name);
            EXPECT_USER_CLICK(&b.Command1(0));
            if (b.isVisible())   // refused: give up
                EXPECT_USER_CLICK(&b.Command1(1));
        };
    };
    struct Case {
        const char* typed;
        const char* file;
    } cases[] = {{"abc", "abc.bsd"}, {"abc.BSD", "abc.BSD.bsd"}};
    // The ending is compared with its letter case, so "abc.BSD" does not count as having it and
    // gets a second one.
    for (const Case& c : cases) {
        // The answer has to be prepared before the click, because the click returns only once the
        // modal dialog has closed.
        ModalAnswer<BukkenSaveDlg> answer({typeAndSave(QString::fromUtf8(c.typed))});
        EXPECT_USER_CLICK(&d.Command1(2));
        EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + QString::fromUtf8(c.file))) << c.typed;
    }
    // A save writes two files of the same base name: the set itself and a settings file.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/abc.ini")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/初期設定/在来工法/abc.bsd")));
    EXPECT_TRUE(d.isVisible());   // the dialog stays open

    // ".bsd" alone is refused.
    ui->calls.clear();
    {
        ModalAnswer<BukkenSaveDlg> answer({typeAndSave(QStringLiteral(".bsd"))});
        EXPECT_USER_CLICK(&d.Command1(2));
    }
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("ファイル名を入力して下さい。")});

    // Over an existing file: No asks again with the typed name kept.
    ui->calls.clear();
    // Queued ahead, as the question comes up inside the click below.
    ui->pushMsgBoxAnswer(vb::vbNo);
    QString secondName;
    QStringList listed;
    {
        // Two steps for two showings: the first tries the existing name and is answered No, the
        // second notes what the reopened dialog holds and then cancels.
        ModalAnswer<BukkenSaveDlg> answer({typeAndSave(QStringLiteral("abc.bsd")), [&](BukkenSaveDlg& b) {
                                               secondName = b.Text1->Text();
                                               for (int i = 0; i < b.File1->ListCount(); ++i)
                                                   listed << b.File1->List(i);
                                               EXPECT_USER_CLICK(&b.Command1(1));
                                           }});
        EXPECT_USER_CLICK(&d.Command1(2));
        EXPECT_EQ(answer.shown, 2);
    }
    EXPECT_EQ(secondName, QStringLiteral("abc.bsd"));
    // The list shows the user's sets and the installed ones.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("abc.bsd"), QStringLiteral("abc.BSD.bsd"), QStringLiteral("shipped.bsd")}));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(ui->msgBoxPrompts()[0], QStringLiteral("「abc.bsd」は既に存在します。\r上書きしますか？"));
    // The usual file: the title just saved and the method.
    platform::clearProfileCache();
    const QString pref = PreferenceIniPath();
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Preference.ini"))) << "the data folder is not written";
    // The last completed save was abc.BSD.bsd; neither the refused name nor the declined overwrite
    // has changed the preference.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Gaiyou"), QStringLiteral("DefBukkenSheet"), {}, pref),
              QStringLiteral("abc.BSD.bsd"));
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Gaiyou"), QStringLiteral("DefKouhou"), {}, pref),
              QStringLiteral("1"));
    // Saving a set does not enter its name in the drawing's record.
    EXPECT_EQ(gInitSettingRec.FileName, QString());
}

TEST_F(SheetSetTest, ASetThatCannotBeWrittenLeavesTheOldSetAndItsSettingsAndSaysSo)
{
    SheetSetDlg& d = open();
    // An installed set of the name: the user's save takes its place for the
    // user, the installed files stay as shipped.
    const QString installed = dir.path() + QStringLiteral("/初期設定/在来工法");
    const QString folder = platform::userDataFolderPath() + QStringLiteral("/初期設定/在来工法");
    ASSERT_TRUE(QDir().mkpath(installed));
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    put(installed + QStringLiteral("/old.bsd"), "old set\r\n");
    // The settings file carries a key of its own section, yaneatumi, to show later whether a save
    // keeps what it does not write itself.
    put(installed + QStringLiteral("/old.ini"), "[INIT]\r\nMODULE=1000\r\n[Yane]\r\nyaneatumi=250\r\n");
    const auto typeAndSave = [](const QString& name) {
        return [name](BukkenSaveDlg& b) {
            typeName(b, name);
            EXPECT_USER_CLICK(&b.Command1(0));
            if (b.isVisible())
                EXPECT_USER_CLICK(&b.Command1(1));
        };
    };
    {
        // The fault lasts as long as this object, so only the save in this block fails and the
        // second one below can succeed.
        platform::SafeFileFault full(0);   // the disk is full
        ui->pushMsgBoxAnswer(vb::vbYes);   // replace old.bsd
        ModalAnswer<BukkenSaveDlg> answer({typeAndSave(QStringLiteral("old.bsd"))});
        EXPECT_USER_CLICK(&d.Command1(2));
    }
    // The first message asks about replacing, since an installed set of the name counts as
    // existing; the second reports the failed write.
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[1].startsWith(QStringLiteral("「old.bsd」を保存できませんでした。"))) << prompts[1].toStdString();
    // A failed save must not leave a partial set in the user's folder, where it would take the
    // place of the installed one.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/old.bsd")));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() <= 1) << "no temporary file is left";

    // With room on the disk both are replaced, and the settings file keeps its other keys.
    ui->calls.clear();
    ui->pushMsgBoxAnswer(vb::vbYes);
    {
        ModalAnswer<BukkenSaveDlg> answer({typeAndSave(QStringLiteral("old.bsd"))});
        EXPECT_USER_CLICK(&d.Command1(2));
    }
    platform::clearProfileCache();
    const QString iniPath = folder + QStringLiteral("/old.ini");
    // The user had no settings file before, so 250 can only have been carried over from the
    // installed one; noki1 was then added by the save.
    EXPECT_EQ(platform::GetPrivateProfileString(QStringLiteral("Yane"), QStringLiteral("yaneatumi"), {}, iniPath),
              QStringLiteral("250"));
    EXPECT_FALSE(platform::GetPrivateProfileString(QStringLiteral("INIT"), QStringLiteral("noki1"), {}, iniPath).isEmpty());
    // Only the user's set has new content. The installed pair is compared byte for byte to show
    // that it was read but never written.
    EXPECT_NE(readAllOf(folder + QStringLiteral("/old.bsd")), QByteArray("old set\r\n"));
    EXPECT_EQ(readAllOf(installed + QStringLiteral("/old.bsd")), QByteArray("old set\r\n"));
    EXPECT_EQ(readAllOf(installed + QStringLiteral("/old.ini")),
              QByteArray("[INIT]\r\nMODULE=1000\r\n[Yane]\r\nyaneatumi=250\r\n"));
}

TEST_F(SheetSetTest, ASetNameThatLeavesTheMethodFolderIsRefused)
{
    SheetSetDlg& d = open();
    // A step up, a subfolder, a backslash and the bare parent name: each could point outside the
    // folder of the current method.
    for (const char* typed : {"../up", "sub/name", "a\\b", ".."}) {
        ui->calls.clear();
        bool stillOpen = false;
        {
            ModalAnswer<BukkenSaveDlg> answer({[&](BukkenSaveDlg& b) {
                typeName(b, QString::fromUtf8(typed));
                EXPECT_USER_CLICK(&b.Command1(0));
                // Noted before Cancel is clicked, as the dialog is closed by the time the outer
                // click returns.
                stillOpen = b.isVisible();
                EXPECT_USER_CLICK(&b.Command1(1));
            }});
            EXPECT_USER_CLICK(&d.Command1(2));
        }
        EXPECT_TRUE(stillOpen) << typed;
        ASSERT_EQ(ui->msgBoxPrompts().size(), 1) << typed;
        EXPECT_TRUE(ui->msgBoxPrompts()[0].contains(QStringLiteral("は使えません"))) << typed;
    }
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/初期設定/up.bsd")));
}

TEST_F(SheetSetTest, FileHoldsAHeaderTheColumnsAndOneLinePerRow)
{
    SheetSetDlg& d = open();
    sql("DELETE FROM \"プリファレンス\"");
    // The rows go in with RecID 2 first and with Null columns, to show that the file is ordered by
    // RecID and writes a Null ID as 0 and a Null name as an empty field.
    sql("INSERT INTO \"プリファレンス\" VALUES (2, 1, NULL, NULL, '洋\"室', 2), (1, 1, 12, '共通', '瓦A', 1)");
    gInitSettingRec.Kouhou = 2;
    const QString path = dir.filePath(QStringLiteral("two.bsd"));
    ASSERT_EQ(d.WriteBsdFile(path), 0);
    // The first line holds the version and the method, here 2, filled up with empty fields to the
    // five columns of the others. Each field is quoted, a quote inside is doubled, and the lines
    // end in CR LF. The text is CP932, so compare bytes, not Unicode text.
    EXPECT_EQ(readAll(path), vb::toCp932(QStringLiteral("\"Ver.3.00\",\"2\",\"\",\"\",\"\"\r\n"
                                                        "\"種別ID\",\"リストID\",\"シートID\",\"リスト名\",\"シート名\"\r\n"
                                                        "\"1\",\"1\",\"12\",\"共通\",\"瓦A\"\r\n"
                                                        "\"2\",\"1\",\"0\",\"\",\"洋\"\"室\"\r\n")));
    // Method folders and proposed names.
    for (int16_t method : {1, 2, 3}) {
        gInitSettingRec.Kouhou = method;
        const QString folder = d.GetMethodFolder();
        EXPECT_EQ(folder, method == 2 ? QStringLiteral("初期設定/2X4工法") : QStringLiteral("初期設定/在来工法"));
        EXPECT_EQ(d.ProposedFileName(), method == 2 ? QStringLiteral("新規2x4設定.bsd") : QStringLiteral("新規在来設定.bsd"));
    }
    // The preview reads it back, the doubled quote included, kind by kind.
    SheetSetViewDlg& v = SheetSetViewDlg::instance();
    // The path is relative, and two.bsd is found in the temporary folder that serves as the data
    // folder.
    v.setPath(QStringLiteral("."));
    // The empty fourth name is left out of the list, which makes three entries.
    v.setListData({QStringLiteral("two.bsd"), QStringLiteral("未定義"), QStringLiteral("none.bsd"), QString()});
    EXPECT_EQ(v.List1->ListCount(), 3);
    v.setSelIndex(0);
    // Previews are numbered from 0 in tab order, so 0 is the exterior and 1 the rooms.
    ASSERT_EQ(v.Preview(0).size(), 1u);
    EXPECT_EQ(v.Preview(1), (SheetSetViewDlg::Rows{{QString(), QStringLiteral("洋\"室")}}));
    EXPECT_EQ(v.DBGrid1->rowCount(), 1);   // the room tab
    // The strip counts from 1, so this is the exterior tab; column 1 of the grid is the sheet
    // name.
    v.TabStrip1->setSelectedItem(&v.TabStrip1->Tabs(1));
    EXPECT_EQ(v.DBGrid1->item(0, 1)->text(), QStringLiteral("瓦A"));
    // An entry without a file clears both the preview and the grid, so the rows of the set chosen
    // before do not stay on show.
    v.setSelIndex(1);   // 未定義
    EXPECT_TRUE(v.Preview(0).empty());
    EXPECT_EQ(v.DBGrid1->rowCount(), 0);
    v.setSelIndex(2);   // missing file
    EXPECT_TRUE(v.Preview(1).empty());
}

TEST_F(SheetSetTest, PreviewLeavesOutKindThreeAndUnreadableFiles)
{
    const QString path = dir.filePath(QStringLiteral("p.bsd"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The row of kind 3 must be dropped. The others mix bare and quoted fields, spaces after
    // commas and a comma inside quotes, so splitting at each comma would give wrong columns.
    f.write(vb::toCp932(QStringLiteral("\"Ver.3.00\",\"1\",\"\",\"\",\"\"\r\n\"種別ID\",\"リストID\",\"シートID\",\"リスト名\",\"シート名\"\r\n"
                                       "\"3\",\"1\",\"5\",\"建具\",\"ドア\"\r\n4, 101, 3, \"ドーマー, 大\",\"D\"\r\n"
                                       "5,1,0,\"手摺\",\"\"\r\n")));
    // Closing writes the buffered bytes out, so that the preview reads the whole file.
    f.close();
    SheetSetViewDlg& v = SheetSetViewDlg::instance();
    v.LoadPreview(path);
    EXPECT_TRUE(v.Preview(0).empty());
    EXPECT_TRUE(v.Preview(1).empty());
    // With kind 3 left out the numbers close up: kind 4 is preview 2 and kind 5 is preview 3.
    EXPECT_EQ(v.Preview(2), (SheetSetViewDlg::Rows{{QStringLiteral("ドーマー, 大"), QStringLiteral("D")}}));
    EXPECT_EQ(v.Preview(3), (SheetSetViewDlg::Rows{{QStringLiteral("手摺"), QString()}}));
    // A folder in place of the file reads as nothing.
    QDir().mkdir(dir.filePath(QStringLiteral("folder.bsd")));
    v.LoadPreview(dir.filePath(QStringLiteral("folder.bsd")));
    // The rows loaded just before must be gone as well: a failed load empties all four previews
    // rather than keeping old ones.
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(v.Preview(t).empty());
}

// The function works on the text alone and touches no file. An empty result means that no usable
// name was typed, which the dialog answers with a request to enter one.
TEST(BukkenSaveName, BsdIsAddedUnlessTheNameEndsInIt)
{
    EXPECT_EQ(BukkenSaveDlg::NormalizeFileName(QStringLiteral("abc")), QStringLiteral("abc.bsd"));
    EXPECT_EQ(BukkenSaveDlg::NormalizeFileName(QStringLiteral("abc.bsd")), QStringLiteral("abc.bsd"));
    EXPECT_EQ(BukkenSaveDlg::NormalizeFileName(QStringLiteral("abc.BSD")), QStringLiteral("abc.BSD.bsd"));
    EXPECT_EQ(BukkenSaveDlg::NormalizeFileName(QStringLiteral(".bsd")), QString());
}

} // namespace
