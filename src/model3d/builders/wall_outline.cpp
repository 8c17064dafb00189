#include "model3d/builders/wall_outline.h"

#include "program/pending.h"

namespace Make3D4Module {

bool CalcWallOutline(int16_t, int16_t, PointArray&, int16_t)
{
    NotePendingService("Make3D4Module::CalcWallOutline");
    return false;
}

} // namespace Make3D4Module
