/*
 * Works out the four plan corners of a wall's slab: it lays a plain rectangle along the wall's
 * centre line, then replaces a corner wherever a neighbouring wall meets that end. CalcWallOutline
 * asks FindJunctionKabe once per corner for the neighbour on that side, and fitCorner finds where
 * the two shifted wall lines meet. Junctions come from gOutlinePoints and the end flags from
 * gKabeEnds; without a junction entry the rectangle's own corner stands.
 */
#include "model3d/builders/wall_outline.h"

#include <array>
#include <numbers>

#include "estimate/fields/form_string_module.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/wall_class.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace Make3D4Module {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

int16_t halfWall() { return gKabeAtu[1]; }

int16_t layerOf(int16_t node) { return gNodeLayer.inRange(node) ? gNodeLayer[node] : int16_t(0); }

// The wall record of a kind-3 node with two points, or null.
const KabeRec* wallRec(int16_t node)
{
    if (!IsNodeIndex(node))
        return nullptr;
    const DrawNode& d = gDrawNode[node];
    // Callers read Points[0] and Points[1] unchecked, so both the stored count and the array bound
    // are tested here.
    if (!IsKindOf(d, ObjKind::Kabe) || d.PointCount < 2 || d.Points.ubound() < 1 || d.RecIndex < 0)
        return nullptr;
    return gKabeRec.find(d.RecIndex);
}

// A wall with no entry 0 counts as 0, so two such walls still match in FindJunctionKabe.
int32_t firstTop(const KabeRec& r) { return r.Heights2.inRange(0) ? r.Heights2[0] : 0; }

// The neighbour's end away from the junction at e.
PlanPoint farEnd(PlanPoint e, int16_t n)
{
    const DrawNode& d = gDrawNode[n];
    // A neighbour may be stored in either direction, so the end near e decides which one is far.
    if (CADSubModule::IsPointNear(e, d.Points[0], halfWall()) && CommonModule::Distance(d.Points[1], e) > 0)
        return d.Points[1];
    return d.Points[0];
}

PlanPoint fitCorner(PlanPoint e, PlanPoint f, int16_t n, double d)
{
    const PlanPoint g = farEnd(e, n);
    // Starts as e, so the junction itself is returned if the call leaves out unwritten.
    PlanPoint out = e;
    FormStringModule::OffsetVertexPoint(g, e, f, d, out);
    return out;
}

// Debug drawing draws only in the polygon engine's debug mode.
void debugPoint(PlanPoint p) { GaisyuModule::DebugDrawPoint(p.x, p.y, 0xFF0000); }

} // namespace

bool CalcWallOutline(int16_t storey, int16_t node, PointArray& out, int16_t)
{
    const KabeRec* rec = wallRec(node);
    if (!rec)
        return false;
    const DrawNode& d = gDrawNode[node];
    const PlanPoint p0 = d.Points[0], p1 = d.Points[1];
    PlanVec u;
    double L = 0;
    CommonETCModule::VectorAndLength(p0, p1, u, L);
    if (L < 0.1)
        return false;
    const int16_t h = halfWall(), H = gKabeAtuHalf;
    const int16_t type = int16_t(rec->LineType & 0xFF);
    // In the wall's own frame x runs from p0 to p1; left is the extent towards -y and right
    // towards +y. They are chosen separately, so a slab can be uneven about its centre line.
    const double left = KabeModule::IsKabeType18To27(type) && type != 20 ? H : h;
    const double right = KabeModule::IsKabeType24To27(type) ? H : h;
    const KabeEndRec* ends = gKabeEnds.find(d.RecIndex);
    // An end without the onRoom flag runs on by half a wall: with L 1000 and h 60, x goes from -60
    // to 1060, or stops at 1000 when onRoom[1] is set. A missing record extends both ends.
    const double sx = ends && ends->onRoom[0] ? 0.0 : -double(h);
    const double ex = ends && ends->onRoom[1] ? L : L + h;
    auto toPlan = [&](double x, double y) {
        return PlanPoint{vb::CLng(x * u.x - y * u.y + p0.x), vb::CLng(x * u.y + y * u.x + p0.y)};
    };
    std::array<PlanPoint, 4> c = {toPlan(sx, -left), toPlan(ex, -left), toPlan(ex, right), toPlan(sx, right)};

    // Corners fitted to the neighbour met first turning to each side; a
    // neighbour whose far end rounds onto the junction keeps the default.
    struct Fit {
        int corner;
        PlanPoint e, f;
        int16_t sign;
        double d;
    };
    // Corners 0 and 1 lie on the -y side, 3 and 2 on the +y side. At p1 the wall is viewed back
    // towards p0, which swaps its sides, so sign and shift are reversed there.
    const Fit fits[] = {{0, p0, p1, -1, double(h)}, {3, p0, p1, 1, -double(h)},
                        {1, p1, p0, 1, -double(h)}, {2, p1, p0, -1, double(h)}};
    for (const Fit& fit : fits) {
        const int16_t n = FindJunctionKabe(storey, node, fit.e, fit.f, fit.sign);
        if (n < 0 || farEnd(fit.e, n) == fit.e)
            continue;
        c[size_t(fit.corner)] = fitCorner(fit.e, fit.f, n, fit.d);
        debugPoint(c[size_t(fit.corner)]);
    }

    if (out.ubound() < 3)
        out.redim(3);
    for (int i = 0; i < 4; ++i)
        out[i] = c[size_t(i)];
    CommonVozurModule::ReversePoints(out, 4);
    uint32_t colour = 0xFF;
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawPolygon(std::span<const PlanPoint>(out.data(), 4), 4, colour, canvas, 0);
    return true;
}

