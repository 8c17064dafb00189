#include "model3d/builders/interior_model.h"

#include "program/pending.h"

namespace Make3DModule {

void MakePartObject3D(int16_t)
{
    NotePendingService("Make3DModule::MakePartObject3D");
}

void MakeGround3D(int16_t)
{
    NotePendingService("Make3DModule::MakeGround3D");
}

} // namespace Make3DModule

namespace NaikanModule {

void MakeBihin3D(int16_t, int16_t, int16_t)
{
    NotePendingService("NaikanModule::MakeBihin3D");
}

void MakeNaikan3D(TDClass&)
{
    NotePendingService("NaikanModule::MakeNaikan3D");
}

} // namespace NaikanModule
