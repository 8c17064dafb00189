// The page renderer's entry for drawing one part into a picture. Pending:
// the renderer itself is not built yet, so nothing is drawn; each call is
// kept as a hand-over record for the callers that want to see what they
// passed on.
#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {
DrawSheetPartCall gLastCall;
} // namespace

void DrawSheetPart(platform::Canvas& target, int16_t part, float labelScale)
{
    const CadPartRec* p = part < 0 ? nullptr : gCadPart.find(part);
    gLastCall = DrawSheetPartCall{&target, part, p ? p->Count : int16_t(0), labelScale, ++gLastCall.serial};
}

DrawSheetPartCall LastDrawSheetPartCall() { return gLastCall; }

} // namespace CADModule
