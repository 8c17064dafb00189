#pragma once
// The rotation-angle dialog "回転角度設定": an angle typed or picked from the
// four quick angles; confirmed only when its size exceeds 0.001 degrees.
#include <QString>

#include "platform/ui/form.h"
#include "platform/ui/number_input.h"

namespace platform {
class Label;
class TextBox;
class CommandButton;
} // namespace platform

class KaitenSetForm : public platform::DefaultForm<KaitenSetForm> {
public:
    KaitenSetForm();
    // Stores the angle; it shows in the text box when the dialog loads.
    void SetKakudo(float degrees) { kakudo_ = degrees; }
    // The held angle in radians.
    float GetRad() const;
    bool OK() const { return ok_; }
    // The angles the box takes, in degrees: one full turn either way.
    static constexpr platform::NumberRange kAngleRange{-360, 360};

    platform::TextBox* Text1 = nullptr;
    platform::CommandButton* OKButton = nullptr;
    platform::CommandButton* CancelButton = nullptr;
    platform::Label* Quick[4] = {};   // "0°", "９０°", "180°", "270°"

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;

private:
    void OnText1Change();
    void OnText1KeyPress(int& keyAscii);
    void OnOKClick();
    QString loaded_;   // the angle's text when the dialog loaded
    float kakudo_ = 0;
    bool ok_ = false;
};
