// The room attribute settings dialog: window, working copies, record sets,
// tab switching and the three ways of closing.
#include "plan/editing/room_attr_dlg.h"

#include <algorithm>

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTableWidget>

#include "program/program_globals.h"
#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

const QString kTempList = QStringLiteral("Temp部屋リスト");
const QString kTempType = QStringLiteral("Temp部屋タイプ");

// Waits this long for a database file another connection holds locked.
constexpr int kBusyMillis = 5000;

bool openDb(platform::Database& db)
{
    // A connection that is already open is kept, so OnFormLoad and the destructor can both call
    // this.
    if (db.isOpen())
        return true;
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return false;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-heya-zokusei")))
        return false;
    // While another connection holds a lock, SQLite retries for up to 5000 ms before a statement
    // fails.
    db.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyMillis));
    return true;
}

// A failed query is not reported here: it gives a set without columns or rows and current -1, on
// which value returns a null variant and find returns -1.
HeyaZokuseiDlg::RecordSet readSet(platform::Database& db, const QString& sql)
{
    HeyaZokuseiDlg::RecordSet set;
    platform::QueryResult r = db.exec(sql);
    if (r.ok) {
        set.columns = r.columns;
        set.rows = std::move(r.rows);
    }
    set.current = set.rows.empty() ? -1 : 0;
    return set;
}
} // namespace

// ---- record sets --------------------------------------------------------------

QVariant HeyaZokuseiDlg::RecordSet::value(int row, const QString& column) const
{
    const int c = int(columns.indexOf(column));
    // A row out of range or an unknown column gives an invalid variant, which callers then read as
    // 0 through toInt or toLongLong.
    if (row < 0 || row >= int(rows.size()) || c < 0)
        return {};
    return rows[size_t(row)].value(c);
}

QVariant HeyaZokuseiDlg::RecordSet::value(const QString& column) const { return value(current, column); }

int HeyaZokuseiDlg::RecordSet::find(const QString& column, const QVariant& v) const
{
    const int c = int(columns.indexOf(column));
    if (c < 0)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QVariant& x = rows[i].value(c);
        // Both sides are compared as whole numbers, so this suits number columns only. Nulls are
        // skipped because they would convert to 0 and match a search for 0.
        if (!x.isNull() && x.toLongLong() == v.toLongLong())
            return int(i);
    }
    return -1;
}

void HeyaZokuseiDlg::requeryData1()
{
    // Rereading makes the first row current again; callers that must keep an entry call
    // makeCurrent1 with its room ID afterwards.
    data1_ = readSet(db_, QStringLiteral("SELECT * FROM \"Temp部屋リスト\" ORDER BY \"DispCode\""));
    showGrid2();
}

void HeyaZokuseiDlg::requeryData2()
{
    // The position is carried over, not the type code, and only if the new set still has that many
    // rows; otherwise the first row is current.
    const int cur = data2_.current;
    data2_ = readSet(db_, QStringLiteral("SELECT * FROM \"Temp部屋タイプ\" ORDER BY rowid"));
    if (cur >= 0 && cur < int(data2_.rows.size()))
        data2_.current = cur;
}

void HeyaZokuseiDlg::requeryData3()
{
    data3_ = readSet(db_, QStringLiteral("SELECT \"部屋ID\", \"部屋名\", \"備品\", \"備品名\" FROM \"Temp部屋リスト\" "
                                         "ORDER BY \"DispCode\""));
    showGrid1();
}

// Saves one field of the current row of a record set over the working copy.
bool HeyaZokuseiDlg::setField1(const QString& column, const QVariant& v)
{
    if (!data1_.hasCurrent())
        return false;
    // The row is addressed by its room ID, so the update hits the right entry whatever order the
    // rows were read in. A column name can't be a bound parameter, which is why it is quoted into
    // the text.
    const QVariant id = data1_.value(QStringLiteral("部屋ID"));
    if (!db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET %1 = ? WHERE \"部屋ID\" = ?")
                         .arg(platform::QuoteIdentifier(column)),
                     {v, id}))
        return reportFailure();
    // The row in memory is patched instead of reread, which keeps the row order and the current
    // row as they are.
    const int c = int(data1_.columns.indexOf(column));
    if (c >= 0)
        data1_.rows[size_t(data1_.current)][c] = v;
    return true;
}

