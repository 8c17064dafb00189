// The line-style sample and the fill swatch of the main toolbar.
#include "plan/draw/room_style_sample.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/line_sample.h"

void CADForm::ModifyLineStyle()
{
    if (Line2) {
        Line2->setBorderColor(uint32_t(CurLineColor));
        Line2->setBorderStyle(CurLineStyle + 1);
        Line2->setBorderWidth(CurLineWidth ? CurLineWidth : 1);
    }
    if (Shape3) {
        Shape3->setOpen(!CurFillOn);
        Shape3->setFillColor(uint32_t(CurFillColor));
    }
}

void CADForm::ShowFillSwitch()
{
    if (Shape3)
        Shape3->setOpen(!CurFillOn);
}
