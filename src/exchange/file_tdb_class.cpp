/*
 * Holds one 3D part in its own tables of vertices, planes and textures, and moves it between part
 * files and the drawing's global tables. Planes name their vertices, textures and related planes
 * by index, so reading a file checks those indexes, and copying to or from the drawing translates
 * them. A hash over the coordinates lets equal points share one vertex. Placing a part file takes
 * a fixed order: LoadFile, GetBound for the placement matrix, Modify3D, Store3D, and then
 * StoreKaikouPlane for the openings that Store3D collected.
 */
#include "exchange/file_tdb_class.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFileInfo>

#include "exchange/tdb_records.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/render_values.h"
#include "model3d/store/shape_readers.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/binstream.h"
#include "platform/io/ini.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// Bits of a face's Flags: kSelected picks the faces AddSelectPlane copies and is cleared in the
// copies; kOpening is set by Store3D on faces that carry the opening texture.
constexpr int16_t kSelected = 0x8;
constexpr int16_t kOpening = 0x10;

// Limits the result to 32 bits, because converting an out-of-range double to an integer is
// undefined; 3e9 becomes 2147483647.
int32_t roundLong(double v)
{
    const double r = vb::RoundEven(v);
    // Written as a negated test so that NaN, which fails every comparison, also ends here and
    // never reaches the cast.
    if (!(r >= double(std::numeric_limits<int32_t>::min())))
        return std::numeric_limits<int32_t>::min();
    if (r > double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

// Limits to the 16 bits of a normal's component; 40000 becomes 32767.
int16_t roundInt(double v) { return int16_t(std::clamp(vb::RoundEven(v), -32768.0, 32767.0)); }

bool fits32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

// The material category a "@category:file" texture name names; empty else.
QString categoryOf(const QString& name)
{
    if (!name.startsWith(u'@'))
        return {};
    // In "@屋根:a.bmp" the colon is at index 3, so two characters after the "@" are taken: "屋根". A
    // name without a colon has no category.
    const int colon = name.indexOf(u':');
    return colon > 0 ? name.mid(1, colon - 1) : QString();
}

// A category not listed here keeps the caller's kind. Store3D compares the result with that kind
// to decide whether a texture has to be rescaled.
int16_t markKindOf(const QString& category, int16_t markt)
{
    if (category == QStringLiteral("屋根"))
        return 15;
    if (category == QStringLiteral("鼻隠し"))
        return 16;
    if (category == QStringLiteral("外壁１"))
        return 12;
    if (category == QStringLiteral("軒裏"))
        return 14;
    return markt;
}

} // namespace

FileTDBClass::FileTDBClass() { Init(); }

// ---- vertex hash -------------------------------------------------------------------

int32_t FileTDBClass::CalcHashVertex(int32_t x, int32_t height, int32_t y)
{
    // The products are formed in 64 bits so that they can be tested before narrowing. For x 1,
    // height 2, y 3: a is 7, b is 6 + 33 = 39, and 7 ^ 39 = 32, which is then reduced to a bucket
    // number.
    const int64_t a = int64_t(x) * 7;
    const int64_t b = int64_t(height) * 3 + int64_t(y) * 11;
    // What would overflow 32 bits goes to bucket 0.
    if (!fits32(a) || !fits32(int64_t(height) * 3) || !fits32(int64_t(y) * 11) || !fits32(b))
        return 0;
    const int32_t v = int32_t(a) ^ int32_t(b);
    // The smallest 32-bit value has no positive counterpart, so std::abs could not represent its
    // result.
    if (v == std::numeric_limits<int32_t>::min())
        return 0;
    return std::abs(v) % kBuckets;
}

// -1 marks an empty bucket.
void FileTDBClass::ClearHashTbl() { mHashHead.fill(-1); }

// Each bucket is a ring linked both ways. The new vertex goes between the last one and the head
// and becomes the head itself: adding 9 to a ring holding only 5 makes each the other's Prev and
// Next. Its coordinates must already be stored, since the bucket is worked out from them.
void FileTDBClass::AddHashLink(int32_t v)
{
    const TDVertex& p = mVertex[size_t(v)];
    const int32_t h = CalcHashVertex(p.X, p.Height, p.Y);
    TDVertexLink& l = mHashLink[size_t(v)];
    const int32_t e = mHashHead[size_t(h)];
    // A lone vertex points to itself, so walking and unlinking need no special end of list.
    if (e < 0) {
        l.Prev = v;
        l.Next = v;
    } else {
        TDVertexLink& head = mHashLink[size_t(e)];
        l.Next = e;
        l.Prev = head.Prev;
        mHashLink[size_t(head.Prev)].Next = v;
        head.Prev = v;
    }
    mHashHead[size_t(h)] = v;
}

// The bucket is found from the vertex's present coordinates, so a vertex must be unlinked before
// it is moved; otherwise the wrong head would be looked at.
void FileTDBClass::DelHashLink(int32_t v)
{
    TDVertexLink& l = mHashLink[size_t(v)];
    // Next is -1 once a vertex has been unlinked, which makes a second call do nothing.
    if (l.Next == -1)
        return;
    const TDVertex& p = mVertex[size_t(v)];
    const int32_t h = CalcHashVertex(p.X, p.Height, p.Y);
    // If the head goes, its successor takes over; if it was alone in the ring, the bucket becomes
    // empty.
    if (mHashHead[size_t(h)] == v)
        mHashHead[size_t(h)] = l.Next == v ? -1 : l.Next;
    mHashLink[size_t(l.Next)].Prev = l.Prev;
    mHashLink[size_t(l.Prev)].Next = l.Next;
    l.Prev = l.Next = -1;
}

// Returns the index of the vertex with exactly these coordinates, or -1. There is no tolerance:
// points one unit apart stay separate.
int32_t FileTDBClass::FindHashVertex(int32_t x, int32_t height, int32_t y) const
{
    const int32_t head = mHashHead[size_t(CalcHashVertex(x, height, y))];
    if (head < 0)
        return -1;
    int32_t v = head;
    // The step limit ends the walk even if a damaged ring never comes back to its head.
    for (int32_t steps = 0; steps <= mVertexCount; ++steps) {
        const TDVertex& p = mVertex[size_t(v)];
        if (p.X == x && p.Height == height && p.Y == y)
            return v;
        v = mHashLink[size_t(v)].Next;
        if (v == head || v < 0 || v >= mVertexCount)
            break;
    }
    return -1;
}

// Links the first mVertexCount vertices afresh by their present coordinates. Old links need no
// clearing, because AddHashLink overwrites both links of the vertex it adds.
void FileTDBClass::InitHashVertex()
{
    ClearHashTbl();
    if (mHashLink.size() < mVertex.size())
        mHashLink.resize(mVertex.size());
    for (int32_t i = 0; i < mVertexCount; ++i)
        AddHashLink(i);
}

// Returns the index of an equal vertex if there is one, else appends a new one. The append can
// reallocate mVertex, so references into it do not survive this call.
int32_t FileTDBClass::SetHashVertex(int32_t x, int32_t height, int32_t y)
{
    const int32_t r = FindHashVertex(x, height, y);
    if (r >= 0)
        return r;
    // Keeps at least one spare record behind the last vertex: with 11 records, adding vertex 10
    // first grows the table to 111.
    if (size_t(mVertexCount) + 1 >= mVertex.size())
        mVertex.resize(size_t(mVertexCount) + 101);
    if (mHashLink.size() < mVertex.size())
        mHashLink.resize(mVertex.size());
    // The coordinates go in before linking, as AddHashLink reads them to choose the bucket.
    mVertex[size_t(mVertexCount)] = {x, height, y};
    AddHashLink(mVertexCount);
    return mVertexCount++;
}

// Prints nothing: it checks the hash and returns false when a link leaves the valid range, when a
// successor does not point back, or when a ring fails to close within the number of vertices.
bool FileTDBClass::PrintHashTbl() const
{
    for (int32_t h = 0; h < kBuckets; ++h) {
        const int32_t head = mHashHead[size_t(h)];
        if (head < 0)
            continue;
        int32_t v = head;
        for (int32_t steps = 0;; ++steps) {
            if (steps > mVertexCount || v < 0 || v >= mVertexCount)
                return false;
            const int32_t next = mHashLink[size_t(v)].Next;
            if (next < 0 || mHashLink[size_t(next)].Prev != v)
                return false;
            v = next;
            if (v == head)
                break;
        }
    }
    return true;
}

// ---- the part ----------------------------------------------------------------------

void FileTDBClass::Init()
{
    mPlane.assign(5, TDFace{});
    mTexture.assign(11, TextureEntry{});
    mMapParam.assign(11, MapParam{});
    mVertex.assign(11, TDVertex{});
    // mPlaneCount is the index after the last plane, not the number of planes. The records below
    // kFirstPlane are not used as planes, so an empty part starts with this value.
    mPlaneCount = kFirstPlane;
    mVertexCount = 0;
    mTextureCount = 0;
    ClearHashTbl();
    mHashLink.assign(mVertex.size(), TDVertexLink{0, 0});
    InitHashVertex();
    TDXModule::InitBoundBox(mBoundMin, mBoundMax);
}

// Returns the index of the new entry without looking for an equal name. A scale of 0 is stored as
// 1 because Store3D divides by it. Map stays 0 until someone sets the drawing's map number.
int16_t FileTDBClass::AddTexture(const QString& name, int16_t mode, float su, float sv)
{
    // Both tables grow together, since one index serves the entry and its scale.
    if (size_t(mTextureCount) + 1 >= mTexture.size()) {
        mTexture.resize(mTexture.size() + 10);
        mMapParam.resize(mTexture.size());
    }
    mTexture[size_t(mTextureCount)] = {0, name};
    mMapParam[size_t(mTextureCount)] = {mode, su == 0 ? 1.0f : su, sv == 0 ? 1.0f : sv};
    return int16_t(mTextureCount++);
}

// Only vertices that a plane's outline uses are measured; points that serve just to place a
// texture do not widen the box. Without such vertices the result stays as InitBoundBox sets it.
void FileTDBClass::CalcBound(TDVertex& mn, TDVertex& mx) const
{
    TDXModule::InitBoundBox(mn, mx);
    for (int32_t p = kFirstPlane; p < mPlaneCount && p < int32_t(mPlane.size()); ++p) {
        const TDFace& f = mPlane[size_t(p)];
        for (int32_t i = 0; i < f.VertexMax && f.Vertex.inRange(i); ++i) {
            const int32_t v = f.Vertex[i];
            if (v < 0 || v >= mVertexCount)
                continue;
            const TDVertex& q = mVertex[size_t(v)];
            mn = {std::min(mn.X, q.X), std::min(mn.Height, q.Height), std::min(mn.Y, q.Y)};
            mx = {std::max(mx.X, q.X), std::max(mx.Height, q.Height), std::max(mx.Y, q.Y)};
        }
    }
}

// The order is X, height, plan Y, so miny and maxy are heights. The placement callback gets its
// six values in this same order.
void FileTDBClass::GetBound(int32_t& minx, int32_t& miny, int32_t& minz, int32_t& maxx, int32_t& maxy,
                            int32_t& maxz) const
{
    TDVertex mn, mx;
    CalcBound(mn, mx);
    minx = mn.X;
    miny = mn.Height;
    minz = mn.Y;
    maxx = mx.X;
    maxy = mx.Height;
    maxz = mx.Y;
}

void FileTDBClass::AddSelectPlane()
{
    // What the part held before is discarded.
    Init();
    std::vector<int32_t> list;
    for (int32_t j = 4; j < gTDFaceCount && gTDFace.inRange(j); ++j) {
        const TDFace& f = gTDFace[j];
        // Only a selected face that is its own parent starts a group. Its sub-faces follow through
        // NextSub, whether or not they are selected themselves.
        if (!(f.Flags & kSelected) || f.ParentIndex != j || f.VertexMax <= 0)
            continue;
        list.push_back(j);
        int32_t k = j;
        for (int32_t steps = 0; steps <= gTDFaceCount; ++steps) {
            const int32_t n = gTDFace[k].NextSub;
            if (n < 0 || !gTDFace.inRange(n))
                break;
            if (gTDFace[n].ParentIndex == j) {
                list.push_back(n);
                k = n;
            } else {
                // This changes the drawing's own chain. With 10 -> 11 -> 12 where 11 has another
                // parent, 10 is linked straight to 12, and 12 is examined next.
                gTDFace[k].NextSub = gTDFace[n].NextSub;
            }
        }
    }
    // Drawing face number to part plane number; 0 for faces that are not copied.
    std::vector<int32_t> map(size_t(std::max(gTDFaceCount, 0)) + 1, 0);
    const int32_t first = mPlaneCount;
    for (int32_t j : list) {
        if (size_t(mPlaneCount) + 1 >= mPlane.size())
            mPlane.resize(size_t(mPlaneCount) + 101);
        TDFace f = gTDFace[j];
        f.Flags = int16_t(f.Flags & ~kSelected);
        // AddVertex turns a drawing vertex into the part's own index; a vertex number the drawing
        // does not have becomes 0.
        auto vertexOf = [&](int32_t v) {
            const TDVertex* q = gTDVertex.find(v);
            return q ? AddVertex(q->X, q->Height, q->Y) : 0;
        };
        for (int32_t i = 0; i < f.VertexMax && f.Vertex.inRange(i); ++i)
            f.Vertex[i] = vertexOf(f.Vertex[i]);
        // The texture's start and end are vertex numbers as well and need the same translation.
        f.TextureSp = vertexOf(f.TextureSp);
        f.TextureEp = vertexOf(f.TextureEp);
        mPlane[size_t(mPlaneCount)] = std::move(f);
        map[size_t(j)] = mPlaneCount++;
    }
    // Links are translated in a second pass, because a parent or next face may only get its new
    // number after the face that names it. A NextSub of -1 is left alone and still ends the chain.
    for (int32_t p = first; p < mPlaneCount; ++p) {
        TDFace& f = mPlane[size_t(p)];
        if (f.ParentIndex >= 0 && f.ParentIndex < int32_t(map.size()))
            f.ParentIndex = map[size_t(f.ParentIndex)];
        if (f.NextSub >= 0 && f.NextSub < int32_t(map.size()))
            f.NextSub = map[size_t(f.NextSub)];
    }
    // Until here Texture holds the drawing's map number; now it becomes an index into mTexture,
    // with one entry for each map number. Planes with maps 7, 3 and 7 get entries 0, 1 and 0.
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        TDFace& f = mPlane[size_t(p)];
        int32_t found = -1;
        for (int32_t i = 0; i < mTextureCount; ++i)
            if (mTexture[size_t(i)].Map == f.Texture) {
                found = i;
                break;
            }
        if (found < 0) {
            const TextureMapRec* m = gTDTextureMap.find(f.Texture);
            MapParam mp;
            if (m) {
                mp.Mode = m->sizeKnown;
                // Size in mm per pixel: 900 mm over 300 pixels gives 3. Without a loaded picture
                // of known width and height there is nothing to divide by, and the default scale
                // stays.
                if (m->loaded != 0 && m->width > 0 && m->height > 0) {
                    mp.ScaleU = float(double(m->sizeX) / m->width);
                    mp.ScaleV = float(double(m->sizeY) / m->height);
                }
            }
            found = AddTexture(m ? m->name : QString(), mp.Mode, mp.ScaleU, mp.ScaleV);
            mTexture[size_t(found)].Map = f.Texture;
        }
        f.Texture = int16_t(found);
    }
    // Cuts each table to its count plus one spare record, the same shape a loaded file has.
    // GetKaikouPlane and ModifyXPlane rely on it, as they stop one short of the table size.
    mVertex.resize(size_t(mVertexCount) + 1);
    mHashLink.resize(mVertex.size());
    mPlane.resize(size_t(mPlaneCount) + 1);
    mTexture.resize(size_t(mTextureCount) + 1);
    mMapParam.resize(size_t(mTextureCount) + 1);
}

