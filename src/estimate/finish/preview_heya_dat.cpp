/*
 * Builds the preview window, gathers the chosen document into it, and takes it through display,
 * zoom, paging, printing and file output. PreviewMode picks the layout, paper check and data when
 * the form loads, so it has to be set before that. Screen and printer share one drawing path,
 * DrawPage, which works from ZoomFactor, PaperFit and ColumnX; printing borrows these three and
 * puts them back. A change of paper or zoom runs in a fixed order: canvas size, scale, scroll
 * bars, redraw. Menu, toolbar, combo and tabs end in the same few handlers.
 */
#include "estimate/finish/preview_heya_dat.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>

#include "plan/model/gaiyo.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/printer.h"
#include "platform/io/folders.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "sheets/document/printer_access.h"

namespace {

// Holds the one open window. QPointer turns null by itself when the widget is destroyed, so
// existing() cannot hand out a dangling pointer.
QPointer<PreviewHeyaDat>& slot()
{
    static QPointer<PreviewHeyaDat> p;
    return p;
}

int px(double twips) { return platform::twipsToPixels(twips); }

// Zoom steps in tenths: 4 is 40 %, 10 is 100 %. The same number serves as the index into
// mnuDisp_Mags and as the item data of Combo1. There is no step 9, so that menu slot stays null.
const int kZoomSteps[6] = {4, 5, 6, 7, 8, 10};

} // namespace

// Replaces any open window with a new one. The order matters: the mode and output folder are
// stored before load(), because OnFormLoad branches on PreviewMode to choose layout, paper and
// data.
PreviewHeyaDat* PreviewHeyaDat::Open(int16_t mode, QWidget* owner, const QString& outputFolder)
{
    // The document always matches the item chosen: an open one goes first.
    if (PreviewHeyaDat* old = existing()) {
        old->unloadForm();
        // The old window is deleted later, from the event loop, so the pointer is still set unless
        // it is cleared. The slot has to be free before the new window takes it.
        slot().clear();
    }
    auto* w = new PreviewHeyaDat();
    slot() = w;
    w->OutputFolder = outputFolder;
    w->setPreviewMode(mode);
    w->load();
    // A window of its own over the plan window, not a palette: the plan
    // window's menu keys must not reach through it.
    if (owner) {
        // Qt::Window keeps it a top-level window; a plain change of parent would embed it in the
        // owner. Qt also hides a widget when its parent changes, so this comes before
        // showModeless.
        w->setParent(owner, Qt::Window);
        // Restored from maximised (or where the window system does not
        // maximise it) it stands where the window it was opened from stands.
        w->setGeometry(owner->window()->geometry());
    }
    w->setWindowState(platform::vbMaximized);
    w->showModeless();
    return w;
}

PreviewHeyaDat* PreviewHeyaDat::existing() { return slot().data(); }

