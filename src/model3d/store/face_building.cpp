/*
 * Builds faces in the global face table and places textures on them. An adder reserves room, fills
 * the slot at gTDFaceCount and raises the count last, so an error thrown on the way leaves the
 * face uncommitted, though vertices already added remain. Texture scales are millimetres per texel
 * times 32768 and derive from the texture map, so a face needs its texture before its scales, and
 * its V scale before its V offset. Sub-faces form a chain through NextSub that starts at their
 * parent and ends at -1.
 */
#include "model3d/store/face_building.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "model3d/store/texture_maps.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

constexpr int32_t kDefaultScale = 131072;   // 4 mm per texel

// The face's texture map when it can size a texture: inside the table and
// with a pixel size. Otherwise the scales stay raw (nothing to divide by).
const TextureMapRec* sizingMap(const TDFace& f)
{
    const TextureMapRec* m = gTDTextureMap.find(f.Texture);
    return m && m->width > 0 && m->height > 0 ? m : nullptr;
}

int32_t toLong(double v)
{
    // Written as a negated range test so that NaN is refused too.
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
        throw vb::RuntimeError(vb::ErrOverflow);
    return int32_t(v);
}

// length x 32768 / texels, rounded half to even; 64-bit, so long walls fit.
int32_t roundedScale(int64_t length, int32_t texels)
{
    // 1000 mm over 300 texels is 109226.67, which gives 109227 here and 109226 in truncatedScale.
    return toLong(vb::RoundEven(double(length) * 32768.0 / texels));
}

// length x 32768 / texels, cut towards zero.
int32_t truncatedScale(int64_t length, int32_t texels)
{
    return toLong(double(length * 32768 / texels));
}

// An offset in mm as the 16-bit field holds it. Past 16 bits whole repeats
// of the picture (texels x scale / 32768 mm) are dropped, which keeps the
// placement within a millimetre.
int16_t fitOffset(int64_t offset, int32_t texels, int32_t scale)
{
    if (offset >= std::numeric_limits<int16_t>::min() && offset <= std::numeric_limits<int16_t>::max())
        return int16_t(offset);
    const double repeat = std::fabs(double(texels) * scale / 32768.0);
    if (texels <= 0 || !(repeat >= 1.0))
        throw vb::RuntimeError(vb::ErrOverflow);
    // The floor keeps r non-negative for negative offsets as well. With 256 texels at scale 131072
    // a repeat is 1024 mm, so offset 40000 loses 39 repeats and becomes 64.
    const double r = double(offset) - std::floor(double(offset) / repeat) * repeat;   // 0 <= r < repeat
    double v = vb::RoundEven(r);
    // A remainder too large for 16 bits is moved one repeat down: with a repeat of 50000 mm, 40000
    // becomes -10000, the same placement.
    if (v > std::numeric_limits<int16_t>::max())
        v = vb::RoundEven(r - repeat);
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw vb::RuntimeError(vb::ErrOverflow);
    return int16_t(v);
}

int16_t fitOffsetV(const TDFace& f, int64_t offset)
{
    // Without a usable map the texel count is 0, so an offset outside 16 bits raises an overflow
    // error instead of being reduced.
    const TextureMapRec* m = sizingMap(f);
    return fitOffset(offset, m ? m->height : 0, f.TextureScaleV);
}

// The common steps of the triangle, quad and pentagon adders.
int32_t addIndexedFace(const vb::Array<TDVertex>& points, std::initializer_list<int16_t> corners, int16_t texture,
                       bool boundsAlways)
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    const int16_t k = int16_t(corners.size());
    vb::Array<int32_t> ring(k);
    int32_t j = 0;
    for (int16_t c : corners) {
        const TDVertex& p = points[c];
        ring[j++] = boundsAlways ? TDModule::AddVertexBounded(p.X, p.Height, p.Y) : TDModule::AddVertexWithBounds(p);
    }
    // The slot lies just past the committed faces; ReserveFaces above has to come first to make it
    // usable.
    TDFace& face = gTDFace[f];
    face.Vertex = std::move(ring);
    face.NextSub = -1;
    face.ParentIndex = f;
    face.VertexMax = k;
    face.TextureSp = face.Vertex[0];
    face.TextureEp = face.Vertex[1];
    // CalcFacePlane may set its count to 0, so it gets a copy: VertexMax keeps the corner count,
    // and the face is committed even when its corners lie on one line.
    int16_t n = k;
    TDModule::CalcFacePlane(face.Vertex, n, face.Plane);
    face.Flags = 0;
    face.Texture = texture;
    // Looks up the map through face.Texture, so the texture must be stored before this call.
    TDModule::SetFaceTextureScaleRaw(f, kDefaultScale, kDefaultScale);
    ++gTDFaceCount;
    return f;
}

} // namespace

