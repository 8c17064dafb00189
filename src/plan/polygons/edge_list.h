#pragma once
// The polygon engine's edge list: one process-wide list of directed edges on
// which outlines are built (add polygon edges, split, cancel, filter, chain).
// It is a scratch workspace used inside one computation; nested work goes
// through frames (a frame is the tail of the list that the frame operations
// see). Removing an edge moves the last edge of the list into its slot, so
// the list has no order callers may rely on -- but the exact slot order is
// what decides which loop chaining returns first, so every operation here
// keeps it exactly as the plain slot-by-slot procedures would.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/vb/array.h"
#include "plan/geometry/polygon_point.h"

struct GaisyuEdge {
    int32_t sx = 0, sy = 0; // start
    int32_t ex = 0, ey = 0; // end
    int16_t tag = 0;        // caller's label; split pieces inherit it

    PlanPoint start() const { return {sx, sy}; }
    PlanPoint end() const { return {ex, ey}; }
    bool operator==(const GaisyuEdge&) const = default;
};

struct GaisyuEdgeList {
    std::vector<GaisyuEdge> edges; // slots 0..capacity
    int16_t count = 0;
    int16_t capacity = 0;
    int16_t frameStack[5] = {0, 0, 0, 0, 0};
    int16_t frameTop = 0;
    int16_t insideOffset = 4;

    int16_t frameStart() const { return frameStack[frameTop]; }
};

// The one edge list of the process (not re-entrant except through frames).
extern GaisyuEdgeList gGaisyuEdges;

namespace GaisyuModule {

// --- list and frames --------------------------------------------------------
void InitEdgeList();
void FreeEdgeList();
// Five frames at most (0..4); pushing a fifth or popping frame 0 is a
// programming error and throws std::logic_error.
void PushEdgeFrame();
void PopEdgeFrame();
void JoinEdgeFrame();

// Appends; more than 32767 edges raises run-time error 6 (overflow).
void AddEdge(PlanPoint start, PlanPoint end, int16_t tag);
// n is clamped to the points given. Edges P[n-1]->P0, P0->P1, ...
void AddPolygonEdges(std::span<const PlanPoint> pts, int16_t n, int16_t tag);
// The same edges reversed: P0->P[n-1], P1->P0, ...
void AddPolygonEdgesReversed(std::span<const PlanPoint> pts, int16_t n, int16_t tag);

// Either direction, ends within 9 mm per coordinate (whole list).
bool HasEdge(PlanPoint p, PlanPoint q);
int16_t FindEdge(PlanPoint p, PlanPoint q);
// Index outside 0..count-1 raises run-time error 9 (subscript).
void DeleteEdge(int16_t index);
int16_t GetEdgeCount(); // edges of the current frame
bool PopEdge(PlanPoint& start, PlanPoint& end);
bool PopEdgeWithTag(PlanPoint& start, PlanPoint& end, int16_t& tag);
bool GetEdge(int16_t index, PlanPoint& start, PlanPoint& end, int16_t& tag);
void SetEdgeTag(int16_t index, int16_t tag); // error 9 outside 0..count-1
int16_t SetInsideOffset(int16_t offset);     // returns the previous value

// --- cleaning ---------------------------------------------------------------
// Current frame: split every edge where another edge crosses or touches it,
// then drop pieces shorter than 3 mm. True when the count changed.
bool SplitEdgesAtCrossings();
void RemoveShortEdges(int32_t tolerance);   // current frame
void CancelSharedEdges();                   // current frame
void RemoveEdgePairs();                     // whole list
void RemoveRepeatedEdges();                 // current frame
void RemoveDuplicateEdges(int32_t tolerance); // whole list
void MergeJoinedEdges(int32_t tolerance);   // whole list
void RemoveEdgesWithTag(int16_t tag);       // current frame
void KeepEdgesWithTag(int16_t tag);         // whole list

// --- chaining ---------------------------------------------------------------
// One closed polygon chained from the current frame (edges used are removed);
// n is the vertex count (the array may be larger).
void ChainEdgesToPolygon(vb::Array<PlanPoint>& P, int16_t& n);
void RemoveRepeatedVertices(vb::Array<PlanPoint>& P, int16_t& n);
void CopyWithoutRepeatedVertices(std::span<const PlanPoint> Q, int16_t n, vb::Array<PlanPoint>& P,
                                 int16_t& m);

} // namespace GaisyuModule
