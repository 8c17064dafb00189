// Hit tests, polyline vertex picks and the selection bits of the current part.
// Searches run from the end of the entry list: what is drawn last is found first.
#include <algorithm>
#include <cmath>

#include "sheets/document/cad_module.h"
#include "platform/vb/numeric.h"

namespace CADModule {

namespace {

// Finds entries of the current part under a point or inside a rectangle and keeps their
// kCadSelected bit. Record numbers pass IsRecordInTable before a table is indexed with them, which
// also drops group entries and deleted entries, because their types have no table. Point tests
// compare segment distances or boxes; rectangle tests need both box corners inside.
// SelectElementsInRect treats a group or chain as one unit, using the ranges from the group
// functions. The selection lives in the Flags of the entries, so the counting and searching
// functions read it from there.
CadPartRec* currentPart() { return gCadCurPart < 0 ? nullptr : gCadPart.find(gCadCurPart); }

CadElemRef* entryAt(CadPartRec* pr, int32_t i)
{
    if (!pr || i < 0 || i >= pr->Count)
        return nullptr;
    return pr->Elems.find(i);
}

template <typename T>
bool inTable(const vb::Array<T>& table, const CadTableHead& head, int32_t r)
{
    // The record number has to pass both the count in the table's head and the real bounds of the
    // array.
    return r >= 0 && r < head.Count && table.inRange(r);
}

// (x, y) in the segment's span on its longer axis.
bool inSpan(PlanPoint p0, PlanPoint p1, double x, double y)
{
    const double dx = std::fabs(double(p1.x) - p0.x), dy = std::fabs(double(p1.y) - p0.y);
    // The signs differ when x lies between the ends or on one of them: ends 10 and 50 give -1 and
    // 1 for x = 30, but -1 and -1 for x = 60. A segment of length zero gives equal signs
    // everywhere and is not hit.
    if (dx > dy)
        return vb::Sgn(p0.x - x) != vb::Sgn(p1.x - x);
    return vb::Sgn(p0.y - y) != vb::Sgn(p1.y - y);
}

// Distance of (x, y) from the line through p0 and p1, rounded halves to even.
double lineDistance(PlanPoint p0, PlanPoint p1, double x, double y)
{
    double a = 0, b = 0, c = 0;
    CommonETCModule::LineEquation(p0, p1, a, b, c);
    const double len = std::sqrt(a * a + b * b);
    // Two equal points give no line; the huge distance then fails the tolerance test and avoids a
    // division by zero.
    if (len == 0)
        return HUGE_VAL;
    return vb::RoundEven(std::fabs(a * x + b * y + c) / len);
}

bool segmentHit(PlanPoint p0, PlanPoint p1, double x, double y, float tol, double& d)
{
    if (!inSpan(p0, p1, x, y))
        return false;
    d = lineDistance(p0, p1, x, y);
    // The comparison is strict and d is already rounded: a true distance of 2.5 becomes 2 and
    // passes a tolerance of 2.5, while a tolerance of 0 hits nothing.
    return tol > d;
}

// The two stored corners of the element box; false when the entry has none
// (group or deleted entry, record outside its table, dimension without frame).
bool elementCorners(const CadElemRef& e, PlanPoint& a, PlanPoint& b)
{
    if (!IsRecordInTable(e.Type, e.Record))
        return false;
    switch (e.Type) {
    case kCadEntryLine: {
        const CadLineRec& r = gCadLine[e.Record];
        a = {r.x1, r.y1}, b = {r.x2, r.y2};
        return true;
    }
    case kCadEntryText: {
        const CadTextRec& r = gCadText[e.Record];
        a = {r.x1, r.y1}, b = {r.x2, r.y2};
        return true;
    }
    case kCadEntryRect: {
        const CadRectRec& r = gCadRect[e.Record];
        a = {r.Left, r.Top}, b = {r.Right, r.Bottom};
        return true;
    }
    case kCadEntryPolyline: {
        const CadPolyRec& r = gCadPoly[e.Record];
        if (r.PointCount < 1 || !r.Points.inRange(r.PointCount - 1))
            return false;
        GetPolylineBounds(r.Points, r.PointCount, a, b);
        return true;
    }
    case kCadEntryImage:
    case kCadEntryObject:
    case kCadEntryDim: {
        // Starts as an inside-out box, so that the first corner added sets both ends.
        PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
        if (e.Type == kCadEntryDim) {
            const auto corners = GetDimFrameCorners(e.Record);
            if (corners.size() != 4)
                return false;
            for (const PlanPoint& c : corners)
                CommonModule::ExtendBounds(mn, mx, c);
            a = mn, b = mx;
            return true;
        }
        int32_t x = 0, y = 0, w = 0, h = 0;
        if (e.Type == kCadEntryImage) {
            const CadImageRec& r = gCadImage[e.Record];
            x = r.x, y = r.y, w = r.Width, h = r.Height;
        } else {
            const CadObjectRec& r = gCadObject[e.Record];
            x = r.x, y = r.y, w = r.Width, h = r.Height;
        }
        a = {x, y};
        // Summed in 64 bits and clamped: x = 2147483000 with a width of 1000 ends at 2147483647
        // instead of overflowing. A negative width puts b to the left of a, so callers must not
        // rely on the order of the corners.
        b = {int32_t(std::clamp<int64_t>(int64_t(x) + w, INT32_MIN, INT32_MAX)),
             int32_t(std::clamp<int64_t>(int64_t(y) + h, INT32_MIN, INT32_MAX))};
        return true;
    }
    default:
        return false;
    }
}

bool rectHolds(const PlanRect& r, PlanPoint p) { return CommonModule::RectContainsPoint(r, p); }

// 1 when the entry lies wholly inside the rectangle, 0 when not; -1 for
// entries that are not tested (group entries, deleted entries).
int elementInside(const PlanRect& r, const CadElemRef& e)
{
    switch (e.Type) {
    case kCadEntryLine: case kCadEntryText: case kCadEntryPolyline: case kCadEntryRect:
    case kCadEntryImage: case kCadEntryDim: case kCadEntryObject: {
        PlanPoint a, b;
        // An entry without a usable box counts as outside, and so keeps its whole group or chain
        // from being selected by a rectangle.
        if (!elementCorners(e, a, b))
            return 0;
        return rectHolds(r, a) && rectHolds(r, b) ? 1 : 0;
    }
    default:
        return -1;
    }
}

bool rangeInside(const PlanRect& r, int32_t first, int32_t size)
{
    CadPartRec* pr = currentPart();
    for (int32_t i = first; i < first + size; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        // Compared with 0 on purpose: the -1 of group entries and deleted entries must not make
        // the range fail.
        if (elementInside(r, *e) == 0)
            return false;
    }
    return true;
}

void toggleRange(int32_t first, int32_t size)
{
    CadPartRec* pr = currentPart();
    // Flips the bit entry by entry, the group entry included, so members that differed before
    // still differ afterwards.
    for (int32_t i = first; i < first + size; ++i)
        if (CadElemRef* e = entryAt(pr, i))
            e->Flags = int16_t(e->Flags ^ kCadSelected);
}

} // namespace

bool IsRecordInTable(int16_t type, int32_t r)
{
    switch (type) {
    case kCadEntryLine: return inTable(gCadLine, gCadLineHead, r);
    case kCadEntryText: return inTable(gCadText, gCadTextHead, r);
    // A polyline also needs its row in gCadPolyPts, the table of its pen and end mark attributes
    // that runs parallel to gCadPoly.
    case kCadEntryPolyline: return inTable(gCadPoly, gCadPolyHead, r) && gCadPolyPts.inRange(r);
    case kCadEntryRect: return inTable(gCadRect, gCadRectHead, r);
    case kCadEntryImage: return inTable(gCadImage, gCadImageHead, r);
    case kCadEntryDim: return inTable(gCadDim, gCadDimHead, r);
    case kCadEntryObject: return inTable(gCadObject, gCadObjectHead, r);
    default: return false;
    }
}

int16_t HitTestElement(float x, float y, int16_t& start, float& tol, float)
{
    CadPartRec* pr = currentPart();
    // A negative start means the end of the list. Otherwise the entry before start is the first
    // one tested, and start comes back one lower than it went in.
    if (start < 0)
        start = pr ? pr->Count : 0;
    start = int16_t(start - 1);
    for (int32_t i = start; i >= 0; --i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e || !IsRecordInTable(e->Type, e->Record))
            continue;
        switch (e->Type) {
        case kCadEntryLine: {
            const CadLineRec& l = gCadLine[e->Record];
            double d = 0;
            if (segmentHit({l.x1, l.y1}, {l.x2, l.y2}, x, y, tol, d)) {
                // Hands the distance back through tol, so a further search with the same variable
                // takes only lines that are nearer.
                tol = float(d);
                return int16_t(i);
            }
            break;
        }
        case kCadEntryPolyline: {
            const CadPolyRec& r = gCadPoly[e->Record];
            const int32_t n = r.PointCount;
            if (n < 1 || !r.Points.inRange(n - 1))
                break;
            PlanPoint mn, mx;
            GetPolylineBounds(r.Points, r.PointCount, mn, mx);
            // A filled polyline is hit anywhere in its bounding box, without tolerance and without
            // regard to its outline.
            if (r.Flags & 2) {
                if (mn.x <= x && x <= mx.x && mn.y <= y && y <= mx.y)
                    return int16_t(i);
                break;
            }
            // Cheap rejection before the segments are measured: the point must lie in the bounding
            // box widened by tol.
            if (!(float(mn.x - double(tol)) <= x && x <= float(mx.x + double(tol)) &&
                  float(mn.y - double(tol)) <= y && y <= float(mx.y + double(tol))))
                break;
            const bool closed = (r.Flags & 1) != 0;
            // A closed polyline starts from its last point, so the closing edge is tested first.
            // Four points give 3-0, 0-1, 1-2 and 2-3; left open they give 0-1, 1-2 and 2-3.
            PlanPoint prev = closed ? r.Points[n - 1] : r.Points[0];
            for (int32_t j = closed ? 0 : 1; j < n; ++j) {
                double d = 0;
                if (segmentHit(prev, r.Points[j], x, y, tol, d)) {
                    tol = float(d);
                    return int16_t(i);
                }
                prev = r.Points[j];
            }
            break;
        }
        case kCadEntryText: case kCadEntryRect: case kCadEntryImage: case kCadEntryDim:
        case kCadEntryObject: {
            PlanPoint a, b;
            if (!elementCorners(*e, a, b))
                break;
            // Corners in either order: a frame drawn right to left is hit too.
            if (std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= y &&
                y <= std::max(a.y, b.y))
                return int16_t(i);
            break;
        }
        default:
            break;
        }
    }
    return -1;
}