namespace TDModule {

// Sums one term per edge (Newell's method), which also works for concave rings and does not depend
// on any single corner. The result is a·x + b·height + c·y + d = 0 with a unit normal whose side
// follows the ring's direction. The level square (0, 0), (1000, 0), (1000, 1000), (0, 1000) in x
// and y at height 500 sums to b = -2000 and yields 0, -1, 0, 500. Fewer than three vertices leave
// a zero plane and n as it was.
void CalcFacePlane(const vb::Array<int32_t>& vertices, int16_t& n, double plane[4])
{
    plane[0] = plane[1] = plane[2] = plane[3] = 0;
    if (n < 3)
        return;
    double a = 0, b = 0, c = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t pi = vertices[i], qi = vertices[i + 1 < n ? i + 1 : 0];
        if (pi == qi)
            continue;
        const TDVertex& p = gTDVertex[pi];
        const TDVertex& q = gTDVertex[qi];
        a += (double(p.Height) - q.Height) * (double(p.Y) + q.Y) / 1000;
        b += (double(p.Y) - q.Y) * (double(p.X) + q.X) / 1000;
        c += (double(p.X) - q.X) * (double(p.Height) + q.Height) / 1000;
    }
    const double len = std::sqrt(a * a + b * b + c * c);
    if (len > 0.00001) {
        a /= len;
        b /= len;
        c /= len;
        // Snaps rounding noise to exactly 0, 1 or -1, so axis-parallel faces get exact normals.
        for (double* v : {&a, &b, &c}) {
            if (std::fabs(*v) < 1e-9)
                *v = 0;
            else if (std::fabs(std::fabs(*v) - 1) < 1e-9)
                *v = *v > 0 ? 1 : -1;
        }
    } else {
        // Tells the caller that the ring encloses no area and has no normal.
        n = 0;
    }
    const TDVertex& v0 = gTDVertex[vertices[0]];
    plane[0] = a;
    plane[1] = b;
    plane[2] = c;
    plane[3] = -(a * float(v0.X) + b * float(v0.Height) + c * float(v0.Y));
}

int32_t AddTriangleFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t texture)
{
    return addIndexedFace(points, {i0, i1, i2}, texture, false);
}

int32_t AddQuadFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t i3,
                    int16_t texture, int16_t boundsAlways)
{
    // A nonzero boundsAlways sends the corners through AddVertexBounded instead of
    // AddVertexWithBounds.
    return addIndexedFace(points, {i0, i1, i2, i3}, texture, boundsAlways != 0);
}

int32_t AddPentagonFace(const vb::Array<TDVertex>& points, int16_t i0, int16_t i1, int16_t i2, int16_t i3,
                        int16_t i4, int16_t texture)
{
    return addIndexedFace(points, {i0, i1, i2, i3, i4}, texture, false);
}

int32_t AddPolygonFace(const vb::Array<TDVertex>& points, const vb::Array<int16_t>& indexes, int16_t n,
                       int16_t texture)
{
    ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    if (n <= 0)
        return f;   // nothing to commit
    vb::Array<int32_t> ring(n);
    int32_t last = AddVertexWithBounds(points[indexes[0]]);
    ring[0] = last;
    int32_t kept = 1;
    // Starts at point 0 again, which is skipped because its vertex index equals last. Repeats are
    // recognised by index alone, so this relies on AddVertexWithBounds returning the same index
    // for the same point.
    for (int32_t j = 0; j < n; ++j) {
        const int32_t v = AddVertexWithBounds(points[indexes[j]]);
        if (v != last) {
            ring[kept++] = v;
            last = v;
        }
    }
    int16_t m = int16_t(kept);
    // Vertices 7, 7, 8, 9, 7 leave 7, 8, 9, 7 in the ring and m = 3.
    if (ring[kept - 1] == ring[0])
        --m;   // a closed ring given with its first point repeated
    TDFace& face = gTDFace[f];
    face.Vertex = std::move(ring);
    face.NextSub = -1;
    face.ParentIndex = f;
    face.VertexMax = m;
    face.TextureSp = face.Vertex[0];
    face.TextureEp = face.Vertex[1];
    int16_t planeN = m;
    CalcFacePlane(face.Vertex, planeN, face.Plane);
    face.Flags = 0;
    face.Texture = texture;
    SetFaceTextureScaleRaw(f, kDefaultScale, kDefaultScale);
    // A ring without area is not committed. The returned index then equals gTDFaceCount, and the
    // next adder reuses the slot.
    if (planeN > 2)
        ++gTDFaceCount;
    return f;
}

