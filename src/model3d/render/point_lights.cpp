// Point lights: area-light faces become lights with six cube depth maps, and
// a surface point sums what reaches it, shadow-tested against the maps.
#include "model3d/render/point_lights.h"

#include <cmath>
#include <optional>

#include <QCoreApplication>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"

// Entries below gLightCount are valid; the array itself is larger and grows in steps of ten.
vb::Array<LightRec> gLightTbl;
int16_t gLightSetupAbort = 0;
// What one shadowed light still adds to a point it faces squarely. MakeLightList divides 40.96 by
// the number of lights, so all of them together add at most that.
float gShadowedLightWeight = 0;

namespace TDX5Module {

namespace {

// One more than the 400 cells rendered per side, so the sample at the far edge still has a right
// and a lower neighbour to blend with.
constexpr int32_t kMapSide = 401;
constexpr int32_t kMapCells = kMapSide * kMapSide;   // the arrays' upper bound

const MapAttrRec* attrOf(int16_t map) { return gTDMapAttr.find(map); }

// Whole numbers as the language converts them; a value past 32 bits fails
// the statement.
int32_t clng(double v) { return TDRender::roundLong(v); }

// The light's depth along the cube side the direction d falls in, or nothing
// when the maps cannot say (no maps, an index outside them).
struct CubeSample {
    double major = 0;
    double depth = 0;
    double fu = 0, fv = 0;
};

// The largest component of d picks the cube side, and dividing by it projects the other two onto
// that side's map. Ties go to one side by the mix of > and >=; three equal components fall through
// to map 2. The map numbers must match the side list in MakeLightList.
std::optional<CubeSample> sampleCube(const LightRec& L, double dx, double dh, double dy)
{
    const double ax = std::fabs(dx), ah = std::fabs(dh), ay = std::fabs(dy);
    int map;
    double major, u, v;
    if (ax > ah && ax >= ay) {
        major = ax;
        if (dx > 0)
            map = 3, u = dy, v = -dh;
        else
            map = 5, u = -dy, v = -dh;
    } else if (ah > ay && ah >= ax) {
        major = ah;
        if (dh > 0)
            map = 0, u = dx, v = -dy;
        else
            map = 1, u = dx, v = dy;
    } else if (ay > ax && ay >= ah) {
        major = ay;
        if (dy <= 0)
            map = 2, u = dx, v = -dh;
        else
            map = 4, u = -dx, v = -dh;
    } else {
        major = ay, map = 2, u = dx, v = -dh;
    }
    // Written as a negation so that NaN is turned away along with zero, before the division.
    if (!(major > 0))
        return std::nullopt;
    const double sc = double(L.projectionScale) / major;
    // Map positions are fixed point with 14 fraction bits. For u = 0, J is 3268608, or 199.5
    // cells: column 199 and fu 0.5. For u = major it is 399.5, so the right neighbour is column
    // 400, the last one stored.
    const int32_t J = TDRender::truncLong(u * sc + L.sampleOrigin);
    const int32_t K = TDRender::truncLong(v * sc + L.sampleOrigin);
    const int32_t column = J / 16384, row = K / 16384;
    CubeSample s;
    s.major = major;
    s.fu = double(J & 16383) / 16384;
    s.fv = double(K & 16383) / 16384;
    const vb::Array<int32_t>& m = L.maps[std::size_t(map)];
    const int64_t i = int64_t(column) + int64_t(row) * kMapSide;
    const int32_t* s00 = m.find(i);
    const int32_t* s01 = m.find(i + 1);
    const int32_t* s10 = m.find(i + kMapSide);
    const int32_t* s11 = m.find(i + kMapSide + 1);
    if (!s00 || !s01 || !s10 || !s11)
        return std::nullopt;
    // Blends along the row first, then between rows. Cells 100 and 200 with fu 0.25 give 125 on
    // top; with 300 below and fv 0.5 the depth is 212.5.
    const double top = clng(*s00 + (double(*s01) - *s00) * s.fu);
    const double bottom = clng(*s10 + (double(*s11) - *s10) * s.fu);
    s.depth = float(top + (bottom - top) * s.fv);
    return s;
}

// inverseRange / inv is the distance divided by the fade distance. At exactly that distance the
// power is 1 and half the intensity is left. With inverseRange 0 and a positive falloff the light
// doesn't fade at all.
double attenuation(const LightRec& L, double inv)
{
    return L.intensity / (std::pow(double(L.inverseRange) / inv, double(L.falloff)) + 1);
}

// Light k and the way from it to P, for a light that can reach P: one less
// than 100 m away and not at P itself.
struct Reach {
    const LightRec* light = nullptr;
    double dx = 0, dh = 0, dy = 0;
    double inv = 0;   // one over the distance
};

std::optional<Reach> reachOf(int32_t k, const float P[3])
{
    const LightRec* L = gLightTbl.find(k);
    if (!L)
        return std::nullopt;
    Reach r{L, double(P[0]) - L->x, double(P[1]) - L->height, double(P[2]) - L->y};
    const double dist = std::sqrt(r.dx * r.dx + r.dh * r.dh + r.dy * r.dy);
    if (!(dist > 0))
        return std::nullopt;
    r.inv = 1 / dist;
    if (r.inv <= 0.00001)
        return std::nullopt;
    return r;
}

// Starts from the material's ambient share and adds the lights one by one. A null V leaves out
// highlights; otherwise V points from the surface towards the eye. Without a material, ambient,
// diffuse and specular are all 0.
int32_t sumLights(const float P[3], const float N[3], int16_t map, const float* V)
{
    const MapAttrRec* A = attrOf(map);
    const double diffuse = A ? std::nearbyint(double(A->diffuse)) : 0;
    double result = A ? std::nearbyint(double(gAmbientFactor) * A->ambient) : 0;
    double shadowSum = 0;
    for (int32_t k = 0; k < gLightCount; ++k) {
        // A return inside this step skips the current light only, and the loop carries on.
        TDRender::guardedStep([&] {
            const auto reach = reachOf(k, P);
            if (!reach)
                return;
            const LightRec& L = *reach->light;
            const double dx = reach->dx, dh = reach->dh, dy = reach->dy, inv = reach->inv;
            // d runs from the light to P, so a light in front of the surface gives a negative dN
            // and a positive cosine c. A light 1000 straight above a floor has dN = -1000 and inv
            // = 0.001, so c = 1.
            const double dN = dx * N[0] + dh * N[1] + dy * N[2];
            double c = -inv * dN;
            if (c > 1)
                c = 1;
            // Kind 1 lights have no depth maps: they add their diffuse share here, unshadowed and
            // without a highlight. Lights behind the surface add nothing.
            if (c <= 0 || L.kind != 0) {
                if (L.kind == 1 && c > 0)
                    result = clng(c * diffuse * attenuation(L, inv) + result);
                return;
            }
            const auto s = sampleCube(L, dx, dh, dy);
            // The margin keeps a surface from shadowing itself. A map cell spans major / 200, as
            // 400 cells cover twice major, and a grazing angle widens the margin through 1 / c.
            // With major 2000, fu and fv 0.5 and c 0.5 it is about 11.4. When the maps give no
            // sample, the light counts as unshadowed.
            const double bias = s ? CommonModule::FastHypot(float(s->fu), float(s->fv)) / c + s->major / 200 : 0;
            if (s && s->major - 2 > s->depth + bias) {
                shadowSum += double(gShadowedLightWeight) * c;
                return;
            }
            const double atten = attenuation(L, inv);
            if (!V) {
                result = clng(c * diffuse * atten + result);
                return;
            }
            // The light's direction mirrored at the surface, which the next line compares with V.
            const double R[3] = {(dx - 2 * dN * N[0]) * inv, (dh - 2 * dN * N[1]) * inv, (dy - 2 * dN * N[2]) * inv};
            double r = R[0] * V[0] + R[1] * V[1] + R[2] * V[2];
            // The cap below 1 matters for roughness 0: the exponent is then infinite, and a base
            // below 1 gives 0, while exactly 1 would give a full highlight.
            r = std::clamp(r, 0.0, 0.999999);
            const double roughness = A ? A->roughness : 0;
            const double spec = std::pow(r, 0.5 / roughness) * (A ? A->specular : 0) * std::fabs(inv * dN);
            result = clng(diffuse * c * atten + result + atten * spec * 1024);
        });
        // Once a point with a view direction is this bright, the remaining lights are skipped.
        if (V && result > 10000)
            break;
    }
    // Shadow shares are summed as fractions and rounded once here; added to the whole-number
    // result singly, shares below a half could vanish.
    return clng(shadowSum + result);
}

// How far behind the nearest surface a light's maps hold a pane may lie and
// still be seen: the pane sits in the outer face of its wall, the inner side
// of the opening a wall's thickness nearer the light.
constexpr double kPaneReach = 400;

} // namespace

// Takes effect after the light in progress, when MakeLightList next reads the flag. Set before a
// run starts, it is cleared again.
void AbortLightSetup() { gLightSetupAbort = -1; }

void MakeLightList()
{
    // processEvents below can deliver an event that calls this again, and a nested run would erase
    // the table being filled. Done resets the flag on every way out.
    static bool running = false;
    if (running)
        return;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;

    gLightSetupAbort = 0;
    gLightCount = 0;
    gLightTbl.erase();
    gLightTbl.redim(10);
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace* F = gTDFace.find(f);
        if (!F || F->VertexMax <= 2)
            continue;
        const MapAttrRec* A = attrOf(F->Texture);
        if (!A || !(A->flags & MAT_AREALIGHT))
            continue;
        bool ok = true;
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        for (int32_t j = 0; j < F->VertexMax && ok; ++j) {
            const int32_t* vi = F->Vertex.find(j);
            const TDVertex* v = vi ? gTDVertex.find(*vi) : nullptr;
            if (!v) {
                ok = false;
                break;
            }
            const double p[3] = {double(v->X), double(v->Height), double(v->Y)};
            for (int k = 0; k < 3; ++k) {
                // The first corner seeds both bounds, so lo never exceeds hi and one comparison
                // chain per axis is enough.
                if (j == 0) {
                    lo[k] = hi[k] = p[k];
                } else if (p[k] < lo[k]) {
                    lo[k] = p[k];
                } else if (p[k] > hi[k]) {
                    hi[k] = p[k];
                }
            }
        }
        if (!ok)
            continue;
        // Grows before the reference L is taken, since resizing may move the entries.
        if (gLightCount >= gLightTbl.ubound())
            gLightTbl.redimPreserve(gLightTbl.ubound() + 10);
        LightRec& L = gLightTbl[gLightCount];
        L = LightRec{};
        // The light sits at the centre of the face's bounding box, not at the mean of its corners:
        // x from 0 to 1000 gives 500 however the corners are spread.
        L.x = clng((hi[0] + lo[0]) / 2);
        L.height = clng((hi[1] + lo[1]) / 2);
        L.y = clng((hi[2] + lo[2]) / 2);
        L.inverseRange = A->fade_distance != 0 ? 1 / A->fade_distance : 0;
        L.falloff = A->fade_power;
        L.intensity = 2 * A->colorLevel;
        L.kind = (A->flags & MAT_SHADOWLESS) ? 1 : 0;
        if (L.kind == 0) {
            L.mapSize = 400;
            // Half the map side in fixed point; the origin below lies half a cell under it, so
            // that samples refer to cell centres.
            L.projectionScale = 200 * 16384;
            L.sampleOrigin = L.projectionScale - 8192;
            for (auto& m : L.maps)
                m.redim(kMapCells);
            const KabeModule::DepthPosition at{L.x, L.height, L.y};
            struct Side {
                float yaw, pitch;
                int map;
            };
            for (const Side s : {Side{0, 90, 1}, Side{0, 0, 2}, Side{90, 0, 3}, Side{180, 0, 4}, Side{270, 0, 5},
                                 Side{0, -90, 0}})
                KabeModule::RenderDepthMap(at, s.yaw, s.pitch, 400, 400, 400,
                                           gLightTbl[gLightCount].maps[std::size_t(s.map)], kMapSide);
        }
        // Counted only once its maps are rendered, so event handlers run by the next line never
        // see a half-built light.
        ++gLightCount;
        QCoreApplication::processEvents();
        // An abort drops the lights already finished as well.
        if (gLightSetupAbort != 0) {
            gLightSetupAbort = 0;
            gLightCount = 0;
            return;
        }
    }
    if (gLightCount > 0) {
        gShadowedLightWeight = 40.96f / float(gLightCount);
        gPointLightsOn = -1;
    }
}

