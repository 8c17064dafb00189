#pragma once
// The roof palette "屋根": a tool bar of roof tools over one of seven
// sub-panels holding what the roof commands read (dormer, chimney and roof
// window sizes, the verge overhang, the eaves values of new eaves outlines
// and the values of a single roof plane). Each value lives only in its box.
#include <array>
#include <cstdint>

#include "app/palettes/input_palette.h"

namespace platform {
class CheckBox;
class CommandButton;
class ImageBox;
class Label;
class PictureBox;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class YaneSelectForm : public PaletteInstance<YaneSelectForm> {
public:
    YaneSelectForm();

    // ---- tools, sub-panels, change modes --------------------------------
    QString GetMode() const { return PressedKey(*Toolbar1); }
    void InvisiblePanels(int16_t n);
    void ChangeSubPanel();
    // Storey reload of the eaves heights and the chimney height.
    void ChangeKai() { LoadStoreyEaves(); }
    void LoadStoreyEaves();
    void SetNokiChangeMode(int16_t f);
    int16_t GetChangeMode() const { return changeMode_; }
    void SetYaneChangeMode(int16_t f);
    // The step captions of the roof plane input: -1 none, 0-2 that one.
    void YaneInputState(int16_t s);
    // Client area of w x h pixels, the window's left and top kept.
    void SetFormSize(float w, float h);
    // The sub-panel's distance from the top in whole pixels.
    static int SubPanelTop(int twipsPerPixel) { return 390 / twipsPerPixel; }
    // The sub-panel shown, -1 before the first choice.
    int16_t ShownPanel() const { return shown_; }
    int16_t EavesStorey() const { return eavesStorey_; }

    // ---- values --------------------------------------------------------------
    double GetDoumaHigh() const;
    double GetDoumaKoubai() const;
    double GetDoumaWidth() const;
    double GetEntotuSize() const;
    double GetEntotuHeight() const;
    double GetRoofWindWidth() const;
    double GetRoofWindHeight() const;
    double GetKoubai() const;
    double GetNokiHeight() const;
    double GetNokiKoubai() const;
    double GetNokinode() const;
    int32_t GetMakeYaneFlag() const;
    double GetKerabanode() const;
    void SetNokiHeight(int32_t h);
    void SetNokiKoubai(float pitch);
    void SetNokiNode(int32_t d);
    void SetMakeYaneFlag(int16_t f);
    void SetSuiheiNokiUra(int16_t f);
    int16_t GetSuiheiNokiUra() const;
    bool IsAcceptable() const;

    // ---- controls --------------------------------------------------------------
    platform::Toolbar* Toolbar1 = nullptr;
    std::array<QWidget*, 7> SubPanel{};
    platform::CommandButton* NokiToNokiButton = nullptr;   // 外周を軒に設定
    platform::PictureBox* DoumaPicture = nullptr;          // dormer preview
    platform::TextBox* DoumaKoubai = nullptr;
    platform::TextBox* DoumaHigh = nullptr;
    platform::TextBox* DoumaWidth = nullptr;
    platform::TextBox* Keraba = nullptr;
    platform::TextBox* EntotuSize = nullptr;
    platform::TextBox* EntotuHeight = nullptr;
    platform::TextBox* RoofWindWidth = nullptr;
    platform::TextBox* RoofWindHeight = nullptr;
    platform::CheckBox* MakeYane = nullptr;                // 屋根を作成
    platform::CheckBox* NokiSuihei = nullptr;              // 水平軒裏, eaves outline
    platform::TextBox* NokiHeight = nullptr;
    platform::TextBox* NokiKoubai = nullptr;
    platform::TextBox* NokiDe = nullptr;
    platform::CheckBox* YaneSuihei = nullptr;              // 水平軒裏, roof plane
    platform::Toolbar* ShapeBar = nullptr;                 // yaneBox, yanePoly
    platform::TextBox* YaneHeight = nullptr;
    platform::TextBox* YaneKoubai = nullptr;
    std::array<platform::Label*, 3> StepCaption{};         // 形状, 基準高さ, 流れ方向
    platform::TextBox* DefaultKoubai = nullptr;            // outside the client area

protected:
    void OnPaletteLoad() override;
    void OnFormActivate() override;
    void OnFormDeactivate() override;

private:
    enum class Filter { A, B, C, D };
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnShapeBarButtonClick(platform::ToolbarButton& button);
    void filterBox(platform::TextBox* box, Filter cls, platform::TextBox* next);
    void focusBox(platform::TextBox* box, Filter cls, void (VozurForm::*reload)());
    void showPanel(int16_t n);
    void DrawDoumaPreview();
    bool oneRoofSide() const;
    bool toolPressed(const char* key) const;

    int16_t changeMode_ = 0;
    int16_t eavesStorey_ = 0;
    int16_t shown_ = -1;
};

class YanePaletteWindow : public PaletteHolder<YanePalette, YaneSelectForm> {
public:
    QString GetMode() override { return form().GetMode(); }
    int16_t GetChangeMode() override { return form().GetChangeMode(); }
    void SetNokiChangeMode(int16_t f) override { form().SetNokiChangeMode(f); }
    void SetYaneChangeMode(int16_t f) override { form().SetYaneChangeMode(f); }
    void YaneInputState(int16_t s) override { form().YaneInputState(s); }
    void ChangeSubPanel() override { form().ChangeSubPanel(); }
    void ChangeKai(int16_t) override { form().ChangeKai(); }
    double GetDoumaHigh() override { return form().GetDoumaHigh(); }
    double GetDoumaKoubai() override { return form().GetDoumaKoubai(); }
    double GetDoumaWidth() override { return form().GetDoumaWidth(); }
    double GetEntotuSize() override { return form().GetEntotuSize(); }
    double GetEntotuHeight() override { return form().GetEntotuHeight(); }
    double GetRoofWindWidth() override { return form().GetRoofWindWidth(); }
    double GetRoofWindHeight() override { return form().GetRoofWindHeight(); }
    double GetKoubai() override { return form().GetKoubai(); }
    double GetNokiHeight() override { return form().GetNokiHeight(); }
    double GetNokiKoubai() override { return form().GetNokiKoubai(); }
    double GetNokinode() override { return form().GetNokinode(); }
    int32_t GetMakeYaneFlag() override { return form().GetMakeYaneFlag(); }
    double GetKerabanode() override { return form().GetKerabanode(); }
    void SetNokiHeight(int32_t h) override { form().SetNokiHeight(h); }
    void SetNokiKoubai(float p) override { form().SetNokiKoubai(p); }
    void SetNokiNode(int32_t d) override { form().SetNokiNode(d); }
    void SetMakeYaneFlag(int16_t f) override { form().SetMakeYaneFlag(f); }
    void SetSuiheiNokiUra(int16_t f) override { form().SetSuiheiNokiUra(f); }
    int16_t GetSuiheiNokiUra() override { return form().GetSuiheiNokiUra(); }
    bool IsAcceptable() override { return form().IsAcceptable(); }
};
