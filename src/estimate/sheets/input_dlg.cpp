/*
 * Builds a picker dialog: a list filled from one of four part tables, with an OK and a cancel
 * button. setDialogType chooses the table and runs LoadPartList, so it has to be called before a
 * result is read. Selecting an entry copies its id into buiId_, and the buttons hide the form
 * instead of destroying it, which leaves BuiID and Cancel readable for the caller.
 */
#include "estimate/sheets/input_dlg.h"

#include "plan/model/design_outline.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace {
int px(double twips) { return platform::twipsToPixels(twips); }
} // namespace

InputDlg::InputDlg()
{
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    resize(px(3600), px(4200));
    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);
    List1 = new platform::ListBox(this);
    List1->setFontName(QStringLiteral("ＭＳ ゴシック"));
    List1->setFontSize(11.25);
    List1->setGeometry(px(120), px(120), px(3360), px(3360));
    List1->Click = [this] { OnList1Click(); };
    // Any entry, the first included, confirms by a double click.
    List1->DblClick = [this] {
        // An empty list has no selection (-1), so there is nothing to confirm.
        if (List1->ListIndex() >= 0)
            Command1(0).setValue(true);
    };
    Command1.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            cancel_ = index != 0;
            hide();
        };
    });
    auto& ok = Command1.add(0, new platform::CommandButton(this, QStringLiteral("OK")));
    ok.setGeometry(px(960), px(3600), px(1200), px(360));
    ok.setDefault(true);
    auto& cancel = Command1.add(1, new platform::CommandButton(this, QStringLiteral("キャンセル")));
    cancel.setGeometry(px(2280), px(3600), px(1200), px(360));
    cancel.setCancel(true);
}

void InputDlg::OnFormLoad()
{
    Gaiyo::DrawEtchedLine(*Etched);
    centerOnScreen();
}

void InputDlg::OnFormResize()
{
    Etched->setGeometry(0, 0, width(), 2);
    Gaiyo::DrawEtchedLine(*Etched);
}

void InputDlg::setDialogType(int16_t type)
{
    static const struct {
        const char* caption;
        const char* table;
    } kinds[] = {{" 部屋シート部位選択", "部位マスタ部屋"},
                 {" 建具シート部位選択", "部位マスタ建具"},
                 {" 備品シート部位選択", "部位マスタ備品"},
                 {" 外壁仕様変更シート部位選択", "部位マスタ外部"}};
    // Reset before the range check, so a rejected type also leaves the dialog reading as
    // cancelled.
    cancel_ = true;
    if (type < 2 || type > 5)
        throw vb::RuntimeError(vb::ErrInvalidCall);
    dialogType_ = uint8_t(type);
    // The check above keeps type - 2 within 0 to 3; type 3, for example, takes entry 1, the
    // fittings.
    setWindowTitle(QString::fromUtf8(kinds[type - 2].caption));
    table_ = QString::fromUtf8(kinds[type - 2].table);
    LoadPartList();
}

void InputDlg::LoadPartList()
{
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-part-list"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"部位ID\", \"部位\" FROM %1 ORDER BY \"部位ID\"").arg(platform::QuoteIdentifier(table_)));
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    List1->Clear();
    for (const QVariantList& row : r.rows) {
        List1->AddItem(row.value(1).toString());
        // The id travels as item data beside the visible name; OnList1Click reads it back from
        // there.
        List1->setItemData(List1->NewIndex(), row.value(0).toInt());
    }
    if (List1->ListCount() > 0) {
        List1->setListIndex(0);
        // Called directly so that buiId_ matches the first entry without relying on setListIndex
        // to raise a click.
        OnList1Click();
    }
}

void InputDlg::OnList1Click()
{
    const int i = List1->ListIndex();
    if (i >= 0)
        buiId_ = int16_t(List1->ItemData(i));
}
