// The binary shape file: the writer (the whole model as chunks), the reader
// that places a stored shape, and the reader of the stored box alone.
#include <cmath>
#include <vector>

#include "exchange/shape_files.h"
#include "exchange/tdb_records.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/td_module.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

constexpr int16_t kShapeMarkType = 27;
// Smallest face record: the fixed fields and four empty array blocks.
constexpr qint64 kFaceRecordMinBytes = TDXModule::kFaceRecordFixedBytes + 4 * 2;

// A float cosine of 90 degrees comes out near -0.00000004 rather than 0. Pulling values within
// 0.00001 of 0, 1 or -1 onto them keeps quarter turns free of stray offsets when coordinates are
// multiplied by them.
float snapUnit(float v)
{
    if (std::fabs(v) < 0.00001f)
        return 0;
    if (std::fabs(std::fabs(v) - 1.0f) < 0.00001f)
        return v < 0 ? -1.0f : 1.0f;
    return v;
}

int signOf(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

[[noreturn]] void bad(const char* chunk, const QString& what)
{
    throw vb::RuntimeError(vb::ErrInputPastEnd, QStringLiteral("%1: %2").arg(QLatin1String(chunk), what));
}

// Translates an index stored in the file to its index in the model, and throws instead of reading
// outside the map.
int32_t mapped(const std::vector<int32_t>& map, int32_t stored, const char* what)
{
    if (stored < 0 || stored >= int32_t(map.size()))
        bad("PLAN", QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(stored));
    return map[std::size_t(stored)];
}

} // namespace

