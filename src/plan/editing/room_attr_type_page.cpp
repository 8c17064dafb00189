// The type page (names and flags of the room types) and the fixture page
// (the fixture placed with a new room of each kind) of the room attribute
// settings dialog.
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableWidget>

#include "elements/fixtures/bihin_module.h"
#include "plan/editing/room_attr_dlg.h"
#include "plan/model/gaiyo.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/drag.h"
#include "platform/ui/twips.h"

namespace {
// Runs two pages of the dialog: one edits the room types in data2_, the other assigns fixtures to
// the rows of data3_. On both, the table's current row is the target of every edit, so list
// clicks, grid moves and drags first set current and the setField calls then write to it.
// showingType_ marks the time when the type controls are filled by code, and signal blockers do
// the same job for the grid. Fixtures arrive by dragging from List2 to DBGrid1 and are removed
// with Delete or Backspace.
int px(double twips) { return platform::twipsToPixels(twips); }

// Check boxes 3 to 8, top to bottom.
const char* const kFlagColumns[9] = {nullptr, nullptr, nullptr, "床なし", "壁なし", "天井なし",
                                     "床面積", "建築面積", "施工面積"};

// Must match the position of 備品名 among the grid captions; the code it belongs to is in hidden
// column 2.
constexpr int kFixtureNameColumn = 3;

// Passes key presses of the watched object to a callback. When the callback returns true the event
// is swallowed, and the object never sees the key.
class KeyHook : public QObject {
public:
    KeyHook(QObject* parent, std::function<bool(int)> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        return f_(static_cast<QKeyEvent*>(e)->key());
    }

private:
    std::function<bool(int)> f_;
};
} // namespace

void HeyaZokuseiDlg::buildTypePage()
{
    QWidget* page = Frame1[2];
    auto* listCaption = new platform::Label(page, QStringLiteral("部屋ﾀｲﾌﾟﾘｽﾄ"));
    listCaption->setGeometry(px(120), px(60), px(2400), px(240));
    DBList1 = new platform::ListBox(page);
    DBList1->setGeometry(px(120), px(330), px(2400), px(3120));
    DBList1->Click = [this] { onDBList1Click(); };

    auto* nameCaption = new platform::Label(page, QStringLiteral("部屋タイプ"));
    nameCaption->setGeometry(px(2760), px(60), px(2400), px(240));
    TypeName = new platform::TextBox(page);
    TypeName->setGeometry(px(2760), px(330), px(2400), px(330));
    // Typing only enables Apply; the text reaches data2_ when the box loses focus.
    TypeName->KeyPress = [this](int&) { enableApply(); };
    TypeName->LostFocus = [this] { onTypeNameLostFocus(); };

    for (int i = 3; i <= 8; ++i) {
        auto* box = new platform::CheckBox(page, QString::fromUtf8(kFlagColumns[i]));
        box->setIndex(i);
        // The box index also selects the flag column, so the row on screen is i - 3: box 5 sits at
        // 780 + 720 = 1500 twips.
        box->setGeometry(px(2760), px(780 + 360 * (i - 3)), px(2400), px(300));
        box->setForeColor(Qt::white);
        box->setBackColor(Qt::gray);
        box->setAutoFillBackground(true);
        // Follows the user's click only: Qt toggles on a release inside the box.
        box->Click = [this, i] { onCheckFlag(i); };
        CheckFlag[size_t(i)] = box;
    }
}

// Rebuilds the list of type names while keeping the current row, then refreshes the edit controls.
// Also called after a rename, so that the list shows the new name.
void HeyaZokuseiDlg::fillTypeList()
{
    // Saved because clearing and refilling the list may raise clicks that move current.
    const int keep = data2_.current;
    DBList1->Clear();
    for (int r = 0; r < int(data2_.rows.size()); ++r)
        DBList1->AddItem(Gaiyo::NzStr(data2_.value(r, QStringLiteral("部屋タイプ"))));
    data2_.current = keep;
    if (data2_.hasCurrent()) {
        // Makes onDBList1Click skip its own refresh; showType runs once at the end, also when no
        // row is current.
        showingType_ = true;
        DBList1->setListIndex(data2_.current);
        showingType_ = false;
    }
    showType();
}

void HeyaZokuseiDlg::onDBList1Click()
{
    const int i = DBList1->ListIndex();
    if (i < 0 || i >= int(data2_.rows.size()))
        return;
    data2_.current = i;
    if (!showingType_)
        showType();
}

// Copies the current type into the name box and check boxes. showingType_ is up meanwhile, so that
// onCheckFlag does not write the values straight back; it is always false afterwards, even if a
// caller had set it. Any non-zero flag shows as checked.
void HeyaZokuseiDlg::showType()
{
    showingType_ = true;
    TypeName->setText(Gaiyo::NzStr(data2_.value(QStringLiteral("部屋タイプ"))));
    for (int i = 3; i <= 8; ++i)
        CheckFlag[size_t(i)]->setValue(data2_.value(QString::fromUtf8(kFlagColumns[i])).toInt() != 0 ? 1 : 0);
    showingType_ = false;
}

