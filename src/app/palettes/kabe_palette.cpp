/*
 * Builds the wall, handrail and column palette and turns its controls into the numbers the plan
 * window asks for. The constructor makes the widgets with the wall mode pressed; a toolbar click
 * then shows one panel or none, resizes the window and starts the matching command. The getters
 * store nothing: they read the pressed button, the chosen option and the height box at each call.
 * ChangeKai has to follow the current storey, because it decides which through columns can be
 * chosen. A separate dialog builds its boxes and filters their keys.
 */
#include "app/palettes/kabe_palette.h"

#include <cmath>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/framing/hasira_module.h"
#include "program/settings_files.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/vb/numeric.h"

using platform::ToolbarButton;

namespace {
// Outer size at load, in twips; after that each toolbar mode sets a height of its own.
constexpr int kDesignWidth = 2985;
constexpr int kDesignHeight = 1425;
// Column kind code and lowest storey (0: the current one) of each option.
constexpr int16_t kHasiraCode[8] = {3, 5, 6, 7, 8, 5, 9, 10};

// Integer division drops the remainder, so a length that is no multiple of a pixel comes out
// slightly short.
int px(int twips) { return twips / platform::kTwipsPerPixel; }

template <class W>
void place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}
} // namespace

KabeSelectForm::KabeSelectForm() : PaletteInstance(Traits{true, true})
{
    setCaption(QStringLiteral("壁・手すり・柱"));
    Toolbar1 = new platform::Toolbar(this);
    struct B {
        const char* key;
        const char* tip;
    };
    // The keys are what GetMode returns and what the click handler compares, so a key changed here
    // must change there too.
    static const B buttons[] = {{"kSelect", "選択"}, {"kInputOne", "壁"}, {"kTesuri", "手すり"}, {"kHasira", "柱"}};
    for (const B& b : buttons) {
        ToolbarButton& t = Toolbar1->AddButton(QString::fromLatin1(b.key), QString::fromUtf8(b.tip),
                                               platform::tbrButtonGroup);
        t.setToolTipText(QString::fromUtf8(b.tip));
    }
    // This replaces the captions by narrow pictures, which is why each button was also given its
    // full name as a tool tip.
    UseToolIcons(*Toolbar1);
    Toolbar1->Buttons(QStringLiteral("kSelect")).setVisible(false);
    Toolbar1->Buttons(QStringLiteral("kSelect")).setEnabled(false);
    // Pressed from the start, so GetMode answers kInputOne and GetType a wall before any click.
    Toolbar1->Buttons(QStringLiteral("kInputOne")).setValue(platform::tbrPressed);
    Toolbar1->ButtonClick = [this](ToolbarButton& b) { OnToolbar1ButtonClick(b); };
    Toolbar1->move(px(135), px(135));
    // The bar needs its final size here, since the label and the height box are placed from its
    // width.
    Toolbar1->resize(Toolbar1->sizeHint());

    const int boxLeft = px(135) + Toolbar1->width() + 6;
    auto* label = new platform::Label(this, QStringLiteral("高さ"));
    label->setGeometry(boxLeft, px(135), 30, 20);
    Text1 = new platform::TextBox(this);
    Text1->setAlignment(platform::vbRightJustify);
    Text1->setText(QStringLiteral("1000"));
    Text1->setGeometry(boxLeft + 32, px(135), 60, 22);
    // Enter (13) and line feed (10) are dropped silently. Other codes below 33, such as backspace,
    // pass on; anything else that is not a digit beeps and is dropped.
    Text1->KeyPress = [](int& key) {
        if (key == 13 || key == 10) {
            key = 0;
            return;
        }
        if (key < 33 || CommonETCModule::IsDigitKey(int16_t(key)))
            return;
        vb::Beep();
        key = 0;
    };
    // A wall is at least 1 mm and less than 100 m high.
    platform::GuardNumberBox(*Text1, {{1, 99999}, {}, {}});

    // Partial walls: each option keeps a height of its own in its tag.
    Panel[0] = new QWidget(this);
    place(Panel[0], 90, 540, 2805, 780);
    static const char* walls[] = {"腰壁", "下がり壁"};
    for (int i = 0; i < 2; ++i) {
        platform::OptionButton* o = Option1[size_t(i)] = new platform::OptionButton(Panel[0], QString::fromUtf8(walls[i]));
        place(o, 270 + 1215 * i, 135, 1200, 330);
        o->Tag = QStringLiteral("1000");
        // The option is captured by value, so each handler keeps its own option after the loop
        // moves on.
        o->Click = [this, o] { Text1->setText(o->Tag); };
        o->LostFocus = [this, o] { o->Tag = Text1->Text(); };
    }
    Option1[0]->setValue(true);

    // Columns, designed below the visible area.
    Panel[1] = new QWidget(this);
    // At 1695 twips the panel starts below the 1425 high window; the column mode moves it up to
    // 540 when it shows it.
    place(Panel[1], 90, 1695, 2805, 2745);
    struct O {
        const char* caption;
        int left, top;
    };
    // The order must match kHasiraCode. Options 1, 5 and 6 are the through columns, and
    // GetHasiraKai and ChangeKai address them by these positions. They stand 810 twips apart in
    // the 1440 row, so they get a width of 800 instead of 1200.
    static const O cols[8] = {{"ポーチ柱", 270, 135}, {"1-2", 270, 1440},  {"管柱", 270, 450},  {"床柱", 1485, 135},
                              {"階段柱", 1485, 450},  {"2-3", 1080, 1440}, {"1-3", 1890, 1440}, {"勝柱", 270, 765}};
    for (int i = 0; i < 8; ++i) {
        Option2[size_t(i)] = new platform::OptionButton(Panel[1], QString::fromUtf8(cols[i].caption));
        // As wide as the room to the next column: the captions show whole.
        place(Option2[size_t(i)], cols[i].left, cols[i].top, cols[i].top < 1440 ? 1200 : 800, 300);
    }
    Option2[0]->setValue(true);
    auto* through = new platform::Label(Panel[1], QStringLiteral("通し柱"));
    place(through, 270, 1140, 1200, 270);
    auto* frame = new platform::Frame(Panel[1], QStringLiteral("自動配置"));
    place(frame, 135, 1890, 2535, 735);
    Command1 = new platform::CommandButton(frame, QStringLiteral("配置実行"));
    place(Command1, 135, 300, 1080, 345);
    // The plan window is looked up at the click, so the button does nothing when there is none.
    // The drawing is refreshed after the columns of the current storey are placed.
    Command1->Click = [] {
        VozurForm* f = VozurForm::existing();
        if (!f)
            return;
        HasiraModule::PlaceColumnsAuto(f->curKai);
        f->DrawVozur();
    };
    Command2 = new platform::CommandButton(frame, QStringLiteral("柱削除..."));
    place(Command2, 1350, 300, 1080, 345);
    Command2->setVisible(false);

    resize(px(kDesignWidth), px(kDesignHeight));
}

