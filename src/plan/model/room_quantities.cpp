/*
 * Works out a room's estimate quantities from the node table and the kind records.
 * UpdateRoomSheetData drives the work: it fills ceiling and floor areas, takes the gross wall area
 * from height and perimeter, then has FindFittingsInObject chain the fittings and passes that
 * chain to the two deduction functions. The chain lives in the nodes' own QueryLink fields, so a
 * new search overwrites the previous result. The ceiling step works through the shared edge list
 * gGaisyuEdges. GetExprConstant stands apart and turns stored texts into numbers for formulas.
 */
#include "plan/model/room_quantities.h"

#include <cmath>
#include <span>

#include "program/program_globals.h"
#include "plan/model/design_outline.h"
#include "plan/geometry/layer_codes.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/edge_list.h"
#include "plan/polygons/floorless.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/polygon_ops.h"
#include "platform/io/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace CommonVozurModule {
namespace {

// Trusts neither count alone: the smaller of PointCount and the array size is used, and a negative
// count gives an empty span. The span points into the node's own array, so it must not outlive a
// change to those points.
std::span<const PlanPoint> pointsOf(const DrawNode& d)
{
    const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    return {d.Points.data(), std::size_t(std::max(n, 0))};
}

// Walks a QueryLink chain, bounded by the table size.
template <typename F>
void forEachInChain(int16_t chain, F&& visit)
{
    int32_t n = chain;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        visit(int16_t(n));
        n = gDrawNode[n].QueryLink;
    }
}

} // namespace

// Fittings lie three lists above their object, so a room on list 2 is matched against list 5. The
// outline is offset by minus gKabeAtu[1], and a fitting belongs to the object when two
// neighbouring points of its outline both fall inside that region. Only lists 1-3 are accepted;
// anything else gives -1.
int16_t FindFittingsInObject(int16_t node, int16_t layer)
{
    if (!IsNodeIndex(node))
        return -1;
    const DrawNode& obj = gDrawNode[node];
    if (obj.List < 1 || obj.List > 3)
        return -1;
    const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(pointsOf(obj), int16_t(pointsOf(obj).size()),
                                                               int16_t(-gKabeAtu[1]));
    int16_t head = -1;
    ForEachOnList(int16_t(obj.List + 3), [&](int16_t f) {
        DrawNode& d = gDrawNode[f];
        if (!IsKindOf(d, ObjKind::Tategu) || d.PointCount <= 0 || d.Points.empty())
            return;
        if (layer != -1 && gNodeLayer.inRange(f) && gNodeLayer[f] != layer)
            return;
        const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
        // Starting from the last point makes the closing edge, last to first, count as a
        // neighbouring pair too.
        bool prevIn = rgn.contains(d.Points[n - 1]);
        for (int32_t i = 0; i < n; ++i) {
            const bool in = rgn.contains(d.Points[i]);
            if (in && prevIn) {
                // Each hit is put in front, so the chain runs in reverse draw-list order.
                // Returning at the first matching pair keeps a fitting from being linked twice,
                // which would make the chain loop.
                d.QueryLink = head;
                head = f;
                return;
            }
            prevIn = in;
        }
    });
    return head;
}

double GetKetujoMenseki()
{
    // The stored number is scaled by a million to reach mm²: a setting of "1.5" becomes 1,500,000.
    // With no setting the threshold is 0, so fittings of every size are deducted.
    const QString v = vb::GetSetting(QStringLiteral("Tamrix2"), QStringLiteral("TateguZokusei"),
                                     QStringLiteral("KetujoMenseki"));
    return v.isEmpty() ? 0.0 : vb::Val(v) * 1000000.0;
}

int32_t GetLowestRoomHeightAt(int16_t storey, int32_t x, int32_t y)
{
    // The storey height is both the starting value and the upper limit: it is returned when no
    // room contains the point or when the rooms there are not lower.
    int32_t lowest = CommonETCModule::GetStoreyHeight(storey);
    ForEachOnList(CommonETCModule::ClampStorey(storey), [&](int16_t r) {
        const DrawNode& d = gDrawNode[r];
        if (!IsKindOf(d, ObjKind::Room))
            return;
        const RoomRec* rec = gRoomRec.find(d.RecIndex);
        if (!rec)
            return;
        const auto pts = pointsOf(d);
        const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(pts.size()), -5);
        if (rgn.contains(x, y) && rec->WallHeight < lowest)
            lowest = rec->WallHeight;
    });
    return lowest;
}

