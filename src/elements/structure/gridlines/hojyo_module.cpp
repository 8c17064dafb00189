/*
 * Keeps the table of auxiliary and grid lines and does their editing, labelling, picking, snapping
 * and drawing. The lines sit in the shared array gHojyoLines, and two chains run through it: freed
 * slots from gHojyoFree, linked by Kind, and selected lines from gHojyoSelHead, linked by SelNext.
 * Storey decides who sees a line: -1 is a free slot, 0 belongs to every storey. Adding, deleting
 * or toggling lines renumbers the grid lines, which also puts them on storey 0. Walks along the
 * selection are bounded by the line count, so a damaged chain can't hang the program.
 */
#include "elements/structure/gridlines/hojyo_module.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/object_store.h"
#include "plan/polygons/edge_list.h"
#include "platform/draw/canvas.h"

namespace HojyoModule {

namespace {

// A line of zero length counts as both horizontal and vertical; callers that test horizontal first
// treat it as such.
bool isHorizontal(const HojyoLine& l) { return l.Y1 == l.Y2; }
bool isVertical(const HojyoLine& l) { return l.X1 == l.X2; }

int sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Takes a line off the selection chain (the chain is walked at most once).
void unlinkSelected(int16_t index)
{
    HojyoLine* l = FindHojyoLine(index);
    if (!l || !(l->Flags & kFlagSelected))
        return;
    int16_t prev = -1;
    int16_t cur = gHojyoSelHead;
    for (int32_t steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        HojyoLine* c = FindHojyoLine(cur);
        if (!c)
            break;
        // The head has no predecessor, so removing it moves gHojyoSelHead; any other line is
        // bridged by the one before it.
        if (cur == index) {
            if (prev == -1)
                gHojyoSelHead = c->SelNext;
            else
                gHojyoLines[prev].SelNext = c->SelNext;
            break;
        }
        prev = cur;
        cur = c->SelNext;
    }
    // Done even when the walk didn't meet the line, so flag and link are cleared in either case.
    l->Flags = int16_t(l->Flags & ~kFlagSelected);
    l->SelNext = -1;
}

} // namespace

// ---- table -------------------------------------------------------------------

int16_t AddHojyoLine(PlanPoint start, PlanPoint end, int16_t storey, int16_t kind)
{
    // A failed allocation returns -1 before the change stamp is touched, so the drawing doesn't
    // count as changed.
    const int16_t i = AllocHojyoLine();
    if (i < 0)
        return -1;
    CommonModule::BumpChangeStamp(kStamp);
    HojyoLine& l = gHojyoLines[i];
    l.X1 = start.x;
    l.Y1 = start.y;
    l.X2 = end.x;
    l.Y2 = end.y;
    l.Flags = kFlagInUse;
    l.Storey = storey;
    l.Kind = kind;
    l.Label.clear();
    l.SelNext = -1;
    // Only horizontal and vertical lines can be grid lines: a slanting one becomes kAuxLine
    // whatever kind was asked for. Renumbering also moves a new grid line to storey 0, so one
    // added on storey 2 appears on all storeys.
    if (isHorizontal(l))
        RenumberHojyoGridLines(storey, false);
    else if (isVertical(l))
        RenumberHojyoGridLines(storey, true);
    else
        l.Kind = kAuxLine;
    return i;
}

void DeleteHojyoLine(int16_t index)
{
    // A slot that is already free is left alone; freeing it twice would make the free chain point
    // back to itself.
    HojyoLine* l = FindHojyoLine(index);
    if (!l || l->Storey == -1)
        return;
    CommonModule::BumpChangeStamp(kStamp);
    unlinkSelected(index);
    // Storey and direction are read before the slot is given up, because the renumbering below
    // needs them.
    const int16_t storey = l->Storey;
    const bool horizontal = isHorizontal(*l), vertical = isVertical(*l);
    // Freed before the renumbering, so the line leaves no gap in the labels
    // whatever its free-list link reads like.
    l->Kind = gHojyoFree;
    // From here on HojyoLineMatches refuses the slot, so the renumbering passes over it.
    l->Storey = -1;
    if (horizontal)
        RenumberHojyoGridLines(storey, false);
    else if (vertical)
        RenumberHojyoGridLines(storey, true);
    gHojyoFree = index;
}

bool HojyoLineMatches(int16_t i, int16_t storey)
{
    // A line with Storey 0 matches any storey asked for, one with Storey 2 just storey 2, and a
    // free slot none, not even when -1 is asked for.
    const HojyoLine* l = FindHojyoLine(i);
    return l && l->Storey != -1 && (l->Storey == storey || l->Storey == 0);
}

// Sorts the first n entries, which are line indices, by X1. Lines with x of 300, 100 and 300 come
// out as 100, the later 300, the earlier 300.
void SortHojyoLinesLeftToRight(vb::Array<int16_t>& list, int16_t n)
{
    // Insertion before every earlier equal key: among equal x the later first.
    for (int16_t i = 1; i < n; ++i) {
        const int16_t v = list[i];
        const int32_t key = gHojyoLines[v].X1;
        int16_t j = i;
        while (j > 0 && gHojyoLines[list[j - 1]].X1 >= key) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = v;
    }
}

// Larger Y1 comes first, as y grows downwards: 0, 3000 and 1000 become 3000, 1000, 0. Among equal
// y the later line is first here as well.
void SortHojyoLinesBottomToTop(vb::Array<int16_t>& list, int16_t n)
{
    for (int16_t i = 1; i < n; ++i) {
        const int16_t v = list[i];
        const int32_t key = gHojyoLines[v].Y1;
        int16_t j = i;
        while (j > 0 && gHojyoLines[list[j - 1]].Y1 <= key) {
            list[j] = list[j - 1];
            --j;
        }
        list[j] = v;
    }
}

// Labels all grid lines of one direction afresh from their position. Vertical lines at x 0, 1820
// and 910, in table order, get 1, 3 and 2; horizontal ones get letters from the bottom up.
void RenumberHojyoGridLines(int16_t storey, bool vertical)
{
    vb::Array<int16_t> list;
    int16_t n = 0;
    // redim takes the highest index, not the count, so this makes room for every line in the
    // table.
    if (gHojyoCount > 0)
        list.redim(gHojyoCount - 1);
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        HojyoLine& l = gHojyoLines[i];
        if (l.Kind != kGridLine || !HojyoLineMatches(i, storey))
            continue;
        if (vertical ? !isVertical(l) : !isHorizontal(l))
            continue;
        // A side effect callers rely on: a grid line belongs to all storeys from its first
        // numbering on.
        l.Storey = 0;
        list[n++] = i;
    }
    if (vertical)
        SortHojyoLinesLeftToRight(list, n);
    else
        SortHojyoLinesBottomToTop(list, n);
    // The 27th horizontal line and those after it get an empty label, and DrawHojyoLines then
    // writes no text for them.
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int16_t k = 0; k < n; ++k) {
        HojyoLine& l = gHojyoLines[list[k]];
        if (vertical)
            l.Label = QString::number(k + 1);
        else
            l.Label = k < letters.size() ? QString(letters[k]) : QString();
    }
}

