/*
 * Builds the rendering settings dialog in code, fills it from the ini section "POVRay" and writes
 * it back when the first button is pressed. OnFormLoad turns stored texts into control states, and
 * the getters read the controls directly, so they give what is on screen even if saving failed.
 * Colours are the exception: they live in mColor, with slot 0 for the sun and slots 1 and 2 for
 * the background, and setSwatch keeps each panel in step with its slot. Both buttons only hide the
 * form, which leaves the controls readable afterwards; mOK tells the two ways out apart.
 */
#include "exchange/povray_option_form.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QLineEdit>

#include "model3d/render/view_settings.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "plan/model/user_settings.h"
#include "platform/vb/error.h"

namespace {

const QString kSection = QStringLiteral("POVRay");
// A twip is 1/1440 inch, so 15 to a pixel means 96 dpi. The integer division drops the remainder:
// 397 twips become 26 pixels.
constexpr int kTwipsPerPixel = 15;
int px(int twips) { return twips / kTwipsPerPixel; }
QRect box(int x, int y, int w, int h) { return QRect(px(x), px(y), px(w), px(h)); }

// A stored number, or nothing when the text is not one.
std::optional<double> number(const QString& text)
{
    // Giving nothing for a text that is no number lets callers tell it from a stored 0 and use
    // their own default.
    if (!vb::IsNumeric(text))
        return std::nullopt;
    const double v = vb::Val(text);
    // Infinity and NaN are dropped too, because the callers convert the result to int.
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A stored whole number rounded half to even and clamped to [lo, hi]; a
// text that is no number gives the default.
int storedInt(const QString& key, const QString& def, int lo, int hi)
{
    const QString text = POVRayOptionForm::Setting(key, def);
    const std::optional<double> v = number(text);
    const double d = v ? *v : vb::Val(def);
    // Clamping happens while the value is still a double, since a huge stored number would
    // overflow the conversion to int. Callers use the result directly as an array index, so lo and
    // hi must match the array: for "Quality" with 0 to 2, a stored "7" gives 2.
    return int(std::clamp(vb::RoundEven(d), double(lo), double(hi)));
}

// Red is the low byte and blue the high one. The default background 16744448 is 0xFF8000, which
// gives red 0, green 128, blue 255.
QColor qcolor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Same byte order as qcolor, scaled to 0..1: 16744448 gives 0, about 0.502 and 1. The divisions
// stand for shifts, which holds because the slots are only filled with values from 0 to 0xFFFFFF.
void fractions(int32_t c, float& r, float& g, float& b)
{
    r = float(c & 255) / 255;
    g = float((c / 256) & 255) / 255;
    b = float((c / 65536) & 255) / 255;
}

} // namespace

QString POVRayOptionForm::Setting(const QString& key, const QString& defaultValue)
{
    return GetHeimenSetting(kSection, key, defaultValue);
}

// Every control is created with a parent, so Qt deletes them with the form. Stored values are not
// read here; that is left to OnFormLoad.
POVRayOptionForm::POVRayOptionForm()
{
    setObjectName(QStringLiteral("POVRayOptionForm"));
    setCaption(QStringLiteral("レンダリング設定"));
    setBorderStyle(platform::vbFixedDialog);
    resize(px(8640), px(3585));

    LightFrame = new platform::Frame(this, QStringLiteral("光源"));
    LightFrame->setGeometry(box(120, 120, 4095, 2775));
    const char16_t* lights[3] = {u"全体の明るさ", u"照明の明るさ", u"太陽の明るさ"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new platform::Label(LightFrame, QString::fromUtf16(lights[i]));
        label->move(px(240), px(397 + 480 * i));
        label->adjustSize();
        Slider1[size_t(i)] = new platform::Slider(LightFrame);
        platform::Slider* s = Slider1[size_t(i)];
        s->setGeometry(box(1440, 240 + 480 * i, 2595, 495));
        s->setMin(0);
        // Positions are hundredths, so 100 means a factor of 1.0 and 500 the upper limit of 5.0.
        // The clamp in OnFormLoad uses the same range.
        s->setMax(500);
        s->setSmallChange(1);
        s->setLargeChange(100);
        s->setTickFrequency(50);
    }
    auto* sunLabel = new platform::Label(LightFrame, QStringLiteral("太陽の色"));
    sunLabel->move(px(240), px(1837));
    sunLabel->adjustSize();
    SunPanel = new platform::SSPanel(LightFrame);
    SunPanel->setGeometry(box(1560, 1740, 975, 375));
    // The coloured panel sits inside a bevelled one: the inner takes the click and shows the
    // colour, while the outer is pressed in during the choice.
    SSPanel1 = new platform::SSPanel(SunPanel);
    SSPanel1->setGeometry(box(120, 60, 735, 255));
    SSPanel1->setBevelOuter(platform::ssNone);
    SSPanel1->Click = [this] { OnSSPanel1Click(); };
    auto* shadowLabel = new platform::Label(LightFrame, QStringLiteral("ソフトシャドー"));
    shadowLabel->move(px(240), px(2280));
    shadowLabel->adjustSize();
    Check1 = new platform::CheckBox(LightFrame, QStringLiteral("有効にする"));
    Check1->setGeometry(box(1560, 2280, 1455, 255));

    BackFrame = new platform::Frame(this, QStringLiteral("背景"));
    BackFrame->setGeometry(box(4440, 120, 4095, 1335));
    const char16_t* backs[4] = {u"なし", u"色", u"空", u"背景画像"};
    // Listed by option index, not by position on the form. The index is what "Back" stores and
    // BackType returns, so the order must not change.
    const QRect places[4] = {box(600, 360, 975, 255), box(600, 1200, 615, 255), box(600, 840, 615, 255),
                             box(1680, 360, 1335, 255)};
    for (int i = 0; i < 4; ++i) {
        Option1[size_t(i)] = new platform::OptionButton(BackFrame, QString::fromUtf16(backs[i]));
        Option1[size_t(i)]->setGeometry(places[i]);
    }
    // Hidden but still in use: a stored "Back" of 1 selects it, and so does the fallback in
    // OnFormLoad when there is no background picture.
    Option1[1]->setVisible(false);
    for (int i = 0; i < 2; ++i) {
        BackPanel[size_t(i)] = new platform::SSPanel(BackFrame);
        BackPanel[size_t(i)]->setGeometry(box(1560 + 1200 * i, 780, 975, 375));
        SSPanel2[size_t(i)] = new platform::SSPanel(BackPanel[size_t(i)]);
        SSPanel2[size_t(i)]->setGeometry(box(240, 60, 615, 255));
        SSPanel2[size_t(i)]->setBevelOuter(platform::ssNone);
        // The index is captured by value, as the loop variable is gone when the click comes. Panel
        // i belongs to colour slot i + 1.
        SSPanel2[size_t(i)]->Click = [this, i] { OnSSPanel2Click(i); };
    }

    RenderFrame = new platform::Frame(this, QStringLiteral("レンダリング設定"));
    RenderFrame->setGeometry(box(4440, 1560, 4095, 1335));
    auto* sizeLabel = new platform::Label(RenderFrame, QStringLiteral("画像サイズ"));
    sizeLabel->move(px(465), px(420));
    sizeLabel->adjustSize();
    Combo2 = new platform::ComboBox(RenderFrame, platform::vbComboDropdown);
    Combo2->setGeometry(box(1440, 360, 2055, 300));
    // The row order is part of the stored format: "Size" keeps the index and GetSize works from
    // it.
    for (const char16_t* t : {u"画面と同じ", u"画面の倍", u"画面の半分", u"160 x 120", u"320 x 240", u"512 x 384",
                              u"640 x 480", u"800 x 600", u"1024 x 768", u"1280 x 1024"})
        Combo2->AddItem(QString::fromUtf16(t));
    // Typing a size of one's own selects no entry.
    if (QLineEdit* edit = Combo2->lineEdit()) {
        // textEdited comes only from typing, not from text set by code. Setting the index to -1
        // clears the edit field, so the typed text is put back, and the blocker keeps the combo
        // box from signalling these inner steps. With index -1, GetSize leaves the caller's size
        // as it is.
        connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QSignalBlocker block(Combo2);
            Combo2->setCurrentIndex(-1);
            Combo2->setEditText(text);
        });
    }
    Combo2->Change = [this] { OnCombo2Change(); };
    Combo2->Click = [this] { OnCombo2Click(); };
    auto* qualityLabel = new platform::Label(RenderFrame, QStringLiteral("クオリティ"));
    qualityLabel->move(px(600), px(840));
    qualityLabel->adjustSize();
    Combo1 = new platform::ComboBox(RenderFrame, platform::vbComboDropdownList);
    Combo1->setGeometry(box(1440, 780, 2055, 300));
    const char16_t* qualities[3] = {u"テスト画質", u"標準画質", u"最高画質"};
    // Quality returns these values through the item data, while the settings store only the row, 0
    // to 2.
    const int values[3] = {3, 8, 11};
    for (int i = 0; i < 3; ++i) {
        Combo1->AddItem(QString::fromUtf16(qualities[i]));
        Combo1->setItemData(Combo1->NewIndex(), values[i]);
    }

    // Takes the same corner as RenderFrame and stays hidden, yet its options still carry
    // "RendMode" from loading to saving.
    ModeFrame = new platform::Frame(this, QStringLiteral("レンダリングモード"));
    ModeFrame->setGeometry(box(4440, 1560, 4095, 855));
    Option2[0] = new platform::OptionButton(ModeFrame, QStringLiteral("ノーマル"));
    Option2[0]->setGeometry(box(480, 360, 1095, 180));
    Option2[1] = new platform::OptionButton(ModeFrame, QStringLiteral("ラディオシティ"));
    Option2[1]->setGeometry(box(1920, 360, 1815, 180));
    ModeFrame->setVisible(false);

    Command1[0] = new platform::CommandButton(this, QStringLiteral("レンダリング"));
    Command1[0]->setGeometry(box(5745, 3060, 1095, 375));
    Command1[1] = new platform::CommandButton(this, QStringLiteral("ｷｬﾝｾﾙ"));
    Command1[1]->setGeometry(box(7305, 3060, 1095, 375));
    Command1[1]->setCancel(true);
    for (int i = 0; i < 2; ++i)
        Command1[size_t(i)]->Click = [this, i] { OnCommand1Click(i); };
}