bool HeyaZokuseiDlg::setField2(const QString& column, const QVariant& v)
{
    if (!data2_.hasCurrent())
        return false;
    // Types are addressed by their code, the value that the low bits of a room's flags refer to.
    const QVariant code = data2_.value(QStringLiteral("タイプコード"));
    if (!db_.execute(QStringLiteral("UPDATE \"Temp部屋タイプ\" SET %1 = ? WHERE \"タイプコード\" = ?")
                         .arg(platform::QuoteIdentifier(column)),
                     {v, code}))
        return reportFailure();
    const int c = int(data2_.columns.indexOf(column));
    if (c >= 0)
        data2_.rows[size_t(data2_.current)][c] = v;
    return true;
}

bool HeyaZokuseiDlg::setField3(const QString& column, const QVariant& v)
{
    if (!data3_.hasCurrent())
        return false;
    const QVariant id = data3_.value(QStringLiteral("部屋ID"));
    if (!db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET %1 = ? WHERE \"部屋ID\" = ?")
                         .arg(platform::QuoteIdentifier(column)),
                     {v, id}))
        return reportFailure();
    const int c = int(data3_.columns.indexOf(column));
    if (c >= 0)
        data3_.rows[size_t(data3_.current)][c] = v;
    // The attribute page reads the same working table.
    const int r = data1_.find(QStringLiteral("部屋ID"), id);
    const int c1 = int(data1_.columns.indexOf(column));
    if (r >= 0 && c1 >= 0)
        data1_.rows[size_t(r)][c1] = v;
    return true;
}

void HeyaZokuseiDlg::makeCurrent1(int16_t roomId)
{
    // An ID that isn't in the set leaves both the current row and the grid alone.
    const int r = data1_.find(QStringLiteral("部屋ID"), int(roomId));
    if (r >= 0)
        data1_.current = r;
    if (DBGrid2 && r >= 0) {
        // Without the block, moving the cell would run the currentCellChanged handler, which
        // writes data1_.current itself. The column is at least 1 because column 0, the room ID, is
        // hidden.
        DBGrid2->blockSignals(true);
        DBGrid2->setCurrentCell(r, std::max(1, DBGrid2->currentColumn()));
        DBGrid2->blockSignals(false);
    }
}

void HeyaZokuseiDlg::enableApply() { cmdApply->setEnabled(true); }

// A database error: its own text, as a warning. Always false.
bool HeyaZokuseiDlg::reportFailure()
{
    // The fixed text covers failures that leave no database message, such as openDb turning down
    // an empty path.
    const QString text = db_.lastError().isEmpty() ? QStringLiteral("データベースを開けません。") : db_.lastError();
    vb::MsgBox(text, vb::vbExclamation | vb::vbOKOnly, gAppTitle + QStringLiteral(" 注意"));
    return false;
}

// ---- window -------------------------------------------------------------------

HeyaZokuseiDlg::HeyaZokuseiDlg()
{
    setWindowTitle(QStringLiteral("部屋属性設定"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);   // no task bar entry
    resize(px(8130 - 90), px(5235 - 405));

    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);

    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->setGeometry(px(60), px(60), px(7920), px(4080));
    TabStrip1->AddTab();
    // The frames start 600 twips apart; SetupTabs later lays them all over the first one.
    for (size_t i = 0; i < 4; ++i) {
        Frame1[i] = new platform::Frame(this);
        Frame1[i]->setBorderStyle(0);
        Frame1[i]->setIndex(int(i));
        Frame1[i]->setGeometry(px(120 + 600 * i), px(480), px(7800), px(3600));
    }

    cmdOK = new platform::CommandButton(this, QStringLiteral("OK"));
    cmdOK->setGeometry(px(4140), px(4260), px(1200), px(360));
    cmdOK->setDefault(true);
    cmdOK->Click = [this] { onOK(); };
    cmdCancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cmdCancel->setGeometry(px(5460), px(4260), px(1200), px(360));
    cmdCancel->setCancel(true);
    cmdCancel->Click = [this] { onCancel(); };
    cmdApply = new platform::CommandButton(this, QStringLiteral("更新(&A)"));
    cmdApply->setGeometry(px(6780), px(4260), px(1200), px(360));
    cmdApply->Click = [this] { onApply(); };
    // Off until an edit calls enableApply.
    cmdApply->setEnabled(false);

    buildListPage();
    buildAttributePage();
    buildTypePage();
    buildFixturePage();
    TabStrip1->Click = [this] { onTabClick(); };
}