void FileTDBClass::SaveFile(BinaryWriter& w)
{
    // The box is worked out again at each save, so it fits the planes as they now are.
    CalcBound(mBoundMin, mBoundMax);
    qint64 at = TDXModule::BeginChunk(w, "BOND", 0);
    TDXModule::WriteVertexRecord(w, mBoundMin);
    TDXModule::WriteVertexRecord(w, mBoundMax);
    TDXModule::EndChunk(w, at);

    // Each table as its count and count + 1 records, the last unused.
    at = TDXModule::BeginChunk(w, "VERT", 0);
    w.writeLong(mVertexCount);
    for (int32_t i = 0; i <= mVertexCount; ++i)
        TDXModule::WriteVertexRecord(w, i < int32_t(mVertex.size()) ? mVertex[size_t(i)] : TDVertex{});
    TDXModule::EndChunk(w, at);

    at = TDXModule::BeginChunk(w, "PLAN", 0);
    w.writeLong(mPlaneCount);
    // Stands in when a table holds no spare record, so the number of records written still matches
    // the count.
    const TDFace spare;
    for (int32_t i = 0; i <= mPlaneCount; ++i)
        TDXModule::WriteFaceRecord(w, i < int32_t(mPlane.size()) ? mPlane[size_t(i)] : spare);
    TDXModule::EndChunk(w, at);

    at = TDXModule::BeginChunk(w, "TEXT", 0);
    w.writeLong(mTextureCount);
    for (int32_t i = 0; i <= mTextureCount; ++i) {
        const TextureEntry e = i < int32_t(mTexture.size()) ? mTexture[size_t(i)] : TextureEntry{};
        TDXModule::WriteTextEntry(w, e.Map, e.Name);
    }
    TDXModule::EndChunk(w, at);

    at = TDXModule::BeginChunk(w, "TXT2", 0);
    w.writeLong(mTextureCount);
    for (int32_t i = 0; i <= mTextureCount; ++i) {
        // Entry i belongs to texture i of the chunk before. A scale of 0 is written as 1, just as
        // it is read.
        const MapParam p = i < int32_t(mMapParam.size()) ? mMapParam[size_t(i)] : MapParam{};
        TDXModule::WriteSizeEntry(w, {p.Mode, p.ScaleU == 0 ? 1.0f : p.ScaleU, p.ScaleV == 0 ? 1.0f : p.ScaleV});
    }
    TDXModule::EndChunk(w, at);
}

