#pragma once
// "レンダリング設定": the render settings the POV-Ray hand-over asks for
// (lights, sun colour, soft shadows, background, image size and quality),
// kept in section "POVRay" of the data folder's heimen.ini. Read on load,
// written by the render button only.
#include <array>
#include <cstdint>

#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class ComboBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class Slider;
class SSPanel;
} // namespace platform

class POVRayOptionForm : public platform::DefaultForm<POVRayOptionForm> {
public:
    POVRayOptionForm();

    int16_t OK() const { return mOK; }
    int16_t RendMode() const;
    int16_t Quality() const;
    void GetSize(float& w, float& h) const;
    int16_t BackType() const;
    int16_t SoftShadow() const;
    float Ambient() const;
    float SunLightPower() const;
    float MatLightPower() const;
    void GetSunRGB(float& r, float& g, float& b) const;
    void GetBackColor1(float& r, float& g, float& b) const;
    void GetBackColor2(float& r, float& g, float& b) const;

    // The swatches' colours (COLORREF).
    int32_t SunColor() const { return mColor[0]; }
    int32_t SkyColor() const { return mColor[1]; }
    int32_t CloudColor() const { return mColor[2]; }

    platform::Frame* LightFrame = nullptr;
    std::array<platform::Slider*, 3> Slider1{};   // overall, lamp, sun
    platform::SSPanel* SunPanel = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;          // the sun swatch
    platform::CheckBox* Check1 = nullptr;
    platform::Frame* BackFrame = nullptr;
    std::array<platform::OptionButton*, 4> Option1{};   // none, colour, sky, picture
    std::array<platform::SSPanel*, 2> BackPanel{};
    std::array<platform::SSPanel*, 2> SSPanel2{};       // sky and cloud swatches
    platform::Frame* RenderFrame = nullptr;
    platform::ComboBox* Combo2 = nullptr;               // image size
    platform::ComboBox* Combo1 = nullptr;               // quality
    platform::Frame* ModeFrame = nullptr;
    std::array<platform::OptionButton*, 2> Option2{};   // normal, radiosity
    std::array<platform::CommandButton*, 2> Command1{}; // render, cancel

    // The render settings are the user's: written into the user's heimen.ini
    // and read from it before the data folder's installed defaults.
    static QString Setting(const QString& key, const QString& defaultValue);

protected:
    void OnFormLoad() override;

private:
    void OnCommand1Click(int index);
    void OnSSPanel1Click();
    void OnSSPanel2Click(int index);
    void OnCombo2Change() {}
    void OnCombo2Click() {}
    bool pickColor(platform::SSPanel* bevel, int slot);
    void setSwatch(int slot, int32_t color);

    int16_t mOK = 0;
    std::array<int32_t, 3> mColor{};   // sun, sky, clouds
};
