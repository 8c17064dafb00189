#pragma once
// The 3D model's state that the plan side resets and watches.
// Not built yet: the model store and its material categories.
#include <cstdint>

extern int32_t gTDFaceCount;
extern int16_t gTDModelFlag;
extern int16_t gTDViewFlag;

namespace TDModule {
void InitMaterialCategories();           // not built yet
} // namespace TDModule
