#pragma once
// The plan window as the host of the operations and tools below it: every
// call goes to the window it was made for, so VozurForm keeps its methods
// as they are.
#include "plan/commands/plan_host.h"

class VozurForm;

class PlanWindowHost final : public PlanHost {
public:
    explicit PlanWindowHost(VozurForm& form) : form_(form) {}

    platform::PictureBox* PlanCanvas() override;
    QWidget* PlanWindow() override;
    void DrawVozur() override;
    int16_t UndoPoint(const QString& msg) override;
    void ConvOnGrid(float x, float y, float& nx, float& ny, int shift) override;
    void MovePointMark(int32_t x, int32_t y, int16_t vis) override;
    int16_t GetRoomType() const override;
    int16_t GetCurKai() const override;
    void ClearAllSelect() override;
    void SetSelect(int16_t node, int16_t noHandle) override;
    void SelectClear() override;
    void PressButton(const QString& key) override;
    void ShowPlanWindow() override;
    void HidePlanWindow() override;

private:
    VozurForm& form_;
};