void ToggleHojyoGridLines(int16_t storey)
{
    // Changes each selected line to the other kind and leaves the selection as it is. A slanting
    // auxiliary line stays auxiliary.
    CommonModule::BumpChangeStamp(kStamp);
    for (int16_t cur = gHojyoSelHead, steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        HojyoLine* l = FindHojyoLine(cur);
        if (!l)
            break;
        if (l->Kind == kAuxLine) {
            if (isHorizontal(*l) || isVertical(*l))
                l->Kind = kGridLine;
        } else if (l->Kind == kGridLine) {
            l->Kind = kAuxLine;
            // A grid line sits on storey 0, so turning it back needs a storey of its own; from
            // then on it shows only there. The label is cleared here because the renumbering looks
            // at grid lines alone.
            l->Storey = storey;
            l->Label.clear();
        }
        cur = l->SelNext;
    }
    // Both directions are renumbered, since the selection may have held lines of either and each
    // change shifts the labels after it.
    RenumberHojyoGridLines(storey, false);
    RenumberHojyoGridLines(storey, true);
}

// ---- selection and editing ---------------------------------------------------

void ClearHojyoSelection()
{
    int16_t cur = gHojyoSelHead;
    for (int32_t steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        HojyoLine* l = FindHojyoLine(cur);
        if (!l)
            break;
        l->Flags = int16_t(l->Flags & ~kFlagSelected);
        // The link has to be read before it is reset, or the walk would end at the first line.
        cur = l->SelNext;
        l->SelNext = -1;
    }
    gHojyoSelHead = -1;
}