// If the connection isn't open, openDb tries to open it, so that working tables left in the file
// can still be dropped.
HeyaZokuseiDlg::~HeyaZokuseiDlg()
{
    // The working copies go with the dialog object.
    if (openDb(db_)) {
        db_.execute(QStringLiteral("DROP TABLE IF EXISTS \"Temp部屋リスト\""));
        db_.execute(QStringLiteral("DROP TABLE IF EXISTS \"Temp部屋タイプ\""));
    }
    db_.close();
}

// The constructor made the first tab and each call here adds three more, so this belongs to
// loading and runs once for each form object. Tabs count from 1, frames from 0.
void HeyaZokuseiDlg::SetupTabs()
{
    TabStrip1->Tabs(1).setCaption(QStringLiteral("部屋属性"));
    TabStrip1->AddTab(QString(), QStringLiteral("部屋リスト編集"));
    TabStrip1->AddTab(QString(), QStringLiteral("タイプ定義"));
    TabStrip1->AddTab(QString(), QStringLiteral("備品設定"));
    for (size_t i = 1; i < 4; ++i) {
        Frame1[i]->setGeometry(Frame1[0]->geometry());
        Frame1[i]->setVisible(false);
    }
    Frame1[0]->raise();
}

// The drops come first because CREATE TABLE fails when a table of that name is left from an
// earlier run. CREATE TABLE AS copies columns and rows but no keys or indexes, so the copies
// themselves don't refuse duplicate IDs.
bool HeyaZokuseiDlg::MakeWorkingCopies()
{
    for (const QString& t : {kTempList, kTempType})
        if (!db_.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(platform::QuoteIdentifier(t))))
            return reportFailure();
    if (!db_.execute(QStringLiteral("CREATE TABLE \"Temp部屋リスト\" AS SELECT * FROM \"部屋リスト\"")) ||
        !db_.execute(QStringLiteral("CREATE TABLE \"Temp部屋タイプ\" AS SELECT * FROM \"部屋タイプ\"")))
        return reportFailure();
    return true;
}

// Fills the record sets and the lists of the pages; the first entry is selected last, when all of
// them are in place.
void HeyaZokuseiDlg::OpenRecordsets()
{
    requeryData1();
    rowBound_ = 1;
    if (!data1_.rows.empty()) {
        const QVariant last = data1_.value(int(data1_.rows.size()) - 1, QStringLiteral("DispCode"));
        // The rows are sorted by DispCode, so the last one holds the highest number: 12 gives a
        // bound of 12, while null or 0 gives 1. The bound limits the positions moveByNumber
        // accepts.
        rowBound_ = int16_t(std::clamp<qlonglong>(last.toLongLong(), 1, 32767));
    }
    FillRoomListEntries();
    requeryData2();
    FillTypeCombo();
    fillTypeList();
    requeryData3();
    FillFixtureList();
    if (List1->ListCount() > 0)
        List1->setListIndex(0);
}

