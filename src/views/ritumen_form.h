#pragma once
// "立面図": the house seen as an elevation from one of the four compass
// sides, a parallel projection rendered into Picture1. North, direction,
// pan, zoom, exterior works, black and white, depth cue, image save; a face
// clicked opens its texture editor.
#include <array>
#include <cstdint>
#include <functional>

#include "platform/ui/form.h"
#include "views/pers_globals.h"

namespace platform {
class CheckBox;
class Frame;
class ImageBox;
class Label;
class PictureBox;
class SSCommand;
class SSPanel;
class SSRibbon;
class Toolbar;
class ToolbarButton;
} // namespace platform

class RitumenForm : public platform::DefaultForm<RitumenForm>, public DepthPreviewTarget {
public:
    RitumenForm();

    // Redraws the view with the given depth cue and shading, then puts the
    // window's own values back (the settings dialog's test button).
    void DepthPreview(int16_t mode, int32_t begin, int32_t dist, int16_t shade) override;

    int16_t viewAngle() const { return angle_; }
    float divisor() const { return divisor_; }
    // The direction button the view angle and north name, -1 none.
    int16_t directionIndex() const;

    platform::Label* Label1 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::SSPanel* SSPanel1 = nullptr;
    platform::Frame* SSFrame1 = nullptr;   // "方向"
    platform::Toolbar* Toolbar1 = nullptr; // kS, kE, kN, kW
    platform::Frame* SSFrame2 = nullptr;   // "方位"
    std::array<platform::SSRibbon*, 4> SSRibbon1{};
    platform::ImageBox* Compass = nullptr;   // the circle with a cross the ribbons stand round
    platform::SSCommand* SSCommand1 = nullptr;   // "効果"
    platform::SSCommand* SSCommand2 = nullptr;   // "印刷..."
    platform::SSCommand* SSCommand3 = nullptr;   // "画像保存"
    platform::CheckBox* Check1 = nullptr;        // "外構表示"
    platform::CheckBox* Check2 = nullptr;        // "白黒表示"

    // Shows the sheet window modally on the given page part of the book
    // "立面図", first laying the house's four elevations out on the page when
    // asked, and unloads it. The sheet editor sits above the views and hands
    // this over at start-up; while it is empty 印刷... opens nothing.
    static inline std::function<void(int16_t part, bool layOutElevations)> showSheetPreview;

protected:
    void OnFormLoad() override;
    void OnFormResize() override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormKeyPress(int& keyAscii) override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;
    void OnFormUnload(int& cancel) override;

private:
    // Places the picture and the panel in the client area; false when the
    // window is too small for the picture.
    bool layout();
    void pressDirection();
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnRibbonClick(int index);
    void OnPictureMouseDown(int button, int shift, double x, double y);
    void OnPictureMouseMove(int button, int shift, double x, double y);
    void OnPictureMouseUp(int button, int shift, double x, double y);
    void OnCheck1Click();
    void OnCheck2Click();
    void OnEffectClick();
    void OnPrintClick();
    void OnSaveClick();
    // Renders the whole picture with the window disabled.
    void renderLocked();
    void quickRender();

    int16_t angle_ = 0;
    float divisor_ = 30;
    int16_t depthMode_ = 0;
    int32_t depthBegin_ = 5000, depthDist_ = 5000;
    bool dragging_ = false;
    int dragX_ = 0, dragY_ = 0;
    int eyeStep_ = 0, hStep_ = 0, vStep_ = 0;
    int32_t ratio_ = 0;
    bool changed_ = false;
    bool loading_ = false;
};