// Returns 0 on success, else the number of the runtime error. The commit comes last, after every
// chunk has been written.
int32_t FileTDBClass::SaveAs(const QString& fname)
{
    try {
        BinaryWriter w = BinaryWriter::createFile(fname);
        SaveFile(w);
        w.commit();
        return 0;
    } catch (const vb::RuntimeError& e) {
        return e.number();
    }
}

// Afterwards the part holds the selected faces, even if the file could not be written.
int32_t FileTDBClass::SaveSelectPlane(const QString& fname)
{
    Init();
    AddSelectPlane();
    return SaveAs(fname);
}

// Turns the part in plan about (rx, rz); co and si are the cosine and sine, and heights stay. With
// co 0, si 1 and the centre at the origin, (100, 0) goes to (0, -100). Only the vertices change,
// not the planes' equations or normals.
void FileTDBClass::ConvVertex(double co, double si, int32_t rx, int32_t rz)
{
    for (int32_t i = 0; i < mVertexCount; ++i) {
        TDVertex& v = mVertex[size_t(i)];
        const double dx = double(v.X) - rx, dy = double(v.Y) - rz;
        v.X = roundLong(rx + dx * co + dy * si);
        v.Y = roundLong(rz - dx * si + dy * co);
    }
}

bool FileTDBClass::readChunks(const QString& path)
{
    using namespace TDXModule;
    constexpr qint64 kFaceMin = kFaceRecordFixedBytes + 4 * 2;
    BinaryReader r = BinaryReader::openFile(path);
    // A single record here lets the test after the loop notice a file without a "TXT2" chunk.
    mMapParam.assign(1, MapParam{});
    std::array<char, 4> tag{};
    int32_t length = 0;
    while (ReadChunkHeader(r, tag, length)) {
        if (length <= 0)
            continue;
        if (TagIs(tag, "VERT")) {
            const int32_t n = ReadTableCount(r, kVertexRecordBytes, "VERT");
            // The file holds one record more than its count; the extra one is read too, so that
            // the next chunk header is found in the right place.
            mVertex.assign(size_t(n) + 1, TDVertex{});
            for (TDVertex& v : mVertex)
                v = ReadVertexRecord(r);
            mVertexCount = n;
        } else if (TagIs(tag, "PLAN")) {
            const int32_t n = ReadTableCount(r, kFaceMin, "PLAN");
            mPlane.assign(size_t(n) + 1, TDFace{});
            for (TDFace& f : mPlane)
                ReadFaceRecord(r, f);
            mPlaneCount = n;
        } else if (TagIs(tag, "TEXT")) {
            const int32_t n = ReadTableCount(r, 6, "TEXT");
            mTexture.assign(size_t(n) + 1, TextureEntry{});
            for (TextureEntry& e : mTexture)
                ReadTextEntry(r, e.Map, e.Name);
            mTextureCount = n;
        } else if (TagIs(tag, "TXT2")) {
            const int32_t n = ReadTableCount(r, kSizeEntryBytes, "TXT2");
            mMapParam.assign(size_t(n) + 1, MapParam{});
            for (MapParam& p : mMapParam) {
                const TdbSizeEntry e = ReadSizeEntry(r);
                // A scale of 0 would divide: it reads as 1.
                p = {e.Flag, e.MmPerTexelU == 0 ? 1.0f : e.MmPerTexelU, e.MmPerTexelV == 0 ? 1.0f : e.MmPerTexelV};
            }
        } else if (TagIs(tag, "BOND")) {
            mBoundMin = ReadVertexRecord(r);
            mBoundMax = ReadVertexRecord(r);
        } else if (TagIs(tag, "END ")) {
            break;
        } else {
            // An unknown chunk is passed over by its length. A length beyond the end of the file
            // is an error, which LoadFile turns into a failed load.
            if (length > r.remaining())
                throw vb::RuntimeError(vb::ErrInputPastEnd);
            r.skip(length);
        }
    }
    // Scales missing or too few: all textures get the defaults. With 3 textures and no "TXT2"
    // chunk, 3 >= 1 holds and four records are made.
    if (mTextureCount >= int32_t(mMapParam.size())) {
        mMapParam.assign(size_t(mTextureCount) + 1, MapParam{});
    }
    // Every link a plane holds must name what the part has.
    if (mPlaneCount < kFirstPlane || mPlaneCount >= int32_t(mPlane.size()) || mVertexCount >= int32_t(mVertex.size())
        || mTextureCount >= int32_t(mTexture.size()))
        return false;
    // Store3D and the geometry methods use these indexes directly, so one bad index rejects the
    // whole file.
    auto vertexOk = [&](int32_t v) { return v >= 0 && v < mVertexCount; };
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        TDFace& f = mPlane[size_t(p)];
        if (f.VertexMax < 0 || int64_t(f.VertexMax) > int64_t(f.Vertex.size()))
            return false;
        for (int32_t i = 0; i < f.VertexMax; ++i)
            if (!vertexOk(f.Vertex[i]))
                return false;
        // A plane without vertices needs no texture points, so they are checked only when it has
        // some.
        if (f.VertexMax > 0 && (!vertexOk(f.TextureSp) || !vertexOk(f.TextureEp)))
            return false;
        // A parent must be a real plane, while -1 is allowed as next and ends the chain.
        if (f.ParentIndex < kFirstPlane || f.ParentIndex >= mPlaneCount || f.NextSub < -1 || f.NextSub >= mPlaneCount)
            return false;
        // Index 0 passes even when the part has no textures; Store3D then finds no entry and uses
        // map 0.
        if (f.Texture < 0 || f.Texture >= std::max(mTextureCount, 1))
            return false;
        // Too few normals do not reject the file: the plane is kept and its normals are ignored.
        if (f.NormalFlag != 0 && int64_t(f.Normal.size()) < int64_t(f.VertexMax))
            f.NormalFlag = 0;
    }
    return true;
}