void POVRayOptionForm::setSwatch(int slot, int32_t color)
{
    mColor[size_t(slot)] = color;
    platform::SSPanel* swatch = slot == 0 ? SSPanel1 : SSPanel2[size_t(slot - 1)];
    swatch->setBackColor(qcolor(color));
    swatch->update();
}

// Brings stored settings into the controls, with each range cut to what the control or array can
// take. mOK starts at 0, so closing without the first button counts as not accepted.
void POVRayOptionForm::OnFormLoad()
{
    mOK = 0;
    Combo1->setListIndex(1);
    Combo2->setListIndex(0);
    Option1[size_t(storedInt(QStringLiteral("Back"), QStringLiteral("2"), 0, 3))]->setValue(true);
    const char* keys[3] = {"Ambient", "MatLightPower", "SunLightPower"};
    for (int i = 0; i < 3; ++i) {
        const QString text =
            Setting(QLatin1String(keys[i]), QStringLiteral("1.0"));
        const std::optional<double> v = number(text);
        // Read as a Single, as the slider's position in hundredths.
        const double hundredths = vb::RoundEven(double(float(v ? *v : 1.0)) * 100);
        // Rounds half to even, so "0.125" becomes 12.5 and then 12. "7" gives 700 and is held at
        // 500; a text that is no number gives 100.
        Slider1[size_t(i)]->setValue(int(std::clamp(hundredths, 0.0, 500.0)));
    }
    // Any non-zero number ticks the box; SoftShadow writes -1 for ticked.
    Check1->setValue(storedInt(QStringLiteral("SoftShadow"), QStringLiteral("0"), -32768, 32767) != 0
                         ? platform::vbChecked
                         : platform::vbUnchecked);
    Option2[size_t(storedInt(QStringLiteral("RendMode"), QStringLiteral("0"), 0, 1))]->setValue(true);
    // -1 is allowed here because it is what gets saved when a typed size left no row selected.
    Combo2->setListIndex(storedInt(QStringLiteral("Size"), QStringLiteral("0"), -1, 9));
    Combo1->setListIndex(storedInt(QStringLiteral("Quality"), QStringLiteral("1"), 0, 2));
    setSwatch(0, storedInt(QStringLiteral("SunColor"), QStringLiteral("16777215"), 0, 0xFFFFFF));
    // Must follow the selection from "Back": only then can a stored 3 be seen and moved to option
    // 1 when no background picture is available.
    const bool picture = TDModule::GetBackgroundPictureMode() != 0;
    Option1[3]->setEnabled(picture);
    if (!picture && Option1[3]->Value())
        Option1[1]->setValue(true);
    setSwatch(1, storedInt(QStringLiteral("BackColor"), QStringLiteral("16744448"), 0, 0xFFFFFF));
    setSwatch(2, storedInt(QStringLiteral("CloudColor"), QStringLiteral("16777215"), 0, 0xFFFFFF));
}

