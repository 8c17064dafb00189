/*
 * Turns the stairs in the storeys' object lists into model faces. MakeKaidan3D walks each storey,
 * decides whether a stair lies inside the house and passes its bottom part to MakeKaidanElement3D,
 * which gathers the linked parts, orders them from bottom to top and divides the climb into equal
 * risers. Each part is then built as a straight flight or a turn, starting from the level the part
 * below reached, with walls, boards and rails left to the stair pieces. The inside flag, room
 * texture set, wall texture and rail serial travel in shared globals, so they must be set before
 * the calls that read them.
 */
#include "model3d/builders/stairs_3d.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "elements/structure/stairs/kaidan_module.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/stair_pieces_3d.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "plan/polygons/regions.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace KaidanModule {

namespace {

constexpr int16_t kMarkStair = 28;
constexpr int16_t kSlotStairs = 23, kSlotOuterWall = 3;

int32_t toLong(double v) { return int32_t(std::clamp<double>(vb::RoundEven(v), INT32_MIN, INT32_MAX)); }
// Callers add in int64_t and clamp here, so extreme heights stop at the int32 limits where an
// int32 sum would overflow.
int32_t sat(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

// Null for a node off the table, a negative RecIndex or an index past the records, so callers must
// test the result.
const KaidanRec* recordOf(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    return d && d->RecIndex >= 0 ? gKaidanRec.find(d->RecIndex) : nullptr;
}

// Clamps the stored count to the points really held, a negative count giving an empty span. The
// span points into the node, so it must not outlive a change to the node's points.
std::span<const PlanPoint> pointsOf(const DrawNode& n)
{
    const int32_t count = std::clamp<int32_t>(n.PointCount, 0, int32_t(n.Points.size()));
    return {n.Points.data(), std::size_t(count)};
}

PlanPoint roundedMid(PlanPoint a, PlanPoint b)
{
    // Adding as doubles avoids int32 overflow; an exact half goes to the even number, so 0 and 5
    // give 2.
    return {toLong((double(a.x) + b.x) / 2), toLong((double(a.y) + b.y) / 2)};
}

PlanPoint planOf(const TDVertex& v) { return {v.X, v.Y}; }

// Clears the stair marks of a storey's list however the walk ends.
struct MarkBitsGuard {
    int16_t list;
    // Also cleared on entry, because a mark left from earlier would make the walk pass over that
    // stair.
    explicit MarkBitsGuard(int16_t l) : list(l) { CommonModule::ClearMarkBits(list); }
    ~MarkBitsGuard() { CommonModule::ClearMarkBits(list); }
    // A copy would clear the marks when it died, perhaps in mid-walk, and stairs already built
    // would be built again.
    MarkBitsGuard(const MarkBitsGuard&) = delete;
    MarkBitsGuard& operator=(const MarkBitsGuard&) = delete;
};

int16_t registerTexture(const QString& name) { return TDModule::RegisterTextureMap(name, QString(), 0); }

QString tableName(const vb::Array<QString>& table, int32_t i)
{
    const QString* s = table.find(i);
    return s ? *s : QString();
}

// What one stair shares while its parts are built.
struct Stair {
    int16_t storey = 0;
    int16_t stairTex = 0, wallTex = 0;
    bool inside = false;
    // Read from the bottom part's flags and applied to the whole stair.
    bool lowLeft = false, lowRight = false;
    PlanRegion sides;
    float riser = 0;
    // Height the current part starts from; its k-th step lies at level + k * riser.
    int32_t level = 0;
    int32_t half = 0;
};

// One part: its frame (origin P0, u toward P1, v to the climber's right).
struct Part {
    int16_t node = 0;
    PlanPoint p0{}, p1{};
    double d = 0, ex = 0, ey = 0;
    // n is at least 1 even for a part without steps, so the length can be divided by it.
    int32_t n = 1, w = 0, rise = 0;
    int16_t construction = 0;
    bool railLeft = false, railRight = false, top = false;
    int32_t nextRiseFactor = 0;
    float going = 0;
    TDVertex at(double u, double h, double v) const
    {
        return {toLong(u * ex - v * ey + p0.x), toLong(h), toLong(u * ey + v * ex + p0.y)};
    }
};

// Takes three or four corners in order round the face and keys it under the current mark owner,
// which must be set beforehand.
void face(std::initializer_list<TDVertex> corners, int16_t texture)
{
    vb::Array<TDVertex> p(int32_t(corners.size()) - 1);
    int32_t i = 0;
    for (const TDVertex& c : corners)
        p[i++] = c;
    const int32_t f = corners.size() == 3 ? TDModule::AddTriangleFace(p, 0, 1, 2, texture)
                                          : TDModule::AddQuadFace(p, 0, 1, 2, 3, texture, 0);
    TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), kMarkStair, Make3DModule::NextMarkSerial(), f);
}

