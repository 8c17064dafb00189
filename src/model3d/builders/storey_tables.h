#pragma once
// The plan read once per build into the tables the wall, opening and room
// builders look up: the fittings of each room and the rooms of each
// fitting, each fitting's levels, the outline points where room corners,
// fitting ends and wall ends meet, and which wall ends stand on a room.
// Derived data: every build fills them anew, nothing saves them.
#include <cstdint>

#include "model3d/store/outline_points.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

struct RoomOutlineRec {
    int16_t storey = 0;          // 0: a record of no room of the three room lists
    int16_t fittingCount = 0;
    vb::Array<int16_t> fittings;   // 0..10 at the first, +10 when full
    vb::Array<PlanPoint> outline;  // the outline offset by half a wall
    int16_t pointCount = 0;
};

struct Tategu3DRec {
    int16_t storey = 0;
    int16_t roomCount = 0;
    vb::Array<int16_t> rooms;      // in the order the rooms were met
    int16_t flags = 0;             // kTateguUpToCeiling
    int32_t bottom = 0;
    int32_t top = 0;
};
inline constexpr int16_t kTateguUpToCeiling = 2;

struct KabeEndRec {
    int16_t onRoom[2] = {0, 0};    // -1: the first / second end stands on a room outline
};

extern vb::Array<RoomOutlineRec> gRoomOutlines;   // 0..gRoomRec.Count
extern vb::Array<Tategu3DRec> gTategu3D;          // 0..gTateguRec.Count
extern vb::Array<KabeEndRec> gKabeEnds;           // 0..gKabeRec.Count

namespace Make3D4Module {

// Fills the four tables from the plan. A failure (a 52nd wall at one point,
// a count past its limit, a damaged plan) is shown in an OK message; the
// tables keep what was filled and the caller's build goes on.
void BuildStoreyTables();
// The index of the outline point of the storey within half a wall of p on
// both axes, registered anew when there is none.
int16_t AddOutlinePoint(int16_t storey, PlanPoint p);
// True when p lies on a room outline of the storey (layer -1: any layer)
// and is not the open end of an opening.
bool IsKabeEndOnRoom(int16_t storey, PlanPoint p, int16_t layer);
void GetTateguRange(int16_t rec, int32_t& top, int32_t& bottom, int32_t level);
void GetRoomRange(int16_t rec, int32_t& ceiling, int32_t& floor, int32_t level);
int32_t GetRangeMin(int16_t rec);
int32_t GetRangeMax(int16_t rec);
bool IsOpeningUpToCeiling(int16_t node);
int16_t GetTateguStorey(int16_t node);
int32_t GetTateguRoomCeilingHeight(int16_t rec);
int16_t FindRoomAtPoint(int16_t storey, PlanPoint p);
int16_t GetOpeningEndFlags(int16_t node);
// Bit 2: no open end of an opening at a; bit 1: none at b (an outline point
// of the storey within half a wall carrying the end flag is one).
int16_t GetOutlineEndFlags(int16_t storey, PlanPoint a, PlanPoint b);
bool HasNoKabeAtPoint(int16_t storey, PlanPoint p);

} // namespace Make3D4Module
