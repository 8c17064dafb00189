#pragma once
// Which faces of the 3D model a storey top view shows.
#include <cstdint>

namespace PrinterModule {
// Negative: every face with vertices is shown. 0, 1, 2: only the faces of
// the elements of storey 1, 2, 3 stay shown, without roof planes, roof
// windows, roof join lines, fixtures hung from the ceiling, the other
// storeys and the exterior works.
void SetFaceDisplayBits(int16_t storeyIndex);
} // namespace PrinterModule
