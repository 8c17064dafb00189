#include "model3d/render/drop_shadows.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "model3d/render/render_math.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/sys/rastel_loader.h"

int16_t gAllFacesCastShadows = 0;

namespace TDX3Module {

namespace {

void chooseCasters()
{
    if (gAllFacesCastShadows != 0) {
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            TDFace& f = gTDFace[i];
            const MapAttrRec* a = gTDMapAttr.find(f.Texture);
            if (f.VertexMax >= 1 && !(a && (a->flags & MAT_TRANSLUCENT)))
                f.Flags = int16_t(f.Flags | kFaceShadowCaster);
        }
        return;
    }
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
        gTDFace[i].Flags = int16_t(gTDFace[i].Flags & ~kFaceShadowCaster);
    for (int32_t t = 0; t < gFaceMarkCount; ++t) {
        const FaceMarkRec* m = gFaceMarks.find(t);
        if (!m || m->inUse == 0 || m->face < 0 || m->face >= gTDFaceCount)
            continue;
        TDFace& f = gTDFace[m->face];
        if (f.Mark != t)
            continue;
        int32_t target = m->face;
        if (IsCasterMarkType(m->markType)) {
            if (f.Flags & kFaceHole) {
                f.Flags = int16_t(f.Flags | kFaceShadowCaster);
                target = f.ParentIndex;
                if (target < 0)
                    continue;
            }
            TDFace* T = gTDFace.find(target);
            if (!T)
                continue;
            T->Flags = int16_t(T->Flags | kFaceShadowCaster);
        } else {
            f.Flags = int16_t(f.Flags & ~kFaceShadowCaster);
        }
        if (gTDSoftShading != 0)
            if (TDFace* T = gTDFace.find(target))
                T->Flags = int16_t(T->Flags ^ kFaceShadowCaster);
    }
}

constexpr double kSlack = 1e-6;   // texels
constexpr double kReach = 30000;   // mm against the light: a caster darkens no farther

// The light's view of the casters: for each texel of a grid across the light,
// the caster nearest the light and its height along the light.
struct ShadowMap {
    bool ready = false;
    double a[3] = {}, b[3] = {}, l[3] = {};   // across (u, v) and towards the light (s), world axes
    double u0 = 0, v0 = 0, texel = 1;
    int32_t w = 0, h = 0;
    std::vector<float> top;                   // s of the nearest caster, -inf none
    std::vector<int32_t> face;                // that caster, -1 none
    // each caster's plane: s = su u + sv v + s0, by face number
    struct Plane {
        double su = 0, sv = 0, s0 = 0;
    };
    std::vector<Plane> planes;
    // camera space (X, Y, Z) to light space: rows u, v, s of a 3 x 4 matrix
    double cam[3][4] = {};
    double bias = 1;
};
ShadowMap gMap;

double dot3(const double p[3], const double q[3]) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

// The light direction in the model's axes, towards the light.
bool lightDirection(double l[3])
{
    double L[3] = {gTDLightVector[0], gTDLightVector[1], gTDLightVector[2]};
    if (gTDLightMode == 0) {
        const double x = gTDCosYaw * L[0] - gTDSinYaw * L[2];
        const double z = gTDCosYaw * L[2] + gTDSinYaw * L[0];
        L[0] = x;
        L[2] = z;
    }
    const double len = std::sqrt(dot3(L, L));
    if (!(len > 0) || !std::isfinite(len))
        return false;
    for (int k = 0; k < 3; ++k)
        l[k] = L[k] / len;
    return true;
}

struct LightPoint {
    double u, v;
};

// A caster in light space: its rings (outline, then holes) as ranges of
// the points, its rows of the map.
struct Caster {
    int32_t face = 0;
    int32_t firstRing = 0, endRing = 0;
    int32_t j0 = 0, j1 = -1;
};
struct CasterSet {
    std::vector<Caster> casters;
    std::vector<std::pair<int32_t, int32_t>> rings;   // [first, end) of points
    std::vector<LightPoint> points;
};

// Fills the texels of rows [jLo, jHi] whose centres lie inside the caster's
// rings (even-odd, so holes stay open) with its height where it stands
// above what is there.
void rasterise(const CasterSet& set, const Caster& c, int32_t jLo, int32_t jHi, std::vector<double>& xs)
{
    ShadowMap& m = gMap;
    const ShadowMap::Plane& pl = m.planes[std::size_t(c.face)];
    const int32_t j0 = std::max(c.j0, jLo), j1 = std::min(c.j1, jHi);
    for (int32_t j = j0; j <= j1; ++j) {
        const double vc = m.v0 + (j + 0.5) * m.texel;
        xs.clear();
        for (int32_t r = c.firstRing; r < c.endRing; ++r) {
            const auto [first, end] = set.rings[std::size_t(r)];
            for (int32_t k = first, prev = end - 1; k < end; prev = k++) {
                const LightPoint& p = set.points[std::size_t(prev)];
                const LightPoint& q = set.points[std::size_t(k)];
                if ((p.v <= vc) != (q.v <= vc))
                    xs.push_back(p.u + (vc - p.v) * (q.u - p.u) / (q.v - p.v));
            }
        }
        std::sort(xs.begin(), xs.end());
        float* topRow = m.top.data() + std::size_t(j) * std::size_t(m.w);
        int32_t* faceRow = m.face.data() + std::size_t(j) * std::size_t(m.w);
        const double rowS = pl.sv * vc + pl.s0;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // A texel centre on an edge shared by two faces goes to both:
            // the two crossings of that edge may round apart.
            const int32_t i0 = std::max<int32_t>(0, int32_t(std::ceil((xs[k] - m.u0) / m.texel - 0.5 - kSlack)));
            const int32_t i1 =
                std::min<int32_t>(m.w - 1, int32_t(std::ceil((xs[k + 1] - m.u0) / m.texel - 0.5 + kSlack)) - 1);
            if (i1 < i0)
                continue;
            // The heights only choose the nearest caster (the lookup takes
            // the chosen one's plane): single precision, side by side.
            const float base = float(rowS + pl.su * (m.u0 + (i0 + 0.5) * m.texel)), step = float(pl.su * m.texel);
            const int32_t n = i1 - i0 + 1, id = c.face;
            float* t = topRow + i0;
            int32_t* f = faceRow + i0;
            for (int32_t i = 0; i < n; ++i) {
                const float sAt = base + float(i) * step;
                const bool above = sAt > t[i];
                t[i] = above ? sAt : t[i];
                f[i] = above ? id : f[i];
            }
        }
    }
}

} // namespace

