#pragma once
// Internal: the per-kind drawers behind CommonVozurModule::DrawObject and the
// device-context guard they share. Not for use outside the plan drawing.
#include <cstdint>

#include "plan/model/object_store.h"
#include "platform/draw/dc.h"

namespace platform {
class Canvas;
}

namespace PlanDrawDetail {

// Restores the device context's pen, brush, raster operation and
// background mode and abandons any open path when it goes out of scope
// (also when a drawing step throws). While it lives, GDI drawing on the
// device context follows the canvas's DrawMode.
class DcGuard {
public:
    explicit DcGuard(platform::Canvas& canvas);
    ~DcGuard();
    DcGuard(const DcGuard&) = delete;
    DcGuard& operator=(const DcGuard&) = delete;
    platform::Dc& dc() { return dc_; }
    // Call after changing the canvas's DrawMode.
    void syncRop();

private:
    platform::Canvas& canvas_;
    platform::Dc& dc_;
    platform::Pen pen_;
    platform::Brush brush_;
    int rop_;
    int bk_;
};

// The closed outline of the node as a path on the device context, from the
// view points filled by ToViewPoints.
void BuildOutlinePath(platform::Dc& dc, int16_t count, bool closed);
// The closed polyline in millimetres with the canvas's own Line.
void DrawClosedPolyline(platform::Canvas& canvas, const DrawNode& node, int64_t colour);
// Geometric solid pen (odd widths are the caller's business).
platform::Pen GeometricPen(int endCap, int join, int32_t width, int32_t colour);
// Throws error 9 when the node has fewer than n points.
void RequirePoints(const DrawNode& node, int n);

void DrawRoom(platform::Canvas& canvas, int16_t index, bool gray);
void DrawSiteObject(platform::Canvas& canvas, int16_t index, bool gray);
void DrawWallFamily(platform::Canvas& canvas, int16_t index, bool gray);
void DrawStoreyPerimeter(platform::Canvas& canvas, int16_t index);
void DrawFoundationLine(platform::Canvas& canvas, int16_t index);
void DrawRoofPlane(platform::Canvas& canvas, int16_t index, bool gray);
void DrawEavesOutline(platform::Canvas& canvas, int16_t index);
void DrawRoofLine(platform::Canvas& canvas, int16_t index);
void DrawRoofItem(platform::Canvas& canvas, int16_t index, bool gray);
void DrawFitting(platform::Canvas& canvas, int16_t index, bool gray);
void DrawFixture(platform::Canvas& canvas, int16_t index, bool gray);
void DrawPartObject(platform::Canvas& canvas, int16_t index, bool gray);
void DrawStairPiece(platform::Canvas& canvas, int16_t index, bool gray);
void DrawDimension(platform::Canvas& canvas, int16_t index, bool gray);

bool IsSelected(const DrawNode& node);
bool IsRemodel();

} // namespace PlanDrawDetail
