/*
 * Builds the upright outline of one side of a wall, its top following the roofs and upper rooms
 * over it, and finds roofs over a plan point. SplitWallSegment refills the global piece list by
 * cutting the side at the outline of the storey above; BuildWallSideProfile then gives each piece
 * its own top. The profile runs along the bottom from p to q and back along the top, so the pieces
 * have to lie in order from q to p. TraceWallSide takes the same path with the lowest roof
 * preferred.
 */
#include "model3d/builders/wall_profile.h"

#include <algorithm>
#include <cmath>

#include "model3d/builders/build_regions.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/wall_split.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kYaneList = 10;
// A point on a roof's outline (a roof-edge midpoint) counts as under it.
constexpr int16_t kGrowBy5 = -5;
// Bit in a room's Code that, when set, keeps the upper room's floor level from capping the wall
// below.
constexpr int16_t kNoWalls = 0x80;
constexpr double kTestSide = 85;
constexpr uint32_t kRed = 255, kGreen = 65280, kBlue = 16711680;

int16_t firstRoof()
{
    const DrawLink* head = Drawlinks.find(kYaneList);
    return head ? head->First : int16_t(-1);
}

// The first roof from node start on, of the storey (or a higher one with
// upper) whose outline moved by d holds p; -1 none.
int16_t roofAt(int32_t start, PlanPoint p, int16_t storey, int16_t d, bool upper)
{
    auto holds = [&](int16_t n) {
        const DrawNode& r = gDrawNode[n];
        const bool codeOk = upper ? r.Code >= storey : r.Code == storey;
        return codeOk && IsKindOf(r, ObjKind::YanePlane) && r.PointCount >= 3 &&
               Make3DModule::OutlineRegion(n, d).contains(p);
    };
    // A true result is taken as final, whatever found holds; otherwise the list is walked link by
    // link.
    int16_t found = -1;
    if (IsNodeIndex(start) && Make3DModule::RoofHoldingFrom(int16_t(start), p, storey, d, upper, found))
        return found;
    int32_t n = start;
    // The step limit ends the walk even if the Next links form a loop.
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        if (holds(int16_t(n)))
            return int16_t(n);
        n = gDrawNode[n].Next;
    }
    return -1;
}

// Visits the roofs of the storey whose grown outline holds p, in list order.
template <typename F>
void forRoofsAt(PlanPoint p, int16_t storey, F&& visit)
{
    int16_t r = roofAt(firstRoof(), p, storey, kGrowBy5, false);
    for (int32_t steps = 0; r != -1 && steps < int32_t(gDrawNode.size()); ++steps) {
        visit(r);
        // Resumes at the link after r, since a search starting at r would return r again.
        r = roofAt(gDrawNode[r].Next, p, storey, kGrowBy5, false);
    }
}

void put(vb::Array<TDVertex>& profile, int16_t& count, PlanPoint p, int32_t height)
{
    // ubound is the last valid index, so count may equal it. A full array doubles, to at least 8:
    // count 9 with ubound 8 grows it to 18.
    if (count > profile.ubound())
        profile.redimPreserve(std::max<int32_t>(2 * int32_t(count), 8));
    // Height is the middle coordinate; plan y becomes the third.
    profile[count] = {p.x, height, p.y};
    ++count;
}

// Drops the fraction towards zero (-3.7 gives -3) and clamps first, because converting an
// out-of-range double to int32_t is undefined.
int32_t truncated(double v) { return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX))); }

} // namespace

