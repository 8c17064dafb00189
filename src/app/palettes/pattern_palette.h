#pragma once
// The stair pattern palette "階段パターン": the side the stair lies on, the
// wall-offset mark and the width of a stair laid along a drawn path;
// "確定" hands them to the plan window, which lays the stair.
#include <cstdint>

#include "app/palettes/input_palette.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
} // namespace platform

class PatternSelectForm : public PaletteInstance<PatternSelectForm> {
public:
    PatternSelectForm();

    platform::Frame* Frame1 = nullptr;
    platform::OptionButton* Option1[2] = {};   // right, left
    platform::CheckBox* Check1 = nullptr;      // wall offset
    platform::Label* Label1 = nullptr;
    platform::TextBox* Text1 = nullptr;        // width
    platform::CommandButton* Command1 = nullptr;

protected:
    void OnPaletteLoad() override;

private:
    void OnText1Change();
    void OnText1KeyPress(int& key);
    void OnCommand1Click();
};

class PatternPaletteWindow : public PaletteHolder<PatternPalette, PatternSelectForm> {};
