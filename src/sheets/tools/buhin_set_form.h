#pragma once
// The register dialog: a figure of the sheet editor written as a part file of
// the fixture ("備品登録"), figure ("図形登録") or exterior-pattern
// ("外構パターン登録") library, with the base line the user picks on a preview
// and, for fixtures, whether the wall thickness counts. Calling order:
// SetLayer, SetMode, SetFileName, show modally, OK and GetFileName, unload.
#include <cstdint>

#include <QString>

#include "platform/ui/control_array.h"
#include "platform/ui/form.h"

namespace platform {
class CheckBox;
class CommandButton;
class PictureBox;
class SSFrame;
class SSOption;
} // namespace platform

class BuhinSetForm : public platform::DefaultForm<BuhinSetForm> {
public:
    BuhinSetForm();
    ~BuhinSetForm() override;

    // The part whose elements (all selected) are registered; the preview is
    // fitted to them.
    void SetLayer(int16_t layer);
    // 0 fixture, 1 figure, 2 exterior pattern.
    void SetMode(int16_t mode);
    void SetFileName(const QString& name) { presetName_ = name; }
    // The registered file relative to the fixture folder ("sub\x.qsp"), or
    // empty when it lies outside it.
    QString GetFileName() const { return ResultName; }
    bool OK() const { return Registered; }

    // Sheet units per twip of the preview.
    float GetViewScale() const { return ViewScale; }
    int16_t GetBasePoint() const { return BasePoint; }
    // Redraws the preview: the part, its base line and the base point.
    void PaintPreview();

    platform::PictureBox* Picture1 = nullptr;
    platform::SSFrame* SSFrame1 = nullptr;
    // 0 上, 1 中, 2 下, 3 中心.
    platform::ControlArray<platform::SSOption> SSOption1;
    platform::CheckBox* Check1 = nullptr;
    platform::ControlArray<platform::CommandButton> Command1;   // 0 登録, 1 キャンセル

protected:
    void OnFormLoad() override;
    void showEvent(QShowEvent* e) override;

private:
    void SetupView();
    void OnSSOption1Click(int index, int value);
    void OnCommand1Click(int index);
    void Register();

    int16_t Mode = 0;
    int16_t Layer = -1;
    int16_t BasePoint = 0;
    float ViewScale = 1.0f;
    QString ResultName;
    bool Registered = false;
    QString presetName_;
};