void HeyaZokuseiDlg::OnFormLoad()
{
    SetupTabs();
    LoadPalette();
    // These two lists belong to one session of the dialog: sheets to remove on cancel, and rooms
    // whose sheets go on commit.
    newSheets_.clear();
    deletedRooms_.clear();
    closing_ = false;
    if (!openDb(db_) || !MakeWorkingCopies()) {
        // MakeWorkingCopies has already reported its own failure, so only a database that didn't
        // open still needs a message.
        if (!db_.isOpen())
            reportFailure();
        // Nothing to edit: every edit control stays off.
        for (platform::Frame* f : Frame1)
            f->setEnabled(false);
        // The update button is still off from the constructor, and cancel stays usable to close
        // the dialog.
        cmdOK->setEnabled(false);
    } else {
        roomImage->setFillColor(0xFFFFFF);
        shownStyle_ = 0;
        OpenRecordsets();
    }
    Gaiyo::DrawEtchedLine(*Etched);
    centerOnScreen();
    roomMeiDsp[2]->setCaption(QStringLiteral("㎡を表示"));
    // No tab has index 0, so a click raised by the selection below isn't dropped as a repeat in
    // onTabClick. Afterwards lastTab_ is 1 whether or not a click came.
    lastTab_ = 0;
    TabStrip1->setSelectedItem(&TabStrip1->Tabs(1));
    lastTab_ = 1;
}

void HeyaZokuseiDlg::onTabClick()
{
    platform::Tab* t = TabStrip1->SelectedItem();
    if (!t)
        return;
    const int i = t->Index();
    // A click on the tab already shown does nothing, which spares a reread and keeps the current
    // entry.
    if (i == lastTab_)
        return;
    lastTab_ = i;
    if (db_.isOpen()) {
        // The attribute and fixture pages reread the working room list when shown, so entries
        // added, renamed or moved on the list page appear there.
        if (i == 1) {
            requeryData1();
            FillRoomListEntries();
            if (List1->ListCount() > 0)
                List1->setListIndex(0);
        } else if (i == 4) {
            requeryData3();
        }
    }
    // Tab i shows frame i - 1: tab 4 shows Frame1[3].
    for (size_t p = 0; p < 4; ++p)
        Frame1[p]->setVisible(int(p) == i - 1);
}

// ---- closing --------------------------------------------------------------------

bool HeyaZokuseiDlg::DeleteSheetsOfDeletedRooms()
{
    for (int16_t r : deletedRooms_) {
        // An entry that still holds the id keeps its sheets.
        const QVariant held = db_.scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = ?"), {int(r)});
        // An invalid result means the count failed. Returning false ends the transaction
        // unsuccessfully, rather than treating the ID as free and deleting its sheets.
        if (!held.isValid())
            return false;
        if (held.toLongLong() > 0)
            continue;
        // The estimate rows go first because the subquery finds their sheet IDs through "部屋マスタ".
        // In the reverse order it would find none and the rows would stay behind.
        if (!db_.execute(QStringLiteral("DELETE FROM \"積算部屋マスタ\" WHERE \"シートID\" IN "
                                        "(SELECT \"シートID\" FROM \"部屋マスタ\" WHERE \"シート属性\" = ?)"),
                         {int(r)}) ||
            !db_.execute(QStringLiteral("DELETE FROM \"部屋マスタ\" WHERE \"シート属性\" = ?"), {int(r)}))
            return false;
    }
    return true;
}

// Must run inside a transaction, because it empties the real tables before refilling them. The
// types' flags are computed first, since the room entries then copy them. With "床なし" and "床面積" at
// -1 and type code 3, Flag is 512 + 64 + 3 = 579, and 579 & 15 gives back 3; type codes therefore
// have to stay within 0 to 15.
bool HeyaZokuseiDlg::CommitWorkingCopies()
{
    // A Yes column holds -1, so each term adds its bit.
    if (!db_.execute(QStringLiteral(
            "UPDATE \"Temp部屋タイプ\" SET \"Flag\" = -\"床なし\"*512 - \"天井なし\"*256 - \"壁なし\"*128 "
            "- \"床面積\"*64 - \"建築面積\"*32 - \"施工面積\"*16 + \"タイプコード\"")))
        return false;
    // Every entry carries the flags of its type; one whose type is gone keeps
    // its own.
    if (!db_.execute(QStringLiteral(
            "UPDATE \"Temp部屋リスト\" SET \"フラグ\" = (SELECT t.\"Flag\" FROM \"Temp部屋タイプ\" t "
            "WHERE t.\"タイプコード\" = (\"Temp部屋リスト\".\"フラグ\" & 15) LIMIT 1) "
            "WHERE EXISTS (SELECT 1 FROM \"Temp部屋タイプ\" t WHERE t.\"タイプコード\" = "
            "(\"Temp部屋リスト\".\"フラグ\" & 15))")))
        return false;
    // INSERT with SELECT * matches columns by position, which holds because each copy was created
    // with SELECT * from the same table.
    return db_.execute(QStringLiteral("DELETE FROM \"部屋リスト\"")) &&
           db_.execute(QStringLiteral("INSERT INTO \"部屋リスト\" SELECT * FROM \"Temp部屋リスト\"")) &&
           db_.execute(QStringLiteral("DELETE FROM \"部屋タイプ\"")) &&
           db_.execute(QStringLiteral("INSERT INTO \"部屋タイプ\" SELECT * FROM \"Temp部屋タイプ\""));
}

