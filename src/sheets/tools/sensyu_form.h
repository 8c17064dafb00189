#pragma once
// The line-style dialog "線": a line kind (solid to dash-dot-dot) or a width
// of 1-5 points, and a colour from twelve cells. It has no OK button: the
// caller presets it, shows it modally and takes the three values whenever it
// closes.
#include <array>
#include <cstdint>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CommonDialog;
class Label;
class OptionButton;
class SSFrame;
} // namespace platform

namespace SheetDialogs {
class LineSample;
}

class SensyuForm : public platform::DefaultForm<SensyuForm> {
public:
    SensyuForm();
    ~SensyuForm() override;

    // Width 1-5 chooses that width on the solid kind; any other width
    // chooses the kind (0-4, else 0) with width 0.
    void SetSensyu(int16_t kind, int16_t width);
    void SetColor(int32_t colour);
    int32_t GetColor() const { return LineColor; }
    int16_t GetSensyu() const { return LineKind; }
    int16_t GetWidth() const { return LineWidth; }
    void DrawSample();

    platform::SSFrame* SSFrame1 = nullptr;
    platform::SSFrame* SSFrame2 = nullptr;
    platform::SSFrame* SSFrame3 = nullptr;
    // 0-4 the kinds, 5-9 the widths "1pt" to "5pt".
    platform::ControlArray<platform::OptionButton> Option1;
    std::array<SheetDialogs::LineSample*, 10> Line1{};
    // The colour cells.
    platform::ControlArray<platform::Label> Label1;
    platform::Label* Label2 = nullptr;
    SheetDialogs::LineSample* Line2 = nullptr;

protected:
    void OnFormLoad() override;

private:
    void OnOption1Click(int index);
    void OnLabel1Click(int index);
    void OnLabel1DblClick(int index);

    int32_t LineColor = 0;
    int16_t LineKind = 0;
    int16_t LineWidth = 0;
    std::array<int32_t, 12> cellColour_{};
};