// The free-side test: inside stairs keep walls off the outer walls, outside
// stairs off the house.
bool isFree(const Stair& st, const TDVertex& a, const TDVertex& b)
{
    // The edge's midpoint decides for its whole length.
    const bool in = st.sides.contains(roundedMid(planOf(a), planOf(b)));
    return st.inside ? in : !in;
}

void rail(const Part& part, TDVertex a, TDVertex b, int32_t offset, int32_t endRaise, bool debug)
{
    vb::Array<TDVertex> line(1);
    line[0] = a;
    line[1] = b;
    // The offset parameter is int16_t, so a larger value is clamped; a plain conversion could turn
    // it negative and send the rail to the other side.
    OffsetTesuriLine(line, 2, int16_t(std::clamp<int32_t>(offset, INT16_MIN, INT16_MAX)), 1200);
    line[1].Height = sat(int64_t(line[1].Height) + endRaise);
    if (debug && gDebug != 0) {
        platform::PictureBox* canvas = GaisyuModule::DebugPlanCanvas();
        GaisyuModule::DebugDrawSegment(line[0].X, line[0].Y, line[1].X, line[1].Y, 0xFF0000, canvas);
    }
    PlaceTesuriModel(line[0], line[1], part.node);
}

void sideWall(const Part& part, TDVertex a, TDVertex b, bool startCap, bool endCap, bool startExtend,
              bool endExtend, int32_t hs, int32_t he, bool lowOnly, int16_t construction)
{
    MakeKaidanKabe3D(a, b, startCap, endCap, startExtend, endExtend, hs, he, lowOnly, construction, part.n,
                     part.going);
}