bool IsCasterMarkType(int16_t t)
{
    switch (t) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 12: case 13: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 22: case 23: case 24: case 26: case 29: case 33:
    case 34: case 35: case 44:
        return true;
    default:
        return false;
    }
}

void MakeShadowMap()
{
    ShadowMap& m = gMap;
    m.ready = false;
    chooseCasters();
    if (!lightDirection(m.l))
        return;
    // Two axes across the light.
    const double* l = m.l;
    const double helper[3] = {std::fabs(l[1]) < 0.9 ? 0.0 : 1.0, std::fabs(l[1]) < 0.9 ? 1.0 : 0.0, 0.0};
    double a[3] = {helper[1] * l[2] - helper[2] * l[1], helper[2] * l[0] - helper[0] * l[2],
                   helper[0] * l[1] - helper[1] * l[0]};
    const double al = std::sqrt(dot3(a, a));
    for (double& c : a)
        c /= al;
    const double b[3] = {l[1] * a[2] - l[2] * a[1], l[2] * a[0] - l[0] * a[2], l[0] * a[1] - l[1] * a[0]};
    std::copy(a, a + 3, m.a);
    std::copy(b, b + 3, m.b);

    // The casters: faces marked to cast and turned from the light. A hole
    // is cut out of its parent's outline; a hole that casts itself is a
    // caster of its own.
    std::vector<int32_t> casters;
    std::vector<std::pair<int32_t, int32_t>> holes;   // parent, hole
    const int32_t count = std::min<int32_t>(gTDFaceCount, int32_t(gTDFace.size()));
    for (int32_t i = gTDRenderFirst; i < count; ++i) {
        const TDFace& f = gTDFace[i];
        if ((f.Flags & kFaceHole) && f.ParentIndex != i && f.VertexMax >= 3)
            holes.emplace_back(f.ParentIndex, i);
        if (!(f.Flags & kFaceShadowCaster) || f.VertexMax < 3)
            continue;
        if (dot3(f.Plane, l) < 0)
            casters.push_back(i);
    }
    std::sort(holes.begin(), holes.end());
    auto lightPoint = [&](int32_t vertex, LightPoint& out) {
        const TDVertex* v = gTDVertex.find(vertex);
        if (!v)
            return false;
        const double p[3] = {double(v->X), double(v->Height), double(v->Y)};
        out = {dot3(p, a), dot3(p, b)};
        return true;
    };
    auto ringOf = [&](const TDFace& f, std::vector<LightPoint>& ring) {
        ring.clear();
        for (int32_t k = 0; k < f.VertexMax; ++k) {
            LightPoint p;
            if (const int32_t* v = f.Vertex.find(k); v && lightPoint(*v, p))
                ring.push_back(p);
        }
        return ring.size() >= 3;
    };

    double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
    LightPoint p;
    for (int32_t i : casters)
        for (int32_t k = 0; k < gTDFace[i].VertexMax; ++k)
            if (const int32_t* v = gTDFace[i].Vertex.find(k); v && lightPoint(*v, p)) {
                uMin = std::min(uMin, p.u), uMax = std::max(uMax, p.u);
                vMin = std::min(vMin, p.v), vMax = std::max(vMax, p.v);
            }
    if (!(uMin <= uMax && vMin <= vMax))
        return;
    // As many texels across the casters as the picture has pixels across
    // (a finer map brought no picture of the bench house closer to the
    // shadows' true edges).
    const TDViewport& vp = gTDViewport;
    const int32_t side = std::clamp(int32_t(std::max(vp.x2 - vp.x1, vp.y2 - vp.y1)), 256, 4096);
    m.texel = std::max({uMax - uMin, vMax - vMin, 1.0}) / side;
    m.u0 = uMin - m.texel;
    m.v0 = vMin - m.texel;
    m.w = int32_t(std::ceil((uMax - uMin) / m.texel)) + 2;
    m.h = int32_t(std::ceil((vMax - vMin) / m.texel)) + 2;
    const std::size_t cells = std::size_t(m.w) * std::size_t(m.h);
    m.top.resize(cells);
    m.face.resize(cells);
    m.planes.assign(std::size_t(count), {});
    // A receiver's height along the light is known to about a millimetre.
    m.bias = 1;

    CasterSet set;
    set.casters.reserve(casters.size());
    std::vector<LightPoint> ring;
    auto addRing = [&](const TDFace& f) {
        if (!ringOf(f, ring))
            return false;
        set.rings.emplace_back(int32_t(set.points.size()), int32_t(set.points.size() + ring.size()));
        set.points.insert(set.points.end(), ring.begin(), ring.end());
        return true;
    };
    for (int32_t i : casters) {
        const TDFace& f = gTDFace[i];
        Caster c;
        c.face = i;
        c.firstRing = int32_t(set.rings.size());
        if (!addRing(f))
            continue;
        if (!(f.Flags & kFaceHole))
            for (auto h = std::lower_bound(holes.begin(), holes.end(), std::make_pair(i, INT32_MIN));
                 h != holes.end() && h->first == i; ++h)
                addRing(gTDFace[h->second]);
        c.endRing = int32_t(set.rings.size());
        // s = su u + sv v + s0 on the face's plane
        const double nl = dot3(f.Plane, l);
        m.planes[std::size_t(i)] = {-dot3(f.Plane, a) / nl, -dot3(f.Plane, b) / nl, -f.Plane[3] / nl};
        double lo = 1e300, hi = -1e300;
        for (int32_t k = set.rings[std::size_t(c.firstRing)].first; k < int32_t(set.points.size()); ++k)
            lo = std::min(lo, set.points[std::size_t(k)].v), hi = std::max(hi, set.points[std::size_t(k)].v);
        c.j0 = std::max<int32_t>(0, int32_t(std::ceil((lo - m.v0) / m.texel - 0.5)));
        c.j1 = std::min<int32_t>(m.h - 1, int32_t(std::floor((hi - m.v0) / m.texel - 0.5)));
        set.casters.push_back(c);
    }

    // The map's rows in bands side by side: each band takes every caster
    // in order, so the map is the same whatever the threads.
    auto fillBand = [&](int32_t jLo, int32_t jHi) {
        std::fill(m.top.begin() + std::ptrdiff_t(jLo) * m.w, m.top.begin() + std::ptrdiff_t(jHi + 1) * m.w,
                  -std::numeric_limits<float>::infinity());
        std::fill(m.face.begin() + std::ptrdiff_t(jLo) * m.w, m.face.begin() + std::ptrdiff_t(jHi + 1) * m.w, -1);
        std::vector<double> xs;
        for (const Caster& c : set.casters)
            if (c.j1 >= jLo && c.j0 <= jHi)
                rasterise(set, c, jLo, jHi, xs);
    };
    std::atomic<bool> failed{false};
    auto band = [&](int32_t jLo, int32_t jHi) noexcept {
        try {
            fillBand(jLo, jHi);
        } catch (...) {
            failed = true;   // out of memory: this picture goes without shadows
        }
    };
    // On the render threads (none started for this).
    TDModule::ForEachRange(m.h, 32, [&](int32_t, int64_t from, int64_t to) { band(int32_t(from), int32_t(to) - 1); });
    if (failed)
        return;

    // Camera space to light space (the inverse of the view transform).
    const double cy = gTDCosYaw, sy = gTDSinYaw, cp = gTDCosPitch, sp = gTDSinPitch;
    const double r1[3] = {cy, 0, sy}, r2[3] = {sp * sy, cp, -sp * cy}, r3[3] = {cp * sy, -sp, -cp * cy};
    const double E = gTDEyeDistance;
    const double origin[3] = {gTDCameraX - E * r3[0], gTDCameraHeight - E * r3[1], gTDCameraY - E * r3[2]};
    const double* axes[3] = {m.a, m.b, m.l};
    for (int k = 0; k < 3; ++k) {
        m.cam[k][0] = dot3(axes[k], r1);
        m.cam[k][1] = dot3(axes[k], r2);
        m.cam[k][2] = dot3(axes[k], r3);
        m.cam[k][3] = dot3(axes[k], origin);
    }
    m.ready = true;
}

