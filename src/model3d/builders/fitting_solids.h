#pragma once
// The small solids the exterior wall run adds at a fitting on the outer face
// of a wall: bay and corner bay windows, canopy, storm- and roller-shutter
// boxes and the window grille. Points are built along the fitting (x), up
// (height) and out of the wall along (-dy, dx)/L, then turned and moved.
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace Make3DModule {

// Bay window of record rec between a and b on the outer wall face, its foot
// at base; the variant number picks the shape (1 triangle, 2 box, 3 and 7
// trapezoid, 4 bow, others nothing). A wall face of 0 or more gets the bay's
// opening as its sub-face.
void MakeTategu3D(int16_t rec, PlanPoint a, PlanPoint b, PlanPoint origin, int32_t base, int16_t texture,
                  int32_t wallFace);
// Corner bay window, open at its corner end: before a when cornerFirst is
// set, after b otherwise.
void MakeCornerDemado3D(int16_t rec, PlanPoint a, PlanPoint b, PlanPoint origin, int32_t base, int16_t cornerFirst,
                        int16_t texture);
// Canopy on the head (absolute height) of the fitting of node.
void MakeHisasi3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node);
// Storm-shutter box beside the opening, one leaf wide.
void MakeAmado3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node, bool side);
// Roller-shutter box on the head.
void MakeShutterAmado3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node);
// Grille box 10 to 50 mm in front of the face, 20 mm past each end.
void MakeMenkousi3D(PlanPoint a, PlanPoint b, int32_t head, int16_t node);

} // namespace Make3DModule
