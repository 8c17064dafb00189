#pragma once
// The reset to an empty drawing and the drawing-wide values it sets.
#include <cstdint>

#include "plan/model/kind_records.h"
#include "platform/vb/array.h"

extern int32_t gYaneAtumi;        // roof thickness, mm
extern int32_t gKabeColor;        // wall colour
extern int32_t gKaidanBackColor;  // stairs background colour, -1 none
extern int16_t gAutoYane;         // automatic roof switch
extern int32_t gKeraba;           // verge overhang, mm
extern int16_t gKabeAtuHalf;      // half wall thickness of the 3D builders
extern TateguRec gCurTategu;      // the fitting being input
extern float gNorthAngle;         // degrees
extern int16_t gRemodelMode;
extern int16_t gFileVersion;
// Display switches of the fixture categories 1000-1999, indexed by category - 1000.
extern vb::Array<int16_t> gBihinCategoryDisp;

namespace FileIOModule {
// Empties the whole data model and reloads the drawing defaults from the data
// folder's "heimen.ini". A default that is not a number is replaced by the
// built-in one, so the reset always completes.
void InitDrawingData();
} // namespace FileIOModule
