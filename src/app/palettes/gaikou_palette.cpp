/*
 * Runs the tool palette of the site drawing, where a toolbar picks the tool, two rows hold ground
 * level and height, and a list offers part or symbol files. The shared state is mode_: toolbar
 * clicks and SetMode set it, while resizing, file clicks and edits of the ground level read it to
 * choose what they do. Tools and files go out as commands to the plan window if there is one. A
 * command may end this palette, so a handler that goes on afterwards first compares existing()
 * with this.
 */
#include "app/palettes/gaikou_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <QColor>

#include "program/program_globals.h"
#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/shikichi_module.h"
#include "plan/draw/hatch.h"
#include "plan/draw/plan_draw_palette.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "platform/io/user_data.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/filelists.h"
#include "platform/ui/threed.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

using platform::ToolbarButton;

namespace {
constexpr int kToolWidth = 1950;     // width a tool gives, twips
constexpr int kWideWidth = 2100;     // width of the select, box and polygon layouts
constexpr int kToolbarPx = 28;
constexpr int kRowPx = 21;
// The toolbar takes 28 and the ground-level row 21, which leaves 33 pixels for the height row.
constexpr int kHeightLayoutPx = 82;  // toolbar, ground-level row and height row
constexpr int16_t kSiteList = 11;
const QString kPartFolder = QStringLiteral("外構部品");
const QString kSymbolFolder = QStringLiteral("シンボル");
const QString kPartPattern = QStringLiteral("*.qs3;*.tdd");

int px(int twips) { return twips / platform::kTwipsPerPixel; }

// The box as a 32-bit whole number; nothing when it does not convert.
std::optional<int32_t> toLong(const QString& text)
{
    const QString t = text.trimmed();
    if (!vb::IsNumeric(t))
        return std::nullopt;
    // Text can be numeric and still not fit 32 bits; CLng then throws and the result is empty.
    try {
        return vb::CLng(t);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

// Text that is no number or lies outside 16 bits reads as 0, not as the nearest limit: 40000 gives
// 0.
int16_t toInteger16(const QString& text)
{
    const std::optional<int32_t> v = toLong(text);
    if (!v || *v < -32768 || *v > 32767)
        return 0;
    return int16_t(*v);
}

// Stricter than toInteger16: a fraction or a value out of range gives nothing, so a caller can
// tell a bad entry from a real 0. For example 12 gives 12, but 12.5 gives nothing.
std::optional<int16_t> wholeInteger16(const QString& text)
{
    const QString t = text.trimmed();
    if (!vb::IsNumeric(t))
        return std::nullopt;
    const double v = vb::Val(t);
    if (v != std::floor(v) || v < -32768 || v > 32767)
        return std::nullopt;
    return int16_t(v);
}

// Red sits in the lowest byte: 0x00A8E0C5 is red 197, green 224, blue 168. toColorRef packs the
// bytes in the same order, so a colour survives the round trip.
QColor fromColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
uint32_t toColorRef(const QColor& c) { return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16; }
} // namespace

// Creates the controls with a first layout; OnPaletteLoad later sets the starting mode and adds
// three more toolbar entries.
GaikouSelectForm::GaikouSelectForm() : PaletteInstance(Traits{false, false})
{
    setCaption(QStringLiteral("外構"));
    Toolbar1 = new platform::Toolbar(this);
    struct B {
        const char* key;
        const char* caption;
        const char* tip;
        int style;
    };
    // OnToolbar1ButtonClick and OnPaletteLoad find buttons by these key texts, so a renamed key
    // must change there too.
    static const B buttons[] = {{"kSelect", "選択", "選択", platform::tbrButtonGroup},
                                {"kInput", "部品", "", platform::tbrButtonGroup},
                                {"kBox", "四角", "", platform::tbrButtonGroup},
                                {"kPolygon", "多角", "", platform::tbrButtonGroup},
                                {"kHoui", "記号", "", platform::tbrButtonGroup},
                                {"kSansya", "敷地", "", platform::tbrDefault},
                                {"kPreview", "プレビュー", "敷地プレビュー", platform::tbrDefault}};
    for (const B& b : buttons)
        Toolbar1->AddButton(QString::fromUtf8(b.key), QString::fromUtf8(b.caption), b.style)
            .setToolTipText(QString::fromUtf8(b.tip));
    UseToolIcons(*Toolbar1);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar1->setGeometry(0, 0, px(kWideWidth), kToolbarPx);

    SSPanel2 = new platform::SSPanel(this);
    SSPanel2->setGeometry(0, kToolbarPx, px(kWideWidth), kRowPx);
    Label1 = new platform::Label(SSPanel2, QStringLiteral("GL+"));
    Label1->setStyleSheet(QStringLiteral("color: white; background: #000080;"));
    Label1->setGeometry(2, 2, 40, kRowPx - 4);
    Text1 = new platform::TextBox(SSPanel2);
    Text1->setAlignment(platform::vbRightJustify);
    Text1->setGeometry(44, 1, px(kWideWidth) - 50, kRowPx - 2);
    Text1->setText(QStringLiteral("0"));
    // Attached after the first text is set, so that filling in the 0 cannot reach OnText1Change,
    // which reads the File1 that is created further down.
    Text1->Change = [this] { OnText1Change(); };
    // Enter is swallowed, while space and the other control keys pass through untouched.
    Text1->KeyPress = [this](int& key) {
        if (key == 13) {
            key = 0;
        } else if (key <= 32) {
        } else if (key == '-') {
            // A minus flips the sign of the whole value wherever the cursor stands: 150 becomes
            // -150, and a second minus brings 150 back. INT32_MIN has no positive counterpart in
            // 32 bits and is left as it is.
            if (const std::optional<int32_t> v = toLong(Text1->Text()); v && *v != INT32_MIN)
                Text1->setText(QString::number(-*v));
            key = 0;
        } else if (!CommonETCModule::IsDigitKey(int16_t(key))) {
            vb::Beep();
            key = 0;
        }
    };

    SSPanel3 = new platform::SSPanel(this);
    // As high as the height layout leaves it; the extras below are hidden.
    SSPanel3->setGeometry(0, kToolbarPx + kRowPx, px(kWideWidth), kHeightLayoutPx - kToolbarPx - kRowPx);
    Label2 = new platform::Label(SSPanel3, QStringLiteral("高さ"));
    Label2->setStyleSheet(QStringLiteral("color: white; background: #000080;"));
    Label2->setGeometry(2, 4, 40, kRowPx - 4);
    Text2 = new platform::TextBox(SSPanel3);
    Text2->setAlignment(platform::vbRightJustify);
    Text2->setGeometry(44, 3, px(kWideWidth) - 50, kRowPx - 2);
    Text2->setText(QStringLiteral("100"));
    Text2->KeyPress = [](int& key) {
        int16_t k = int16_t(key);
        CommonVozurModule::NumericKeyFilter(k);
        key = k;
    };
    // Both go into 16-bit fields of the site objects and parts.
    for (platform::TextBox* t : {Text1, Text2})
        platform::GuardNumberBox(*t, {{-32768, 32767}, {}, {}});
    SSRibbon1 = new platform::SSRibbon(SSPanel3);
    SSRibbon1->setToolTip(QStringLiteral("カラー"));
    SSRibbon1->setBackColor(fromColorRef(0x00A8E0C5));
    SSRibbon1->setGeometry(2, 36, 26, 26);
    SSRibbon1->Click = [this](int value) { OnSSRibbon1Click(value); };
    Label7 = new platform::Label(SSPanel3, QStringLiteral("勾配"));
    Label7->setGeometry(32, 40, 40, 18);
    Label7->hide();
    Text5 = new platform::TextBox(SSPanel3);
    Text5->setGeometry(74, 38, 60, 20);
    Text5->hide();

    SSPanel4 = new platform::SSPanel(this);
    SSPanel4->setGeometry(px(kWideWidth) - 34, kToolbarPx + kRowPx + 2, 30, 30);
    Picture1 = new platform::PictureBox(SSPanel4);
    Picture1->setToolTip(QStringLiteral("カラー・ハッチング"));
    Picture1->setGeometry(2, 2, 26, 26);

    File1 = new platform::FileListBox(this);
    File1->setPattern(kPartPattern);
    File1->Click = [this] { OnFile1Click(); };
    File1->hide();
    resize(px(kToolWidth), kHeightLayoutPx);
}

int GaikouSelectForm::toolbarPx() const { return Toolbar1->height(); }
int GaikouSelectForm::rowPx() const { return SSPanel2->height(); }

void GaikouSelectForm::OnPaletteLoad()
{
    // With mode_ at 2, the box click made below also saves the list size before it switches to
    // mode 3, so listW_ and listH_ start out with the size the palette has here.
    mode_ = 2;
    listW_ = listH_ = 0;
    lastEntry_ = 0;
    lineColour_ = 0;
    hatchStyle_ = 0;
    int canvasPx = 0;
    if (VozurForm* f = VozurForm::existing(); f && f->mainCanvas)
        canvasPx = f->mainCanvas->height();
    placeAtCanvasCorner(Width(), platform::pixelsToTwips(canvasPx));
    saveListSize();
    SSPanel4->hide();
    SSRibbon1->hide();
    ToolbarButton& input = Toolbar1->Buttons(QStringLiteral("kInput"));
    input.setVisible(false);
    input.setEnabled(false);
    ToolbarButton& box = Toolbar1->Buttons(QStringLiteral("kBox"));
    box.setValue(platform::tbrPressed);
    OnToolbar1ButtonClick(box);
    setCaption(QStringLiteral("敷地"));
    // The three inserts depend on their order. With after at 6, the separator goes in at 6,
    // kKaiten then takes 6 and pushes it to 7, and kFile lands behind it at 8.
    const int after = Toolbar1->Buttons(QStringLiteral("kHoui")).Index() + 1;
    Toolbar1->AddButton(QStringLiteral("kSepFile"), QString(), platform::tbrSeparator, after);
    Toolbar1->AddButton(QStringLiteral("kKaiten"), QStringLiteral("回転"), platform::tbrButtonGroup, after)
        .setToolTipText(QStringLiteral("敷地回転"));
    // The site file import sits after the separator that closes the tools.
    Toolbar1->AddButton(QStringLiteral("kFile"), QStringLiteral("読込"), platform::tbrDefault, after + 2)
        .setToolTipText(QStringLiteral("敷地ファイル読込"));
    // Repeated because the buttons just added did not exist when the constructor assigned the
    // icons.
    UseToolIcons(*Toolbar1);
    setWidthTwips(kToolWidth);
    Picture1->setBackColor(platform::COLORREF(GetSiteColour()));
}

// Keeps the size of the file-list layout, which kInput and SetMode bring back. Callers save only
// while mode_ is 2, as the size of a tool layout would otherwise replace it.
void GaikouSelectForm::saveListSize()
{
    listW_ = Width();
    listH_ = Height();
}

int GaikouSelectForm::atLeastTools(int twips) const
{
    // The tools stay whole: where they need more than the design's width, the
    // palette takes what they need.
    const int frame = frameGeometry().width() - width();
    return std::max(twips, platform::pixelsToTwips(Toolbar1->sizeHint().width() + frame));
}

void GaikouSelectForm::layoutRows()
{
    const int w = width();
    Toolbar1->resize(w, kToolbarPx);
    SSPanel2->resize(w, SSPanel2->height());
    SSPanel3->resize(w, SSPanel3->height());
    // The boxes start at 44, so a width of w - 50 leaves 6 pixels at the right; the lower bound of
    // 0 keeps a very narrow window from giving a negative width.
    Text1->resize(std::max(0, w - 50), Text1->height());
    Text2->resize(std::max(0, w - 50), Text2->height());
    SSPanel4->move(w - 34, SSPanel4->y());
}

void GaikouSelectForm::setWidthTwips(int twips)
{
    setWidth(atLeastTools(twips));
    // A window system that keeps the size gets the resize rule all the same.
    OnFormResize();
}

void GaikouSelectForm::layoutFileList()
{
    // The list begins at the same height as SSPanel3, which is why the part tool and the box tools
    // show one of them and hide the other.
    const int top = Toolbar1->y() + toolbarPx() + rowPx();
    const int w = std::max(0, (Width() - 135) / platform::kTwipsPerPixel);
    File1->setGeometry(File1->x(), top, w, std::max(0, height() - toolbarPx() - rowPx()));
}

void GaikouSelectForm::OnFormResize()
{
    layoutRows();
    layoutFileList();
    // The size changes below can call this handler again. The nested call still lays out rows and
    // list but does not correct the size a second time.
    if (resizing_)
        return;
    resizing_ = true;
    // In these modes the size is fixed: 28 pixels high in mode 1, 82 in modes 3 and 4, and as wide
    // as kWideWidth or the toolbar needs. A request for the narrower kToolWidth therefore ends at
    // that width too. In the other modes the size is left as it is.
    if (mode_ == 1 || mode_ == 3 || mode_ == 4) {
        const int h = mode_ == 1 ? kToolbarPx : kHeightLayoutPx;
        const int wide = atLeastTools(kWideWidth);
        if (Width() != wide)
            setWidth(wide);
        if (height() != h)
            setClientSizePixels(width(), h);
        layoutFileList();
    }
    resizing_ = false;
}

// Takes client pixels, unlike setWidthTwips.
void GaikouSelectForm::SetFormHeight(float h)
{
    setClientSizePixels(width(), int(std::lround(h)));
}

void GaikouSelectForm::pointFileList(const QString& folder, const QString& pattern)
{
    File1->setPattern(pattern);
    try {
        File1->setPath(gDataFolder + QLatin1Char('/') + folder);
        // What the user saved into the user's copy of the folder joins the
        // list; the placed part is read from there first.
        File1->setAlsoListed(platform::userDataFolderPath() + QLatin1Char('/') + folder);
    } catch (const vb::RuntimeError&) {
        // A missing folder lists nothing.
        File1->clear();
    }
}

void GaikouSelectForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    const QString key = button.Key();
    if (key == QLatin1String("kSelect") || key == QLatin1String("kKaiten")) {
        // mode_ still names the layout being left, so the list size has to be saved before the
        // next line changes it.
        if (mode_ == 2)
            saveListSize();
        mode_ = 1;
        setWidthTwips(kToolWidth);
        SetFormHeight(kToolbarPx);
        if (f) {
            if (key == QLatin1String("kSelect"))
                f->CmdGaikouSelect();
            else
                f->CmdShikichiKaiten();
        }
    } else if (key == QLatin1String("kInput")) {
        pointFileList(kPartFolder, kPartPattern);
        mode_ = 2;
        File1->show();
        SSPanel3->hide();
        Move(Left(), Top(), listW_, listH_);
        layoutFileList();
        // Goes back to the entry used last if the list still reaches that far. When it is already
        // the current one, the handler is called directly, since no change of index would raise a
        // click.
        if (lastEntry_ >= 0 && lastEntry_ < File1->ListCount()) {
            if (File1->ListIndex() == lastEntry_)
                OnFile1Click();
            else
                File1->setListIndex(lastEntry_);
        }
        if (f)
            f->CmdGaikouInput();
        // Hands the selected part over once more now that the input command has started, provided
        // the palette is still there.
        if (existing() == this)
            OnFile1Click();
    } else if (key == QLatin1String("kBox") || key == QLatin1String("kPolygon")) {
        if (mode_ == 2)
            saveListSize();
        const bool box = key == QLatin1String("kBox");
        mode_ = box ? 3 : 4;
        setWidthTwips(kToolWidth);
        SetFormHeight(kHeightLayoutPx);
        File1->hide();
        SSPanel3->show();
        if (f) {
            if (box)
                f->CmdGaikouBoxInput();
            else
                f->CmdGaikouPolyInput();
        }
        if (existing() == this) {
            Text1->setEnabled(true);
            Text1->setBackColor(palette().color(QPalette::Base));
        }
    } else if (key == QLatin1String("kFile")) {
        ImportSiteFile();
    } else if (key == QLatin1String("kHoui")) {
        // Set before a file is selected, because OnFile1Click must already see mode 6 to send a
        // symbol and not a part.
        mode_ = 6;
        pointFileList(kSymbolFolder, QStringLiteral("*.qsp"));
        // No symbol file: nothing to place.
        if (File1->ListCount() > 0) {
            if (File1->ListIndex() == 0)
                OnFile1Click();
            else
                File1->setListIndex(0);
        }
    }
}

void GaikouSelectForm::ImportSiteFile()
{
    platform::CommonDialog dlg;
    dlg.Filter = QStringLiteral("敷地ファイル(*.qsn)|*.qsn");
    dlg.Flags = platform::OFN_PATHMUSTEXIST | platform::OFN_FILEMUSTEXIST | platform::OFN_EXPLORER
                | platform::OFN_LONGNAMES;
    // With this set, Cancel arrives as a vb::RuntimeError and ends in the catch below.
    dlg.CancelError = true;
    try {
        if (dlg.ShowOpen())
            // A file that cannot be read has been reported by the import.
            modShikichi::ImportShikichiXml(dlg.FileName);
    } catch (const vb::RuntimeError&) {
        // Cancelled: nothing to import.
    }
    // Chosen or not, the palette goes on with the selection of the site.
    if (existing() != this)
        return;
    ToolbarButton& select = Toolbar1->Buttons(QStringLiteral("kSelect"));
    select.setValue(platform::tbrPressed);
    OnToolbar1ButtonClick(select);
}

// An empty box or one without a valid number counts as ground level 0.
int32_t GaikouSelectForm::readGL() const { return toLong(Text1->Text()).value_or(0); }

// The mode decides what a chosen file does: in modes 1 and 5 it replaces the selected parts, in
// mode 6 it is placed as a symbol, and otherwise it becomes the part to place. The row is
// remembered in every case and is the one kInput returns to.
void GaikouSelectForm::OnFile1Click()
{
    const int index = File1->ListIndex();
    if (index < 0)
        return;
    lastEntry_ = int16_t(index);
    const int32_t gl = readGL();
    const QString name = File1->List(index);
    VozurForm* f = VozurForm::existing();
    if (mode_ == 1 || mode_ == 5) {
        ReplaceSelectedParts(kPartFolder + QLatin1Char('\\') + name, gl);
    } else if (mode_ == 6) {
        if (f)
            f->CmdInputSymbol(name, 0, 0, 0);
    } else if (f) {
        int32_t h = 0;
        f->Set3DBihinChange(kPartFolder + QLatin1Char('\\') + name, gl, h);
    }
}

void GaikouSelectForm::OnText1Change()
{
    // A changed level is sent on at once only while a part is being placed, together with the file
    // already chosen.
    const int index = File1->ListIndex();
    if (index < 0 || mode_ != 2)
        return;
    if (VozurForm* f = VozurForm::existing()) {
        int32_t h = 0;
        f->Set3DBihinChange(kPartFolder + QLatin1Char('\\') + File1->List(index), readGL(), h);
    }
}

// Puts new nodes with the part fname at the points of the selected parts, then deletes the old
// ones. If the model's bounds cannot be had, nothing is changed.
void GaikouSelectForm::ReplaceSelectedParts(const QString& fname, int32_t base)
{
    std::array<int32_t, 3> mn{}, mx{};
    if (!BihinModule::GetBihinModelBound(fname, mn, mx))
        return;
    BuhinRec proto;
    proto.PartName = fname;
    proto.SheetPart = -1;
    // Bounds 0 and 2 lie in the plan, bound 1 is the height. A model from -500 to 500, 0 to 900
    // and -300 to 300 gives Point1 (-500, -300), Point2 (500, 300), Point3 (0, 900) and a height
    // of 900. The height is subtracted in 64 bits, as the difference of two extreme 32-bit values
    // would overflow.
    proto.Point1 = PlanPoint{mn[0], mn[2]};
    proto.Point2 = PlanPoint{mx[0], mx[2]};
    proto.Point3 = PlanPoint{mn[1], mx[1]};
    BuhinField::BaseHeight(proto) = base;
    // The part's own height, as a placement stores it.
    BuhinField::SetHeight(proto) = int32_t(std::clamp<int64_t>(int64_t(mx[1]) - mn[1], INT32_MIN, INT32_MAX));
    BuhinField::PlaceFlag(proto) = -1;
    proto.SheetId = -1;
    proto.EstimateFlag = 0;

    // Gathered before anything is changed, since the loops below add nodes to the same list and
    // alter the selection.
    std::vector<int16_t> replaced;
    for (int16_t n : SelectedNodesOf(kSiteList))
        if ((gDrawNode[n].Kind & KindFlag::TestMask) == ObjKind::Buhin)
            replaced.push_back(n);
    for (int16_t old : replaced) {
        const int16_t node = CommonETCModule::AddDrawLink(kSiteList);
        if (node == -1)
            continue;
        DrawNode& d = gDrawNode[node];
        d.Kind = ObjKind::Buhin;
        d.Code = 0;
        d.Points.redim(2);
        d.Points[0] = gDrawNode[old].Points[0];
        d.Points[1] = gDrawNode[old].Points[1];
        d.PointCount = 2;
        d.RecIndex = FileIOModule::AllocBuhinRec(node);
        if (BuhinRec* r = gBuhinRec.find(d.RecIndex)) {
            *r = proto;
            // Set after the copy, which overwrites the whole record and its Owner with it.
            r->Owner = node;
        }
    }
    // Only the replaced parts go: other selected objects of the list stay.
    for (int16_t old : replaced) {
        // Taken out of the selection first, so that the selection is not left naming a deleted
        // node.
        CommonETCModule::RemoveFromSelection(old);
        CommonETCModule::DeleteDrawObject(old);
    }
    if (VozurForm* f = VozurForm::existing()) {
        f->CmdGaikouSelect();
        f->DrawVozur();
    }
}

void GaikouSelectForm::SetPreview()
{
    // Maps styles 0 to 6 to pattern numbers: 0 gives 6, 1 gives 0, 3 gives 2. Styles 7 to 14 are
    // used unchanged, and a value outside 0 to 14 is first drawn to the nearer end.
    static const int16_t swatch[] = {6, 0, 1, 2, 3, 4, 5};
    const int16_t h = std::clamp<int16_t>(hatchStyle_, 0, 14);
    Picture1->Cls();
    CommonVozurModule::DrawPatternSwatch(*Picture1, h <= 6 ? swatch[h] : h, lineColour_, GetSiteColour());
}

void GaikouSelectForm::DelAllShikichi()
{
    // Collected first, because deleting nodes would change the list while it is being walked. Site
    // nodes with a Code other than 0 stay.
    std::vector<int16_t> plots;
    ForEachOnList(kSiteList, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Site) && gDrawNode[n].Code == 0)
            plots.push_back(n);
    });
    for (int16_t n : plots) {
        CommonETCModule::RemoveFromSelection(n);
        CommonETCModule::DeleteDrawObject(n);
    }
    const int16_t sheet = ShikichiModule::FindShikichiSheet();
    // The part record of the site sheet stays and only its count goes to 0; without such a record
    // there is nothing to do.
    if (CADModule::CadPartRec* p = CADModule::gCadPart.find(sheet))
        p->Count = 0;
}

