// The preview window's head: creation, settings, layout, toolbar, mouse,
// the options hand-over, the printer state and the paper frame.
#include "print/preview/preview_vozur_form.h"

#include <cmath>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTabBar>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/object_store.h"
#include "platform/draw/printer.h"
#include "platform/io/registry.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "print/lists/list_print_module.h"
#include "print/preview/preview_option_form.h"
#include "print/preview/preview_set_form.h"
#include "program/program_globals.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_room.h"
#include "sheets/document/paper_sizes.h"
#include "sheets/document/printer_access.h"
#include "sheets/document/sheet_settings.h"
#include "model3d/store/model_tables.h"
#include "print/preview/preview_renderer.h"

// -1 is the on value of the drawing flags here and 0 is off. The constructor replaces this start
// value with the stored setting.
int16_t gYoushiwaku = -1;

namespace {

const QString kApp = QStringLiteral("TAMRIX2");
const QString kSection = QStringLiteral("Vozur");

// The default travels as text through the same conversion as a stored value, so a missing key
// needs no path of its own. A stored text that does not convert to a 16-bit number, such as "abc"
// or "40000", raises the run-time error and gives the default.
int16_t readSetting(const char* key, int16_t def)
{
    const QString v = vb::GetSetting(kApp, kSection, QString::fromLatin1(key), QString::number(def));
    try {
        return vb::CInt(v);
    } catch (const vb::RuntimeError&) {
        return def;
    }
}

void saveSetting(const char* key, int32_t value)
{
    try {
        vb::SaveSetting(kApp, kSection, QString::fromLatin1(key), QString::number(value));
    } catch (const vb::RuntimeError&) {
        // An unwritable store keeps the old settings; the window still closes.
    }
}

// The right and bottom edges lie outside. An item that has no size yet (x1 equal to x2) therefore
// contains no point and cannot be picked.
bool contains(const PreviewVozurForm::Rect32& r, int32_t x, int32_t y)
{
    return x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2;
}

} // namespace

// Esc while a job runs: the window is disabled then, so the key is taken
// from the application's event stream.
class PreviewVozurForm::EscFilter : public QObject {
public:
    // The form is also the filter's QObject parent, so a filter still installed when the form is
    // destroyed goes with it.
    explicit EscFilter(PreviewVozurForm* form) : QObject(form), form_(form) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The filter sits on the application and sees events for all its objects, whichever has
        // the focus. Returning true consumes the key, so it does not reach the watched object too.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            int key = 27;
            form_->OnFormKeyDown(key, 0);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    PreviewVozurForm* form_;
};

// Builds the controls, then reads the settings and works out both scales. The page state is reset
// later, in OnFormLoad, whose first rectangles already need gPlanScale.
PreviewVozurForm::PreviewVozurForm()
{
    setCaption(QStringLiteral("印刷プレビュー"));
    setKeyPreview(true);
    resize(800, 600);

    Toolbar1 = new platform::Toolbar(this);
    Toolbar1->setAlign(platform::vbAlignTop);
    // The keys are a contract: OnToolbar1ButtonClick, SetMode and SetCurState look buttons up by
    // these texts, and the click handler reads the storey digit and the compass letter from the
    // second character.
    const std::pair<const char*, const char16_t*> buttons[] = {
        {"kSettei", u"用紙設定"}, {"kInsatu", u"印刷"}, {"kZoomUp", u"拡大表示"}, {"kZoomDown", u"縮小表示"},
        {"k1F", u"１階"}, {"k2F", u"２階"}, {"k3F", u"３階"}, {"kE", u"東"}, {"kW", u"西"}, {"kS", u"南"},
        {"kN", u"北"}, {"kPers", u"パース"}, {"kMenseki", u"面積表"}, {"kOption", u"ｵﾌﾟｼｮﾝ"},
        {"kTateguList", u""}};
    for (const auto& [key, text] : buttons) {
        const QString k = QString::fromLatin1(key);
        // Three characters ending in F fits k1F, k2F and k3F, which become check buttons. Compass
        // keys such as kE have two characters and stay plain buttons.
        const bool toggle = k.size() == 3 && k.endsWith(QLatin1Char('F'));
        Toolbar1->AddButton(k, QString::fromUtf16(text), toggle ? platform::tbrCheck : platform::tbrDefault);
    }
    Toolbar1->ButtonClick = [this](platform::ToolbarButton& b) { OnToolbar1ButtonClick(b); };

    SSPanel1 = new platform::SSPanel(this);
    Picture1 = new platform::PictureBox(SSPanel1);
    Picture1->setAutoRedraw(true);
    Picture1->onMouseDown = [this](int b, int s, double x, double y) { OnPicture1MouseDown(b, s, x, y); };
    Picture1->onMouseMove = [this](int b, int s, double x, double y) { OnPicture1MouseMove(b, s, x, y); };
    Picture1->onMouseUp = [this](int b, int s, double x, double y) { OnPicture1MouseUp(b, s, x, y); };
    Picture1->onDblClick = [this] { OnPicture1DblClick(); };
    HScroll1 = new platform::HScrollBar(SSPanel1);
    VScroll1 = new platform::VScrollBar(SSPanel1);
    for (platform::ScrollBar* s : {static_cast<platform::ScrollBar*>(HScroll1), static_cast<platform::ScrollBar*>(VScroll1)}) {
        s->setSmallChange(50);
        s->setLargeChange(200);
        // With a maximum of 0 there is nothing to scroll at first.
        s->setMax(0);
        s->Change = [this] { DrawAll(); };
    }
    TabStrip1 = new platform::TabStrip(SSPanel1);
    TabStrip1->Move(15, 0, 3000, 330);
    TabStrip1->Click = [this] { OnTabStrip1Click(); };

    // These share their index with ViewRect and ViewBit: 0 to 3 are the elevations, 4 the
    // perspective that SetPersBound fills.
    for (auto& p : Picture4) {
        p = new platform::PictureBox(this);
        p->setScaleMode(platform::vbPixels);
        p->setAutoRedraw(true);
        p->hide();
    }
    WorkPicture = new platform::PictureBox(this);
    WorkPicture->setScaleMode(platform::vbPixels);
    WorkPicture->setAutoRedraw(true);
    WorkPicture->hide();

    WaitPanel = new platform::SSPanel(this);
    WaitPanel->Move(0, 0, 4500, 1200);
    SSPanel3 = new platform::SSPanel(WaitPanel);
    SSPanel3->Move(120, 120, 4260, 600);
    SSPanel4 = new platform::SSPanel(WaitPanel);
    SSPanel4->Move(120, 780, 4260, 300);
    SSPanel4->setFloodType(1);
    WaitPanel->hide();

    Popup = std::make_unique<platform::MenuItem>(QStringLiteral("Popup"));
    // The pointer refers to an item inside Popup, so it is valid as long as Popup lives.
    mnuAdjustPos = &Popup->AddItem(QStringLiteral("位置をあわせる"));
    mnuAdjustPos->Click = [this] { OnMnuAdjustPosClick(); };

    // Initialize.
    InitRitumenTitle(3, QStringLiteral("南側立面図"));
    InitRitumenTitle(4, QStringLiteral("西側立面図"));
    InitRitumenTitle(5, QStringLiteral("北側立面図"));
    InitRitumenTitle(6, QStringLiteral("東側立面図"));
    InitRitumenTitle(7, QStringLiteral("パース"));
    gDispKai = readSetting("DispKai", -1);
    gDispRitumen = readSetting("DispRitumen", -1);
    gYanesen = readSetting("Yanesen", -1);
    gDispSunpou = readSetting("DispSunpou", -1);
    gHeimenSyukusyaku = readSetting("HeimenSyukusyaku", 100);
    gRitumenSyukusyaku = readSetting("RitumenSyukusyaku", 100);
    gYoushiwaku = readSetting("Youshiwaku", -1);
    gYoushiGridDisp = readSetting("YoushiGridDisp", -1);
    // Ten times the scale's denominator is the number of plan millimetres on one centimetre of
    // paper: 1/100 gives 1000. As a centimetre is about 567 twips, gPlanScale / 567 is the
    // millimetres per twip used in all the size sums below.
    gPlanScale = int32_t(gHeimenSyukusyaku) * 10;
    // The member has 16 bits, so a denominator of 5000, which would give 50000, stops at 32767.
    // The lower bound of 1 keeps later divisions by the scale away from zero.
    RitumenPaperScale = int16_t(std::clamp(int32_t(gRitumenSyukusyaku) * 10, 1, 32767));
}