// Adds two kinds of opening. A fitting counts with its full width times height once that reaches
// the threshold: with 1,500,000 set, 800 x 2000 = 1,600,000 counts and 600 x 2000 = 1,200,000 does
// not. A Kabe node counts only with LineType 1, as its length times the lowest room height found
// at its midpoint.
double GetDeductedWallArea(int16_t storey, int16_t chain)
{
    // The setting is read at the first fitting: most rooms have none.
    double threshold = 0;
    bool haveThreshold = false;
    double area = 0;
    forEachInChain(chain, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Tategu)) {
            if (const TateguRec* t = gTateguRec.find(d.RecIndex)) {
                if (!haveThreshold) {
                    threshold = GetKetujoMenseki();
                    haveThreshold = true;
                }
                const double a = double(t->Width) * t->Height;
                if (a >= threshold)
                    area += a;
            }
        } else if (IsKindOf(d, ObjKind::Kabe) && d.PointCount >= 2 && d.Points.inRange(1)) {
            const KabeRec* k = gKabeRec.find(d.RecIndex);
            if (!k || k->LineType != 1)
                return;
            const PlanPoint a = d.Points[0], b = d.Points[1];
            // The coordinates are widened before adding, since the sum of two large 32-bit values
            // could overflow before the halving.
            const int32_t mx = int32_t((int64_t(a.x) + b.x) / 2), my = int32_t((int64_t(a.y) + b.y) / 2);
            // In 64 bits: a long open wall overflows a 32-bit product.
            area += double(int64_t(CommonModule::Distance(a, b)) * GetLowestRoomHeightAt(storey, mx, my));
        }
    });
    return area;
}

// Unlike the area, this ignores the size threshold. Type codes 4 to 10 count at any height and
// other fittings from a height of 1800, so a type 2 fitting 1200 high adds nothing. A Kabe node
// must also have Code 0 here, which GetDeductedWallArea does not ask for.
double GetDeductedLength(int16_t chain)
{
    double len = 0;
    forEachInChain(chain, [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Tategu)) {
            if (const TateguRec* t = gTateguRec.find(d.RecIndex))
                if ((t->TypeCode >= 4 && t->TypeCode <= 10) || t->Height >= 1800)
                    len += t->Width;
        } else if (IsKindOf(d, ObjKind::Kabe) && d.Code == 0 && d.PointCount >= 2 && d.Points.inRange(1)) {
            const KabeRec* k = gKabeRec.find(d.RecIndex);
            if (k && k->LineType == 1)
                len += CommonModule::Distance(d.Points[0], d.Points[1]);
        }
    });
    return len;
}

// Here storey is the list of the rooms above, so the caller passes its own storey plus one; a room
// on list 3 therefore gets 0. For each upper room of type 2 or 3 the overlap is the area less what
// remains after subtracting that room: 20,000,000 with 15,000,000 left adds 5,000,000.
double GetCeilingAreaUnderUpperRooms(int16_t storey, double area, const PointArray& pts, int16_t n)
{
    if (storey < 1 || storey > 3)
        return 0;
    const std::span<const PlanPoint> poly(pts.data(), std::size_t(std::clamp<int32_t>(n, 0, int32_t(pts.size()))));
    double result = 0;
    ForEachOnList(storey, [&](int16_t r) {
        const DrawNode& d = gDrawNode[r];
        if (!IsKindOf(d, ObjKind::Room))
            return;
        const int16_t type = int16_t(d.Code & 0xF);
        if (type != 2 && type != 3)
            return;
        const auto other = pointsOf(d);
        GaisyuModule::SubtractPolygonEdges(poly, int16_t(poly.size()), other, int16_t(other.size()));
        double remainder = 0;
        vb::Array<PlanPoint> p;
        // The subtraction can leave several separate pieces. Each pass chains one of them out of
        // the edges above the frame start, until none are left.
        while (gGaisyuEdges.count > gGaisyuEdges.frameStart()) {
            const int16_t before = gGaisyuEdges.count;
            int16_t m = 0;
            GaisyuModule::ChainEdgesToPolygon(p, m);
            // Fewer than three points enclose nothing. The absolute value makes the result
            // independent of the direction in which a piece was chained.
            if (m > 2)
                remainder += std::fabs(CommonETCModule::PolygonArea2(p, m) / 2);
            if (gGaisyuEdges.count >= before)
                break;   // nothing chained: stop rather than loop
        }
        result += area - remainder;
        // Done inside the loop, because the next room's subtraction uses the same shared edge
        // list.
        GaisyuModule::FreeEdgeList();
    });
    return result;
}

