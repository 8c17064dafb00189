// Element boxes: the axis-parallel boxes that handles, frames, thumbnails and
// symbol fitting take of elements and parts, in sheet coordinates.
#include <algorithm>
#include <cmath>

#include "sheets/document/cad_module.h"
#include "platform/vb/numeric.h"

namespace CADModule {

namespace {

// Each coordinate is compared with both borders on its own, so the two ends of a line or rectangle
// may come in either order.
void widen(PlanPoint& mn, PlanPoint& mx, PlanPoint p)
{
    mn.x = std::min(mn.x, p.x);
    mn.y = std::min(mn.y, p.y);
    mx.x = std::max(mx.x, p.x);
    mx.y = std::max(mx.y, p.y);
}

int32_t roundToLong(double v)
{
    // The value is limited while it is still a double, because converting one outside the 32-bit
    // range to an integer is undefined. Halves go to the even neighbour: 2.5 gives 2.
    return int32_t(std::clamp(vb::RoundEven(v), double(INT32_MIN), double(INT32_MAX)));
}

PlanPoint farCorner(int32_t x, int32_t y, int32_t w, int32_t h)
{
    // Added in 64 bits and then limited: x = 2147483000 with a width of 1000 gives 2147483647
    // instead of wrapping to a negative border.
    return PlanPoint{int32_t(std::clamp(int64_t(x) + w, int64_t(INT32_MIN), int64_t(INT32_MAX))),
                     int32_t(std::clamp(int64_t(y) + h, int64_t(INT32_MIN), int64_t(INT32_MAX)))};
}

// Fails, leaving the box as it was, if the record is absent or its last counted point is not
// stored. On success the box is replaced, not extended, which is why the callers use a box of
// their own and widen with its corners.
bool polylineBounds(int32_t record, PlanPoint& mn, PlanPoint& mx)
{
    const CadPolyRec* r = gCadPoly.find(record);
    if (!r || r->PointCount < 1 || !r->Points.inRange(r->PointCount - 1))
        return false;
    GetPolylineBounds(r->Points, r->PointCount, mn, mx);
    return true;
}

} // namespace

// Starts the box from the first point and so needs no reset before it; with no points the caller's
// values stay.
void GetPolylineBounds(const vb::Array<PlanPoint>& pts, int16_t count, PlanPoint& mn, PlanPoint& mx)
{
    if (count < 1 || !pts.inRange(0))
        return;
    mn = mx = pts[0];
    for (int32_t i = 1; i < count && pts.inRange(i); ++i)
        widen(mn, mx, pts[i]);
}

std::vector<PlanPoint> GetDimFrameCorners(int32_t record)
{
    const CadDimRec* r = gCadDim.find(record);
    if (!r || r->SegCount <= 0)
        return {};
    // The direction is in radians, as the dimension is drawn.
    const float c = std::cos(r->Direction), s = std::sin(r->Direction);
    // The frame starts at the record's point, runs along the direction and lies on the negative y
    // side. With direction 0, point (100, 200), width 50 and height 20, the corners are (100,
    // 200), (150, 200), (150, 180) and (100, 180).
    const double w = r->FrameWidth, h = r->FrameHeight;
    const double local[4][2] = {{0, 0}, {w, 0}, {w, -h}, {0, -h}};
    std::vector<PlanPoint> out;
    out.reserve(4);
    for (const auto& p : local)
        out.push_back(PlanPoint{roundToLong(p[0] * c - p[1] * s + r->x), roundToLong(p[0] * s + p[1] * c + r->y)});
    return out;
}

// Widens the given box and never resets it. A part of -1 stands for the current part and is
// replaced by it in the caller's variable, so callers that loop pass a scratch copy. An entry or
// record that does not exist leaves the box unchanged.
void ExtendBoundsByElement(int16_t entry, PlanPoint& mn, PlanPoint& mx, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    const CadPartRec* pr = gCadPart.find(part);
    if (!pr || entry < 0 || entry >= pr->Count || !pr->Elems.inRange(entry))
        return;
    const CadElemRef& e = pr->Elems[entry];
    switch (e.Type) {
    case kCadEntryLine:
        if (const CadLineRec* r = gCadLine.find(e.Record)) {
            widen(mn, mx, {r->x1, r->y1});
            widen(mn, mx, {r->x2, r->y2});
        }
        break;
    case kCadEntryText:
        if (const CadTextRec* r = gCadText.find(e.Record)) {
            widen(mn, mx, {r->x1, r->y1});
            widen(mn, mx, {r->x2, r->y2});
        }
        break;
    case kCadEntryPolyline: {
        PlanPoint a, b;
        if (polylineBounds(e.Record, a, b)) {
            widen(mn, mx, a);
            widen(mn, mx, b);
        }
        break;
    }
    case kCadEntryRect:
        if (const CadRectRec* r = gCadRect.find(e.Record)) {
            widen(mn, mx, {r->Left, r->Top});
            widen(mn, mx, {r->Right, r->Bottom});
        }
        break;
    case kCadEntryImage:
        if (const CadImageRec* r = gCadImage.find(e.Record)) {
            widen(mn, mx, {r->x, r->y});
            // Both corners are taken in, so a negative width or height still gives a proper box.
            widen(mn, mx, farCorner(r->x, r->y, r->Width, r->Height));
        }
        break;
    case kCadEntryDim:
        for (const PlanPoint& p : GetDimFrameCorners(e.Record))
            widen(mn, mx, p);
        break;
    case kCadEntryObject:
        if (const CadObjectRec* r = gCadObject.find(e.Record)) {
            widen(mn, mx, {r->x, r->y});
            widen(mn, mx, farCorner(r->x, r->y, r->Width, r->Height));
        }
        break;
    default: // group entries, deleted entries
        break;
    }
}

// The caller must reset the box first, as DrawTateguPartPreview does, because this only widens it.
// A part without drawable entries leaves the reset values, which the caller has to test for.
void GetPartExtent(int16_t part, PlanPoint& mn, PlanPoint& mx)
{
    const CadPartRec* pr = gCadPart.find(part);
    if (!pr)
        return;
    // Entry indexes are passed on as 16-bit values, hence the second limit.
    for (int32_t i = 0; i < pr->Count && i <= INT16_MAX; ++i) {
        int16_t p = part;
        ExtendBoundsByElement(int16_t(i), mn, mx, p);
    }
}

// Like GetPartExtent, but polylines alone count; lines, texts and other elements do not affect the
// box.
void GetPartOutlineExtent(int16_t part, PlanPoint& mn, PlanPoint& mx)
{
    const CadPartRec* pr = gCadPart.find(part);
    if (!pr)
        return;
    for (int32_t i = 0; i < pr->Count && pr->Elems.inRange(i); ++i) {
        const CadElemRef& e = pr->Elems[i];
        PlanPoint a, b;
        if (e.Type == kCadEntryPolyline && polylineBounds(e.Record, a, b)) {
            widen(mn, mx, a);
            widen(mn, mx, b);
        }
    }
}

namespace {

void rangeBounds(int32_t first, int32_t size, PlanPoint& mn, PlanPoint& mx)
{
    // The reset comes first, so without a current part or with an empty range the caller gets the
    // reset box and not old values.
    CommonModule::ResetBounds(mn, mx);
    const CadPartRec* pr = gCadCurPart < 0 ? nullptr : gCadPart.find(gCadCurPart);
    for (int32_t i = first; pr && i < first + size && i < pr->Count; ++i) {
        int16_t p = gCadCurPart;
        ExtendBoundsByElement(int16_t(i), mn, mx, p);
    }
}

} // namespace

// For the start of a group the box covers the group's range; any other entry is a range of one.
void GetElementBounds(int16_t entry, PlanPoint& mn, PlanPoint& mx)
{
    int16_t first = entry, size = 1;
    if (IsGroupStart(entry))
        GetGroupRange(entry, first, size);
    rangeBounds(first, size, mn, mx);
}

void GetChainBounds(int16_t entry, PlanPoint& mn, PlanPoint& mx)
{
    // An entry outside a chain is measured alone; a member of one stands for the chain as a whole.
    int16_t first = entry, size = 1;
    if (IsChainMember(entry))
        FindChainOfElement(entry, first, size);
    rangeBounds(first, size, mn, mx);
}

// The far corner is moved out by one: a single selected line from (0, 0) to (100, 50) gives the
// box (0, 0) to (101, 51). The other bounds functions here return the far corner itself.
void GetSelectionBounds(PlanPoint& mn, PlanPoint& mx)
{
    CommonModule::ResetBounds(mn, mx);
    const CadPartRec* pr = gCadCurPart < 0 ? nullptr : gCadPart.find(gCadCurPart);
    for (int32_t i = 0; pr && i < pr->Count && pr->Elems.inRange(i); ++i) {
        if (!(pr->Elems[i].Flags & kCadSelected))
            continue;
        int16_t p = gCadCurPart;
        ExtendBoundsByElement(int16_t(i), mn, mx, p);
    }
    // The far border is exclusive; a box at the coordinate limit stays there.
    if (mx.x < INT32_MAX)
        ++mx.x;
    if (mx.y < INT32_MAX)
        ++mx.y;
}

} // namespace CADModule
