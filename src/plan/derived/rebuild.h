#pragma once
// plan/derived holds the elements rebuilt from the rooms: storey perimeters,
// perimeter joins and the rebuild.
//
// Derived plan elements made again before they are used: the storey
// perimeters (with the walls tied to them) and the roofs built from eaves
// outlines. Edits do not keep them up to date.
#include <array>
#include <cstdint>

#include "plan/geometry/plan_types.h"

namespace CommonVozurModule {

// Stamps 2, 73 and 3 at the last run of RebuildStoreyWalls (a reset of the
// stamps since then also forces a run).
extern std::array<int32_t, 3> gStoreyWallStamps;

// Storey perimeters of storeys 1-3 rebuilt and stray perimeter-bound walls
// deleted, unless no room, wall or roof record changed since the last run.
void RebuildStoreyWalls();
// The storey's (list 7-9) line-type-2 walls that do not lie along one
// perimeter edge are deleted. Only those: a selection on the list stays.
void RemoveWallsOffPerimeter(int16_t list);
// Roof planes and edge lines of the storey deleted and built again from its
// eaves outlines. Nothing happens while no roof builder is installed.
void RebuildRoofGroup(int16_t storey);
// Every derived element of the plan rebuilt.
void RebuildDerivedObjects();

// The roof subsystem's builders; while they are not installed the roof
// steps of the rebuild are left out (nothing is deleted that could not be
// made again).
struct RoofBuilders {
    void (*PrepareNokiOutlines)() = nullptr;
    void (*MakeYaneFromNoki)(PointArray& pts, int16_t n, int16_t storey, int16_t generated, double pitch,
                             int32_t heightOffset, int16_t overhang, int16_t noki, int16_t passValue) = nullptr;
    void (*MarkPartsOffRoof)() = nullptr;
    void (*MakeVisibleYaneLines)() = nullptr;
    void (*MakeYaneEdgeLines)(int16_t storey) = nullptr;
};
extern RoofBuilders gRoofBuilders;

} // namespace CommonVozurModule