void buildStraight(const Stair& st, const Part& p)
{
    if (p.d <= 1)
        return;
    const float L = float(st.level), R = st.riser;
    const double w = p.w;
    for (int32_t i = 0; i < p.n; ++i) {
        // Each tread runs 30 past the next riser: with a going of 250 the first spans 0 to 280 and
        // the second 250 to 530.
        const double a = float(i) * p.going, b = double(float(i + 1) * p.going) + 30;
        const double h0 = L + float(i) * R, h1 = L + float(i + 1) * R;
        const TDVertex V0 = p.at(a, h0, 0), V1 = p.at(a, h0, w), V2 = p.at(a, h1, w), V3 = p.at(a, h1, 0);
        const TDVertex V4 = p.at(b, h1, w), V5 = p.at(b, h1, 0);
        face({V0, V1, V2, V3}, st.stairTex);
        face({V3, V2, V4, V5}, st.stairTex);
    }
    const double du = vb::RoundEven(p.d);
    const double base = double(st.level) - 200;
    // Upright strip closing the far end, one riser high from the underside. With level 0, rise
    // 2600 and riser 200 it spans 2400 to 2600, the height of the last tread.
    const double e0 = base + p.rise, e1 = base + double(float(p.rise) + R);
    const TDVertex E0 = p.at(CommonModule::Distance(p.p0, p.p1), e0, 0), E1 = p.at(du, e0, w);
    const TDVertex E2 = p.at(du, e1, w), E3 = p.at(du, e1, 0);
    face({E3, E2, E1, E0}, st.wallTex);

    const TDVertex S0 = p.at(0, base, 0), S1 = p.at(0, base, w), S2 = p.at(p.d, base + p.rise, w),
                   S3 = p.at(p.d, base + p.rise, 0);
    // Construction 2 is the open stair: no underside, and boards under the treads in place of side
    // walls.
    if (p.construction != 2)
        face({S3, S2, S1, S0}, st.wallTex);

    const bool leftFree = isFree(st, S0, S3), rightFree = isFree(st, S1, S2);
    if (p.construction == 2) {
        // The signs differ because positive means right of the line: 60 from the left edge and -60
        // from the right both lead inward.
        MakeKaidanKeta3D(S0, S3, 60, st.stairTex);
        MakeKaidanKeta3D(S1, S2, -60, st.stairTex);
    } else if (p.construction == 1) {
        // The stepped boards carry the stair's shape, so they are built on both sides without the
        // free-side test. The plain walls below stand on free sides alone.
        sideWall(p, S0, S3, true, false, false, false, 1200, 1200, st.lowLeft, 1);
        sideWall(p, S1, S2, true, false, false, false, 1200, 1200, st.lowRight, 1);
    } else {
        // 1200 counts from the lowered line, so the wall's top is 1000 above the stair; on a low
        // side the 400 band that is kept ends 200 above it.
        if (leftFree)
            sideWall(p, S0, S3, true, false, false, false, 1200, 1200, st.lowLeft, p.construction);
        if (rightFree)
            sideWall(p, S1, S2, true, false, false, false, 1200, 1200, st.lowRight, p.construction);
    }
    // Moves each rail inward from its edge; the right one needs the minus sign for that.
    const int32_t railOffset = st.half + 50;
    if (p.railLeft)
        rail(p, S0, S3, railOffset, 0, false);
    if (p.railRight)
        rail(p, S1, S2, -railOffset, 0, false);

    const int16_t shape = int16_t(gDrawNode[p.node].Code & 0xF);
    if (shape == StraightEntrance && p.construction == 0) {
        // Drop of the slope over the short piece of wall in front of the first step. A rise of
        // 2600 over 3250 with half 60 gives 0.8 * 60 = 48. A low wall carries the slope on; a full
        // one runs level.
        const double drop = double(p.rise) / p.d * st.half;
        if (leftFree) {
            const TDVertex X = p.at(-st.half, base - (st.lowLeft ? drop : 0), 0);
            sideWall(p, X, S0, true, false, false, false, 1200, 1200, st.lowLeft, 0);
        }
        if (rightFree) {
            const TDVertex X = p.at(-st.half, base - (st.lowRight ? drop : 0), w);
            sideWall(p, X, S1, true, false, false, false, 1200, 1200, st.lowRight, 0);
        }
    }
}