bool FileTDBClass::LoadFile(const QString& fname)
{
    QString path = fname;
    if (!QFileInfo(path).isFile()) {
        if (path.isEmpty())
            return false;
        // Tries the same name with its last letter replaced by "b", so "door.tdx" falls back to
        // "door.tdb". If that is missing too, the part keeps what it had.
        path[path.size() - 1] = QLatin1Char('b');
        if (!QFileInfo(path).isFile())
            return false;
    }
    bool ok = false;
    try {
        ok = readChunks(path);
    } catch (const vb::RuntimeError&) {
        ok = false;
    }
    if (!ok) {
        // The tables may be half replaced by now, so the part is emptied.
        Init();
        return false;
    }
    mHashLink.assign(mVertex.size(), TDVertexLink{0, 0});
    return true;
}

// ---- placement ---------------------------------------------------------------------

int32_t FileTDBClass::GetKaikouPlane(int16_t cnt) const
{
    const QString name = platform::GetPrivateProfileString(QStringLiteral("PROGRAM"), QStringLiteral("kaikou"), QString(),
                                                           gDataFolder + QStringLiteral("/heimen.ini"));
    // An empty key names no texture (unnamed entries would match it).
    if (name.isEmpty())
        return -1;
    // Finds the cnt-th plane, counting from 1, that carries the opening texture named in the ini
    // file. The count runs on over several entries of the same name, and -1 means there are fewer
    // such planes. The last record of each table is the spare one and is not searched.
    for (int32_t i = 0; i < int32_t(mTexture.size()) - 1; ++i) {
        if (mTexture[size_t(i)].Name != name)
            continue;
        for (int32_t j = kFirstPlane; j < int32_t(mPlane.size()) - 1; ++j)
            if (mPlane[size_t(j)].Texture == i && --cnt == 0)
                return j;
    }
    return -1;
}

