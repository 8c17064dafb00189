#pragma once
// Dormers, chimneys and roof windows in the 3D model, one plan node each,
// every face keyed under the node so texture edits survive a rebuild.
#include <array>
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace YaneModule {

// A dormer on its sloped roof plane, by size or from the dormer part file.
void MakeDouma3D(int16_t node);
// A chimney from the ground, or standing on the roof with "-abo".
void MakeEntotu3D(int16_t node);
// A roof window: one opening face hung under its roof plane's face.
void MakeRoofWindow3D(int16_t node);
// The row-vector matrix (x, height, y, 1) that turns the dormer part so its
// max-x end lands on p0, it runs along p0-p1 and its max-y face lies 35 mm
// down-slope of that line, lifted to height. bound: min x, h, y, max x, h, y.
void DoumaPartMatrix(PlanPoint p0, PlanPoint p1, int32_t height, const std::array<int32_t, 6>& bound,
                     double mat[4][4]);

} // namespace YaneModule