int16_t HitTestNextElement(int16_t type, float x, float y, int16_t& start, float& tol)
{
    // Entries of another type are passed over by searching again. HitTestElement lowers start on
    // each call, so the loop ends with -1 at the latest when start has run below the first entry.
    for (;;) {
        const int16_t i = HitTestElement(x, y, start, tol, 1.0f);
        if (i == -1)
            return -1;
        if (gCadPart[gCadCurPart].Elems[i].Type == type)
            return i;
    }
}

// Looks only at selected polylines. The result is {1, entry, point, 0} for a vertex, {2, entry,
// first point of the segment, 0} for an edge, and four zeros when nothing is closer than t. Each
// better candidate narrows t, so the nearest one on the polyline remains.
std::array<int32_t, 4> PickPolylineVertex(float x, float y, float t)
{
    std::array<int32_t, 4> res{0, 0, 0, 0};
    const PlanPoint p{RoundToLong(x), RoundToLong(y)};
    CadPartRec* pr = currentPart();
    if (!pr)
        return res;
    for (int32_t n = pr->Count - 1; n >= 0; --n) {
        const CadElemRef* e = entryAt(pr, n);
        if (!e || !(e->Flags & kCadSelected) || e->Type != kCadEntryPolyline ||
            !IsRecordInTable(e->Type, e->Record))
            continue;
        const CadPolyRec& r = gCadPoly[e->Record];
        const int32_t count = r.PointCount;
        if (count < 1 || !r.Points.inRange(count - 1))
            continue;
        PlanPoint mn, mx;
        GetPolylineBounds(r.Points, r.PointCount, mn, mx);
        if (!(mn.x - double(t) <= x && x <= mx.x + double(t) && mn.y - double(t) <= y && y <= mx.y + double(t)))
            continue;
        PlanPoint prev;
        int32_t j = 0;
        if (r.Flags & 1) {
            prev = r.Points[count - 1];
        } else {
            prev = r.Points[0];
            // The loop for an open polyline begins at point 1, so point 0 needs its own test here.
            const int32_t d = CommonModule::Distance(prev, p);
            if (d < t) {
                res = {1, n, 0, 0};
                t = float(d);
            }
            j = 1;
        }
        for (; j < count; ++j) {
            const PlanPoint q = r.Points[j];
            const int32_t d = CommonModule::Distance(q, p);
            // The vertex is tried before the edge that ends in it. Because both tests are strict,
            // an edge at exactly the same distance does not replace the vertex.
            if (d < t) {
                res = {1, n, j, 0};
                t = float(d);
            }
            if (inSpan(prev, q, x, y)) {
                const float ld = CommonETCModule::PointLineDistance(x, y, prev, q);
                if (ld < t) {
                    // In a closed polyline of 4 points the edge reaching point 0 starts at point
                    // 3, hence count - 1 when j is 0.
                    res = {2, n, j == 0 ? count - 1 : j - 1, 0};
                    t = ld;
                }
            }
            prev = q;
        }
        // The topmost polyline with a result wins, even if one further down has a nearer point.
        if (res[0] != 0)
            break;
    }
    return res;
}