void FileTDBClass::ModifyXPlane(int16_t mFlag, double ang, int32_t zbase, int32_t zoff)
{
    // Two modes: with an angle of nearly 0 the end is shifted by zoff; otherwise it is slanted and
    // zoff has no effect.
    const bool shift = std::fabs(ang) < 0.00001;
    if (shift && zoff == 0)
        return;
    const double t = shift ? 0 : std::tan(ang);
    TDVertex mn, mx;
    // Measured once before anything moves, so the end being changed stays the same throughout the
    // loop.
    CalcBound(mn, mx);
    std::vector<char> used(size_t(mVertexCount), 0);
    for (int32_t p = kFirstPlane; p < int32_t(mPlane.size()) - 1; ++p) {
        const TDFace& f = mPlane[size_t(p)];
        for (int32_t i = 0; i < f.VertexMax && f.Vertex.inRange(i); ++i)
            if (f.Vertex[i] >= 0 && f.Vertex[i] < mVertexCount)
                used[size_t(f.Vertex[i])] = 1;
    }
    for (int32_t i = 0; i < mVertexCount; ++i) {
        if (!used[size_t(i)])
            continue;
        TDVertex& v = mVertex[size_t(i)];
        // For whole numbers this means X equals the smallest value, or the largest when mFlag is
        // 0. The 64-bit sum cannot overflow at the limits of the range.
        const bool atEnd = mFlag ? v.X < int64_t(mn.X) + 1 : v.X > int64_t(mx.X) - 1;
        if (!atEnd)
            continue;
        // A positive zoff moves either end outwards. In the slanted case the shift grows with the
        // distance from zbase: at 45 degrees, a vertex with Y 400 and zbase 100 moves by 300.
        if (shift)
            v.X = mFlag ? v.X - zoff : v.X + zoff;
        else if (t != 0)
            v.X = roundLong((double(v.Y) - zbase) / t + v.X);
    }
}

