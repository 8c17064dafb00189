/*
 * Builds the roof palette and serves the values typed into it to the plan window. A tool click
 * starts a command there, and ChangeSubPanel then derives the visible sub-panel from the pressed
 * tool and, for the selection and hidden shape tools, from changeMode_. The eaves height, pitch
 * and level soffit exist twice, for an eaves outline and for a single roof plane, and oneRoofSide
 * decides which set the shared getters and setters use. The constructor creates the controls with
 * their key filters and ranges; OnPaletteLoad fills in the defaults before the first sub-panel is
 * chosen.
 */
#include "app/palettes/yane_palette.h"

#include <cmath>
#include <utility>

#include <QFrame>
#include <QPainter>
#include <QPolygonF>

#include "app/vozur_form.h"
#include "elements/structure/roofs/yane_module.h"
#include "plan/model/design_outline.h"
#include "plan/draw/plan_draw_palette.h"
#include "plan/model/drawing_reset.h"
#include "program/settings_files.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/form.h"
#include "platform/vb/numeric.h"

using platform::TextBox;
using platform::ToolbarButton;

namespace {
// Integer division drops the remainder, so a design size that is no multiple of the pixel size
// comes out slightly smaller.
int px(int twips) { return twips / platform::kTwipsPerPixel; }

template <class W>
void place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

// Design sizes of the sub-panels in twips.
// The etched strips across the top edge, one pixel each.
constexpr int kTopStrips = 3;
// Width and height of each sub-panel, in the order of SubPanel. showPanel sizes the whole form by
// the panel, so a change here also changes the palette's size for that tool.
constexpr int kPanelSize[7][2] = {{3480, 630},  {3480, 1800}, {3465, 810}, {3480, 1500},
                                  {3480, 1500}, {3480, 1695}, {3480, 1470}};

// A box's text as a number: what Val reads (0 for no number).
double boxValue(const TextBox* box) { return vb::Val(box->Text()); }

// Val reads an empty box as 0, which is also a valid pitch; this test tells a missing number from
// a typed zero. The trim lets a text with a trailing line break count as a number.
bool holdsNumber(const TextBox* box) { return vb::IsNumeric(box->Text().trimmed()); }

// The design outline's default pitch as text; a pitch of 0 reads "4".
QString defaultPitchText()
{
    const float pitch = gGaiyou.Siyou[0];
    return pitch == 0.0f ? QStringLiteral("4") : vb::CStr(pitch);
}

// The illustrations of the chimney and roof window panels.
QImage illustration(bool chimney, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    const QPointF eave(4, h - 6), ridge(w - 4, 8);
    p.drawLine(eave, ridge);   // the roof slope
    // Chimney and window both stand at a point 45% of the way up the slope.
    const double t = 0.45;
    const QPointF on = eave + (ridge - eave) * t;
    if (chimney) {
        // The chimney is a fifth of the picture wide and reaches from 1.8 widths above the slope
        // point to 0.4 below it, so that its foot crosses the slope line. In a picture 100 wide it
        // is 20 wide and 44 high.
        const double s = w / 5.0;
        p.drawRect(QRectF(on.x() - s / 2, on.y() - s * 1.8, s, s * 1.8 + s * 0.4));
    } else {
        // The window is a parallelogram lying on the slope, a quarter of its length long and 6
        // pixels thick.
        const QPointF along = (ridge - eave) * 0.25;
        const QPointF up(0, -6);
        p.drawPolygon(QPolygonF({on, on + along, on + along + up, on + up}));
    }
    return img;
}
} // namespace

