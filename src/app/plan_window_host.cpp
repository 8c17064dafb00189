/*
 * Passes the host calls of the tools and operations to the one VozurForm that the host was built
 * with, and holds the lookup of the host in use. An installed host takes precedence over the
 * window's own in both lookups.
 */
#include "app/plan_window_host.h"

#include "app/vozur_form.h"

platform::PictureBox* PlanWindowHost::PlanCanvas() { return form_.mainCanvas; }
QWidget* PlanWindowHost::PlanWindow() { return &form_; }
void PlanWindowHost::DrawVozur() { form_.DrawVozur(); }
int16_t PlanWindowHost::UndoPoint(const QString& msg) { return form_.UndoPoint(msg); }
void PlanWindowHost::ConvOnGrid(float x, float y, float& nx, float& ny, int shift)
{
    form_.ConvOnGrid(x, y, nx, ny, shift);
}
void PlanWindowHost::MovePointMark(int32_t x, int32_t y, int16_t vis) { form_.MovePointMark(x, y, vis); }
int16_t PlanWindowHost::GetRoomType() const { return form_.GetRoomType(); }
int16_t PlanWindowHost::GetCurKai() const { return form_.GetCurKai(); }
void PlanWindowHost::ClearAllSelect() { form_.ClearAllSelect(); }
void PlanWindowHost::SetSelect(int16_t node, int16_t noHandle) { form_.SetSelect(node, noHandle); }
void PlanWindowHost::SelectClear() { form_.SelectClear(); }
void PlanWindowHost::PressButton(const QString& key) { form_.PressButton(key); }
void PlanWindowHost::ShowPlanWindow() { form_.show(); }
void PlanWindowHost::HidePlanWindow() { form_.hide(); }

// ---- the host in use ------------------------------------------------------------
namespace {
PlanHost* gInstalledHost = nullptr;
} // namespace

// Goes through VozurForm::instance() when nothing is installed, so it returns a reference without
// a null case.
PlanHost& planHost() { return gInstalledHost ? *gInstalledHost : VozurForm::instance().planWindowHost; }

// For callers that must cope without a window: the result is null when no host is installed and
// existing() finds no form.
PlanHost* existingPlanHost()
{
    if (gInstalledHost)
        return gInstalledHost;
    VozurForm* form = VozurForm::existing();
    return form ? &form->planWindowHost : nullptr;
}

// Ownership stays with the caller; nullptr returns both lookups to the form's host.
void setPlanHost(PlanHost* host) { gInstalledHost = host; }