// In a turn the climber comes in over the edge v = 0 and walks toward +v, so u = w is on the left
// and u = 0 on the right. A left turn leaves over u = w and has its outer sides at u = 0 and v =
// d; a right turn mirrors this.
void buildTurn(const Stair& st, const Part& p, bool left)
{
    if (p.d <= 1)
        return;
    const float L = float(st.level), R = st.riser;
    const double w = p.w, d = p.d;
    // Level k risers above the part's start; lv(1) is the flat square that the further steps stand
    // on.
    auto lv = [&](int k) { return double(L + float(k) * R); };
    const TDVertex T0 = p.at(w, L, 0), T1 = p.at(0, L, 0), T2 = p.at(0, lv(1), 0), T3 = p.at(w, lv(1), 0);
    const TDVertex T4 = p.at(0, lv(1), d), T5 = p.at(w, lv(1), d);
    face({T0, T1, T2, T3}, st.stairTex);
    face({T3, T2, T4, T5}, st.stairTex);

    const double base = double(st.level) - 200;
    const TDVertex U0 = p.at(w, base, 0), U1 = p.at(0, base, 0), U2 = p.at(0, base, d), U3 = p.at(w, base, d);
    face({U0, U3, U2, U1}, st.wallTex);

    // The step between the flat square and the flight leaving it.
    if (left)
        sideWall(p, U3, U0, true, true, true, true, p.rise, p.rise, st.lowLeft, 0);
    else
        sideWall(p, U1, U2, true, true, true, true, p.rise, p.rise, st.lowLeft, 0);

    // The wall and rail along the far edge climb with the turn. For riser 200 and factor 3 this is
    // 600, so the wall goes from 1200 to 1800; factor 0 keeps both level.
    const int32_t farRise = toLong(double(st.riser * float(p.nextRiseFactor)));
    const int32_t farTop = sat(int64_t(1200) + farRise);
    const int32_t railOffset = st.half + 50;
    if (left) {
        const bool sideFree = isFree(st, U1, U2), farFree = isFree(st, U2, U3);
        // This wall is lengthened at its far end to fill the corner with the wall along v = d,
        // which therefore needs no extension or cap.
        if (sideFree)
            sideWall(p, U1, U2, false, true, false, true, 1200, 1200, st.lowRight, 0);
        if (farFree)
            sideWall(p, U2, U3, false, false, false, false, 1200, farTop, st.lowRight, 0);
        if (p.railRight) {
            rail(p, U1, U2, -railOffset, 0, true);
            rail(p, U2, U3, -railOffset, farRise, true);
        }
    } else {
        const bool sideFree = isFree(st, U0, U3), farFree = isFree(st, U2, U3);
        if (sideFree)
            sideWall(p, U0, U3, false, true, false, true, 1200, 1200, st.lowLeft, 0);
        if (farFree)
            sideWall(p, U3, U2, false, false, false, false, 1200, farTop, st.lowLeft, 0);
        if (p.railLeft) {
            rail(p, U0, U3, railOffset, 0, true);
            rail(p, U3, U2, railOffset, farRise, true);
        }
    }

    const double d2 = float(d) / 2.0f, w2 = float(w) / 2.0f;
    // Steps above the flat square fan out from the inner corner, (w, 0) in a left turn and (0, 0)
    // in a right one. Other step counts add nothing here.
    if (p.n == 2 || p.n == 3) {
        if (left && p.n == 2) {
            // Two steps: one riser along the diagonal, and a triangular tread covering the half
            // beyond it.
            face({p.at(w, lv(1), 0), p.at(0, lv(1), d), p.at(0, lv(2), d), p.at(w, lv(2), 0)}, st.stairTex);
            face({p.at(0, lv(2), d), p.at(w, lv(2), d), p.at(w, lv(2), 0)}, st.stairTex);
        } else if (left) {
            // Three steps: the second riser runs from the inner corner to the middle of the outer
            // side, the third to the middle of the far side, each with its tread beyond.
            face({p.at(w, lv(1), 0), p.at(0, lv(1), d2), p.at(0, lv(2), d2), p.at(w, lv(2), 0)}, st.stairTex);
            face({p.at(0, lv(2), d2), p.at(0, lv(2), d), p.at(w, lv(2), d), p.at(w, lv(2), 0)}, st.stairTex);
            face({p.at(w, lv(2), 0), p.at(d2, lv(2), w), p.at(d2, lv(3), w), p.at(w, lv(3), 0)}, st.stairTex);
            face({p.at(d2, lv(3), w), p.at(w, lv(3), w), p.at(w, lv(3), 0)}, st.stairTex);
        } else if (p.n == 2) {
            face({p.at(w, lv(1), d), p.at(0, lv(1), 0), p.at(0, lv(2), 0), p.at(w, lv(2), d)}, st.stairTex);
            face({p.at(0, lv(2), 0), p.at(0, lv(2), d), p.at(w, lv(2), d)}, st.stairTex);
        } else {
            face({p.at(w, lv(1), d2), p.at(0, lv(1), 0), p.at(0, lv(2), 0), p.at(w, lv(2), d2)}, st.stairTex);
            face({p.at(0, lv(2), 0), p.at(0, lv(2), d), p.at(w, lv(2), d), p.at(w, lv(2), d2)}, st.stairTex);
            face({p.at(w2, lv(2), w), p.at(0, lv(2), 0), p.at(0, lv(3), 0), p.at(w2, lv(3), w)}, st.stairTex);
            face({p.at(0, lv(3), 0), p.at(0, lv(3), w), p.at(w2, lv(3), w)}, st.stairTex);
        }
    }

    // On the topmost part no flight follows to supply the last riser, so it is added at the exit.
    // For one step at level 2200 and riser 200 it spans 2400 to 2600, the stair's top level.
    if (p.top && p.n >= 1 && p.n <= 3) {
        const double u = left ? w - (st.half + 1) : st.half + 1;
        const double lo = lv(p.n == 3 && left ? 2 : 1), hi = lv(p.n + 1);
        const TDVertex F0 = p.at(u, lo, st.half), F1 = p.at(u, lo, w), F2 = p.at(u, hi, st.half),
                       F3 = p.at(u, hi, w);
        if (left)
            face({F0, F1, F3, F2}, st.stairTex);
        else
            face({F1, F0, F2, F3}, st.stairTex);
    }
}

