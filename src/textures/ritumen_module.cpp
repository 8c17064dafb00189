#include "textures/ritumen_module.h"

// Pending: RitumenModule::LoadMonoTextures fills the table and the index
// ("Textures"); until then no map has a substitute and the switch stays off.
int16_t gRitumenTexOn = 0;
vb::Array<TextureMapRec> gRitumenTexture;
vb::Array<int16_t> gRitumenIndex;

namespace RitumenModule {

bool GetMarkFitMode(int32_t, int16_t& mode)
{
    // Pending: face marks carry no elevation fit until the face-mark store
    // is built ("Building the 3D model"): no mark is found.
    mode = 0;
    return false;
}

} // namespace RitumenModule
