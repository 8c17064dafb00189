#pragma once
// The wall, handrail and column palette "壁・手すり・柱": the wall height,
// dado or hanging wall, the column kind with the storeys of a through column,
// and the automatic column layout.
#include <array>
#include <cstdint>
#include <optional>

#include "app/palettes/input_palette.h"

namespace platform {
class CheckBox;
class CommandButton;
class Frame;
class Label;
class OptionButton;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class KabeSelectForm : public PaletteInstance<KabeSelectForm> {
public:
    KabeSelectForm();

    QString GetMode() const { return PressedKey(*Toolbar1); }
    std::optional<int16_t> GetType() const;
    int32_t GetKabeHeight() const;
    int32_t GetKabeTopHight() const { return GetKabeHeight(); }
    int16_t GetHasiraType() const;
    int16_t GetHasiraKai(int16_t storey) const;
    void ChangeKai(int16_t storey);

    platform::Toolbar* Toolbar1 = nullptr;
    platform::TextBox* Text1 = nullptr;                   // height
    std::array<QWidget*, 2> Panel{};                      // partial walls, columns
    std::array<platform::OptionButton*, 2> Option1{};     // 腰壁, 下がり壁
    std::array<platform::OptionButton*, 8> Option2{};     // column kinds
    platform::CommandButton* Command1 = nullptr;          // 配置実行
    platform::CommandButton* Command2 = nullptr;          // 柱削除..., hidden

protected:
    void OnPaletteLoad() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void setPaletteHeight(int twips);
    void setHeightBoxEnabled(bool on);
    void choose(int option);
};

// The wall-type change dialog "壁仕様変更": how the area to set is
// found (by height or by percentage, and optionally the length). Nothing opens
// it yet; its boxes take only numbers.
class KabeChangeForm : public platform::DefaultForm<KabeChangeForm> {
public:
    KabeChangeForm();
    platform::Frame* Frame1 = nullptr;                  // 設定する面積の求め方
    std::array<platform::OptionButton*, 2> Option1{};   // 高さ, 割合
    platform::CheckBox* Check1 = nullptr;               // 長さ
    std::array<platform::TextBox*, 3> Text1{};          // mm, %, mm

private:
    static void OnText1KeyPress(int& key);
};

class KabePaletteWindow : public PaletteHolder<KabePalette, KabeSelectForm> {
public:
    QString GetMode() override { return form().GetMode(); }
    std::optional<int16_t> GetType() override { return form().GetType(); }
    int32_t GetKabeHeight() override { return form().GetKabeHeight(); }
    int16_t GetHasiraType() override { return form().GetHasiraType(); }
    int16_t GetHasiraKai(int16_t storey) override { return form().GetHasiraKai(storey); }
    void ChangeKai(int16_t storey) override { form().ChangeKai(storey); }
};