void SelectHojyoLine(int16_t index)
{
    // New lines go to the head of the chain, so the line selected last is the one
    // GetSelectedHojyoKind and OffsetSelectedHojyoLine use. A line already selected is refused, as
    // linking it again would close the chain into a loop.
    HojyoLine* l = FindHojyoLine(index);
    if (!l || (l->Flags & kFlagSelected))
        return;
    l->SelNext = gHojyoSelHead;
    l->Flags = int16_t(l->Flags | kFlagSelected);
    gHojyoSelHead = index;
}

void SelectHojyoLinesInRect(PlanPoint a, PlanPoint b, int16_t storey)
{
    // The corners may come in any order. Lines are added to the selection already there, and a
    // rectangle without width or height selects nothing.
    const int32_t x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    const int32_t y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    if (x0 == x1 || y0 == y1)
        return;
    // The lower bounds belong to the rectangle, the upper ones don't: from 0 to 1000, an end at 0
    // is inside and one at 1000 outside. Both ends of a line must be inside.
    const auto inside = [&](int32_t x, int32_t y) { return x0 <= x && x < x1 && y0 <= y && y < y1; };
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        if (!HojyoLineMatches(i, storey))
            continue;
        const HojyoLine& l = gHojyoLines[i];
        if (inside(l.X1, l.Y1) && inside(l.X2, l.Y2))
            SelectHojyoLine(i);
    }
}

bool IsHojyoLineSelected(int16_t index)
{
    const HojyoLine* l = FindHojyoLine(index);
    return l && (l->Flags & kFlagSelected);
}

bool HasHojyoSelection() { return gHojyoSelHead != -1; }

int16_t GetSelectedHojyoKind()
{
    // Speaks for the head of the chain only, even when the selection mixes kinds; without a line
    // there the answer is kAuxLine.
    const HojyoLine* l = FindHojyoLine(gHojyoSelHead);
    return l ? l->Kind : kAuxLine;
}

void DeleteSelectedHojyoLines()
{
    int16_t cur = gHojyoSelHead;
    for (int32_t steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        const HojyoLine* l = FindHojyoLine(cur);
        if (!l)
            break;
        // Must be read before the deletion, which takes the line off the chain and sets its link
        // to -1.
        const int16_t next = l->SelNext;
        DeleteHojyoLine(cur);
        cur = next;
    }
    gHojyoSelHead = -1;
}

bool OffsetSelectedHojyoLine(int16_t storey, float x, float y, float d, PlanPoint& start, PlanPoint& end)
{
    // Only computes the parallel line and adds nothing to the table. When the head of the
    // selection isn't on this storey, start and end stay as they were.
    if (gHojyoSelHead == -1 || !HojyoLineMatches(gHojyoSelHead, storey))
        return false;
    const HojyoLine& l = gHojyoLines[gHojyoSelHead];
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength({l.X1, l.Y1}, {l.X2, l.Y2}, u, len);
    // The sign tells on which side of the line x, y lies. For a line from 0,0 to 1000,0 and a
    // point at y 500, v is negative, d keeps its sign, and an offset of 200 gives 0,200 to
    // 1000,200. A point at y -500 turns the sign and gives y -200, so the copy falls on the
    // point's side.
    const double v = (double(x) * u.y - double(y) * u.x) * len + (double(l.Y1) * l.X2 - double(l.Y2) * l.X1);
    double dd = d;
    if (v >= 0)
        dd = -dd;
    start = {RoundToLong(l.X1 - dd * u.y), RoundToLong(l.Y1 + dd * u.x)};
    end = {RoundToLong(l.X1 + len * u.x - dd * u.y), RoundToLong(l.Y1 + len * u.y + dd * u.x)};
    return true;
}

