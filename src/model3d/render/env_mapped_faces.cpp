#include "model3d/render/render_state.h"
#include "program/pending.h"

namespace TDX3Module {

// Pending ("Outlines, line views, visibility, picking"): faces keep the
// pixels of their texture span; nothing is reflected or lit per pixel.
void DrawEnvMappedFace(int32_t, int16_t, int32_t, int32_t, vb::Array<int32_t>&, vb::Array<int16_t>&)
{
    NotePendingService("TDX3Module::DrawEnvMappedFace");
}

} // namespace TDX3Module
