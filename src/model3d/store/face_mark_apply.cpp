/*
 * Carries texture settings between a face and the mark found by its owner, type and serial.
 * ApplyFaceMark either writes a stored user setting onto the face and stops, or rewrites the mark
 * from the face, fits the texture where its size agrees with the map, and links the mark again.
 * StoreFaceMark goes the other way and clears MARK_GENERATED, which lets the next ApplyFaceMark
 * take the first path. Both measure the face with textureExtents and convert its axis with
 * axisOfFace. ApplySnapshotMark calls ApplyFaceMark before and after copying a snapshot record.
 */
#include "model3d/store/face_mark_apply.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_access.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"
#include "platform/vb/numeric.h"
#include "program/change_stamps.h"

namespace {

// The frame of a face plane: u runs horizontally along (ex, -ez) in X and Y, v is perpendicular to
// it within the plane. len is the horizontal length of the normal; origin stays a default vertex
// when TextureSp names none.
struct PlaneAxes {
    double ex = 1, ez = 0, len = 0, b = 0, d = 0;
    TDVertex origin;
};

PlaneAxes axesOf(const TDFace& f, double threshold)
{
    PlaneAxes p;
    p.len = CommonModule::FastHypot(float(f.Plane[0]), float(f.Plane[2]));
    // A nearly horizontal face has no horizontal normal worth dividing by, so the defaults stay
    // and u runs along X.
    if (p.len > threshold) {
        p.ex = f.Plane[2] / p.len;
        p.ez = f.Plane[0] / p.len;
    }
    p.b = f.Plane[1];
    p.d = f.Plane[3];
    if (const TDVertex* o = gTDVertex.find(f.TextureSp))
        p.origin = *o;
    return p;
}

// Extents of the face's texture coordinates.
void textureExtents(int32_t face, int32_t& du, int32_t& dv)
{
    du = dv = 0;
    const int16_t n = TDModule::GetFaceVertexCount(face);
    if (n <= 0)
        return;
    // The array takes its upper bound, so n - 1 gives n elements.
    vb::Array<TDTexCoord> uv(n - 1);
    int32_t uo = 0, vo = 0;
    TDModule::CalcFaceTextureUV(face, uv, uo, vo);
    int32_t minU = uv[0].u, maxU = uv[0].u, minV = uv[0].v, maxV = uv[0].v;
    for (int32_t k = 1; k < n; ++k) {
        minU = std::min(minU, uv[k].u);
        maxU = std::max(maxU, uv[k].u);
        minV = std::min(minV, uv[k].v);
        maxV = std::max(maxV, uv[k].v);
    }
    du = int32_t(int64_t(maxU) - minU);
    dv = int32_t(int64_t(maxV) - minV);
}

// Null for a number outside the table; the callers then leave the fit at 0.
const TextureMapRec* mapOf(int16_t map)
{
    return map >= 0 && map < gTDTextureMapCount ? gTDTextureMap.find(map) : nullptr;
}

// The start comes out as u = v = 0, because TextureSp is itself the origin of the plane
// coordinates; the end therefore holds the direction and length of the axis.
void axisOfFace(int32_t face, int32_t start[3], int32_t end[3])
{
    const TDFace& f = gTDFace[face];
    TDVertex pts[2];
    if (const TDVertex* v = gTDVertex.find(f.TextureSp))
        pts[0] = *v;
    if (const TDVertex* v = gTDVertex.find(f.TextureEp))
        pts[1] = *v;
    int32_t plane[2][3] = {{start[0], start[1], start[2]}, {end[0], end[1], end[2]}};
    TDMarkModule::ToFacePlane(face, pts, plane, 2);
    std::copy(plane[0], plane[0] + 3, start);
    std::copy(plane[1], plane[1] + 3, end);
}

} // namespace

namespace TDMarkModule {

void ToFacePlane(int32_t face, const TDVertex* points, int32_t (*planePoints)[3], int16_t count)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return;
    const PlaneAxes p = axesOf(*f, 0.00001);
    for (int16_t i = 0; i < count; ++i) {
        const double dx = double(points[i].X) - p.origin.X, dh = double(points[i].Height) - p.origin.Height,
                     dy = double(points[i].Y) - p.origin.Y;
        // Example: a wall with normal (0, 0, 1) has ex = 1, ez = 0, len = 1 and b = 0, so a point
        // 300 along X and 200 above the origin gives u = 300, v = -200: v grows downwards.
        planePoints[i][0] = vb::CLng(p.ex * dx - p.ez * dy);
        planePoints[i][1] = vb::CLng(p.b * p.ez * dx - p.len * dh + p.b * p.ex * dy);
    }
}

