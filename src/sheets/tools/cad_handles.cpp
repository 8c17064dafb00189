// Pick handles of the sheet selection.
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

void CADForm::AllHandleClear()
{
    HandleCount = 0;
    ModifyLineStyle();
}

void CADForm::AllHandleClear1()
{
    HandleCount = 0;
    ModifyLineStyle();
}

// Counts the selected texts; one selected text shows its alignment on the
// alignment buttons, two or more release them.
int16_t CADForm::MakePickHandle()
{
    int16_t texts = 0;
    int16_t lastAlign = 0;
    const CadPartRec* part = gCadPart.find(GetCurrentPart());
    if (part) {
        for (int32_t i = 0; i < part->Count && part->Elems.inRange(i); ++i) {
            const CadElemRef& e = part->Elems[i];
            if (e.Type != kCadEntryText || !(e.Flags & kCadSelected))
                continue;
            if (const CadTextRec* t = gCadText.find(e.Record)) {
                ++texts;
                lastAlign = t->Align;
            }
        }
    }
    SelTextCount = texts;
    if (texts == 1) {
        CurTextAlign = lastAlign;
        const char* key = lastAlign == 1 ? "kMigi" : lastAlign == 2 ? "kCyuou" : "kHidari";
        Toolbar1->Buttons(QString::fromLatin1(key)).setValue(platform::tbrPressed);
    } else if (texts > 1) {
        for (const char* key : {"kHidari", "kCyuou", "kMigi"})
            Toolbar1->Buttons(QString::fromLatin1(key)).setValue(platform::tbrUnpressed);
    }
    return texts;
}

void CADForm::RemakeSelectMark()
{
    AllHandleClear();
    MakePickHandle();
}

void CADForm::RePosHandle()
{
    // The handles are placed by MakePickHandle; nothing is shown yet.
}