void SetElementSelected(int16_t entry, int16_t on)
{
    if (CadElemRef* e = entryAt(currentPart(), entry))
        e->Flags = on ? int16_t(e->Flags | kCadSelected) : int16_t(e->Flags & ~kCadSelected);
}

void ToggleElementSelected(int16_t entry)
{
    if (CadElemRef* e = entryAt(currentPart(), entry))
        e->Flags = int16_t(e->Flags ^ kCadSelected);
}

void ClearCurrentSelection() { ClearPartSelection(gCadCurPart); }

// Unlike the group functions, a negative part is not replaced by the current one; nothing happens
// then.
void ClearPartSelection(int16_t part)
{
    CadPartRec* pr = part < 0 ? nullptr : gCadPart.find(part);
    for (int32_t i = 0; pr && i < pr->Count; ++i)
        if (CadElemRef* e = entryAt(pr, i))
            e->Flags = int16_t(e->Flags & ~kCadSelected);
}

void SelectAllElements(int16_t part)
{
    CadPartRec* pr = part < 0 ? nullptr : gCadPart.find(part);
    // Deleted entries get the bit too, which is why the functions that look for selected entries
    // test Type as well.
    for (int32_t i = 0; pr && i < pr->Count; ++i)
        if (CadElemRef* e = entryAt(pr, i))
            e->Flags = int16_t(e->Flags | kCadSelected);
}