PreviewVozurForm::~PreviewVozurForm() = default;

// Titles 0 to 2 belong to the storey plans and 3 to 6 to the south, west, north and east
// elevations, so an elevation's title is its view index plus 3.
void PreviewVozurForm::InitRitumenTitle(int16_t i, const QString& text)
{
    Titles[std::size_t(i)].Text = text;
    Titles[std::size_t(i)].FontName = QStringLiteral("ＭＳ Ｐゴシック");
    Titles[std::size_t(i)].FontSize = 12;
}

void PreviewVozurForm::InitHeimenTitle(int16_t i)
{
    InitRitumenTitle(i, QString::number(i + 1) + QStringLiteral("階プラン"));
}

// Resets the page for a new showing. The storey extents come first because SetCurState enables the
// storey buttons from KaiExist, and the controls are laid out before it because it can end in a
// draw.
void PreviewVozurForm::OnFormLoad()
{
    centerOnScreen();
    RemakeHeimenRect();
    QString text = QStringLiteral("0.00");
    SetupMensekihyou(text);
    for (int16_t i = 0; i < 3; ++i)
        InitHeimenTitle(i);
    Bairitu = 1;
    ViewCached = 0;
    ViewShow = 0;
    KaiShow = 0;
    // Cleared placed bits let PlaceNewItems find a spot for an item when it is next shown. Bits
    // left over from an earlier showing would pin items to their old places.
    KaiPlaced = 0;
    ViewPlaced = 0;
    MensekiPlaced = 0;
    MensekiShow = 0;
    GridSnap = -1;
    // One module at 1/100 in twips: 910 mm is 9.1 mm on paper, 9.1 / 25.4 * 1440 = 515.9, rounded
    // to 516. The lower bound of 1 keeps the snapping from dividing by zero.
    const double step = double(gModule) / 100.0 * 1440.0 / 25.4;
    SnapStepX = SnapStepY = int16_t(std::clamp(vb::RoundEven(step), 1.0, 32767.0));
    LayoutControls();
    SetCurState(-1);
}

void PreviewVozurForm::OnFormActivate()
{
    // Repeated activations are ignored until a deactivation or an unload clears the flag. Coming
    // back to the window then rereads the printer, and the 0 leaves the list pages and the paper
    // frame as they are.
    if (active_)
        return;
    active_ = true;
    SetCurState(0);
}

void PreviewVozurForm::OnFormDeactivate() { active_ = false; }

void PreviewVozurForm::LayoutControls()
{
    // A minimized window has no useful client size to lay out in.
    if (WindowState() == platform::vbMinimized)
        return;
    const int tx = platform::screenTwipsPerPixelX(), ty = platform::screenTwipsPerPixelY();
    const int V = tx * 16, H = ty * 16;
    // The page tabs share the bottom row with the horizontal bar: the row is
    // as high as the tabs (taller than the bar), so no tab is cut off.
    const int tabs = TabStrip1->TabCount() > 0 ? platform::pixelsToTwips(TabStrip1->tabBar()->sizeHint().height()) : 0;
    const int R = std::max(H, tabs + tx);
    const int W = ScaleWidth();
    // The floor of four rows keeps the panel's inner heights positive when the window is made very
    // low: B - R is then still three rows.
    const int B = std::max(ScaleHeight() - Toolbar1->Height() - 2 * ty, 4 * R);
    SSPanel1->Move(0, Toolbar1->Height() + 2 * ty, W, B);
    TabStrip1->Move(tx, B - R - ty, TabStrip1->Width(), R - tx);
    VScroll1->Move(W - V - tx, ty, V, B - R);
    // Ends where the vertical bar begins, so the two bars do not overlap in
    // the corner.
    HScroll1->Move(TabStrip1->Width() + 2 * tx, B - H - ty, std::max(W - V - TabStrip1->Width() - 3 * tx, tx), H);
    // setGeometry counts in pixels while the Move calls above take twips, hence the divisions. The
    // lower bounds leave the picture at least one pixel each way.
    Picture1->setGeometry(1, 1, std::max(W - V - 2 * tx, tx) / tx, std::max(B - R - 2 * ty, ty) / ty);
}