YaneSelectForm::YaneSelectForm() : PaletteInstance(Traits{true, true})
{
    setCaption(QStringLiteral("屋根"));
    setFormFont(QStringLiteral("Arial"), 6);
    auto* icons = new platform::ImageList(this);

    Toolbar1 = new platform::Toolbar(this);
    Toolbar1->setImageList(icons);
    struct B {
        const char* key;
        const char* tip;
        int style;
        bool shown;
    };
    static const B tools[] = {
        {"select", "選択", platform::tbrButtonGroup, true},
        {"polygon", "多角", platform::tbrButtonGroup, false},
        {"box", "矩形", platform::tbrButtonGroup, false},
        {"douma", "ドーマ", platform::tbrButtonGroup, true},
        {"kEntotu", "煙突", platform::tbrButtonGroup, true},
        {"kMado", "天窓", platform::tbrButtonGroup, true},
        {"tuma", "妻設定", platform::tbrButtonGroup, true},
        {"nokiBox", "軒矩形", platform::tbrButtonGroup, true},
        {"nokiPolygon", "軒多角", platform::tbrButtonGroup, true},
        {"yaneOne", "屋根面", platform::tbrButtonGroup, true},
        {"", "", platform::tbrSeparator, true},
        {"yosemune", "自動屋根伏せ", platform::tbrDefault, true},
        {"kirizuma", "自動切妻", platform::tbrPlaceholder, false},
        {"", "", platform::tbrSeparator, true},
    };
    for (const B& b : tools) {
        const QString key = QString::fromLatin1(b.key);
        // Separators are added as well to keep the order, but with their empty key they need
        // neither tip nor icon. Tools that are not shown still exist under their key, only without
        // an image.
        ToolbarButton& t = Toolbar1->AddButton(key, QString(), b.style);
        if (key.isEmpty())
            continue;
        const QString tip = QString::fromUtf8(b.tip);
        t.setToolTipText(tip);
        if (b.shown) {
            icons->Add(ToolIcon(tip), key);
            t.setImage(key);
        }
        t.setVisible(b.shown);
    }
    // "tuma" is the tool pressed at the start, so the first ChangeSubPanel shows the verge
    // overhang panel.
    Toolbar1->Buttons(QStringLiteral("tuma")).setValue(platform::tbrPressed);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    // Under the three one-pixel strips along the top edge, so that the band
    // the palette is dragged by keeps a row the tool buttons do not cover.
    Toolbar1->move(0, kTopStrips);

    for (int i = 0; i < 7; ++i) {
        SubPanel[size_t(i)] = new QWidget(this);
        SubPanel[size_t(i)]->setGeometry(0, px(390), px(kPanelSize[i][0]), px(kPanelSize[i][1]));
        SubPanel[size_t(i)]->hide();
    }
    auto label = [](QWidget* parent, const char* caption, int left, int top, int width) {
        auto* l = new platform::Label(parent, QString::fromUtf8(caption));
        place(l, left, top + 30, width, 270);
        return l;
    };
    auto box = [](QWidget* parent, const char* text, int left, int top, int width, int align) {
        auto* t = new TextBox(parent);
        t->setText(QString::fromUtf8(text));
        t->setAlignment(align);
        place(t, left, top, width, 330);
        return t;
    };

    // 0: the automatic outlines made ordinary.
    NokiToNokiButton = new platform::CommandButton(SubPanel[0], QStringLiteral("外周を軒に設定"));
    place(NokiToNokiButton, 120, 120, 3240, 390);
    NokiToNokiButton->Click = [] {
        if (VozurForm* f = VozurForm::existing())
            f->CmdAutoNokiToNoki();
    };

    // 1: dormer.
    DoumaPicture = new platform::PictureBox(SubPanel[1]);
    place(DoumaPicture, 120, 120, 1500, 1365);
    DoumaPicture->setBackColor(0xFFFFFF);
    label(SubPanel[1], "勾配", 1740, 120, 480);
    label(SubPanel[1], "Ｈ", 1740, 600, 480);
    label(SubPanel[1], "W", 1740, 1080, 480);
    // The design texts of the dormer boxes end in a line break.
    DoumaKoubai = box(SubPanel[1], "4\r\n", 2280, 120, 1080, platform::vbCenter);
    DoumaHigh = box(SubPanel[1], "910\r\n", 2280, 600, 1080, platform::vbCenter);
    DoumaWidth = box(SubPanel[1], "1820\r\n", 2280, 1080, 1080, platform::vbCenter);

    // 2: verge overhang.
    label(SubPanel[2], "ケラバの出", 120, 240, 1260);
    Keraba = box(SubPanel[2], "", 1440, 240, 1200, platform::vbRightJustify);

    // 3: chimney; 4: roof window.
    for (int i = 3; i <= 4; ++i) {
        auto* pic = new platform::ImageBox(SubPanel[size_t(i)]);
        place(pic, 120, 120, 1500, 1245);
        pic->setPicture(illustration(i == 3, pic->width(), pic->height()));
    }
    label(SubPanel[3], "ｻｲｽﾞ", 1740, 240, 540);
    label(SubPanel[3], "高さ", 1740, 780, 540);
    EntotuSize = box(SubPanel[3], "600", 2280, 240, 1080, platform::vbRightJustify);
    EntotuHeight = box(SubPanel[3], "5000", 2280, 780, 1080, platform::vbRightJustify);
    label(SubPanel[4], "幅", 1740, 240, 540);
    label(SubPanel[4], "高さ", 1740, 780, 540);
    RoofWindWidth = box(SubPanel[4], "910", 2280, 240, 1080, platform::vbRightJustify);
    RoofWindHeight = box(SubPanel[4], "1820", 2280, 780, 1080, platform::vbRightJustify);

    // 5: eaves outline values.
    MakeYane = new platform::CheckBox(SubPanel[5], QStringLiteral("屋根を作成"));
    place(MakeYane, 120, 90, 1620, 300);
    MakeYane->setValue(platform::vbChecked);
    NokiSuihei = new platform::CheckBox(SubPanel[5], QStringLiteral("水平軒裏"));
    place(NokiSuihei, 1860, 90, 1500, 300);
    label(SubPanel[5], "軒高さ", 120, 480, 1020);
    label(SubPanel[5], "勾配", 120, 870, 1020);
    label(SubPanel[5], "軒の出", 120, 1260, 1020);
    NokiHeight = box(SubPanel[5], "", 1200, 480, 1200, platform::vbRightJustify);
    NokiKoubai = box(SubPanel[5], "", 1200, 870, 1200, platform::vbRightJustify);
    NokiDe = box(SubPanel[5], "", 1200, 1260, 1200, platform::vbRightJustify);

    // 6: one roof plane.
    ShapeBar = new platform::Toolbar(SubPanel[6]);
    // Shares the image list of Toolbar1. The images are assigned in ChangeSubPanel, when this
    // panel is chosen for the "yaneOne" tool.
    ShapeBar->setImageList(icons);
    for (const char* k : {"yaneBox", "yanePoly"}) {
        ToolbarButton& t = ShapeBar->AddButton(QString::fromLatin1(k), QString(), platform::tbrButtonGroup);
        // The fifth character tells the two keys apart: 'B' in "yaneBox", 'P' in "yanePoly".
        t.setToolTipText(QString::fromUtf8(k[4] == 'B' ? "矩形" : "多角形"));
    }
    ShapeBar->Buttons(QStringLiteral("yaneBox")).setValue(platform::tbrPressed);
    ShapeBar->ButtonClick = [this](ToolbarButton& b) { OnShapeBarButtonClick(b); };
    ShapeBar->move(px(120), px(60));
    YaneSuihei = new platform::CheckBox(SubPanel[6], QStringLiteral("水平軒裏"));
    place(YaneSuihei, 1860, 90, 1500, 300);
    label(SubPanel[6], "軒高さ", 120, 480, 1020);
    label(SubPanel[6], "勾配", 120, 840, 1020);
    YaneHeight = box(SubPanel[6], "", 1200, 480, 1200, platform::vbRightJustify);
    YaneKoubai = box(SubPanel[6], "", 1200, 840, 1200, platform::vbRightJustify);
    auto* joint = new QFrame(SubPanel[6]);
    joint->setFrameShape(QFrame::HLine);
    place(joint, 240, 1290, 3000, 30);
    static const char* steps[] = {"形状", "基準高さ", "流れ方向"};
    for (int i = 0; i < 3; ++i) {
        platform::Label* l = StepCaption[size_t(i)] = new platform::Label(SubPanel[6], QString::fromUtf8(steps[i]));
        l->setAlignment(platform::vbCenter);
        // The captions are created after the line and filled, so they cover it and it shows only
        // in the gaps, joining the three steps.
        l->setAutoFillBackground(true);
        place(l, 120 + 1140 * i, 1170, 1020, 270);
        l->setEnabled(false);
    }

    // Read by GetKoubai, never seen: it lies beyond the client area.
    DefaultKoubai = box(this, "", 4200, 480, 1080, platform::vbRightJustify);

    // The third argument is where Enter moves the focus. The dormer boxes form a ring of pitch,
    // height and width; the chimney and roof window boxes go back and forth in pairs.
    filterBox(DoumaKoubai, Filter::A, DoumaHigh);
    filterBox(DoumaHigh, Filter::A, DoumaWidth);
    filterBox(DoumaWidth, Filter::A, DoumaKoubai);
    filterBox(EntotuSize, Filter::B, EntotuHeight);
    filterBox(EntotuHeight, Filter::B, EntotuSize);
    filterBox(RoofWindWidth, Filter::B, RoofWindHeight);
    filterBox(RoofWindHeight, Filter::B, RoofWindWidth);
    for (TextBox* t : {Keraba, NokiHeight, NokiKoubai, NokiDe, YaneHeight, YaneKoubai})
        filterBox(t, Filter::C, nullptr);
    filterBox(DefaultKoubai, Filter::D, nullptr);
    for (TextBox* t : {DoumaKoubai, DoumaHigh, DoumaWidth})
        focusBox(t, Filter::A, &VozurForm::LoadDoumaSize);
    for (TextBox* t : {EntotuSize, EntotuHeight})
        focusBox(t, Filter::B, &VozurForm::LoadEntotuSize);
    for (TextBox* t : {RoofWindWidth, RoofWindHeight})
        focusBox(t, Filter::B, &VozurForm::LoadRoofWindSize);
    // What the roof records can hold: sizes and heights in whole millimetres
    // below 100 m, pitches up to 100 in 10 (a falling roof plane's pitch is
    // negative), overhangs that the roof generator can take. A refused text
    // gives way to the one the box had when it got the focus.
    const platform::NumberRange size{1, 99999}, pitch{0, 100}, slope{-100, 100}, overhang{0, 32767};
    const std::pair<TextBox*, platform::NumberRange> ranges[] = {
        {DoumaKoubai, pitch},   {DoumaHigh, size},      {DoumaWidth, size},  {EntotuSize, size},
        {EntotuHeight, size},   {RoofWindWidth, size},  {RoofWindHeight, size}, {Keraba, overhang},
        {NokiHeight, size},     {NokiKoubai, slope},    {NokiDe, overhang},  {YaneHeight, size},
        {YaneKoubai, slope}};
    // The key filters judge one character at a time; these ranges judge the finished text.
    // DefaultKoubai is left out, as it is filled by OnPaletteLoad and lies out of reach.
    for (const auto& [t, r] : ranges)
        platform::GuardNumberBox(*t, {r, {}, {}});

    // The design size, until the first sub-panel choice.
    Toolbar1->resize(px(3480), SubPanelTop(platform::screenTwipsPerPixelY()) - kTopStrips);
    // 1800 is the height of the tallest sub-panel, the dormer one.
    resize(px(3480), px(390 + 1800));
}

