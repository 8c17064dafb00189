// The page renderer's entry for drawing one part into a picture. Pending:
// the renderer itself is not built yet; lines and polylines are drawn (the
// part previews and thumbnails need no more), other elements not yet. Each
// call is kept as a hand-over record for the callers that want to see what
// they passed on.
#include "platform/draw/canvas.h"
#include "sheets/document/cad_module.h"

#include <algorithm>

namespace CADModule {

namespace {
DrawSheetPartCall gLastCall;
} // namespace

void DrawSheetPart(platform::Canvas& target, int16_t part, float labelScale)
{
    const CadPartRec* p = part < 0 ? nullptr : gCadPart.find(part);
    gLastCall = DrawSheetPartCall{&target, part, p ? p->Count : int16_t(0), labelScale, ++gLastCall.serial};
    if (!p)
        return;
    for (int32_t i = 0; i < p->Count && i <= p->Elems.ubound(); ++i) {
        const CadElemRef& e = p->Elems[i];
        if ((e.Type & kCadDeleted) || (e.Flags & 0x100))
            continue;
        if (e.Type == kCadEntryLine) {
            if (const CadLineRec* l = gCadLine.find(e.Record))
                target.Line(l->x1, l->y1, l->x2, l->y2, l->Color & 0xFFFFFF);
        } else if (e.Type == kCadEntryPolyline) {
            const CadPolyRec* pl = gCadPoly.find(e.Record);
            if (!pl)
                continue;
            const int32_t n = std::min<int32_t>(pl->PointCount, pl->Points.ubound() + 1);
            for (int32_t k = 1; k < n; ++k)
                target.Line(pl->Points[k - 1].x, pl->Points[k - 1].y, pl->Points[k].x, pl->Points[k].y,
                            pl->LineColor & 0xFFFFFF);
            if ((pl->Flags & 1) && n > 2)
                target.Line(pl->Points[n - 1].x, pl->Points[n - 1].y, pl->Points[0].x, pl->Points[0].y,
                            pl->LineColor & 0xFFFFFF);
        }
    }
}

DrawSheetPartCall LastDrawSheetPartCall() { return gLastCall; }

} // namespace CADModule
