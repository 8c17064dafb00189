#pragma once
// The fitting palette "建具": kind, variant and material buttons, five option
// toggles, width, height and mount-height boxes and a preview of the symbol
// of the fitting being input (gCurTategu). It owns no fitting data: every
// choice goes to the plan window through TateguPaletteHost.
#include <array>
#include <cstdint>
#include <functional>

#include <QString>

#include "platform/ui/form.h"

namespace platform {
class ComboBox;
class ImageList;
class Label;
class PictureBox;
class SSPanel;
class SSRibbon;
class Toolbar;
class ToolbarButton;
} // namespace platform

// The plan window's setters of the fitting being input. Until the plan
// window provides them, each does only its part on gCurTategu.
struct TateguPaletteHost {
    std::function<void(int16_t kind, const QString& pattern)> SetCurTateguType;
    std::function<void(int16_t maisu)> SetCurTateguMaisu;
    std::function<void(const QString& key)> SetCurTateguTukuri;
    std::function<void(int16_t mask, int16_t value)> SetCurTateguFlag;
    std::function<void(int16_t width)> SetCurTateguWidth;
    std::function<void(int16_t mode)> SetTateguInputMode;
    // Whether the plan window holds the palette (close requests are ignored then).
    std::function<bool()> HoldsPalette;
};
// The setters the palette calls; the default acts on gCurTategu only.
TateguPaletteHost& TateguHost();
void ResetTateguHost();

// The palette's name of a fitting kind ("引違いサッシ" for kind 0); empty for
// a kind the palette does not offer.
QString TateguKindName(int16_t kind);

class TateguSelectForm : public platform::DefaultForm<TateguSelectForm> {
public:
    TateguSelectForm();
    ~TateguSelectForm() override;

    // ---- what the plan window calls ----
    void SetTakasaCombo();
    QString Kaption() const { return mKaption; }
    void setKaption(const QString& text) { mKaption = text; }
    bool OnTop() const { return mOnTop; }
    void setOnTop(bool on);
    void Set2PointH();
    int16_t GetMaisu() const;   // 0 when no variant button is pressed
    bool IsKinzoku(int16_t kind, int16_t maisu) const;
    bool IsMoku(int16_t kind, int16_t maisu) const;
    void SetupBottons(int16_t kind);
    void ButtonOnlyControl(int16_t kind);
    void SetWidthOfMaisu(int16_t maisu);
    void LockSize(bool on);
    void buttonState(platform::Toolbar& bar, bool on);
    void ClearTateguView();
    void LockPanel(bool on);
    void InitTategu();
    void InputMode(int16_t mode);
    void SetTateguButton(int16_t kind);
    void SetTateguMaisu(int16_t maisu);
    void SetTateguWidth(int16_t width);
    void SetupModifyTategu();
    QString GetMode() const { return QStringLiteral("input"); }
    int16_t GetKinzoku() const;
    bool GetAmido() const;
    bool GetAmado() const;
    bool GetAmadoType() const { return mAmadoType; }
    bool GetHisashi() const;
    bool GetKousi() const;
    void SetAmido(bool on);
    void SetAmado(bool storm, bool rolling);
    void SetAmadoType(bool) {}
    void SetHisashi(bool on);
    void SetKinzoku(bool on);
    void SetKousi(bool on);
    void SetModifyMode(bool on);
    void SetHight(int32_t height);
    void SetUwaba(int32_t mountHeight);
    double GetHight() const;
    QString GetUwaba() const;
    static int16_t ButtonSelectedIndex(const platform::Toolbar& bar);
    QString GetTateguSugata() const { return QString(); }

    // ---- controls ----
    platform::SSPanel* SSPanel1 = nullptr;
    platform::Toolbar* Toolbar1 = nullptr;
    platform::Toolbar* Toolbar2 = nullptr;
    platform::Toolbar* Toolbar3 = nullptr;
    platform::PictureBox* Picture1 = nullptr;
    platform::Label* Label1 = nullptr;
    std::array<platform::SSRibbon*, 3> SSRibbon1{};
    std::array<platform::SSRibbon*, 2> SSRibbon2{};
    std::array<platform::Label*, 2> Label2{};
    platform::ComboBox* Combo1 = nullptr;   // height
    platform::ComboBox* Combo2 = nullptr;   // width
    platform::ComboBox* Combo3 = nullptr;   // mount height
    platform::ImageList* tateguList = nullptr;
    platform::ImageList* ImageList1 = nullptr;

    QString kindCaption() const { return mKindCaption; }

protected:
    void OnFormLoad() override;
    void OnFormActivate() override;
    void OnFormKeyDown(int& keyCode, int shift) override;
    void OnFormUnload(int& cancel) override;
    void OnFormQueryUnload(int& cancel, int unloadMode) override;

private:
    void OnToolbar1ButtonClick(platform::ToolbarButton& button);
    void OnToolbar2ButtonClick(platform::ToolbarButton& button);
    void OnToolbar3ButtonClick(platform::ToolbarButton& button);
    void OnSSRibbon1Click(int index, int value);
    void OnSSRibbon2Click(int index, int value);
    void OnCombo2Click();
    void OnCombo2Change();
    void OnCombo2KeyPress(int& keyAscii);
    void OnCombo1LostFocus();
    void OnCombo3LostFocus();
    void OnCombo3Validate(bool& cancel);

    void SetupTategu(int16_t kind);
    void DrawTateguView();
    void SetUwabaCombo();
    void SetHabaCombo(int16_t kind);
    void SetupSizeCombos(int16_t kind);

    void enableOptions(int16_t kind);
    void pressFirstEnabledVariant();
    void sendPressedVariant();
    void setMaterialFor(int16_t kind, int16_t maisu);
    void selectTwoPointSilently();
    int16_t paletteTypeId(int16_t kind) const;
    QString listHeight(int16_t kind) const;
    static QString mountDefault(int16_t kind, const QString& height);
    void leaveBox(platform::ComboBox& box);
    void makePictures();
    void arrangeToolbars();

    std::array<QString, 16> mKindKeys;
    QString mKindCaption;
    QString mountAtFocus_;   // the mount height box's text when it got the focus
    QString mKaption;
    bool mOnTop = false;
    bool mCanKinzoku = false;
    bool mCanMoku = false;
    int16_t mSetupKind = -1;
    bool mAmadoType = false;
    std::array<int32_t, 8> mTakasaList{};
    int16_t mTakasaCount = 0;
    bool mInWidthChange = false;
    bool mInSizeSetup = false;
};
