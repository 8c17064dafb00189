/*
 * Runs the fitting palette: tool bars for kind, variant and material, option toggles, three size
 * boxes and a preview, working on the current fitting gCurTategu. User choices reach that record
 * through the TateguHost callbacks, while SetupTategu also masks its option bits directly. A kind
 * click sets up variants, materials and sizes and then runs the variant click, so much of the
 * setup is repeated on purpose as later choices narrow earlier ones. Type ids built from the
 * pressed buttons look up the offered sizes and materials. Guard flags and the width box's enabled
 * state keep the handlers from running into each other.
 */
#include "elements/fittings/tategu_select_form.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include "program/program_globals.h"
#include "elements/fittings/tategu_module.h"
#include "estimate/sheet_tategu.h"
#include "plan/commands/plan_host.h"
#include "plan/draw/plan_draw_palette.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "program/settings_files.h"
#include "platform/draw/picturebox.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

using platform::ComboBox;
using platform::Toolbar;
using platform::ToolbarButton;

// ------------------------------------------------------------ the host --

namespace {
// Default callbacks that write straight into gCurTategu, so the palette works without a host.
// Input mode changes are ignored here.
TateguPaletteHost DefaultHost()
{
    TateguPaletteHost h;
    h.SetCurTateguType = [](int16_t kind, const QString& pattern) {
        gCurTategu.TypeCode = kind;
        gCurTategu.Name = TateguModule::JoinTateguName(TateguModule::GetTateguNameLine1(gCurTategu.Name), pattern);
    };
    h.SetCurTateguMaisu = [](int16_t maisu) { gCurTategu.PanelCount = maisu; };
    h.SetCurTateguTukuri = [](const QString& key) {
        // A key other than "kinzoku" counts as wood.
        gCurTategu.MetalFlag = key == QLatin1String("kinzoku") ? 1 : 0;
    };
    h.SetCurTateguFlag = [](int16_t mask, int16_t value) {
        // Clears the masked bits before setting the new ones; value has to lie within mask, or it
        // would set bits the caller did not name.
        gCurTategu.Options = int16_t((gCurTategu.Options & ~mask) | value);
    };
    h.SetCurTateguWidth = [](int16_t width) { gCurTategu.Width = width; };
    h.SetTateguInputMode = [](int16_t) {};
    h.HoldsPalette = [] { return true; };
    return h;
}

// The function-local static is built on first use, so it does not depend on the start-up order of
// other files. Handing out a reference lets callers replace single callbacks in place.
TateguPaletteHost& HostSlot()
{
    static TateguPaletteHost host = DefaultHost();
    return host;
}
} // namespace

TateguPaletteHost& TateguHost() { return HostSlot(); }
void ResetTateguHost() { HostSlot() = DefaultHost(); }

// -------------------------------------------------------------- tables --

namespace {

// Indexed by the TateguKind value, so the order must match the enum and kKindKeys below.
const char* const kKindNames[16] = {
    "引違いサッシ", "障子付引き違い窓", "出窓",     "コーナー出窓", "玄関引き戸", "玄関ドア",
    "片開きドア",   "両開きドア",       "引違い戸", "折戸",         "シャッター", "開口部",
    "FIXサッシ",    "開き窓",           "上げ下げ窓", "ｼﾞｬﾛｼﾞｰ窓",
};
// These strings are both the button keys of Toolbar1 and the picture keys in tateguList;
// OnToolbar1ButtonClick finds the kind by comparing them.
const char* const kKindKeys[16] = {
    "Hikichigai", "HikichigaiSyouji", "Demado", "CornerDemado", "GenkanHikido", "GenkanDoor",
    "KatabirakiDoor", "RyouBirakiDoor", "HikichigaiDo", "OriDo", "Shutter", "Kaikou",
    "FixMado", "HirakiMado", "AgesageMado", "JalousieMado",
};
// The position plus 1 is the variant number, which OnToolbar2ButtonClick recovers from the key.
const char* const kVariantKeys[8] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};

struct KindSetup {
    int16_t maisu;     // variant pressed on a kind click
    bool metal;        // material pressed on a kind click
    bool allOptions;   // all five toggles, else the eave (and the screen)
    int32_t offset;    // preview line offset
};
// Starting choices for a kind click. Kinds 3, 10, 12 and 15 take the default row: variant 1 in
// metal. The variant named here must be one VariantSlots fills for that kind.
KindSetup KindRow(int16_t k)
{
    switch (k) {
    case 0: case 1: return {2, true, true, 500};
    case 2: case 4: return {2, true, false, 500};
    case 5: return {2, true, false, 1300};
    case 6: return {1, true, false, 1300};
    case 7: return {2, true, false, 500};
    case 8: return {2, false, false, 500};
    case 9: case 11: return {1, false, false, 500};
    case 13: case 14: return {1, true, true, 500};
    default: return {1, true, false, 500};
    }
}

struct Slot {
    const char* image;
    const char* tip;
};
// Variant buttons of a kind: count and slotList (an empty image: an empty slot).
std::vector<Slot> VariantSlots(int16_t k)
{
    // The position in the list is the variant number, so gaps need empty entries. Kind 2 has
    // variants 1 to 4 and 7; without the blanks at 5 and 6 its last picture would become variant
    // 5.
    static const char* const counts[4] = {"一枚", "二枚", "三枚", "四枚"};
    std::vector<Slot> s;
    switch (k) {
    case 0: case 4:
        for (int i = 0; i < 4; ++i)
            s.push_back({i == 0 ? "k1-1" : i == 1 ? "k1-2" : i == 2 ? "k1-3" : "k1-4", counts[i]});
        break;
    case 1:
        for (int i = 0; i < 4; ++i)
            s.push_back({i == 0 ? "k2-1" : i == 1 ? "k2-2" : i == 2 ? "k2-3" : "k2-4", counts[i]});
        break;
    case 2:
        s = {{"k3-1", "三角"}, {"k3-2", "箱"}, {"k3-3", "台形"}, {"k3-4", "ボウ"}, {"", ""}, {"", ""}, {"k3-7", "台形"},
             {"", ""}};
        break;
    case 3: s = {{"n1", "コーナー"}}; break;
    case 5:
        s = {{"hiraki", "片開き"}, {"oyako", "親子"}, {"ryoubiraki", "両開き"}, {"", ""},
             {"fixsodetuki", "片開き＋フィックス"}, {"oyakosodetuki", "親子袖つき"}, {"", ""}, {"", ""}};
        break;
    case 6: s = {{"hiraki", "片開き"}}; break;
    case 7: s = {{"oyako", "親子開き"}, {"ryoubiraki", "両開き"}}; break;
    case 8:
        s = {{"n1", "一枚"}, {"n2", "二枚"}, {"n3", "三枚"}, {"n4", "四枚"}, {"kata2", "片引き二枚"},
             {"kata3", "片引き三枚"}, {"hikikomi", "引き込み"}, {"ryoubiki", "両引き"}};
        break;
    case 9: s = {{"n1", "一枚"}, {"n2", "二枚"}, {"n3", "三枚"}, {"n4", "四枚"}, {"k9-6", "折れ戸＋開き戸"}}; break;
    case 10: s = {{"n1", "シャッター"}}; break;
    case 11:
        s = {{"kaikou1", "開口"}, {"kaikou_sagari1", "下がり壁開口"}, {"kaikou_tesuri1", "腰壁開口"},
             {"kaikou_sagari_tesuri1", "くり貫き開口"}, {"kaikou", "開口"}, {"kaikou_sagari", "下がり壁開口"},
             {"kaikou_tesuri", "腰壁開口"}, {"kaikou_sagari_tesuri", "くり貫き開口"}};
        break;
    case 12: s = {{"n1", "フィックス"}, {"n2", "FIX＋片開き窓"}, {"n3", "FIX＋両開き窓"}}; break;
    case 13: s = {{"n1", "横開き"}, {"n2", "開き"}, {"n3", "横すべり"}}; break;
    case 14: s = {{"n1", "上げ下げ"}}; break;
    case 15: s = {{"n1", "ジャロジ"}}; break;
    default: break;
    }
    return s;
}