void FromFacePlane(int32_t face, const int32_t (*planePoints)[3], TDVertex* points, int16_t count)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return;
    // The origin is the face's present TextureSp, so a caller must convert its points before
    // replacing that vertex.
    const PlaneAxes p = axesOf(*f, 0.000000001);
    for (int16_t i = 0; i < count; ++i) {
        const double u = planePoints[i][0], v = planePoints[i][1];
        points[i].X = vb::CLng(p.origin.X + u * p.ex + v * p.b * p.ez - p.d * p.len * p.ez);
        points[i].Height = vb::CLng(p.origin.Height - v * p.len - p.d * p.b);
        points[i].Y = vb::CLng(p.origin.Y - u * p.ez + v * p.b * p.ex - p.d * p.len * p.ex);
    }
}

int32_t ApplyFaceMark(int16_t owner, int16_t markType, int16_t serial, int32_t face)
{
    if (face == -1 || !gTDFace.inRange(face))
        return 0;
    int32_t du = 0, dv = 0;
    textureExtents(face, du, dv);
    {
        // The scales are divisors in the fit tests below, so zero becomes 1.
        TDFace& f = gTDFace[face];
        if (f.TextureScaleU == 0)
            f.TextureScaleU = 1;
        if (f.TextureScaleV == 0)
            f.TextureScaleV = 1;
    }
    const TDFace& f0 = gTDFace[face];
    int16_t fit = 0;
    if (const TextureMapRec* map = mapOf(f0.Texture)) {
        // The extent is turned into texels: dv = 1000 at scale 128000 gives 1000 x 32768 / 128000
        // = 256, which fits a map 256 high. Bit 1 stands for the height, bit 2 for the width.
        if (std::fabs(double(dv) * 32768.0 / std::fabs(double(f0.TextureScaleV)) - map->height) <= 2)
            fit |= 1;
        if (std::fabs(double(du) * 32768.0 / std::fabs(double(f0.TextureScaleU)) - map->width) <= 2)
            fit |= 2;
        // A fit in one direction counts only with equal scales; when both directions fit, the
        // scales may differ.
        if ((fit == 1 || fit == 2) && f0.TextureScaleU != f0.TextureScaleV)
            fit = 0;
    }

    int32_t m = FindMark(owner, markType, serial);
    if (m != -1) {
        FaceMarkRec& mk = gFaceMarks[m];
        mk.markState |= MARK_USED;
        // A user setting whose map the table no longer holds is refreshed as generated.
        if (!(mk.markState & MARK_GENERATED) && mk.map >= 0 && mk.map < gTDTextureMapCount) {
            if (!gTDTextureMap[mk.map].loaded) {
                // The name is copied first, so no reference into the map table is held across the
                // registration.
                const QString name = gTDTextureMap[mk.map].name;
                const int16_t reg = TDModule::RegisterTextureMap(name, QString(), 0);
                gFaceMarks[m].map = reg;
            }
            FaceMarkRec& u = gFaceMarks[m];
            u.owner = owner;
            u.markType = markType;
            u.inUse = -1;
            u.face = face;
            TDFace& f = gTDFace[face];
            f.Texture = u.map;
            f.TextureOffsetU = u.offsetU;
            f.TextureOffsetV = u.offsetV;
            f.TextureScaleU = u.scaleU;
            f.TextureScaleV = u.scaleV;
            // The flag is added from the mark but not taken away: a face built with it keeps it.
            if (u.faceFlags & kFaceProjected)
                f.Flags |= kFaceProjected;
            // LoadMarks sets this for records that bring no axis. The axis of the built face is
            // adopted once, and later builds use the stored one.
            if (u.markState & MARK_AXIS_PENDING) {
                axisOfFace(face, u.axisStart, u.axisEnd);
                u.markState &= int16_t(~MARK_AXIS_PENDING);
            } else {
                const int32_t plane[2][3] = {{u.axisStart[0], u.axisStart[1], u.axisStart[2]},
                                             {u.axisEnd[0], u.axisEnd[1], u.axisEnd[2]}};
                TDVertex pts[2];
                FromFacePlane(face, plane, pts, 2);
                const int32_t sp = TDModule::AddVertexXYZ(pts[0].X, pts[0].Height, pts[0].Y);
                const int32_t ep = TDModule::AddVertexXYZ(pts[1].X, pts[1].Height, pts[1].Y);
                gTDFace[face].TextureSp = sp;
                gTDFace[face].TextureEp = ep;
            }
            // The key is unchanged on this path, so the mark stays linked where it is.
            gTDFace[face].Mark = m;
            return -1;
        }
    }

    // AllocMark can resize gFaceMarks, so the record is referenced after it. A mark that was found
    // leaves its ring here and is linked again at the end.
    if (m == -1)
        m = AllocMark();
    else
        UnlinkMark(m);
    {
        FaceMarkRec& mk = gFaceMarks[m];
        const TDFace& f = gTDFace[face];
        mk.owner = owner;
        mk.markType = markType;
        mk.serial = serial;
        mk.face = face;
        mk.inUse = -1;
        // The mark takes the scales as they are before fitting; their signs are read again
        // afterwards.
        mk.map = f.Texture;
        mk.offsetU = f.TextureOffsetU;
        mk.offsetV = f.TextureOffsetV;
        mk.scaleU = f.TextureScaleU;
        mk.scaleV = f.TextureScaleV;
        axisOfFace(face, mk.axisStart, mk.axisEnd);
        mk.markState |= int16_t(MARK_GENERATED | MARK_USED);
        mk.faceFlags = f.Flags;
        mk.fit = fit;
        gTDFace[face].Mark = m;
    }
    if (fit == 1)
        TDModule::FitFaceTextureY(face, dv);
    else if (fit == 2)
        TDModule::FitFaceTextureX(face, du);
    else if (fit == 3)
        TDModule::SetFaceTextureSize(face, du, dv);
    {
        const FaceMarkRec& mk = gFaceMarks[m];
        TDFace& f = gTDFace[face];
        // A negative sign is taken back from the mark when fitting left a positive scale: with
        // -128000 recorded, a fitted 130000 becomes -130000.
        if ((fit & 2) && mk.scaleU < 0 && f.TextureScaleU > 0)
            f.TextureScaleU = -f.TextureScaleU;
        if ((fit & 1) && mk.scaleV < 0 && f.TextureScaleV > 0)
            f.TextureScaleV = -f.TextureScaleV;
    }
    LinkMark(m, MarkHash(owner, markType, serial));
    return m;
}

