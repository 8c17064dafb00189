/*
 * Shows five areas of the design outline and lets the user mark which of them are fixed. Loading
 * copies the outline texts and the flags into the rows, and accepting copies only the flags back,
 * so the numbers travel one way. The row number r ties the parts together: check box r, fixed flag
 * r and outline text 6 + r belong to one area.
 */
#include "estimate/areas/menseki_form.h"

#include <QApplication>
#include <QStyle>

#include "estimate/areas/area_table.h"
#include "platform/ui/controls.h"
#include "platform/vb/numeric.h"

namespace {

// Row 0 shows gGaiyou.Text[6] and row 4 shows Text[10].
constexpr int kFirstText = 6;
// In VB colours the set high bit marks a system colour, and the low byte is then its index and not
// part of an RGB value.
constexpr uint32_t kActiveTitleBar = 0x80000002;
constexpr uint32_t kActiveTitleBarText = 0x80000009;

} // namespace

MensekiForm::MensekiForm()
{
    setCaption(QStringLiteral("面積根拠確認"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    Frame1 = new platform::Frame(this);
    Frame1->Move(120, 60, 6915, 3030);
    auto* fixedHead = new platform::Label(Frame1, QStringLiteral("固定"));
    fixedHead->Move(180, 210, 600, 255);
    auto* valueHead = new platform::Label(Frame1, QStringLiteral("積算根拠で使用する値（㎡）"));
    valueHead->Move(2400, 210, 2400, 255);

    const char16_t* captions[5] = {u"建築面積", u"延床面積", u"床面積1F", u"床面積2F", u"床面積3F"};
    GaiyoText.onEach([this](int i, platform::TextBox& t) {
        t.KeyPress = [this, i](int& k) { OnGaiyoTextKeyPress(i, k); };
    });
    for (int r = 0; r < 5; ++r) {
        // Tops run from 540 to 2040, so the last row ends at 2355, above the note at 2430.
        const int top = 540 + r * 375;
        auto* check = new platform::CheckBox(Frame1);
        check->Move(330, top + 30, 270, 255);
        Check1.add(r, check);
        Label1[std::size_t(r)] = new platform::Label(Frame1, QString::fromUtf16(captions[r]));
        platform::Label& c = *Label1[std::size_t(r)];
        c.Move(780, top, 1500, 315);
        c.setAlignment(platform::vbCenter);
        // Qt paints a child widget's own background colour only when this is on.
        c.setAutoFillBackground(true);
        c.setBackColor(vb::toQColor(kActiveTitleBar));
        c.setForeColor(vb::toQColor(kActiveTitleBarText));
        auto* text = new platform::TextBox(Frame1);
        text->Move(2400, top, 1800, 315);
        text->setAlignment(platform::vbRightJustify);
        text->setFontName(QStringLiteral("ＭＳ ゴシック"));
        text->setFontSize(9.75);
        // Stands until OnFormLoad puts in the outline text.
        text->setText(QStringLiteral("0.00"));
        text->setLocked(true);
        GaiyoText.add(kFirstText + r, text);
    }
    InfoIcon = new platform::ImageBox(Frame1);
    InfoIcon->Move(4560, 540, 480, 480);
    InfoIcon->setPicture(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    InfoNote = new platform::Label(Frame1, QStringLiteral("「固定」がチェックされていない項目は現在の図面から得られる値で"
                                                          "置き換えられます。"));
    // Two lines: the note does not fit on one.
    InfoNote->Move(180, 2430, 6660, 510);
    InfoNote->setAlignment(platform::vbLeftJustify);

    Command1.onEach([this](int i, platform::CommandButton& b) { b.Click = [this, i] { OnCommand1Click(i); }; });
    auto* go = new platform::CommandButton(this, QStringLiteral("続ける"));
    go->Move(4200, 3180, 1335, 390);
    go->setDefault(true);
    Command1.add(0, go);
    auto* cancel = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    cancel->Move(5700, 3180, 1335, 390);
    Command1.add(1, cancel);
    setWidth(7245);
    setHeight(4140);
}

void MensekiForm::OnFormLoad()
{
    ok_ = false;
    // A box shows whether the user has fixed its area, not whether the area
    // has a value: the areas the last computation wrote are not zero either,
    // and ticking them would keep them through every later change of the
    // drawing.
    for (int r = 0; r < 5; ++r) {
        GaiyoText(kFirstText + r).setText(gGaiyou.Text[std::size_t(kFirstText + r)]);
        // Any value other than 0 ticks the box; OnCommand1Click writes back -1 or 0.
        Check1(r).setValue(gAreaFixed[std::size_t(r)] != 0 ? platform::vbChecked : platform::vbUnchecked);
    }
    centerOnScreen();
}

void MensekiForm::OnGaiyoTextKeyPress(int, int& keyAscii)
{
    if (keyAscii == 13)
        keyAscii = 0;
}

void MensekiForm::OnCommand1Click(int index)
{
    if (index == 0) {
        // Flags change only on 続ける; with ｷｬﾝｾﾙ the ticks are dropped and the stored flags stay as
        // they were.
        for (int r = 0; r < 5; ++r)
            gAreaFixed[std::size_t(r)] = Check1(r).Value() == platform::vbChecked ? int16_t(-1) : int16_t(0);
        ok_ = true;
    }
    hide();
}
