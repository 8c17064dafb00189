#pragma once
// The foundation palette "基礎": input mode (change, strip footing), the type
// (A, B, C) of new and changed foundation lines, and the automatic layout.
#include <array>
#include <cstdint>

#include "app/palettes/input_palette.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class SSRibbon;
class Toolbar;
} // namespace platform

// The foundation controls; the sheet display palette shows the same set.
struct KisoControls {
    void build(QWidget* panel, int frameLeft, int frameTop);
    int16_t inputMode() const;   // first pressed input-mode ribbon, 3 when none
    int16_t type() const;        // first pressed type ribbon, 3 when none
    bool deleteFlag() const;

    std::array<platform::SSRibbon*, 3> InputRibbon{};   // 変更, 布基礎, 独立基礎
    std::array<platform::SSRibbon*, 3> TypeRibbon{};    // タイプＡ-Ｃ
    platform::Frame* Frame1 = nullptr;
    platform::CheckBox* Check1 = nullptr;               // 削除した後
    platform::CommandButton* Command1 = nullptr;        // 実行
    platform::Toolbar* Toolbar1 = nullptr;              // below the visible area
};

// Gives the controls the handlers that call the plan window (the toolbar's too
// when asked).
void WireKisoControls(KisoControls& c, bool toolbar);

class KisoSelectForm : public PaletteInstance<KisoSelectForm> {
public:
    KisoSelectForm();
    int16_t GetInputMode() const { return c.inputMode(); }
    int16_t GetMode() const { return c.type(); }
    bool GetDeleteFlag() const { return c.deleteFlag(); }

    KisoControls c;

protected:
    void OnPaletteLoad() override;
};

class KisoPaletteWindow : public PaletteHolder<KisoPalette, KisoSelectForm> {
public:
    int16_t GetMode() override { return form().GetMode(); }
    int16_t GetInputMode() override { return form().GetInputMode(); }
    bool GetDeleteFlag() override { return form().GetDeleteFlag(); }
};
