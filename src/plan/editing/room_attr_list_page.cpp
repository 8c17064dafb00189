// The room list page of the room attribute settings dialog: the working
// room list as a table, adding, deleting, renaming and reordering entries.
#include <algorithm>

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include "program/program_globals.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/model/gaiyo.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }

// Grid columns: caption, bound column, width in twips (0 hidden).
struct GridColumn {
    const char* caption;
    // Names a column of the working room list: showGrid2 reads by it and takeCell hands it to
    // setField1 for the UPDATE.
    const char* field;
    int width;
};
// The kCol constants below are indexes into this table, so inserting or moving a line means
// changing them too. Hidden columns are filled like the others.
const GridColumn kColumns[] = {
    {"部屋ID", "部屋ID", 0},      {"部屋名", "部屋名", 3360},   {"壁高 [mm]", "壁高", 2011},
    {"床高 [mm]", "床高", 1931},  {"ｽﾀｲﾙ", "ｽﾀｲﾙ", 0},         {"描画色", "描画色", 0},
    {"ｻｲｽﾞ表示", "ｻｲｽﾞ表示", 0}, {"備品", "備品", 0},         {"フラグ", "フラグ", 0},
    {"表示", "DispCode", 1535},
};
constexpr int kColName = 1;
constexpr int kColWall = 2;
constexpr int kColFloor = 3;
constexpr int kColDisp = 9;

// Lets a lambda act as an event filter. Returning true keeps the event from the watched object,
// and the parent given to the constructor deletes the hook.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QEvent*)> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override { return f_(e); }

private:
    std::function<bool(QEvent*)> f_;
};
} // namespace

// Checks a cell's new text before the grid takes it; a refused value leaves
// the old one.
class RoomAttrGridDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the parent, so DBGrid2 must exist before the delegate is made.
    RoomAttrGridDelegate(HeyaZokuseiDlg* dlg) : QStyledItemDelegate(dlg->DBGrid2), dlg_(dlg) {}
    // The model passed in is not written here. takeCell sets the cell's text itself, and only once
    // the database has taken the value.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        QVariant value;
        if (!dlg_->checkCell(index.row(), index.column(), line->text(), value))
            return;
        dlg_->takeCell(index.row(), index.column(), value);
    }

private:
    HeyaZokuseiDlg* dlg_;
};

void HeyaZokuseiDlg::buildListPage()
{
    QWidget* page = Frame1[1];
    DBGrid2 = new QTableWidget(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(px(60), px(60), px(6300), px(3480));
    DBGrid2->setColumnCount(int(std::size(kColumns)));
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        DBGrid2->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kColumns[c].caption)));
        if (kColumns[c].width == 0)
            DBGrid2->setColumnHidden(c, true);
        else
            DBGrid2->setColumnWidth(c, px(kColumns[c].width));
    }
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, but deleting and dragging both ask for exactly one.
    DBGrid2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid2->setItemDelegate(new RoomAttrGridDelegate(this));
    QObject::connect(DBGrid2->selectionModel(), &QItemSelectionModel::selectionChanged, DBGrid2,
                     [this] { updateDeleteButton(); });
    // Keeps the record set on the row the user moves to. A row of -1, sent when no cell is
    // current, is ignored.
    QObject::connect(DBGrid2, &QTableWidget::currentCellChanged, DBGrid2, [this](int row) {
        if (row >= 0 && row < int(data1_.rows.size()))
            data1_.current = row;
    });
    // Mouse events of a scrolling view arrive at its viewport, so the filter has to sit there and
    // not on the table.
    DBGrid2->viewport()->installEventFilter(new EventHook(DBGrid2, [this](QEvent* e) { return grid2Event(e); }));

    cmdAdd = new platform::CommandButton(page, QStringLiteral("追加(&N)"));
    cmdAdd->setGeometry(px(6480), px(60), px(1200), px(360));
    cmdAdd->Click = [this] { AddRoomListEntry(); };
    cmdDelete = new platform::CommandButton(page, QStringLiteral("削除(&D)"));
    cmdDelete->setGeometry(px(6480), px(540), px(1200), px(360));
    cmdDelete->Click = [this] { DeleteRoomListEntry(); };
    cmdDelete->setEnabled(false);
}