void YaneSelectForm::OnPaletteLoad()
{
    placeAtCanvasCorner();
    const QString pitch = defaultPitchText();
    DefaultKoubai->setText(pitch);
    NokiKoubai->setText(pitch);
    YaneKoubai->setText(pitch);
    // A gKeraba of 0 counts as not set and is taken from the design outline, rounded to a whole
    // number; any other value is kept.
    if (gKeraba == 0) {
        const double d = std::nearbyint(double(gGaiyou.Siyou[1]));
        // Converting a double beyond the range of int32_t is undefined, so the size is tested
        // first. A NaN fails the comparison too and gives 0.
        gKeraba = std::fabs(d) < 2147483647.0 ? int32_t(d) : 0;
    }
    Keraba->setText(vb::CStr(gKeraba));
    NokiDe->setText(vb::CStr(gGaiyou.Siyou[1]));
    LoadStoreyEaves();
    // Reset before ChangeSubPanel, which reads it when a selection or shape tool is pressed.
    changeMode_ = 0;
    DrawDoumaPreview();
    ChangeSubPanel();
}

void YaneSelectForm::OnFormActivate()
{
    ChangeSubPanel();
    update();
}

void YaneSelectForm::OnFormDeactivate() { update(); }

bool YaneSelectForm::toolPressed(const char* key) const
{
    const ToolbarButton* b = Toolbar1->findButton(QString::fromLatin1(key));
    return b && b->Value() == platform::tbrPressed;
}