// Stores an edited type name when the box loses focus, but only while the tab with index 3 is
// selected and a row is current. An unchanged name is not written, which also spares the list a
// rebuild.
void HeyaZokuseiDlg::onTypeNameLostFocus()
{
    if (!TabStrip1->SelectedItem() || TabStrip1->SelectedItem()->Index() != 3 || !data2_.hasCurrent())
        return;
    const QString name = TypeName->Text();
    if (name == Gaiyo::NzStr(data2_.value(QStringLiteral("部屋タイプ"))))
        return;
    if (setField2(QStringLiteral("部屋タイプ"), name))
        fillTypeList();
}

void HeyaZokuseiDlg::onCheckFlag(int i)
{
    if (showingType_ || !data2_.hasCurrent())
        return;
    enableApply();
    // A checked box is stored as -1, the Visual Basic value for True, and an unchecked one as 0.
    setField2(QString::fromUtf8(kFlagColumns[i]), CheckFlag[size_t(i)]->Value() == 1 ? -1 : 0);
}

// ---- fixture page -----------------------------------------------------------

void HeyaZokuseiDlg::buildFixturePage()
{
    QWidget* page = Frame1[3];
    DBGrid1 = new QTableWidget(page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(px(60), px(60), px(4800), px(3480));
    DBGrid1->setColumnCount(4);
    const char* captions[4] = {"部屋ID", "部屋名", "備品", "備品名"};
    for (int c = 0; c < 4; ++c)
        DBGrid1->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(captions[c])));
    // Columns 0 and 2 hold the room ID and the fixture code. They stay in the grid, though hidden,
    // so that grid columns and data3_ columns share the same numbers.
    DBGrid1->setColumnHidden(0, true);
    DBGrid1->setColumnHidden(2, true);
    DBGrid1->setColumnWidth(1, px(2619));
    DBGrid1->setColumnWidth(3, px(4471));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps the table's current row in step with the grid's. Row -1, reported when the grid has no
    // current cell, leaves data3_ alone.
    QObject::connect(DBGrid1, &QTableWidget::currentCellChanged, DBGrid1, [this](int row) {
        if (row >= 0 && row < int(data3_.rows.size()))
            data3_.current = row;
    });
    // The grid is the hook's parent and deletes it along with itself.
    DBGrid1->installEventFilter(new KeyHook(DBGrid1, [this](int key) { return grid1Key(key); }));
    // The whole grid, header included, takes the drag.
    platform::setDropTarget(
        DBGrid1, [this](QWidget*, double x, double y, int) { grid1DragOver(x, y); },
        [this](QWidget* source, double, double) { grid1Drop(source); });

    List2 = new platform::ListBox(page);
    List2->setGeometry(px(4980), px(60), px(2760), px(3480));
    List2->MouseMove = [this](int button, int, float, float) { onList2MouseMove(button); };
}