namespace Make3DModule {

// A roof without a record yields the storey's floor level alone.
int32_t EavesLineHeightAt(int16_t roof, PlanPoint p, int16_t storey)
{
    const YanePlaneRec* rec = IsNodeIndex(roof) ? gYaneRec.find(gDrawNode[roof].RecIndex) : nullptr;
    const int32_t base = CommonETCModule::GetFloorLevel(storey) + (rec ? rec->BaseHeight : 0);
    if (!rec)
        return base;
    return CommonETCModule::SignedDistanceFromLine(rec->EaveStart, rec->EaveEnd, p, base, rec->Pitch);
}

// Picks the lowest roof that is still at or above minHeight; equal heights keep the earlier one in
// the list. With heights 5000, 3000 and 4200 and a minimum of 3500, the 4200 roof wins.
int16_t FindYaneAbovePoint(PlanPoint p, int16_t storey, int32_t minHeight)
{
    if (storey <= 0)
        return -1;
    int16_t best = -1;
    int32_t bestHeight = 0;
    forRoofsAt(p, storey, [&](int16_t r) {
        const int32_t h = EavesLineHeightAt(r, p, storey);
        if (h >= minHeight && (best == -1 || h < bestHeight)) {
            best = r;
            bestHeight = h;
        }
    });
    return best;
}

// Takes the greatest height with no lower limit; a tie keeps the earlier roof.
int16_t FindHighestYaneAtPoint(PlanPoint p, int16_t storey)
{
    if (storey <= 0)
        return -1;
    int16_t best = -1;
    int32_t bestHeight = 0;
    forRoofsAt(p, storey, [&](int16_t r) {
        const int32_t h = EavesLineHeightAt(r, p, storey);
        if (best == -1 || h > bestHeight) {
            best = r;
            bestHeight = h;
        }
    });
    return best;
}

void TraceWallSide(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                   int16_t& count, int32_t unused, int32_t defaultTop, bool noRoof)
{
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawSegment(p.x, p.y, q.x, q.y, kGreen, canvas);
    SplitWallSegment(storey, p, q, bottom, profile, count, false, unused, defaultTop, noRoof);
}

void SplitWallSegment(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                      int16_t& count, bool highest, int32_t unused, int32_t defaultTop, bool noRoof)
{
    // Pieces are global, so those of the previous wall side have to go before the new split.
    ClearWallPieces();
    const int16_t above = storey < 3 ? Make3DModule::StoreyPerimeter(int16_t(storey + 1)) : int16_t(-1);
    // q is passed before p because the top edge is traced backwards, starting above the last
    // bottom point.
    SplitSegmentAtPerimeter(above, storey, q.x, q.y, p.x, p.y);
    BuildWallSideProfile(storey, p, q, bottom, profile, count, highest, unused, defaultTop, noRoof);
}

void BuildWallSideProfile(int16_t storey, PlanPoint p, PlanPoint q, int32_t bottom, vb::Array<TDVertex>& profile,
                          int16_t& count, bool highest, int32_t, int32_t defaultTop, bool noRoof)
{
    const int32_t level = CommonETCModule::GetFloorLevel(storey);
    const int32_t D = defaultTop == 0 ? level : defaultTop;
    count = 0;
    // Two bottom points plus at most two top points per piece fit without growing.
    if (profile.ubound() < 2 * int32_t(gWallPieceCount) + 2)
        profile.redim(2 * int32_t(gWallPieceCount) + 2);
    put(profile, count, p, bottom);
    put(profile, count, q, bottom);

    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y, L = std::hypot(dx, dy);
    // Offset at right angles to p-q: for p (0,0) and q (1000,0) it is (0,-85), so a single piece
    // is tested at (500,-85). A side of almost no length gets no offset.
    const double ox = L > 0.001 ? dy * kTestSide / L : 0, oy = L > 0.001 ? -dx * kTestSide / L : 0;

    // Test points under the storey above (its outline grown by 1.5 walls)
    // look for no roof.
    const int16_t perimeterAbove =
        storey < 3 ? Make3DModule::StoreyPerimeter(int16_t(storey + 1)) : int16_t(-1);
    const PlanRegion* cover = nullptr;
    // A negative distance grows the outline: gKabeAtuHalf 60 gives -90.
    if (IsNodeIndex(perimeterAbove))
        cover = &OutlineRegion(perimeterAbove, vb::CInt(-(3.0 * gKabeAtuHalf) / 2));

    platform::PictureBox* canvas = nullptr;
    for (int16_t k = 0; k < gWallPieceCount; ++k) {
        const PlanPoint S = gWallPieceStart[k], E = gWallPieceEnd[k];
        const PlanPoint T{truncated((double(S.x) + E.x) / 2 + ox), truncated((double(S.y) + E.y) / 2 + oy)};
        GaisyuModule::DebugDrawPoint(T.x, T.y, kBlue, canvas);
        GaisyuModule::DebugDrawSegment(S.x, S.y, E.x, E.y, kRed, canvas);

        int16_t roof = -1;
        if (!noRoof && !(cover && cover->contains(T))) {
            // The first hit has to belong to this storey. Only roofs later in the list are then
            // compared, and these may also belong to higher storeys; without a first hit none of
            // them is considered.
            roof = roofAt(firstRoof(), T, storey, 0, false);
            int16_t last = roof;
            double h = roof != -1 ? CommonETCModule::GetRoofHeightAt(T, roof) : 0;
            for (int32_t steps = 0; last != -1 && steps < int32_t(gDrawNode.size()); ++steps) {
                last = roofAt(gDrawNode[last].Next, T, storey, 0, true);
                if (last == -1)
                    break;
                const double hh = CommonETCModule::GetRoofHeightAt(T, last);
                if (highest ? hh > h : hh < h) {
                    roof = last;
                    h = hh;
                }
            }
        }
        int32_t topS = D, topE = D;
        if (roof != -1) {
            // The roof is chosen at T but measured at both ends, so a sloping roof gives a sloping
            // top edge.
            topS = CommonETCModule::GetRoofHeightAt(S, roof);
            topE = CommonETCModule::GetRoofHeightAt(E, roof);
            if (gNoTateguModel != 0) {
                const YanePlaneRec* r = gYaneRec.find(gDrawNode[roof].RecIndex);
                // Turns the roof thickness into a vertical one for the slope: pitch 0.75 gives a
                // factor of 1.25, so 200 becomes 250.
                const float thick = float(gYaneAtumi * std::sqrt((r ? r->Pitch * r->Pitch : 0) + 1));
                topS = vb::CLng(topS + double(thick));
                topE = vb::CLng(topE + double(thick));
            }
            // A higher storey's roof is cut to the level only when both ends exceed it; a piece
            // crossing the level keeps its slope.
            if (gDrawNode[roof].Code > storey && topS > level && topE > level)
                topS = topE = level;
        }
        if (storey < 3) {
            const int16_t up = Make3DModule::RoomHolding(T, int16_t(storey + 1));
            if (up != -1) {
                // Starts at the higher end, which caps nothing unless a branch below replaces it.
                int32_t Y = std::max(topS, topE);
                if (gNoTateguModel != 0) {
                    const RoomRec* r = gRoomRec.find(gDrawNode[up].RecIndex);
                    Y = level + (r ? r->FloorHeight : 0);
                } else {
                    const int16_t own = Make3DModule::RoomHolding(T, storey);
                    if (own != -1 && (gDrawNode[own].Code & kNoWalls) == 0)
                        Y = NaikanModule::GetRoomFloorLevel(up);
                }
                // Only ever lowers: tops 3200 and 2600 with Y 2900 become 2900 and 2600.
                topS = std::min(topS, Y);
                topE = std::min(topE, Y);
            }
        }
        // Adds a point at S only where the height jumps, making a vertical step. Pieces at 3000
        // then 2500 give a step; two at 3000 share the point already there.
        if (topS != profile[count - 1].Height)
            put(profile, count, S, topS);
        put(profile, count, E, topE);
    }
}

} // namespace Make3DModule