// Selects the roof plane's boxes for the shared accessors. Change mode 2 has to count as well,
// because the roof plane panel is then shown under the "select" tool, with "yaneOne" not pressed.
bool YaneSelectForm::oneRoofSide() const { return toolPressed("yaneOne") || changeMode_ == 2; }

// ---- sub-panels ------------------------------------------------------------------

void YaneSelectForm::InvisiblePanels(int16_t n)
{
    // The panel n is left as it is, not shown; an n outside 0 to 6 hides all seven.
    for (int i = 0; i < 7; ++i)
        if (i != n)
            SubPanel[size_t(i)]->hide();
}

// SetFormClientSize expects twips, so the pixel sizes are converted here.
void YaneSelectForm::SetFormSize(float w, float h)
{
    const int tpp = platform::screenTwipsPerPixelX();
    CommonVozurModule::SetFormClientSize(*this, w * float(tpp), h * float(tpp));
}

void YaneSelectForm::showPanel(int16_t n)
{
    QWidget* p = SubPanel[size_t(n)];
    // At 15 twips per pixel this gives 390 / 15 = 26, which leaves 23 pixels for the tool bar
    // under the three strips.
    const int top = SubPanelTop(platform::screenTwipsPerPixelY());
    // The tool bar spans the client area the panel gives the palette.
    Toolbar1->resize(p->width(), top - kTopStrips);
    SetFormSize(float(p->width()), float(p->height() + top));
    p->move(0, top);
    // The new panel is shown before the others are hidden, so there is no moment without a panel.
    p->show();
    InvisiblePanels(n);
    p->repaint();
    shown_ = n;
}

