#pragma once
// What printing measures on the drawing: the room extents of the storeys;
// and the 3D model it prints from, rebuilt through the registered driver
// when the plan has changed.
#include <cstdint>

#include "model3d/store/td_class.h"
#include "plan/model/model_stamps.h"
#include "plan/model/storey_extents.h"
#include "sheets/document/printer_access.h"

namespace PrinterModule {
// Rebuilds the model when a watched stamp moved or it holds no face; all
// builds the interior too. Returns at once while a build runs. A build that
// did not finish leaves the change reported, so the next call retries.
void EnsureModel3D(int16_t& all);
} // namespace PrinterModule
