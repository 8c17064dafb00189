// Form objects of print forms on the sheet: the templates that size new
// objects, the object under the pointer, its dotted focus frame, clicks and
// the check for a click on a field text.
#include "platform/draw/picturebox.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

// Hands back one of the form's own template widgets, never a new one, so the caller must not
// delete it. An unknown kind gives nullptr, which the caller has to expect.
QWidget* CADForm::MakeCadObject(const QString& kind) const
{
    if (kind == QLatin1String("ObjOption"))
        return ObjOption;
    if (kind == QLatin1String("ObjCheck"))
        return ObjCheck;
    if (kind == QLatin1String("ObjText") || kind == QLatin1String("ObjScript") || kind == QLatin1String("ObjCommand"))
        return ObjText;
    if (kind == QLatin1String("ObjCombo"))
        return ObjCombo;
    return nullptr;
}

// Finds the nearest form object under the point by repeating the hit test below each hit that is
// something else, so a line drawn over an object does not hide it. Returns the entry index, or -1
// when the hits run out.
int16_t CADForm::SearchObject(float x, float y) const
{
    int16_t start = -1;
    for (;;) {
        float tol = 0;
        const int16_t hit = HitTestElement(x, y, start, tol);
        if (hit == -1)
            return -1;
        int16_t type = 0, flags = 0;
        int32_t record = 0;
        GetElementEntry(hit, type, record, flags, int16_t(-1));
        if (type == kCadEntryObject)
            return hit;
        start = hit;   // go on below the element just found
    }
}

// Frames the object at this entry. An index of -1, an entry of another type or a missing record
// all fall through to the end, which hides the frame.
void CADForm::SetObjFocus(int16_t index)
{
    platform::OverlayShape& frame = Picture1->Shape(QStringLiteral("Shape2"));
    if (index != -1) {
        int16_t type = 0, flags = 0;
        int32_t record = 0;
        GetElementEntry(index, type, record, flags, int16_t(-1));
        if (type == kCadEntryObject)
            if (const CadObjectRec* o = gCadObject.find(record)) {
                frame.Left = o->x;
                frame.Top = o->y;
                frame.Width = o->Width;
                frame.Height = o->Height;
                frame.BorderStyle = 3;
                frame.FillStyle = 1;
                frame.Visible = true;
                return;
            }
    }
    frame.Visible = false;
}

void CADForm::ClickObject(float, float, bool)
{
    AllDraw();
}

// The edited widget is only hidden and forgotten here, not deleted. Clearing the pointer makes a
// second call do nothing.
void CADForm::ResetObject()
{
    if (EditObject) {
        EditObject->hide();
        EditObject = nullptr;
        EditObjectIndex = -1;
    }
}

bool CADForm::CheckExClick(float x, float y) const
{
    if (FormStyle == 9)
        return false;
    // Three pixels turned into sheet units, so the reach looks the same at every zoom.
    float tol = float(Picture1->ScaleX(3, platform::vbPixels));
    int16_t start = -1;
    const int16_t hit = HitTestElement(x, y, start, tol);
    if (hit == -1)
        return false;
    // Only the first hit is judged. Unlike SearchObject, there is no search below it, so anything
    // lying over a text hides that text from this check.
    int16_t type = 0, flags = 0;
    int32_t record = 0;
    GetElementEntry(hit, type, record, flags, int16_t(-1));
    if (type != kCadEntryText)
        return false;
    const CadTextRec* t = gCadText.find(record);
    return t && t->Text.left(3) == QLatin1String("??s");
}