PreviewHeyaDat::PreviewHeyaDat()
{
    setCaption(QStringLiteral("TAMRIX 仕上一覧表"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setFormFont(QStringLiteral("ＭＳ ゴシック"), 9);
    resize(1000, 700);

    menuBar_ = new QMenuBar(this);
    // Adds one entry and returns its address, which the members keep so that handlers can be wired
    // and entries enabled or ticked later.
    auto item = [](platform::MenuItem& parent, const QString& caption, const QString& shortcut = {}) {
        platform::MenuItem& m = parent.AddItem(caption);
        if (!shortcut.isEmpty())
            m.action()->setShortcut(QKeySequence(shortcut));
        return &m;
    };
    mnuFile_Printer = item(mnuFile, QStringLiteral("プリンタの設定(&S)"), QStringLiteral("Ctrl+S"));
    mnuFile_Print = item(mnuFile, QStringLiteral("印刷(&P)"), QStringLiteral("Ctrl+P"));
    mnuFIle_z = item(mnuFile, QStringLiteral("-"));
    mnuFIle_Text = item(mnuFile, QStringLiteral("テキスト出力(&T)"));
    mnuFIle_ShiageDat = item(mnuFile, QStringLiteral("仕上表データ出力"));
    mnuFIle_ShiageDat->setVisible(false);
    item(mnuFile, QStringLiteral("-"));
    mnuFile_Close = item(mnuFile, QStringLiteral("閉じる(&C)"));
    platform::MenuItem& mag = mnuDisp.AddItem(QStringLiteral("ズーム"));
    const char* const magCaption[6] = {"40%", "50%", "60%", "70%", "80%", "実寸"};
    for (int i = 0; i < 6; ++i) {
        // n is captured by value, so each entry calls the handler with its own step and not with
        // the loop's last one.
        const int n = kZoomSteps[i];
        platform::MenuItem* m = item(mag, QString::fromUtf8(magCaption[i]));
        m->setIndex(n);
        m->Click = [this, n] { OnMnuDispMagsClick(n); };
        mnuDisp_Mags[size_t(n)] = m;
    }
    // Matches the starting ZoomFactor of 1. OnMnuDispMagsClick works out the entry to untick from
    // ZoomFactor, so tick and factor have to agree from the start.
    mnuDisp_Mags[10]->setChecked(true);
    item(mnuDisp, QStringLiteral("-"));
    mnuDisp_Previous = item(mnuDisp, QStringLiteral("前ページ(&P)"), QStringLiteral("Ctrl+R"));
    mnuDisp_Next = item(mnuDisp, QStringLiteral("次ページ(&N)"), QStringLiteral("Ctrl+E"));
    item(mnuHelp, QStringLiteral("目次(&C)"));
    item(mnuHelp, QStringLiteral("キーワードで検索(&S)"));
    item(mnuHelp, QStringLiteral("-"));
    item(mnuHelp, QStringLiteral("バージョン情報(&A)"));
    mnuFile.attachTo(menuBar_);
    mnuDisp.attachTo(menuBar_);
    mnuHelp.attachTo(menuBar_);
    mnuFile_Printer->Click = [this] { mnuFile_Printer_Click(); };
    mnuFile_Print->Click = [this] { OnMnuFilePrintClick(); };
    mnuFIle_Text->Click = [this] { OnMnuFileTextClick(); };
    mnuFIle_ShiageDat->Click = [this] { OnMnuFileShiageDatClick(); };
    mnuFile_Close->Click = [this] { OnMnuFileCloseClick(); };
    mnuDisp_Previous->Click = [this] { OnMnuDispPreviousClick(); };
    mnuDisp_Next->Click = [this] { OnMnuDispNextClick(); };

    BtnMenu = new platform::Toolbar(this);
    BtnMenu->setAlign(platform::vbAlignTop);
    ImageList1 = new platform::ImageList(this);
    const QString folder = platform::programFolder() + QStringLiteral("/toolbar");
    for (const char* k : {"PrinterSet", "Print", "Previous", "Next"}) {
        QPixmap pm;
        // A picture that cannot be loaded is left out of the list; its button is then made without
        // an image, because findPicture is asked first below.
        if (pm.load(folder + QLatin1Char('/') + QString::fromLatin1(k) + QStringLiteral(".png")))
            ImageList1->Add(pm, QString::fromLatin1(k));
    }
    BtnMenu->setImageList(ImageList1);
    // The positions count from 1 with the separator included: 1 printer set-up, 2 print, 3
    // separator, 4 previous, 5 next. UpdatePageButtons and OnBtnMenuButtonClick use these numbers,
    // so a button inserted here shifts them.
    const std::pair<const char*, const char*> buttons[] = {
        {"PrinterSet", "プリンタの設定"}, {"Print", "印刷"}, {"", ""}, {"Previous", "前ページ"}, {"Next", "次ページ"}};
    for (const auto& [key, tip] : buttons) {
        const QString k = QString::fromLatin1(key);
        platform::ToolbarButton& b = BtnMenu->AddButton(k, {}, k.isEmpty() ? platform::tbrSeparator : platform::tbrDefault);
        if (!k.isEmpty()) {
            b.setToolTipText(QString::fromUtf8(tip));
            if (ImageList1->findPicture(k))
                b.setImage(k);
        }
    }
    BtnMenu->ButtonClick = [this](platform::ToolbarButton& b) { OnBtnMenuButtonClick(b); };
    Combo1 = new platform::ComboBox(BtnMenu, platform::vbComboDropdownList);
    Combo1->setGeometry(150, 2, 80, 22);
    const char* const zoomText[6] = {" 40%", " 50%", " 60%", " 70%", " 80%", "100% "};
    for (int i = 0; i < 6; ++i) {
        Combo1->AddItem(QString::fromLatin1(zoomText[i]));
        Combo1->setItemData(Combo1->NewIndex(), kZoomSteps[i]);
    }
    Combo1->Click = [this] { OnCombo1Click(); };

    BackPanel = new platform::SSPanel(this);
    // WinPanel is the viewport: it clips its children, and scrolling is done by moving Canvas
    // inside it. The shadow is created before the canvas, so it lies beneath it in Qt's stacking
    // order.
    WinPanel = new QWidget(BackPanel);
    ShadowShape = new QWidget(WinPanel);
    ShadowShape->setAutoFillBackground(true);
    QPalette pal = ShadowShape->palette();
    pal.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    ShadowShape->setPalette(pal);
    Canvas = new platform::PictureBox(WinPanel);
    Canvas->setAutoRedraw(true);
    Canvas->setBackColor(0xFFFFFF);
    VScroll1 = new platform::VScrollBar(BackPanel);
    HScroll1 = new platform::HScrollBar(BackPanel);
    for (platform::ScrollBar* s : {static_cast<platform::ScrollBar*>(VScroll1), static_cast<platform::ScrollBar*>(HScroll1)}) {
        s->setSmallChange(15);
        s->setMax(0);
    }
    // Scroll values count in units of 10 twips, and the sheet moves against the bar: a value of 30
    // puts it 300 twips to the left. Each mover leaves the other axis alone and takes the shadow
    // along.
    auto moveH = [this] {
        Canvas->move(-px(10.0 * HScroll1->Value()), Canvas->y());
        placeShadow();
    };
    auto moveV = [this] {
        Canvas->move(Canvas->x(), -px(10.0 * VScroll1->Value()));
        placeShadow();
    };
    HScroll1->Change = moveH;
    HScroll1->Scroll = moveH;
    VScroll1->Change = moveV;
    VScroll1->Scroll = moveV;
    // The bars pass the keyboard focus straight on to the canvas.
    HScroll1->GotFocus = [this] { Canvas->setFocus(); };
    VScroll1->GotFocus = [this] { Canvas->setFocus(); };
    IndexTab = new platform::TabStrip(BackPanel);
    IndexTab->setGeometry(0, 0, 240, 24);
    IndexTab->Click = [this] { OnIndexTabClick(); };
}

PreviewHeyaDat::~PreviewHeyaDat() = default;

// Stores the mode that loading, printing and printer set-up branch on. A value other than 1 or 2
// is stored too but leaves the caption as it was.
void PreviewHeyaDat::setPreviewMode(int16_t mode)
{
    PreviewMode = mode;
    if (mode == 1)
        setCaption(QStringLiteral("仕上げ一覧表"));
    else if (mode == 2)
        setCaption(QStringLiteral("部屋別見積書"));
}

// Prepares the document in a fixed order: layout values, then the paper check, which sizes the
// canvas and sets its scale, then the columns set up on that scaled canvas, then the data. Tabs,
// drawing and buttons come last because they need PageCount.
void PreviewHeyaDat::OnFormLoad()
{
    CurrentPage = 1;
    ZoomFactor = 1;
    TwipsPerCm = 567;
    if (PreviewMode == 1) {
        setCaption(QStringLiteral("仕上げ一覧表"));
        InitFinishLayout();
        CheckA3Paper();
        InitScheduleHeadings();
        SetupFinishColumns(*Canvas);
        // The result is not looked at: after a database failure one empty page remains, and the
        // window shows that page.
        LoadScheduleData();
        mnuFIle_Text->setVisible(true);
        mnuFIle_z->setVisible(true);
    } else if (PreviewMode == 2) {
        setCaption(QStringLiteral("部屋別見積書"));
        InitEstimateLayout();
        CheckA4Paper();
        InitEstimateHeadings();
        SetupEstimateColumns(*Canvas);
        LoadEstimateData();
        mnuFIle_Text->setVisible(false);
        mnuFIle_z->setVisible(false);
    }
    syncTabs();
    // The tag is set before the selection, so OnCombo1Click finds its step already in force and
    // does not zoom and redraw a second time.
    Combo1->Tag = QStringLiteral("10");
    Combo1->setListIndex(5);
    redraw();
    UpdatePageButtons();
}

void PreviewHeyaDat::OnFormUnload(int&)
{
    // Cleared only if this window is still the registered one, so that a late unload cannot drop a
    // newer window. deleteLater lets a handler of this window, such as the Close entry, return
    // before the object goes.
    if (slot() == this)
        slot().clear();
    deleteLater();
}

// Makes one tab per page, numbered from 1, by trimming or adding at the end. With 3 tabs and 5
// pages it adds "4" and "5". OnIndexTabClick relies on tab index and page number being equal.
void PreviewHeyaDat::syncTabs()
{
    while (IndexTab->TabCount() > PageCount)
        IndexTab->RemoveTab(IndexTab->TabCount());
    while (IndexTab->TabCount() < PageCount) {
        const int t = IndexTab->TabCount() + 1;
        platform::Tab& tab = IndexTab->AddTab({}, QString::number(t));
        tab.setToolTipText(QString::number(t) + QStringLiteral("ﾍﾟｰｼﾞ"));
    }
}

void PreviewHeyaDat::redraw()
{
    Canvas->Cls();
    DrawPage(*Canvas, CurrentPage);
}

// ---- layout -------------------------------------------------------------------

void PreviewHeyaDat::OnFormResize()
{
    // A minimised window has no useful size; laying out for it would also reset the scroll
    // position.
    if (WindowState() == platform::vbMinimized)
        return;
    const int mb = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), mb);
    BtnMenu->move(0, mb);
    const int top = mb + BtnMenu->height();
    BackPanel->setGeometry(0, top, width(), std::max(0, height() - top));
    const int bw = BackPanel->width(), bh = BackPanel->height();
    const int sb = 17;
    // The tabs stand at the lower left and the horizontal bar takes the rest. With a panel 1000
    // wide and tabs of 240, the bar runs from 241 for 739 pixels and ends just before the vertical
    // bar at 981.
    IndexTab->move(1, bh - IndexTab->height() - 3);
    HScroll1->setGeometry(IndexTab->width() + 1, bh - sb - 2, std::max(0, bw - IndexTab->width() - 4 - sb), sb);
    VScroll1->setGeometry(bw - sb - 2, 1, sb, std::max(0, bh - 2 - sb));
    WinPanel->setGeometry(1, 1, std::max(0, bw - sb - 2), std::max(0, bh - sb - 2));
    SetupScrollBars();
}

