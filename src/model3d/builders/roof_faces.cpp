#include "model3d/builders/roof_faces.h"

#include "program/pending.h"

namespace Make3DModule {

int16_t MakeYane3D(YanePlaneRec&, const PointArray&, int16_t, int32_t, int16_t)
{
    NotePendingService("Make3DModule::MakeYane3D");
    return -1;
}

void MakeYaneJoinLines3D()
{
    NotePendingService("Make3DModule::MakeYaneJoinLines3D");
}

} // namespace Make3DModule