// Fills nv with the unit normal and the distance term, summing over all edges (Newell's method),
// so that a few points in line do not spoil the result. n is also an output: it becomes 0 for an
// outline without area. Fewer than three points give all zeros.
void FileTDBClass::SetNV(const vb::Array<int32_t>& v, int16_t& n, double nv[4]) const
{
    nv[0] = nv[1] = nv[2] = nv[3] = 0;
    if (n < 3)
        return;
    auto at = [&](int32_t k) -> const TDVertex& { return mVertex.at(size_t(v[k])); };
    auto edge = [&](int32_t a, int32_t b) {
        if (v[a] == v[b])
            return;
        const TDVertex& P = at(a);
        const TDVertex& Q = at(b);
        nv[0] += (double(P.Height) - Q.Height) * (double(P.Y) + Q.Y) / 1000;
        nv[1] += (double(P.Y) - Q.Y) * (double(P.X) + Q.X) / 1000;
        nv[2] += (double(P.X) - Q.X) * (double(P.Height) + Q.Height) / 1000;
    };
    edge(n - 1, 0);
    for (int32_t i = 1; i < n; ++i)
        edge(i - 1, i);
    const double L = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    if (L <= 0.00001) {
        n = 0;
    } else {
        for (int k = 0; k < 3; ++k) {
            // Clears rounding residue, so planes along the axes get components of exactly 0 or 1.
            nv[k] /= L;
            if (std::fabs(nv[k]) < 1e-9)
                nv[k] = 0;
            else if (std::fabs(std::fabs(nv[k]) - 1) < 1e-9)
                nv[k] = nv[k] < 0 ? -1 : 1;
        }
    }
    // Chosen so that normal times point plus nv[3] is 0 on the plane; a level plane at height 2400
    // with normal (0, 1, 0) gets -2400.
    const TDVertex& p0 = at(0);
    nv[3] = -(nv[0] * p0.X + nv[1] * p0.Height + nv[2] * p0.Y);
}

void FileTDBClass::Modify3D(const double mat[4][4], int16_t rev)
{
    // Points are row vectors, so the shift stands in row 3 and one divisor serves all points. An
    // ordinary placement matrix gives 1; a sum near zero or below leaves the part unchanged.
    const double w = mat[0][3] + mat[1][3] + mat[2][3] + mat[3][3];
    if (w < 0.000001)
        return;
    for (int32_t i = 0; i < mVertexCount; ++i) {
        TDVertex& v = mVertex[size_t(i)];
        const double x = v.X, h = v.Height, y = v.Y;
        // Reads x, h and y, which were copied before v is overwritten. With the identity matrix
        // and 500 in mat[3][0], X grows by 500.
        auto col = [&](int c) { return roundLong((x * mat[0][c] + h * mat[1][c] + y * mat[2][c] + mat[3][c]) / w); };
        v = {col(0), col(1), col(2)};
    }
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        TDFace& f = mPlane[size_t(p)];
        if (f.VertexMax <= 2)
            continue;
        // Reversing the order of the vertices turns the normal that SetNV finds next. With 4
        // vertices, 0 swaps with 3 and 1 with 2.
        if (rev)
            for (int32_t j = 0; j <= (f.VertexMax - 1) / 2; ++j)
                std::swap(f.Vertex[j], f.Vertex[f.VertexMax - 1 - j]);
        // VertexMax itself is handed over, so a plane the matrix has flattened ends up with 0
        // vertices and is passed over later.
        SetNV(f.Vertex, f.VertexMax, f.Plane);
        if (f.NormalFlag) {
            // Normals are directions: they take the turning part of the matrix but neither the
            // shift nor the divisor.
            for (int32_t k = 0; k < f.VertexMax && f.Normal.inRange(k); ++k) {
                TDNormal& nm = f.Normal[k];
                const double nx = nm.x, ny = nm.h, nz = nm.y;
                nm = {roundInt(nx * mat[0][0] + ny * mat[1][0] + nz * mat[2][0]),
                      roundInt(nx * mat[0][1] + ny * mat[1][1] + nz * mat[2][1]),
                      roundInt(nx * mat[0][2] + ny * mat[1][2] + nz * mat[2][2])};
            }
        }
    }
}

