#include "model3d/builders/wall_openings.h"

#include "program/pending.h"

namespace Make3DModule {

// Waits for "Doors and windows in 3D walls": until then the wall faces stay whole.
void MakeKabeKaikou3D(int16_t, PlanPoint, PlanPoint, int32_t, int16_t)
{
    NotePendingService("Make3DModule::MakeKabeKaikou3D");
}

} // namespace Make3DModule