void PreviewVozurForm::OnFormResize()
{
    if (WindowState() == platform::vbMinimized)
        return;
    LayoutControls();
    resized_ = true;
    // A resize can arrive before the load, when there is no page state to draw yet. The layout
    // alone is enough then.
    if (isLoaded())
        DrawAll();
}

void PreviewVozurForm::OnFormUnload(int& cancel)
{
    (void)cancel;
    active_ = false;
    saveSetting("DispKai", gDispKai);
    saveSetting("DispRitumen", gDispRitumen);
    saveSetting("DispSunpou", gDispSunpou);
    saveSetting("HeimenSyukusyaku", gHeimenSyukusyaku);
    saveSetting("RitumenSyukusyaku", gRitumenSyukusyaku);
    saveSetting("Youshiwaku", gYoushiwaku);
    saveSetting("YoushiGridDisp", gYoushiGridDisp);
    // The list tables live outside this window, so each list mode empties its own table here
    // before the pages go.
    if (PreviewMode == 3)
        ListPrintModule::ClearTateguList();
    else if (PreviewMode == 4)
        ListPrintModule::ClearBihinList();
    ClearAllPage();
}

// ---- opener ----

void PreviewVozurForm::SetMode(int16_t mode)
{
    // Must come before SetKai, whose SetCurState(-1) builds pages according to PreviewMode. Mode 0
    // offers plans, 1 adds the elevations, 2 adds the perspective and leaves the compass buttons
    // as they were, and 3 and 4 are the lists.
    PreviewMode = mode;
    const auto show = [this](const char* key, bool on) { Toolbar1->Buttons(QString::fromLatin1(key)).setVisible(on); };
    const char* dirs[] = {"kS", "kE", "kN", "kW"};
    switch (mode) {
    case 0:
        for (const char* k : dirs)
            show(k, false);
        show("kPers", false);
        break;
    case 1:
        for (const char* k : dirs)
            show(k, true);
        show("kPers", false);
        break;
    case 2:
        show("kPers", true);
        PreviewRenderer::CapturePersView();
        break;
    case 3:
    case 4:
        for (const char* k : {"k1F", "k2F", "k3F", "kS", "kE", "kN", "kW", "kPers", "kMenseki", "kOption"})
            show(k, false);
        // The list modes leave here, before the lines below would bring back the area table and
        // option buttons.
        return;
    default:
        break;
    }
    show("kMenseki", true);
    show("kOption", true);
}

void PreviewVozurForm::SetKai(int16_t kai)
{
    // A storey outside 1 to 3 is ignored and the state stays as it was. The check also guards the
    // array indexes below.
    if (kai < 1 || kai > 3)
        return;
    ListKai = kai;
    // Assigned, not combined, so the list's layout page shows this one storey and no other.
    KaiShow = KaiBit[std::size_t(kai - 1)];
    Titles[std::size_t(kai - 1)].Text = QString::number(kai) + QStringLiteral("階建具配置図");
    gPlanScale = int32_t(gHeimenSyukusyaku) * 10;
    RemakeHeimenRect();
    SetCurState(-1);
}

// Takes a finished perspective picture with its bounds in twips. The image is drawn unscaled from
// the top left corner and cut off at the picture's edge; a null image leaves a white picture.
void PreviewVozurForm::SetPersBound(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const QImage& source)
{
    PersBoundX1 = x1;
    PersBoundY1 = y1;
    PersBoundX2 = x2;
    PersBoundY2 = y2;
    const int tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    // Twips to pixels: bounds 7500 twips apart at 15 twips a pixel give 500 pixels. Empty or
    // reversed bounds still give a picture of one pixel.
    const int w = std::max(1, (x2 - x1) / tpx), h = std::max(1, (y2 - y1) / tpy);
    Picture4[4]->QWidget::resize(w, h);
    QImage& img = Picture4[4]->Image();
    img.fill(Qt::white);
    if (!source.isNull()) {
        QPainter p(&img);
        p.drawImage(0, 0, source);
    }
    // The top left corner stays and the far corner moves, so a perspective already on the page
    // keeps its place and takes the new size.
    ViewRect[4].x2 = ViewRect[4].x1 + (x2 - x1);
    ViewRect[4].y2 = ViewRect[4].y1 + (y2 - y1);
    ViewCached = int16_t(ViewCached | ViewBit[4]);
}

// ---- state ----

