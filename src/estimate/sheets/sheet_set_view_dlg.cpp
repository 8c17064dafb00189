/*
 * Shows a list of initial-settings names with a preview of the chosen one, then hides itself with
 * the user's answer kept for the caller. Choosing an entry fills the lists in lists_ from its
 * file, or empties them, and bindGrid copies the list of the current tab into the grid. Switching
 * tabs only binds the grid again; the file is not read a second time. The folder must be set
 * before an entry is chosen, because the file's path is put together at that moment.
 */
#include "estimate/sheets/sheet_set_view_dlg.h"

#include <QApplication>

#include <algorithm>
#include <QFile>
#include <QHeaderView>
#include <QTableWidget>

#include "estimate/sheets/bsd_file.h"
#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/twips.h"
#include "platform/vb/cp932.h"
#include "program/settings_files.h"

namespace {

int px(double twips) { return platform::twipsToPixels(twips); }

// Kind 4, for example, belongs to tab 2. A kind without a tab, such as 3, gives -1, and
// LoadPreview then drops the record.
int tabOfKind(int kind)
{
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
    }
}

} // namespace

SheetSetViewDlg::SheetSetViewDlg()
{
    setWindowTitle(QStringLiteral("初期設定選択"));
    setBorderStyle(platform::vbFixedDialog);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setWindowFlag(Qt::Tool, true);
    setFormFont(QStringLiteral("ＭＳ ゴシック"), 9.75);
    // The layout's size is the client area: the frame label is as wide, and
    // the check box and buttons at 5250..5550 lie inside it.
    resize(px(7875), px(5640));
    Etched = new platform::PictureBox(this);
    Etched->setGeometry(0, 0, width(), 2);
    Label1 = new platform::Label(this);
    Label1->setBorderStyle(1);
    Label1->setGeometry(0, px(30), px(7875), px(5115));
    List1 = new platform::ListBox(this);
    List1->setGeometry(px(180), px(240), px(2535), px(4740));
    List1->Click = [this] { OnList1Click(); };
    TabStrip1 = new platform::TabStrip(this);
    TabStrip1->setGeometry(px(2790), px(240), px(4935), px(4755));
    const char* const tabs[4] = {"外部シート", "部屋シート", "備品シート", "その他シート"};
    // The Tag carries the index into lists_; OnTabStrip1Click reads it back from there.
    for (int i = 0; i < 4; ++i)
        TabStrip1->AddTab(QString(), QString::fromUtf8(tabs[i])).Tag = QString::number(i);
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setGeometry(px(2850 + 30), px(660 + 30), px(4755), px(4215));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setColumnCount(2);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("リスト名"), QStringLiteral("シート名")});
    DBGrid1->verticalHeader()->setVisible(false);
    Check1 = new platform::CheckBox(this, QStringLiteral("通常使う初期設定に設定(&D)"));
    Check1->setGeometry(px(240), px(5280), px(3255), px(270));
    Check1->setValue(platform::vbChecked);
    Command1.onEach([this](int index, platform::CommandButton& b) {
        b.Click = [this, index] {
            // Index 1 is ＯＫ. Since the window is only hidden, the selection can still be read
            // afterwards. cancel_ starts true, so a window closed before either button is pressed
            // counts as cancelled.
            cancel_ = index != 1;
            hide();
        };
    });
    auto& ok = Command1.add(1, new platform::CommandButton(this, QStringLiteral("ＯＫ")));
    ok.setGeometry(px(5220), px(5250), px(1215), px(300));
    ok.setDefault(true);
    auto& cancel = Command1.add(2, new platform::CommandButton(this, QStringLiteral("キャンセル")));
    cancel.setGeometry(px(6510), px(5250), px(1215), px(300));
    cancel.setCancel(true);
    TabStrip1->Click = [this] { OnTabStrip1Click(); };
}

void SheetSetViewDlg::OnFormLoad()
{
    Gaiyo::DrawEtchedLine(*Etched);
    centerOnScreen();
    TabStrip1->setSelectedItem(&TabStrip1->Tabs(2));
}

void SheetSetViewDlg::setListData(const QStringList& data)
{
    List1->Clear();
    for (qsizetype i = 0; i + 1 < data.size(); ++i)
        List1->AddItem(data[i]);
}

int16_t SheetSetViewDlg::SelIndex() const { return int16_t(List1->ListIndex()); }

void SheetSetViewDlg::setSelIndex(int16_t index)
{
    // When the index is already current the handler is called directly, so the preview is read
    // again even though the selection does not change.
    if (index == List1->ListIndex())
        OnList1Click();
    else
        List1->setListIndex(index);
}

void SheetSetViewDlg::OnTabStrip1Click()
{
    // Without a selected tab, tab_ keeps its last value and the same list is shown again.
    if (const platform::Tab* t = TabStrip1->SelectedItem())
        tab_ = int16_t(t->Tag.toInt());
    bindGrid();
}

void SheetSetViewDlg::bindGrid()
{
    const Rows& rows = lists_[size_t(std::clamp<int>(tab_, 0, 3))];
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        DBGrid1->setItem(i, 0, new QTableWidgetItem(rows[size_t(i)].first));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].second));
    }
    if (!rows.empty())
        DBGrid1->setCurrentCell(0, 0);
}

void SheetSetViewDlg::OnList1Click()
{
    const int i = List1->ListIndex();
    // No selection: the lists and the grid stay as they are.
    if (i < 0)
        return;
    const QString entry = List1->List(i);
    // This entry stands for no file, so its preview is empty.
    if (entry == QStringLiteral("未定義"))
        ClearLists();
    else
        LoadPreview(DataFileToRead(path_ + QLatin1Char('/') + entry));
    bindGrid();
}

void SheetSetViewDlg::ClearLists()
{
    for (Rows& r : lists_)
        r.clear();
}

void SheetSetViewDlg::LoadPreview(const QString& file)
{
    ClearLists();
    QFile f(file);
    if (!f.exists())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (f.open(QIODevice::ReadOnly)) {
        // Line ends do not matter here: the fields of all lines are joined into one sequence and
        // split again by count.
        QStringList fields;
        for (const QStringList& line : BsdFile::ReadCsvLines(vb::fromCp932(f.readAll())))
            fields += line;
        if (f.error() == QFileDevice::NoError) {
            // Ten leading fields are skipped, then each five make a record: kind first, item name
            // fourth, sheet name fifth. An incomplete last record is ignored; 22 fields give
            // records at 10 and 15 and leave the last two fields unused.
            for (qsizetype at = 10; at + 5 <= fields.size(); at += 5) {
                bool ok = false;
                const int kind = fields[at].toInt(&ok);
                const int tab = ok ? tabOfKind(kind) : -1;
                if (tab >= 0)
                    lists_[size_t(tab)].emplace_back(fields[at + 3], fields[at + 4]);
            }
        }
    }
    QApplication::restoreOverrideCursor();
}
