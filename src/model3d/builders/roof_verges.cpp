/*
 * Builds the upright panels along the sloping edges of a roof. Each public panel function measures
 * the edge, draws a flat profile with x along the edge and y up, and leaves the turning, placing
 * and marking to addPanel. Each panel call uses up one mark serial even if no face results, so
 * later panels keep their numbers. TiltTurnPoints stands apart and places points for other
 * builders.
 */
#include "model3d/builders/roof_verges.h"

#include <cmath>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/drawing_reset.h"
#include "model3d/store/material_categories.h"
#include "platform/vb/numeric.h"

namespace Make3DModule {

namespace {

constexpr int16_t kVergeMark = 17;

struct Edge {
    double dx = 0, dy = 0, dh = 0, L3 = 0, Lh = 0, cosA = 0, sinA = 0;
};

// Lh is the edge's length in plan and L3 its length along the slope. For an edge without length
// the sine and cosine stay 0, which the panel functions test before dividing.
Edge edgeOf(PlanPoint low, PlanPoint high, int32_t lowTop, int32_t highTop)
{
    Edge e;
    e.dx = double(high.x) - low.x;
    e.dy = double(high.y) - low.y;
    e.dh = double(highTop) - lowTop;
    e.Lh = std::sqrt(e.dx * e.dx + e.dy * e.dy);
    e.L3 = std::sqrt(e.dh * e.dh + e.Lh * e.Lh);
    if (e.L3 > 0) {
        e.cosA = e.Lh / e.L3;
        e.sinA = e.dh / e.L3;
    }
    return e;
}

// The profile (x along the edge, y up) in the given order, turned along the
// edge, moved to the low end's top and added with its mark. A panel that
// collapses to a line adds no face but still takes its serial.
void addPanel(const PlanPoint* prof, int16_t n, bool order, const Edge& e, PlanPoint low, int32_t lowTop)
{
    vb::Array<PlanPoint3> turned(n - 1);
    for (int16_t k = 0; k < n; ++k) {
        // Listing the points backwards reverses the winding, so the same profile can face either
        // way.
        const PlanPoint& p = order ? prof[k] : prof[n - 1 - k];
        turned[k] = {p.x, p.y, 0};
    }
    // Divides by Lh, so callers must already have turned away edges with no plan length.
    YaneModule::RotatePointsY(turned, n, -e.dy / e.Lh, e.dx / e.Lh);
    vb::Array<TDVertex> pts(n - 1);
    vb::Array<int16_t> idx(n - 1);
    for (int16_t k = 0; k < n; ++k) {
        pts[k] = {vb::CLng(double(turned[k].x) + low.x), vb::CLng(double(turned[k].y) + lowTop),
                  vb::CLng(double(turned[k].z) + low.y)};
        idx[k] = k;
    }
    const int16_t map = TDModule::RegisterTextureMap(gTextureTable[1], QString(), 0);
    // Comparing the face count before and after shows whether a face was really added; the serial
    // is taken in between, whatever the outcome.
    const int32_t before = gTDFaceCount;
    const int32_t face = TDModule::AddPolygonFace(pts, idx, n, map);
    const int16_t serial = NextMarkSerial();
    if (gTDFaceCount > before)
        TDMarkModule::ApplyFaceMark(gFaceMarkOwner.owner, kVergeMark, serial, face);
}

} // namespace

void MakeKerabaSoffitPanel(PlanPoint low, PlanPoint high, int32_t lowTop, int32_t highTop, int16_t order,
                           int16_t dist, double, int32_t T)
{
    const Edge e = edgeOf(low, high, lowTop, highTop);
    if (e.Lh <= 0 || e.cosA <= 0) {
        NextMarkSerial();   // a vertical edge has no panel; the serials stay those of a full roof
        return;
    }
    // Keeps the soffit's end from passing the high end of the edge.
    if (e.Lh < dist)
        dist = vb::CInt(e.Lh);
    const double t = vb::CInt(double(T));
    const int32_t lh = vb::CLng(e.Lh), dh = vb::CLng(e.dh);
    // The third point lies on the slab's underside above the soffit's end. With a cosine of 0.8, a
    // sine of 0.6, T 200 and dist 400 it is (240 - 200) / 0.8 = 50, so the profile steps from -200
    // up to 50 there.
    const PlanPoint prof[6] = {
        {0, -T},
        {dist, -T},
        {dist, vb::CLng((dist * e.sinA - t) / e.cosA)},
        {lh, vb::CLng(e.dh - t / e.cosA)},
        {lh, dh},
        {0, 0},
    };
    addPanel(prof, 6, order != 0, e, low, lowTop);
}

void MakeKerabaEdgePanel(PlanPoint low, PlanPoint high, int32_t lowTop, int32_t highTop, int16_t order, int16_t,
                         double tvv, int32_t)
{
    const Edge e = edgeOf(low, high, lowTop, highTop);
    // The first profile point divides by the sine, so a level edge has to leave here as well.
    if (e.Lh <= 0 || e.cosA <= 0 || e.sinA == 0) {
        NextMarkSerial();   // a level or vertical edge has no panel
        return;
    }
    const double a = vb::CInt(double(gYaneAtumi));
    const int32_t lh = vb::CLng(e.Lh);
    // The first point is the distance over which the edge climbs by tvv: for tvv 150 at a sine of
    // 0.6 and a cosine of 0.8 that is 200.
    const PlanPoint prof[4] = {
        {vb::CLng(e.cosA * tvv / e.sinA), 0},
        {lh, vb::CLng(e.dh - a / e.cosA)},
        {lh, vb::CLng(e.dh)},
        {0, 0},
    };
    addPanel(prof, 4, order != 0, e, low, lowTop);
}

void TiltTurnPoints(vb::Array<TDVertex>& pts, int16_t n, double sinT, double cosT, double sinR, double cosR)
{
    for (int32_t i = pts.lbound(); i < pts.lbound() + n && pts.inRange(i); ++i) {
        TDVertex& p = pts[i];
        // All three coordinates are read before one is written, because each result needs the old
        // values. Unturned, a point at x 5000 with sine 0.6 and cosine 0.8 goes to X 4000 and
        // Height 3000.
        const double x = p.X, h = p.Height, y = p.Y;
        p.X = vb::CLng(cosT * cosR * x - sinT * cosR * h + sinR * y);
        p.Height = vb::CLng(sinT * x + cosT * h);
        p.Y = vb::CLng(-sinR * cosT * x + sinT * sinR * h + cosR * y);
    }
}

} // namespace Make3DModule