// A picture of a symbol for a button (the symbols draw themselves).
// Kinds whose symbol is not drawn yet show the label instead.
QPixmap SymbolPicture(int16_t kind, int16_t maisu, const QString& label, int16_t flag = 0)
{
    QImage img(24, 22, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The enclosing braces end this canvas before a QPainter may open on the same image
        // further down.
        platform::ImageCanvas c(&img);
        // 60 units make one pixel, so the symbol from x 120 to 1320 is 20 pixels long with 2
        // pixels free on both sides, 15 pixels down.
        c.Scale(0, 0, 24 * 60.0, 22 * 60.0);
        int16_t dir = 3, rec = -1;
        int32_t colour = 0;
        // Wall thickness and the modify option are globals shared with the plan. Fixed values
        // replace them while the picture is drawn, and both must be put back before the function
        // goes on, also on a newly added exit path.
        const std::array<int16_t, 2> wall = gKabeAtu;
        gKabeAtu = {120, 60};
        const int16_t modify = gTateguModifyOption;
        gTateguModifyOption = 0;
        TateguModule::DrawTateguSymbol(c, kind, 120, 900, 1320, 900, dir, maisu, colour, flag, 0, rec);
        gTateguModifyOption = modify;
        gKabeAtu = wall;
        // Finishes pending drawing before the pixels are read directly.
        c.hDC().GdiFlush();
    }
    // An untouched white image means that no symbol was drawn, and the label is written instead.
    // makePictures relies on this for the two material buttons by passing kind -1.
    bool blank = true;
    for (int y = 0; y < img.height() && blank; ++y)
        for (int x = 0; x < img.width() && blank; ++x)
            blank = img.pixel(x, y) == 0xFFFFFFFF;
    if (blank && !label.isEmpty()) {
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(img.rect(), Qt::AlignCenter, label);
    }
    return QPixmap::fromImage(img);
}

// The buttons of a tool bar in rows within its place (twips), as a
// wrapping tool bar shows them.
void ArrangeInGrid(Toolbar& bar, int left, int top, int width, int height, int columns)
{
    // 15 twips make one pixel. Toolbar1 with 1485 x 1380 twips becomes 99 x 92 pixels; 16 buttons
    // in 4 columns give 4 rows of 24 x 22 pixel buttons, the size SymbolPicture draws.
    const int w = width / 15, h = height / 15;
    const int rows = (bar.ButtonCount() + columns - 1) / columns;
    const int bw = std::max(1, (w - 2) / columns), bh = std::max(1, (h - 2) / std::max(1, rows));
    // An active layout would move the buttons back from the places set below.
    if (bar.layout())
        bar.layout()->setEnabled(false);
    bar.setFixedSize(w, h);
    bar.move(left / 15, top / 15);
    for (int i = 0; i < bar.ButtonCount(); ++i)
        if (QWidget* b = bar.Buttons(i + 1).widget())
            b->setGeometry(1 + (i % columns) * bw, 1 + (i / columns) * bh, bw, bh);
}

// The number a text begins with (0 when none).
double LeadingNumber(const QString& text) { return vb::Val(text); }

// The text as a whole number; false when it is none or does not fit.
bool WholeNumber(const QString& text, int32_t& out)
{
    const QString t = text.trimmed();
    if (!vb::IsNumeric(t))
        return false;
    const double v = vb::Val(t);
    const double r = vb::RoundEven(v);
    // Written as a negated range test so that NaN is refused too. On failure out keeps its old
    // value, and callers therefore set it beforehand.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return false;
    out = int32_t(r);
    return true;
}

// What the height and mount-height boxes take: whole millimetres up to 32000.
const platform::NumberBoxRule kHeightRule{{0, 32000}, QStringLiteral("高さは０～３２０００までの値が有効です"),
                                          {QString()}};
// OnCombo3Validate applies this rule by hand, because focus moves within the palette need
// treatment of their own.
const platform::NumberBoxRule kMountRule{{0, 32000}, QStringLiteral("取付高は０～３２０００までの値が有効です"), {}};

// right(width) cuts leading digits from a number wider than the field, so width must fit the
// largest value: 4 for the standard heights, 5 for entries up to 32000.
QString RightAligned(int32_t v, int width)
{
    return (QString(width + 1, QLatin1Char(' ')) + QString::number(v)).right(width);
}

} // namespace

QString TateguKindName(int16_t kind)
{
    return kind >= 0 && kind < 16 ? QString::fromUtf8(kKindNames[kind]) : QString();
}

// -------------------------------------------------------------- window --