void YaneSelectForm::ChangeSubPanel()
{
    const QString mode = GetMode();
    if (mode == QLatin1String("select") || mode == QLatin1String("polygon") || mode == QLatin1String("box")) {
        // With these tools the change mode picks the panel: 0 the button for the automatic
        // outlines, 1 the eaves values, 2 the roof plane values.
        if (changeMode_ == 0) {
            showPanel(0);
        } else if (changeMode_ == 1) {
            showPanel(5);
        } else if (changeMode_ == 2) {
            // The shape buttons belong to the input of a new plane. They are hidden here and come
            // back through the "yaneOne" branch below, and no input step is highlighted.
            ShapeBar->hide();
            showPanel(6);
            YaneInputState(-1);
        }
        return;
    }
    int16_t n = -1;
    if (mode == QLatin1String("douma"))
        n = 1;
    else if (mode == QLatin1String("tuma"))
        n = 2;
    else if (mode == QLatin1String("kEntotu"))
        n = 3;
    else if (mode == QLatin1String("kMado"))
        n = 4;
    else if (mode == QLatin1String("nokiBox") || mode == QLatin1String("nokiPolygon"))
        n = 5;
    else if (mode == QLatin1String("yaneOne"))
        n = 6;
    // A key without a panel of its own leaves the current panel in place.
    if (n < 0)
        return;
    if (n == 6) {
        // The shape buttons look like the eaves tools.
        for (const auto& [shape, tool] : {std::pair{"yaneBox", "nokiBox"}, std::pair{"yanePoly", "nokiPolygon"}})
            ShapeBar->Buttons(QString::fromLatin1(shape)).setImage(QString::fromLatin1(tool));
        ShapeBar->show();
        // Sized after the images are set, so that the size hint can take them into account.
        ShapeBar->resize(ShapeBar->sizeHint());
    }
    showPanel(n);
    // A new roof plane starts at the first step, the shape.
    if (n == 6)
        YaneInputState(0);
}

void YaneSelectForm::SetNokiChangeMode(int16_t f)
{
    // Any nonzero f turns the mode on. Both setters write the same field, so each replaces the
    // other's mode, and a 0 passed to either one ends both.
    changeMode_ = f != 0 ? 1 : 0;
    ChangeSubPanel();
}

void YaneSelectForm::SetYaneChangeMode(int16_t f)
{
    changeMode_ = f != 0 ? 2 : 0;
    ChangeSubPanel();
}

void YaneSelectForm::YaneInputState(int16_t s)
{
    // With s = -1 no index matches and all three captions are disabled.
    for (int i = 0; i < 3; ++i)
        StepCaption[size_t(i)]->setEnabled(i == s);
}

