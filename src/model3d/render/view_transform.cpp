// The model from world space into screen space, once per picture.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model3d/render/render_math.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/render_state.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"

namespace TDModule {

namespace {

using TDRender::checkedWhole;

// The least a thread takes of the vertices and of the faces.
constexpr int64_t kVertexGrain = 4096, kFaceGrain = 512;
constexpr int64_t kFacePrefetch = 12;

struct ClipPoint {
    int32_t index;
    int32_t normal[3];
};

TDViewVertexRec& viewVertex(int32_t i)
{
    if (i < 0 || i >= gTDViewVertexCount || std::size_t(i) >= gTDViewVertex.size())
        throw vb::RuntimeError(vb::ErrSubscript);
    return gTDViewVertex[std::size_t(i)];
}

// Room for `more` appended view vertices; the table only grows.
void reserveViewVertices(int64_t more)
{
    if (int64_t(gTDViewVertexCount) + more < gTDViewVertexCapacity)
        return;
    const int64_t grown = int64_t(gTDViewVertexCapacity) + std::max<int64_t>(more, 1);
    if (grown > std::numeric_limits<int32_t>::max())
        throw vb::RuntimeError(vb::ErrOverflow);
    gTDViewVertexCapacity = int32_t(grown);
    gTDViewVertex.resize(std::size_t(gTDViewVertexCapacity));
}

int32_t appendViewVertex(const TDViewVertexRec& v)
{
    reserveViewVertices(1);
    gTDViewVertex[std::size_t(gTDViewVertexCount)] = v;
    return gTDViewVertexCount++;
}

void lerpNormal(const int32_t a[3], const int32_t b[3], double s, int32_t out[3])
{
    for (int k = 0; k < 3; ++k)
        out[k] = checkedWhole<int16_t>(std::nearbyint(a[k] + (double(b[k]) - a[k]) * s));
}

// One Sutherland-Hodgman pass; dist > 0 is outside, onPlane fixes Z of a cut,
// append files a cut's new vertex and gives its index.
template <typename Dist, typename OnPlane, typename Append>
void clipPass(const std::vector<ClipPoint>& in, std::vector<ClipPoint>& out, Dist dist, OnPlane onPlane,
              Append append)
{
    out.clear();
    if (in.empty())
        return;
    ClipPoint p = in.back();
    TDViewVertexRec pv = viewVertex(p.index);
    double dp = dist(pv);
    for (const ClipPoint& c : in) {
        const TDViewVertexRec cv = viewVertex(c.index);
        const double dc = dist(cv);
        if (dp <= 0)
            out.push_back(p);
        if ((dp <= 0) != (dc <= 0)) {
            const double s = dp / (dp - dc);
            TDViewVertexRec n;
            n.X = float(pv.X + (cv.X - pv.X) * s);
            n.Y = float(pv.Y + (cv.Y - pv.Y) * s);
            n.Z = float(pv.Z + (cv.Z - pv.Z) * s);
            onPlane(n);
            ClipPoint q{append(n), {0, 0, 0}};
            lerpNormal(p.normal, c.normal, s, q.normal);
            out.push_back(q);
        }
        p = c;
        pv = cv;
        dp = dc;
    }
}

template <typename Dist, typename OnPlane>
void clipPass(const std::vector<ClipPoint>& in, std::vector<ClipPoint>& out, Dist dist, OnPlane onPlane)
{
    clipPass(in, out, dist, onPlane, appendViewVertex);
}

// A face side by side with others cannot add vertices: their numbers follow
// the order of the faces. Such a face is left for the calling thread.
struct AddsVertices {};

void storeClip(TDFace& f, const std::vector<ClipPoint>& pts)
{
    const int32_t n = int32_t(pts.size());
    if (f.ClipVertex.ubound() < n)
        f.ClipVertex.redim(n);
    if (f.NormalFlag != 0 && f.ShadeNormal.ubound() < n)
        f.ShadeNormal.redim(n);
    for (int32_t i = 0; i < n; ++i) {
        f.ClipVertex[i] = pts[std::size_t(i)].index;
        if (f.NormalFlag != 0)
            f.ShadeNormal[i] = TDNormal{int16_t(pts[std::size_t(i)].normal[0]), int16_t(pts[std::size_t(i)].normal[1]),
                                        int16_t(pts[std::size_t(i)].normal[2])};
    }
    f.ClipCount = checkedWhole<int16_t>(n);
}

// How far a corner lies past each of the four sides of the view (inside
// where not above zero), in the order the clip passes take them.
constexpr auto kPastSide1 = [](const TDViewVertexRec& v) { return double(v.Y) - v.Z; };
constexpr auto kPastSide2 = [](const TDViewVertexRec& v) { return -double(v.Z) - v.X; };
constexpr auto kPastSide3 = [](const TDViewVertexRec& v) { return double(v.X) - v.Z; };
constexpr auto kPastSide4 = [](const TDViewVertexRec& v) { return -double(v.Z) - v.Y; };

// Whether no corner lies outside a side of the view: the clip passes below
// then keep every corner and add none (the same distances, the same tests).
bool insideFrustum(const std::vector<ClipPoint>& pts)
{
    for (const ClipPoint& p : pts) {
        const TDViewVertexRec& v = viewVertex(p.index);
        if (!(kPastSide1(v) <= 0) || !(kPastSide2(v) <= 0) || !(kPastSide3(v) <= 0) || !(kPastSide4(v) <= 0))
            return false;
    }
    return true;
}

// Into pts, which keeps its storage from face to face.
void clipInput(const TDFace& f, std::vector<ClipPoint>& pts)
{
    pts.clear();
    pts.reserve(std::size_t(std::max<int16_t>(f.ClipCount, 0)));
    for (int32_t i = 0; i < f.ClipCount; ++i) {
        ClipPoint p{f.ClipVertex[i], {0, 0, 0}};
        if (f.NormalFlag != 0)
            if (const TDNormal* n = f.ShadeNormal.find(i))
                p.normal[0] = n->x, p.normal[1] = n->h, p.normal[2] = n->y;
        pts.push_back(p);
    }
}

// The face plane in view space (normal X, Y, Z and constant).
void viewPlane(TDFace& f)
{
    const double nx = f.Plane[0], nh = f.Plane[1], ny = f.Plane[2], d = f.Plane[3];
    const double t = gTDSinYaw * nx - gTDCosYaw * ny;
    f.ViewPlane[0] = gTDCosYaw * nx + gTDSinYaw * ny;
    f.ViewPlane[1] = gTDCosPitch * nh + t * gTDSinPitch;
    f.ViewPlane[2] = t * gTDCosPitch - gTDSinPitch * nh;
    f.ViewPlane[3] = -f.ViewPlane[2] * gTDEyeDistance + gTDCameraX * nx + gTDCameraHeight * nh + gTDCameraY * ny + d;
}

// True when the face stays (it may get its back-seen bit).
bool survivesCulling(TDFace& f)
{
    if (gTDPerspective != 0) {
        const double q = f.ViewPlane[3] / gTDViewScale;
        if (f.Flags & kFaceTwoSided) {
            if (std::fabs(q) < 0.0001)
                return false;
            if (-q > 0)
                f.Flags = int16_t(f.Flags | kFaceBackSeen);
            else
                f.Flags = int16_t(f.Flags & ~kFaceBackSeen);
            return true;
        }
        if (gTDTwoSided != 0)
            return !(std::fabs(q) < 0.0001);
        f.Flags = int16_t(f.Flags & ~kFaceBackSeen);
        return !(-q > 0);
    }
    if (f.Flags & kFaceTwoSided) {
        // A two-sided face knows the side it is seen from, in parallel
        // views as in perspective.
        if (std::fabs(f.ViewPlane[2]) < 0.0001)
            return false;
        if (f.ViewPlane[2] > 0)
            f.Flags = int16_t(f.Flags | kFaceBackSeen);
        else
            f.Flags = int16_t(f.Flags & ~kFaceBackSeen);
        return true;
    }
    return gTDTwoSided != 0 || f.ViewPlane[2] <= -0.0001;
}

void setupGround(int32_t axis0, int32_t axis1)
{
    TDFace& g = gTDFace[0];
    g.Flags = 0;
    g.Plane[0] = 0, g.Plane[1] = 1, g.Plane[2] = 0, g.Plane[3] = gTDGroundLevel;
    g.TextureScaleU = g.TextureScaleV = 655360;
    const QString* name = gTextureTable.find(4);
    g.Texture = RegisterTextureMap(name ? *name : QString(), QString(), 0);
    if (const TextureMapRec* m = gTDTextureMap.find(g.Texture); m && m->sizeKnown != 0) {
        if (m->sizeX != 0 && m->width != 0)
            g.TextureScaleU = TDRender::roundLong(double(m->sizeX) * 32768 / m->width);
        if (m->sizeY != 0 && m->height != 0)
            g.TextureScaleV = TDRender::roundLong(double(m->sizeY) * 32768 / m->height);
    }
    g.TextureSp = axis0;
    g.TextureEp = axis1;
    viewPlane(g);
    if (-g.ViewPlane[3] / gTDViewScale > 0) {
        gTDGroundFirstRow = gTDGroundLastRow = -1;
        return;
    }
    SetupFacePlane(0);
    const TDViewport& v = gTDViewport;
    if (gTDCosPitch > 0.00001) {
        const double h = std::trunc(gTDScreenCenterY - gTDViewScale * gTDSinPitch / gTDCosPitch + 1);
        gTDGroundFirstRow = h < v.y1 ? v.y1 : int16_t(std::min<double>(h, v.y2));
        gTDGroundLastRow = v.y2;
    } else if (gTDSinPitch > 0) {
        gTDGroundFirstRow = v.y1;
        gTDGroundLastRow = v.y2;
    } else {
        gTDGroundFirstRow = gTDGroundLastRow = -1;
    }
}

// The faces the last transform did not cull (see UnculledFaces).
struct Unculled {
    std::vector<int32_t> faces;
    int32_t first = 0, end = 0;
    bool valid = false;
};

Unculled& unculled()
{
    static Unculled u;
    return u;
}

} // namespace

const std::vector<int32_t>* UnculledFaces(int32_t& first, int32_t& end)
{
    const Unculled& u = unculled();
    first = u.first;
    end = u.end;
    return u.valid ? &u.faces : nullptr;
}

float DepthScaleFactor()
{
    const double e = gTDEyeDistance;
    float k;
    if (e == 0) {
        k = 256;
    } else if (std::fabs(e) < 32768) {
        const double l = std::log(std::fabs(e)) / std::log(2.0);
        k = float(std::pow(2.0, 8 - std::trunc(l / 2)));
    } else {
        const double l = std::trunc(std::log(std::fabs(e)) / std::log(2.0));
        k = float(1.0 / l);
    }
    if (!(k > 0))
        k = 1;
    if (gTDViewScale > 1024)
        k = 1;
    return k;
}

void TransformVertices(int32_t limit)
{
    unculled().valid = false;
    int32_t axis0 = -1, axis1 = -1;
    if (gTDGroundOn != 0) {
        axis0 = AddVertexXYZ(0, 0, 0);
        axis1 = AddVertexXYZ(100, 0, 0);
    }
    if (gTDViewVertexCapacity < gTDVertexCount) {
        gTDViewVertex.resize(std::size_t(gTDVertexCount));
        gTDViewVertexCapacity = gTDVertexCount;
    }
    gTDViewVertexCount = gTDVertexCount;

    gTDCosYaw = std::cos(gTDViewAngle);
    gTDSinYaw = std::sin(gTDViewAngle);
    gTDCosPitch = std::cos(gTDViewPitch);
    gTDSinPitch = std::sin(gTDViewPitch);
    if (std::fabs(gTDCosYaw) < 1e-6) {
        gTDCosYaw = 0;
        gTDSinYaw = gTDSinYaw < 0 ? -1 : 1;
    } else if (std::fabs(gTDSinYaw) < 1e-6) {
        gTDSinYaw = 0;
        gTDCosYaw = gTDCosYaw < 0 ? -1 : 1;
    }
    const double cy = gTDCosYaw, sy = gTDSinYaw, cp = gTDCosPitch, sp = gTDSinPitch;
    gTDViewProducts[0] = float(sp * sy);
    gTDViewProducts[1] = float(cp * sy);
    gTDViewProducts[2] = float(sp * cy);
    gTDViewProducts[3] = float(cp * cy);

    const TDViewport vp = gTDViewport;
    int32_t m = 512;
    while (std::fabs(vp.y2 / 2.0 + double(m) * gTDViewScale) > limit) {
        m = int32_t(std::nearbyint(m / 2.0));
        if (m == 0)
            break;
    }
    if (m == 0)
        m = 1;
    gTDDepthShift = m;
    gTDPlaneScale = float(m) * 32768.0f;

    const double k = DepthScaleFactor();
    // A framed perspective view clips its faces against the four sides with
    // x and y scaled so that the sides are the planes x = ±z and y = ±z (less
    // the centre's offset): the vertices are scaled so as they are made,
    // and back in the projection pass.
    const bool perspective = gTDPerspective != 0;
    const bool framed = perspective && vp.x2 != vp.x1 && gTDViewScale != 0;
    const float frameC = framed ? float(gTDScreenCenterY - vp.y2 / 2) / float(gTDViewScale) : 0;
    const float frameW = framed ? float(gTDViewScale) / float(vp.x2 - vp.x1) : 0;
    ForEachRange(gTDVertexCount, kVertexGrain, [&](int32_t, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const TDVertex& w = gTDVertex[i];
            const float dx = float(w.X) - float(gTDCameraX);
            const float dh = float(w.Height) - float(gTDCameraHeight);
            const float dy = float(w.Y) - float(gTDCameraY);
            TDViewVertexRec& v = gTDViewVertex[std::size_t(i)];
            const float x = float((dx * cy + dy * sy) * k);
            const float y = float((dx * gTDViewProducts[0] + dh * cp - gTDViewProducts[2] * dy) * k);
            const float z = float((dx * gTDViewProducts[1] - dh * sp - gTDViewProducts[3] * dy + gTDEyeDistance) * k);
            if (framed) {
                v.X = frameW * x;
                v.Y = (y - frameC * z) * frameW;
            } else {
                v.X = x;
                v.Y = y;
            }
            v.Z = z;
        }
    });