TateguSelectForm::TateguSelectForm()
{
    // Filled before the tool bar and the pictures are made, since both take their keys from it.
    for (int i = 0; i < 16; ++i)
        mKindKeys[std::size_t(i)] = QString::fromLatin1(kKindKeys[i]);
    setCaption(QStringLiteral("建具"));
    setControlBox(false);
    setKeyPreview(true);
    setFormFont(QStringLiteral("Arial"), 6);

    tateguList = new platform::ImageList(this);
    ImageList1 = new platform::ImageList(this);

    Picture1 = new platform::PictureBox(this);
    // setGeometry takes pixels, hence the division by 15; the Move calls around it take twips.
    Picture1->setGeometry(120 / 15, 1710 / 15, 1350 / 15, 1245 / 15);
    Picture1->setBackColor(0xFFFFFF);
    Label1 = new platform::Label(this);
    Label1->Move(30, 1590, 1515, 1425);
    Label1->lower();

    SSPanel1 = new platform::SSPanel(this);
    SSPanel1->Move(0, 30, 1680, 5505);
    // Lowered after Label1, so the panel lies beneath both the label and the picture box, which
    // are its siblings and not its children.
    SSPanel1->lower();

    Toolbar1 = new Toolbar(SSPanel1);
    Toolbar1->Move(90, 60, 1485, 1380);
    Toolbar1->setImageList(tateguList);
    for (int i = 0; i < 16; ++i) {
        ToolbarButton& b = Toolbar1->AddButton(mKindKeys[std::size_t(i)], {}, platform::tbrButtonGroup);
        b.setToolTipText(QString::fromUtf8(kKindNames[i]));
    }
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };

    const char* tips1[3] = {"雨戸", "シャッター雨戸", "面格子"};
    // The index is the link to the option bits: OnSSRibbon1Click uses it to pick the mask, so this
    // order and the masks there must agree.
    for (int i = 0; i < 3; ++i) {
        SSRibbon1[std::size_t(i)] = new platform::SSRibbon(SSPanel1);
        SSRibbon1[std::size_t(i)]->Move(60 + 270 * i, 3090, 255, 255);
        SSRibbon1[std::size_t(i)]->setToolTipText(QString::fromUtf8(tips1[i]));
        SSRibbon1[std::size_t(i)]->setIndex(i);
        SSRibbon1[std::size_t(i)]->setCaption(QString::fromUtf8(i == 0 ? "雨" : i == 1 ? "シ" : "格"));
        SSRibbon1[std::size_t(i)]->Click = [this, i](int v) { OnSSRibbon1Click(i, v); };
    }
    const char* tips2[2] = {"庇", "網戸"};
    for (int i = 0; i < 2; ++i) {
        SSRibbon2[std::size_t(i)] = new platform::SSRibbon(SSPanel1);
        // Index 0, the eave, stands to the right of index 1, the screen, so position does not
        // follow the index here.
        SSRibbon2[std::size_t(i)]->Move(i == 1 ? 930 : 1230, 3090, 255, 255);
        SSRibbon2[std::size_t(i)]->setToolTipText(QString::fromUtf8(tips2[i]));
        SSRibbon2[std::size_t(i)]->setIndex(i);
        SSRibbon2[std::size_t(i)]->setCaption(QString::fromUtf8(i == 0 ? "庇" : "網"));
        SSRibbon2[std::size_t(i)]->Click = [this, i](int v) { OnSSRibbon2Click(i, v); };
    }

    Toolbar2 = new Toolbar(SSPanel1);
    Toolbar2->Move(90, 3360, 1515, 720);
    // Eight buttons are created once and reused for every kind; SetupBottons changes their
    // pictures and enabled state. Their image list is attached in OnFormLoad.
    for (int i = 0; i < 8; ++i)
        Toolbar2->AddButton(QString::fromLatin1(kVariantKeys[i]), {}, platform::tbrButtonGroup);
    Toolbar2->ButtonClick = [this](ToolbarButton& b) { OnToolbar2ButtonClick(b); };

    Toolbar3 = new Toolbar(SSPanel1);
    Toolbar3->Move(60, 4050, 735, 390);
    Toolbar3->setImageList(tateguList);
    Toolbar3->AddButton(QStringLiteral("kinzoku"), {}, platform::tbrButtonGroup).setToolTipText(QStringLiteral("金属製"));
    Toolbar3->AddButton(QStringLiteral("moku"), {}, platform::tbrButtonGroup).setToolTipText(QStringLiteral("木製"));
    Toolbar3->ButtonClick = [this](ToolbarButton& b) { OnToolbar3ButtonClick(b); };

    // The numbering does not follow the layout: Combo2 is the width, Combo1 below it the height
    // and Combo3 the mount height.
    Combo2 = new ComboBox(SSPanel1);
    Combo2->Move(780, 4080, 765);
    Combo1 = new ComboBox(SSPanel1);
    Combo1->Move(780, 4440, 765);
    Combo3 = new ComboBox(SSPanel1);
    Combo3->Move(780, 4770, 765);
    Combo3->setSorted(true);
    for (ComboBox* c : {Combo1, Combo2, Combo3}) {
        c->setFontName(QStringLiteral("ＭＳ ゴシック"));
        c->setFontSize(9);
    }
    const char* labels[2] = {"高さ", "取付高"};
    for (int i = 0; i < 2; ++i) {
        Label2[std::size_t(i)] = new platform::Label(SSPanel1, QString::fromUtf8(labels[i]));
        Label2[std::size_t(i)]->Move(60, i == 0 ? 4470 : 4800, 690, 255);
        Label2[std::size_t(i)]->setForeColor(Qt::white);
        Label2[std::size_t(i)]->setBackColor(QColor(0, 0, 0x80));
        Label2[std::size_t(i)]->setAlignment(2);
    }
    Combo2->Click = [this] { OnCombo2Click(); };
    Combo2->Change = [this] { OnCombo2Change(); };
    Combo2->KeyPress = [this](int& k) { OnCombo2KeyPress(k); };
    Combo1->LostFocus = [this] { OnCombo1LostFocus(); };
    // A height the fitting cannot take is refused when the focus leaves the
    // box, wherever it goes; an empty box stands for the kind's default.
    platform::GuardNumberBox(*Combo1, kHeightRule);
    // The mount height is checked whenever the focus leaves its box; moving
    // to another control of the palette keeps the focus in the box, and a
    // refused value skips the leaving steps.
    Combo3->GotFocus = [this] { mountAtFocus_ = Combo3->Text(); };
    Combo3->LostFocus = [this] {
        QWidget* now = QApplication::focusWidget();
        // The edit field inside Combo3 is a child widget, so focus on the box itself or on one of
        // its children does not count as having moved to another control.
        const bool inPalette = now && isAncestorOf(now) && now != Combo3 && !Combo3->isAncestorOf(now);
        if (inPalette || Combo3->isVisible()) {
            bool cancel = false;
            OnCombo3Validate(cancel);
            if (cancel) {
                // Focus is returned through a zero timer, after the running focus change has
                // finished. When the focus went outside the palette, the old value is restored but
                // the focus is not pulled back.
                if (inPalette)
                    QTimer::singleShot(0, Combo3, [box = Combo3] { box->setFocus(); });
                return;
            }
        }
        OnCombo3LostFocus();
    };
    // The pictures must exist in the lists before the buttons below refer to them by key.
    makePictures();
    for (int i = 1; i <= 16; ++i)
        Toolbar1->Buttons(i).setImage(mKindKeys[std::size_t(i - 1)]);
    Toolbar3->Buttons(1).setImage(QStringLiteral("kinzoku"));
    Toolbar3->Buttons(2).setImage(QStringLiteral("moku"));
    arrangeToolbars();
}

// The places repeat those of the Move calls in the constructor and have to be changed together
// with them.
void TateguSelectForm::arrangeToolbars()
{
    ArrangeInGrid(*Toolbar1, 90, 60, 1485, 1380, 4);
    ArrangeInGrid(*Toolbar2, 90, 3360, 1515, 720, 4);
    ArrangeInGrid(*Toolbar3, 60, 4050, 735, 390, 2);
}

TateguSelectForm::~TateguSelectForm() = default;

