#include "model3d/render/render_state.h"
#include "program/pending.h"

namespace TDModule {

void ClearOutlineRows()
{
    const TDRenderViewRec& rv = gTDRenderView;
    for (int32_t x = rv.x1; x <= rv.x2; ++x) {
        if (int32_t* c = gTDParallelFaceRow.find(x))
            *c = -1;
        if (int32_t* c = gTDAboveFaceRow.find(x))
            *c = -1;
        if (gTDPerspective != 0)
            if (int32_t* c = gTDFaceRow.find(x))
                *c = -1;
        if (gRitumenBW != 0)
            if (uint32_t* c = gTDAboveColourRow.find(x))
                *c = 0xFFFFFF;
    }
}

// Pending ("Outlines, line views, visibility, picking"): no outline is
// drawn on the row.
void OutlinePassRow(int16_t)
{
    NotePendingService("TDModule::OutlinePassRow");
}

} // namespace TDModule