void TransformHojyoLine(int16_t index, const double m[3][3])
{
    HojyoLine* l = FindHojyoLine(index);
    if (!l)
        return;
    CommonModule::BumpChangeStamp(kStamp);
    const auto map = [&](int32_t& x, int32_t& y) {
        // Both old values are kept, because the new y still needs the x from before. Points are
        // row vectors, so m[2] holds the shift: with 910 in m[2][0] and no rotation, 100,50
        // becomes 1010,50.
        const double ox = x, oy = y;
        x = RoundToLong(ox * m[0][0] + oy * m[1][0] + m[2][0]);
        y = RoundToLong(ox * m[0][1] + oy * m[1][1] + m[2][1]);
    };
    map(l->X1, l->Y1);
    map(l->X2, l->Y2);
}

void TransformSelectedHojyoLines(const double m[3][3])
{
    int16_t cur = gHojyoSelHead;
    for (int32_t steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        const HojyoLine* l = FindHojyoLine(cur);
        if (!l)
            break;
        TransformHojyoLine(cur, m);
        cur = l->SelNext;
    }
}

void GetHojyoExtents(int16_t storey, PlanPoint& mn, PlanPoint& mx)
{
    // The box is only ever widened, so the caller must set mn and mx beforehand, and a storey
    // without lines leaves them unchanged.
    const auto extend = [&](int32_t x, int32_t y) {
        if (x < mn.x)
            mn.x = x;
        if (x > mx.x)
            mx.x = x;
        if (y < mn.y)
            mn.y = y;
        if (y > mx.y)
            mx.y = y;
    };
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        if (!HojyoLineMatches(i, storey))
            continue;
        const HojyoLine& l = gHojyoLines[i];
        extend(l.X1, l.Y1);
        extend(l.X2, l.Y2);
    }
}

void AddHojyoLinesFromElements(int16_t storey)
{
    // Room lists have the storey's number. For any storey outside 1 to 3 the walk doesn't start
    // and no line is added.
    int32_t n = -1;
    if (storey >= 1 && storey <= 3)
        if (const DrawLink* head = Drawlinks.find(storey))
            n = head->First;
    GaisyuModule::InitEdgeList();
    // The step limit ends the walk if the Next links should run in a circle.
    for (std::size_t steps = 0; n >= 0 && n <= gDrawNodeMax && steps <= gDrawNode.size(); ++steps) {
        const DrawNode* d = gDrawNode.find(n);
        if (!d)
            break;
        // Selected is the only flag ignored here, so a room with another kind flag set is left
        // out.
        if ((d->Kind & ~KindFlag::Selected) == ObjKind::Room)
            GaisyuModule::AddPolygonEdges(std::span<const PlanPoint>(d->Points.data(), d->Points.size()),
                                          d->PointCount, 1);
        n = d->Next;
    }
    // Splitting comes first, so that walls shared over part of their length break into equal
    // pieces, which the duplicate step can then reduce to one line.
    GaisyuModule::SplitEdgesAtCrossings();
    GaisyuModule::RemoveShortEdges(3);
    GaisyuModule::RemoveDuplicateEdges(10);
    PlanPoint s, e;
    // Stops at the first line the table can't take; the edges still waiting are discarded by
    // FreeEdgeList.
    while (GaisyuModule::PopEdge(s, e))
        if (AddHojyoLine(s, e, storey, kAuxLine) < 0)
            break;
    GaisyuModule::FreeEdgeList();
}