namespace TDXModule {

// Chunk order matters to ReadTdbBound, which gets its answer from BOND without walking the larger
// tables behind it. The same tagMask must be given to the readers, or they won't recognise the
// tags.
void WriteTdbFile(BinaryWriter& w, uint32_t tagMask)
{
    // The plain end marker has length 0, and both readers pass over chunks without content, so it
    // doesn't stop them from reaching the masked chunks that follow.
    if (tagMask != 0) {
        w.writeRaw("END ", 4);
        w.writeLong(0);
    }
    qint64 at = BeginChunk(w, "BOND", tagMask);
    TDVertex lo, hi;
    CalcVisibleBound(lo, hi);
    WriteVertexRecord(w, lo);
    WriteVertexRecord(w, hi);
    EndChunk(w, at);

    at = BeginChunk(w, "VERT", tagMask);
    w.writeLong(gTDVertexCount);
    // The loop runs to the count inclusive, so a count of 8 is followed by 9 records. ReadTdbFile
    // relies on this extra record in all four tables.
    for (int32_t i = 0; i <= gTDVertexCount; ++i) {
        // An absent vertex is written as a default one. Leaving it out would shift the later
        // records, and faces refer to vertices by position.
        const TDVertex* v = gTDVertex.find(i);
        WriteVertexRecord(w, v ? *v : TDVertex{});
    }
    EndChunk(w, at);

    at = BeginChunk(w, "PLAN", tagMask);
    w.writeLong(gTDFaceCount);
    const TDFace spare;
    for (int32_t i = 0; i <= gTDFaceCount; ++i) {
        const TDFace* f = gTDFace.find(i);
        WriteFaceRecord(w, f ? *f : spare);
    }
    EndChunk(w, at);

    const int32_t T = gTDTextureMapCount;
    at = BeginChunk(w, "TEXT", tagMask);
    w.writeLong(T);
    for (int32_t i = 0; i < T; ++i)
        WriteTextEntry(w, i, gTDTextureMap[i].name);
    WriteTextEntry(w, 0, QString());
    EndChunk(w, at);

    at = BeginChunk(w, "TXT2", tagMask);
    w.writeLong(T);
    for (int32_t i = 0; i < T; ++i) {
        const TextureMapRec& m = gTDTextureMap[i];
        TdbSizeEntry e;
        e.Flag = m.sizeKnown;
        // Guards the divisions; a texture 1000 mm wide with 250 texels gives 4 mm per texel.
        if (m.width != 0 && m.height != 0) {
            e.MmPerTexelU = float(double(m.sizeX) / m.width);
            e.MmPerTexelV = float(double(m.sizeY) / m.height);
        }
        WriteSizeEntry(w, e);
    }
    WriteSizeEntry(w, {});
    EndChunk(w, at);
}

// Works in two stages: the chunks are first read into local tables, in whatever order they come,
// then vertices, textures and faces are added to the model. Bad data throws vb::RuntimeError.
void ReadTdbFile(BinaryReader& r, int16_t owner, TDVertex position, float angle, int32_t pivotX, int32_t pivotY,
                 float scaleX, float scaleH, float scaleY, uint32_t tagMask)
{
    // Cleared first, so that a shape without a gTDKaikouMap face doesn't keep the index from an
    // earlier read.
    SetKaikouFaceIndex(-1);
    // An odd number of negative scales turns the shape inside out, while two negatives cancel:
    // (-1, 1, 1) mirrors, (-1, -1, 1) doesn't. A zero scale makes the product 0 and counts as not
    // mirrored.
    const bool mirror = signOf(scaleH) * signOf(scaleX) * signOf(scaleY) < 0;
    const float c = snapUnit(std::cos(angle)), s = snapUnit(std::sin(angle));
    std::vector<TdbSizeEntry> sizes(1);
    TDVertex base;
    std::vector<TDVertex> verts;
    std::vector<TDFace> faces;
    std::vector<QString> names;
    bool haveVert = false, havePlan = false, haveText = false;

    std::array<char, 4> stored{};
    int32_t length = 0;
    while (ReadChunkHeader(r, stored, length)) {
        if (length < 1)
            continue;
        const std::array<char, 4> tag = UnmaskChunkTag(stored, tagMask);
        if (TagIs(tag, "VERT")) {
            const int32_t n = ReadTableCount(r, kVertexRecordBytes, "VERT");
            verts.resize(std::size_t(n) + 1);
            for (TDVertex& v : verts)
                v = ReadVertexRecord(r);
            // Drops the extra record, so that verts.size() equals the stored count and serves as
            // the limit for vertex indexes.
            verts.pop_back();
            haveVert = true;
        } else if (TagIs(tag, "PLAN")) {
            const int32_t n = ReadTableCount(r, kFaceRecordMinBytes, "PLAN");
            faces.clear();
            faces.resize(std::size_t(n) + 1);
            for (int32_t i = 0; i <= n; ++i) {
                // Rethrown with the record number, which the inner reader doesn't know.
                try {
                    ReadFaceRecord(r, faces[std::size_t(i)]);
                } catch (const vb::RuntimeError& e) {
                    bad("PLAN", QStringLiteral("record %1: %2").arg(i).arg(e.description()));
                }
            }
            faces.pop_back();
            havePlan = true;
        } else if (TagIs(tag, "TEXT")) {
            const int32_t n = ReadTableCount(r, 6, "TEXT");
            // Unlike the vertex and face tables, this one keeps its extra blank entry, so the
            // valid texture indexes end at names.size() - 2.
            names.assign(std::size_t(n) + 1, QString());
            for (QString& name : names) {
                int32_t index = 0;
                ReadTextEntry(r, index, name);
            }
            haveText = true;
        } else if (TagIs(tag, "TXT2")) {
            const int32_t n = ReadTableCount(r, kSizeEntryBytes, "TXT2");
            sizes.resize(std::size_t(n) + 1);
            for (TdbSizeEntry& e : sizes)
                e = ReadSizeEntry(r);
        } else if (TagIs(tag, "BOND")) {
            // The low corner becomes the origin of the shape. The high corner is read only to move
            // past it.
            base = ReadVertexRecord(r);
            ReadVertexRecord(r);
        } else if (TagIs(tag, "END ") || TagIs(stored, "END ")) {
            break;
        } else {
            if (length > r.remaining())
                bad("?", QStringLiteral("chunk of %1 bytes past the end").arg(length));
            r.skip(length);
        }
    }
    // BOND and TXT2 may be absent: base then keeps its default value, and the sizes are filled in
    // below.
    if (!haveVert || !havePlan || !haveText)
        bad(!haveVert ? "VERT" : (!havePlan ? "PLAN" : "TEXT"), QStringLiteral("missing"));
    // A missing or short size table is replaced as a whole by 1 mm per texel, so that sizes can be
    // indexed by any texture number that passes the checks.
    if (sizes.size() < names.size())
        sizes.assign(names.size(), TdbSizeEntry{0, 1.0f, 1.0f});
    // A size of 0 mm per texel reads as no size at all.
    for (TdbSizeEntry& e : sizes)
        if (e.MmPerTexelU == 0 || e.MmPerTexelV == 0)
            e.MmPerTexelU = e.MmPerTexelV = 1.0f;

    // Every reference is checked before the first face is added, so that no
    // face is left linking outside the model.
    const int32_t F = int32_t(faces.size());
    const int32_t N = int32_t(verts.size());
    // Records 0 to 3 are neither checked nor placed. Parent and sub-face links must therefore
    // point at record 4 or later, with -1 standing for no next sub-face.
    for (int32_t i = 4; i < F; ++i) {
        const TDFace& src = faces[std::size_t(i)];
        for (int32_t j = 0; j < src.VertexMax; ++j)
            if (src.Vertex[j] < 0 || src.Vertex[j] >= N)
                bad("PLAN", QStringLiteral("record %1: vertex %2").arg(i).arg(src.Vertex[j]));
        if (src.TextureSp < 0 || src.TextureSp >= N || src.TextureEp < 0 || src.TextureEp >= N)
            bad("PLAN", QStringLiteral("record %1: texture axis").arg(i));
        if (src.Texture < 0 || src.Texture + 1 >= int32_t(names.size()))
            bad("PLAN", QStringLiteral("record %1: texture %2").arg(i).arg(src.Texture));
        if (src.ParentIndex < 4 || src.ParentIndex >= F)
            bad("PLAN", QStringLiteral("record %1: parent %2").arg(i).arg(src.ParentIndex));
        if (src.NextSub != -1 && (src.NextSub < 4 || src.NextSub >= F))
            bad("PLAN", QStringLiteral("record %1: next sub-face %2").arg(i).arg(src.NextSub));
    }
    TDModule::MarkVertexBase();
    std::vector<int32_t> vmap(verts.size());
    for (std::size_t i = 0; i < verts.size(); ++i) {
        const TDVertex& v = verts[i];
        // The pivot is subtracted after scaling, so it is in scaled units. With X 150, base 100,
        // scale 2 and pivot 30, x1 is 70; a 90 degree turn (c 0, s 1) then carries those 70 to Y.
        // Height is scaled and shifted but not turned.
        const int32_t x1 = vb::CLng(double(scaleX) * (double(v.X) - base.X) - pivotX);
        const int32_t h1 = vb::CLng(double(scaleH) * (double(v.Height) - base.Height));
        const int32_t y1 = vb::CLng(double(scaleY) * (double(v.Y) - base.Y) - pivotY);
        vmap[i] = TDModule::AddVertexPlain(vb::CLng(double(c) * x1 - double(s) * y1 + position.X),
                                           vb::CLng(double(h1) + position.Height),
                                           vb::CLng(double(s) * x1 + double(c) * y1 + position.Y));
    }
    std::vector<int16_t> mapOf(names.size());
    std::vector<bool> atName(names.size());
    QString folder = gDataFolder;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        atName[i] = names[i].startsWith(QLatin1Char('@'));
        mapOf[i] = TDModule::RegisterTextureMap(names[i], folder, 0);
    }
    // The vertices and texture maps have already been added at this point, even when there is no
    // face to place.
    if (F <= 4)
        return;
    TDModule::ReserveFaces(F);
    std::vector<int32_t> fmap(std::size_t(F), -1);
    // Faces are appended in file order with none left out, so their final indexes are known
    // beforehand: with 10 faces in the model, record 4 becomes 10 and record 7 becomes 13.
    const int32_t firstNew = gTDFaceCount;
    for (int32_t i = 4; i < F; ++i)
        fmap[std::size_t(i)] = firstNew + (i - 4);
    for (int32_t i = 4; i < F; ++i) {
        const TDFace& src = faces[std::size_t(i)];
        const int32_t fi = gTDFaceCount;
        TDModule::ReserveFaces(1);
        TDFace& f = gTDFace[fi];
        f = src;
        // Parent and next sub-face hold neutral values until the last loop, because the copied
        // ones are still file indexes.
        f.ParentIndex = fi;
        f.NextSub = -1;
        for (int32_t j = 0; j < f.VertexMax; ++j)
            f.Vertex[j] = mapped(vmap, f.Vertex[j], "vertex");
        const int32_t n = f.VertexMax;
        // Mirroring reverses the winding, so the order is turned back around vertex 0: 0,1,2,3
        // becomes 0,3,2,1. Normals move with their vertices. This must come before CalcFacePlane,
        // which works from the vertex order.
        if (mirror) {
            for (int32_t j = 1; j <= n / 2; ++j) {
                std::swap(f.Vertex[n - j], f.Vertex[j]);
                if (f.NormalFlag != 0)
                    std::swap(f.Normal[n - j], f.Normal[j]);
            }
        }
        f.TextureSp = mapped(vmap, f.TextureSp, "texture start");
        f.TextureEp = mapped(vmap, f.TextureEp, "texture end");
        TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
        const int32_t m = f.Texture;
        if (m < 0 || m + 1 >= int32_t(names.size()))
            bad("PLAN", QStringLiteral("texture %1").arg(m));
        f.Texture = mapOf[std::size_t(m)];
        const TdbSizeEntry& se = sizes[std::size_t(m)];
        // Stored scales are fixed point with 32768 as 1.0, in terms of the stored texel size. A
        // stored 65536 at 4 mm per texel gives 0.5; the multiplication further down brings in the
        // size of the texture registered here.
        float rU = float(double(src.TextureScaleU) / se.MmPerTexelU / 32768.0);
        float rV = float(double(src.TextureScaleV) / se.MmPerTexelV / 32768.0);
        if (mirror)
            rV = -rV;
        if (f.Flags & kFaceProjected) {
            // Both components are copied first, since the first assignment overwrites an input of
            // the second.
            const float vx = f.ProjVector[0], vy = f.ProjVector[2];
            f.ProjVector[0] = c * vx - s * vy;
            f.ProjVector[2] = s * vx + c * vy;
            AdjustTextureScale(f.ProjVector[0], f.ProjVector[1], f.ProjVector[2], c, s, scaleX, scaleH, scaleY, rU,
                               rV);
        } else {
            AdjustTextureScale(f.Plane[0], f.Plane[1], f.Plane[2], c, s, std::fabs(scaleX), scaleH, scaleY, rU, rV);
        }
        const TextureMapRec& M = gTDTextureMap[f.Texture];
        // A size of exactly 1 on a name without '@' means that no real size was stored, so the
        // scale goes back without the registered texture's size. Names with '@' use that size even
        // then, provided width and height are known.
        if (!atName[std::size_t(m)] && se.MmPerTexelU == 1.0f && se.MmPerTexelV == 1.0f) {
            f.TextureScaleU = vb::CLng(double(rU) * 32768);
            f.TextureScaleV = vb::CLng(double(rV) * 32768);
        } else if (M.width != 0 && M.height != 0) {
            f.TextureScaleU = vb::CLng(double(M.sizeX) / M.width * rU * 32768);
            f.TextureScaleV = vb::CLng(double(M.sizeY) / M.height * rV * 32768);
        } else {
            f.TextureScaleU = vb::CLng(double(rU) * 32768);
            f.TextureScaleV = vb::CLng(double(rV) * 32768);
        }
        if (f.NormalFlag != 0) {
            for (int32_t j = 0; j < int32_t(f.Normal.size()); ++j) {
                TDNormal& nn = f.Normal[j];
                const double nx = nn.x, ny = nn.y;
                nn.x = vb::CInt(c * nx - s * ny);
                nn.y = vb::CInt(s * nx + c * ny);
            }
        }
        if (gTDKaikouMap >= 0 && f.Texture == gTDKaikouMap) {
            SetKaikouFaceIndex(fi);
            f.Flags |= kFaceHole;
        }
        f.Mark = -1;
        // The mask keeps the face number within a non-negative int16_t; face 32768 of a shape
        // wraps to 0.
        TDMarkModule::ApplyFaceMark(owner, kShapeMarkType, int16_t((i - 4) & 0x7FFF), fi);
        ++gTDFaceCount;
    }
    // Links are set in a second pass because a record may refer to one that comes after it. They
    // are taken from the untouched file records, not from the placed faces.
    for (int32_t i = 4; i < F; ++i) {
        TDFace& f = gTDFace[fmap[std::size_t(i)]];
        const int32_t p = faces[std::size_t(i)].ParentIndex;
        if (p < 4 || p >= F)
            bad("PLAN", QStringLiteral("parent %1").arg(p));
        f.ParentIndex = fmap[std::size_t(p)];
        const int32_t nx = faces[std::size_t(i)].NextSub;
        f.NextSub = nx >= 0 ? fmap[std::size_t(nx)] : nx;
    }
}

// The outputs are written only on success. A file that can't be opened, has no BOND chunk or
// breaks off inside it gives false rather than an exception.
bool ReadTdbBound(const QString& path, int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX, int32_t& maxH,
                  int32_t& maxY, uint32_t tagMask)
{
    try {
        BinaryReader r = BinaryReader::openFile(path);
        // Short reads now set the failed state instead of throwing, which is why it is tested
        // before the corners are used.
        r.setThrowOnError(false);
        std::array<char, 4> stored{};
        int32_t length = 0;
        while (ReadChunkHeader(r, stored, length)) {
            if (length <= 0)
                continue;
            if (TagIs(UnmaskChunkTag(stored, tagMask), "BOND")) {
                const TDVertex lo = ReadVertexRecord(r), hi = ReadVertexRecord(r);
                if (r.failed())
                    return false;
                minX = lo.X, minH = lo.Height, minY = lo.Y;
                maxX = hi.X, maxH = hi.Height, maxY = hi.Y;
                return true;
            }
            if (TagIs(stored, "END "))
                return false;
            r.skip(length);
        }
    } catch (const vb::RuntimeError&) {
    }
    return false;
}

} // namespace TDXModule
