// The line-style sample and the fill swatch of the main toolbar.
#include "platform/ui/threed.h"
#include "sheets/editor/cad_form.h"

void CADForm::ModifyLineStyle()
{
    Line2.BorderColor = CurLineColor;
    Line2.BorderStyle = int16_t(CurLineStyle + 1);
    Line2.BorderWidth = CurLineWidth ? CurLineWidth : 1;
    Shape3.FillStyle = CurFillOn ? 0 : 1;
    Shape3.FillColor = CurFillColor;
    if (SSPanel2)
        SSPanel2->update();
    if (SSPanel15)
        SSPanel15->update();
}