// ---- picking and snapping ----------------------------------------------------

int16_t HitTestHojyoLine(PlanPoint p, int16_t storey)
{
    // Starts as the pick tolerance and shrinks to the distance of the best line so far. Between
    // equally near lines the one with the lower index wins.
    double d = gViewScaleX * 10.0;
    int16_t best = -1;
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        if (!HojyoLineMatches(i, storey))
            continue;
        const HojyoLine& l = gHojyoLines[i];
        bool beside;
        // The point must lie between the ends along the line's longer direction. For x from 0 to
        // 1000, a point at 300 gives signs 1 and -1 and passes; at 1200 both are -1 and the line
        // is skipped.
        if (std::llabs(int64_t(l.Y1) - l.Y2) < std::llabs(int64_t(l.X1) - l.X2))
            beside = sign(int64_t(l.X2) - p.x) != sign(int64_t(l.X1) - p.x);
        else
            beside = sign(int64_t(l.Y2) - p.y) != sign(int64_t(l.Y1) - p.y);
        if (!beside)
            continue;
        double a, b, c;
        CommonETCModule::LineEquation({l.X1, l.Y1}, {l.X2, l.Y2}, a, b, c);
        const double norm = std::sqrt(a * a + b * b);
        if (norm <= 0)
            continue;
        const double f = std::fabs(a * p.x + b * p.y + c) / norm;
        if (f < d) {
            d = f;
            best = i;
        }
    }
    return best;
}

bool SnapToHojyoLines(PlanPoint p, int16_t storey, int16_t r, PlanPoint& s, bool lines)
{
    // The snap radius in plan units: a view scale of 100 and r of 8 give 80. Candidates are lines
    // whose endless extension passes nearer than that, so the ends don't matter here.
    const double t0 = double(RoundToLong(gViewScaleX / 10.0 * r));
    std::vector<int16_t> cand;
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        if (!HojyoLineMatches(i, storey))
            continue;
        const HojyoLine& l = gHojyoLines[i];
        double dist;
        if (l.X1 == l.X2) {
            dist = std::fabs(double(p.x) - l.X1);
        } else if (l.Y1 == l.Y2) {
            dist = std::fabs(double(p.y) - l.Y1);
        } else {
            double a, b, c;
            CommonETCModule::LineEquation({l.X1, l.Y1}, {l.X2, l.Y2}, a, b, c);
            const double norm = std::sqrt(a * a + b * b);
            dist = std::fabs(a * p.x + b * p.y + c);
            if (norm > 0.0001)
                dist /= norm;
        }
        if (dist < t0)
            cand.push_back(i);
    }
    const auto sq = [&](PlanPoint q) {
        const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
        return dx * dx + dy * dy;
    };
    bool result = false;
    // Squared distances are compared, so the start value is the squared radius: with a radius of
    // 80 a crossing has to be closer than 6400. The nearest crossing of two candidates goes to s.
    double best = double(RoundToLong(t0 * t0));
    for (std::size_t i = 0; i < cand.size(); ++i) {
        const HojyoLine& a = gHojyoLines[cand[i]];
        for (std::size_t j = i + 1; j < cand.size(); ++j) {
            const HojyoLine& b = gHojyoLines[cand[j]];
            PlanPoint x;
            if (!CommonETCModule::IntersectLines({a.X1, a.Y1}, {a.X2, a.Y2}, {b.X1, b.Y1}, {b.X2, b.Y2}, x))
                continue;
            const double q = sq(x);
            if (q < best) {
                s = x;
                best = double(RoundToLong(q));
                result = true;
            }
        }
    }
    // A crossing in reach beats any single line, even one that passes closer to p.
    if (result || !lines)
        return result;
    if (cand.empty())
        return false;
    // From here s is read as well as written: the caller must pass in a starting point when lines
    // is true. A line is accepted only if its hit is nearer to p than that point, so with s equal
    // to p nothing is found.
    float e = float(RoundToLong(sq(s)));
    const auto probe = [&](PlanPoint from, PlanPoint to, bool horizontal) {
        for (int16_t i : cand) {
            const HojyoLine& l = gHojyoLines[i];
            PlanPoint x;
            if (!CommonETCModule::IntersectLines(from, to, {l.X1, l.Y1}, {l.X2, l.Y2}, x))
                continue;
            const double q = sq(x);
            if (q < e) {
                if (horizontal)
                    s.x = x.x;
                else
                    s.y = x.y;
                e = float(RoundToLong(q));
                result = true;
            }
        }
    };
    // The first probe runs level through s and may move s.x; the second runs upright through the s
    // so changed and may move s.y. Their order therefore affects the result. Each reaches 1000 to
    // either side.
    probe({s.x - 1000, s.y}, {s.x + 1000, s.y}, true);
    probe({s.x, s.y - 1000}, {s.x, s.y + 1000}, false);
    return result;
}