void KabeSelectForm::OnPaletteLoad() { placeAtCanvasCorner(kDesignWidth, kDesignHeight); }

// A wall gives 0 for 腰壁 and 4 for 下がり壁, a handrail gives 1. The column and select modes, and a bar
// with no button pressed, have no wall type and give nullopt.
std::optional<int16_t> KabeSelectForm::GetType() const
{
    const QString mode = GetMode();
    if (mode == QLatin1String("kInputOne"))
        return Option1[1]->Value() ? int16_t(4) : int16_t(0);
    if (mode == QLatin1String("kTesuri"))
        return int16_t(1);
    return std::nullopt;
}

// The text is read as a number and rounded: "1000" gives 1000, while "99999999999" is out of range
// and gives 0. The negated comparison also sends a NaN to 0, and it has to come before CLng, which
// could not hold such values.
int32_t KabeSelectForm::GetKabeHeight() const
{
    const double v = vb::Val(Text1->Text());
    // Only digits can be typed; a pasted giant still must not overflow.
    if (!(std::fabs(v) < 2147483647.0))
        return 0;
    return vb::CLng(v);
}

// The code alone does not tell "1-2" from "2-3": both give 5, and GetHasiraKai supplies the lowest
// storey that separates them. 0 means no option is chosen.
int16_t KabeSelectForm::GetHasiraType() const
{
    for (int i = 0; i < 8; ++i)
        if (Option2[size_t(i)]->Value())
            return kHasiraCode[i];
    return 0;
}

// Through columns name their own lowest storey whatever the current one is: "1-2" and "1-3" start
// at 1, "2-3" at 2. On storey 3 with "2-3" chosen the result is 2; with 管柱 it is the 3 passed in.
int16_t KabeSelectForm::GetHasiraKai(int16_t storey) const
{
    if (Option2[1]->Value() || Option2[6]->Value())
        return 1;
    if (Option2[5]->Value())
        return 2;
    return storey;
}

