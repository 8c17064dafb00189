// The current style carried over to the selected elements of the page, and
// a text's frame fitted to its text. None of these takes an undo snapshot:
// the commands that call them do.
#include "estimate/formula/field_codes.h"
#include "program/pending.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;

namespace {

// Each selected, selectable entry of the current part that opens no group.
template <class F>
void forSelected(F&& f)
{
    const int16_t n = GetPartElementCount(GetCurrentPart());
    for (int16_t i = 0; i < n; ++i) {
        int16_t type = 0, flags = 0, group = 0;
        int32_t record = 0;
        if (!GetSelectableElement(i, type, record, flags, group) || IsGroupStart(i))
            continue;
        f(type, record);
    }
}

} // namespace

void CADForm::EdgeCopy(const std::array<int32_t, 5>& source, std::array<int32_t, 5>& destination)
{
    for (size_t k = 0; k < source.size(); ++k)
        destination[k] = source[k];
}

void CADForm::ModifyString(int32_t record)
{
    CadTextRec* t = gCadText.find(record);
    if (!t)
        return;
    const QString s = FormStringModule::ExpandFieldCodes(t->Text);
    CadFont font;
    GetTextElementFont(record, font, 1.0f);
    double w = 0, h = 0;
    sheettools::measureText(s, ToStdFont(font), w, h);
    if (w > std::abs(double(t->x2) - t->x1))
        t->x2 = sheettools::toInt(t->x1 + w);
    if (h > std::abs(double(t->y2) - t->y1))
        t->y2 = sheettools::toInt(t->y1 + h);
}

void CADForm::ModifySelectTextAlign(int16_t align)
{
    forSelected([align](int16_t type, int32_t record) {
        if (type == kCadEntryText)
            if (CadTextRec* t = gCadText.find(record))
                t->Align = int16_t((t->Align & ~7) | (align & 3));
    });
}

void CADForm::ModifySelectTextFont()
{
    const CadFont font = ToCadFont(CurFont);
    forSelected([&](int16_t type, int32_t record) {
        if (type != kCadEntryText || !gCadText.find(record))
            return;
        SetTextElementFont(font, record);
        gCadText[record].Color = CurTextColor;
        ModifyString(record);
    });
    RemakeSelectMark();
    AllDraw();
}

void CADForm::ModifySelectLine()
{
    forSelected([this](int16_t type, int32_t record) {
        if (type == kCadEntryLine) {
            if (CadLineRec* l = gCadLine.find(record)) {
                l->Color = CurLineColor;
                l->Style = CurLineStyle;
                l->Width = CurLineWidth;
            }
        } else if (type == kCadEntryPolyline) {
            if (CadPolyRec* p = gCadPoly.find(record)) {
                p->LineColor = CurLineColor;
                p->Width = CurLineWidth;
            }
            if (CadPolyPtsRec* ext = gCadPolyPts.find(record)) {
                std::array<int32_t, 5> start{}, end{};
                EdgeCopy(StartEdge, start);
                EdgeCopy(EndEdge, end);
                ext->PenStyle = CurLineStyle;
                ext->StartType = start[0];
                ext->StartRatio = start[1];
                ext->C = start[2];
                ext->D = start[3];
                ext->E = start[4];
                ext->EndType = end[0];
                ext->EndRatio = end[1];
                ext->F = end[2];
                ext->G = end[3];
                ext->H = end[4];
            }
        }
    });
    RemakeSelectMark();
    AllDraw();
}

void CADForm::ModifySelectPoly()
{
    const int16_t fill = CurFillOn ? 2 : 0;
    forSelected([&](int16_t type, int32_t record) {
        if (type == kCadEntryPolyline)
            if (CadPolyRec* p = gCadPoly.find(record)) {
                p->FillColor = CurFillColor;
                p->Flags = int16_t((p->Flags & ~2) | fill);
            }
    });
    RemakeSelectMark();
    AllDraw();
}

void CADForm::SelMove(int16_t, int16_t)
{
    NotePendingService("CADForm::SelMove");
}

void CADForm::ClipCopy()
{
    NotePendingService("CADForm::ClipCopy");
}

void CADForm::ClipPaste()
{
    NotePendingService("CADForm::ClipPaste");
}

void CADForm::ClipCut()
{
    NotePendingService("CADForm::ClipCut");
}
