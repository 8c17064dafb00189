#pragma once
// Lookups the wall builders repeat for every wall piece, made once while the
// plan stands still (the walls of one build). Without an open scope every
// lookup walks the plan as before, so callers outside a build see no change.
#include <cstdint>
#include <vector>

#include "plan/model/object_store.h"

namespace Make3DModule {

// Open while nothing changes the plan's nodes, roof records or levels.
class PlanIndexScope {
public:
    PlanIndexScope();
    ~PlanIndexScope();
    PlanIndexScope(const PlanIndexScope&) = delete;
    PlanIndexScope& operator=(const PlanIndexScope&) = delete;
};

// While one exists, scopes index nothing and every lookup walks the plan, so
// the two can be compared.
class PlanIndexBypass {
public:
    PlanIndexBypass();
    ~PlanIndexBypass();
    PlanIndexBypass(const PlanIndexBypass&) = delete;
    PlanIndexBypass& operator=(const PlanIndexBypass&) = delete;
};

bool PlanIndexActive();
// A number of its own for each scope opened, 0 outside one: what was checked
// against the plan under one number holds till the scope ends.
uint32_t PlanIndexEpoch();

// GaisyuModule::FindStoreyPerimeter, remembered per storey inside a scope.
int16_t StoreyPerimeter(int16_t storey);

// The nodes of a draw list that pass a kind test, in list order from the
// given node on; false (nothing written) when no scope is open or the node
// is not on the list, so the caller walks the list itself.
//   RoofFacesFrom: roof faces of list 10.
//   WallLessRoomsFrom: rooms with the no-walls bit of room lists 1 to 3.
bool RoofFacesFrom(int16_t first, const int16_t*& begin, const int16_t*& end);
bool WallLessRoomsFrom(int16_t list, int16_t first, const int16_t*& begin, const int16_t*& end);

// The edges of node's closed outline that may meet segment a-b within 16
// mm (edge 0 runs from the last point to the first, edge i from point i-1
// to i), in ascending order; every edge that comes that near is among
// them. False when no scope is open.
bool OutlineEdgesNear(int16_t node, PlanPoint a, PlanPoint b, std::vector<int16_t>& edges);

// The nodes of a fitting list in the order its links give them (a node met
// again on a damaged list, again), fittings with two points or more whose
// first two points' box meets the box of a-b grown by grow; the nodes it
// leaves out are no fittings or lie wholly beside that box. False when no
// scope is open or grow is negative.
bool FittingsNear(int16_t list, PlanPoint a, PlanPoint b, int32_t grow, std::vector<int16_t>& nodes);

// The outline a wall of the storey is split at for a roof face: its own
// outline for a roof of the storey, the part below the storey above's base
// (RoofPartBelow) for a higher one, none for a lower one.
struct RoofEdge {
    int16_t roof;
    int16_t edge;
};
// The edges of those outlines, from roof first on (in list order, then
// edge order), whose lines may pass within 16 mm of A or B on the side
// between them: every edge whose line meets A-B within the splitters'
// tolerances is among them. False when no scope is open or first is not on
// the roof list.
bool RoofEdgesNear(int16_t first, int16_t storey, PlanPoint a, PlanPoint b, std::vector<RoofEdge>& edges);
// The outline RoofEdgesNear gave edges of, and its point count.
const PointArray& RoofSplitOutline(int16_t roof, int16_t storey, int16_t& count);

// From roof start on (in list order), the first roof face of the storey
// (of it or above, with upper) with 3 points or more whose OutlineRegion
// moved by d holds p; -1 none. False when no scope is open or start is not
// on the roof list.
bool RoofHoldingFrom(int16_t start, PlanPoint p, int16_t storey, int16_t d, bool upper, int16_t& found);

// CommonVozurModule::HitTestListPolygons(p, list, ObjKind::Room, -1): the
// first room of room list 1 to 3 whose outline holds p, or -1.
int16_t RoomHolding(PlanPoint p, int16_t list);

// NaikanModule::GetYanePartBelow, remembered per roof and level inside a
// scope. The outline stays valid until the scope ends, or without a scope
// until the next call.
const PointArray& RoofPartBelow(int16_t node, int32_t level, int16_t& count);

} // namespace Make3DModule
