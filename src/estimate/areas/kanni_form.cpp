/*
 * Prices a house roughly from two floor areas: areas from the table are converted to the chosen
 * unit, multiplied by two unit prices and shown with the rounded amount. DispSetup loads the
 * areas, the unit factor and the tax rate into members, and DispKingaku works from those members
 * and the price boxes, so DispSetup has to come first. Editing a price box reruns DispKingaku
 * alone, while accepting the settings dialog runs both. The settings helpers at the top are shared
 * with that dialog, so both forms use the same stored keys.
 */
#include "estimate/areas/kanni_form.h"

#include <cstdint>

#include <QWindow>

#include "estimate/areas/area_table.h"
#include "estimate/areas/kanni_settei_form.h"
#include "platform/io/registry.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace KanniSettings {

const QString kApp = QStringLiteral("TAMRIX2");
const QString kSection = QStringLiteral("Vozur");

QString Get(const char* key, const char* defaultValue)
{
    return vb::GetSetting(kApp, kSection, QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}

void Save(const char* key, const QString& value)
{
    // A failed write is reported here and not passed on, so a caller that stores several keys goes
    // on with the next one.
    try {
        vb::SaveSetting(kApp, kSection, QString::fromLatin1(key), value);
    } catch (const vb::RuntimeError& e) {
        vb::MsgBox(QStringLiteral("設定を保存できませんでした。\r\n") + e.description(), vb::vbExclamation,
                   gAppTitle);
    }
}

void FilterPriceKey(const QString& boxText, int& keyAscii)
{
    if (keyAscii == 13) {
        keyAscii = 0;
        return;
    }
    if (int16_t(keyAscii) <= 32)
        return;
    // boxText is the content before this key takes effect: with "32" the point passes, with "32.5"
    // another one is dropped without a beep.
    if (keyAscii == '.') {
        if (boxText.contains(QLatin1Char('.')))
            keyAscii = 0;
        return;
    }
    if (CommonETCModule::IsDigitKey(int16_t(keyAscii)))
        return;
    vb::Beep();
    keyAscii = 0;
}

void CentreOnOwner(platform::Form& f)
{
    platform::Form* owner = platform::activeForm();
    if (owner && owner != &f) {
        // Transient for the owner (no task bar entry of its own), without
        // being its child: either window may go first.
        f.winId();
        // windowHandle() is null until the native window exists, which the winId() call above
        // brings about.
        if (QWindow* w = f.windowHandle(); w && owner->windowHandle())
            w->setTransientParent(owner->windowHandle());
    }
    f.centerOnOwner(owner);
}

} // namespace KanniSettings