    // The faces side by side; one that cuts a vertex off (or fails where an
    // added vertex might have served it) is marked and clipped afterwards on
    // this thread, in face order, as if alone.
    const int32_t first = gTDRenderFirst;
    const int32_t faces = std::max<int32_t>(0, std::min<int32_t>(gTDFaceCount, gTDFace.ubound() + 1) - first);
    std::vector<uint8_t> later(std::size_t(faces), 0), kept(std::size_t(faces), 0);
    auto facePoints = [](const TDFace& f, std::vector<ClipPoint>& pts) {
        const int32_t n = f.VertexMax;
        pts.clear();
        pts.reserve(std::size_t(n));
        for (int32_t j = 0; j < n; ++j) {
            ClipPoint p{f.Vertex[j], {0, 0, 0}};
            if (f.NormalFlag != 0)
                if (const TDNormal* nn = f.Normal.find(j))
                    p.normal[0] = nn->x, p.normal[1] = nn->h, p.normal[2] = nn->y;
            pts.push_back(p);
        }
    };
    auto pastNear = [](const TDViewVertexRec& v) { return 1.0 - v.Z; };
    auto onNear = [](TDViewVertexRec& v) { v.Z = 1; };
    // In a framed view the faces wholly inside the four sides are told
    // here, while their corners are at hand.
    ForEachRange(faces, kFaceGrain, [&](int32_t, int64_t from, int64_t to) {
        std::vector<ClipPoint> pts, out;
        const TDFace* const base = gTDFace.data() + first;
        for (int64_t i = from; i < to; ++i) {
            if (i + kFacePrefetch < to) {
                __builtin_prefetch(&base[i + kFacePrefetch].Flags, 1);
                __builtin_prefetch(&base[i + kFacePrefetch].ViewPlane, 1);
            }
            TDFace& f = gTDFace[first + i];
            f.ClipCount = 0;
            if (f.VertexMax < 1 || (f.Flags & kFaceHidden))
                continue;
            viewPlane(f);
            if (!survivesCulling(f))
                continue;
            kept[std::size_t(i)] = 1;
            try {
                facePoints(f, pts);
                if (perspective) {
                    storeClip(f, pts);
                    if (framed && f.ClipCount > 0) {
                        bool inside = false;
                        try {
                            inside = insideFrustum(pts);
                        } catch (const vb::RuntimeError&) {
                        }
                        later[std::size_t(i)] = inside ? 0 : 1;
                    }
                } else {
                    clipPass(pts, out, pastNear, onNear,
                             [](const TDViewVertexRec&) -> int32_t { throw AddsVertices{}; });
                    storeClip(f, out);
                }
            } catch (const AddsVertices&) {
                later[std::size_t(i)] = 1;
            } catch (const vb::RuntimeError&) {
                if (perspective)
                    f.ClipCount = 0;   // a face with a broken vertex index is not drawn
                else
                    later[std::size_t(i)] = 1;
            }
        }
    });
    // Every face left out here keeps no clipped ring: face preparation
    // need not read their records again.
    {
        Unculled& u = unculled();
        u.faces.clear();
        for (int32_t i = 0; i < faces; ++i)
            if (kept[std::size_t(i)])
                u.faces.push_back(first + i);
        u.first = first;
        u.end = first + faces;
        u.valid = true;
    }
    if (!perspective) {
        std::vector<ClipPoint> pts, out;
        for (int32_t i = 0; i < faces; ++i) {
            if (!later[std::size_t(i)])
                continue;
            TDFace& f = gTDFace[first + i];
            try {
                reserveViewVertices(2 * int64_t(f.VertexMax));
                facePoints(f, pts);
                clipPass(pts, out, pastNear, onNear);
                storeClip(f, out);
            } catch (const vb::RuntimeError&) {
                f.ClipCount = 0;
            }
        }
    }