// Finds the level the stair climbs to: a height stored in the record comes first, then the
// storey's own table entries for inside stairs, then the floor above.
int32_t topLevel(int16_t storey, int16_t bottomNode, const KaidanRec& rec, bool inside, int32_t bottom)
{
    const int16_t above = int16_t(storey + 1);
    const int32_t outside = sat(int64_t(CommonETCModule::GetStoreyBaseLevel(above)) +
                                FileIOModule::GetStoreyTableValue(above, 0));
    // A stored height counts from the bottom for inside stairs but is a level in itself for
    // outside ones: with bottom 500, a value of 900 gives 1400 inside and 900 outside.
    if (rec.EndHeight != 0)
        return inside ? sat(int64_t(bottom) + rec.EndHeight) : rec.EndHeight;
    if (!inside || FileIOModule::IsStoreyTableSet(storey, -1) == 0)
        return outside;
    const int16_t layer = layerOf(bottomNode);
    const int32_t entry1 = FileIOModule::GetStoreyTableValue(storey, 1);
    // Layer 0 with a zero entry falls through to the level of the storey above, as do layers other
    // than 0 and 2.
    if (layer == 0 && entry1 != 0)
        return sat(int64_t(CommonETCModule::GetStoreyBaseLevel(storey)) + entry1);
    if (layer == 2)
        return CommonETCModule::GetStoreyBaseLevel(storey);
    return outside;
}

} // namespace

