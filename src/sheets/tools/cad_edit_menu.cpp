// Commands of the sheet window's edit menu.
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"

using namespace CADModule;

namespace {

// A failing step is skipped and the command goes on with the next.
template <class F>
void skipFailure(F&& f)
{
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace

void CADForm::OnMnuLine2PolyClick()
{
    vb::Array<PlanPoint> outline;
    skipFailure([&] { outline = CADSubModule::BuildOutlineFromSelection(); });
    const int32_t n = outline.ubound();
    if (n > 0) {
        skipFailure([] { SaveUndo(); });
        skipFailure([&] {
            AddPolylineElement(outline, int16_t(n), CurLineColor, CurFillColor, CurLineWidth,
                               int16_t(1 | (CurFillOn ? 2 : 0)));
        });
    }
    AllDraw();
}

void CADForm::OnMnuDataCheckClick()
{
    CheckPartData(GetCurrentPart());
}
