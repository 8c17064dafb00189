/*
 * Lets the user pick one sheet of a master table, or none, and keeps the choice in sheetId_. The
 * sheet type selects the table and the list id filters it by attribute, so both, and the preset
 * sheet, must be set before MakeSheetList reads them. Each selection updates sheetId_ and the
 * state of the accept button. The buttons only hide the form, so the result can be read after it
 * closes.
 */
#include "estimate/sheets/sheet_list_dlg.h"

#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

// SQL cannot bind a table name as a parameter, so the name comes from this fixed set. An empty
// result marks an unknown type, which MakeSheetList turns into an error.
QString masterTable(int16_t type)
{
    switch (type) {
    case 1: return QStringLiteral("外部マスタ");
    case 2: return QStringLiteral("部屋マスタ");
    case 3: return QStringLiteral("建具マスタ");
    case 4: return QStringLiteral("備品マスタ");
    case 5: return QStringLiteral("その他マスタ");
    default: return QString();
    }
}

// The rows of a master query through a read-only connection of the picker's
// own, closed again at once.
platform::QueryResult readMaster(const QString& sql, const QVariantList& params)
{
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-sheet-list"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    platform::QueryResult r = db.exec(sql, params);
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    return r;
}

} // namespace

SheetListDlg::SheetListDlg()
{
    setWindowTitle(QStringLiteral("シートリスト"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    resize(px(4200), px(4500));
    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);
    List1 = new platform::ListBox(this);
    List1->setFontName(QStringLiteral("ＭＳ ゴシック"));
    List1->setFontSize(9.75);
    List1->setGeometry(px(120), px(120), px(3960), px(3600));
    List1->Click = [this] { OnList1Click(); };
    List1->DblClick = [this] {
        // The button is enabled only while an entry is selected, so a double click without one
        // does nothing.
        if (Command1(1).isEnabled())
            OnCommand1Click(1);
    };
    Command1.onEach([this](int index, platform::CommandButton& b) { b.Click = [this, index] { OnCommand1Click(index); }; });
    auto& change = Command1.add(1, new platform::CommandButton(this, QStringLiteral("変更(&C)")));
    change.setGeometry(px(1560), px(3840), px(1200), px(360));
    change.setEnabled(false);
    change.setDefault(true);
    auto& cancel = Command1.add(2, new platform::CommandButton(this, QStringLiteral("キャンセル")));
    cancel.setGeometry(px(2880), px(3840), px(1200), px(360));
    cancel.setCancel(true);
}

void SheetListDlg::OnFormLoad()
{
    Gaiyo::DrawEtchedLine(*Etched);
    centerOnScreen();
    // Leaving the dialog by some way other than the buttons then counts as a cancel.
    cancel_ = true;
}

void SheetListDlg::setDialogMode(int16_t mode)
{
    // Mode 1 changes only the button, modes 2 and 3 only the title; another value leaves both as
    // they are.
    if (mode == 1)
        Command1(1).setCaption(QStringLiteral("追加(&A)"));
    else if (mode == 2)
        setWindowTitle(QStringLiteral("変更先大工種の指定"));
    else if (mode == 3)
        setWindowTitle(QStringLiteral("分類の変更"));
}

int16_t SheetListDlg::GetSize(int16_t& width, int16_t& height)
{
    if (sheetType_ != 3)
        return 0;
    // sheetId_ follows the list selection, so this measures the selected sheet. If the id occurs
    // more than once, the lowest DispCode decides.
    const platform::QueryResult r = readMaster(
        QStringLiteral("SELECT \"建具幅\", \"建具高\" FROM \"建具マスタ\" WHERE \"シート属性\" = ? AND \"シートID\" = ? "
                       "ORDER BY \"DispCode\" LIMIT 1"),
        {int(listId_), int(sheetId_)});
    if (r.rows.empty()) {
        vb::Beep();
        return 0;
    }
    width = int16_t(r.rows[0].value(0).toInt());
    height = int16_t(r.rows[0].value(1).toInt());
    return 0;
}

int16_t SheetListDlg::SheetID() const
{
    const int i = List1->ListIndex();
    return i >= 0 ? int16_t(List1->ItemData(i)) : sheetId_;
}

QString SheetListDlg::SheetName() const
{
    const int i = List1->ListIndex();
    // For the first entry this is the text "＜なし＞" itself; only a missing selection gives an empty
    // name.
    return i >= 0 ? List1->List(i) : QString();
}

void SheetListDlg::MakeSheetList()
{
    const QString table = masterTable(sheetType_);
    if (table.isEmpty())
        throw vb::RuntimeError(vb::ErrInvalidCall);
    const platform::QueryResult r = readMaster(
        QStringLiteral("SELECT \"シートID\", \"シート名\" FROM \"%1\" WHERE \"シート属性\" = ? ORDER BY \"DispCode\"")
            .arg(table),
        {int(listId_)});
    List1->Clear();
    List1->AddItem(QStringLiteral("＜なし＞"));
    List1->setItemData(List1->NewIndex(), 0);
    // A preset of 0 selects "＜なし＞". Another preset starts at -1, so a sheet missing from the list
    // leaves nothing selected. With preset 7 and ids 3, 7, 9 the entries are 1, 2, 3 and select
    // becomes 2.
    int select = sheetId_ == 0 ? 0 : -1;
    for (const QVariantList& row : r.rows) {
        const int16_t id = int16_t(row.value(0).toInt());
        List1->AddItem(row.value(1).toString());
        List1->setItemData(List1->NewIndex(), id);
        if (id == sheetId_)
            select = List1->NewIndex();
    }
    List1->setListIndex(select);
    // Run directly so the button and sheetId_ agree with the selection even if setListIndex raises
    // no click.
    OnList1Click();
}

void SheetListDlg::OnList1Click()
{
    const int i = List1->ListIndex();
    // Without a selection the handler stops here and sheetId_ keeps the preset, which SheetID then
    // returns.
    Command1(1).setEnabled(i >= 0);
    if (i < 0)
        return;
    Command1(1).setDefault(true);
    sheetId_ = int16_t(List1->ItemData(i));
}

void SheetListDlg::OnCommand1Click(int index)
{
    cancel_ = index != 1;
    hide();
}
