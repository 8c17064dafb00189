#pragma once
// What printing measures on the drawing: the room extents of the storeys.
// The model's stamp copies and the 3D build driver it prints through live
// with the drawing and the 3D store.
#include "model3d/store/td_class.h"
#include "plan/model/model_stamps.h"
#include "plan/model/storey_extents.h"
#include "sheets/document/printer_access.h"
