#include "model3d/builders/exterior_walls.h"

#include "program/pending.h"

namespace Make3DModule {

void MakeKabe3D(int16_t, PlanPoint, PlanPoint, int32_t, int32_t, int32_t, int16_t, int32_t, int32_t, int32_t,
                int32_t)
{
    NotePendingService("Make3DModule::MakeKabe3D");
}

void MakeSagariKabe3D(int16_t, PlanPoint, PlanPoint, int32_t, int16_t)
{
    NotePendingService("Make3DModule::MakeSagariKabe3D");
}

void MakeGaisyu3D(int16_t, int16_t)
{
    NotePendingService("Make3DModule::MakeGaisyu3D");
}

} // namespace Make3DModule
