#pragma once
// The outer dimension chains round a storey's plan, worked out afresh at
// every drawing from the rooms, walls and columns or from the grid lines.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "plan/geometry/plan_types.h"

namespace platform {
class Canvas;
}

namespace SunpouModule {

// Scratch of one drawing: nothing survives to the next.
struct SunpouChainState {
    std::vector<PlanPoint> points;
    std::unordered_set<uint64_t> seen;   // the points above, for a quick duplicate test
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;   // of bounded points
    std::vector<int32_t> offsets;
    std::vector<int16_t> skip;
    int16_t skipCount = 0;   // positions marked
};

void AddSunpouPoint(SunpouChainState& s, PlanPoint p, bool bounds);
void MakeOffsetsFromX(SunpouChainState& s, int32_t ref);
void MakeOffsetsFromY(SunpouChainState& s, int32_t ref);
// side false: points beyond the middle drop to 0; true: points before it.
void DropHalfByX(SunpouChainState& s, bool side, int32_t middle);
void DropHalfByY(SunpouChainState& s, bool side, int32_t middle);
void SortOffsets(SunpouChainState& s);
void MarkCrowdedOffsets(SunpouChainState& s, int32_t threshold);
void DrawSunpouChain(platform::Canvas& canvas, SunpouChainState& s, PlanPoint origin, int32_t dx, int32_t dy,
                     int32_t divisor, int32_t threshold);
void DrawRoomSunpou(platform::Canvas& canvas, int16_t storey);
void DrawHojyoSunpou(platform::Canvas& canvas, int16_t storey);
// Widen the box (plan millimetres) by what the chains of DrawRoomSunpou and
// DrawHojyoSunpou would draw: their lines, ticks and figures.
void AddRoomSunpouExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx);
void AddHojyoSunpouExtent(int16_t storey, PlanPoint& mn, PlanPoint& mx);

} // namespace SunpouModule
