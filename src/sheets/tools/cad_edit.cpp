// Editing the sheet selection from the window: text alignment and font,
// moving by the arrow keys and the clipboard.
#include "program/pending.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

template <class F>
void forSelectedTexts(F&& f)
{
    const CadPartRec* part = gCadPart.find(GetCurrentPart());
    if (!part)
        return;
    for (int32_t i = 0; i < part->Count && part->Elems.inRange(i); ++i) {
        const CadElemRef& e = part->Elems[i];
        if (e.Type == kCadEntryText && (e.Flags & kCadSelected))
            if (CadTextRec* t = gCadText.find(e.Record))
                f(*t);
    }
}

} // namespace

void CADForm::ModifySelectTextAlign(int16_t align)
{
    SaveUndo();
    forSelectedTexts([align](CadTextRec& t) { t.Align = align; });
}

void CADForm::ModifySelectTextFont()
{
    SaveUndo();
    const int16_t font = InternFontName(CurFont.Name);
    forSelectedTexts([&](CadTextRec& t) {
        t.Font = font;
        t.Size = float(CurFont.Size);
        t.Bold = CurFont.Bold ? -1 : 0;
        t.Italic = CurFont.Italic ? -1 : 0;
        t.Strikethrough = CurFont.Strikethrough ? -1 : 0;
        t.Underline = CurFont.Underline ? -1 : 0;
        t.Color = CurTextColor;
    });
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