// Needs gKaidanInside, and for inside stairs gKaidanRoomTexSet, set by the caller. Without a
// bottom record, a storey perimeter or a closed ring it adds no faces.
void MakeKaidanElement3D(int16_t head, int16_t storey)
{
    if (head == -1 || !IsNodeIndex(head))
        return;
    const KaidanRec* bottomRec = recordOf(head);
    if (!bottomRec)
        return;
    Stair st;
    st.storey = storey;
    st.lowLeft = (bottomRec->Flags & LowSideLeft) != 0;
    st.lowRight = (bottomRec->Flags & LowSideRight) != 0;
    st.half = gKabeAtu[1];
    st.inside = gKaidanInside != 0;
    const int16_t per = GaisyuModule::FindStoreyPerimeter(storey);
    const DrawNode* perimeter = per >= 0 ? gDrawNode.find(per) : nullptr;
    if (!perimeter)
        return;
    {
        const auto pts = pointsOf(*perimeter);
        st.sides = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(pts.size()),
                                                        st.inside ? gKabeAtu[1] : int16_t(-90));
    }
    if (st.inside) {
        // A set number outside 0 to 6 falls back to set 0, which keeps the table index in range.
        const int16_t set = gKaidanRoomTexSet >= 0 && gKaidanRoomTexSet <= 6 ? gKaidanRoomTexSet : int16_t(0);
        st.stairTex = registerTexture(tableName(gNaikanEtcTex, 1));
        st.wallTex = registerTexture(gNaikanTexSets[std::size_t(set)][1]);
    } else {
        st.stairTex = registerTexture(tableName(gTextureTable, kSlotStairs));
        st.wallTex = registerTexture(tableName(gTextureTable, kSlotOuterWall));
    }
    // The piece builders read the wall texture from this global, so it must be in place before the
    // first part is built.
    gKaidanWallTex = st.wallTex;
    Make3DModule::SetMarkOwner(head, 0);

    // The ring from the bottom part back to it; an open ring builds nothing.
    std::vector<int16_t> ring;
    int32_t totalSteps = 0;
    bool closed = false;
    int32_t n = head;
    // The step limit ends the walk when the links loop without coming back to head.
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        DrawNode& d = gDrawNode[n];
        if (!IsKindOf(d, ObjKind::Kaidan))
            break;
        // Marks each part on the way, even if the ring turns out open, so the storey walk does not
        // start on the same stair again from another part.
        d.Kind = int16_t(d.Kind | KindFlag::Mark1);
        const KaidanRec* rec = recordOf(int16_t(n));
        const bool moves = d.Points.inRange(1) && !CommonModule::PointsEqual(d.Points[0], d.Points[1]);
        // Parts whose first two points coincide have no length to build on, so their steps take no
        // share of the climb.
        if (rec && moves)
            totalSteps += std::max<int32_t>(rec->Steps, 0);
        ring.push_back(int16_t(n));
        if (d.GroupNext == head) {
            closed = true;
            break;
        }
        n = d.GroupNext;
    }
    if (!closed)
        return;
    std::vector<int16_t> order(ring.size());
    order[0] = ring[0];
    // GroupNext leads from the bottom part to the topmost and then downward, so all but the head
    // are reversed: ring 5, 9, 8, 7 becomes 5, 7, 8, 9.
    for (std::size_t i = 1; i < ring.size(); ++i)
        order[ring.size() - i] = ring[i];

    if (bottomRec->StartHeight == -1 && bottomRec->EndHeight == -1)
        return;
    const int32_t bottom = GetKaidanBottomLevel(storey, head);
    const int32_t top = topLevel(storey, head, *bottomRec, st.inside, bottom);
    // One riser more than the counted steps, for the last rise from the top tread to the floor: 0
    // to 2800 with 13 steps gives 2800 / 14 = 200.
    st.riser = float(double(top) - bottom) / float(totalSteps + 1);
    st.level = bottom;

    for (std::size_t k = 0; k < order.size(); ++k) {
        const int16_t node = order[k];
        // Rails are keyed under the part, so their serials start afresh with each part and not
        // with each rail.
        gTesuriSerial = 0;
        Make3DModule::SetMarkOwner(node, 0);
        const KaidanRec* rec = recordOf(node);
        const DrawNode& d = gDrawNode[node];
        const int32_t steps = rec ? std::max<int32_t>(rec->Steps, 0) : 0;
        Part p;
        p.node = node;
        p.n = steps == 0 ? 1 : steps;
        p.w = rec ? rec->Width : 0;
        // Bits 8 and 9 of the flags: 0x0200 gives 2, the open stair.
        p.construction = rec ? int16_t((rec->Flags / 256) & 3) : int16_t(0);
        p.railLeft = rec && (rec->Flags & RailLeft) != 0;
        p.railRight = rec && (rec->Flags & RailRight) != 0;
        p.top = k + 1 == order.size();
        const KaidanRec* up = p.top ? nullptr : recordOf(order[k + 1]);
        // The far side of a turn rises by the turn's own steps if it is the topmost part or the
        // next one has steps. Before a part without steps it stays level.
        p.nextRiseFactor = p.top || (up && up->Steps != 0) ? p.n : 0;
        p.rise = toLong(double(float(p.n) * st.riser));
        // A part without steps is built as one step from a riser lower: at level 1400 with riser
        // 200 it starts at 1200, its surface lies at 1400, and adding the rise below brings the
        // level back to 1400, rounding aside.
        if (steps == 0)
            st.level = toLong(double(st.level) - st.riser);
        if (rec && d.Points.inRange(1)) {
            p.p0 = d.Points[0];
            p.p1 = d.Points[1];
            p.d = CommonModule::DistanceD(p.p0, p.p1);
            if (p.d > 0) {
                p.ex = (double(p.p1.x) - p.p0.x) / p.d;
                p.ey = (double(p.p1.y) - p.p0.y) / p.d;
            }
            p.going = float(p.d / p.n);
            const int16_t shape = int16_t(d.Code & 0xF);
            if (shape == LeftTurn || shape == RightTurn)
                buildTurn(st, p, shape == LeftTurn);
            else if (shape <= RightTurnExit)
                buildStraight(st, p);
        }
        // Done for every part, including those that built nothing, so the parts above keep their
        // heights.
        st.level = sat(int64_t(st.level) + p.rise);
    }
}