void StoreFaceMark(int32_t face, int32_t)
{
    if (!gTDFace.inRange(face))
        return;
    const int32_t m = gTDFace[face].Mark;
    if (!gFaceMarks.inRange(m) || m >= gFaceMarkCount)
        return;
    CommonModule::BumpChangeStamp(StampTag::FaceMarks);
    int32_t du = 0, dv = 0;
    textureExtents(face, du, dv);
    TDFace& f = gTDFace[face];
    if (f.TextureScaleU == 0)
        f.TextureScaleU = 1;
    if (f.TextureScaleV == 0)
        f.TextureScaleV = 1;
    int16_t fit = 0;
    if (const TextureMapRec* map = mapOf(f.Texture)) {
        // Whole numbers as the fit was always tested, wide enough not to overflow.
        const int64_t v = int64_t(dv) * 32768 / std::llabs(int64_t(f.TextureScaleV));
        const int64_t u = int64_t(du) * 32768 / std::llabs(int64_t(f.TextureScaleU));
        // The quotients are truncated, so a difference of at most one texel passes. Unlike in
        // ApplyFaceMark, a fit in one direction is kept with unequal scales.
        if (std::llabs(v - map->height) < 2)
            fit |= 1;
        if (std::llabs(u - map->width) < 2)
            fit |= 2;
    }
    // Owner, type and serial are not written, so the mark needs no relinking.
    FaceMarkRec& mk = gFaceMarks[m];
    mk.face = face;
    mk.inUse = -1;
    mk.map = f.Texture;
    mk.offsetU = f.TextureOffsetU;
    mk.offsetV = f.TextureOffsetV;
    mk.scaleU = f.TextureScaleU;
    mk.scaleV = f.TextureScaleV;
    mk.faceFlags = f.Flags;
    axisOfFace(face, mk.axisStart, mk.axisEnd);
    mk.markState &= int16_t(~MARK_GENERATED);
    mk.fit = fit;
}

int32_t ApplySnapshotMark(int16_t owner, int16_t markType, int16_t oldSerial, int16_t newSerial, int32_t face)
{
    const int32_t s = LookupSnapshotMark(owner, markType, oldSerial);
    if (s == -1)
        return ApplyFaceMark(owner, markType, newSerial, face);
    // The first call gives the face a linked mark under the new serial, which the snapshot record
    // can then overwrite.
    int32_t r = ApplyFaceMark(owner, markType, newSerial, face);
    const TDFace* f = gTDFace.find(face);
    if (!f || !gFaceMarks.inRange(f->Mark))
        return r;
    FaceMarkRec& live = gFaceMarks[f->Mark];
    // The snapshot record was found by the same owner and type, so putting the new serial back is
    // enough to match the key the live mark is linked under.
    live = gFaceMarkSnapshot[s];
    live.serial = newSerial;
    live.face = face;
    // The second call lays the copied setting on the face, or refreshes the mark if the copy is a
    // generated one.
    return ApplyFaceMark(owner, markType, newSerial, face);
}

} // namespace TDMarkModule