    if (vp.x2 == vp.x1 || gTDViewScale == 0)
        return;

    if (perspective) {
        // Wholly inside the four sides (most faces of a framed view, told
        // in the culling pass): every pass would give the same corners back.
        // The others are clipped on this thread in face order (their cuts
        // add vertices).
        std::vector<ClipPoint> a, b;
        for (int32_t i = 0; i < faces; ++i) {
            if (!later[std::size_t(i)])
                continue;
            TDFace& f = gTDFace[first + i];
            if (f.ClipCount <= 0)
                continue;
            try {
                clipInput(f, a);
                if (insideFrustum(a))
                    continue;
                const int32_t before = gTDViewVertexCount;
                reserveViewVertices(2 * int64_t(a.size()));
                clipPass(a, b, kPastSide1, [](TDViewVertexRec& v) { v.Z = v.Y; });
                if (!b.empty()) {
                    reserveViewVertices(2 * int64_t(b.size()));
                    clipPass(b, a, kPastSide2, [](TDViewVertexRec& v) { v.Z = -v.X; });
                }
                else
                    a.clear();
                if (!a.empty()) {
                    reserveViewVertices(2 * int64_t(a.size()));
                    clipPass(a, b, kPastSide3, [](TDViewVertexRec& v) { v.Z = v.X; });
                } else {
                    b.clear();
                }
                if (!b.empty()) {
                    reserveViewVertices(2 * int64_t(b.size()));
                    clipPass(b, a, kPastSide4, [](TDViewVertexRec& v) { v.Z = -v.Y; });
                } else {
                    a.clear();
                }
                if (gTDViewVertexCount != before || int32_t(a.size()) != f.ClipCount)
                    storeClip(f, a);
            } catch (const vb::RuntimeError&) {
                f.ClipCount = 0;
            }
        }
    }

    const float scale = gTDViewScale, cx = gTDScreenCenterX, cyScreen = gTDScreenCenterY;
    const float ps = float(gTDParallelScale), kf = float(k);
    ForEachRange(gTDViewVertexCount, kVertexGrain, [&](int32_t, int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            TDViewVertexRec& v = gTDViewVertex[std::size_t(i)];
            if (framed) {
                v.X = v.X / frameW;
                v.Y = frameC * v.Z + v.Y / frameW;
            }
            if (!(v.Z >= 1))
                continue;
            if (perspective) {
                const float f = scale / v.Z;
                v.X = f * v.X + cx;
                v.Y = cyScreen - f * v.Y;
            } else {
                v.X = v.X / kf * ps + cx;
                v.Y = cyScreen - v.Y / kf * ps;
            }
            v.Z = v.Z / kf;
        }
    });

    if (gTDGroundOn != 0)
        setupGround(axis0, axis1);
}

void CenterViewOnModel()
{
    gTDCameraX = int32_t(std::trunc((double(gTDBounds.MinX) + gTDBounds.MaxX) / 2));
    gTDCameraY = int32_t(std::trunc((double(gTDBounds.MinY) + gTDBounds.MaxY) / 2));
}

} // namespace TDModule