int16_t FindJunctionKabe(int16_t storey, int16_t node, PlanPoint e, PlanPoint f, int16_t sign)
{
    const KabeRec* self = wallRec(node);
    if (!self)
        return -1;
    PlanVec u;
    if (!CommonETCModule::UnitDirection(e, f, u))
        u = {0, 0};
    const int16_t k = TDModule::FindOutlinePoint(storey, e, halfWall());
    const OutlinePointRec* op = k >= 0 ? gOutlinePoints.find(k) : nullptr;
    if (!op)
        return -1;
    const DrawNode& d = gDrawNode[node];
    double best = kTwoPi;
    int16_t bestWall = -1;
    for (int16_t i = 0; i < op->wallCount && i < int16_t(op->walls.size()); ++i) {
        const int16_t w = op->walls[size_t(i)];
        const KabeRec* r = w != node ? wallRec(w) : nullptr;
        if (!r)
            continue;
        const DrawNode& wd = gDrawNode[w];
        if (wd.Code != d.Code || layerOf(w) != layerOf(node) ||
            !KabeModule::IsSameKabeFamily(int16_t(r->LineType & 0xFF), int16_t(self->LineType & 0xFF)) ||
            firstTop(*r) != firstTop(*self) || CommonModule::Distance(wd.Points[0], wd.Points[1]) <= 0)
            continue;
        // v has to point away from the junction whichever way the wall is stored, or its angle
        // would be half a turn out.
        PlanVec v;
        if (CADSubModule::IsPointNear(e, wd.Points[0], halfWall()))
            CommonETCModule::UnitDirection(wd.Points[0], wd.Points[1], v);
        else
            CommonETCModule::UnitDirection(wd.Points[1], wd.Points[0], v);
        // The angle from u to v, counted towards the chosen side. With u (1,0) and v (0,1) the
        // products are 0 and 1: sign +1 gives a quarter turn, sign -1 gives minus a quarter, which
        // becomes three quarters below.
        double a = CommonETCModule::Atan2(u.x * v.x + u.y * v.y, sign * (u.x * v.y - u.y * v.x));
        if (a < 0)
            a += kTwoPi;
        if (a < best) {
            best = a;
            bestWall = w;
        }
    }
    return bestWall;
}

PlanPoint FitKabeCornerPlus(PlanPoint e, PlanPoint f, int16_t n) { return fitCorner(e, f, n, halfWall()); }

PlanPoint FitKabeCornerMinus(PlanPoint e, PlanPoint f, int16_t n) { return fitCorner(e, f, n, -halfWall()); }

} // namespace Make3D4Module