namespace {

using KanniSettings::Get;

// A setting that reads as true ("True", or a number other than 0).
bool readsTrue(const QString& text)
{
    try {
        return vb::CBool(text.trimmed());
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

// From its left edge at 1980 this width ends at 4635, just short of the price box at 4695.
constexpr int kAreaPanelWidth = 2655;

QString yen(double v) { return QStringLiteral("\\") + vb::Format(v, QStringLiteral("##############,##0")); }

} // namespace

KanniForm::KanniForm()
{
    setCaption(QStringLiteral("簡易見積"));
    setBorderStyle(platform::vbFixedDialog);
    setControlBox(false);

    const char16_t* captions[4] = {u"和室床面積", u"和室以外の床面積", u"見積金額", u"消費税額"};
    for (int r = 0; r < 4; ++r) {
        const int top = 60 + r * 450;
        auto* c = new platform::SSPanel(this, QString::fromUtf16(captions[r]));
        c->Move(120, top, 1800, 390);
        c->setBevelOuter(platform::ssRaised);
        CaptionPanel[std::size_t(r)] = c;
        auto* v = new platform::SSPanel(this);
        v->Move(1980, top, r < 2 ? kAreaPanelWidth : 4350, 390);
        v->setBevelOuter(platform::ssInset);
        v->setAlignment(platform::ssRightMiddle);
        v->setBackColor(QColor(Qt::white));
        ValuePanel[std::size_t(r)] = v;
    }
    // The tax row is part of the design but not shown.
    CaptionPanel[3]->setVisible(false);
    ValuePanel[3]->setVisible(false);

    Text1.onEach([this](int i, platform::TextBox& t) {
        t.Change = [this, i] { OnText1Change(i); };
        t.GotFocus = [this, i] { OnText1GotFocus(i); };
        t.KeyPress = [this, i](int& k) { OnText1KeyPress(i, k); };
    });
    for (int r = 0; r < 2; ++r) {
        const int top = 60 + r * 450;
        auto* t = new platform::TextBox(this);
        t->Move(4695, top, 975, 390);
        t->setAlignment(platform::vbRightJustify);
        t->setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
        t->setFontSize(12);
        Text1.add(r, t);
        UnitLabel[std::size_t(r)] = new platform::Label(this, QStringLiteral("万円"));
        UnitLabel[std::size_t(r)]->Move(5745, top + 75, 585, 255);
    }

    Option1.add(0, new platform::SSOption(this, QStringLiteral("住宅金融公庫"))).Move(120, 1470, 1620, 300);
    Option1.add(1, new platform::SSOption(this, QStringLiteral("銀行ローン"))).Move(1800, 1470, 1440, 300);
    Option1(0).setValue(true);

    SSCommand1 = new platform::SSCommand(this, QStringLiteral("設定"));
    SSCommand1->Move(3360, 1425, 900, 390);
    SSCommand1->Click = [this] { OnSSCommand1Click(); };
    Command1.onEach([this](int i, platform::CommandButton& b) { b.Click = [this, i] { OnCommand1Click(i); }; });
    Command1.add(0, new platform::CommandButton(this, QStringLiteral("ローン計算へ"))).Move(4320, 1425, 1260, 390);
    Command1.add(1, new platform::CommandButton(this, QStringLiteral("閉じる"))).Move(5640, 1425, 900, 390);
    setWidth(6705);
    setHeight(2745);
}

void KanniForm::OnFormLoad()
{
    ok_ = false;
    // DispSetup goes first: when the texts set below change a box, OnText1Change leads to
    // DispKingaku, which needs the areas, factor and tax rate of this load.
    DispSetup();
    Text1(0).setText(Get("WashituTanka", "32"));
    Text1(1).setText(Get("SonotaTanka", "32"));
    KanniSettings::CentreOnOwner(*this);
}

void KanniForm::DispSetup()
{
    taxRate_ = RoomModule::ToSingleOrZero(Get("ShyouhiZei", "5"));
    tsubo_ = RoomModule::ToSingleOrZero(Get("KanniTanni", "0")) == 0;
    // A factor that is no number above 0 would divide by zero or turn the
    // areas negative: the usual 3.306 m² stands in.
    factor_ = RoomModule::ToSingleOrZero(Get("TuboPara", "3.306"));
    // The negated test also catches NaN, for which factor_ <= 0 would be false.
    if (!(factor_ > 0))
        factor_ = 3.306f;
    // Both areas stay in m² in the members; w_ is the sum of three entries and o_ the rest of
    // entry 42. With 120 in entry 42 and a sum of 30, o_ is 90.
    w_ = float(gAreaTable[137] + gAreaTable[138] + gAreaTable[139]);
    o_ = float(gAreaTable[42] - double(w_));
    const QString unit = tsubo_ ? QStringLiteral("坪") : QStringLiteral("㎡");
    // 33.06 m² at 3.306 m² per 坪 shows as 10.00坪.
    const float a = tsubo_ ? w_ / factor_ : w_;
    const float b = tsubo_ ? o_ / factor_ : o_;
    ValuePanel[0]->setCaption(vb::Format(a, QStringLiteral("0.00")) + unit);
    ValuePanel[1]->setCaption(vb::Format(b, QStringLiteral("0.00")) + unit);
    const bool fixedPrices = readsTrue(Get("TankaMode", "False"));
    for (int r = 0; r < 2; ++r) {
        // With fixed prices the panel takes the width of the amount panel and is raised, so it
        // covers the price box and unit label beside it; otherwise it shrinks back and uncovers
        // them.
        ValuePanel[std::size_t(r)]->setWidth(fixedPrices ? ValuePanel[2]->Width() : kAreaPanelWidth);
        if (fixedPrices)
            ValuePanel[std::size_t(r)]->raise();
    }
    // Stored prices replace typed ones only in fixed mode; else the user's entries survive a visit
    // to the settings dialog.
    if (fixedPrices) {
        Text1(0).setText(Get("WashituTanka", "32"));
        Text1(1).setText(Get("SonotaTanka", "32"));
    }
    Text1(0).setEnabled(!fixedPrices);
    Text1(1).setEnabled(!fixedPrices);
}

void KanniForm::DispKingaku()
{
    // Prices are whole numbers of 10,000 yen that must stay within 32 bits
    // once multiplied. When a price (or an area) cannot be read there is no
    // amount: the panels go blank rather than show one for other prices.
    auto price = [](const QString& text) {
        // Multiplying in 64 bits lets the check see the true product: 32 gives 320000, 214748 is
        // the largest price accepted and 214749 overflows.
        const int64_t v = int64_t(vb::CLng(text)) * 10000;
        if (v < INT32_MIN || v > INT32_MAX)
            throw vb::RuntimeError(vb::ErrOverflow);
        return int32_t(v);
    };
    try {
        // The prices apply to the areas as shown, to two decimals.
        const float a = tsubo_ ? w_ / factor_ : w_;
        const float b = tsubo_ ? o_ / factor_ : o_;
        const double A = vb::CDbl(vb::Format(a, QStringLiteral("0.00")));
        const double B = vb::CDbl(vb::Format(b, QStringLiteral("0.00")));
        const int32_t p1 = price(Text1(0).Text());
        const int32_t p2 = price(Text1(1).Text());
        // In double, so amounts beyond 2^24 yen stay exact.
        kingaku_ = vb::RoundEven(A * p1 + B * p2);
    } catch (const vb::RuntimeError&) {
        kingaku_ = 0;
        ValuePanel[2]->setCaption(QString());
        ValuePanel[3]->setCaption(QString());
        return;
    }
    // Areas of 10.00 and 27.50 at prices 32 and 30 give 3200000 + 8250000 = 11450000 yen, and 5
    // percent of that is 572500.
    const double tax = vb::RoundEven(double(taxRate_) * kingaku_ / 100);
    ValuePanel[2]->setCaption(yen(kingaku_));
    ValuePanel[3]->setCaption(yen(tax));
}

int16_t KanniForm::JyuukinFlag() const { return Option1(0).Value() ? int16_t(-1) : int16_t(0); }

void KanniForm::OnText1Change(int) { DispKingaku(); }

void KanniForm::OnText1GotFocus(int index)
{
    platform::TextBox& t = Text1(index);
    t.setSelStart(0);
    t.setSelLength(int(t.Text().size()));
}

void KanniForm::OnText1KeyPress(int index, int& keyAscii) { KanniSettings::FilterPriceKey(Text1(index).Text(), keyAscii); }

void KanniForm::OnCommand1Click(int index)
{
    if (index == 0) {
        // In fixed mode the boxes only mirror the stored prices, so there is nothing to write
        // back.
        if (!readsTrue(Get("TankaMode", "False"))) {
            KanniSettings::Save("WashituTanka", Text1(0).Text());
            KanniSettings::Save("SonotaTanka", Text1(1).Text());
        }
        ok_ = true;
    }
    hide();
}

void KanniForm::OnSSCommand1Click()
{
    KanniSetteiForm& s = KanniSetteiForm::instance();
    s.showModal();
    // OK() is read before unload(), which ends the use of this instance.
    if (s.OK()) {
        DispSetup();
        // Called explicitly because a new unit or tax rate need not change any price text, and
        // then no Change handler would refresh the amount.
        DispKingaku();
    }
    KanniSetteiForm::unload();
}