// The grid shows Data1 as read; its current row follows the record set.
void HeyaZokuseiDlg::showGrid2()
{
    // Lets a reread run safely while the grid hasn't been built.
    if (!DBGrid2)
        return;
    // Clearing and refilling would otherwise send currentCellChanged and move data1_.current while
    // the rows are being replaced.
    const QSignalBlocker block(DBGrid2);
    DBGrid2->clearContents();
    DBGrid2->setRowCount(int(data1_.rows.size()));
    for (int r = 0; r < int(data1_.rows.size()); ++r) {
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QVariant v = data1_.value(r, QString::fromUtf8(kColumns[c].field));
            auto* item = new QTableWidgetItem(Gaiyo::NzStr(v));
            // The room ID is the key that every update of an entry uses, so its cell can't be
            // edited.
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            DBGrid2->setItem(r, c, item);
        }
    }
    DBGrid2->clearSelection();
    // NoUpdate moves the current cell without selecting its row, so after a refill nothing is
    // selected and the delete button goes off.
    if (data1_.hasCurrent())
        DBGrid2->setCurrentCell(data1_.current, kColName, QItemSelectionModel::NoUpdate);
    updateDeleteButton();
}

void HeyaZokuseiDlg::updateDeleteButton()
{
    cmdDelete->setEnabled(DBGrid2->selectionModel()->selectedRows().size() == 1);
}

// Takes one more than the highest room ID and display number in the working list. An empty list
// gives null, read as 0, so both start at 1. With 7 as the highest ID left and 9 deleted in this
// session, the next ID is 10. Results are held within 16 bits.
std::pair<int16_t, int16_t> HeyaZokuseiDlg::GetNextRoomIds()
{
    const platform::QueryResult r = db_.exec(
        QStringLiteral("SELECT MAX(\"部屋ID\"), MAX(\"DispCode\") FROM \"Temp部屋リスト\""));
    qlonglong id = r.ok ? r.value(0, r.columns.value(0)).toLongLong() : 0;
    const qlonglong disp = r.ok ? r.value(0, r.columns.value(1)).toLongLong() : 0;
    // An id deleted in this session is never given again, so its sheets stay
    // apart from the new entry's.
    for (int16_t d : deletedRooms_)
        id = std::max<qlonglong>(id, d);
    return {int16_t(std::clamp<qlonglong>(id + 1, -32768, 32767)),
            int16_t(std::clamp<qlonglong>(disp + 1, -32768, 32767))};
}

// Looks in the real sheet table, not a working copy, because new sheets are written there at once;
// two entries added in a row thus get different sheet IDs.
int16_t HeyaZokuseiDlg::GetNextSheetId()
{
    const QVariant m = db_.scalar(QStringLiteral("SELECT MAX(\"シートID\") FROM \"部屋マスタ\""));
    // MAX over an empty table is null, so the first sheet gets ID 1.
    if (!m.isValid() || m.isNull())
        return 1;
    return int16_t(std::clamp<qlonglong>(m.toLongLong() + 1, -32768, 32767));
}

int16_t HeyaZokuseiDlg::GetDefaultTypeFlag()
{
    // No type 0: flag 0, the plainest type word.
    const QVariant f =
        db_.scalar(QStringLiteral("SELECT \"Flag\" FROM \"Temp部屋タイプ\" WHERE \"タイプコード\" = 0 LIMIT 1"));
    // Covers a failed query, a missing row and a null flag alike.
    if (!f.isValid() || f.isNull())
        return 0;
    return int16_t(f.toInt());
}

// The codes come from checkCell: 1 not a number, 2 out of range, 3 name too long, 4 name empty.
// Other codes show nothing.
void HeyaZokuseiDlg::ShowInputError(int code)
{
    QString text;
    switch (code) {
    case 1: text = QStringLiteral("数字以外の文字が入力されました。"); break;
    case 2: text = QStringLiteral("範囲外の値が入力されました。"); break;
    case 3:
        text = QStringLiteral("部屋名が長すぎます。") + QChar(13) +
               QStringLiteral("部屋名は全角文字で25文字まで入力できます。");
        break;
    case 4: text = QStringLiteral("部屋名を入力して下さい。"); break;
    default: return;
    }
    vb::MsgBox(text, vb::vbExclamation | vb::vbOKOnly, gAppTitle + QStringLiteral(" 注意"));
}

