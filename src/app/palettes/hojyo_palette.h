#pragma once
// The auxiliary-line palette "補助線": select, two-point and offset tools,
// the automatic lines, the line type of new lines and the offset distance.
#include <cstdint>

#include "app/palettes/input_palette.h"

namespace platform {
class Label;
class OptionButton;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class HojyoForm : public PaletteInstance<HojyoForm> {
public:
    HojyoForm();

    // Shows the panel of the tool under the toolbar and fits the palette.
    void SetPanel(const QString& key);
    // The offset in mm; a box without a number in 1..32000 gets the module length.
    int16_t GetOffset();
    void NextOffset();
    int16_t GetLineType() const;
    // Client area of w x h twips, left and top kept.
    void SetFormSize(float w, float h);

    platform::Toolbar* Toolbar1 = nullptr;
    QWidget* OffsetPanel = nullptr;
    platform::TextBox* Text1 = nullptr;          // offset
    QWidget* TypePanel = nullptr;
    platform::OptionButton* Option1[2] = {};     // 通り芯, 補助

protected:
    void OnPaletteLoad() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    int toolbarTwips() const;
};

class HojyoPaletteWindow : public PaletteHolder<HojyoPalette, HojyoForm> {
public:
    void PressTool(const QString& key, bool down) override;
    int16_t GetOffset() override { return form().GetOffset(); }
    void NextOffset() override { form().NextOffset(); }
    int16_t GetLineType() override { return form().GetLineType(); }
};