int16_t FindFirstSelectedElement()
{
    CadPartRec* pr = currentPart();
    for (int32_t i = 0; pr && i < pr->Count; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (!(e->Type & kCadDeleted) && (e->Flags & kCadSelected))
            return int16_t(i);
        // Steps over the members, as a group is represented by its group entry. A deleted group
        // entry does not match here, so members left behind by UngroupElement are looked at one by
        // one.
        if (e->Type == kCadEntryGroup)
            i += std::max<int32_t>(e->Record, 0);
    }
    return -1;
}

int16_t CountSelectedElements()
{
    CadPartRec* pr = currentPart();
    int16_t n = 0;
    for (int32_t i = 0; pr && i < pr->Count; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (!(e->Type & kCadDeleted) && (e->Flags & kCadSelected))
            ++n;
        // A selected group with Record 4 adds 1, not 5, because its four members are skipped.
        if (e->Type == kCadEntryGroup)
            i += std::max<int32_t>(e->Record, 0);
    }
    return n;
}

// Call repeatedly with the same start: it moves to just behind the hit, or to the entry count when
// nothing is left. Members of groups are not skipped here.
int16_t FindNextSelectedOfType(int16_t type, int16_t& start)
{
    CadPartRec* pr = currentPart();
    const int16_t count = pr ? pr->Count : 0;
    for (int32_t i = std::max<int16_t>(start, 0); i < count; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (e && e->Type == type && (e->Flags & kCadSelected)) {
            start = int16_t(i + 1);
            return int16_t(i);
        }
    }
    start = count;
    return -1;
}

// Toggles rather than sets, so drawing the rectangle over selected elements takes them out of the
// selection again. Elements that are only partly inside stay as they are.
void SelectElementsInRect(PlanPoint p1, PlanPoint p2)
{
    PlanRect r;
    CommonETCModule::MakeRect(p1, p2, r);
    CadPartRec* pr = currentPart();
    int32_t i = 0;
    while (pr && i < pr->Count) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (e->Type & kCadDeleted) {
            ++i;
            continue;
        }
        int16_t first = 0, size = 0;
        if (e->Type == kCadEntryGroup) {
            GetGroupRange(int16_t(i), first, size);
            if (IsGroupInsideRect(r, int16_t(i)))
                toggleRange(first, size);
            // Continues behind the group, so its members are not toggled a second time on their
            // own. The i + 1 guarantees progress whatever range comes back.
            i = std::max<int32_t>(first + size, i + 1);
            continue;
        }
        // Going forward, a run is met at an entry that carries the bit; its last entry lacks it
        // but is covered by the range and by the jump below.
        if (e->Flags & kCadChained) {
            FindChainOfElement(int16_t(i), first, size);
            if (IsChainInsideRect(r, int16_t(i)))
                toggleRange(first, size);
            i = std::max<int32_t>(first + size, i + 1);
            continue;
        }
        if (elementInside(r, *e) == 1)
            toggleRange(i, 1);
        ++i;
    }
}

// Any member will do as entry, since the range found is that of the outermost group around it.
bool IsGroupInsideRect(const PlanRect& r, int16_t entry)
{
    int16_t first = 0, size = 0;
    GetGroupRange(entry, first, size);
    return rangeInside(r, first, size);
}

bool IsChainInsideRect(const PlanRect& r, int16_t entry)
{
    int16_t first = 0, size = 0;
    FindChainOfElement(entry, first, size);
    return rangeInside(r, first, size);
}

} // namespace CADModule
