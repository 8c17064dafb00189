#pragma once
// Exterior and print attributes of catalogue fixtures (the attribute file
// beside each fixture's model file) and the outer-wall parts of 3D views.
#include <cstdint>

namespace CommonVozurModule {
// Marks part objects of the outer-wall folder, site objects and exterior
// catalogue fixtures, and shows or hides their 3D faces.
void ShowWallPartFaces(int16_t show);
// "GAIKOU" of the fixture's attribute file (default "1"); false without one.
int16_t GetPartGaikouAttr(int16_t code);
// "PRINT": 0 false, 2 true, anything else the default.
int16_t GetPartPrintAttr(int16_t code, int16_t defaultValue);
} // namespace CommonVozurModule
