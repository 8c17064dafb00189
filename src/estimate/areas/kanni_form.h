#pragma once
// The simple estimate "簡易見積": the tatami-room floor area and the other
// floor area from the area table, priced per 坪 or per ㎡ at two unit prices
// (10,000 yen), the amount and the consumption tax on it, and the kind of
// housing loan. The opener computes the area table first.
#include <array>
#include <cstdint>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CommandButton;
class Label;
class SSCommand;
class SSOption;
class SSPanel;
class TextBox;
} // namespace platform

namespace KanniSettings {
// Registry application and section of the estimate's settings.
extern const QString kApp;
extern const QString kSection;
QString Get(const char* key, const char* defaultValue);
void Save(const char* key, const QString& value);
// The price-box key filter shared with the settings dialog: Enter is
// swallowed, control codes pass, one "." passes, digits pass, anything else
// beeps and is swallowed.
void FilterPriceKey(const QString& boxText, int& keyAscii);
// The window active when a dialog loads is its owner: the dialog stays
// transient for it (no task bar entry of its own) and is centred on it;
// without one, on the screen.
void CentreOnOwner(platform::Form& f);
} // namespace KanniSettings

class KanniForm : public platform::DefaultForm<KanniForm> {
public:
    KanniForm();
    // Reads the settings, takes the areas from the table and shows them.
    void DispSetup();
    // Prices the areas as shown and shows the amount and the tax.
    void DispKingaku();
    // True after "ローン計算へ".
    bool OK() const { return ok_; }
    // The amount in whole yen; 0 while a price cannot be read.
    double Kingaku() const { return kingaku_; }
    // -1 for 住宅金融公庫, 0 for 銀行ローン.
    int16_t JyuukinFlag() const;

    void OnCommand1Click(int index);
    void OnSSCommand1Click();

    // Rows: 0 和室床面積, 1 和室以外の床面積, 2 見積金額, 3 消費税額 (hidden).
    std::array<platform::SSPanel*, 4> CaptionPanel{};
    std::array<platform::SSPanel*, 4> ValuePanel{};
    platform::ControlArray<platform::TextBox> Text1;   // 0 tatami price, 1 other price
    std::array<platform::Label*, 2> UnitLabel{};
    platform::ControlArray<platform::SSOption> Option1;   // 0 住宅金融公庫, 1 銀行ローン
    platform::SSCommand* SSCommand1 = nullptr;             // 設定
    platform::ControlArray<platform::CommandButton> Command1;   // 0 ローン計算へ, 1 閉じる

protected:
    void OnFormLoad() override;

private:
    void OnText1Change(int index);
    void OnText1GotFocus(int index);
    void OnText1KeyPress(int index, int& keyAscii);

    bool ok_ = false;
    double kingaku_ = 0;
    float w_ = 0;        // tatami-room area, m²
    float o_ = 0;        // other floor area, m²
    float factor_ = 3.306f;
    bool tsubo_ = true;
    float taxRate_ = 0;
};