// ---- drawing -----------------------------------------------------------------

void DrawHojyoLines(platform::Canvas& canvas, int16_t storey, float textSize)
{
    // Dividing by the view scale ties the text to the zoom. If either value is 0, the canvas keeps
    // its font size.
    if (textSize != 0 && gViewScaleX != 0)
        canvas.Font().Size = double(textSize) / gViewScaleX * 10.0;
    canvas.setDrawMode(13);
    canvas.setDrawWidth(1);
    canvas.setForeColor(0x808080);
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        if (!HojyoLineMatches(i, storey))
            continue;
        const HojyoLine& l = gHojyoLines[i];
        canvas.setDrawStyle(l.Kind == kGridLine ? platform::vbDashDot : platform::vbDot);
        canvas.Line(l.X1, l.Y1, l.X2, l.Y2);
        if (l.Label.isEmpty())
            continue;
        const double w = canvas.TextWidth(l.Label), h = canvas.TextHeight(l.Label);
        const auto print = [&](double x, double y) {
            canvas.setCurrentX(x);
            canvas.setCurrentY(y);
            canvas.Print(l.Label);
        };
        if (l.X2 == l.X1) {
            // The sign makes the labels lie beyond both ends whichever way the line was drawn.
            // With Y1 at 0, Y2 at 5000 and a text height of 200 they are printed at -200 and 5200,
            // centred on the line by half the text width.
            const int m = sign(int64_t(l.Y2) - l.Y1);
            print(l.X1 - w / 2, l.Y1 - h * m);
            print(l.X1 - w / 2, l.Y2 + h * m);
        } else if (l.Y2 == l.Y1) {
            // The same along x, with the text width as the distance: ends at 0 and 5000 with a
            // width of 100 give -100 and 5100.
            const int m = sign(int64_t(l.X2) - l.X1);
            print(l.X1 - w * m, l.Y1 - h / 2);
            print(l.X2 + w * m, l.Y1 - h / 2);
        }
    }
    // Later drawing on this canvas would otherwise inherit the dotted style of the last line.
    canvas.setDrawStyle(platform::vbSolid);
    canvas.setDrawMode(13);
}

void DrawSelectedHojyoLines(platform::Canvas& canvas, int16_t storey)
{
    canvas.setForeColor(0x0000FF);
    canvas.setDrawMode(13);
    int16_t cur = gHojyoSelHead;
    for (int32_t steps = 0; cur != -1 && steps <= gHojyoCount; ++steps) {
        const HojyoLine* l = FindHojyoLine(cur);
        if (!l)
            break;
        // The selection may hold lines of other storeys; they stay selected but aren't drawn here.
        if (HojyoLineMatches(cur, storey)) {
            canvas.setDrawStyle(l->Kind == kGridLine ? platform::vbDashDot : platform::vbDot);
            canvas.Line(l->X1, l->Y1, l->X2, l->Y2);
        }
        cur = l->SelNext;
    }
}

} // namespace HojyoModule