void PreviewHeyaDat::placeShadow()
{
    // The shadow is a separate widget that does not follow the canvas, so this has to be called
    // after each move or resize of the canvas.
    ShadowShape->setGeometry(Canvas->x() + 5, Canvas->y() + 5, Canvas->width(), Canvas->height());
}

// Fits the bars to the canvas and the viewport. An axis with room to spare gets no travel and
// centres the sheet; otherwise the travel is the hidden part. Call it after the canvas has its new
// size.
void PreviewHeyaDat::SetupScrollBars()
{
    const int vw = WinPanel->width(), vh = WinPanel->height();
    const int cw = Canvas->width(), ch = Canvas->height();
    int left = 0, top = 0;
    if (vh > ch) {
        VScroll1->setMax(0);
        top = (vh - ch) / 2;
    } else {
        // Hidden pixels become units of 10 twips, with 45 twips of extra travel. With 100 pixels
        // hidden at 15 twips each, (1500 + 45) / 10 = 154.5, which rounds to 155.
        VScroll1->setMax(int(std::lround((platform::pixelsToTwips(ch - vh) + 45) / 10.0)));
    }
    if (vw > cw) {
        HScroll1->setMax(0);
        left = (vw - cw) / 2;
    } else {
        HScroll1->setMax(int(std::lround((platform::pixelsToTwips(cw - vw) + 45) / 10.0)));
    }
    Canvas->move(left, top);
    placeShadow();
    HScroll1->setLargeChange(std::max(1, int(std::lround(platform::pixelsToTwips(vw) / 10.0))));
    VScroll1->setLargeChange(std::max(1, int(std::lround(platform::pixelsToTwips(vh) / 10.0))));
    // Setting a bar back to 0 can run its mover, which would overwrite the centred position. The
    // position is therefore taken first and applied again; an axis whose bar stood off 0 ends at
    // 0.
    const bool hMoves = HScroll1->Value() != 0, vMoves = VScroll1->Value() != 0;
    const QPoint at = Canvas->pos();
    HScroll1->setValue(0);
    VScroll1->setValue(0);
    if (hMoves || vMoves)
        Canvas->move(hMoves ? 0 : at.x(), vMoves ? 0 : at.y());
    placeShadow();
}