int16_t GaikouSelectForm::GetHeight() const { return toInteger16(Text2->Text()); }
int16_t GaikouSelectForm::GetGLHeight() const { return toInteger16(Text1->Text()); }
std::optional<int16_t> GaikouSelectForm::HeightBox() const { return wholeInteger16(Text2->Text()); }
std::optional<int16_t> GaikouSelectForm::GLHeightBox() const { return wholeInteger16(Text1->Text()); }
void GaikouSelectForm::SetGLHeight(int32_t v) { Text1->setText(QString::number(v)); }
void GaikouSelectForm::SetHeight(int32_t v) { Text2->setText(QString::number(v)); }

// The box counts in tenths: 4 gives 0.4 and 4.5 gives 0.45.
float GaikouSelectForm::GetKoubai() const
{
    // The pitch box holds no number at first: it reads as 0.
    return float(vb::Val(Text5->Text()) / 10.0);
}

// The site colour is kept as the ribbon's background, which the colour dialog changes.
int32_t GaikouSelectForm::GetSiteColour() const { return int32_t(toColorRef(SSRibbon1->BackColor())); }

// The argument is not a mode_ value: 0 gives mode 1, 1 gives mode 5 with the file list, 2 gives
// mode 5 with the height boxes, and 3 changes nothing. Other values give mode 1 and leave the
// layout alone.
void GaikouSelectForm::SetMode(int16_t md)
{
    switch (md) {
    case 0:
        mode_ = 1;
        setWidth(listW_);
        SetFormHeight(kToolbarPx);
        OnFormResize();
        break;
    case 1:
        mode_ = 5;
        // A click here names a file of the exterior-parts folder: list that folder.
        pointFileList(kPartFolder, kPartPattern);
        Move(Left(), Top(), listW_, listH_);
        File1->show();
        layoutFileList();
        SSPanel3->hide();
        // Starts without a selected file, so no part is replaced until the user picks one;
        // OnFile1Click returns at a negative index.
        File1->setListIndex(-1);
        break;
    case 2:
        mode_ = 5;
        setWidth(listW_);
        SetFormHeight(kHeightLayoutPx);
        File1->hide();
        SSPanel3->move(0, Toolbar1->y() + toolbarPx() + rowPx());
        SSPanel3->show();
        break;
    case 3:
        break;
    default:
        mode_ = 1;
        break;
    }
}

void GaikouSelectForm::OnSSRibbon1Click(int value)
{
    // The ribbon is a toggle used as a push button. It is released before the dialog opens, and a
    // click that reports the released state is ignored here.
    if (!value)
        return;
    SSRibbon1->setValue(false);
    platform::CommonDialog dlg;
    dlg.Color = toColorRef(SSRibbon1->BackColor());
    dlg.Flags = 1;
    // A cancelled dialog keeps the present colour.
    if (dlg.ShowColor())
        SSRibbon1->setBackColor(fromColorRef(dlg.Color));
}
