#pragma once
// "設定": the rendering options of a 3D view (depth cue, shading and light,
// background picture or gradient with five stock gradients, environment maps
// per view mode, the right-drag mode). Preset through the setters, shown
// modally, read through the getters after OK, then unloaded. What the user
// chose lives on in the dialog's state between uses; the window is new each
// time. Gradient colours act on the renderer at once, and several values are
// written to the data folder's "heimen.ini", section "Pers".
#include <array>
#include <cstdint>

#include <QImage>
#include <QPointer>
#include <QString>

#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"

class QWidget;

namespace platform {
class CheckBox;
class Frame;
class ImageBox;
class Label;
class OptionButton;
class PictureBox;
class Slider;
class SSCommand;
class SSRibbon;
class TabStrip;
class TextBox;
} // namespace platform

class ViewSetteiForm : public platform::DefaultForm<ViewSetteiForm> {
public:
    ViewSetteiForm();

    void SetDepthMode(int16_t mode);
    void SetDepthBegin(int32_t value);
    void SetDepthDist(int32_t value);
    void SetShadeMode(int16_t mode);
    // The window whose view the test button previews (it must answer
    // DepthPreview, see pers_globals.h).
    void SetForm(QWidget* window);
    bool GetDepthMode() const;
    int32_t GetDepthBegin() const;
    int32_t GetDepthDist() const;
    int16_t GetShadeMode() const;
    bool GetOK() const { return ok_; }
    bool GetTest() const { return test_; }
    void SetRitumenMode(bool flag);
    int16_t SunH() const;
    void setSunH(int16_t value);
    int16_t SunPos() const;
    void setSunPos(int16_t value);
    bool SunFixMode() const;
    void setSunFixMode(bool on);
    void SetNaikan();
    void GetSunVactor(float& x, float& height, float& y) const;
    void SetDefTab(const QString& key);
    QString GetBackFileName() const;
    // The background the user last chose (kept in the user's settings): taken
    // into the dialog and handed to the renderer when its picture loads.
    // Returns the picture name, empty when the gradient is the background.
    static QString RestoreBackground();

    // The dialog's kept state (tests): the stock slot that is framed, -1 none.
    int FramedStockSlot() const;
    bool PictureMode() const;

    static void DrawGradient(platform::PictureBox& box, const int32_t top[3], const int32_t bottom[3]);
    static void SplitColor(uint32_t value, int32_t& r, int32_t& g, int32_t& b);

    // Controls.
    platform::TabStrip* TabStrip1 = nullptr;
    std::array<platform::Frame*, 4> Frame5{};
    platform::Frame* Frame1 = nullptr;
    platform::Frame* Frame2 = nullptr;
    platform::Frame* Frame3 = nullptr;
    platform::Frame* Frame4 = nullptr;
    platform::Frame* Frame6 = nullptr;
    platform::Frame* Frame7 = nullptr;
    platform::CheckBox* Check1 = nullptr;
    platform::CheckBox* Check2 = nullptr;
    platform::CheckBox* Check3 = nullptr;
    platform::CheckBox* Check4 = nullptr;
    std::array<platform::Slider*, 2> Slider1{};
    std::array<platform::Label*, 4> Label1{};
    std::array<platform::TextBox*, 2> Text1{};
    std::array<platform::OptionButton*, 3> Option1{};
    std::array<platform::SSRibbon*, 8> SSRibbon1{};
    std::array<platform::OptionButton*, 2> Option2{};
    platform::ImageBox* Image1 = nullptr;
    platform::Label* Label4 = nullptr;
    std::array<platform::Label*, 2> Label2{};
    std::array<platform::Label*, 1> Label3{};
    platform::PictureBox* Picture1 = nullptr;
    platform::PictureBox* Picture2 = nullptr;
    std::array<platform::ImageBox*, 5> Image3{};
    std::array<platform::Label*, 3> Label7{};
    std::array<platform::ImageBox*, 3> Image2{};
    std::array<platform::Label*, 3> Label5{};
    std::array<platform::OptionButton*, 2> Option3{};
    platform::Label* Label6 = nullptr;
    platform::SSCommand* SSCommand1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
    platform::SSCommand* SSCommand3 = nullptr;
    platform::CommonDialog CommonDialog1;

    // Handlers (by the controls' names).
    void OnCheck1Click();
    void OnSlider1Change(int index);
    void OnText1Change(int index);
    void OnText1KeyPress(int index, int& keyAscii);
    void OnLabel2Click(int index);
    void OnImage3Click(int index);
    void ChooseBackPicture();
    void ChooseEnvMap(int index);
    void OnTabStrip1Click();
    void showEnvMapPath(int index, const QString& path);
    void OnSSCommand1Click();
    void OnSSCommand2Click();
    void OnSSCommand3Click();

protected:
    void OnFormLoad() override;

private:
    void LoadGradientStock();
    void DrawStockThumb(int slot);
    void SetStockFrame(int slot, bool on);
    void ShowSwatches();
    void ShowPage(int page);
    bool LoadBackPicture(const QString& name);

    bool ok_ = false, test_ = false;
    std::array<bool, 5> framed_{};
    QImage image1Picture_;
    bool filling_ = false;
};
