// Guide labels of the sheet canvas.
#include "platform/draw/picturebox.h"
#include "sheets/editor/cad_form.h"

void CADForm::ClearAllGuide()
{
    for (int i = 0; Picture1->hasOverlay(QStringLiteral("GuideLabel"), i); ++i)
        Picture1->Label(QStringLiteral("GuideLabel"), i).Visible = false;
    GuideCount = 0;
}

void CADForm::MoveAllGuide(int32_t dx, int32_t dy)
{
    for (int i = 0; i < GuideCount && Picture1->hasOverlay(QStringLiteral("GuideLabel"), i); ++i) {
        platform::OverlayLabel& g = Picture1->Label(QStringLiteral("GuideLabel"), i);
        g.Left += dx;
        g.Top += dy;
    }
}
