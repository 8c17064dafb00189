/*
 * Gives callers copies of face and texture-map records and takes whole records back, so editing a
 * copy changes nothing until it is set. It also computes texture coordinates from a face's plane
 * or projection vector, and saves and restores the list of map names. Restored maps are marked as
 * not loaded, and GetTextureMap loads each one when it is first asked for.
 */
#include "model3d/store/model_access.h"

#include <cmath>

#include "plan/geometry/view_mapping.h"
#include "platform/io/binstream.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace TDModule {

int16_t GetFaceVertexCount(int32_t face)
{
    return gTDFace[face].VertexMax;
}

TDFace GetFace(int32_t face)
{
    return gTDFace[face];
}

void SetFace(int32_t face, const TDFace& record)
{
    gTDFace[face] = record;
}

int16_t GetTextureMapCount()
{
    return gTDTextureMapCount;
}

TextureMapRec GetTextureMapRecord(int16_t map)
{
    return gTDTextureMap[map];
}

TextureMapRec GetTextureMap(int16_t map)
{
    if (gTDTextureMap[map].loaded == 0)
        RegisterTextureMap(gTDTextureMap[map].name, QString(), 0);
    // Read from the table after the load, so the caller gets the record as registration left it.
    return gTDTextureMap[map];
}

void SetTextureMapRecord(int16_t map, const TextureMapRec& record)
{
    gTDTextureMap[map] = record;
    TextureMapsChanged();
}

void CalcFaceTextureUV(int32_t face, vb::Array<TDTexCoord>& uv, int32_t& uOrigin, int32_t& vOrigin)
{
    // a is the normal's height part, e its horizontal length, and (fx, g) its unit horizontal
    // direction in x and y. Neither a nor e is rescaled, so v is a true length only for a unit
    // normal.
    const TDFace& f = gTDFace[face];
    double a, e, g = 1, fx = 0;
    if (f.Flags & kFaceProjected) {
        a = f.ProjVector[1];
        e = CommonModule::FastHypot(f.ProjVector[0], f.ProjVector[2]);
        if (e > 0.00001) {
            g = f.ProjVector[2] / e;
            fx = f.ProjVector[0] / e;
        }
    } else {
        a = f.Plane[1];
        e = CommonModule::FastHypot(float(f.Plane[0]), float(f.Plane[2]));
        if (e > 0.00001) {
            g = f.Plane[2] / e;
            fx = f.Plane[0] / e;
        }
    }
    const TDVertex& o = gTDVertex[f.TextureSp];
    // A level face has no horizontal normal direction, so u follows the edge from TextureSp to
    // TextureEp. For an edge of 300 by 400, g is 0.6 and fx -0.8, which puts the end point at u
    // 500, v 0 before offsets.
    if (e <= 0.00001) {
        const TDVertex& q = gTDVertex[f.TextureEp];
        const float ax = float(q.X) - float(o.X), ay = float(q.Y) - float(o.Y);
        const float h = CommonModule::FastHypot(ax, ay);
        if (h >= 0.0001f) {
            g = ax / h;
            fx = -ay / h;
        } else {
            g = 1;
            fx = 0;
        }
    }
    // On a wall with normal (0, 0, 1), a point 1000 along x and 2400 above the origin vertex gets
    // u 1000 and v -2400, plus the offsets.
    auto coord = [&](const TDVertex& p) {
        const double dx = double(p.X) - o.X, dh = double(p.Height) - o.Height, dy = double(p.Y) - o.Y;
        return TDTexCoord{vb::CLng(g * dx - fx * dy + f.TextureOffsetU),
                          vb::CLng(a * fx * dx - e * dh + a * g * dy + f.TextureOffsetV)};
    };
    const int32_t n = f.VertexMax;
    if (uv.ubound() < n - 1)
        uv.redimPreserve(n - 1);
    for (int32_t k = 0; k < n; ++k)
        uv[k] = coord(gTDVertex[f.Vertex[k]]);
    // All differences are zero at the origin vertex, so this yields just the face's two offsets,
    // rounded like the other coordinates.
    const TDTexCoord at = coord(o);
    uOrigin = at.u;
    vOrigin = at.v;
}

void WriteTextureMapList(platform::BinaryWriter& out)
{
    out.writeInteger(gTDTextureMapCount);
    out.writeInteger(int16_t(std::max<int32_t>(0, gTDTextureMap.ubound())));
    for (int32_t i = 0; i < gTDTextureMapCount; ++i) {
        // A missing record still writes a name, which keeps the number of names equal to the
        // count.
        const TextureMapRec* r = gTDTextureMap.find(i);
        out.writeText(r ? r->name : QString());
    }
    out.writeText(QString());
}

void ReadTextureMapList(platform::BinaryReader& in)
{
    const int16_t n = in.readInteger();
    const int16_t c = in.readInteger();
    // The capacity is an upper bound, so capacity 10 allows 11 maps.
    if (in.failed() || n < 0 || c < 0 || int32_t(n) > int32_t(c) + 1)
        throw vb::RuntimeError(vb::ErrInputPastEnd);
    // Every name is read before the table changes: a damaged list leaves it.
    in.requireCount(int32_t(n) + 1, 2);
    std::vector<QString> names;
    names.reserve(std::size_t(n) + 1);
    // Runs to n inclusive to consume the closing empty name; otherwise the next read would start
    // on it.
    for (int32_t i = 0; i <= n; ++i)
        names.push_back(in.readText());
    if (in.failed())
        throw vb::RuntimeError(vb::ErrInputPastEnd);

    const int32_t capacity = std::max<int32_t>(c, n - 1);
    gTDTextureMap.erase();
    gTDTextureMap.redim(capacity);
    gTDMapAttr.erase();
    gTDMapAttr.redim(capacity);
    gTDMapPath.redim(capacity);
    for (int32_t i = 0; i < n; ++i) {
        TextureMapRec& r = gTDTextureMap[i];
        r.loaded = 0;
        r.name = names[std::size_t(i)].size() > 200 ? QStringLiteral("dummy.bmp") : names[std::size_t(i)];
        r.nextSmaller = r.nextLarger = int16_t(i);
    }
    gTDTextureMapCount = n;
    gTDTextureMapMax = int16_t(capacity);
    gTDMipNext = 0;
    TextureMapsChanged();
}

} // namespace TDModule