void POVRayOptionForm::OnCommand1Click(int index)
{
    if (index == 0) {
        // Set before saving, so a failed write does not turn acceptance into a cancel.
        mOK = -1;
        bool kept = true;
        auto put = [&](const char* key, const QString& value) {
            if (kept)
                kept = SaveHeimenSetting(kSection, QLatin1String(key), value);
        };
        // After the first failed write, put skips the remaining keys; those already written stay.
        put("Back", vb::CStr(int32_t(BackType())));
        put("Ambient", vb::CStr(Ambient()));
        // Stored as a factor, not a position: 150 is saved as 1.5, and OnFormLoad multiplies by
        // 100 to get 150 back.
        put("MatLightPower", vb::CStr(Slider1[1]->Value() / 100.0));
        put("SunLightPower", vb::CStr(Slider1[2]->Value() / 100.0));
        put("SoftShadow", vb::CStr(int32_t(SoftShadow())));
        put("RendMode", vb::CStr(int32_t(RendMode())));
        put("Size", vb::CStr(int32_t(Combo2->ListIndex())));
        put("Quality", vb::CStr(int32_t(Combo1->ListIndex())));
        put("SunColor", vb::CStr(mColor[0]));
        put("BackColor", vb::CStr(mColor[1]));
        put("CloudColor", vb::CStr(mColor[2]));
        // The render goes on with the settings shown; only keeping them failed.
        if (!kept)
            vb::MsgBox(QStringLiteral("レンダリング設定を保存できませんでした。\n") + UserHeimenIniPath() + QLatin1Char('\n')
                           + vb::errorDescription(platform::ProfileWriteError() ? platform::ProfileWriteError() : 75),
                       vb::vbExclamation, gAppTitle);
    }
    hide();
}

