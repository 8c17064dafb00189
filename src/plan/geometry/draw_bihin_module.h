#pragma once
// Fixture and part-object services the plan drawing and the picks call (the
// fixture subsystem owns them).
#include <cstdint>

#include "plan/model/plan_types.h"

struct BuhinRec;
namespace platform {
class Canvas;
}

namespace BihinModule {
// Plan symbol of a placed fixture. Pending: the fixture subsystem draws it.
void DrawBihinSymbol(platform::Canvas& canvas, int16_t& code, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                     int32_t& colour, int32_t& width, int32_t& depth, int16_t& refSide);
// Symbol of a part object along its segment. Pending as above.
void DrawBihinLineSymbol(platform::Canvas& canvas, PlanPoint& p1, PlanPoint& p2, BuhinRec& rec, int32_t& colour);
// Corners 0-3 of the fixture's plan outline: the box of width x depth
// standing on the segment p1->p2, on the other side when refSide has &H4,
// corner order turned round for a negative width. Empty for a zero segment.
PointArray BuildBihinOutline(int16_t code, PlanPoint p1, PlanPoint p2, int32_t width, int32_t depth, int16_t refSide);
// Corners 0-3 of the part object's rectangle (its record's stored box
// standing on the node's first segment). Empty without a record.
PointArray BuildObjectOutline(int16_t node);
// (width, second plan size) of a fixture; else (0, 0) (fittings pending).
void GetObjectHeightPair(int16_t node, int32_t& a, int32_t& b);
} // namespace BihinModule
