#pragma once
// What the plan window lends an operation or a tool that lives below it: its
// canvas, its redraw, its undo point, the grid snap, the selection and the
// tool bar. The window implements it (app/plan_window_host.h), so code below
// the window reaches it without knowing the window.
#include <cstdint>

#include <QString>

class QWidget;
namespace platform {
class PictureBox;
}

class PlanHost {
public:
    virtual ~PlanHost() = default;
    // The plan canvas (VozurForm::mainCanvas); null before the window built it.
    virtual platform::PictureBox* PlanCanvas() = 0;
    // The plan window as the parent of a tool window that stays above it.
    virtual QWidget* PlanWindow() = 0;
    virtual void DrawVozur() = 0;
    virtual int16_t UndoPoint(const QString& msg) = 0;
    virtual void ConvOnGrid(float x, float y, float& nx, float& ny, int shift) = 0;
    virtual void MovePointMark(int32_t x, int32_t y, int16_t vis) = 0;
    virtual int16_t GetRoomType() const = 0;
    virtual int16_t GetCurKai() const = 0;
    virtual void ClearAllSelect() = 0;
    virtual void SetSelect(int16_t node, int16_t noHandle) = 0;
    // Clears the selected object and redraws the plan.
    virtual void SelectClear() = 0;
    virtual void PressButton(const QString& key) = 0;
    virtual void ShowPlanWindow() = 0;
    virtual void HidePlanWindow() = 0;
};

// The installed host, else the plan window (created on first use, as
// VozurForm::instance() is).
PlanHost& planHost();
// The installed host, else the plan window if it exists; null otherwise.
PlanHost* existingPlanHost();
// Tests: a host in place of the window; nullptr puts the window back.
void setPlanHost(PlanHost* host);
