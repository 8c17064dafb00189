#pragma once
// Outlines made from the element store: the outline of a list's rooms, the
// storey perimeter element (kind 12 in the storey's wall-family list), the
// rooms region of a storey and the roof join lines.
#include <cstdint>
#include <vector>

#include "platform/vb/array.h"
#include "plan/geometry/polygon_point.h"
#include "plan/polygons/regions.h"

namespace GaisyuModule {

// Outline of the rooms of draw list L that have a ceiling (count 0: none):
// every building's loop and every courtyard's, joined as the storey
// perimeter joins them (one loop stays bare). Re-initialises the edge list
// (and frees it unless no room took part).
void GetRoomsOutlineAll(int16_t L, vb::Array<PlanPoint>& P, int16_t& n);
// Every building's outline of the rooms of draw list L that have a ceiling,
// top-left first: its loop and its courtyards' (running the other way
// round), each group as a list of loops; empty when there is none.
std::vector<std::vector<std::vector<PlanPoint>>> GetRoomsBuildingsAll(int16_t L);
// Outline of the rooms of L whose type code is neither 12 nor 13, every
// loop joined as above.
void GetRoomsOutline(int16_t L, vb::Array<PlanPoint>& P, int16_t& n);

// Union of the offset regions of the walled rooms of a storey with a layer
// other than 0; none when there is no such room.
PlanRegion CreateStoreyRoomsRgn(int16_t storey, int16_t d);

// Creates, replaces or (storey without walled room) deletes the perimeter
// element of wall-family list W from the rooms of room list L.
void MakeStoreyPerimeter(int16_t L, int16_t W);
int16_t FindStoreyPerimeter(int16_t storey);
PlanRegion CreateStoreyPerimeterRgn(int16_t storey, int16_t d);
// Join-line requests for the shared stretches of the visible roof pieces of
// storeys 1 to 3.
void MakeYaneJoinLines();

} // namespace GaisyuModule