void TateguSelectForm::makePictures()
{
    // Variant drawn on the kind button, independent of the one KindRow presses: kind 5 shows
    // variant 1 but starts with variant 2.
    static const int16_t kindMaisu[16] = {2, 2, 2, 1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 16; ++k)
        tateguList->Add(SymbolPicture(int16_t(k), kindMaisu[k], QString::fromUtf8(kKindNames[k]).left(2)),
                        mKindKeys[std::size_t(k)]);
    // Kind -1 has no symbol, so SymbolPicture falls back to the one-character label.
    tateguList->Add(SymbolPicture(-1, 0, QStringLiteral("金")), QStringLiteral("kinzoku"));
    tateguList->Add(SymbolPicture(-1, 0, QStringLiteral("木")), QStringLiteral("moku"));
    struct V {
        const char* key;
        int16_t kind, maisu;
    };
    // The keys are those VariantSlots names; a slot key missing here would have no picture. Some
    // pictures serve several kinds: n1 to n4 are drawn as kind 8 but also appear on kinds 9, 12
    // and 13, for example.
    const V variants[] = {
        {"n1", 8, 1}, {"n2", 8, 2}, {"n3", 8, 3}, {"n4", 8, 4}, {"k1-1", 0, 1}, {"k1-2", 0, 2}, {"k1-3", 0, 3},
        {"k1-4", 0, 4}, {"k2-1", 1, 1}, {"k2-2", 1, 2}, {"k2-3", 1, 3}, {"k2-4", 1, 4}, {"k3-1", 2, 1},
        {"k3-2", 2, 2}, {"k3-3", 2, 3}, {"k3-4", 2, 4}, {"k3-7", 2, 7}, {"hiraki", 6, 1}, {"oyako", 7, 1},
        {"ryoubiraki", 7, 2}, {"fixsodetuki", 5, 5}, {"oyakosodetuki", 5, 6}, {"kata2", 8, 5}, {"kata3", 8, 6},
        {"hikikomi", 8, 7}, {"ryoubiki", 8, 8}, {"k9-6", 9, 5}, {"kaikou", 11, 5}, {"kaikou1", 11, 1},
        {"kaikou_sagari", 11, 6}, {"kaikou_sagari1", 11, 2}, {"kaikou_tesuri", 11, 7}, {"kaikou_tesuri1", 11, 3},
        {"kaikou_sagari_tesuri", 11, 8}, {"kaikou_sagari_tesuri1", 11, 4},
    };
    for (const V& v : variants)
        ImageList1->Add(SymbolPicture(v.kind, v.maisu, QString::number(v.maisu)), QString::fromLatin1(v.key));
}