void PreviewVozurForm::SetCurState(int16_t rebuild)
{
    // Brings buttons, printer data, list pages and frame into step, then redraws. A nonzero
    // rebuild also remakes the list pages and reloads the paper frame; 0 keeps both. The list
    // modes have no storey buttons to update.
    if (PreviewMode != 3 && PreviewMode != 4) {
        const char* keys[] = {"k1F", "k2F", "k3F"};
        for (int k = 0; k < 3; ++k) {
            platform::ToolbarButton& b = Toolbar1->Buttons(QString::fromLatin1(keys[k]));
            const bool has = (KaiExist & KaiBit[std::size_t(k)]) != 0;
            b.setEnabled(has);
            if (!has) {
                b.setValue(platform::tbrUnpressed);
                // A storey without rooms loses its shown bit along with its button. Otherwise its
                // plan would count as shown with no button left to switch it off.
                KaiShow = int16_t(KaiShow & ~KaiBit[std::size_t(k)]);
            }
        }
        if (KaiExist == 0)
            Toolbar1->Buttons(QStringLiteral("kMenseki")).setEnabled(false);
    }
    // Without a printer there is no paper to lay out on, so this ends before the current printer
    // is touched and before the redraw.
    if (platform::PrinterNames().isEmpty()) {
        Toolbar1->Buttons(QStringLiteral("kInsatu")).setEnabled(false);
        return;
    }
    Toolbar1->Buttons(QStringLiteral("kInsatu")).setEnabled(true);
    platform::Printer& printer = platform::CurrentPrinter();
    // Remembered so that the print button can tell whether another printer was chosen in the
    // meantime.
    PrinterDriver = printer.DeviceName();
    // Has to run before the list branches, which fit their columns to PrintWidth.
    GetPaperSize();
    PrinterOrientation = printer.Orientation();
    PrinterPaperCode = printer.PaperSize();
    if (PreviewMode == 3) {
        // The order matters: the columns are set up, then fitted to the paper's width, and the
        // pages are made from the result.
        ListPrintModule::SetupTateguListColumns(*this);
        ListPrintModule::FitColumnsToWidth(*this, vb::CLng(PrintWidth));
        if (rebuild)
            MakeTateguListPage();
    } else if (PreviewMode == 4) {
        ListPrintModule::SetupBihinListColumns(*this);
        ListPrintModule::FitColumnsToWidth(*this, vb::CLng(PrintWidth));
        if (rebuild)
            MakeBihinListPage();
    }
    // Comes after the orientation and paper code are read, as the frame's file name is built from
    // them.
    if (gYoushiwaku && rebuild)
        LoadPaperFrame();
    DrawAll();
}

// The file is named after the paper code, with an L for landscape: code 9 gives "9.qsp" upright
// and "9L.qsp" on its side.
void PreviewVozurForm::LoadPaperFrame()
{
    const QString file = QString::number(PrinterPaperCode) + (PrinterOrientation == 2 ? QStringLiteral("L") : QString())
                         + QStringLiteral(".qsp");
    const QString name = QStringLiteral("用紙枠");
    // The old frame is released before a new part takes the same name, so a later search by name
    // does not meet the previous paper's frame.
    const int16_t old = CADModule::FindPart(name);
    if (old >= 0)
        CADModule::ReleasePart(old);
    const int16_t part = CADModule::AllocPart(name);
    if (part < 0)
        return;
    CADModule::SetPartHoldFlag(part);
    CADModule::SetPartFlag4(part, -1);
    int16_t fileNo = 0;
    const QString path = gDataFolder + QStringLiteral("/用紙枠/") + file;
    if (!CADModule::LoadPartFile(path, part, fileNo))
        PaperFrameFile.clear();
    else
        PaperFrameFile = path;
}

// Asks the printer first and falls back to the table of paper sizes when the printer raises a
// run-time error.
bool PreviewVozurForm::GetPaperSize()
{
    platform::Printer& printer = platform::CurrentPrinter();
    try {
        PaperWidth = printer.Width();
        PaperHeight = printer.Height();
        const QSize px = printer.PrintableSizePx();
        // Printable pixels times twips per pixel: 4760 pixels at 600 dpi, 2.4 twips each, make
        // 11424 twips.
        PrintWidth = float(px.width() * printer.TwipsPerPixelX());
        PrintHeight = float(px.height() * printer.TwipsPerPixelY());
        return true;
    } catch (const vb::RuntimeError&) {
    }
    const int16_t code = printer.PaperSize();
    if (code == 24 || code == 25 || code == 26 || code == 256)
        return false;
    const CADSubModule::PaperRow* row = CADSubModule::FindPaperRow(code);
    // A code without a row keeps the sizes it has, in the form they came.
    if (!row || row->w <= 0 || row->h <= 0)
        return true;
    // The row is in inches or in millimetres. A sheet of 210 by 297 mm becomes 11906 by 16838
    // twips, and the swap below turns it for landscape.
    const double k = row->inches ? 1440.0 : 1440.0 / 25.4;
    PaperWidth = int32_t(vb::RoundEven(row->w * k));
    PaperHeight = int32_t(vb::RoundEven(row->h * k));
    if (printer.Orientation() == 2)
        std::swap(PaperWidth, PaperHeight);
    return true;
}

// Recomputes which storeys have rooms, their extents in plan millimetres and the size of their
// rectangles on paper. The top left corner of each rectangle stays, so a change of scale does not
// move a plan.
void PreviewVozurForm::RemakeHeimenRect()
{
    KaiExist = 0;
    for (int16_t n = 0; n < 3; ++n) {
        Rect32& e = KaiExtent[std::size_t(n)];
        // An inside-out box: the first room's minimum and maximum replace these values whatever
        // they are. A storey without rooms keeps the inverted box, so KaiExtent may be read only
        // where its KaiExist bit is set.
        e = {0x7FFFFFFF, 0x7FFFFFFF, int32_t(0x80000000), int32_t(0x80000000)};
        ForEachOnList(int16_t(n + 1), [&](int16_t i) {
            const DrawNode& d = gDrawNode[i];
            if (!IsKindOf(d, ObjKind::Room) || d.PointCount <= 0)
                return;
            KaiExist = int16_t(KaiExist | KaiBit[std::size_t(n)]);
            PlanPoint mn, mx;
            CommonETCModule::GetPointsBounds(d.Points, d.PointCount, mn, mx);
            e.x1 = std::min(e.x1, mn.x);
            e.y1 = std::min(e.y1, mn.y);
            e.x2 = std::max(e.x2, mx.x);
            e.y2 = std::max(e.y2, mx.y);
        });
        if (KaiExist & KaiBit[std::size_t(n)]) {
            Rect32& r = KaiRect[std::size_t(n)];
            const double k = double(gPlanScale) / 567.0;
            // For example, 7280 mm at 1/100: k is 1000 / 567, and 7280 / k = 4127.8, so the plan
            // is 4128 twips wide.
            r.x2 = int32_t(vb::RoundEven(double(e.x2 - e.x1) / k + r.x1));
            r.y2 = int32_t(vb::RoundEven(double(e.y2 - e.y1) / k + r.y1));
        }
    }
}