// ---- paper ----------------------------------------------------------------------

void PreviewHeyaDat::CheckA3Paper()
{
    try {
        platform::Printer& p = platform::CurrentPrinter();
        // The paper the user chose stays; only one the printer cannot take
        // gives way to A3 landscape, and says so.
        if (!p.PaperAvailable()) {
            p.setOrientation(2);
            p.setPaperSize(8);
            ShowPaperWarning(8);
        }
        // -1 tells SizeCanvas to measure the current printer's page; 8 and 9 select fixed sheets
        // that need no printer.
        PaperKind = -1;
        SizeCanvas();
    } catch (const vb::RuntimeError&) {
        // Set before the second SizeCanvas: with -1 still in place it would ask the unreachable
        // printer again and throw out of this handler.
        PaperKind = 8;
        vb::MsgBox(QStringLiteral("現在選択されているプリンタでは「仕上表」を印刷することができません．\r"
                                  "Ａ３の用紙で印刷可能なプリンタを\r[ﾌｧｲﾙ]メニューの[ﾌﾟﾘﾝﾀの設定]で選択して下さい．"),
                   vb::vbExclamation, gAppTitle + QStringLiteral(" 確認"));
        SizeCanvas();
    }
}

void PreviewHeyaDat::CheckA4Paper()
{
    try {
        platform::Printer& p = platform::CurrentPrinter();
        // As for the schedule: A4 portrait only instead of a paper the
        // printer cannot take.
        if (!p.PaperAvailable()) {
            p.setOrientation(1);
            p.setPaperSize(9);
            ShowPaperWarning(9);
        }
        PaperKind = -1;
        SizeCanvas();
    } catch (const vb::RuntimeError&) {
        // Same fallback as for A3: the fixed sheet has to be chosen before SizeCanvas runs again.
        PaperKind = 9;
        vb::MsgBox(QStringLiteral("現在選択されているプリンタでは「部屋別見積書」を印刷することができません．\r"
                                  "Ａ４の用紙で印刷可能なプリンタを\r[ﾌｧｲﾙ]メニューの[ﾌﾟﾘﾝﾀの設定]で選択して下さい．"),
                   vb::vbExclamation, gAppTitle + QStringLiteral(" 確認"));
        SizeCanvas();
    }
}

