// Dragging a pick handle: the press finds the handle under the pointer, the
// drag moves only the feedback on the overlay, the release reshapes the
// element the handle stands for: a line end, a text frame, a polyline
// vertex (Alt drops it), or the box of an image, view, dimension, form
// object, group or chained run, which scales the element.
#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_tools.h"

using namespace CADModule;
using sheettools::toInt;

namespace {

const QString kHandle = QStringLiteral("Handle");

// Turns the two-letter start of a handle tag into the kind that the press, move and release switch
// on. An unknown tag gives -1, which none of their cases handles.
int16_t kindOfTag(const QString& k)
{
    static const std::pair<const char*, int16_t> kinds[] = {{"Ln", 1},  {"Tx", 2},  {"Gr", -2}, {"Ch", -3}, {"Fg", -4},
                                                            {"Pl", 5},  {"Me", -6}, {"Ar", -8}, {"Ob", 10}};
    for (const auto& [name, kind] : kinds)
        if (k == QLatin1String(name))
            return kind;
    return -1;
}

// Needed only when a release deletes a single element, which happens for these four kinds. They
// are the ones whose drag index is a record number and must be traced back to a page entry.
int16_t typeOfKind(int16_t kind)
{
    switch (kind) {
    case -4: return kCadEntryImage;
    case -6: return kCadEntryDim;
    case -8: return kCadEntryRect;
    case 10: return kCadEntryObject;
    default: return 0;
    }
}

float sgn(double v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

// Keeps the box's ratio of width to height: the axis along which the
// pointer went further decides, the other follows. A box without width or
// height has no ratio to keep.
void proportional(PlanPoint f, float& px, float& py, int32_t w, int32_t h)
{
    // Also guards the divisions below. The point is left as the pointer has it.
    if (w == 0 || h == 0)
        return;
    // f is the fixed corner. With f at (0, 0) and a box of 200 by 100, a pointer at (150, 20) has
    // gone 0.75 of the width but 0.2 of the height, so y becomes 75. At (50, -80) the height leads
    // with 0.8 and x becomes 160.
    float dx = px - float(f.x);
    // A pointer exactly level with the fixed corner has no direction, and a sign of 0 would
    // collapse the side that follows. The sign of the box's own size stands in for it.
    if (dx == 0)
        dx = sgn(w);
    float dy = py - float(f.y);
    if (dy == 0)
        dy = sgn(h);
    if (std::fabs(double(dy) / h) >= std::fabs(double(dx) / w))
        px = float(f.x + std::fabs(double(w) / h) * std::fabs(dy) * sgn(dx));
    else
        py = float(f.y + std::fabs(double(h) / w) * std::fabs(dx) * sgn(dy));
}

// The entry of the current part that owns the record (a reference entry
// sharing it is passed over); -1 when there is none.
int16_t entryOfRecord(int16_t type, int32_t record)
{
    const CadPartRec* p = gCadPart.find(GetCurrentPart());
    if (!p)
        return -1;
    for (int16_t i = 0; i < p->Count; ++i) {
        const CadElemRef& e = p->Elems[i];
        // The type has to match as well, since each type keeps its records in its own store and
        // the same number can occur in several of them.
        if (e.Type == type && e.Record == record && !(e.Flags & kCadFixed))
            return i;
    }
    return -1;
}

// Judges the size of the factor and not its sign, so a mirroring factor such as -0.5 is not taken
// for a vanished box.
bool tooSmall(float s) { return std::fabs(s) < 0.001f; }

// The four corners of the box around an element (kind -2) or a chain (-3).
vb::Array<PlanPoint> boxCorners(int32_t kind, int32_t index, PlanPoint& mn, PlanPoint& mx)
{
    // For these two kinds the index is an entry of the page, not a record number as for the
    // others. The bounds also go back to the caller through mn and mx.
    if (kind == -2)
        GetElementBounds(int16_t(index), mn, mx);
    else
        GetChainBounds(int16_t(index), mn, mx);
    PlanRect r;
    CommonETCModule::MakeRect(mn, mx, r);
    vb::Array<PlanPoint> corners;
    // The drag relies on this corner order: corner k + 2, modulo 4, lies opposite corner k, and
    // the two between them are its neighbours.
    RectToPolygon(r, corners);
    return corners;
}

} // namespace

// Starts a drag when the point lies on a visible handle and tells the caller whether the press was
// used. Where handles overlap, the one with the lowest index wins.
bool CADForm::PressOnHandle(int16_t button, int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    // Five pixels to either side of the handle's centre, in sheet units, so the target keeps its
    // size on screen at every zoom.
    const double hx = pic.ScaleX(5, platform::vbPixels), hy = pic.ScaleY(5, platform::vbPixels);
    for (int16_t i = 0; i < HandleCount; ++i) {
        const PlanPoint* p = HandlePts.find(i);
        if (!p || !pic.hasOverlay(kHandle, i) || !pic.Label(kHandle, i).Visible)
            continue;
        if (std::abs(double(x) - p->x) <= hx && std::abs(double(y) - p->y) <= hy) {
            OnHandleMouseDown(i, button, shift, x, y);
            return true;
        }
    }
    return false;
}

// Loads the drag state that the move and the release work from: kind, index, point, the corners at
// the start and the box size. The element itself is not changed, so no undo step is taken here.
void CADForm::OnHandleMouseDown(int16_t index, int16_t button, int16_t, float, float)
{
    platform::PictureBox& pic = *Picture1;
    DragHandle = index;
    // A tag reads kind, index, point: "Ln,12,1" means line record 12, second end. Missing or
    // unreadable numbers become 0, and an index beyond the tag list gives an empty tag and so kind
    // -1.
    const QStringList f = index < HandleTags.size() ? HandleTags[index].split(QLatin1Char(',')) : QStringList();
    DragIndex = f.size() > 1 ? f[1].trimmed().toInt() : 0;
    DragPoint = f.size() > 2 ? int16_t(f[2].trimmed().toInt()) : 0;
    DragKind = kindOfTag(f.value(0));
    platform::OverlayShape& frame = sheettools::shape1(pic);
    frame.BorderColor = 0xFF0000;
    // Shows the frame and notes the starting size, which later serves as the divisor for the scale
    // factors. The extra unit goes into the frame only, never into DragWidth or DragHeight, so it
    // cannot distort the scale.
    const auto showBox = [&](PlanPoint p0, PlanPoint p1, bool plusOne) {
        PlanRect r;
        CommonETCModule::MakeRect(p0, p1, r);
        frame.Left = r.x1;
        frame.Top = r.y1;
        frame.Width = double(r.x2) - r.x1 + (plusOne ? 1 : 0);
        frame.Height = double(r.y2) - r.y1 + (plusOne ? 1 : 0);
        frame.Visible = true;
        DragWidth = r.x2 - r.x1;
        DragHeight = r.y2 - r.y1;
    };
    // For boxes dragged by one of two opposite corners: point 0 is the start of the box, point 1
    // its far end.
    const auto twoPoints = [&](PlanPoint p0, PlanPoint p1) {
        DragPoints[0] = p0;
        DragPoints[1] = p1;
        showBox(p0, p1, false);
    };
    switch (DragKind) {
    case 1:
        if (const CadLineRec* l = gCadLine.find(DragIndex)) {
            platform::OverlayLine& line = sheettools::line1(pic, 0);
            line.X1 = l->x1;
            line.Y1 = l->y1;
            line.X2 = l->x2;
            line.Y2 = l->y2;
            line.Visible = true;
        }
        break;
    case 2:
        if (const CadTextRec* t = gCadText.find(DragIndex)) {
            DragPoints[0] = {t->x1, t->y1};
            DragPoints[1] = {t->x2, t->y2};
            showBox(DragPoints[0], DragPoints[1], false);
        }
        break;
    case -2:
    case -3: {
        PlanPoint mn, mx;
        const vb::Array<PlanPoint> corners = boxCorners(DragKind, DragIndex, mn, mx);
        // All four corners are kept because the drag needs the opposite one as its fixed point and
        // moves the two neighbours along.
        for (int k = 0; k < 4; ++k)
            DragPoints[size_t(k)] = corners[k];
        showBox(mn, mx, true);
        break;
    }
    case -4:
        if (const CadImageRec* m = gCadImage.find(DragIndex))
            twoPoints({m->x, m->y}, {m->x + m->Width, m->y + m->Height});
        break;
    case 5:
        // The vertex and its two edges; a failing step leaves the rest shown.
        if (const CadPolyRec* p = gCadPoly.find(DragIndex)) {
            const int n = p->PointCount;
            const int pt = DragPoint;
            // The neighbours wrap round the ends. With 4 points, vertex 0 has 3 before it and 1
            // after it, and vertex 3 is followed by 0.
            const int prev = pt == 0 ? n - 1 : pt - 1;
            const int next = pt + 1 == n ? 0 : pt + 1;
            const bool closed = p->Flags & 1;
            platform::OverlayLine& l0 = sheettools::line1(pic, 0);
            platform::OverlayLine& l1 = sheettools::line1(pic, 1);
            const PlanPoint* a = p->Points.find(prev);
            const PlanPoint* b = p->Points.find(pt);
            const PlanPoint* c = p->Points.find(next);
            if (a && b) {
                l0.X1 = a->x;
                l0.Y1 = a->y;
                l0.X2 = b->x;
                l0.Y2 = b->y;
            }
            if (b && c) {
                l1.X1 = b->x;
                l1.Y1 = b->y;
                l1.X2 = c->x;
                l1.Y2 = c->y;
            }
            for (platform::OverlayLine* l : {&l0, &l1}) {
                l->DrawMode = 7;
                l->BorderColor = 0xFFFFFF;
            }
            // An open polyline has no edge before its first vertex or after its last, so the
            // wrapped neighbour must not be drawn there.
            l0.Visible = a && b && (closed || pt != 0);
            l1.Visible = b && c && (closed || pt + 1 != n);
        }
        break;
    case -6: {
        const std::vector<PlanPoint> corners = GetDimFrameCorners(DragIndex);
        if (corners.size() >= 4) {
            vb::Array<PlanPoint> pts(0, 3);
            for (int k = 0; k < 4; ++k)
                pts[k] = corners[size_t(k)];
            // The dimension is dragged by the upright box around its frame corners, so two points
            // are enough even when the frame itself lies at an angle.
            PlanPoint mn, mx;
            GetPolylineBounds(pts, 4, mn, mx);
            twoPoints(mn, mx);
        }
        break;
    }
    case -8:
        if (const CadRectRec* r = gCadRect.find(DragIndex))
            twoPoints({r->Left, r->Top}, {r->Right, r->Bottom});
        break;
    case 10:
        if (const CadObjectRec* o = gCadObject.find(DragIndex))
            twoPoints({o->x, o->y}, {o->x + o->Width, o->y + o->Height});
        break;
    // DragHandle stays set, so the release still runs and ends the drag, but no case touches an
    // element.
    default: DragKind = -1; break;
    }
    if (button & 1)
        pic.setCursor(Qt::CrossCursor);
    pic.Refresh();
}

// Moves only overlay shapes and DragPoints. The records stay as they were until the release, so
// there is nothing to undo while the pointer travels.
void CADForm::OnHandleMouseMove(int16_t, int16_t, int16_t shift, float x, float y)
{
    if (DragHandle < 0)
        return;
    platform::PictureBox& pic = *Picture1;
    // With snapping on, Shift leaves the pointer free, Ctrl tries for an edge, and otherwise the
    // point goes to the grid.
    if (SnapOn == 1 && !(shift & 1)) {
        if (shift & 2) {
            GetOnEdge(x, y);
        } else {
            x = ongrid(x);
            y = ongrid(y);
        }
    }
    platform::OverlayShape& frame = sheettools::shape1(pic);
    // MakeRect puts the two points in order, so the frame keeps a positive size when the pointer
    // crosses the fixed corner.
    const auto placeFrame = [&](PlanPoint a, PlanPoint b) {
        PlanRect r;
        CommonETCModule::MakeRect(a, b, r);
        frame.Left = r.x1;
        frame.Top = r.y1;
        frame.Width = double(r.x2) - r.x1;
        frame.Height = double(r.y2) - r.y1;
        frame.Visible = true;
    };
    switch (DragKind) {
    case 1: {
        platform::OverlayLine& l = sheettools::line1(pic, 0);
        if (DragPoint != 0) {
            l.X2 = x;
            l.Y2 = y;
        } else {
            l.X1 = x;
            l.Y1 = y;
        }
        break;
    }
    case 2:
        if (DragPoint == 0 || DragPoint == 1) {
            DragPoints[size_t(DragPoint)] = {toInt(x), toInt(y)};
            placeFrame(DragPoints[0], DragPoints[1]);
        }
        break;
    case 5: {
        // The two edges meet in the dragged vertex: the end of the first and the start of the
        // second move together, while their outer ends stay.
        platform::OverlayLine& l0 = sheettools::line1(pic, 0);
        platform::OverlayLine& l1 = sheettools::line1(pic, 1);
        l0.X2 = x;
        l0.Y2 = y;
        l1.X1 = x;
        l1.Y1 = y;
        break;
    }
    case -4:
    case -6:
    case -8:
    case 10:
        if (DragPoint == 0 || DragPoint == 1) {
            // Only two corners are stored here, so the fixed one is simply the other index. It
            // must be left unmoved, because the release scales from it. Shift lets width and
            // height change separately.
            if (!(shift & 1))
                proportional(DragPoints[size_t((DragPoint + 1) % 2)], x, y, DragWidth, DragHeight);
            DragPoints[size_t(DragPoint)] = {toInt(x), toInt(y)};
            placeFrame(DragPoints[0], DragPoints[1]);
        }
        break;
    case -2:
    case -3: {
        if (DragPoint < 0 || DragPoint > 3)
            break;
        if (DragKind == -2 && !(shift & 1))
            proportional(DragPoints[size_t((DragPoint + 2) % 4)], x, y, DragWidth, DragHeight);
        const PlanPoint p{toInt(x), toInt(y)};
        DragPoints[size_t(DragPoint)] = p;
        // The neighbours follow; the opposite corner stays.
        static const int xOf[4] = {3, 2, 1, 0}, yOf[4] = {1, 0, 3, 2};
        // Dragging corner 0 to (10, 20) gives corner 3 the x of 10 and corner 1 the y of 20, while
        // corner 2 keeps both. The box therefore stays upright.
        DragPoints[size_t(xOf[DragPoint])].x = p.x;
        DragPoints[size_t(yOf[DragPoint])].y = p.y;
        vb::Array<PlanPoint> corners(0, 3);
        for (int k = 0; k < 4; ++k)
            corners[k] = DragPoints[size_t(k)];
        PlanPoint mn, mx;
        // Once the pointer passes the opposite corner the corners are no longer in order, so the
        // frame is taken from their bounds.
        GetPointArrayBounds(corners, 4, mn, mx);
        placeFrame(mn, mx);
        break;
    }
    default: break;
    }
    pic.Refresh();
}

// Applies the drag to the record. Each case first rules out a missing record or an unchanged
// result and only then calls SaveUndo, so a drag without effect leaves no undo step.
void CADForm::OnHandleMouseUp(int16_t, int16_t, int16_t shift, float x, float y)
{
    platform::PictureBox& pic = *Picture1;
    pic.setCursor(Qt::ArrowCursor);
    // A release without a press on a handle must not reach the element left over from the last
    // drag.
    if (DragHandle < 0)
        return;
    if (SnapOn == 1) {
        if (shift & 2) {
            GetOnEdge(x, y);
        } else {
            x = float(toInt(ongrid(x)));
            y = float(toInt(ongrid(y)));
        }
    }
    platform::OverlayShape& frame = sheettools::shape1(pic);
    const PlanPoint p{toInt(x), toInt(y)};
    try {
        switch (DragKind) {
        case 1: {
            sheettools::line1(pic, 0).Visible = false;
            CadLineRec* l = gCadLine.find(DragIndex);
            if (!l)
                break;
            const PlanPoint other = DragPoint == 0 ? PlanPoint{l->x2, l->y2} : PlanPoint{l->x1, l->y1};
            if (p == other)
                break;   // never onto its other end
            SaveUndo();
            // Looked up again after the snapshot instead of trusting a pointer taken before it.
            l = gCadLine.find(DragIndex);
            if (DragPoint == 0) {
                l->x1 = p.x;
                l->y1 = p.y;
            } else {
                l->x2 = p.x;
                l->y2 = p.y;
            }
            break;
        }
        case 2: {
            frame.Visible = false;
            if (!gCadText.find(DragIndex))
                break;
            SaveUndo();
            CadTextRec& t = gCadText[DragIndex];
            if (DragPoint == 0) {
                t.x1 = p.x;
                t.y1 = p.y;
            } else {
                t.x2 = p.x;
                t.y2 = p.y;
            }
            // Puts the frame's corners back in order after one was pulled across the other. If x2
            // is 300 and x1 is dragged to 400, the text ends up with 300 and 400.
            if (t.x2 < t.x1)
                std::swap(t.x1, t.x2);
            if (t.y2 < t.y1)
                std::swap(t.y1, t.y2);
            break;
        }
        case 5: {
            // The vertex number comes from the tag, so it is checked against the present point
            // count before the array is touched.
            if (CadPolyRec* poly = gCadPoly.find(DragIndex); poly && DragPoint >= 0 && DragPoint < poly->PointCount) {
                SaveUndo();
                poly = gCadPoly.find(DragIndex);
                const int16_t n = poly->PointCount;
                // Alt removes the vertex only while more than two points remain. On a polyline of
                // two points the same gesture moves the vertex instead.
                if ((shift & 4) && n > 2) {
                    // Closes the gap from the dropped vertex upwards. Dropping vertex 1 of 5
                    // copies 2 to 1, 3 to 2 and 4 to 3, and the count becomes 4.
                    for (int k = DragPoint; k < n - 1; ++k)
                        poly->Points[k] = poly->Points[k + 1];
                    poly->PointCount = int16_t(n - 1);
                    poly->Points.redimPreserve(poly->PointCount);
                } else {
                    poly->Points[DragPoint] = p;
                }
            }
            // Stands outside the check so that the feedback lines go away even when the polyline
            // was not found. The first line is kept hidden for the next drag, the second is
            // unloaded.
            sheettools::line1(pic, 0).Visible = false;
            pic.UnloadOverlay(QStringLiteral("Line1"), 1);
            break;
        }
        case -4:
        case -6:
        case -8:
        case 10: {
            frame.Visible = false;
            if (DragPoint != 0 && DragPoint != 1)
                break;
            float px = x, py = y;
            // The corner opposite the handle, unmoved since the press, is the point the scaling
            // starts from.
            const PlanPoint a = DragPoints[size_t((DragPoint + 1) % 2)];
            if (!(shift & 1))
                proportional(a, px, py, DragWidth, DragHeight);
            DragPoints[size_t(DragPoint)] = {toInt(px), toInt(py)};
            PlanRect r;
            CommonETCModule::MakeRect(DragPoints[0], DragPoints[1], r);
            // New size over the size at the press: a box of 200 by 100 pulled to 300 by 150 gives
            // 1.5 on both axes. A side that had no length gets 1, which avoids dividing by 0.
            // These factors are never negative.
            const float sx = DragWidth == 0 ? 1.0f : float(std::fabs(double(r.x2) - r.x1) / DragWidth);
            const float sy = DragHeight == 0 ? 1.0f : float(std::fabs(double(r.y2) - r.y1) / DragHeight);
            if (sx == 1.0f && sy == 1.0f)
                break;
            // Pulling a side to less than a thousandth of its length counts as deleting the
            // element. The entry is looked up for that case alone, and when none is found nothing
            // changes and no undo step is taken.
            const bool keep = !(DragWidth != 0 && tooSmall(sx)) && !(DragHeight != 0 && tooSmall(sy));
            const int16_t e = keep ? int16_t(-1) : entryOfRecord(typeOfKind(DragKind), DragIndex);
            if (!keep && e < 0)
                break;
            SaveUndo();
            int16_t part = -1;
            if (keep)
                ScaleSelection(a.x, a.y, sx, sy, -1);
            else
                MarkElementDeleted(e, part);
            break;
        }
        case -2:
        case -3: {
            frame.Visible = false;
            if (DragPoint < 0 || DragPoint > 3)
                break;
            float px = x, py = y;
            const PlanPoint a = DragPoints[size_t((DragPoint + 2) % 4)];
            const bool rule = DragKind == -2 ? !(shift & 1) : (shift & 1) != 0;
            if (rule)
                proportional(a, px, py, DragWidth, DragHeight);
            PlanPoint mn, mx;
            // The corners are measured afresh because the move has overwritten the dragged one in
            // DragPoints. The difference between the untouched corner and the pointer gives the
            // scale.
            const vb::Array<PlanPoint> c = boxCorners(DragKind, DragIndex, mn, mx);
            // The factors keep their sign here. With the fixed corner at x 100 and the dragged one
            // at 300, a release at 200 gives 0.5, and one at 0 gives -0.5, which turns the box
            // over.
            const PlanPoint cd = c[DragPoint];
            // A box without width or height keeps that axis.
            const float sx = DragWidth == 0 ? 1.0f : cd.x == a.x ? 0.0f : float((px - a.x) / (double(cd.x) - a.x));
            const float sy = DragHeight == 0 ? 1.0f : cd.y == a.y ? 0.0f : float((py - a.y) / (double(cd.y) - a.y));
            if (sx == 1.0f && sy == 1.0f)
                break;
            SaveUndo();
            if (tooSmall(sx) || tooSmall(sy)) {
                // The run is one entry long unless the handle belongs to a chain, where the lookup
                // widens it to the whole chain.
                int16_t first = int16_t(DragIndex), size = 1;
                if (DragKind == -3)
                    FindChainOfElement(int16_t(DragIndex), first, size);
                for (int16_t k = first; k < first + size; ++k) {
                    int16_t part = -1;
                    MarkElementDeleted(k, part);
                }
            } else if (DragKind == -2) {
                ScaleGroupOfElement(int16_t(DragIndex), a.x, a.y, sx, sy);
            } else {
                ScaleChainOfElement(int16_t(DragIndex), a.x, a.y, sx, sy);
            }
            break;
        }
        default: break;
        }
    } catch (const vb::RuntimeError&) {
        // A size beyond the coordinate range changes nothing.
    }
    // Reached after an error too, so the drag ends whatever happened. The handles are rebuilt
    // because the element under them may have moved, changed size or gone.
    DragHandle = -1;
    RemakeSelectMark();
    AllDraw();
}