void ShadeShadowRow(int16_t row, vb::Array<int16_t>& shadeRow)
{
    const ShadowMap& m = gMap;
    if (!m.ready)
        return;
    const TDRenderViewRec& rv = gTDRenderView;
    const int32_t x1 = std::max({int32_t(rv.x1), gTDDepthRow.lbound(), gTDFaceRow.lbound(), shadeRow.lbound()});
    const int32_t x2 = std::min<int64_t>({int64_t(rv.x2), int64_t(gTDDepthRow.ubound()), int64_t(gTDFaceRow.ubound()),
                                         int64_t(shadeRow.ubound())});
    if (x2 < x1 || gTDDepthRow.empty() || gTDFaceRow.empty() || shadeRow.empty())
        return;
    const bool perspective = gTDPerspective != 0;
    double k = 1;   // camera units per pixel: X = (x + 0.5 - cx) k, times Z in perspective
    if (perspective) {
        if (rv.scale == 0)
            return;
        k = 1.0 / rv.scale;   // the picture's scale: doubled while anti-aliasing
    } else {
        const double s = gTDAntiAlias != 0 ? 2 * gTDParallelScale : gTDParallelScale;
        if (s == 0)
            return;
        k = 1 / s;
    }
    const double Yk = (double(rv.cy) - (row + 0.5)) * k;
    // Column x is cell x - lbound of each row.
    const int32_t* depth = gTDDepthRow.data();
    const int32_t* faces = gTDFaceRow.data();
    int16_t* shade = shadeRow.data();
    const int32_t d0 = gTDDepthRow.lbound(), f0 = gTDFaceRow.lbound(), s0 = shadeRow.lbound();
    const double inv = 1 / m.texel;
    for (int32_t x = x1; x <= x2; ++x) {
        const int32_t z = depth[x - d0];
        if (z == RASTEL_DEPTH_EMPTY)
            continue;
        const double Xk = (x + 0.5 - rv.cx) * k;
        const double Z = z;
        const double X = perspective ? Xk * Z : Xk, Y = perspective ? Yk * Z : Yk;
        const double u = m.cam[0][0] * X + m.cam[0][1] * Y + m.cam[0][2] * Z + m.cam[0][3];
        const double v = m.cam[1][0] * X + m.cam[1][1] * Y + m.cam[1][2] * Z + m.cam[1][3];
        const double i = std::floor((u - m.u0) * inv), j = std::floor((v - m.v0) * inv);
        if (!(i >= 0 && i < m.w && j >= 0 && j < m.h))
            continue;
        const std::size_t cell = std::size_t(j) * std::size_t(m.w) + std::size_t(i);
        const int32_t caster = m.face[cell];
        const double s = m.cam[2][0] * X + m.cam[2][1] * Y + m.cam[2][2] * Z + m.cam[2][3];
        if (caster < 0)
            continue;
        // The caster's height right above the pixel, not at the texel's centre.
        const ShadowMap::Plane& p = m.planes[std::size_t(caster)];
        const double above = p.su * u + p.sv * v + p.s0 - s;
        if (!(above > m.bias && above <= kReach))
            continue;
        // A face does not shade itself.
        const int32_t own = faces[x - f0];
        if (caster == own)
            continue;
        if (const TDFace* f = gTDFace.find(own); f && caster == f->ParentIndex)
            continue;
        shade[x - s0] = int16_t(shade[x - s0] / 2);
    }
}

} // namespace TDX3Module
