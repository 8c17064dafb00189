/*
 * Turns vertices, faces, texture names and texture sizes into binary records and back, through a
 * BinaryWriter or BinaryReader whose position moves on with each field. The writer and the reader
 * of a record go through the same fields in the same order, since nothing in a record marks where
 * a field starts; a change on one side needs the same change on the other. Records can sit inside
 * chunks, whose length is filled in once the payload is written. The bounding box helpers work on
 * the shared face and vertex tables instead of a stream.
 */
#include "exchange/tdb_records.h"

#include <limits>

#include "platform/vb/error.h"

using platform::BinaryReader;
using platform::BinaryWriter;

namespace TDXModule {

namespace {

// Does not return, so the code after a failed check can rely on the value it tested.
[[noreturn]] void damaged(const QString& what)
{
    throw vb::RuntimeError(vb::ErrInputPastEnd, what);
}

// A filled block takes 2 + 4 + 4 bytes ahead of its elements, an empty one 2 bytes in all. The
// lower bound goes out as the array has it, while readArrayBlock takes 0 only, so an array meant
// to be read back must start at 0.
template <typename T, typename WriteOne>
void writeArrayBlock(BinaryWriter& w, const vb::Array<T>& a, WriteOne one)
{
    if (a.empty()) {
        w.writeInteger(0);
        return;
    }
    w.writeInteger(1);
    w.writeLong(int32_t(a.size()));
    w.writeLong(a.lbound());
    for (const T& v : a)
        one(v);
}

// An array block: 0 dimensions for an empty array, else one dimension with
// its count and lower bound. Only lower bound 0 is read: every index the
// records hold counts from there.
template <typename T, typename ReadOne>
void readArrayBlock(BinaryReader& r, vb::Array<T>& a, qint64 bytesEach, const char* what, ReadOne one)
{
    // Erased first, so that the early returns for no dimension or no element leave an empty array
    // and not its older content.
    a.erase();
    int16_t dims = r.readInteger();
    if (dims == 0)
        return;
    if (dims != 1)
        damaged(QStringLiteral("%1: %2 dimensions").arg(QLatin1String(what)).arg(dims));
    int32_t count = r.readLong();
    int32_t lower = r.readLong();
    if (lower != 0)
        damaged(QStringLiteral("%1: lower bound %2").arg(QLatin1String(what)).arg(lower));
    // Tested before redim, so that a damaged count cannot size the array beyond what the remaining
    // input could fill: 5 entries of 4 bytes need 20 bytes left.
    if (!r.canHold(count, bytesEach))
        damaged(QStringLiteral("%1: %2 elements").arg(QLatin1String(what)).arg(count));
    // Without this return, redim would get the upper bound -1.
    if (count == 0)
        return;
    a.redim(0, count - 1);
    for (T& v : a)
        v = one();
}

void writeNormal(BinaryWriter& w, const TDNormal& n)
{
    w.writeInteger(n.x);
    w.writeInteger(n.h);
    w.writeInteger(n.y);
}

TDNormal readNormal(BinaryReader& r)
{
    TDNormal n;
    n.x = r.readInteger();
    n.h = r.readInteger();
    n.y = r.readInteger();
    return n;
}

} // namespace

// The shift is 24, 16, 8 and then 0 bits. With kTdsTagMask a first character 'F' (0x46) is stored
// as 0x46 ^ 0x5A = 0x1C; with mask 0 the tag stays as it is.
std::array<char, 4> MaskChunkTag(const char tag[4], uint32_t mask)
{
    std::array<char, 4> out{};
    for (int k = 0; k < 4; ++k)
        out[std::size_t(k)] = char(uint8_t(tag[k]) ^ uint8_t(mask >> (24 - 8 * k)));
    return out;
}

bool TagIs(const std::array<char, 4>& tag, const char name[4])
{
    return tag[0] == name[0] && tag[1] == name[1] && tag[2] == name[2] && tag[3] == name[3];
}

void InitBoundBox(TDVertex& minimum, TDVertex& maximum)
{
    // The box starts inside out, so the first corner taken in becomes both its minimum and its
    // maximum. A minimum still above the maximum afterwards means that no corner came.
    constexpr int32_t hi = std::numeric_limits<int32_t>::max();
    constexpr int32_t lo = std::numeric_limits<int32_t>::min();
    minimum = {hi, hi, hi};
    maximum = {lo, lo, lo};
}

void ExtendBoundByFace(int32_t face, TDVertex& minimum, TDVertex& maximum)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return;
    for (int32_t j = 0; j < f->VertexMax; ++j) {
        const int32_t* vi = f->Vertex.find(j);
        const TDVertex* v = vi ? gTDVertex.find(*vi) : nullptr;
        if (!v)
            continue;
        minimum.X = std::min(minimum.X, v->X);
        minimum.Height = std::min(minimum.Height, v->Height);
        minimum.Y = std::min(minimum.Y, v->Y);
        maximum.X = std::max(maximum.X, v->X);
        maximum.Height = std::max(maximum.Height, v->Height);
        maximum.Y = std::max(maximum.Y, v->Y);
    }
}