// Opens the colour dialog on the slot's present colour, which CC_RGBINIT asks for. Cancelling
// makes ShowColor return false and leaves the slot untouched. The outer panel looks pressed in
// until the dialog closes.
bool POVRayOptionForm::pickColor(platform::SSPanel* bevel, int slot)
{
    bevel->setBevelOuter(platform::ssInset);
    platform::CommonDialog dlg;
    dlg.Color = uint32_t(mColor[size_t(slot)]);
    dlg.Flags = platform::CC_RGBINIT;
    dlg.CancelError = false;
    const bool chosen = dlg.ShowColor();
    // The mask keeps the three colour bytes, so the slot stays within the range that loading
    // accepts.
    if (chosen)
        setSwatch(slot, int32_t(dlg.Color & 0xFFFFFF));
    bevel->setBevelOuter(platform::ssRaised);
    return chosen;
}

void POVRayOptionForm::OnSSPanel1Click() { pickColor(SunPanel, 0); }

void POVRayOptionForm::OnSSPanel2Click(int index) { pickColor(BackPanel[size_t(index)], index + 1); }

int16_t POVRayOptionForm::RendMode() const { return Option2[0]->Value() ? 0 : 1; }

int16_t POVRayOptionForm::Quality() const
{
    const int i = Combo1->ListIndex();
    // No selected row has no item data to read, hence 0.
    return i < 0 ? 0 : int16_t(Combo1->ItemData(i));
}

// w and h go in as the caller's base size and come out changed. Row 0 and no selection leave them
// alone, rows 1 and 2 double or halve them, and the later rows replace them.
void POVRayOptionForm::GetSize(float& w, float& h) const
{
    static const int widths[7] = {160, 320, 512, 640, 800, 1024, 1280};
    const int i = Combo2->ListIndex();
    if (i == 1) {
        w *= 2;
        h *= 2;
    } else if (i == 2) {
        w /= 2;
        h /= 2;
    } else if (i >= 3 && i <= 8) {
        // These rows are all 4:3, so the height follows from the width: row 5 gives 512 and 384.
        // Row 9 is handled apart because the same rule would turn 1280 into 960.
        w = float(widths[i - 3]);
        h = w * 3 / 4;
    } else if (i == 9) {
        // The entry reads "1280 x 1024": it gives what it says.
        w = 1280;
        h = 1024;
    }
}

int16_t POVRayOptionForm::BackType() const
{
    for (int i = 0; i < 4; ++i)
        if (Option1[size_t(i)]->Value())
            return int16_t(i);
    // Reached when no option is set; it counts as the first option.
    return 0;
}

int16_t POVRayOptionForm::SoftShadow() const { return Check1->Value() != platform::vbUnchecked ? -1 : 0; }
float POVRayOptionForm::Ambient() const { return float(Slider1[0]->Value()) / 100; }
float POVRayOptionForm::MatLightPower() const { return float(Slider1[1]->Value()) / 100; }
float POVRayOptionForm::SunLightPower() const { return float(Slider1[2]->Value()) / 100; }
void POVRayOptionForm::GetSunRGB(float& r, float& g, float& b) const { fractions(mColor[0], r, g, b); }
void POVRayOptionForm::GetBackColor1(float& r, float& g, float& b) const { fractions(mColor[1], r, g, b); }
void POVRayOptionForm::GetBackColor2(float& r, float& g, float& b) const { fractions(mColor[2], r, g, b); }
