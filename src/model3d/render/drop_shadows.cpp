#include "model3d/render/render_state.h"
#include "program/pending.h"

namespace TDX3Module {

// Pending ("Outlines, line views, visibility, picking"): no shadow volume
// is made, so the render has no shadow faces and no row is darkened.
void MakeShadowVolumes()
{
    NotePendingService("TDX3Module::MakeShadowVolumes");
}

void CountShadowRows(int16_t, vb::Array<int16_t>&)
{
    NotePendingService("TDX3Module::CountShadowRows");
}

} // namespace TDX3Module
