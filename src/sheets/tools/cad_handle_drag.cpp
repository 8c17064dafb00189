// Dragging a pick handle: the press finds the handle under the pointer, the
// drag moves only the feedback on the overlay, the release reshapes the
// element the handle stands for.
#include <cmath>

#include "platform/draw/picturebox.h"
#include "program/pending.h"
#include "sheets/editor/cad_form.h"

bool CADForm::PressOnHandle(int16_t button, int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    const double hx = pic.ScaleX(5, platform::vbPixels), hy = pic.ScaleY(5, platform::vbPixels);
    static const QString kHandle = QStringLiteral("Handle");
    for (int16_t i = 0; i < HandleCount; ++i) {
        const PlanPoint* p = HandlePts.find(i);
        if (!p || !pic.hasOverlay(kHandle, i) || !pic.Label(kHandle, i).Visible)
            continue;
        if (std::abs(double(x) - p->x) <= hx && std::abs(double(y) - p->y) <= hy) {
            OnHandleMouseDown(i, button, shift, x, y);
            return true;
        }
    }
    return false;
}

void CADForm::OnHandleMouseDown(int16_t, int16_t, int16_t, float, float)
{
    // Reshaping by handles comes with the handle drags.
    NotePendingService("CADForm::OnHandleMouseDown");
}

void CADForm::OnHandleMouseMove(int16_t, int16_t, int16_t, float, float)
{
    NotePendingService("CADForm::OnHandleMouseMove");
}

void CADForm::OnHandleMouseUp(int16_t, int16_t, int16_t, float, float)
{
    NotePendingService("CADForm::OnHandleMouseUp");
}
