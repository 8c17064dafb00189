// A double click on the single selected element restyles it: a line or an
// unfilled polyline in the line-style dialog, a text in the text dialog, a
// filled polygon's colour in the colour dialog.
#include "plan/draw/room_style_sample.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"
#include "sheets/tools/sensyu_form.h"

using namespace CADModule;

namespace {

// The line-style dialog preset with the current style, shown, and its
// answer carried to the selection with one snapshot.
void applyLineDialog(CADForm& f)
{
    SensyuForm& dlg = SensyuForm::instance();
    dlg.load();
    dlg.SetSensyu(f.CurLineStyle, f.CurLineWidth);
    dlg.SetColor(f.CurLineColor);
    dlg.showModal();
    f.CurLineColor = dlg.GetColor();
    f.CurLineStyle = dlg.GetSensyu();
    f.CurLineWidth = dlg.GetWidth();
    SaveUndo();
    f.ModifyLineStyle();
    f.ModifySelectLine();
}

} // namespace

void CADForm::OnPicture1DblClick()
{
    if (ToolState != 11 || CountSelectedElements() != 1)
        return;
    const int16_t e = FindFirstSelectedElement();
    if (e < 0)
        return;
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    GetElementEntry(e, type, record, flags, int16_t(-1));
    if (type == kCadEntryLine) {
        const CadLineRec* l = gCadLine.find(record);
        if (!l)
            return;
        CurLineColor = l->Color;
        CurLineStyle = l->Style;
        CurLineWidth = l->Width;
        applyLineDialog(*this);
    } else if (type == kCadEntryText) {
        if (!gCadText.find(record))
            return;
        sheettools::editTextInDialog(*this, record);
    } else if (type == kCadEntryPolyline) {
        const CadPolyRec* p = gCadPoly.find(record);
        if (!p)
            return;
        CurFillOn = (p->Flags & 2) ? -1 : 0;
        if (CurFillOn && p->PointCount > 2) {
            CurFillColor = p->FillColor;
            Shape3->setFillColor(uint32_t(CurFillColor));
            CommonDialog1.CancelError = true;
            CommonDialog1.Flags = 1;
            CommonDialog1.Color = uint32_t(CurFillColor);
            try {
                CommonDialog1.ShowColor();
            } catch (const vb::RuntimeError&) {
                return;   // cancelled: the polygon stays as it is
            }
            Shape3->setOpen(false);
            CurFillOn = -1;
            CurFillColor = int32_t(CommonDialog1.Color & 0xFFFFFF);
            Shape3->setFillColor(uint32_t(CurFillColor));
            SaveUndo();
            ModifySelectPoly();
            return;
        }
        CurLineColor = p->LineColor;
        CurLineWidth = p->Width;
        if (const CadPolyPtsRec* ext = gCadPolyPts.find(record)) {
            CurLineStyle = ext->PenStyle;
            EdgeCopy({ext->StartType, ext->StartRatio, ext->C, ext->D, ext->E}, StartEdge);
            EdgeCopy({ext->EndType, ext->EndRatio, ext->F, ext->G, ext->H}, EndEdge);
        }
        if (p->PointCount > 2) {
            CurFillColor = p->FillColor;
            Shape3->setFillColor(uint32_t(CurFillColor));
        }
        applyLineDialog(*this);
    }
}