void PreviewHeyaDat::ShowPaperWarning(int16_t paperSize)
{
    const QString line = paperSize == 8 ? QStringLiteral("一時的に，用紙をＡ３横に設定します．")
                                        : QStringLiteral("一時的に，用紙をＡ４縦に設定します．");
    vb::MsgBox(QStringLiteral("無効な用紙サイズが設定されています．\r") + line + QStringLiteral("\r"),
               vb::vbExclamation | vb::vbOKOnly, QStringLiteral("確認！"));
}

// Sets page size, canvas size, scale and scroll bars from PaperKind. With -1 it may throw
// vb::RuntimeError; an unknown kind changes nothing.
void PreviewHeyaDat::SizeCanvas()
{
    if (PaperKind == -1) {
        // A printer out of reach throws here: the caller takes the fixed sheet.
        platform::Printer& p = platform::CurrentPrinter();
        PageWidth = float(p.Width());
        PageHeight = float(p.Height());
    } else if (PaperKind == 8) {
        // Centimetres to twips: 42 cm at 567 twips each gives 23814.
        PageWidth = float(42 * TwipsPerCm);
        PageHeight = float(29.7 * TwipsPerCm);
    } else if (PaperKind == 9) {
        PageWidth = float(21 * TwipsPerCm);
        PageHeight = float(29.7 * TwipsPerCm);
    } else {
        return;
    }
    // Only the pixel size carries the zoom. PageWidth and PageHeight stay unzoomed, so a later
    // zoom step can start from them again.
    Canvas->resize(px(ZoomFactor * PageWidth), px(ZoomFactor * PageHeight));
    // A paper smaller than the document's takes the whole page scaled down.
    ScaleToPaper(*Canvas, PageWidth, PageHeight);
    SetupScrollBars();
}