// Allows only the two-storey columns that touch the given storey: "1-2" on 1, both on 2, "2-3" on
// 3. "1-3" touches all three and is left alone, and other storey numbers change nothing.
void KabeSelectForm::ChangeKai(int16_t storey)
{
    switch (storey) {
    case 1:
        // The choice moves to the option that stays available before this one is disabled;
        // otherwise a disabled option would remain chosen and GetHasiraType would still report it.
        if (Option2[5]->Value())
            Option2[1]->setValue(true);
        Option2[1]->setEnabled(true);
        Option2[5]->setEnabled(false);
        break;
    case 2:
        Option2[1]->setEnabled(true);
        Option2[5]->setEnabled(true);
        break;
    case 3:
        if (Option2[1]->Value())
            Option2[5]->setValue(true);
        Option2[1]->setEnabled(false);
        Option2[5]->setEnabled(true);
        break;
    default:
        break;
    }
}

// Takes the outer height in twips and keeps the position and width, so the palette stays where the
// user dragged it.
void KabeSelectForm::setPaletteHeight(int twips) { Move(Left(), Top(), Width(), twips); }

// The background follows the enabled state, so a box that takes no input looks like the window
// around it.
void KabeSelectForm::setHeightBoxEnabled(bool on)
{
    Text1->setEnabled(on);
    Text1->setBackColor(palette().color(on ? QPalette::Base : QPalette::Button));
}

// The two panels share the place at 540 twips, so each mode hides the one it does not need. The
// window grows to 3690 for the columns and 1755 for partial walls, and shrinks to 1080 when no
// panel shows.
void KabeSelectForm::OnToolbar1ButtonClick(ToolbarButton& button)
{
    VozurForm* f = VozurForm::existing();
    if (!f)
        return;
    const QString key = button.Key();
    if (key == QLatin1String("kHasira")) {
        f->CmdInputHasira();
        // The storey may have changed since the columns were last shown, so the through-column
        // options are brought up to date before the panel appears.
        ChangeKai(f->GetCurKai());
        setHeightBoxEnabled(false);
        Panel[0]->hide();
        Panel[1]->move(Panel[1]->x(), px(540));
        Panel[1]->show();
        setPaletteHeight(3690);
    } else if (key == QLatin1String("kInputOne")) {
        Panel[0]->move(Panel[0]->x(), px(540));
        Panel[0]->show();
        Panel[1]->hide();
        setPaletteHeight(1755);
        f->CmdInputKabe();
        setHeightBoxEnabled(true);
    } else if (key == QLatin1String("kTesuri")) {
        Panel[0]->hide();
        Panel[1]->hide();
        setPaletteHeight(1080);
        // Walls and handrails start the same command; GetType tells them apart by the pressed
        // button.
        f->CmdInputKabe();
        setHeightBoxEnabled(true);
    } else if (key == QLatin1String("kSelect")) {
        f->CmdSelectKabe();
        Panel[0]->hide();
        Panel[1]->hide();
        setPaletteHeight(1080);
        setHeightBoxEnabled(false);
    }
}

KabeChangeForm::KabeChangeForm()
{
    setCaption(QStringLiteral("壁仕様変更"));
    setControlBox(false);
    Frame1 = new platform::Frame(this, QStringLiteral("設定する面積の求め方"));
    place(Frame1, 120, 120, 3600, 1140);
    static const char* ways[] = {"高さ", "割合"};
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = new platform::OptionButton(Frame1, QString::fromUtf8(ways[i]));
        place(Option1[size_t(i)], 180, 300 + 420 * i, 1200, 300);
        Text1[size_t(i)] = new platform::TextBox(Frame1);
        place(Text1[size_t(i)], 1500, 270 + 420 * i, 1200, 330);
    }
    Option1[0]->setValue(true);
    // The third row lies below the frame's visible area, as designed.
    Check1 = new platform::CheckBox(Frame1, QStringLiteral("長さ"));
    place(Check1, 180, 1140, 1200, 300);
    Text1[2] = new platform::TextBox(Frame1);
    place(Text1[2], 1500, 1140, 1200, 330);
    // All three boxes share one static filter, so the handler needs no capture.
    for (platform::TextBox* t : Text1)
        t->KeyPress = [](int& key) { OnText1KeyPress(key); };
    setBorderStyle(platform::vbFixedDialog);
    resize(px(3960), px(1500));
}

// Codes up to 32 pass, so backspace works. Minus and point are tested before the digit check
// because they are dropped without the beep other characters get.
void KabeChangeForm::OnText1KeyPress(int& key)
{
    if (key <= 32)
        return;
    if (key == '-' || key == '.') {
        key = 0;   // whole positive numbers only, and no fuss about it
        return;
    }
    if (CommonETCModule::IsDigitKey(int16_t(key)))
        return;
    vb::Beep();
    key = 0;
}
