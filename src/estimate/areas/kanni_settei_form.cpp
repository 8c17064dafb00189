/*
 * Edits the stored settings of the simple estimate: loading fills the controls from the registry,
 * and the 設定 button writes them back. Nothing is passed to the estimate form directly; it checks
 * OK() and then reads the same keys again. The texts are stored without a check, so whoever reads
 * them has to cope with values that are not numbers.
 */
#include "estimate/areas/kanni_settei_form.h"

#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_form.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/settings_files.h"

using KanniSettings::Get;
using KanniSettings::Save;

namespace {

platform::Label* label(QWidget* parent, const char16_t* caption, int left, int top, int width)
{
    auto* l = new platform::Label(parent, QString::fromUtf16(caption));
    l->Move(left, top, width, 255);
    return l;
}

platform::TextBox* box(QWidget* parent, int left, int top, int width)
{
    auto* t = new platform::TextBox(parent);
    t->Move(left, top, width, 315);
    t->setAlignment(platform::vbRightJustify);
    return t;
}

} // namespace

KanniSetteiForm::KanniSetteiForm()
{
    setCaption(QStringLiteral("簡易見積設定"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    auto* unit = new platform::SSFrame(this, QStringLiteral("面積の単位"));
    unit->Move(120, 60, 4500, 1020);
    Option1.add(0, new platform::SSOption(unit, QStringLiteral("坪を単位とする"))).Move(240, 270, 2340, 300);
    Option1.add(1, new platform::SSOption(unit, QStringLiteral("㎡を単位とする"))).Move(240, 630, 2340, 300);
    label(unit, u"１坪", 2700, 315, 480);
    Text1 = box(unit, 3180, 270, 780);
    label(unit, u"㎡", 4020, 315, 300);

    auto* prices = new platform::SSFrame(this, QStringLiteral("単価"));
    prices->Move(120, 1140, 4500, 1380);
    Check1 = new platform::SSCheck(prices, QStringLiteral("単価は常に以下の値を使う"));
    Check1->Move(240, 270, 3600, 300);
    // The index is captured so that one handler serves both boxes and filters against the text of
    // the right one.
    Text2.onEach([this](int i, platform::TextBox& t) { t.KeyPress = [this, i](int& k) { OnText2KeyPress(i, k); }; });
    const char16_t* names[2] = {u"和室の単価", u"和室以外の単価"};
    for (int r = 0; r < 2; ++r) {
        // Positions count from the frame, not the form: the rows start at 660 and 1035, and the
        // second box ends at 1350 inside the 1380 high frame.
        const int top = 660 + r * 375;
        label(prices, names[r], 240, top + 45, 1500);
        Text2.add(r, box(prices, 1800, top, 1050));
        label(prices, u"万円", 2910, top + 45, 600);
    }

    auto* tax = new platform::SSFrame(this, QStringLiteral("消費税率"));
    tax->Move(120, 2580, 4500, 600);
    Text3 = box(tax, 240, 225, 780);
    Text3->KeyPress = [this](int& k) { OnText3KeyPress(k); };
    label(tax, u"％", 1080, 270, 300);

    SSCommand1.onEach([this](int i, platform::SSCommand& b) { b.Click = [this, i] { OnSSCommand1Click(i); }; });
    SSCommand1.add(0, new platform::SSCommand(this, QStringLiteral("設定"))).Move(2040, 3240, 1200, 360);
    SSCommand1.add(1, new platform::SSCommand(this, QStringLiteral("ｷｬﾝｾﾙ"))).Move(3360, 3240, 1200, 360);
    setWidth(4755);
    setHeight(4080);
}

void KanniSetteiForm::OnFormLoad()
{
    ok_ = false;
    // The unit as the estimate reads it: 0 is 坪, any other number ㎡.
    Option1(RoomModule::ToSingleOrZero(Get("KanniTanni", "0")) == 0 ? 0 : 1).setValue(true);
    Text1->setText(Get("TuboPara", "3.306"));
    Text2(0).setText(Get("WashituTanka", "32"));
    Text2(1).setText(Get("SonotaTanka", "32"));
    Text3->setText(Get("ShyouhiZei", "5"));
    // A stored text that is no Boolean leaves this false, the same outcome as in the estimate
    // form.
    bool fixed = false;
    try {
        fixed = vb::CBool(Get("TankaMode", "False").trimmed());
    } catch (const vb::RuntimeError&) {
    }
    Check1->setValue(fixed);
    KanniSettings::CentreOnOwner(*this);
}

void KanniSetteiForm::OnSSCommand1Click(int index)
{
    if (index == 0) {
        // Save reports a failed write itself and returns, so the remaining keys are still tried
        // and ok_ is set either way.
        Save("KanniTanni", Option1(0).Value() ? QStringLiteral("0") : QStringLiteral("1"));
        Save("TuboPara", Text1->Text());
        Save("WashituTanka", Text2(0).Text());
        Save("SonotaTanka", Text2(1).Text());
        // Stored as words that CBool turns back when either form loads the key.
        Save("TankaMode", Check1->Value() ? QStringLiteral("True") : QStringLiteral("False"));
        Save("ShyouhiZei", Text3->Text());
        ok_ = true;
    }
    hide();
}

void KanniSetteiForm::OnText2KeyPress(int index, int& keyAscii)
{
    KanniSettings::FilterPriceKey(Text2(index).Text(), keyAscii);
}

void KanniSetteiForm::OnText3KeyPress(int& keyAscii)
{
    // Enter is dropped without a beep, as in the price boxes.
    if (keyAscii == 13) {
        keyAscii = 0;
        return;
    }
    // Control codes and digits pass. Unlike in the price boxes a point is refused, so 5 can be
    // typed here but 5.5 cannot.
    if (int16_t(keyAscii) < 33 || CommonETCModule::IsDigitKey(int16_t(keyAscii)))
        return;
    vb::Beep();
    keyAscii = 0;
}