void HeyaZokuseiDlg::AddRoomListEntry()
{
    enableApply();
    if (!db_.isOpen())
        return;
    // The IDs and the flag are fetched before the transaction, since its inserts refer to one
    // another through them.
    const auto next = GetNextRoomIds();
    const int16_t roomId = next.first;
    const int16_t disp = next.second;
    const int16_t sheetId = GetNextSheetId();
    const int16_t flag = GetDefaultTypeFlag();
    // The entry goes into the working list, but its sheet and the estimate rows copied from
    // "部位マスタ部屋" go into the real tables. The entry holds the sheet ID in "デフォルト" and the sheet
    // holds the room ID in "シート属性", by which DeleteSheetsOfDeletedRooms finds it. One transaction
    // keeps a failed step from leaving half an entry.
    const bool ok = db_.inTransaction([&] {
        return db_.execute(QStringLiteral("INSERT INTO \"Temp部屋リスト\" (\"部屋ID\", \"部屋名\", \"壁高\", \"床高\", "
                                          "\"デフォルト\", \"ｽﾀｲﾙ\", \"描画色\", \"ｻｲｽﾞ表示\", \"フラグ\", \"DispCode\", "
                                          "\"備品\", \"備品名\") VALUES (?, ?, 2400, 0, ?, 6, ?, 0, ?, ?, -1, NULL)"),
                           {int(roomId), QStringLiteral("新規部屋リスト"), int(sheetId), 0xFFFFFF, int(flag),
                            int(disp)}) &&
               db_.execute(QStringLiteral("INSERT INTO \"部屋マスタ\" (\"シートID\", \"シート名\", \"シート属性\", "
                                          "\"DispCode\") VALUES (?, ?, ?, 1)"),
                           {int(sheetId), QStringLiteral("新規シート"), int(roomId)}) &&
               db_.execute(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", "
                                          "\"計算式\") SELECT ?, \"部位ID\", \"部材ID\", \"計算式\" FROM "
                                          "\"部位マスタ部屋\""),
                           {int(sheetId)});
    });
    if (!ok) {
        reportFailure();
        return;
    }
    // Noted only after the inserts succeeded, so a cancel deletes just the sheets that were really
    // made.
    newSheets_.push_back(sheetId);
    requeryData1();
    makeCurrent1(roomId);
    // The new entry's number is one above the highest, so the range for typed positions grows with
    // it. The test stops the 16-bit bound from overflowing.
    if (rowBound_ < 32767)
        ++rowBound_;
}

void HeyaZokuseiDlg::DeleteRoomListEntry()
{
    enableApply();
    const QModelIndexList rows = DBGrid2->selectionModel()->selectedRows();
    // The selection is tested again here, because the button's state isn't the only thing this
    // relies on.
    if (rows.size() != 1 || !db_.isOpen())
        return;
    const int row = rows.front().row();
    if (row < 0 || row >= int(data1_.rows.size()))
        return;
    // The value call below reads the current row, so the row must be made current first.
    data1_.current = row;
    const QString name = DBGrid2->item(row, kColName) ? DBGrid2->item(row, kColName)->text() : QString();
    const int16_t id = int16_t(data1_.value(QStringLiteral("部屋ID")).toInt());
    if (vb::MsgBox(QStringLiteral("「") + name + QStringLiteral("」を削除しますか？"),
                   vb::vbYesNo | vb::vbExclamation, gAppTitle + QStringLiteral(" 注意")) != vb::vbYes)
        return;
    // Only the working entry goes now. Its sheets stay until the commit, so a cancel leaves the
    // saved room whole.
    if (!db_.execute(QStringLiteral("DELETE FROM \"Temp部屋リスト\" WHERE \"部屋ID\" = ?"), {int(id)})) {
        reportFailure();
        return;
    }
    // Read at commit to delete the sheets, and by GetNextRoomIds so that the ID isn't given to a
    // new entry.
    deletedRooms_.push_back(id);
    requeryData1();
    // The bound must not fall below 1: moveByNumber clamps between 1 and this value, and
    // std::clamp needs its limits in order.
    if (rowBound_ > 1)
        --rowBound_;
}