// Sums the fading of the lights on the far side of the pane, without a cosine, material or
// highlight.
double LightBehindPane(const float P[3], const float N[3], const float V[3])
{
    const double eyeSide = double(V[0]) * N[0] + double(V[1]) * N[1] + double(V[2]) * N[2];
    double sum = 0;
    for (int32_t k = 0; k < gLightCount; ++k) {
        const auto reach = reachOf(k, P);
        if (!reach)
            continue;
        const LightRec& L = *reach->light;
        const double dx = reach->dx, dh = reach->dh, dy = reach->dy;
        // The light and the eye on the same side of the pane light its
        // outside, which LightAtPoint has done.
        const double dN = dx * N[0] + dh * N[1] + dy * N[2];
        // V points to the eye and d away from the light, so a positive product means opposite
        // sides. With the eye above the pane, eyeSide 0.8, and a light 1000 below it, dN is 1000
        // and the light counts.
        if (dN * eyeSide <= 0)
            continue;
        if (L.kind == 0) {
            const auto s = sampleCube(L, dx, dh, dy);
            // Here a missing sample drops the light, unlike in sumLights. With major 3000 the pane
            // is hidden when the map's depth is under 2585: 3000 less 400 and the margin of 15.
            if (!s || s->major - kPaneReach > s->depth + s->major / 200)
                continue;
        }
        sum += attenuation(L, reach->inv);
    }
    return sum;
}

int32_t LightAtPoint(int32_t, const float p[3], const float n[3], int16_t map)
{
    return sumLights(p, n, map, nullptr);
}

int32_t LightAtPointN(int32_t, const float p[3], const float n[3], int16_t map, const float v[3])
{
    return sumLights(p, n, map, v);
}

} // namespace TDX5Module
