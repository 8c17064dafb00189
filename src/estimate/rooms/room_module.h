#pragma once
// Rooms as the estimate sees them: the derived data every room keeps in
// step with its outline (clockwise order, area, perimeter, room module,
// label text and label rectangle), the tatami count of an area, the tatami
// layout of a rectangular tatami room, splitting a room along a polyline,
// and the marks of the fittings on room outlines.
#include <cstdint>
#include <vector>

#include <QString>

#include "estimate/areas/area_table.h"
#include "plan/geometry/plan_types.h"

namespace platform {
class Canvas;
}

namespace RoomModule {

// The parameter names the rubber-band rectangle binds the tatami formula to.
extern const QString kDefaultAreaParams;

// Mat joints of a rectangular room of category 11 whose area gives one of
// the standard mat counts; nothing for any other room.
void DrawRoomInnerLines(platform::Canvas& canvas, int16_t node);
// Layout 0-7 laid from the side q->r with module m.
void DrawTatamiLines(platform::Canvas& canvas, int16_t layout, PlanPoint q, PlanPoint r, int32_t m);

// The canvas labels are measured on (the plan window's canvas). Without one
// an image canvas at gViewScaleX/Y plan units per pixel is used.
void SetLabelCanvas(platform::Canvas* canvas);

// Rebuilds orientation (clockwise on screen), area, room module, perimeter,
// estimate quantities, label text and label rectangle of a room.
void UpdateRoomLabel(int16_t node);
// Re-centres the label rectangle on the stored label text.
void CenterRoomLabel(int16_t node);
// The point a label is centred on; out is left alone for 2 points or fewer.
void FindLabelPoint(const PointArray& points, int16_t count, PlanPoint& out);
// Tatami count of an area (mm²) by the user's formula; node -1 for the
// rectangle of a room being drawn. 0 when the formula fails.
float EvalRoomArea(double area, int16_t node);

// Splits the room along the polyline (first and last point on its outline)
// into two new rooms; the caller deletes the room itself on true. False,
// and the room and the store as they were, when an end lies on no edge
// (3 mm) or no piece keeps an area.
bool SplitRoomByPolyline(int16_t node, const std::vector<PlanPoint>& points, int16_t count);
void CleanRoomOutline(int16_t node);
// Marks A/B on the fittings of tateguList that lie on the outlines of the
// selected rooms of roomList (joined rooms: B on the fittings between them).
void MarkTateguOnRoomOutlines(int16_t roomList, int16_t tateguList);
// Mark B on the fittings that belong only to the selected rooms of roomList.
void MarkTateguOfSelectedRooms(int16_t roomList, int16_t tateguList);

} // namespace RoomModule