// Returns true with the converted value, or shows a message and returns false with value unset.
// Nothing is stored here; takeCell does that.
bool HeyaZokuseiDlg::checkCell(int row, int column, const QString& text, QVariant& value)
{
    if (row < 0 || row >= int(data1_.rows.size()))
        return false;
    data1_.current = row;
    try {
        switch (column) {
        case kColName:
            if (text.isEmpty()) {
                ShowInputError(4);
                return false;
            }
            // 50 bytes correspond to the 25 full-width characters named in message 3, at two bytes
            // each.
            if (!Gaiyo::FitsByteLength(text, 50)) {
                ShowInputError(3);
                return false;
            }
            value = text;
            return true;
        case kColWall: {
            if (!vb::IsNumeric(text)) {
                ShowInputError(1);
                return false;
            }
            // Text such as 40000 is numeric but too large for 16 bits. CInt then throws, and the
            // handler below shows the error's own text and refuses the value.
            const int16_t v = vb::CInt(text);
            // A wall height has to be at least 1, whereas the floor height handled below may be 0
            // or negative.
            if (v < 1) {
                ShowInputError(2);
                return false;
            }
            value = int(v);
            return true;
        }
        case kColFloor:
        case kColDisp:
            // The table holds 16-bit numbers: text that is none is refused.
            if (!vb::IsNumeric(text)) {
                ShowInputError(1);
                return false;
            }
            // The display number isn't checked against the list's length here, because
            // moveByNumber brings it into range.
            value = int(vb::CInt(text));
            return true;
        default:
            value = text;
            return true;
        }
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(e.description(), vb::vbExclamation | vb::vbOKOnly, gAppTitle + QStringLiteral(" 注意"));
        return false;
    }
}

void HeyaZokuseiDlg::takeCell(int row, int column, const QVariant& value)
{
    if (row < 0 || row >= int(data1_.rows.size()))
        return;
    data1_.current = row;
    const int16_t id = int16_t(data1_.value(QStringLiteral("部屋ID")).toInt());
    // A display number isn't simply stored: the entries between the old and new places have to
    // shift, or two would share a number.
    if (column == kColDisp) {
        const int16_t old = int16_t(data1_.value(QStringLiteral("DispCode")).toInt());
        moveByNumber(id, old, int16_t(value.toInt()));
        return;
    }
    // On failure setField1 has shown the error and the cell keeps its old text.
    if (!setField1(QString::fromUtf8(kColumns[column].field), value))
        return;
    if (QTableWidgetItem* it = DBGrid2->item(row, column)) {
        const QSignalBlocker block(DBGrid2);
        it->setText(Gaiyo::NzStr(value));
    }
    enableApply();
}

void HeyaZokuseiDlg::moveByNumber(int16_t roomId, int16_t old, int16_t typed)
{
    // Numbers outside the list go to its ends: with a bound of 12, typing 99 gives 12 and typing 0
    // gives 1.
    const int16_t d = std::clamp<int16_t>(typed, 1, rowBound_);
    enableApply();
    if (d == old)
        return;
    // Closes the gap the entry leaves, then places it. Moving 2 to 5 turns 3, 4, 5 into 2, 3, 4
    // and gives the entry 5; moving 5 to 2 turns 2, 3, 4 into 3, 4, 5. The strict comparison with
    // the old number leaves the moved entry out of the shift, and it is then set by room ID.
    const bool ok = db_.inTransaction([&] {
        const bool shifted =
            old < d ? db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = \"DispCode\" - 1 "
                                                 "WHERE \"DispCode\" <= ? AND \"DispCode\" > ?"),
                                  {int(d), int(old)})
                    : db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = \"DispCode\" + 1 "
                                                 "WHERE \"DispCode\" >= ? AND \"DispCode\" < ?"),
                                  {int(d), int(old)});
        return shifted && db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = ? WHERE "
                                                     "\"部屋ID\" = ?"),
                                      {int(d), int(roomId)});
    });
    if (!ok) {
        reportFailure();
        return;
    }
    // After the grid has closed its editor: show the new order, the moved
    // entry current.
    QTimer::singleShot(0, this, [this, roomId] {
        // Refilling replaces the grid's items, so it waits until the edit is over. The room ID is
        // captured instead of a row, since the new order changes row numbers, and the timer is
        // dropped if the dialog is destroyed first.
        requeryData1();
        makeCurrent1(roomId);
    });
}

