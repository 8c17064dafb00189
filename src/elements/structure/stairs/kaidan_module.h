#pragma once
// Stairs: a stair is a ring of parts (kind 17) headed by its bottom part.
// Shapes, plan drawing, creation from a drawn path and the stair levels.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "plan/model/storey_levels.h"
#include "platform/draw/dc.h"

namespace platform {
class Canvas;
}

namespace KaidanModule {

// Shape codes (code word And &HF).
enum KaidanShape : int16_t {
    StraightEntrance = 0,
    EntranceFromLeft = 1,
    EntranceFromRight = 2,
    StraightRun = 3,
    Landing = 4,
    LeftTurn = 5,
    RightTurn = 6,
    StraightExit = 7,
    LeftTurnExit = 8,
    RightTurnExit = 9,
};

// Code-word flags.
constexpr int16_t WallOffset = 0x10;
constexpr int16_t WinderSplit = int16_t(0x8000);

// Record flag bits.
constexpr int16_t RailRight = 0x1;
constexpr int16_t RailLeft = 0x2;
constexpr int16_t LowSideRight = 0x10;
constexpr int16_t LowSideLeft = 0x20;
constexpr int16_t BackFill = 0x400;

bool IsKaidanStraightPart(int16_t code);
bool IsKaidanTurnPart(int16_t code);
// 0 not a turn, 2 turn next to a straight part or none, 1 turn next to a turn.
int16_t GetKaidanTurnJoin(int16_t code, int16_t neighbourShape, int16_t unused);

// ---- plan drawing ----
// One part on a picture box, image or printer. neighbourShape is the shape of
// the part below (-1 none); the last argument is not used.
void DrawKaidan(platform::Canvas& canvas, PointArray& pts, int16_t& count, int16_t& code, int16_t& width,
                int32_t& colour, int16_t& steps, int16_t& flags, int16_t& neighbourShape, int16_t& unused);
// Closed figure through the points, stroked with a pen of the canvas's
// DrawWidth and filled.
void StrokeFillPolyline(platform::Canvas& canvas, const platform::GdiPoint* pts, int count, int32_t penColour,
                        int32_t fillColour);
// The point at distance s from p toward q; error 11 when p and q coincide.
PlanPoint PointAlongSegment(PlanPoint p, PlanPoint q, double s);
// (a p + b q) / (a + b), rounded; error 11 when a + b is 0.
PlanPoint DividePoint(PlanPoint p, PlanPoint q, int16_t a, int16_t b);

// ---- creation from a drawn path ----
extern int16_t gKaidanHead;
extern int16_t gKaidanPrev;
// The stair along the polyline, on the chosen side (sideFlag: the climber's
// left), in draw list roomList (the current storey's room list).
void MakeKaidanFromPattern(const PointArray& pts, int16_t count, bool sideFlag, int16_t width, bool wallOffset,
                           int16_t roomList);
void AddKaidanPart(double dirX, double dirY, PlanPoint origin, int16_t shape, bool sideFlag, bool wallOffset,
                   int16_t width, double length, int16_t roomList);

// ---- levels ----
void GetKaidanCentre(int16_t node, PlanPoint& out);
int32_t GetKaidanBottomLevel(int16_t storey, int16_t node);
int32_t GetKaidanTopLevel(int16_t storey, int16_t node, int32_t base);
// The part below (group ring link), -1 for the bottom part.
int16_t GetNextKaidanPart(int16_t node);
int16_t GetNextKaidanPartShape(int16_t node);
int16_t GetKaidanConstructionType(int16_t node);
// The bottom part of the stair the part belongs to.
int16_t GetKaidanHeadPart(int16_t node);

} // namespace KaidanModule