void TateguSelectForm::OnFormLoad()
{
    // Owned by the plan window: it stays above it, and an Escape the palette
    // does not take reaches the plan window's command.
    if (PlanHost* plan = existingPlanHost(); plan && plan->PlanWindow())
        setParent(plan->PlanWindow(), (windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    // At the plan canvas's top-left corner on screen.
    float x = 0, y = 0;
    const PlanPoint corner = CommonVozurModule::GetCanvasScreenPos(nullptr, x, y);
    Move(corner.x, corner.y, 1680, 5535);
    setBorderStyle(platform::vbFixedToolWindow);   // fixes the size just set
    Toolbar2->setImageList(ImageList1);
    arrangeToolbars();
    // The mount heights are loaded before the kind is set up, because SetupSizeCombos picks its
    // entry from this list.
    SetUwabaCombo();
    mSetupKind = -1;
    const int16_t k = gCurTategu.TypeCode;
    if (k >= 0 && k < 16) {
        ToolbarButton& b = Toolbar1->Buttons(k + 1);
        mKindCaption = b.ToolTipText();
        b.setValue(platform::tbrPressed);
        // Runs the full kind click, so with the default host opening the palette resets the
        // current fitting to the kind's starting variant and an empty pattern name.
        OnToolbar1ButtonClick(b);
    }
    SetupSizeCombos(gCurTategu.TypeCode);
    // The standard heights are installed last and replace the height list that the setup above
    // left in Combo1.
    mTakasaList = {600, 900, 1200, 1500, 1800, 2000, 2100, 2200};
    mTakasaCount = 8;
    SetTakasaCombo();
}

void TateguSelectForm::OnFormActivate()
{
    // Shows the record's kind and variant by pressing the buttons, without running the click
    // handlers as OnFormLoad does, so activation does not start the kind over.
    const int16_t k = gCurTategu.TypeCode;
    if (k >= 0 && k < 16)
        Toolbar1->Buttons(k + 1).setValue(platform::tbrPressed);
    const int16_t n = gCurTategu.PanelCount;
    if (n >= 1 && n <= 8)
        Toolbar2->Buttons(n).setValue(platform::tbrPressed);
}

// vbKeyF1 + 3 is F4 and bit 4 of shift is Alt; a key code of 0 swallows the key.
void TateguSelectForm::OnFormKeyDown(int& keyCode, int shift)
{
    // Alt+F4 would close the palette under the plan window's feet.
    if (keyCode == platform::vbKeyF1 + 3 && (shift & 4))
        keyCode = 0;
}

// A Qt parent deletes its children, so the link is cut to keep the palette from being destroyed
// along with the plan window.
void TateguSelectForm::OnFormUnload(int&)
{
    // The owner link goes before the window does.
    if (parentWidget())
        setParent(nullptr, windowFlags());
}

// Closing through the window's control menu is refused while the host holds the palette; other
// unload modes pass. The callback is tested first because a host may leave it unset.
void TateguSelectForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    if (unloadMode == platform::vbFormControlMenu && TateguHost().HoldsPalette && TateguHost().HoldsPalette())
        cancel = 1;
}

// Qt hides a visible window when its flags change, so the caller has to show the palette again.
void TateguSelectForm::setOnTop(bool on)
{
    mOnTop = on;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
}

// ------------------------------------------------------------- buttons --

int16_t TateguSelectForm::ButtonSelectedIndex(const Toolbar& bar)
{
    // With no button pressed the result is one past the last, such as 9 for the eight variants.
    // Callers must test for it before using it as an index.
    for (int i = 1; i <= bar.ButtonCount(); ++i)
        if (bar.Buttons(i).Value() == platform::tbrPressed)
            return int16_t(i);
    return int16_t(bar.ButtonCount() + 1);
}

// Turns "none pressed" into 0, which sendPressedVariant takes as nothing to send.
int16_t TateguSelectForm::GetMaisu() const
{
    const int16_t n = ButtonSelectedIndex(*Toolbar2);
    return n <= Toolbar2->ButtonCount() ? n : 0;
}

// Type id of what the buttons show now, not of the record, so variant and material must be pressed
// before sizes are looked up. Metal, kind 0, variant 2 gives 0 + 1 + 0 + 0 + 1 = 2; wood, kind 8,
// variant 5 gives 256 + 0 + 64 + 4 + 1 = 325.
int16_t TateguSelectForm::paletteTypeId(int16_t kind) const
{
    const bool wood = Toolbar3->Buttons(2).Value() == platform::tbrPressed;
    return TateguModule::MakeTateguTypeCode(kind, wood ? 1 : 0, GetMaisu());
}

namespace {
// A fitting list that cannot be read offers nothing.
bool ListHas(int16_t typeId, QString* height = nullptr)
{
    // On a read error the caller's height stays untouched, which is why listHeight starts from an
    // empty string.
    QString h, w, p;
    try {
        const bool found = SheetModule::GetTateguListSize(typeId, h, w, p);
        if (height)
            *height = h;
        return found;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}
} // namespace

// The type id takes a wood flag, the reverse of MetalFlag: metal asks with 0, wood with 1.
bool TateguSelectForm::IsKinzoku(int16_t kind, int16_t maisu) const
{
    return ListHas(TateguModule::MakeTateguTypeCode(kind, 0, maisu));
}

bool TateguSelectForm::IsMoku(int16_t kind, int16_t maisu) const
{
    return ListHas(TateguModule::MakeTateguTypeCode(kind, 1, maisu));
}

// Shows the variants the kind has and disables the remaining buttons. For kind 2, buttons 5, 6 and
// 8 go blank; an unknown kind has no slots and disables all eight.
void TateguSelectForm::SetupBottons(int16_t kind)
{
    const std::vector<Slot> slotList = VariantSlots(kind);
    for (int i = 1; i <= 8; ++i) {
        ToolbarButton& b = Toolbar2->Buttons(i);
        if (i <= int(slotList.size()) && slotList[std::size_t(i - 1)].image[0]) {
            b.setImage(QString::fromLatin1(slotList[std::size_t(i - 1)].image));
            b.setToolTipText(QString::fromUtf8(slotList[std::size_t(i - 1)].tip));
            b.setEnabled(true);
        } else {
            b.setImage(QString());
            b.setToolTipText(QString());
            b.setEnabled(false);
        }
    }
}

void TateguSelectForm::enableOptions(int16_t kind)
{
    // Kinds that take storm shutters and the grille. SetupTategu tests the same four kinds before
    // it reads the storm bits, so the two lists belong together.
    const bool all = kind == 0 || kind == 1 || kind == 13 || kind == 14;
    for (platform::SSRibbon* r : SSRibbon1)
        r->setEnabled(all);
    SSRibbon2[0]->setEnabled(true);
    // The screen is refused for kinds 2 and 12 alone, whereas the eave is open to every kind.
    SSRibbon2[1]->setEnabled(all || (kind != 2 && kind != 12));
}

void TateguSelectForm::pressFirstEnabledVariant()
{
    // An enabled pressed button is kept, so a user's variant survives a repeated setup. The value
    // 9 for none pressed fails the test below.
    const int16_t n = ButtonSelectedIndex(*Toolbar2);
    if (n <= 8 && Toolbar2->Buttons(n).Enabled())
        return;
    // Button 1 is pressed first as a fallback, so a variant is pressed even when the loop finds no
    // enabled button.
    Toolbar2->Buttons(1).setValue(platform::tbrPressed);
    for (int i = 1; i <= 8; ++i)
        if (Toolbar2->Buttons(i).Enabled()) {
            Toolbar2->Buttons(i).setValue(platform::tbrPressed);
            break;
        }
}

void TateguSelectForm::sendPressedVariant()
{
    const int16_t n = GetMaisu();
    if (n < 1)
        return;
    // The width box goes back to two-point input before the host learns the variant, since offered
    // widths belong to one type id.
    SetWidthOfMaisu(n);
    TateguHost().SetCurTateguMaisu(n);
}

void TateguSelectForm::SetupTategu(int16_t k)
{
    // Copied before anything changes: the toggles and the masking below can alter the record's
    // options while the old bits are still being tested.
    const int16_t flag = gCurTategu.Options;
    enableOptions(k);
    if (k == 0 || k == 1 || k == 13 || k == 14) {
        mAmadoType = (flag & TateguModule::kFlagAmadoType) != 0;
        if (flag & TateguModule::kFlagAmido)
            SSRibbon2[1]->setValue(true);
        if (flag & TateguModule::kFlagHisashi)
            SSRibbon2[0]->setValue(true);
        if (flag & TateguModule::kFlagAmado)
            SSRibbon1[(flag & TateguModule::kFlagAmadoType) ? 1 : 0]->setValue(true);
    } else if (k == 2) {
        // 0xFC drops the screen and storm bits (0x1, 0x2) but keeps the eave, which this kind may
        // have.
        gCurTategu.Options = int16_t(gCurTategu.Options & 0xFC);
        if (flag & TateguModule::kFlagHisashi)
            SSRibbon2[0]->setValue(true);
    } else {
        // 0xF8 drops the eave as well: of options 0x0F, 0x08 is left.
        gCurTategu.Options = int16_t(gCurTategu.Options & 0xF8);
    }
    SetupBottons(k);
    mCanKinzoku = mCanMoku = false;
    // Asks whether some variant of the kind exists in metal or wood. The short-circuit stops the
    // lookups for a material once one variant has been found.
    for (int16_t n = 1; n <= 8; ++n) {
        mCanKinzoku = mCanKinzoku || IsKinzoku(k, n);
        mCanMoku = mCanMoku || IsMoku(k, n);
    }
    mSetupKind = k;
    if (mCanKinzoku && mCanMoku) {
        Toolbar3->Buttons(1).setEnabled(true);
        Toolbar3->Buttons(2).setEnabled(true);
    } else {
        // With one material on offer its button is pressed and both are locked. With none on
        // offer, the pressed button stays as it was and both are locked too.
        if (mCanKinzoku)
            Toolbar3->Buttons(1).setValue(platform::tbrPressed);
        if (mCanMoku)
            Toolbar3->Buttons(2).setValue(platform::tbrPressed);
        Toolbar3->Buttons(1).setEnabled(false);
        Toolbar3->Buttons(2).setEnabled(false);
    }
    // The order matters: the size lists are looked up by type id, which needs a pressed variant,
    // and sendPressedVariant then works on the filled width list.
    pressFirstEnabledVariant();
    SetupSizeCombos(k);
    sendPressedVariant();
    Toolbar3->update();
}

// The closing steps of SetupTategu without touching option bits, slots or the material buttons.
// The kind click uses it once its own variant and material are pressed.
void TateguSelectForm::ButtonOnlyControl(int16_t kind)
{
    enableOptions(kind);
    pressFirstEnabledVariant();
    SetupSizeCombos(kind);
    sendPressedVariant();
    Toolbar3->update();
}

// Narrows the material to one variant, where SetupTategu judges the kind as a whole. If both
// materials exist, the pressed one stays; if neither does, wood is pressed and both buttons are
// locked.
void TateguSelectForm::setMaterialFor(int16_t kind, int16_t n)
{
    const bool metal = IsKinzoku(kind, n), wood = IsMoku(kind, n);
    if (metal && wood) {
        Toolbar3->Buttons(1).setEnabled(true);
        Toolbar3->Buttons(2).setEnabled(true);
        return;
    }
    Toolbar3->Buttons(metal ? 1 : 2).setValue(platform::tbrPressed);
    Toolbar3->Buttons(metal ? 2 : 1).setValue(platform::tbrUnpressed);
    Toolbar3->Buttons(1).setEnabled(false);
    Toolbar3->Buttons(2).setEnabled(false);
}

void TateguSelectForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    for (int16_t k = 0; k < 16; ++k) {
        if (mKindKeys[std::size_t(k)] != button.Key())
            continue;
        TateguHost().SetCurTateguType(k, QString());
        SetupTategu(k);
        SetupSizeCombos(k);
        // A locked width box must go on showing the fitting's width after SetupTategu has rebuilt
        // its list.
        if (!Combo2->isEnabled())
            Combo2->setText(QString::number(gCurTategu.Width));
        mKindCaption = button.ToolTipText();
        break;
    }
    // Released after SetupTategu, which may have pressed toggles from the options of the fitting
    // before.
    for (platform::SSRibbon* r : SSRibbon1)
        r->setValue(false);
    for (platform::SSRibbon* r : SSRibbon2)
        r->setValue(false);
    const int16_t kind = gCurTategu.TypeCode;
    if (kind >= 0 && kind < 16) {
        const KindSetup row = KindRow(kind);
        ToolbarButton& v = Toolbar2->Buttons(row.maisu);
        v.setValue(platform::tbrPressed);
        // The handler is called by hand because pressing the button here is meant to do the full
        // variant setup as well.
        OnToolbar2ButtonClick(v);
        // Pressed after the variant click, which can press another material through
        // setMaterialFor; the kind's starting material has the last word.
        Toolbar3->Buttons(row.metal ? 1 : 2).setValue(platform::tbrPressed);
    }
    Toolbar3->update();
    // The material may just have changed, and with it the type id, so the size lists are filled
    // again.
    ButtonOnlyControl(kind);
    DrawTateguView();
}

void TateguSelectForm::OnToolbar2ButtonClick(ToolbarButton& button)
{
    // An unknown key is treated as variant 1.
    int16_t n = 1;
    for (int i = 0; i < 8; ++i)
        if (button.Key() == QLatin1String(kVariantKeys[i]))
            n = int16_t(i + 1);
    // Comes before SetHabaCombo, because the width list is looked up with the material that is
    // pressed.
    setMaterialFor(gCurTategu.TypeCode, n);
    TateguHost().SetCurTateguMaisu(n);
    SetHabaCombo(gCurTategu.TypeCode);
    TateguHost().SetTateguInputMode(0);
    SetWidthOfMaisu(n);
    SetupTategu(gCurTategu.TypeCode);
    // Repeated because SetupTategu sets the material buttons for the whole kind and may have
    // unlocked a material this variant lacks.
    setMaterialFor(gCurTategu.TypeCode, n);
    DrawTateguView();
}

void TateguSelectForm::OnToolbar3ButtonClick(ToolbarButton& button)
{
    TateguHost().SetCurTateguTukuri(button.Key());
    SetHabaCombo(gCurTategu.TypeCode);
    SetupTategu(gCurTategu.TypeCode);
    if (!Combo2->isEnabled())
        Combo2->setText(QString::number(gCurTategu.Width));
    DrawTateguView();
}

void TateguSelectForm::OnSSRibbon1Click(int index, int value)
{
    // The rolling shutter's mask 0x12 covers both the storm bit and the type bit, so it sets and
    // clears them together: options 0x04 become 0x16 when pressed and 0x04 again when released.
    static const int16_t masks[3] = {0x02, 0x12, 0x20};
    const int16_t mask = masks[index];
    TateguHost().SetCurTateguFlag(mask, value ? mask : int16_t(0));
    if (index == 1)
        mAmadoType = value != 0;
    DrawTateguView();
}

void TateguSelectForm::OnSSRibbon2Click(int index, int value)
{
    const int16_t mask = index == 0 ? 0x04 : 0x01;
    TateguHost().SetCurTateguFlag(mask, value ? mask : int16_t(0));
}

// ------------------------------------------------------------- preview --

void TateguSelectForm::buttonState(Toolbar& bar, bool on)
{
    for (int i = 1; i <= bar.ButtonCount(); ++i)
        bar.Buttons(i).setEnabled(on);
    bar.setEnabled(on);
}

void TateguSelectForm::ClearTateguView()
{
    Picture1->setAutoRedraw(true);
    Picture1->Cls();
    Picture1->Refresh();
}

void TateguSelectForm::DrawTateguView()
{
    // SetupBottons enables single buttons even while the bar is locked; this disables them again.
    if (!Toolbar2->isEnabled())
        buttonState(*Toolbar2, false);
    Picture1->setAutoRedraw(true);
    Picture1->Cls();
    Picture1->setCurrentX(Picture1->ScaleLeft());
    Picture1->setCurrentY(Picture1->ScaleTop());
    // Names get a leading space as a margin, except those of eight characters, which start at the
    // edge.
    Picture1->Print(mKindCaption.size() == 8 ? mKindCaption : QStringLiteral(" ") + mKindCaption);
    Picture1->setForeColor(0);
    // 28 units a pixel (the box has no border).
    const QSize px = Picture1->Image().size();
    const double w = px.width() * 28.0, h = px.height() * 28.0;
    Picture1->Scale(0, 0, w, h);
    const int16_t kind = gCurTategu.TypeCode;
    // Kinds 5 and 6 have their wall line drawn lower. For a 90 x 83 pixel box, w is 2520 and h
    // 2324: the symbol runs from x 460 to 2060, at y 1412 normally and at y 1812 for these two.
    const double a = (kind == 5 || kind == 6) ? 1300 : 500;
    const auto half = [](double v) { return int32_t(vb::RoundEven(v)) / 2; };
    int16_t dir = 3, rec = -1;
    int32_t colour = 0;
    TateguModule::DrawTateguSymbol(*Picture1, kind, half(w - 1600), half(h + a), half(w + 1600), half(h + a), dir,
                                   gCurTategu.PanelCount, colour, gCurTategu.Options, 0, rec);
    Picture1->Refresh();
}

void TateguSelectForm::LockPanel(bool on)
{
    buttonState(*Toolbar1, !on);
    buttonState(*Toolbar2, !on);
    buttonState(*Toolbar3, !on);
    if (on)
        ClearTateguView();
    // The width box follows the panel in both directions, so a caller that wants it locked on an
    // open panel must call LockSize(true) afterwards, as SetupModifyTategu does.
    LockSize(on);
}

// Disabling the width box also silences it: OnCombo2Click and OnCombo2Change return at once, and
// SetWidthOfMaisu leaves it alone.
void TateguSelectForm::LockSize(bool on) { Combo2->setEnabled(!on); }

void TateguSelectForm::InitTategu() { SetupTategu(gCurTategu.TypeCode); }

// Shows a kind without running the click handler, so the record keeps its variant, pattern and
// options. A kind out of range just disables the variant buttons.
void TateguSelectForm::SetTateguButton(int16_t kind)
{
    SetupBottons(kind);
    if (kind < 0 || kind >= 16)
        return;
    ToolbarButton& b = Toolbar1->Buttons(kind + 1);
    b.setValue(platform::tbrPressed);
    mKindCaption = b.ToolTipText();
    DrawTateguView();
}

void TateguSelectForm::SetTateguMaisu(int16_t maisu)
{
    if (maisu >= 1 && maisu <= 8)
        Toolbar2->Buttons(maisu).setValue(platform::tbrPressed);
    SetWidthOfMaisu(maisu);
}

void TateguSelectForm::SetupModifyTategu()
{
    // Works from a copy, since setting the controls can run handlers that write to gCurTategu
    // through the host.
    const TateguRec t = gCurTategu;
    SetTateguMaisu(t.PanelCount);
    SetTateguButton(t.TypeCode);
    SetAmido(t.Options & TateguModule::kFlagAmido);
    SetAmado(t.Options & TateguModule::kFlagAmado, t.Options & TateguModule::kFlagAmadoType);
    SetHisashi(t.Options & TateguModule::kFlagHisashi);
    SetKousi(t.Options & TateguModule::kFlagKousi);
    SetKinzoku(t.MetalFlag != 0);
    LockPanel(false);
    // Must follow LockPanel(false), which unlocks the width box, and come before SetTateguWidth,
    // so that writing the width does not run the typed-width handling.
    LockSize(true);
    SetTateguWidth(t.Width);
    try {
        // The height list is filled directly here because the locked width box will not do it. The
        // material is turned from MetalFlag into the wood flag that the type id expects.
        SheetModule::FillTateguHeightCombo(
            TateguModule::MakeTateguTypeCode(t.TypeCode, t.MetalFlag == 0 ? 1 : 0, t.PanelCount), t.Width, *Combo1);
    } catch (const vb::RuntimeError&) {
        Combo1->Clear();
    }
    // The record's heights are written after the list is filled, so that they are what the boxes
    // finally show.
    SetHight(t.Height);
    SetUwaba(t.TopHeight);
    SetModifyMode(true);
}

void TateguSelectForm::SetModifyMode(bool on)
{
    ToolbarButton& corner = Toolbar1->Buttons(TateguModule::CornerDemado + 1);
    if (!on) {
        corner.setEnabled(true);
        return;
    }
    // While a fitting is being modified it cannot be turned into a corner bay;
    // SetModifyMode(false) offers that kind again.
    corner.setEnabled(false);
    // LockPanel(false) has enabled both material buttons in SetupModifyTategu; this limits them
    // again to what the variant is made in.
    setMaterialFor(gCurTategu.TypeCode, gCurTategu.PanelCount);
}

int16_t TateguSelectForm::GetKinzoku() const
{
    return Toolbar3->Buttons(1).Value() == platform::tbrPressed ? 1 : 0;
}
bool TateguSelectForm::GetAmido() const { return SSRibbon2[1]->Value(); }
bool TateguSelectForm::GetAmado() const { return SSRibbon1[0]->Value() || SSRibbon1[1]->Value(); }
bool TateguSelectForm::GetHisashi() const { return SSRibbon2[0]->Value(); }
bool TateguSelectForm::GetKousi() const { return SSRibbon1[2]->Value(); }
void TateguSelectForm::SetAmido(bool on) { SSRibbon2[1]->setValue(on); }
// Rolling counts only together with storm, just as option bit 0x10 has its meaning only with 0x2.
void TateguSelectForm::SetAmado(bool storm, bool rolling)
{
    SSRibbon1[0]->setValue(storm);
    SSRibbon1[1]->setValue(storm && rolling);
}
void TateguSelectForm::SetHisashi(bool on) { SSRibbon2[0]->setValue(on); }
void TateguSelectForm::SetKinzoku(bool on) { Toolbar3->Buttons(on ? 1 : 2).setValue(platform::tbrPressed); }
void TateguSelectForm::SetKousi(bool on) { SSRibbon1[2]->setValue(on); }

// ----------------------------------------------------------- size boxes --

void TateguSelectForm::SetTakasaCombo()
{
    Combo1->Clear();
    for (int i = 0; i < mTakasaCount; ++i)
        Combo1->AddItem(RightAligned(mTakasaList[std::size_t(i)], 4));
}

void TateguSelectForm::SetUwabaCombo()
{
    const QString file = DataHeimenIniPath();
    QString section = QStringLiteral("TateguDlg") + QString::number(gModule);
    int32_t n = 0;
    if (!WholeNumber(CommonModule::GetIniString(section, QStringLiteral("ListCount"), QStringLiteral("0"), file), n))
        n = 0;
    // The section of the current module comes first. If its count is missing, zero or not a
    // number, the common section is used.
    if (n == 0) {
        section = QStringLiteral("TateguDlg");
        if (!WholeNumber(CommonModule::GetIniString(section, QStringLiteral("ListCount"), QStringLiteral("0"), file),
                         n))
            n = 0;
    }
    Combo3->Clear();
    // The cap of 1000 bounds the loop against an absurd count in the settings; a negative count
    // adds nothing.
    for (int32_t i = 1; i <= n && i <= 1000; ++i) {
        const QString v = platform::GetPrivateProfileString(section, QStringLiteral("List") + QString::number(i),
                                                            QStringLiteral("0"), file, 255);
        if (vb::IsNumeric(v))
            Combo3->AddItem(v);
    }
}

void TateguSelectForm::SetHabaCombo(int16_t kind)
{
    try {
        SheetModule::FillTateguWidthCombo(paletteTypeId(kind), *Combo2);
    } catch (const vb::RuntimeError&) {
        Combo2->Clear();
    }
    // The two-point entry is added even when the width list cannot be read. Its text has no
    // leading number, so OnCombo2Click reads it as width 0.
    Combo2->AddItem(QStringLiteral("二点"));
    // Item data 0 marks the two-point entry; selectTwoPointSilently and SetWidthOfMaisu search for
    // it by this value and not by its text or position.
    Combo2->setItemData(Combo2->NewIndex(), 0);
}

QString TateguSelectForm::listHeight(int16_t kind) const
{
    QString h;
    ListHas(paletteTypeId(kind), &h);
    return h;
}

// Kinds 4 and 5 mount at 1900, and kinds 6 to 10 at their own height. For the others the height
// must exceed 1600 to be used: 1800 gives 1800, but 1200 and 1600 both give 2000.
QString TateguSelectForm::mountDefault(int16_t kind, const QString& height)
{
    if (kind == 4 || kind == 5)
        return QStringLiteral("1900");
    if (kind >= 6 && kind <= 10)
        return height;
    return vb::Val(height) > 1600 ? height : QStringLiteral("2000");
}

void TateguSelectForm::SetupSizeCombos(int16_t kind)
{
    // Setting the boxes can run handlers that lead back here; the flag makes such a nested call
    // return. It is cleared at the end, so a new early return must clear it too.
    if (mInSizeSetup)
        return;
    mInSizeSetup = true;
    SetHabaCombo(kind);
    QString h = listHeight(kind);
    if (h.trimmed().isEmpty())
        h = QStringLiteral("2000");
    const int32_t hv = int32_t(vb::Val(h));
    int found = -1;
    // Takes the first entry that is at least the listed height: with 600, 900, 1200, 1500 and so
    // on, 1300 selects 1500. If no entry is large enough, the height is written as text.
    for (int i = 0; i < Combo1->ListCount() && found < 0; ++i) {
        int32_t v = 0;
        if (WholeNumber(Combo1->List(i), v) && v >= hv)
            found = i;
    }
    if (found >= 0)
        Combo1->setListIndex(found);
    else
        Combo1->setText(h);
    const QString m = mountDefault(kind, h);
    const int32_t mv = int32_t(vb::Val(m));
    for (int i = 0; i < Combo3->ListCount(); ++i) {
        int32_t v = 0;
        if (WholeNumber(Combo3->List(i), v) && v >= mv) {
            Combo3->setListIndex(i);
            break;
        }
    }
    // Written after the list selection, so the box shows the exact default: for 1900 with entries
    // 1800 and 2000, the loop picks 2000 and the text then becomes 1900.
    Combo3->setText(m);
    mInSizeSetup = false;
}

// With two-point input no width is chosen, so the width-dependent height list is emptied and the
// type's listed height stands alone. Without a listed height the mount box is left as it is.
void TateguSelectForm::Set2PointH()
{
    Combo1->Clear();
    const QString h = listHeight(gCurTategu.TypeCode);
    Combo1->setText(h);
    if (vb::IsNumeric(h))
        Combo3->setText(mountDefault(gCurTategu.TypeCode, h));
}

void TateguSelectForm::selectTwoPointSilently()
{
    for (int i = 0; i < Combo2->ListCount(); ++i)
        if (Combo2->ItemData(i) == 0) {
            const bool enabled = Combo2->isEnabled();
            // OnCombo2Click ignores a disabled box, so the entry can be selected without switching
            // the input mode or the heights. The earlier enabled state is restored afterwards, so
            // a locked box stays locked.
            Combo2->setEnabled(false);
            Combo2->setListIndex(i);
            Combo2->setEnabled(enabled);
        }
}

// The variant number is not used: a change of variant returns the width box to its two-point entry
// whichever variant it is.
void TateguSelectForm::SetWidthOfMaisu(int16_t)
{
    if (!Combo2->isEnabled())
        return;
    TateguHost().SetTateguInputMode(0);
    for (int i = 0; i < Combo2->ListCount(); ++i)
        if (Combo2->ItemData(i) == 0) {
            if (Combo2->ListIndex() == i)
                OnCombo2Click();   // already on it: the click still switches to two points
            else
                Combo2->setListIndex(i);
            break;
        }
}

// Mode 1 is two-point input and mode 0 input with a fixed width, the same values OnCombo2Click
// sends to the host. In mode 0 a width below 0.1 counts as none and shows the two-point entry.
void TateguSelectForm::InputMode(int16_t mode)
{
    if (mode == 0) {
        if (LeadingNumber(Combo2->Text()) < 0.1)
            selectTwoPointSilently();
    } else if (mode == 1) {
        Combo2->setText(QStringLiteral("0"));
        Set2PointH();
    }
    DrawTateguView();
}

void TateguSelectForm::SetTateguWidth(int16_t width) { Combo2->setText(QString::number(width)); }

// A stored 0 means no height was set and shows 1200; SetUwaba does the same with 2000.
void TateguSelectForm::SetHight(int32_t height)
{
    Combo1->setText(height == 0 ? QStringLiteral("1200") : QString::number(height));
}

void TateguSelectForm::SetUwaba(int32_t mountHeight)
{
    Combo3->setText(mountHeight == 0 ? QStringLiteral("2000") : QString::number(mountHeight));
}

// An empty box or one without a leading number reads as 0 and gives the default of the kind: 1900
// for 4 and 5, 1800 for 6 to 10, otherwise 2000.
double TateguSelectForm::GetHight() const
{
    const double v = LeadingNumber(Combo1->Text());
    if (v != 0)
        return v;
    const int16_t k = gCurTategu.TypeCode;
    if (k == 4 || k == 5)
        return 1900;
    if (k >= 6 && k <= 10)
        return 1800;
    return 2000;
}

// Returns the text as typed, so the caller has to convert it; an empty box stands for 2100.
QString TateguSelectForm::GetUwaba() const
{
    return Combo3->Text().isEmpty() ? QStringLiteral("2100") : Combo3->Text();
}

void TateguSelectForm::OnCombo2Click()
{
    if (!Combo2->isEnabled() || Combo2->ListIndex() < 0)
        return;
    const int32_t w = int32_t(vb::RoundEven(LeadingNumber(Combo2->List(Combo2->ListIndex()))));
    if (w == 0) {
        TateguHost().SetTateguInputMode(1);
        Set2PointH();
        return;
    }
    TateguHost().SetTateguInputMode(0);
    // Clamped before the cast, because the record's width has 16 bits and a larger value would
    // wrap.
    const int16_t width = int16_t(std::clamp<int32_t>(w, -32768, 32767));
    TateguHost().SetCurTateguWidth(width);
    try {
        SheetModule::FillTateguHeightCombo(paletteTypeId(gCurTategu.TypeCode), width, *Combo1);
    } catch (const vb::RuntimeError&) {
        Combo1->Clear();
    }
    // The first height is selected before the mount default is worked out below, since that
    // default is taken from Combo1's text.
    if (Combo1->ListCount() > 0)
        Combo1->setListIndex(0);
    Combo3->setText(mountDefault(gCurTategu.TypeCode, Combo1->Text()));
    DrawTateguView();
}

void TateguSelectForm::OnCombo2Change()
{
    // The flag stops the handler from re-entering itself while it selects the two-point entry; a
    // locked box is ignored.
    if (mInWidthChange || !Combo2->isEnabled())
        return;
    mInWidthChange = true;
    const double lead = LeadingNumber(Combo2->Text());
    const double r = vb::RoundEven(lead);
    // Typed text may be half finished, so a number outside 16 bits counts as 0 and leads to
    // two-point input: 900.5 rounds to 900, while 40000 gives 0.
    const int16_t w = (r >= -32768 && r <= 32767) ? int16_t(r) : 0;
    if (w != 0) {
        TateguHost().SetCurTateguWidth(w);
        try {
            SheetModule::FillTateguHeightCombo(paletteTypeId(gCurTategu.TypeCode), w, *Combo1);
        } catch (const vb::RuntimeError&) {
            Combo1->Clear();
        }
        if (Combo1->ListCount() > 0)
            Combo1->setListIndex(0);
        DrawTateguView();
    } else {
        selectTwoPointSilently();
    }
    mInWidthChange = false;
}

void TateguSelectForm::OnCombo2KeyPress(int& keyAscii)
{
    // Lets control characters such as Backspace and Enter through, and the space as well. After
    // that one decimal point and the digits pass; setting the key to 0 discards the rest.
    if (keyAscii <= 32)
        return;
    if (keyAscii == '.' && !Combo2->Text().contains(QLatin1Char('.')))
        return;
    if (keyAscii >= '0' && keyAscii <= '9')
        return;
    vb::Beep();
    keyAscii = 0;
}

// Settles a typed value when the focus leaves. Whole numbers from 1 to 32000 select the entry of
// equal value, or are added as a new entry and selected.
void TateguSelectForm::leaveBox(ComboBox& box)
{
    int32_t v = 0;
    const QString t = box.Text().trimmed();
    if (!WholeNumber(t, v))
        v = 0;
    if (!t.isEmpty() && v > 0 && v <= 32000) {
        for (int i = 0; i < box.ListCount(); ++i) {
            int32_t e = 0;
            // Compared as numbers, because list entries are padded: typed 1800 matches an entry
            // with leading spaces.
            if (WholeNumber(box.List(i), e) && e == v) {
                box.setListIndex(i);
                return;
            }
        }
        box.AddItem(RightAligned(v, 5));
        box.setListIndex(box.NewIndex());
        return;
    }
    // Empty, non-numeric or out-of-range text falls back to the first entry; with an empty list
    // the text stays.
    if (box.ListCount() > 0)
        box.setListIndex(0);
}

void TateguSelectForm::OnCombo1LostFocus()
{
    // Text that still equals the selected entry needs no settling, so the selection is not set a
    // second time.
    if (Combo1->ListIndex() >= 0 && Combo1->List(Combo1->ListIndex()) == Combo1->Text())
        return;
    leaveBox(*Combo1);
}

void TateguSelectForm::OnCombo3LostFocus() { leaveBox(*Combo3); }

void TateguSelectForm::OnCombo3Validate(bool& cancel)
{
    const QString refusal = platform::NumberBoxRefusal(Combo3->Text(), kMountRule);
    if (refusal.isEmpty())
        return;
    // The value is not taken: the box shows again what it held before.
    Combo3->setText(mountAtFocus_);
    vb::MsgBox(kMountRule.message, vb::vbCritical);
    // Tells the focus handler to skip leaveBox, which would otherwise settle the restored text as
    // if it had just been entered.
    cancel = true;
}