void FileTDBClass::Store3D(int16_t dp, int16_t markt)
{
    mKaikouPlane.clear();
    mKaikouCount = 0;
    TDModule::MarkVertexBase();
    // Part vertex number to drawing vertex number; mPlaneMap does the same for the planes.
    mVertexMap.assign(size_t(mVertexCount) + 1, 0);
    for (int32_t i = 0; i < mVertexCount; ++i) {
        const TDVertex& v = mVertex[size_t(i)];
        mVertexMap[size_t(i)] = TDModule::AddVertexPlain(v.X, v.Height, v.Y);
    }
    mMarkKind.assign(size_t(mTextureCount) + 1, markt);
    for (int32_t i = 0; i < mTextureCount; ++i) {
        TextureEntry& e = mTexture[size_t(i)];
        // Here Map becomes the drawing's map number, while the planes of the part go on using the
        // entry's index.
        e.Map = TDModule::RegisterTextureMap(e.Name, gDataFolder, 0);
        mMarkKind[size_t(i)] = markKindOf(categoryOf(e.Name), markt);
    }
    TDModule::ReserveFaces(mPlaneCount);
    mPlaneMap.assign(size_t(mPlaneCount) + 1, 0);
    const int32_t first = gTDFaceCount;
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        const int32_t f = gTDFaceCount;
        // Works on a copy, so the planes of the part keep their own numbering.
        TDFace face = mPlane[size_t(p)];
        mPlaneMap[size_t(p)] = f;
        for (int32_t i = 0; i < face.VertexMax && face.Vertex.inRange(i); ++i)
            face.Vertex[i] = mVertexMap.at(size_t(face.Vertex[i]));
        face.TextureSp = mVertexMap.at(size_t(std::max(face.TextureSp, 0)));
        face.TextureEp = mVertexMap.at(size_t(std::max(face.TextureEp, 0)));
        // The equation is worked out again from the vertices as stored in the drawing.
        TDModule::CalcFacePlane(face.Vertex, face.VertexMax, face.Plane);
        const int32_t t = face.Texture;
        const bool hasEntry = t >= 0 && t < mTextureCount;
        face.Texture = int16_t(hasEntry ? mTexture[size_t(t)].Map : 0);
        const int16_t kind = hasEntry ? mMarkKind[size_t(t)] : markt;
        if (hasEntry && kind != markt) {
            // The house's texture stands in: keep the texture's size in mm.
            const TextureMapRec* m = gTDTextureMap.find(face.Texture);
            const MapParam& mp = mMapParam[size_t(t)];
            if (m && m->width > 0 && m->height > 0 && mp.ScaleU != 0 && mp.ScaleV != 0) {
                // Dividing by the file's scale leaves the plane's own factor, which is then
                // applied to the new picture. A value of 65536 with file scale 2 gives 32768; a
                // picture of 900 mm over 300 pixels makes it 98304.
                face.TextureScaleU = roundLong(double(m->sizeX) / m->width * (face.TextureScaleU / double(mp.ScaleU)));
                face.TextureScaleV = roundLong(double(m->sizeY) / m->height * (face.TextureScaleV / double(mp.ScaleV)));
            }
        }
        // A negative map number means the drawing has no opening texture. Matching faces are
        // remembered by drawing number for StoreKaikouPlane.
        if (gTDKaikouMap >= 0 && face.Texture == gTDKaikouMap) {
            mKaikouPlane.push_back(f);
            ++mKaikouCount;
            face.Flags = int16_t(face.Flags | kOpening);
        }
        if (!gTDFace.inRange(f))
            gTDFace.redimPreserve(f + 10);
        gTDFace[f] = std::move(face);
        TDMarkModule::ApplyFaceMark(dp, kind, Make3DModule::NextMarkSerial(), f);
        ++gTDFaceCount;
    }
    // Needs the complete mPlaneMap, as a plane can name a later one. A parent outside the part
    // becomes the face itself, and such a next becomes -1.
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        TDFace& face = gTDFace[mPlaneMap[size_t(p)]];
        const int32_t parent = mPlane[size_t(p)].ParentIndex, next = mPlane[size_t(p)].NextSub;
        face.ParentIndex = parent >= 0 && parent < mPlaneCount ? mPlaneMap[size_t(parent)] : mPlaneMap[size_t(p)];
        face.NextSub = next >= 0 && next < mPlaneCount ? mPlaneMap[size_t(next)] : -1;
    }
    (void)first;
}

// The list ends with an extra 0: openings 31 and 40 give 31, 40, 0. It is filled only after
// Store3D.
std::vector<int32_t> FileTDBClass::StoreKaikouPlane() const
{
    std::vector<int32_t> out(mKaikouPlane.begin(), mKaikouPlane.begin() + mKaikouCount);
    out.push_back(0);
    return out;
}

void FileTDBClass::ModelResetMappingUV()
{
    for (int32_t p = kFirstPlane; p < mPlaneCount; ++p) {
        TDFace& f = mPlane[size_t(p)];
        if (f.VertexMax < 1)
            continue;
        // The direction (c, -a) is level and lies in the plane, at right angles to its normal. For
        // normal (0, 0, 1) the end point lies 100 along X from the start. A level plane has no
        // such direction and also uses X.
        const double a = f.Plane[0], c = f.Plane[2];
        const double L = std::sqrt(a * a + c * c);
        double dx = 1, dy = 0;
        if (L > 1e-9) {
            dx = c / L;
            dy = -a / L;
        }
        // P is a copy because adding a vertex may reallocate the table.
        const TDVertex P = mVertex.at(size_t(f.TextureSp));
        const int32_t e = AddVertex(roundLong(P.X + 100 * dx), P.Height, roundLong(P.Y + 100 * dy));
        mPlane[size_t(p)].TextureEp = e;
    }
}

void FileTDBClass::SetMapParam(int32_t pi, float dx, float dy)
{
    TDFace& f = mPlane.at(size_t(pi));
    f.TextureScaleU = roundLong(double(dx) / 32767);
    f.TextureScaleV = roundLong(double(dy) / 32767);
    // Texture is read here as the drawing's map number, not as an index into mTexture. A known
    // size replaces the values given: 900 mm over 300 pixels gives 3 * 32768 = 98304.
    const TextureMapRec* m = gTDTextureMap.find(f.Texture);
    if (m && m->sizeKnown != 0) {
        if (m->sizeX != 0 && m->width != 0)
            f.TextureScaleU = roundLong(double(m->sizeX) * 32768 / m->width);
        if (m->sizeY != 0 && m->height != 0)
            f.TextureScaleV = roundLong(double(m->sizeY) * 32768 / m->height);
    }
}

