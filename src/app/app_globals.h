#pragma once
// Process-wide values that only start-up and the plan window use; the ones
// every layer reads are in program/program_globals.h.
#include <cstdint>

#include <QString>

#include "program/program_globals.h"

extern QString gCmdFile;           // drawing named on the command line ("" none)
extern QString gDataFolderLong;    // gDataFolder with the names as stored
// gTateguModifyOption: elements/fittings/tategu_module.h; gBihinModifyOption:
// elements/fixtures/bihin_module.h.
// gViewScaleX, gViewScaleY: plan mm per canvas pixel (plan/draw/plan_draw.h).
extern double gDxAPI;              // whole plan units per pixel, set by each redraw
extern double gDyAPI;
