#pragma once
// model3d/store holds the 3D model: faces, face marks, the build driver and the bounds of model files.
// The 3D model store as one header: the model tables, face building, the
// material categories, the texture maps and their mip levels, the renderer's
// values the model reset sets, and the face marks.
#include "model3d/store/face_building.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_access.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/outline_points.h"
#include "model3d/store/render_values.h"
#include "model3d/store/td_mark_module.h"
#include "model3d/store/texture_maps.h"
#include "model3d/store/texture_mipmaps.h"
#include "model3d/store/view_record.h"