int32_t AddPointListFace(const vb::Array<TDVertex>& points, int16_t& n, int32_t parent, int16_t texture,
                         int32_t sizeU, int32_t sizeV, int16_t mode)
{
    ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    // n is also an output that CalcFacePlane may clear, so the corner count is kept here for the
    // face, which is committed either way.
    const int16_t count = n;
    vb::Array<int32_t> ring(count);
    int32_t lowest = 0;
    for (int32_t i = 0; i < count; ++i) {
        ring[i] = AddVertexWithBounds(points[i]);
        if (points[i].Height < points[lowest].Height)
            lowest = i;
    }
    TDFace& face = gTDFace[f];
    face.ParentIndex = parent == -1 ? f : parent;
    face.NextSub = -1;
    face.TextureOffsetU = 0;
    face.Flags = 0;
    face.VertexMax = count;
    face.Vertex = std::move(ring);
    if (count > 0) {
        // The texture axis runs along the lower edge at the lowest point.
        const int32_t prev = lowest == 0 ? count - 1 : lowest - 1;
        const int32_t next = lowest == count - 1 ? 0 : lowest + 1;
        // Of the two edges meeting at the lowest point, the one with the lower far end wins, the
        // following edge on a tie. Both branches keep ring order: heights 0, 2500, 2500, 0 give
        // the axis from corner 3 to corner 0.
        if (points[next].Height <= points[prev].Height) {
            face.TextureSp = face.Vertex[lowest];
            face.TextureEp = face.Vertex[next];
        } else {
            face.TextureSp = face.Vertex[prev];
            face.TextureEp = face.Vertex[lowest];
        }
    }
    CalcFacePlane(face.Vertex, n, face.Plane);
    face.Texture = texture;
    const TextureMapRec* map = sizingMap(face);
    // Mode 1 stretches the texture to the given sizes. Mode 0 prefers the map's own size, axis by
    // axis, and falls back to the given one where that is 0. A map of unknown size is instead
    // projected along the face normal with one scale for both axes.
    if (mode == 0 || mode == 1) {
        if (!map) {
            face.TextureScaleU = face.TextureScaleV = kDefaultScale;
        } else if (mode == 1) {
            face.TextureScaleV = truncatedScale(sizeV, map->height);
            face.TextureScaleU = truncatedScale(sizeU, map->width);
        } else if (map->sizeKnown != 0) {
            face.TextureScaleU = roundedScale(map->sizeX != 0 ? map->sizeX : sizeU, map->width);
            face.TextureScaleV = roundedScale(map->sizeY != 0 ? map->sizeY : sizeV, map->height);
        } else {
            face.Flags = int16_t(face.Flags | kFaceProjected);
            for (int k = 0; k < 3; ++k)
                face.ProjVector[k] = float(face.Plane[k]);
            face.TextureScaleU = face.TextureScaleV = roundedScale(sizeV, map->height);
        }
    }
    // Reads TextureScaleV when the offset has to be reduced, so it must follow the scale choice
    // above.
    face.TextureOffsetV = fitOffsetV(face, sizeV);
    if (parent >= 0) {
        TDFace& p = gTDFace[parent];
        // Links the face in directly behind its parent, ahead of earlier sub-faces.
        face.NextSub = p.NextSub;
        p.NextSub = f;
    }
    ++gTDFaceCount;
    return f;
}

void AttachSubFace(int32_t parent, int32_t sub)
{
    if (parent == sub)
        return;
    // Takes sub out of this chain first if it is already there; linking it twice would lose or
    // loop part of the chain. Only this parent's chain is searched, so a sub-face of another
    // parent has to be detached there beforehand.
    if (gTDFace[parent].NextSub != -1)
        Make3D3Module::DetachSubFace(parent, sub);
    TDFace& s = gTDFace[sub];
    TDFace& p = gTDFace[parent];
    // With the chain 5, 6 under the parent, attaching 7 gives 7, 5, 6.
    s.NextSub = p.NextSub;
    s.ParentIndex = parent;
    p.NextSub = sub;
}

