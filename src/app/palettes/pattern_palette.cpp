/*
 * Collects the side, the wall offset and the width of a stair and passes them to the plan window
 * on 確定. Each change of the width text goes through one check that enables or disables the button,
 * and the click converts the same text again with the same helper. Loading puts the default width
 * in the box and runs that check once, so the button is right before the user types.
 */
#include "app/palettes/pattern_palette.h"

#include <optional>

#include "app/vozur_form.h"
#include "plan/model/grid_table.h"
#include "program/settings_files.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/number_input.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {
constexpr int kDesignWidth = 2535;
constexpr int kDesignHeight = 1530;

int px(int twips) { return twips / platform::kTwipsPerPixel; }

// The width as the stair takes it: the nearest whole number, halves to even;
// none when the text is no number or too big for 16 bits.
std::optional<int16_t> widthOf(const QString& text)
{
    try {
        // For example "910.5" gives 910 and "911.5" gives 912, while "40000" is beyond 32767 and
        // ends in the catch below.
        return vb::CInt(text);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}
} // namespace

PatternSelectForm::PatternSelectForm() : PaletteInstance(Traits{true, true})
{
    setCaption(QStringLiteral("階段パターン"));
    setFormFont(QStringLiteral("Arial"), 6);
    Frame1 = new platform::Frame(this, QStringLiteral("描画方向"));
    Frame1->setGeometry(px(90), px(120), px(1320), px(900));
    Option1[0] = new platform::OptionButton(Frame1, QStringLiteral("右（回り）"));
    Option1[1] = new platform::OptionButton(Frame1, QStringLiteral("左（回り）"));
    Option1[0]->setGeometry(px(120), px(240), px(1140), px(270));
    Option1[1]->setGeometry(px(120), px(540), px(1140), px(270));
    Option1[0]->setValue(true);
    Check1 = new platform::CheckBox(this, QStringLiteral("壁ｵﾌｾｯﾄ"));
    Check1->setGeometry(px(1500), px(180), px(990), px(270));
    Check1->setValue(platform::vbChecked);
    Label1 = new platform::Label(this, QStringLiteral("幅"));
    Label1->setGeometry(px(90), px(1080), px(300), px(300));
    Label1->setStyleSheet(QStringLiteral("color: white; background: #000080;"));
    Text1 = new platform::TextBox(this);
    Text1->setAlignment(platform::vbRightJustify);
    Text1->setGeometry(px(420), px(1080), px(990), px(300));
    // Set before the Change handler is attached: the handler uses Command1, which does not exist
    // yet at this point.
    Text1->setText(QStringLiteral("910"));
    Text1->Change = [this] { OnText1Change(); };
    Text1->KeyPress = [this](int& key) { OnText1KeyPress(key); };
    // The widths 確定 takes.
    platform::GuardNumberBox(*Text1, {{10, 9999}, {}, {}});
    Command1 = new platform::CommandButton(this, QStringLiteral("確定"));
    Command1->setGeometry(px(1500), px(1020), px(990), px(390));
    Command1->Click = [this] { OnCommand1Click(); };
    resize(px(kDesignWidth), px(kDesignHeight));
}

void PatternSelectForm::OnPaletteLoad()
{
    placeAtCanvasCorner(kDesignWidth, kDesignHeight);
    Text1->setText(QString::number(gModule));
    // Called directly too, so the button is set even when the box already held this text and
    // reports no change.
    OnText1Change();
}

void PatternSelectForm::OnText1Change()
{
    const QString text = Text1->Text();
    // The limit counts characters, not digits, so "910.25" is cleared just as "123456" is. The
    // repeated check ends at once, because the empty text is short and only disables the button.
    if (text.size() >= 6) {
        vb::Beep();
        Text1->setText(QString());   // runs this check again
        OnText1Change();
        return;
    }
    const std::optional<int16_t> w = widthOf(text);
    // The limits apply to the rounded width: "9.5" becomes 10 and is accepted, "9999.5" becomes
    // 10000 and is not.
    Command1->setEnabled(w && *w >= 10 && *w <= 9999);
}

void PatternSelectForm::OnText1KeyPress(int& key)
{
    if (key == 13) {
        key = 0;
        return;
    }
    if (key <= 32 || CommonETCModule::IsDigitKey(int16_t(key)))
        return;
    // A first decimal point is let through, a second one falls to the beep below.
    if (key == '.' && !Text1->Text().contains(QLatin1Char('.')))
        return;
    vb::Beep();
    key = 0;
}

void PatternSelectForm::OnCommand1Click()
{
    VozurForm* f = VozurForm::existing();
    // Converted again here, so a text that is no number stops the click; the range of 10 to 9999
    // is kept by the button's enabled state.
    const std::optional<int16_t> w = widthOf(Text1->Text());
    if (!f || !w)
        return;
    // Both marks are passed as numbers in the Visual Basic manner, -1 for true and 0 for false.
    int16_t left = Option1[1]->Value() ? int16_t(-1) : int16_t(0);
    int16_t width = *w;
    int16_t wallOffset = Check1->Value() != platform::vbUnchecked ? int16_t(-1) : int16_t(0);
    f->PatternEnd(left, width, wallOffset);
}