void CalcVisibleBound(TDVertex& minimum, TDVertex& maximum)
{
    InitBoundBox(minimum, maximum);
    for (int32_t i = 4; i < gTDFaceCount; ++i) {
        const TDFace* f = gTDFace.find(i);
        if (f && !(f->Flags & kFaceHidden))
            ExtendBoundByFace(i, minimum, maximum);
    }
}

// ---------------------------------------------------------------- writing

qint64 BeginChunk(BinaryWriter& w, const char tag[4], uint32_t mask)
{
    std::array<char, 4> t = MaskChunkTag(tag, mask);
    w.writeRaw(t.data(), 4);
    // The length stands right behind the four tag bytes. Whatever is written between this call and
    // EndChunk counts as payload.
    qint64 at = w.pos();
    w.writeLong(0);
    return at;
}

void EndChunk(BinaryWriter& w, qint64 lengthPos)
{
    qint64 end = w.pos();
    // The payload starts behind the 4 length bytes: a length at 104 and an end at 128 give 128 -
    // 108 = 20.
    qint64 size = end - (lengthPos + 4);
    // Checked before the seek, so an overflow leaves the writer at its end and the place-holder 0
    // in the chunk.
    if (size > std::numeric_limits<int32_t>::max())
        throw vb::RuntimeError(vb::ErrOverflow);
    w.seek(lengthPos);
    w.writeLong(int32_t(size));
    w.seek(end);
}

void WriteVertexRecord(BinaryWriter& w, const TDVertex& v)
{
    w.writeLong(v.X);
    w.writeLong(v.Height);
    w.writeLong(v.Y);
}

void WriteFaceRecord(BinaryWriter& w, const TDFace& f)
{
    w.writeInteger(f.Flags);
    w.writeInteger(f.VertexMax);
    // The block carries the array's own count, apart from VertexMax. ReadFaceRecord accepts a list
    // longer than VertexMax but not a shorter one.
    writeArrayBlock(w, f.Vertex, [&](int32_t v) { w.writeLong(v); });
    for (double p : f.Plane)
        w.writeDouble(p);
    w.writeRaw(f.Reserved5, 8);
    w.writeInteger(f.ClipCount);
    writeArrayBlock(w, f.ClipVertex, [&](int32_t v) { w.writeLong(v); });
    // view terms: 108 bytes
    for (double p : f.ViewPlane)
        w.writeDouble(p);
    w.writeRaw(f.Reserved9, 8);
    const TDTexTerms& t = f.TexTerms;
    for (float g : t.uGrad)
        w.writeSingle(g);
    w.writeSingle(t.uConst);
    for (float g : t.vGrad)
        w.writeSingle(g);
    w.writeSingle(t.vConst);
    w.writeLong(t.uStepFixed);
    w.writeLong(t.uConstFixed);
    w.writeLong(t.vStepFixed);
    w.writeLong(t.vConstFixed);
    w.writeSingle(t.depthZ);
    w.writeSingle(t.depthX);
    w.writeSingle(t.depthY);
    w.writeLong(t.depthNum);
    w.writeLong(t.depthXStep);
    w.writeLong(f.ParentIndex);
    w.writeLong(f.NextSub);
    w.writeInteger(f.Texture);
    w.writeLong(f.TextureSp);
    w.writeLong(f.TextureEp);
    w.writeInteger(f.TextureOffsetU);
    w.writeInteger(f.TextureOffsetV);
    w.writeLong(f.TextureScaleU);
    w.writeLong(f.TextureScaleV);
    w.writeLong(f.Mark);
    w.writeInteger(f.Shade);
    for (float p : f.ProjVector)
        w.writeSingle(p);
    // scan state: 16 bytes
    w.writeRaw(f.Reserved23, 4);
    w.writeLong(f.FirstEdge);
    w.writeLong(f.EdgeCount);
    w.writeInteger(f.TopRow);
    w.writeInteger(f.Reserved26);
    w.writeInteger(f.NormalFlag);
    writeArrayBlock(w, f.Normal, [&](const TDNormal& n) { writeNormal(w, n); });
    writeArrayBlock(w, f.ShadeNormal, [&](const TDNormal& n) { writeNormal(w, n); });
    w.writeRaw(f.Reserved30, 2);
    w.writeLong(f.ActiveNext);
    w.writeLong(f.ActivePrev);
}

void WriteTextEntry(BinaryWriter& w, int32_t index, const QString& name)
{
    w.writeLong(index);
    w.writeText(name);
}

void WriteSizeEntry(BinaryWriter& w, const TdbSizeEntry& e)
{
    w.writeInteger(e.Flag);
    w.writeSingle(e.MmPerTexelU);
    w.writeSingle(e.MmPerTexelV);
}

// ---------------------------------------------------------------- reading