// Brings one room's record up to date; a node that is not a visible room, or has no record, is
// left alone. The chain built for the walls has to be read by both deduction functions before
// another search reuses the links.
void UpdateRoomSheetData(int16_t node)
{
    if (!IsNodeIndex(node) || !IsKindOf(gDrawNode[node], ObjKind::Room))
        return;
    const DrawNode& d = gDrawNode[node];
    RoomRec* rec = gRoomRec.find(d.RecIndex);
    if (!rec)
        return;
    const int16_t s = d.List >= 1 && d.List <= 3 ? d.List : int16_t(0);
    // A room gets the lines of its room sheet once. Without the estimate
    // database the flag stays 0 and the rows come at a later update.
    if (rec->EstimateFlag == 0) {
        try {
            TextModule::InsertRoomSheet(node, rec->SheetId);
            rec->EstimateFlag = -1;
            CommonModule::BumpChangeStamp(StampTag::Room);
        } catch (const vb::RuntimeError&) {
        }
    }
    // Flag 0x100 means no ceiling area, which also skips the costly comparison with the rooms
    // above.
    const float ceiling = (rec->Flags & 0x100) ? 0.0f : float(rec->Area);
    rec->CeilingArea = ceiling;
    rec->AreaUnderUpper =
        ceiling > 0 ? float(GetCeilingAreaUnderUpperRooms(int16_t(s + 1), ceiling, d.Points, d.PointCount)) : 0.0f;
    rec = gRoomRec.find(d.RecIndex);
    // No floor where the model opens it (a stairwell above the ground
    // storey): the stair is priced by its own sheet.
    const int16_t* layer = gNodeLayer.find(node);
    // Flag 0x200 removes the floor only on lists 2 and 3; on list 1 the decision rests with
    // RoomHasFloor alone.
    const bool floorless = ((rec->Flags & 0x200) && s > 1) ||
                           !CommonVozurModule::RoomHasFloor(rec->Flags, s, layer ? *layer : int16_t(0));
    rec->FloorArea = floorless ? 0.0f : float(rec->Area);
    if (rec->Flags & 0x80) {
        rec->WallArea = 0;
        return;
    }
    // This is the gross area: a height of 2400 and a perimeter of 14,400 give 34,560,000. The
    // deductions are stored beside it and not subtracted here.
    rec->WallArea = float(double(rec->WallHeight) * rec->Perimeter);
    const int16_t chain = FindFittingsInObject(node, -1);
    const double deducted = GetDeductedWallArea(s, chain);
    const double length = GetDeductedLength(chain);
    // Fetched again after the calls, so the results are not written through a pointer obtained
    // before them.
    rec = gRoomRec.find(gDrawNode[node].RecIndex);
    rec->DeductedArea = float(deducted);
    rec->DeductedLength = float(length);
}

// The numbering is fixed by the formulas and does not follow the text positions: index 6 reads
// Text[10], but index 7 reads Text[13]. Indexes 3 and 10 come from the area summary, where a
// missing entry counts 0, as does an index outside 0-10.
double GetExprConstant(int16_t index)
{
    // An empty text counts 0; any other text that is no number is the
    // caller's error 13, as the evaluator reports it.
    auto number = [](const QString& t) { return t.trimmed().isEmpty() ? 0.0 : vb::CDbl(t); };
    auto text = [&](int i) { return number(gGaiyou.Text[std::size_t(i)]); };
    auto summary = [&](int i) { return gAreaTexts.inRange(i) ? number(gAreaTexts[i]) : 0.0; };
    switch (index) {
    case 0: return text(5);
    case 1: return text(6);
    case 2: return text(7);
    case 3: return summary(0);
    case 4: return text(8);
    case 5: return text(9);
    case 6: return text(10);
    case 7: return text(13);
    case 8: return text(14);
    case 9:
        return number(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"),
                                     QStringLiteral("3.306")));
    case 10: return summary(1);
    default: return 0;
    }
}

} // namespace CommonVozurModule