// AddRoomListEntry writes sheets straight into the real tables, so dropping the working copies
// doesn't undo them; leaving without saving has to delete them here.
bool HeyaZokuseiDlg::DeleteNewSheets()
{
    if (newSheets_.empty() || !db_.isOpen())
        return true;
    const bool ok = db_.inTransaction([this] {
        for (int16_t s : newSheets_)
            if (!db_.execute(QStringLiteral("DELETE FROM \"部屋マスタ\" WHERE \"シートID\" = ?"), {int(s)}) ||
                !db_.execute(QStringLiteral("DELETE FROM \"積算部屋マスタ\" WHERE \"シートID\" = ?"), {int(s)}))
                return false;
        return true;
    });
    if (!ok)
        return reportFailure();
    // Cleared only after success, so that a failed deletion can be tried again.
    newSheets_.clear();
    return true;
}

// Sheet deletion, flag recompute and both rewrites: all or nothing.
bool HeyaZokuseiDlg::commitAll()
{
    // A closed database gives false without a message; OnFormLoad has reported it already.
    if (!db_.isOpen())
        return false;
    const bool ok = db_.inTransaction([this] { return DeleteSheetsOfDeletedRooms() && CommitWorkingCopies(); });
    if (!ok) {
        // The working copies may hold the recomputed flags; that is harmless.
        reportFailure();
        requeryData2();
        return false;
    }
    return true;
}

void HeyaZokuseiDlg::onOK()
{
    // On failure the dialog stays open with its edits, and the user can retry or cancel.
    if (!commitAll())
        return;
    SavePalette();   // a failure is reported; the tables are written
    // newSheets_ still lists the sheets just kept. closing_ is what stops OnFormQueryUnload from
    // deleting them.
    closing_ = true;
    hide();
}

void HeyaZokuseiDlg::onApply()
{
    // Once the commit succeeds, the added sheets belong to saved entries and a later cancel must
    // not remove them. deletedRooms_ is kept: a second commit finds nothing more to delete for
    // those IDs, and GetNextRoomIds still avoids them.
    const std::vector<int16_t> pending = newSheets_;
    newSheets_.clear();
    if (!commitAll()) {
        newSheets_ = pending;   // a later cancel still takes them out
        return;
    }
    requeryData2();
    FillTypeCombo();
    fillTypeList();
    // The ID is taken before requeryData1, which makes the first row current; makeCurrent1 then
    // finds the entry again.
    const int16_t keep = data1_.hasCurrent() ? int16_t(data1_.value(QStringLiteral("部屋ID")).toInt()) : int16_t(-1);
    requeryData1();
    makeCurrent1(keep);
    List1->clearSelection();
    FillRoomListEntries();
    if (List1->ListCount() > 0)
        List1->setListIndex(0);
    SavePalette();
    // Comes last so that the button ends up off whatever the refilling above did.
    cmdApply->setEnabled(false);
}

void HeyaZokuseiDlg::onCancel()
{
    // A failure is reported there and the dialog closes all the same.
    DeleteNewSheets();
    closing_ = true;
    hide();
}

// cancel is left as it is, so this never holds the window open. After OK or cancel, closing_ is
// set and the sheets are already dealt with.
void HeyaZokuseiDlg::OnFormQueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    // The close box cancels.
    if (unloadMode == platform::vbFormControlMenu && !closing_)
        DeleteNewSheets();
}