// Rebuilds all cells from data3_ and puts the grid cursor back on the current row. Does nothing
// while the grid has not been created.
void HeyaZokuseiDlg::showGrid1()
{
    if (!DBGrid1)
        return;
    // Without the blocker, clearing and resizing could raise currentCellChanged and overwrite
    // data3_.current before it is used below.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(data3_.rows.size()));
    for (int r = 0; r < int(data3_.rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            DBGrid1->setItem(r, c, new QTableWidgetItem(Gaiyo::NzStr(data3_.rows[size_t(r)].value(c))));
    // Keeps the cursor's column if there is one; otherwise takes column 1, the first visible one.
    // NoUpdate moves the cursor without changing the selection.
    if (data3_.hasCurrent())
        DBGrid1->setCurrentCell(data3_.current, DBGrid1->currentColumn() >= 0 ? DBGrid1->currentColumn() : 1,
                                QItemSelectionModel::NoUpdate);
}

// Lists the catalogue's fixtures with their codes as item data, then brings the codes in data3_ up
// to date. The fixture name decides: if the catalogue now gives it code 12 and the row holds 7,
// the row gets 12. Rows with an empty or unknown name keep their code.
void HeyaZokuseiDlg::FillFixtureList()
{
    List2->Clear();
    const int16_t count = BihinModule::GetBihinDefCount();
    for (int16_t i = 0; i < count; ++i) {
        const BihinDef* d = gBihinDef.find(i);
        const int16_t code = d ? d->Code : int16_t(-1);
        List2->AddItem(BihinModule::GetBihinKindName(code));
        List2->setItemData(List2->NewIndex(), code);
    }
    // Each entry follows the code the catalogue now gives its fixture's name.
    for (int r = 0; r < int(data3_.rows.size()); ++r) {
        const QString name = Gaiyo::NzStr(data3_.value(r, QStringLiteral("備品名")));
        if (name.isEmpty())
            continue;
        const BihinDef* d = gBihinDef.find(BihinModule::FindBihinDefByName(name));
        if (!d)
            continue;
        // setField3 writes to the current row, so each row is made current in turn; afterwards
        // current goes back to the first row, or -1 if there is none.
        data3_.current = r;
        // Null is tested separately because it converts to 0 and would pass for a fixture with
        // code 0.
        if (data3_.value(QStringLiteral("備品")).isNull() || data3_.value(QStringLiteral("備品")).toInt() != d->Code)
            setField3(QStringLiteral("備品"), int(d->Code));
    }
    data3_.current = data3_.rows.empty() ? -1 : 0;
    showGrid1();
}

void HeyaZokuseiDlg::onList2MouseMove(int button)
{
    // Bit 1 is the left button. Mouse moves keep coming while it is held, so a drag already
    // started from this list must not be started again.
    if ((button & 1) && List2->ListIndex() >= 0 && platform::dragSource() != List2)
        platform::Drag(List2, platform::vbBeginDrag);
}

// Follows a drag over the grid: scrolls by one step at the edges, otherwise makes the row under
// the pointer current and selects it. grid1Drop relies on this, as it gets its target from
// data3_.current and ignores the drop position.
void HeyaZokuseiDlg::grid1DragOver(double x, double y)
{
    // The drag reports positions relative to the whole grid, header included, while rowAt expects
    // viewport positions. Over the header y becomes negative, which counts as no row and scrolls
    // up.
    const QPoint at = DBGrid1->viewport()->mapFrom(DBGrid1, QPoint(int(x), int(y)));
    DBGrid1->clearSelection();
    const int row = at.y() < 0 ? -1 : DBGrid1->rowAt(at.y());
    QScrollBar* bar = DBGrid1->verticalScrollBar();
    if (row < 0) {
        bar->setValue(bar->value() - 1);
        return;
    }
    const int top = DBGrid1->rowAt(0);
    int visible = 0;
    // Counts the rows that fit completely, starting at the top one. With top = 4 and ten full rows
    // (4 to 13), row 14 is the cut-off one: 14 - 4 = 10 equals visible, so the grid scrolls down
    // instead of selecting it.
    for (int r = top; r >= 0 && r < DBGrid1->rowCount(); ++r) {
        if (DBGrid1->rowViewportPosition(r) + DBGrid1->rowHeight(r) > DBGrid1->viewport()->height())
            break;
        ++visible;
    }
    if (row - top == visible) {
        bar->setValue(bar->value() + 1);
        return;
    }
    // Set by hand because the blocker below also silences the handler that normally does it.
    data3_.current = row;
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setCurrentCell(row, DBGrid1->currentColumn() >= 0 ? DBGrid1->currentColumn() : 1,
                            QItemSelectionModel::NoUpdate);
    DBGrid1->selectRow(row);
}

void HeyaZokuseiDlg::grid1Drop(QWidget* source)
{
    auto* list = dynamic_cast<platform::ListBox*>(source);
    if (!list || list->ListIndex() < 0)
        return;
    if (data3_.hasCurrent()) {
        const int16_t code = int16_t(list->ItemData(list->ListIndex()));
        const QString name = BihinModule::GetBihinKindName(code);
        if (setField3(QStringLiteral("備品"), int(code)) && setField3(QStringLiteral("備品名"), name)) {
            // Updates the two affected cells directly, which keeps scroll position and cursor; the
            // hidden code cell has to change along with the visible name.
            if (QTableWidgetItem* it = DBGrid1->item(data3_.current, 2))
                it->setText(QString::number(code));
            if (QTableWidgetItem* it = DBGrid1->item(data3_.current, kFixtureNameColumn))
                it->setText(name);
        }
    }
    enableApply();
}

// Delete and Backspace never reach the grid; in the fixture column they take
// the entry's fixture away.
bool HeyaZokuseiDlg::grid1Key(int key)
{
    if (key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return false;
    if (DBGrid1->currentColumn() != kFixtureNameColumn || !data3_.hasCurrent())
        return true;
    // Delete stores the code -1 and Backspace stores null; both set the name to null. With an
    // empty name the row is passed over by FillFixtureList, so no code is put back there.
    const QVariant code = key == Qt::Key_Delete ? QVariant(-1) : QVariant();
    if (setField3(QStringLiteral("備品"), code) && setField3(QStringLiteral("備品名"), QVariant())) {
        if (QTableWidgetItem* it = DBGrid1->item(data3_.current, 2))
            it->setText(Gaiyo::NzStr(code));
        if (QTableWidgetItem* it = DBGrid1->item(data3_.current, kFixtureNameColumn))
            it->setText(QString());
        if (key == Qt::Key_Delete)
            enableApply();
    }
    return true;
}
