#pragma once
// The dimension input of the plan window (command 75): first end, second end,
// then the offset of the dimension line, with a rubber band and a preview.
#include <cstdint>

#include <QImage>
#include <QRect>

#include "plan/commands/operation_object.h"
#include "plan/commands/plan_host.h"
#include "plan/geometry/plan_types.h"

class OpSunpouClass : public OperationObject {
public:
    explicit OpSunpouClass(PlanHost& form) : form_(form) {}

    void CancelCommand() override;
    void InitCommand() override { InitCommand(0); }
    void InitCommand(int16_t state) { State = state; }
    void MouseDown(int button, int shift, float x, float y) override;
    void MouseMove(int button, int shift, float x, float y) override;
    void MouseUp(int, int, float, float) override {}
    void Redraw() override;
    bool IsSunpou() const override { return true; }

    int16_t State = 0;
    PlanPoint InputPts[3];
    PlanPoint LastPos;

private:
    void DrawPreview(PlanPoint p0, PlanPoint p1, PlanPoint p2);
    void drawBand();
    // The plan as it stands without the preview: taken before a preview is
    // drawn, put back to remove it (the screen refresh of a canvas whose
    // persistence is off).
    void keepPlan();
    void refreshPlan();

    PlanHost& form_;
    QImage plan_;
    QRect previewRect_;   // pixels the last preview may have touched
};
