// Stairs by pattern (command 27): the user clicks the course of a stair as an
// open polyline; the pattern palette's "確定" lays the stair along it with
// the palette's side, width and wall offset. Also the sideways offset of the
// drawn course.
#include <algorithm>
#include <span>

#include "app/vozur_form.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"

namespace {
constexpr int kLeft = 1;
constexpr int kRight = 2;
constexpr int32_t kYellow = 0xFFFF;
constexpr int16_t kGrowStep = 10;

platform::OverlayLine& lineShape(VozurForm& f, int16_t item)
{
    return f.mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), item);
}

void setEnd(platform::OverlayLine& l, PlanPoint p)
{
    l.X2 = p.x;
    l.Y2 = p.y;
}
} // namespace

void VozurForm::KaidanPatternMouseDown(int button, int shift, float x, float y)
{
    platform::PictureBox& c = *mainCanvas;
    const int16_t s = cmdStep;
    if (s <= 0) {
        if (button != kLeft)
            return;
        SnapToGridOrAux(x, y, inputPt1, shift);
        polyPtCapacity = kGrowStep;
        polyPts.redim(polyPtCapacity);
        polyPtCount = 1;
        polyPts[0] = inputPt1;
        LoadLineShape(0, 3, 1, 7, kYellow);
        ShowLineShape(0, inputPt1, inputPt1);
        lineShape(*this, 0).BorderColor = kYellow;
        cmdStep = 1;
        return;
    }
    SnapToGridOrAux(x, y, inputPt2, shift);
    if (button == kRight) {
        if (s == 1) {
            lineShape(*this, 0).Visible = false;
            DrawPointMark(inputPt2);
            polyPtCount = 0;
            cmdStep = 0;
        } else {
            // The last point is taken back; the segment before follows the pointer again.
            cmdStep = int16_t(s - 1);
            if (c.hasOverlay(QStringLiteral("LineShape"), s - 1))
                c.UnloadOverlay(QStringLiteral("LineShape"), s - 1);
            lineShapeCount = int16_t(s - 1);
            setEnd(lineShape(*this, int16_t(s - 2)), inputPt2);
            polyPtCount = int16_t(std::max(0, polyPtCount - 1));
        }
        return;
    }
    if (button != kLeft)
        return;
    const PlanPoint* last = polyPts.find(polyPtCount - 1);
    if (last && *last == inputPt2)
        return;
    setEnd(lineShape(*this, int16_t(s - 1)), inputPt2);
    if (polyPtCount >= polyPtCapacity) {
        // The list grows ten at a time; a course of more points than a
        // 16-bit count holds takes no more.
        if (polyPtCapacity > INT16_MAX - kGrowStep)
            return;
        polyPtCapacity = int16_t(polyPtCapacity + kGrowStep);
        polyPts.redimPreserve(polyPtCapacity);
    }
    polyPts[polyPtCount] = inputPt2;
    ++polyPtCount;
    LoadLineShape(s, 3, 1, 7, kYellow);
    ShowLineShape(s, inputPt2, inputPt2);
    lineShape(*this, s).BorderColor = kYellow;
    cmdStep = int16_t(s + 1);
}

void VozurForm::PatternEnd(int16_t& leftFlag, int16_t& width, int16_t& wallOffset)
{
    patternLeft = leftFlag;
    patternWidth = width;
    patternWallOffset = wallOffset;
    // A stair needs a course of two points and a width.
    if (curCmd == 27 && cmdStep > 1 && polyPtCount > 1 && width > 0) {
        KaidanModule::MakeKaidanFromPattern(polyPts, polyPtCount, leftFlag != 0, width, wallOffset != 0,
                                            GetRoomType());
        UndoPoint(QStringLiteral("階段入力"));
        DrawVozur();
    }
    ClearLineShapes();
    polyPtCount = 0;
}

void VozurForm::OffsetPatternLine(const PointArray& src, PointArray& dst, int16_t n, int16_t d)
{
    if (n < 2 || !src.inRange(n - 1))
        return;
    if (!dst.inRange(n - 1))
        dst.redimPreserve(n - 1);
    try {
        GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(src.data(), std::size_t(n)),
                                    std::span<PlanPoint>(dst.data(), std::size_t(n)), n, d);
    } catch (const vb::RuntimeError&) {
        // Inner points beyond the plan keep their places; the ends are set below.
        CommonETCModule::CopyPoints(src, dst, n);
    }
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(src[0], src[1], u, len);
    dst[0] = {RoundToLong(src[0].x - d * u.y), RoundToLong(src[0].y + d * u.x)};
    CommonETCModule::VectorAndLength(src[n - 2], src[n - 1], u, len);
    const double L = RoundToLong(len);
    dst[n - 1] = {RoundToLong(src[n - 2].x + L * u.x - d * u.y), RoundToLong(src[n - 2].y + L * u.y + d * u.x)};
}

int16_t VozurForm::IsLeftPattern(int32_t& w)
{
    const int16_t n = polyPtCount;
    if (n < 2 || !polyPts.inRange(n - 1))
        return 0;
    const int16_t d = int16_t(std::clamp<int32_t>(w, INT16_MIN, INT16_MAX));
    PointArray work;
    work.redim(n - 1);
    OffsetPatternLine(polyPts, work, n, d);
    bool collapsed = false;
    for (int16_t i = 0; i + 1 < n; ++i)
        if (CommonModule::Distance(work[i], work[i + 1]) < 5)
            collapsed = true;
    int16_t left = -1;
    if (collapsed) {
        OffsetPatternLine(polyPts, work, n, int16_t(-d));
        left = 0;
    }
    CommonETCModule::CopyPoints(work, polyPts, n);
    return left;
}