// Resizes the elevations after a change of scale, with their top left corners fixed. Without a
// model box the rectangles stay as they were.
void PreviewVozurForm::RemakeRitumenRect()
{
    int32_t minX, minH, minY, maxX, maxH, maxY;
    if (!PreviewRenderer::WidenedModelBox(minX, minH, minY, maxX, maxH, maxY))
        return;
    const double k = double(RitumenPaperScale) / 567.0;
    for (int16_t i = 0; i < 4; ++i) {
        int32_t w = 0, h = 0;
        PreviewRenderer::RitumenSize(minX, minY, maxX, maxY, minH, maxH, int16_t(i * 90), w, h);
        Rect32& r = ViewRect[std::size_t(i)];
        r.x2 = r.x1 + int32_t(vb::RoundEven(w / k));
        r.y2 = r.y1 + int32_t(vb::RoundEven(h / k));
    }
}

// Works in three steps: collect the shown items with all they cover, enter the placed ones as
// obstacles, then find a corner for each remaining one. An item placed here becomes an obstacle
// for the next, so plans go first, then views, then the area table.
void PreviewVozurForm::PlaceNewItems()
{
    if (PreviewMode == 3 || PreviewMode == 4)
        return;
    // A title stands under its item, two text heights down and one high.
    const auto titleDepth = [this](int16_t no, int16_t on) {
        // A point is 20 twips, so a 12-point title takes 3.6 * 20 * 12 = 864 twips. A title that
        // is switched off takes no room.
        return on ? int32_t(3.6 * 20 * Titles[std::size_t(no)].FontSize) : 0;
    };
    // What an item covers beyond its rectangle, in twips on each side.
    struct Reach {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    const auto box = [](const Rect32& r, const Reach& m) {
        // Minimum and maximum put the corners in order, so a reversed rectangle still gives a
        // proper box before the reach is added outwards.
        return CADModule::PageBox{std::min(r.x1, r.x2) - m.left, std::min(r.y1, r.y2) - m.top,
                                  std::max(r.x1, r.x2) + m.right, std::max(r.y1, r.y2) + m.bottom};
    };
    struct Item {
        // Pointers, because placing an item has to change the form's own rectangle and its placed
        // mask, not a copy. The bit selects the item within that mask.
        Rect32* rect;
        int16_t* placed;
        int16_t bit;
        Reach reach;
        CADModule::FillFrom from = CADModule::FillFrom::Top;
    };
    std::vector<Item> shown;
    for (int16_t k = 0; k < 3; ++k) {
        if (!(KaiShow & KaiBit[std::size_t(k)]) || !(KaiExist & KaiBit[std::size_t(k)]))
            continue;
        // The dimension chains round the rooms and the title under them, at
        // the plan's scale.
        const Rect32& e = KaiExtent[std::size_t(k)];
        PlanPoint mn, mx;
        double titleLine = 0;
        PlanReach(k, mn, mx, titleLine);
        const double kk = double(gPlanScale) / 567.0;
        // Plan millimetres to twips, rounded up so that nothing sticks out: 900 mm at 1/100 is
        // 510.3, taken as 511. A negative distance counts as 0 and does not shrink the item.
        const auto tw = [kk](double mm) { return int32_t(std::max(0.0, std::ceil(mm / kk))); };
        Reach m{tw(double(e.x1) - mn.x), tw(double(e.y1) - mn.y), tw(double(mx.x) - e.x2), tw(double(mx.y) - e.y2)};
        // The foot needs whichever reaches lower, the dimension chains or the title under its
        // line.
        m.bottom = std::max(m.bottom, tw(titleLine - e.y2) + titleDepth(k, gDispKai));
        shown.push_back({&KaiRect[std::size_t(k)], &KaiPlaced, KaiBit[std::size_t(k)], m});
    }
    int32_t minX, minH, minY, maxX, maxH, maxY;
    const bool model = PreviewRenderer::WidenedModelBox(minX, minH, minY, maxX, maxH, maxY);
    for (int16_t v = 0; v < 5; ++v) {
        const int16_t bit = ViewBit[std::size_t(v)];
        if (!(ViewShow & bit))
            continue;
        Rect32& r = ViewRect[std::size_t(v)];
        if (v < 4) {
            // An elevation takes its size from the model; without one it is
            // neither laid out nor drawn.
            if (!model)
                continue;
            // A placed elevation keeps its rectangle; only one still to be placed is measured,
            // from the side that the north angle gives.
            if (!(ViewPlaced & bit)) {
                int32_t w = 0, h = 0;
                PreviewRenderer::RitumenSize(minX, minY, maxX, maxY, minH, maxH, RitumenAngle(v, gNorthAngle), w, h);
                const double k = double(RitumenPaperScale) / 567.0;
                r.x2 = r.x1 + int32_t(vb::RoundEven(w / k));
                r.y2 = r.y1 + int32_t(vb::RoundEven(h / k));
            }
        }
        shown.push_back({&r, &ViewPlaced, bit, Reach{0, 0, 0, v < 4 ? titleDepth(int16_t(v + 3), gDispRitumen) : 0}});
    }

    // The area table goes inside the paper like the views; its size comes
    // from its rows and font, worked out before it is first drawn.
    if (MensekiShow && Picture1) {
        if (!MensekiPlaced) {
            // The canvas may still carry a plan's scale, and the table has to be measured in paper
            // twips. Its rectangle starts at the origin so that the far corner is the size, and
            // the picture's font is put back afterwards.
            RestorePageScale();
            const platform::StdFont font = Picture1->Font();
            MensekiRect = {0, 0, 0, 0};
            DrawMensekihyou(*Picture1, false);
            Picture1->setFont(font);
        }
        // At the foot of the page, beside the title block, as on a drawing
        // sheet: the large free area above stays whole for the views.
        shown.push_back({&MensekiRect, &MensekiPlaced, 1, Reach{}, CADModule::FillFrom::Bottom});
    }

    std::vector<CADModule::PageBox> taken;
    // With the frame switched off the part number is -1, so a frame part that is still loaded is
    // not looked up.
    const CADModule::PageBox room = CADModule::PageRoom(
        PrintWidth, PrintHeight, gYoushiwaku ? CADModule::FindPart(QStringLiteral("用紙枠")) : int16_t(-1), taken);
    // All placed items are entered before the first new one is fitted. In a single pass a new plan
    // could land on an elevation that comes later in the list.
    for (const Item& i : shown)
        if (*i.placed & i.bit)
            taken.push_back(box(*i.rect, i.reach));
    bool full = false;
    for (const Item& i : shown) {
        if (*i.placed & i.bit)
            continue;
        Rect32& r = *i.rect;
        const CADModule::PageBox b = box(r, i.reach);
        if (b.x2 <= b.x1 || b.y2 <= b.y1)
            continue;   // no size yet: placed once it has one
        PlanPoint at;
        // The corner is used even when the search fails. The item then gets its place and its
        // placed bit all the same, so it is not searched for again at the next call.
        if (!CADModule::FindFreeCorner(b.x2 - b.x1, b.y2 - b.y1, room, taken, at, CADModule::kViewGap, i.from))
            full = true;
        // The covered box goes to the corner found, not the bare rectangle. With 300 twips of
        // reach on the left and a rectangle at 0, the box starts at -300; a corner at 500 shifts
        // it by 800, and the rectangle starts at 800.
        const int32_t dx = at.x - b.x1, dy = at.y - b.y1;
        r = {r.x1 + dx, r.y1 + dy, r.x2 + dx, r.y2 + dy};
        *i.placed = int16_t(*i.placed | i.bit);
        taken.push_back(box(r, i.reach));
    }
    if (full)
        PageFullNoticePending = true;
}

// ---- toolbar ----

void PreviewVozurForm::OnToolbar1ButtonClick(platform::ToolbarButton& button)
{
    const QString key = button.Key();
    int16_t rebuild = 0;
    if (key == QLatin1String("kZoomUp")) {
        // A smaller Bairitu shows the page larger. The limit is tested before the step, so the
        // last step passes it: from 1 it goes 0.83, 0.69, 0.58, 0.48 and stops there.
        if (Bairitu > 0.5f)
            Bairitu = Bairitu / 1.2f;
    } else if (key == QLatin1String("kZoomDown")) {
        if (Bairitu < 10.0f)
            Bairitu = Bairitu * 1.2f;
    } else if (key == QLatin1String("k1F") || key == QLatin1String("k2F") || key == QLatin1String("k3F")) {
        // The digit in the key gives the index: "k2F" flips KaiBit[1].
        KaiShow = int16_t(KaiShow ^ KaiBit[std::size_t(key[1].digitValue() - 1)]);
    } else if (key.size() == 2 && QStringLiteral("SWNE").contains(key[1])) {
        // The letter's position in "SWNE" is the view index, so this order must match ViewRect,
        // ViewBit and the titles: "kW" gives 1.
        const int v = QStringLiteral("SWNE").indexOf(key[1]);
        ViewShow = int16_t(ViewShow ^ ViewBit[std::size_t(v)]);
    } else if (key == QLatin1String("kPers")) {
        ViewShow = int16_t(ViewShow ^ ViewBit[4]);
    } else if (key == QLatin1String("kMenseki")) {
        MensekiShow = int16_t(MensekiShow ^ 1);
    } else if (key == QLatin1String("kOption")) {
        ShowOptionDialog();
    } else if (key == QLatin1String("kSettei")) {
        // Keeps the printer object on the chosen printer and settings when the system's default
        // printer changes.
        platform::CurrentPrinter().setTrackDefault(false);
        rebuild = NTPrintModule::ShowPageSetupDialog(this) ? -1 : 0;
        GetPaperSize();
    } else if (key == QLatin1String("kInsatu")) {
        const bool list = PreviewMode == 3 || PreviewMode == 4;
        int16_t from = 1, to = pageCount_;
        bool ok = true;
        if (list) {
            platform::CurrentPrinter().setTrackDefault(false);
            ok = NTPrintModule::ShowPrintDialog(this, 0x100006, from, to, -1);
            GetPaperSize();
        }
        // Another printer can mean another paper, so the lists and the frame are rebuilt for it
        // before anything is printed.
        if (platform::CurrentPrinter().DeviceName() != PrinterDriver)
            SetCurState(-1);
        // The sheet is a single page and has no page range; only the lists print the range set in
        // the dialog.
        if (!list) {
            int16_t a = 0, b = 0;
            PrintAll(a, b);
        } else if (ok && pageCount_ > 0) {
            PrintAll(from, to);
        }
    }
    SetCurState(rebuild);
}

// ---- mouse ----

int32_t PreviewVozurForm::SnapDragX(int32_t v) const
{
    // Snaps to the nearest step while the grid is shown: with a step of 516, 1300 is 2.52 steps
    // and becomes 1548. Otherwise the value passes unchanged.
    if (gYoushiGridDisp && GridSnap && SnapStepX > 0)
        return int32_t(vb::RoundEven(double(v) / SnapStepX)) * SnapStepX;
    return v;
}

int32_t PreviewVozurForm::SnapDragY(int32_t v) const
{
    if (gYoushiGridDisp && GridSnap && SnapStepY > 0)
        return int32_t(vb::RoundEven(double(v) / SnapStepY)) * SnapStepY;
    return v;
}

// Picks the item under the pointer and starts the drag with an outline. The area table is tested
// first, then the plans from the third storey down, then the views; the first hit wins.
void PreviewVozurForm::OnPicture1MouseDown(int button, int shift, double fx, double fy)
{
    (void)shift;
    if (PreviewMode == 4)
        return;
    // Tab indexes start at 1. In this list mode only the first page can be dragged on.
    if (PreviewMode == 3 && TabStrip1->SelectedItem() && TabStrip1->SelectedItem()->Index() > 1)
        return;
    if (button != 1 && button != 2)
        return;
    // Cleared on each press that gets this far, so a double click on empty paper does not act on
    // the item picked before.
    PickedKai = PickedView = PickedMenseki = -1;
    const int32_t x = int32_t(vb::RoundEven(fx)), y = int32_t(vb::RoundEven(fy));
    Rect32* picked = nullptr;
    if (MensekiShow && contains(MensekiRect, x, y) && button == 1) {
        PickedMenseki = 1;
        picked = &MensekiRect;
    }
    for (int16_t k = 2; !picked && k >= 0; --k)
        if ((KaiShow & KaiBit[std::size_t(k)]) && (KaiExist & KaiBit[std::size_t(k)])
            && contains(KaiRect[std::size_t(k)], x, y)) {
            // A right click just records the plan for the menu item and starts no drag.
            PickedKai = k;
            if (button == 2)
                return;
            picked = &KaiRect[std::size_t(k)];
        }
    for (int16_t v = 0; !picked && v < 5 && button == 1; ++v)
        if ((ViewShow & ViewBit[std::size_t(v)]) && contains(ViewRect[std::size_t(v)], x, y)) {
            PickedView = v;
            picked = &ViewRect[std::size_t(v)];
        }
    if (!picked)
        return;
    // The distance from the pointer to the item's corner. With the corner at 1000 and a press at
    // 1200 it is -200, so a pointer at 1500 puts the corner at 1300.
    DragOffsetX = float(picked->x1 - x);
    DragOffsetY = float(picked->y1 - y);
    platform::OverlayShape& s = Picture1->Shape(QStringLiteral("Shape1"));
    s.BorderStyle = 3;
    s.Left = picked->x1;
    s.Top = picked->y1;
    s.Width = picked->x2 - picked->x1;
    s.Height = picked->y2 - picked->y1;
    s.Visible = true;
    Picture1->Refresh();
}

bool PreviewVozurForm::DragShown()
{
    // The visible outline is the drag state itself; there is no other flag. It is looked for by
    // name first, since no press may have made it yet.
    return Picture1->hasOverlay(QStringLiteral("Shape1"), 0) && Picture1->Shape(QStringLiteral("Shape1")).Visible;
}

// Only the outline follows the pointer. The item's rectangle changes on release, which spares a
// redraw of the page at each movement.
void PreviewVozurForm::OnPicture1MouseMove(int button, int shift, double x, double y)
{
    (void)button;
    (void)shift;
    if (!DragShown())
        return;
    platform::OverlayShape& s = Picture1->Shape(QStringLiteral("Shape1"));
    s.Left = SnapDragX(int32_t(vb::RoundEven(DragOffsetX + x)));
    s.Top = SnapDragY(int32_t(vb::RoundEven(DragOffsetY + y)));
    Picture1->Refresh();
}

void PreviewVozurForm::OnPicture1MouseUp(int button, int shift, double x, double y)
{
    (void)shift;
    if (button != 1 || !DragShown())
        return;
    Picture1->Shape(QStringLiteral("Shape1")).Visible = false;
    Rect32* r = PickedMenseki == 1 ? &MensekiRect
                : PickedKai >= 0   ? &KaiRect[std::size_t(PickedKai)]
                : PickedView >= 0  ? &ViewRect[std::size_t(PickedView)]
                                   : nullptr;
    // A dragged item counts as placed, so PlaceNewItems leaves it where the user put it.
    if (PickedKai >= 0)
        KaiPlaced = int16_t(KaiPlaced | KaiBit[std::size_t(PickedKai)]);
    else if (PickedView >= 0)
        ViewPlaced = int16_t(ViewPlaced | ViewBit[std::size_t(PickedView)]);
    if (r) {
        // The new corner is snapped, not the distance moved, and both corners shift by the same
        // amount, which keeps the size. A click without movement can therefore shift an item: with
        // a step of 516, a corner at 1000 goes to 1032.
        const int32_t dx = SnapDragX(int32_t(vb::RoundEven(DragOffsetX + x))) - r->x1;
        const int32_t dy = SnapDragY(int32_t(vb::RoundEven(DragOffsetY + y))) - r->y1;
        r->x1 += dx;
        r->x2 += dx;
        r->y1 += dy;
        r->y2 += dy;
    }
    DrawAll();
}

// The item picked by the preceding press chooses the dialog's tab. The perspective has none, and
// empty paper opens the general tab except in the list modes.
void PreviewVozurForm::OnPicture1DblClick()
{
    if (PickedMenseki == 1)
        optionTab_ = 2;
    else if (PickedKai >= 0)
        optionTab_ = 0;
    else if (PickedView >= 0 && PickedView < 4)
        optionTab_ = 1;
    else if (PickedView == 4)
        return;
    else if (PreviewMode == 3 || PreviewMode == 4)
        return;
    else
        optionTab_ = 3;
    ShowOptionDialog();
}

void PreviewVozurForm::OnTabStrip1Click() { DrawAll(); }

void PreviewVozurForm::OnMnuAdjustPosClick()
{
    if (PickedKai < 0)
        return;
    PreviewSetForm& f = PreviewSetForm::instance();
    f.SetText(QString::number(PickedKai + 1) + QStringLiteral("F"));
    platform::StdFont font;
    font.Name = Titles[std::size_t(PickedKai)].FontName;
    font.Size = Titles[std::size_t(PickedKai)].FontSize;
    f.SetFontStyle(font);
    f.showModal();
    PreviewSetForm::unload();
}

// ---- options ----

void PreviewVozurForm::ShowOptionDialog()
{
    PreviewOptionForm& f = PreviewOptionForm::instance();
    switch (optionTab_) {
    case 0: f.ShowHeimen(); break;
    case 1: f.ShowRitumen(); break;
    case 2: f.ShowMenseki(); break;
    case 3: f.ShowGaiyou(); break;
    default: break;
    }
    // Reset at once, so that a later call from the toolbar does not open on the tab of an old
    // double click.
    optionTab_ = -1;
    f.SetHeimenFlag(gDispKai);
    // One title speaks for its group: title 0 for the three plans and title 3 for the four
    // elevations. On OK the chosen font is written back to the whole group.
    f.SetHeimenFontStyle(Titles[0].FontName, Titles[0].FontSize);
    f.SetYanesenFlag(gYanesen);
    f.SetSunpouFlag(gDispSunpou);
    f.SetRitumenFlag(gDispRitumen);
    f.SetRitumenFontStyle(Titles[3].FontName, Titles[3].FontSize);
    f.SetMensekiFontStyle(Titles[7].FontName, Titles[7].FontSize);
    f.SetHeiSyukusyaku(gHeimenSyukusyaku);
    f.SetRitSyukusyaku(gRitumenSyukusyaku);
    f.SetDir(gNorthAngle);
    f.SetYousiwakuFlag(gYoushiwaku);
    f.SetGridDisp(gYoushiGridDisp);
    f.showModal();
    // The values must be read before the unload below, because they live in the dialog. After a
    // cancel none of them is taken over.
    if (f.GetOK()) {
        gDispKai = f.GetHeimenFlag();
        gYanesen = f.GetYanesenFlag();
        gDispSunpou = f.GetSunpouFlag();
        gDispRitumen = f.GetRitumenFlag();
        gYoushiwaku = f.GetYousiwakuFlag();
        gYoushiGridDisp = f.GetGridDisp();
        QString name;
        int16_t size = 0;
        f.GetHeimenFontStyle(name, size);
        for (int i = 0; i <= 2; ++i) {
            Titles[std::size_t(i)].FontName = name;
            Titles[std::size_t(i)].FontSize = size;
        }
        f.GetRitumenFontStyle(name, size);
        for (int i = 3; i <= 6; ++i) {
            Titles[std::size_t(i)].FontName = name;
            Titles[std::size_t(i)].FontSize = size;
        }
        f.GetMensekiFontStyle(name, size);
        Titles[7].FontName = name;
        Titles[7].FontSize = size;
        if (f.GetDir() != gNorthAngle) {
            // A new north angle turns the elevations to other sides of the model, so their four
            // cached bits go. The perspective does not depend on it and keeps its bit.
            ViewCached = int16_t(ViewCached & ~(ViewBit[0] | ViewBit[1] | ViewBit[2] | ViewBit[3]));
            gNorthAngle = f.GetDir();
        }
        const int16_t hs = f.GetHeiSyukusyaku();
        if (hs != gHeimenSyukusyaku) {
            gHeimenSyukusyaku = hs;
            // Set before RemakeHeimenRect, which reads it to size the plans.
            gPlanScale = int32_t(hs) * 10;
            RemakeHeimenRect();
        }
        const int16_t rs = f.GetRitSyukusyaku();
        if (rs != gRitumenSyukusyaku) {
            gRitumenSyukusyaku = rs;
            RitumenPaperScale = int16_t(int32_t(rs) * 10);
            RemakeRitumenRect();
        }
    }
    PreviewOptionForm::unload();
}

// ---- Esc and the wait panel ----

void PreviewVozurForm::OnFormKeyDown(int& keyCode, int shift)
{
    (void)shift;
    // Handles Esc (27) and ignores a second press while the first abort is under way. Nothing is
    // stopped here directly: the flag makes the job's next WaitSetValue throw.
    if (keyCode != 27 || AbortFlag)
        return;
    PreviewRenderer::RequestAbort();
    AbortFlag = -1;
    WaitMessage(QStringLiteral("中止しています．．．"));
    PreviewRenderer::RequestAbort();
    // Lets the panel paint its new text before the job goes on.
    QCoreApplication::processEvents();
}

void PreviewVozurForm::AbortPrint()
{
    AbortFlag = -1;
    WaitMessage(QStringLiteral("中止しています．．．"));
    PreviewRenderer::RequestAbort();
    QCoreApplication::processEvents();
}

void PreviewVozurForm::WaitMessage(const QString& text) { SSPanel3->setCaption(text); }

void PreviewVozurForm::WaitShow()
{
    Toolbar1->setEnabled(false);
    Picture1->setEnabled(false);
    // An abort left over from the previous job would otherwise end this one at its first step.
    AbortFlag = 0;
    WaitPanel->show();
    SSPanel4->setFloodPercent(0);
    // The job keeps processing events, so without this the user could start a second action in the
    // middle of it.
    setEnabled(false);
    WaitPanel->Move((ScaleWidth() - WaitPanel->Width()) / 2, (ScaleHeight() - WaitPanel->Height()) / 2);
    WaitPanel->raise();
    // The check keeps a repeated WaitShow from installing a second filter, which WaitHide would
    // not remove.
    if (!escFilter_) {
        escFilter_ = new EscFilter(this);
        qApp->installEventFilter(escFilter_);
    }
    QCoreApplication::processEvents();
}

// Undoes WaitShow and has to be reached after an aborted job too, since the error thrown by
// WaitSetValue leaves the window disabled.
void PreviewVozurForm::WaitHide()
{
    if (escFilter_) {
        qApp->removeEventFilter(escFilter_);
        delete escFilter_;
        escFilter_ = nullptr;
    }
    WaitPanel->hide();
    setEnabled(true);
    Picture1->setEnabled(true);
    Toolbar1->setEnabled(true);
}

void PreviewVozurForm::WaitMax(int16_t steps) { WaitSteps = steps; }

void PreviewVozurForm::WaitSetValue(int16_t value)
{
    // A step count of 0 or less counts as 1, so the division below is valid.
    const int steps = WaitSteps > 0 ? WaitSteps : 1;
    // Rounded down: step 3 of 8 is 37.5 and shows 37 percent.
    SSPanel4->setFloodPercent(int(std::floor(double(value) / steps * 100.0)));
    // The error unwinds the job from within its loop. The flag is tested before the events are
    // processed, so an Esc taken in by the call below takes effect at the next step.
    if (AbortFlag)
        throw vb::RuntimeError(kAbortError);
    QCoreApplication::processEvents();
}