void YaneSelectForm::LoadStoreyEaves()
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    const int16_t n = f->GetCurKai();
    // Floor levels are read here for storeys 1 to 3; on another storey the boxes keep their texts.
    if (n < 1 || n > 3)
        return;
    const float h = gFloorLevel(n);
    NokiHeight->setText(vb::CStr(h));
    YaneHeight->setText(vb::CStr(h));
    // The chimney top is proposed 1500 above the eaves: a level of 5700 puts 5700 into both eaves
    // boxes and 7200 here. Texts typed before are overwritten.
    EntotuHeight->setText(vb::CStr(float(h + 1500.0f)));
}

void YaneSelectForm::DrawDoumaPreview()
{
    // Cleared before the size check, so a refused size leaves an empty picture and not the
    // previous dormer.
    DoumaPicture->Cls();
    const double h = std::nearbyint(GetDoumaHigh()), w = std::nearbyint(GetDoumaWidth());
    // Sizes beyond 32 bits are no dormer to draw.
    if (!(std::fabs(h) < 2147483647.0) || !(std::fabs(w) < 2147483647.0))
        return;
    YaneModule::DrawDoumaPreview(*DoumaPicture, float(GetDoumaKoubai()), int32_t(h), int32_t(w), 0);
    DoumaPicture->Refresh();
}

// ---- tools ---------------------------------------------------------------------------

void YaneSelectForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    const QString key = button.Key();
    if (key == QLatin1String("select")) {
        f->CmdYaneSelect();
    } else if (key == QLatin1String("douma")) {
        f->CmdDoumaInput();
        DrawDoumaPreview();
    } else if (key == QLatin1String("kEntotu")) {
        f->CmdEntotuInput();
    } else if (key == QLatin1String("kMado")) {
        f->CmdRoofWindowInput();
    } else if (key == QLatin1String("tuma")) {
        f->CmdNokiSet();
    } else if (key == QLatin1String("nokiBox") || key == QLatin1String("nokiPolygon")) {
        // The heights are reloaded only when the storey differs from that of the last eaves click,
        // so values typed on the same storey survive a change between the two eaves tools.
        // eavesStorey_ starts at 0, which makes the first click on storeys 1 to 3 load them.
        if (f->GetCurKai() != eavesStorey_) {
            LoadStoreyEaves();
            eavesStorey_ = f->GetCurKai();
        }
        if (key == QLatin1String("nokiBox"))
            f->CmdInputNokiBox();
        else
            f->CmdInputNokiPolygon();
    } else if (key == QLatin1String("yaneOne")) {
        // The shape button keeps its state while other tools are used, so the tool resumes with
        // the shape chosen last.
        if (ShapeBar->Buttons(QStringLiteral("yaneBox")).Value() == platform::tbrPressed)
            f->CmdYaneBox();
        else
            f->CmdYanePolygon();
    } else if (key == QLatin1String("yosemune")) {
        f->CmdYaneYosemune();
    }
    // The started command may have ended this palette.
    if (existing() == this)
        ChangeSubPanel();
}

void YaneSelectForm::OnShapeBarButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    if (button.Key() == QLatin1String("yaneBox"))
        f->CmdYaneBox();
    else
        f->CmdYanePolygon();
}

// ---- value boxes -------------------------------------------------------------------

void YaneSelectForm::filterBox(TextBox* box, Filter cls, TextBox* next)
{
    // Setting key to 0 swallows the key; returning without that lets it through to the box. The
    // class decides about line feed, space and minus, while digits and a first decimal point pass
    // in every class.
    box->KeyPress = [box, cls, next](int& key) {
        if (key == 13 || (key == 10 && (cls == Filter::C || cls == Filter::D))) {
            key = 0;
            if (next)
                next->SetFocus();
            return;
        }
        // Other control characters, such as Backspace (8), must pass or the text could not be
        // edited.
        if (key < 32)
            return;
        if (key == 32) {
            if (cls == Filter::A || cls == Filter::B)
                key = 0;
            return;
        }
        if (CommonETCModule::IsDigitKey(int16_t(key)))
            return;
        if (key == '.') {
            if (box->Text().contains(QLatin1Char('.'))) {
                vb::Beep();
                key = 0;
            }
            return;
        }
        // Class C covers the pitches that may be negative and also the overhang and height boxes;
        // in those the ranges set in the constructor turn a negative number away.
        if (key == '-' && cls == Filter::C)
            return;
        key = 0;
    };
}

