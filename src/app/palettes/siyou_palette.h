#pragma once
// The sheet information palette "シート情報": which kind of element the sheet
// display shows, and (from its hidden "kKiso" tool) the foundation controls.
#include <cstdint>

#include "app/palettes/input_palette.h"
#include "app/palettes/kiso_palette.h"

namespace platform {
class Toolbar;
class ToolbarButton;
} // namespace platform

class SiyouSetForm : public PaletteInstance<SiyouSetForm> {
public:
    SiyouSetForm();

    QString GetMode() const { return PressedKey(*Toolbar1); }
    int16_t GetKisoInputMode() const { return kiso.inputMode(); }
    int16_t GetKisoMode() const { return kiso.type(); }
    bool GetDeleteFlag() const { return kiso.deleteFlag(); }
    // Outer height such that the client area is h twips high; left, top and
    // width kept.
    void SetFormHeight(float h);

    QWidget* Panel1 = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    QWidget* Panel2 = nullptr;
    KisoControls kiso;

protected:
    void OnPaletteLoad() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
};

class SiyouPaletteWindow : public PaletteHolder<SiyouPalette, SiyouSetForm> {
public:
    QString GetMode() override { return form().GetMode(); }
};