// The order of the four corners decides which way the normal points, and the first two also give
// the texture's direction.
void FileTDBClass::AddQuadPlane(const std::array<TDVertex, 8>& corners, int i0, int i1, int i2, int i3,
                                int16_t texture)
{
    if (size_t(mPlaneCount) + 1 >= mPlane.size())
        mPlane.resize(mPlane.size() + 10);
    TDFace f;
    f.Vertex.redim(4);
    int k = 0;
    for (int i : {i0, i1, i2, i3}) {
        const TDVertex& c = corners[size_t(i)];
        f.Vertex[k++] = AddVertex(c.X, c.Height, c.Y);
    }
    f.VertexMax = 4;
    f.TextureSp = f.Vertex[0];
    f.TextureEp = f.Vertex[1];
    // A separate count, because SetNV sets it to 0 for a quad without area; the plane keeps its
    // four vertices.
    int16_t n = 4;
    SetNV(f.Vertex, n, f.Plane);
    f.Flags = 0;
    f.Texture = texture;
    f.TextureScaleU = 32767;
    f.TextureScaleV = 32767;
    // A plane of its own: its own parent, no next.
    f.ParentIndex = mPlaneCount;
    f.NextSub = -1;
    f.Mark = -1;
    mPlane[size_t(mPlaneCount)] = std::move(f);
    ++mPlaneCount;
}

void FileTDBClass::AddCube(int32_t x, int32_t y, int32_t z, int16_t mpn)
{
    // The box is centred on the origin, with y as its height: 900 wide runs from -450 to 450.
    // Corners 0 to 3 are the bottom, and 4 to 7 lie above them in the same order.
    const float hx = float(x) / 2, hy = float(y) / 2, hz = float(z) / 2;
    static const int signs[8][3] = {{1, -1, 1},  {1, -1, -1}, {-1, -1, -1}, {-1, -1, 1},
                                    {1, 1, 1},   {1, 1, -1},  {-1, 1, -1},  {-1, 1, 1}};
    std::array<TDVertex, 8> c;
    for (int k = 0; k < 8; ++k)
        c[size_t(k)] = {roundLong(signs[k][0] * hx), roundLong(signs[k][1] * hy), roundLong(signs[k][2] * hz)};
    // For positive sizes, each order of corners makes the normal point out of the box; the first
    // quad is the bottom and the last the top.
    AddQuadPlane(c, 0, 3, 2, 1, mpn);
    AddQuadPlane(c, 3, 0, 4, 7, mpn);
    AddQuadPlane(c, 0, 1, 5, 4, mpn);
    AddQuadPlane(c, 2, 3, 7, 6, mpn);
    AddQuadPlane(c, 1, 2, 6, 5, mpn);
    AddQuadPlane(c, 4, 5, 6, 7, mpn);
}

int16_t FileTDBClass::GetPlanePointCount(int32_t pn) const
{
    return pn >= 0 && pn < int32_t(mPlane.size()) ? mPlane[size_t(pn)].VertexMax : int16_t(0);
}

// Returns false for an unknown plane, corner or vertex and leaves x, y and z unchanged. y is the
// height.
bool FileTDBClass::GetPlanePoint(int32_t pn, int16_t i, int32_t& x, int32_t& y, int32_t& z) const
{
    if (pn < 0 || pn >= int32_t(mPlane.size()))
        return false;
    const TDFace& f = mPlane[size_t(pn)];
    if (i < 0 || i >= f.VertexMax || !f.Vertex.inRange(i))
        return false;
    const int32_t v = f.Vertex[i];
    if (v < 0 || v >= int32_t(mVertex.size()))
        return false;
    x = mVertex[size_t(v)].X;
    y = mVertex[size_t(v)].Height;
    z = mVertex[size_t(v)].Y;
    return true;
}

void FileTDBClass::GetPlaneParam(int32_t pn, double& a, double& b, double& c, double& d) const
{
    // The four values satisfy a * X + b * height + c * Y + d = 0 on the plane. A plane number
    // outside the table throws.
    const TDFace& f = mPlane.at(size_t(pn));
    a = f.Plane[0];
    b = f.Plane[1];
    c = f.Plane[2];
    d = f.Plane[3];
}

// ---- the builders' entry ------------------------------------------------------------

namespace TDXModule {

void InstallPartFilePlacement()
{
    // Registers the loader as a callback, so the shape builders can place a part file without
    // knowing this class. If loading fails it returns false and leaves openings unchanged.
    ShapeReaders().PlacePartFile =
        [](const QString& path, const std::function<void(const std::array<int32_t, 6>&, double[4][4])>& placement,
           int16_t owner, int16_t markType, std::vector<int32_t>& openings) {
            FileTDBClass part;
            if (!part.LoadFile(path))
                return false;
            std::array<int32_t, 6> b{};
            part.GetBound(b[0], b[1], b[2], b[3], b[4], b[5]);
            // Starts as all zeros: if the callback does not fill it, the divisor is 0 and Modify3D
            // leaves the part where it is.
            double mat[4][4] = {};
            placement(b, mat);
            part.Modify3D(mat, 0);
            part.Store3D(owner, markType);
            const std::vector<int32_t> k = part.StoreKaikouPlane();
            // Drops the closing 0 that StoreKaikouPlane adds.
            openings.assign(k.begin(), k.end() - 1);
            return true;
        };
}

} // namespace TDXModule
