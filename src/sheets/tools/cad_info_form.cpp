/*
 * Builds a window that lists the parts of the drawing in a grid and offers tests on them. Loading
 * copies names and counts into partArray_, and the show button later finds its part through that
 * copy. To show a part, the code puts it on a page of a named book, opens the shared CADForm
 * modally, and undoes its changes to the book once that returns. The redraw test is a loop inside
 * a click handler that pumps events itself, so it has to cope with further clicks and with the
 * window going away.
 */
#include "sheets/tools/cad_info_form.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>
#include <QWindow>

#include "plan/commands/plan_host.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

namespace {
int px(int twips) { return platform::twipsToPixels(twips); }

const QString kFormBook = QStringLiteral("印刷フォーム");
// Used both as the book's Style during the show and as the style of the sheet window, so the two
// agree.
constexpr int16_t kFormEditorStyle = 9;
} // namespace

CADInfoForm::CADInfoForm()
{
    setCaption(QStringLiteral("ＣＡＤデバッグ情報"));

    TDBGrid1 = new QTableWidget(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setColumnCount(2);
    TDBGrid1->setHorizontalHeaderLabels({QStringLiteral("レイヤ名"), QStringLiteral("データ数")});
    TDBGrid1->setColumnWidth(0, px(4200));
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    StatusBar1 = new platform::StatusBar(this);
    StatusBar1->setAlign(platform::vbAlignBottom);

    Panel1 = new platform::SSPanel(this);
    Panel1->setAlign(platform::vbAlignBottom);
    Panel1->setHeight(1000);
    Command1 = new platform::CommandButton(Panel1, QStringLiteral("debug"));
    Command1->Move(120, 120, 1200, 375);
    Command1->Click = [this] { OnCommand1Click(); };
    Command2 = new platform::CommandButton(Panel1, QStringLiteral("表示"));
    Command2->Move(1440, 120, 1200, 375);
    Command2->Click = [this] { OnCommand2Click(); };
    Command3 = new platform::CommandButton(Panel1, QStringLiteral("BihinBlock作成"));
    Command3->Move(2760, 120, 1800, 375);
    Command3->Click = [this] { OnCommand3Click(); };
    SSRibbon1 = new platform::SSRibbon(Panel1, QStringLiteral("再描画"));
    SSRibbon1->Move(4680, 120, 1200, 375);
    SSRibbon1->Click = [this](int v) { OnSSRibbon1Click(v); };
    Picture1 = new platform::PictureBox(Panel1);
    Picture1->setGeometry(px(6000), px(60), px(1245), px(690));
    Picture1->setAutoRedraw(true);
    Picture1->setBackColor(0xFFFFFF);

    resize(px(8715), px(6780));
    arrangeAligned();
    // The grid has no alignment of its own, so it is placed by hand, after the resize whose width
    // it takes.
    TDBGrid1->setGeometry(0, 0, width(), px(4665));
}

CADInfoForm::~CADInfoForm() = default;

// Takes a snapshot: later changes to the parts do not reach the grid until the form is loaded
// again.
void CADInfoForm::OnFormLoad()
{
    const int n = CADModule::gCadPartCount;
    partArray_.assign(std::size_t(n), {});
    for (int i = 0; i < n; ++i) {
        const CADModule::CadPartRec& p = CADModule::gCadPart[i];
        partArray_[std::size_t(i)][0] = p.Name;
        partArray_[std::size_t(i)][1] = p.UseCount != 0 ? QString::number(p.Count) : QStringLiteral("削除");
    }
    TDBGrid1->setRowCount(n);
    // The table widget takes ownership of the items, so they are not deleted here.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            TDBGrid1->setItem(i, c, new QTableWidgetItem(partArray_[std::size_t(i)][std::size_t(c)]));
}

void CADInfoForm::OnFormUnload(int&)
{
    // Ends a running redraw test with the window.
    if (SSRibbon1->Value())
        SSRibbon1->setValue(false);
    // With the copy empty, the row test in OnCommand2Click turns every row away.
    partArray_.clear();
}

void CADInfoForm::OnCommand1Click()
{
    // Runs over all slots, including those the grid shows as deleted.
    for (int16_t i = 0; i < CADModule::gCadPartCount; ++i)
        CADModule::CheckPartData(i);
}

// Notes the state of the book, changes it for the show, and puts it back after the modal window
// closes. What must be restored has to be read before the first change.
void CADInfoForm::OnCommand2Click()
{
    const int row = TDBGrid1->currentRow();
    // currentRow is -1 when no cell is current.
    if (row < 0 || row >= int(partArray_.size()))
        return;
    // The row number is not taken as the slot; the name is looked up afresh, and a negative result
    // leaves before anything has changed.
    const int16_t part = CADModule::FindPart(partArray_[std::size_t(row)][0]);
    if (part < 0)
        return;
    CADModule::CadPartRec& p = CADModule::gCadPart[part];
    ++p.UseCount;

    // A book of that name the user already has is kept: only what is added
    // for the show is taken away again.
    const bool existed = CADModule::FindBook(kFormBook) >= 0;
    const int16_t pagesBefore = existed ? CADModule::gCadBook[CADModule::FindBook(kFormBook)].PageCount : int16_t(0);
    const int16_t book = CADModule::FindOrAddBook(kFormBook);
    const int16_t oldStyle = CADModule::gCadBook[book].Style;
    // A first page the book had to make for itself.
    int16_t ownFirstPage = -1;
    if (existed && pagesBefore == 0)
        ownFirstPage = CADModule::FindPart(CADModule::gCadBook[book].Pages[0].PartName);
    // Has to be asked before FindOrAddBookPage, after which the part is on a page in either case.
    // False means the user already had that page, and it stays.
    const bool pageAdded = !CADModule::IsBookPage(book, part);
    CADModule::gCadBook[book].Style = kFormEditorStyle;
    CADModule::FindOrAddBookPage(book, part);

    // Returns when the sheet window is closed; everything below is cleaning up.
    ShowPart(part);

    // A book made for this show goes as a whole, so its style and pages need no restoring.
    if (!existed) {
        CADSubModule::DeleteBook(CADModule::FindBook(kFormBook));
        return;
    }
    // Looked up again because the book's index may have changed, or the book gone, while the
    // window was open.
    const int16_t b = CADModule::FindBook(kFormBook);
    if (b >= 0) {
        if (pageAdded)
            CADModule::RemovePageFromBook(b, part);
        if (ownFirstPage >= 0) {
            CADModule::RemovePageFromBook(b, ownFirstPage);
            CADModule::ReleasePart(ownFirstPage);
        }
        CADModule::gCadBook[b].Style = oldStyle;
    }
    CADModule::ReleasePart(part);
}

void CADInfoForm::ShowPart(int16_t part)
{
    CADForm& sheet = CADForm::instance();
    sheet.ChangeFormStyle(kFormEditorStyle);
    sheet.ChangeBook(kFormBook);
    sheet.SetWorkLayer(part);
    CADModule::SelectPart(part);
    sheet.PageButton();
    // Owned by this window: above it, and no task-bar entry of its own.
    sheet.winId();
    if (QWindow* w = sheet.windowHandle(); w && windowHandle())
        w->setTransientParent(windowHandle());
    sheet.showModal();
    CADForm::unload();
}

void CADInfoForm::OnSSRibbon1Click(int value)
{
    // Releasing the ribbon needs no work here, since the loop reads its value. The flag stops a
    // second loop from starting inside the first when processEvents delivers another press.
    if (value == 0 || redrawTest_)
        return;
    redrawTest_ = true;
    Picture1->setFontTransparent(false);
    Picture1->Cls();
    // The form may be deleted during processEvents. The pointer then turns null, and the loop ends
    // before touching SSRibbon1.
    QPointer<CADInfoForm> self(this);
    for (int count = 1; self && SSRibbon1->Value(); ++count) {
        planHost().DrawVozur();
        // Going back to the top left with an opaque font makes each number cover the one before.
        Picture1->setCurrentX(Picture1->ScaleLeft());
        Picture1->setCurrentY(Picture1->ScaleTop());
        Picture1->Print(QString::number(count));
        Picture1->Refresh();
        // Without this the click that releases the ribbon would never arrive and the loop would
        // not end.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    if (self)
        redrawTest_ = false;
}
