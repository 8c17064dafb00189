#pragma once
// The exterior-works palette "敷地": site objects by box or polygon, exterior
// parts and symbols from their folders, the site rotation, the selection of
// exterior objects and the ground level and height of new and chosen ones.
#include <cstdint>
#include <optional>

#include "app/palettes/input_palette.h"

namespace platform {
class FileListBox;
class Label;
class PictureBox;
class SSPanel;
class SSRibbon;
class TextBox;
class Toolbar;
class ToolbarButton;
} // namespace platform

class GaikouSelectForm : public PaletteInstance<GaikouSelectForm> {
public:
    GaikouSelectForm();

    void SetPreview();
    void DelAllShikichi();
    int16_t GetHeight() const;
    int16_t GetGLHeight() const;
    // The boxes when they hold a 16-bit whole number.
    std::optional<int16_t> HeightBox() const;
    std::optional<int16_t> GLHeightBox() const;
    void SetMode(int16_t md);
    void SetGLHeight(int32_t v);
    void SetHeight(int32_t v);
    // Client area of h pixels, width, left and top kept.
    void SetFormHeight(float h);
    void DispState(int16_t) {}
    float GetKoubai() const;
    int16_t GetHatchStyle() const { return hatchStyle_; }
    void SetHatchStyle(int16_t s) { hatchStyle_ = s; }
    int32_t GetLineColor() const { return lineColour_; }
    void SetLineColor(int32_t c) { lineColour_ = c; }
    int32_t GetSiteColour() const;

    // Puts the part file (relative to the data folder) in place of every
    // selected part object of the site list, at base level `base`.
    void ReplaceSelectedParts(const QString& fname, int32_t base);

    int16_t Mode() const { return mode_; }
    int32_t ListWidth() const { return listW_; }
    int32_t ListHeight() const { return listH_; }

    platform::Toolbar* Toolbar1 = nullptr;
    platform::SSPanel* SSPanel2 = nullptr;   // ground-level row
    platform::Label* Label1 = nullptr;
    platform::TextBox* Text1 = nullptr;      // GL+
    platform::SSPanel* SSPanel3 = nullptr;   // height row
    platform::Label* Label2 = nullptr;
    platform::TextBox* Text2 = nullptr;      // 高さ
    platform::SSRibbon* SSRibbon1 = nullptr; // colour of new site objects
    platform::Label* Label7 = nullptr;       // 勾配
    platform::TextBox* Text5 = nullptr;
    platform::SSPanel* SSPanel4 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::FileListBox* File1 = nullptr;

protected:
    void OnPaletteLoad() override;
    void OnFormResize() override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    // "kFile": a site file chosen in the open dialog is imported; then the
    // select tool is pressed.
    void ImportSiteFile();
    void OnFile1Click();
    void OnText1Change();
    void OnSSRibbon1Click(int value);
    void pointFileList(const QString& folder, const QString& pattern);
    void layoutFileList();
    void saveListSize();
    void setWidthTwips(int twips);
    int atLeastTools(int twips) const;
    void layoutRows();
    int32_t readGL() const;
    int toolbarPx() const;
    int rowPx() const;

    int16_t mode_ = 2;
    int32_t listW_ = 0, listH_ = 0;
    int16_t lastEntry_ = 0;
    int32_t lineColour_ = 0;
    int16_t hatchStyle_ = 0;
    bool resizing_ = false;
};

class GaikouPaletteWindow : public PaletteHolder<GaikouPalette, GaikouSelectForm> {
public:
    void SetMode(int16_t md) override { form().SetMode(md); }
    int16_t GetHeight() override { return form().GetHeight(); }
    int16_t GetGLHeight() override { return form().GetGLHeight(); }
    void SetHeight(int32_t v) override { form().SetHeight(v); }
    void SetGLHeight(int32_t v) override { form().SetGLHeight(v); }
    std::optional<int16_t> HeightBox() override { return form().HeightBox(); }
    std::optional<int16_t> GLHeightBox() override { return form().GLHeightBox(); }
    int32_t GetSiteColour() override { return form().GetSiteColour(); }
};