void PreviewHeyaDat::ShowPrinterError()
{
    vb::MsgBox(QStringLiteral("ﾌﾟﾘﾝﾀ ｴﾗｰ：\rプリンタが正確にセットされているか確認して下さい．"), vb::vbExclamation,
               gAppTitle + QStringLiteral(" 確認"));
}

void PreviewHeyaDat::UpdatePageButtons()
{
    // A single page is tested first, because page 1 of 1 is both first and last and needs both
    // directions off.
    bool previous = true, next = true;
    if (PageCount == 1)
        previous = next = false;
    else if (CurrentPage == PageCount)
        next = false;
    else if (CurrentPage == 1)
        previous = false;
    BtnMenu->Buttons(4).setEnabled(previous);
    mnuDisp_Previous->setEnabled(previous);
    BtnMenu->Buttons(5).setEnabled(next);
    mnuDisp_Next->setEnabled(next);
}

// ---- zoom and pages ---------------------------------------------------------------

void PreviewHeyaDat::OnMnuDispMagsClick(int index)
{
    // Rounded, because a factor such as 0.7 is not exact in a float and plain truncation could
    // give the wrong entry.
    const int old = int(std::lround(ZoomFactor * 10));
    if (old >= 0 && old < int(mnuDisp_Mags.size()) && mnuDisp_Mags[size_t(old)])
        mnuDisp_Mags[size_t(old)]->setChecked(false);
    // An index without an entry, such as 9, ends here with the zoom unchanged.
    if (index < 0 || index >= int(mnuDisp_Mags.size()) || !mnuDisp_Mags[size_t(index)])
        return;
    mnuDisp_Mags[size_t(index)]->setChecked(true);
    ZoomFactor = float(index) / 10.0f;
    Canvas->resize(px(PageWidth * ZoomFactor), px(PageHeight * ZoomFactor));
    ScaleToPaper(*Canvas, PageWidth, PageHeight);
    SetupScrollBars();
    redraw();
    const QString n = QString::number(index);
    // Brings the combo into line when the zoom came from the menu. The tag is set before the
    // selection, so the combo's own click sees an equal step and does not call back here. When the
    // combo started the change, the tag already matches.
    if (Combo1->Tag != n) {
        for (int i = 0; i < Combo1->ListCount(); ++i)
            if (Combo1->ItemData(i) == index) {
                Combo1->Tag = n;
                Combo1->setListIndex(i);
            }
        Combo1->Tag = n;
    }
}