// ---- texture placement ----

void SetFaceTextureScale(int32_t face, float su, float sv)
{
    TDFace& f = gTDFace[face];
    // Scale 4 is stored as 131072; GetFaceTextureParams divides by the same 32768.
    f.TextureScaleU = vb::CLng(double(su) * 32768);
    f.TextureScaleV = vb::CLng(double(sv) * 32768);
}

void GetFaceTextureParams(int32_t face, int32_t& offU, int32_t& offV, float& su, float& sv)
{
    const TDFace& f = gTDFace[face];
    offU = f.TextureOffsetU;
    offV = f.TextureOffsetV;
    su = float(f.TextureScaleU / 32768.0);
    sv = float(f.TextureScaleV / 32768.0);
}

void FitFaceTextureX(int32_t face, int32_t length)
{
    TDFace& f = gTDFace[face];
    f.TextureOffsetU = 0;
    const TextureMapRec* m = sizingMap(f);
    // Dividing by width - 1 puts the last texel, not the end of the picture, at the given length,
    // and needs at least two texels. 1000 mm over 101 texels is 10 mm each, stored as 327680 for
    // both axes to keep the proportions.
    if (m && m->width > 1)
        f.TextureScaleU = f.TextureScaleV = roundedScale(length, m->width - 1);
}

void FitFaceTextureY(int32_t face, int32_t length)
{
    TDFace& f = gTDFace[face];
    const TextureMapRec* m = sizingMap(f);
    if (m && m->height > 1)
        f.TextureScaleU = f.TextureScaleV = roundedScale(length, m->height - 1);
    // Set even without a map, and after the scale because the reduction depends on it.
    f.TextureOffsetV = fitOffsetV(f, length);
}

void SetFaceTextureSize(int32_t face, int32_t sizeU, int32_t sizeV)
{
    TDFace& f = gTDFace[face];
    f.TextureOffsetU = 0;
    if (const TextureMapRec* m = sizingMap(f)) {
        // Each axis gets its own scale over the full texel count, so the picture may be stretched,
        // unlike in the two Fit functions.
        f.TextureScaleU = truncatedScale(sizeU, m->width);
        f.TextureScaleV = truncatedScale(sizeV, m->height);
    }
    f.TextureOffsetV = fitOffsetV(f, sizeV);
}

void SetFaceTextureScaleRaw(int32_t face, int32_t su, int32_t sv)
{
    TDFace& f = gTDFace[face];
    // The given scales are only defaults: a map with a known size overrides them per axis, where 0
    // means no size for that axis. A width of 1024 mm over 256 texels gives 131072.
    f.TextureScaleU = su;
    f.TextureScaleV = sv;
    const TextureMapRec* m = sizingMap(f);
    if (!m || m->sizeKnown == 0)
        return;
    if (m->sizeX != 0)
        f.TextureScaleU = roundedScale(m->sizeX, m->width);
    if (m->sizeY != 0)
        f.TextureScaleV = roundedScale(m->sizeY, m->height);
}

} // namespace TDModule

namespace Make3D3Module {

bool DetachSubFace(int32_t root, int32_t face)
{
    if (root == face)
        return false;
    TDFace& r = gTDFace[root];
    TDFace& x = gTDFace[face];
    // The first sub-face hangs on the root itself; a later one needs its predecessor, which the
    // walk below finds. Removing 9 from 4, 9, 6 makes 4 point to 6.
    if (r.NextSub == face) {
        r.NextSub = x.NextSub;
    } else {
        // A damaged chain ends the walk after as many steps as there are faces.
        int32_t at = r.NextSub;
        TDFace* found = nullptr;
        for (int32_t steps = gTDFaceCount; at != -1 && steps > 0; --steps) {
            TDFace& s = gTDFace[at];
            if (s.NextSub == face) {
                found = &s;
                break;
            }
            at = s.NextSub;
        }
        // A face that is not in this chain is left untouched, including its links to another
        // parent.
        if (!found)
            return false;
        found->NextSub = x.NextSub;
    }
    // The detached face becomes its own parent with an empty chain, the state the adders give a
    // face without a parent.
    x.NextSub = -1;
    x.ParentIndex = face;
    return true;
}

} // namespace Make3D3Module