bool ReadChunkHeader(BinaryReader& r, std::array<char, 4>& storedTag, int32_t& length)
{
    // 4 tag bytes and 4 length bytes. With fewer left nothing is consumed, so 1 to 7 stray bytes
    // also count as the end of the data.
    if (r.remaining() < 8)
        return false;
    r.readRaw(storedTag.data(), 4);
    length = r.readLong();
    return true;
}

TDVertex ReadVertexRecord(BinaryReader& r)
{
    TDVertex v;
    v.X = r.readLong();
    v.Height = r.readLong();
    v.Y = r.readLong();
    return v;
}

void ReadFaceRecord(BinaryReader& r, TDFace& f)
{
    // Reset first, so that a reused face brings nothing over from its earlier record.
    f = TDFace{};
    // One test covers the 230 fixed bytes. The array blocks are not in that sum; readArrayBlock
    // tests each of them by its own count.
    if (r.remaining() < kFaceRecordFixedBytes)
        damaged(QStringLiteral("face record past the end"));
    f.Flags = r.readInteger();
    f.VertexMax = r.readInteger();
    readArrayBlock(r, f.Vertex, 4, "vertex list", [&] { return r.readLong(); });
    for (double& p : f.Plane)
        p = r.readDouble();
    r.readRaw(f.Reserved5, 8);
    f.ClipCount = r.readInteger();
    readArrayBlock(r, f.ClipVertex, 4, "clip list", [&] { return r.readLong(); });
    for (double& p : f.ViewPlane)
        p = r.readDouble();
    r.readRaw(f.Reserved9, 8);
    TDTexTerms& t = f.TexTerms;
    for (float& g : t.uGrad)
        g = r.readSingle();
    t.uConst = r.readSingle();
    for (float& g : t.vGrad)
        g = r.readSingle();
    t.vConst = r.readSingle();
    t.uStepFixed = r.readLong();
    t.uConstFixed = r.readLong();
    t.vStepFixed = r.readLong();
    t.vConstFixed = r.readLong();
    t.depthZ = r.readSingle();
    t.depthX = r.readSingle();
    t.depthY = r.readSingle();
    t.depthNum = r.readLong();
    t.depthXStep = r.readLong();
    f.ParentIndex = r.readLong();
    f.NextSub = r.readLong();
    f.Texture = r.readInteger();
    f.TextureSp = r.readLong();
    f.TextureEp = r.readLong();
    f.TextureOffsetU = r.readInteger();
    f.TextureOffsetV = r.readInteger();
    f.TextureScaleU = r.readLong();
    f.TextureScaleV = r.readLong();
    f.Mark = r.readLong();
    f.Shade = r.readInteger();
    for (float& p : f.ProjVector)
        p = r.readSingle();
    r.readRaw(f.Reserved23, 4);
    f.FirstEdge = r.readLong();
    f.EdgeCount = r.readLong();
    f.TopRow = r.readInteger();
    f.Reserved26 = r.readInteger();
    f.NormalFlag = r.readInteger();
    readArrayBlock(r, f.Normal, 6, "normal list", [&] { return readNormal(r); });
    readArrayBlock(r, f.ShadeNormal, 6, "shade normal list", [&] { return readNormal(r); });
    r.readRaw(f.Reserved30, 2);
    f.ActiveNext = r.readLong();
    f.ActivePrev = r.readLong();
    // Code that walks the corners runs to VertexMax and indexes the list with it, so the two are
    // compared once both are read. 4 corners with 3 entries are refused, 3 corners with 4 entries
    // pass.
    if (f.VertexMax < 0 || f.VertexMax > int64_t(f.Vertex.size()))
        damaged(QStringLiteral("face with %1 corners and %2 vertex entries").arg(f.VertexMax).arg(f.Vertex.size()));
    // Normals are demanded only when the flag is set; a face without the flag may have an empty
    // list.
    if (f.NormalFlag != 0 && f.VertexMax > int64_t(f.Normal.size()))
        damaged(QStringLiteral("face with %1 corners and %2 normals").arg(f.VertexMax).arg(f.Normal.size()));
}

void ReadTextEntry(BinaryReader& r, int32_t& index, QString& name)
{
    index = r.readLong();
    name = r.readText();
}

TdbSizeEntry ReadSizeEntry(BinaryReader& r)
{
    TdbSizeEntry e;
    e.Flag = r.readInteger();
    e.MmPerTexelU = r.readSingle();
    e.MmPerTexelV = r.readSingle();
    return e;
}

int32_t ReadTableCount(BinaryReader& r, qint64 bytesEach, const char* what)
{
    int32_t n = r.readLong();
    // The count is the highest index, so 9 stands for the ten records 0 to 9. The largest int32 is
    // refused because count + 1 would not fit an int32; the sum here is taken in 64 bits.
    if (n < 0 || n == std::numeric_limits<int32_t>::max() || !r.canHold(int64_t(n) + 1, bytesEach))
        damaged(QStringLiteral("%1: count %2").arg(QLatin1String(what)).arg(n));
    return n;
}

} // namespace TDXModule