void PreviewHeyaDat::OnCombo1Click()
{
    const int i = Combo1->ListIndex();
    if (i < 0)
        return;
    const QString n = QString::number(Combo1->ItemData(i));
    if (Combo1->Tag == n)
        return;
    Combo1->Tag = n;
    OnMnuDispMagsClick(Combo1->ItemData(i));
    Canvas->setFocus();
}

void PreviewHeyaDat::OnIndexTabClick()
{
    platform::Tab* tab = IndexTab->SelectedItem();
    if (!tab)
        return;
    // Tab index and page number are the same, both from 1. Besides the reset at load, this is
    // where CurrentPage changes; the Next and Previous commands only select a tab.
    CurrentPage = int16_t(tab->Index());
    redraw();
    UpdatePageButtons();
}

void PreviewHeyaDat::OnMnuDispNextClick()
{
    if (CurrentPage < IndexTab->TabCount())
        IndexTab->setSelectedItem(&IndexTab->Tabs(CurrentPage + 1));
}

void PreviewHeyaDat::OnMnuDispPreviousClick()
{
    if (CurrentPage > 1)
        IndexTab->setSelectedItem(&IndexTab->Tabs(CurrentPage - 1));
}

void PreviewHeyaDat::OnBtnMenuButtonClick(platform::ToolbarButton& button)
{
    switch (button.Index()) {
    case 1: mnuFile_Printer_Click(); break;
    case 2: OnMnuFilePrintClick(); break;
    case 4: OnMnuDispPreviousClick(); break;
    case 5: OnMnuDispNextClick(); break;
    default: break;
    }
}

// ---- printing ------------------------------------------------------------------------

void PreviewHeyaDat::OnMnuFilePrintClick()
{
    // An error raised before printing starts ends the command without a message; PrintPages itself
    // reports those raised while it draws.
    try {
        platform::CurrentPrinter().setTrackDefault(false);
        // The dialog starts with the whole document and writes the chosen range back into first
        // and last.
        int16_t first = 1, last = PageCount;
        if (!NTPrintModule::ShowPrintDialog(this, 0x140016, first, last, -1))
            return;
        PrintPages(first, last);
    } catch (const vb::RuntimeError&) {
    }
}

// Prints pages first to last through the same drawing code as the screen. That code reads
// ZoomFactor, PaperFit and ColumnX, so these are saved, set for the printer and restored on the
// way out.
void PreviewHeyaDat::PrintPages(int16_t& first, int16_t& last)
{
    const float zoom = ZoomFactor, fit = PaperFit;
    // The canvas gets its own grid back as it was (measured again at another
    // zoom it would move by the rounding of the font's pixels).
    const auto canvasGrid = ColumnX;
    ZoomFactor = 1;
    platform::Printer& printer = platform::CurrentPrinter();
    // When the job does not start, only the zoom has been changed so far, so only the zoom is put
    // back.
    if (!printer.StartDoc()) {
        ZoomFactor = zoom;
        return;
    }
    try {
        platform::Canvas& c = printer.canvas();
        c.Scale();
        // The whole page on the printable area, scaled down when it is smaller.
        ScaleToPaper(c, c.ScaleWidth(), c.ScaleHeight());
        c.setFillStyle(platform::vbFSTransparent);
        // The columns are set up again on the printer's canvas; this overwrites ColumnX, which is
        // why the screen's grid was copied.
        if (PreviewMode == 1)
            SetupFinishColumns(c);
        else
            SetupEstimateColumns(c);
        // The counter is wider than last, so that it can pass 32767 and end the loop. NewPage
        // comes only between pages: three pages need two calls.
        for (int32_t page = first; page <= last; ++page) {
            if (page != first)
                printer.NewPage();
            c.setForeColor(0);
            c.setFontTransparent(true);
            DrawPage(c, int16_t(page));
        }
        printer.EndDoc();
    } catch (const vb::RuntimeError&) {
        ZoomFactor = zoom;
        PaperFit = fit;
        ShowPrinterError();
        // Tries to close the broken job; a second failure is swallowed because the user has
        // already been told.
        try {
            printer.EndDoc();
        } catch (const vb::RuntimeError&) {
        }
    }
    ZoomFactor = zoom;
    PaperFit = fit;
    ColumnX = canvasGrid;
}