// Rows dragged with the mouse onto another row take its place.
bool HeyaZokuseiDlg::grid2Event(QEvent* e)
{
    const auto type = e->type();
    // Other events go on to the grid. The test also makes the cast to QMouseEvent below valid.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPoint pos = m->position().toPoint();
    // rowAt gives -1 below the last row.
    const int row = DBGrid2->rowAt(pos.y());
    if (type == QEvent::MouseButtonPress) {
        if (m->button() != Qt::LeftButton)
            return false;
        if (row < 0) {
            rowDrag_ = false;
            return false;
        }
        const QModelIndexList sel = DBGrid2->selectionModel()->selectedRows();
        // A drag starts only on a row that is already current and the sole selection, so a first
        // press selects and a later one drags. Taking the event keeps the grid from starting its
        // own selection.
        if (sel.size() == 1 && sel.front().row() == row && row == DBGrid2->currentRow()) {
            rowDrag_ = true;
            dragRow_ = row;
            lastDragPos_ = pos;
            return true;
        }
        return false;
    }
    // Without a drag, moves and releases are left to the grid for its normal selecting.
    if (!rowDrag_)
        return false;
    if (type == QEvent::MouseMove) {
        // A move event without a change of place would scroll again near an edge, so it is
        // swallowed.
        if (pos == lastDragPos_)
            return true;
        // Within 120 twips of the top or bottom (8 pixels at 96 dpi) each move scrolls the grid by
        // one step.
        const int edge = px(120);
        QScrollBar* bar = DBGrid2->verticalScrollBar();
        if (pos.y() < edge)
            bar->setValue(bar->value() - 1);
        else if (pos.y() > DBGrid2->viewport()->height() - edge)
            bar->setValue(bar->value() + 1);
        lastDragPos_ = pos;
        QItemSelectionModel* s = DBGrid2->selectionModel();
        // Two rows are marked during a drag, and the block keeps that from reaching
        // updateDeleteButton. The view gets no change signals either, hence the explicit viewport
        // update below.
        const QSignalBlocker block(s);
        s->clearSelection();
        const auto select = [&](int r) {
            s->select(DBGrid2->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Marks the dragged row and the row under the pointer, so the user sees what will move and
        // where.
        select(dragRow_);
        const int under = DBGrid2->rowAt(pos.y());
        if (under >= 0)
            select(under);
        DBGrid2->viewport()->update();
        return true;
    }
    // Release: the drop.
    rowDrag_ = false;
    // Releasing below the last row ends the drag without moving anything.
    if (row >= 0)
        dropRow(row);
    return true;
}

void HeyaZokuseiDlg::dropRow(int targetRow)
{
    // The lower limit of targetRow isn't tested because grid2Event passes only rows from 0 up.
    if (dragRow_ < 0 || dragRow_ >= int(data1_.rows.size()) || targetRow >= int(data1_.rows.size()))
        return;
    // Display numbers are compared, not row indexes, as the two can differ. The target's number is
    // one already in the list, so no clamping is needed.
    const int g = data1_.value(targetRow, QStringLiteral("DispCode")).toInt();
    const int h = data1_.value(dragRow_, QStringLiteral("DispCode")).toInt();
    const int16_t id = int16_t(data1_.value(dragRow_, QStringLiteral("部屋ID")).toInt());
    if (g == h)
        return;
    // Same shift as in moveByNumber: dropping number 5 onto 2 turns 2, 3, 4 into 3, 4, 5 and gives
    // the dragged entry 2, so it lands in the target's place whichever way it came.
    const bool ok = db_.inTransaction([&] {
        const bool shifted =
            g >= h ? db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = \"DispCode\" - 1 "
                                                "WHERE \"DispCode\" <= ? AND \"DispCode\" > ?"),
                                 {g, h})
                   : db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = \"DispCode\" + 1 "
                                                "WHERE \"DispCode\" >= ? AND \"DispCode\" < ?"),
                                 {g, h});
        return shifted && db_.execute(QStringLiteral("UPDATE \"Temp部屋リスト\" SET \"DispCode\" = ? WHERE "
                                                     "\"部屋ID\" = ?"),
                                      {g, int(id)});
    });
    if (!ok) {
        reportFailure();
        return;
    }
    // No cell editor is handing over a value here, so the list is reread at once instead of
    // through a timer.
    requeryData1();
    makeCurrent1(id);
    enableApply();
}