void YaneSelectForm::focusBox(TextBox* box, Filter cls, void (VozurForm::*reload)())
{
    box->GotFocus = [box] {
        // Design texts may end in a line break.
        QString t = box->Text();
        // "4\r\n" becomes "4". Otherwise the line break would be part of the selection made below
        // and of the text being edited.
        while (!t.isEmpty() && t.back().unicode() < 32)
            t.chop(1);
        box->setText(t);
        box->setSelStart(0);
        box->setSelLength(int(t.size()));
    };
    box->LostFocus = [this, cls, reload] {
        // Only the dormer panel has a preview that depends on its boxes.
        if (cls == Filter::A)
            DrawDoumaPreview();
        // The box loses the focus also while the palette closes: the plan
        // window reads nothing then, as reading would open a new palette.
        VozurForm* f = VozurForm::existing();
        // The null test comes first, since the loaded state is read through the plan window
        // itself.
        if (f && f->YaneSelectForm.loaded())
            (f->*reload)();
    };
}

double YaneSelectForm::GetDoumaHigh() const { return boxValue(DoumaHigh); }
double YaneSelectForm::GetDoumaKoubai() const { return boxValue(DoumaKoubai); }
double YaneSelectForm::GetDoumaWidth() const { return boxValue(DoumaWidth); }
double YaneSelectForm::GetEntotuSize() const { return boxValue(EntotuSize); }
double YaneSelectForm::GetEntotuHeight() const { return boxValue(EntotuHeight); }
double YaneSelectForm::GetRoofWindWidth() const { return boxValue(RoofWindWidth); }
double YaneSelectForm::GetRoofWindHeight() const { return boxValue(RoofWindHeight); }
// Only the pressed tool counts here, not the change mode: outside "yaneOne" the default pitch from
// the design outline is read.
double YaneSelectForm::GetKoubai() const { return boxValue(toolPressed("yaneOne") ? YaneKoubai : DefaultKoubai); }
double YaneSelectForm::GetNokiHeight() const { return boxValue(oneRoofSide() ? YaneHeight : NokiHeight); }
double YaneSelectForm::GetNokiKoubai() const { return boxValue(oneRoofSide() ? YaneKoubai : NokiKoubai); }
double YaneSelectForm::GetNokinode() const { return boxValue(NokiDe); }
int32_t YaneSelectForm::GetMakeYaneFlag() const { return MakeYane->Value(); }
double YaneSelectForm::GetKerabanode() const { return boxValue(Keraba); }

void YaneSelectForm::SetNokiHeight(int32_t h) { (oneRoofSide() ? YaneHeight : NokiHeight)->setText(vb::CStr(h)); }

void YaneSelectForm::SetNokiKoubai(float pitch)
{
    (oneRoofSide() ? YaneKoubai : NokiKoubai)->setText(vb::CStr(pitch));
}

void YaneSelectForm::SetNokiNode(int32_t d) { NokiDe->setText(vb::CStr(d)); }

void YaneSelectForm::SetMakeYaneFlag(int16_t f) { MakeYane->setValue(f != 0 ? platform::vbChecked : platform::vbUnchecked); }

void YaneSelectForm::SetSuiheiNokiUra(int16_t f)
{
    const int v = f != 0 ? platform::vbChecked : platform::vbUnchecked;
    // Both boxes are set, so the answer is the same whichever side is active when it is read.
    NokiSuihei->setValue(v);
    YaneSuihei->setValue(v);
}

int16_t YaneSelectForm::GetSuiheiNokiUra() const
{
    // True is returned as -1, the Basic convention; callers should test for nonzero and not for 1.
    return (oneRoofSide() ? YaneSuihei : NokiSuihei)->Value() != 0 ? int16_t(-1) : int16_t(0);
}

bool YaneSelectForm::IsAcceptable() const
{
    const TextBox* hb = oneRoofSide() ? YaneHeight : NokiHeight;
    const TextBox* pb = oneRoofSide() ? YaneKoubai : NokiKoubai;
    // Checked on the texts before any value is read: an empty pitch box would otherwise pass as a
    // flat pitch of 0.
    if (!holdsNumber(hb) || !holdsNumber(pb))
        return false;
    const double h = GetNokiHeight(), p = GetNokiKoubai();
    // The height must lie strictly between 0 and 100000. The pitch has only an upper limit here,
    // as falling planes are negative: 5700 with -4 is accepted, 0 with 4 is not.
    return h > 0 && h < 100000 && p <= 100;
}
