#pragma once
// Automatic storey columns at room corners and opening ends.
#include <cstdint>
#include <vector>

#include "plan/geometry/plan_types.h"

namespace HasiraModule {

// Line types of the column family of walls.
constexpr int16_t kPorchColumn = 3;
constexpr int16_t kThroughColumn2 = 5;
constexpr int16_t kStoreyColumn = 6;
constexpr int16_t kThroughColumn3 = 9;

struct HasiraPoint {
    int32_t x = 0;
    int32_t y = 0;
    int16_t node = -1;   // column standing there; -1 new; -2 new and to get a column
    int16_t flags = 0;   // 1: an existing column
    int16_t link = -1;
};

// The working table of one placement (not kept between runs).
struct HasiraPoints {
    std::vector<HasiraPoint> points;
};

void InitColumnPoints(HasiraPoints& table);
// The first point within half a module in both x and y, else a new point.
int16_t FindOrAddColumnPoint(HasiraPoints& table, PlanPoint p);
// The storey's own columns and the through columns that reach it from below.
void CollectExistingColumns(HasiraPoints& table, int16_t storey);
// Storey columns wherever a room corner or a snapped opening end has no
// column within half a module.
void PlaceColumnsAuto(int16_t storey);

} // namespace HasiraModule