// Clears the rail template first, then takes storeys 1 to 3 in turn, passing over those without a
// perimeter.
void MakeKaidan3D()
{
    ResetTesuriTemplate();
    // Highest storey with a perimeter, or 1 if none has one.
    int16_t topStorey = 3;
    while (topStorey > 1 && GaisyuModule::FindStoreyPerimeter(topStorey) == -1)
        --topStorey;
    for (int16_t s = 1; s <= 3; ++s) {
        const int16_t per = GaisyuModule::FindStoreyPerimeter(s);
        const DrawNode* perimeter = per >= 0 ? gDrawNode.find(per) : nullptr;
        if (!perimeter)
            continue;
        const auto pts = pointsOf(*perimeter);
        const PlanRegion region = GaisyuModule::CreateOffsetPolygonRgn(pts, int16_t(pts.size()), 90);
        const int16_t list = CommonETCModule::ClampStorey(s);
        const MarkBitsGuard marks(list);
        // Below the highest storey stairs are built regardless; on the highest one only if its
        // storey table is set.
        const bool build = FileIOModule::IsStoreyTableSet(s, -1) != 0 || s < topStorey;
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if ((d.Kind & KindFlag::Mark1) != 0 || !IsKindOf(d, ObjKind::Kaidan))
                return;
            // The walk may meet any part of a stair first, so it goes to the group's head, where
            // the climb begins. A part without a valid head counts as its own bottom.
            const int16_t bottom = d.GroupHead == -1 || !IsNodeIndex(d.GroupHead) ? n : d.GroupHead;
            const DrawNode& b = gDrawNode[bottom];
            if (b.PointCount < 3 || !b.Points.inRange(2))
                return;
            // Midpoint between corners 0 and 2 of the bottom part; this single point decides
            // inside or outside for the whole stair and also picks the room.
            const PlanPoint ref = roundedMid(b.Points[0], b.Points[2]);
            if (!build)
                return;
            gKaidanInside = region.contains(ref) ? int16_t(-1) : int16_t(0);
            if (gKaidanInside != 0) {
                const int16_t room = FindRoomAt(ref, list, layerOf(n), 0);
                // With no room at that point, set 0 is used. Outside stairs leave the old value
                // standing, since their textures do not depend on it.
                gKaidanRoomTexSet = room >= 0 ? NaikanModule::GetRoomTextureSet(room) : int16_t(0);
            }
            MakeKaidanElement3D(bottom, s);
        });
    }
}

} // namespace KaidanModule