void PreviewHeyaDat::mnuFile_Printer_Click()
{
    try {
        platform::CurrentPrinter().setTrackDefault(false);
        NTPrintModule::ShowPageSetupDialog(this);
        // The dialog may have changed paper or orientation, so the paper check, canvas size and
        // columns are done again before redrawing. The gathered data stays as it is.
        if (PreviewMode == 1) {
            CheckA3Paper();
            SetupFinishColumns(*Canvas);
        } else {
            CheckA4Paper();
            SetupEstimateColumns(*Canvas);
        }
        redraw();
    } catch (const vb::RuntimeError&) {
    }
}

void PreviewHeyaDat::OnMnuFileCloseClick() { unloadForm(); }

// ---- files -----------------------------------------------------------------------------

void PreviewHeyaDat::OnMnuFileTextClick()
{
    // The dialog starts beside the drawing (the data folder may be read-only);
    // the process's current folder stays as it is.
    for (;;) {
        // Each round starts with a fresh dialog. Answering No to the overwrite question returns
        // here for another name, Yes writes, and any other answer leaves without writing.
        platform::CommonDialog dlg;
        dlg.FileName = QStringLiteral("仕上表テキスト");
        dlg.Filter = QStringLiteral("テキストファイル (*.txt)|*.txt");
        // A name typed bare is written as a text file, and asked about as one.
        dlg.DefaultExt = QStringLiteral("txt");
        dlg.Flags = 4;
        dlg.InitDir = OutputFolder.isEmpty() ? gVozurFolder : OutputFolder;
        if (!dlg.ShowSave())
            return;
        const QString target = dlg.FileName;
        if (QFileInfo::exists(target)) {
            const int answer = vb::MsgBox(QStringLiteral("同じ名前のテキストファイルが存在します．\r「") +
                                              QFileInfo(target).fileName() + QStringLiteral("」に上書きしますか？"),
                                          vb::vbExclamation | vb::vbYesNoCancel, gAppTitle);
            if (answer == vb::vbNo)
                continue;
            if (answer != vb::vbYes)
                return;
        }
        platform::setScreenMousePointer(platform::vbHourglass);
        // SaveSiageText shows its own failure, so the result is not needed here and the pointer is
        // reset either way.
        SaveSiageText(target);
        platform::setScreenMousePointer(0);
        return;
    }
}

void PreviewHeyaDat::OnMnuFileShiageDatClick()
{
    platform::CommonDialog dlg;
    dlg.FileName = QStringLiteral("仕上表データ");
    dlg.Filter = QStringLiteral("仕上表データファイル (*.sgh)|*.sgh");
    dlg.Flags = 0x280806;
    if (!dlg.ShowSave())
        return;
    platform::setScreenMousePointer(platform::vbHourglass);
    // As with the text file, a failure is shown by the save itself.
    SaveSiageData(dlg.FileName);
    platform::setScreenMousePointer(0);
}
