// The binary shape file's records: a face written and read back keeps every
// field, the stored widths are the fixed 230 bytes plus the array blocks, and
// damaged counts fail before anything is sized.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "exchange/tdb_records.h"
#include "platform/vb/error.h"

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

// Checks the binary face record and the chunks around the tables by writing to memory and reading
// the same bytes back. One filled face feeds both the round trip, which also pins the total size
// and the leading bytes, and the damage cases, which patch those bytes at the offsets the round
// trip fixes. A writer is committed before its bytes are taken, and a reader consumes the parts in
// the order they were written. Tag masking, table counts and the starting bounding box are checked
// on small values of their own.
TDFace sampleFace()
{
    TDFace f;
    f.Flags = 0x30;
    f.VertexMax = 3;
    // redim(3) gives indexes 0 to 3, so three corners leave one spare entry and the stored block
    // counts 4 elements. 70000 does not fit in 16 bits and -2 needs its sign, so a narrowed index
    // would show up.
    f.Vertex.redim(3);
    f.Vertex[0] = 7;
    f.Vertex[1] = -2;
    f.Vertex[2] = 70000;
    f.Plane[0] = 0.6;
    f.Plane[1] = -0.8;
    f.Plane[3] = -1234.5;
    f.Reserved5[0] = 0x11;
    f.ClipCount = 2;
    // Two entries, 0 and 1, with no spare: here the array is exactly as long as ClipCount, unlike
    // Vertex.
    f.ClipVertex.redim(1);
    f.ClipVertex[1] = 99;
    f.ViewPlane[2] = 3.25;
    f.Reserved9[7] = 0x22;
    f.TexTerms.uGrad[1] = 1.5f;
    f.TexTerms.vConst = -2.5f;
    f.TexTerms.vConstFixed = -77;
    f.TexTerms.depthY = 9.0f;
    f.TexTerms.depthXStep = 123456;
    f.ParentIndex = 12;
    f.NextSub = -1;
    f.Texture = 3;
    f.TextureSp = 7;
    f.TextureEp = -2;
    f.TextureOffsetU = -5;
    f.TextureOffsetV = 6;
    // 9830400, too large for 16 bits, and a negative V scale beside it: the pair shows a lost
    // upper half or a lost sign.
    f.TextureScaleU = 32768 * 300;
    f.TextureScaleV = -32768;
    f.Mark = 41;
    f.Shade = 1024;
    f.ProjVector[0] = 0.25f;
    f.ProjVector[2] = -1.0f;
    f.Reserved23[3] = 0x33;
    f.FirstEdge = 5;
    f.EdgeCount = 6;
    f.TopRow = -9;
    f.Reserved26 = 4;
    f.NormalFlag = 1;
    f.Normal.redim(3);
    f.Normal[0] = {1000, 0, 0};
    f.Normal[2] = {0, -1000, 17};
    f.Reserved30[0] = 0x44;
    f.Reserved30[1] = 0x55;
    f.ActiveNext = 8;
    f.ActivePrev = 9;
    return f;
}

// Compares field by field so that a failure names the field that was lost. Plain C arrays go
// through memcmp, because == on them would compare addresses; floats must therefore match bit for
// bit. A field added to the face needs a line here and a distinct value in sampleFace, or its loss
// goes unnoticed.
void expectSameFace(const TDFace& a, const TDFace& b)
{
    EXPECT_EQ(a.Flags, b.Flags);
    EXPECT_EQ(a.VertexMax, b.VertexMax);
    EXPECT_EQ(a.Vertex.vector(), b.Vertex.vector());
    EXPECT_EQ(0, std::memcmp(a.Plane, b.Plane, sizeof a.Plane));
    EXPECT_EQ(0, std::memcmp(a.Reserved5, b.Reserved5, sizeof a.Reserved5));
    EXPECT_EQ(a.ClipCount, b.ClipCount);
    EXPECT_EQ(a.ClipVertex.vector(), b.ClipVertex.vector());
    EXPECT_EQ(0, std::memcmp(a.ViewPlane, b.ViewPlane, sizeof a.ViewPlane));
    EXPECT_EQ(0, std::memcmp(a.Reserved9, b.Reserved9, sizeof a.Reserved9));
    EXPECT_EQ(0, std::memcmp(&a.TexTerms, &b.TexTerms, sizeof a.TexTerms));
    EXPECT_EQ(a.ParentIndex, b.ParentIndex);
    EXPECT_EQ(a.NextSub, b.NextSub);
    EXPECT_EQ(a.Texture, b.Texture);
    EXPECT_EQ(a.TextureSp, b.TextureSp);
    EXPECT_EQ(a.TextureEp, b.TextureEp);
    EXPECT_EQ(a.TextureOffsetU, b.TextureOffsetU);
    EXPECT_EQ(a.TextureOffsetV, b.TextureOffsetV);
    EXPECT_EQ(a.TextureScaleU, b.TextureScaleU);
    EXPECT_EQ(a.TextureScaleV, b.TextureScaleV);
    EXPECT_EQ(a.Mark, b.Mark);
    EXPECT_EQ(a.Shade, b.Shade);
    EXPECT_EQ(0, std::memcmp(a.ProjVector, b.ProjVector, sizeof a.ProjVector));
    EXPECT_EQ(0, std::memcmp(a.Reserved23, b.Reserved23, sizeof a.Reserved23));
    EXPECT_EQ(a.FirstEdge, b.FirstEdge);
    EXPECT_EQ(a.EdgeCount, b.EdgeCount);
    EXPECT_EQ(a.TopRow, b.TopRow);
    EXPECT_EQ(a.Reserved26, b.Reserved26);
    EXPECT_EQ(a.NormalFlag, b.NormalFlag);
    // Fatal on purpose: the loop indexes both arrays by a's size, so a shorter b would be read out
    // of range.
    ASSERT_EQ(a.Normal.size(), b.Normal.size());
    for (std::size_t i = 0; i < a.Normal.size(); ++i) {
        EXPECT_EQ(a.Normal[int64_t(i)].x, b.Normal[int64_t(i)].x);
        EXPECT_EQ(a.Normal[int64_t(i)].h, b.Normal[int64_t(i)].h);
        EXPECT_EQ(a.Normal[int64_t(i)].y, b.Normal[int64_t(i)].y);
    }
    // Only the length is compared; sampleFace leaves this array empty, so its elements are not
    // exercised.
    EXPECT_EQ(a.ShadeNormal.size(), b.ShadeNormal.size());
    EXPECT_EQ(0, std::memcmp(a.Reserved30, b.Reserved30, 2));
    EXPECT_EQ(a.ActiveNext, b.ActiveNext);
    EXPECT_EQ(a.ActivePrev, b.ActivePrev);
}

QByteArray faceBytes(const TDFace& f)
{
    BinaryWriter w = BinaryWriter::toMemory();
    TDXModule::WriteFaceRecord(w, f);
    w.commit();
    return w.data();
}

} // namespace

TEST(TdbRecords, FaceRecordRoundTripKeepsEveryFieldAndTheStoredWidths)
{
    const TDFace f = sampleFace();
    const QByteArray bytes = faceBytes(f);
    // 230 fixed bytes; vertex block 10 + 4*4 (corners and the spare), clip
    // block 10 + 2*4, normals 10 + 4*6, empty shade normals 2.
    EXPECT_EQ(bytes.size(), 230 + 26 + 18 + 34 + 2);
    // Little-endian fields at their offsets: flags, corner count, the vertex
    // block's dimension count, element count and first index.
    EXPECT_EQ(bytes.left(16), QByteArray::fromHex("3000030001000400000000000000" "0700"));

    BinaryReader r = BinaryReader::fromBytes(bytes);
    TDFace back;
    TDXModule::ReadFaceRecord(r, back);
    // Matching fields alone would not show a reader that stops before the end of the record; this
    // proves it took all 310 bytes.
    EXPECT_TRUE(r.atEnd());
    expectSameFace(f, back);

    // An empty face: every array block is a lone 0 dimension count.
    TDFace empty;
    EXPECT_EQ(faceBytes(empty).size(), 230 + 4 * 2);
    BinaryReader r2 = BinaryReader::fromBytes(faceBytes(empty));
    // back still holds the sample face, so this also proves that reading an empty record replaces
    // the old arrays instead of keeping them.
    TDXModule::ReadFaceRecord(r2, back);
    expectSameFace(empty, back);
}

TEST(TdbRecords, DamagedFaceRecordsFailWithoutSizingFromTheFile)
{
    const QByteArray good = faceBytes(sampleFace());
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Overwrites as many bytes as it inserts, so the length and all later offsets stay as in the
    // good record and just the one field is damaged.
    auto patched = [&](int at, QByteArray with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // Offsets in the good record: 2 corner count, 4 dimension count, 6 element count, 10 first
    // index, with the elements from 14. The array holds 4 elements, so a corner count of 5 (0500)
    // is one too many, and ffff reads as -1.
    const Case cases[] = {
        {"cut short", good.left(good.size() - 1)},
        {"huge vertex list", patched(6, QByteArray::fromHex("ffffff7f"))},
        {"negative vertex list", patched(6, QByteArray::fromHex("ffffffff"))},
        {"two dimensions", patched(4, QByteArray::fromHex("0200"))},
        {"lower bound 1", patched(10, QByteArray::fromHex("01000000"))},
        {"more corners than entries", patched(2, QByteArray::fromHex("0500"))},
        {"negative corner count", patched(2, QByteArray::fromHex("ffff"))},
        {"fixed part short", good.left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryReader r = BinaryReader::fromBytes(c.bytes);
        TDFace f;
        // A try block rather than EXPECT_THROW, because the error number matters too: a bad count
        // has to raise the same error as a file that ends too early.
        try {
            TDXModule::ReadFaceRecord(r, f);
            ADD_FAILURE() << "read without error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), vb::ErrInputPastEnd);
        }
    }
}

TEST(TdbRecords, ChunksTagsEntriesAndCounts)
{
    BinaryWriter w = BinaryWriter::toMemory();
    // BeginChunk returns the position that EndChunk needs to complete this chunk, so each pair
    // must share its own value. Mask 0 leaves the tag readable.
    qint64 at = TDXModule::BeginChunk(w, "VERT", 0);
    // Tables store the highest index, not the number of records: 1 announces the two vertices that
    // follow. The chunk length is then 4 + 2 * 12 = 28, or 0x1c, without the 8 header bytes.
    w.writeLong(1);
    TDXModule::WriteVertexRecord(w, {-450, 0, 300});
    TDXModule::WriteVertexRecord(w, {});
    TDXModule::EndChunk(w, at);
    at = TDXModule::BeginChunk(w, "TEXT", TDXModule::kTdsTagMask);
    w.writeLong(0);
    TDXModule::WriteTextEntry(w, 0, QStringLiteral("建具\\開口.bmp"));
    TDXModule::EndChunk(w, at);
    // Written outside any chunk, straight after the last one, and read back below in the same
    // place without a header.
    TDXModule::WriteSizeEntry(w, {1, 2.5f, 0.5f});
    w.commit();
    const QByteArray b = w.data();
    EXPECT_EQ(b.left(8), QByteArray("VERT\x1c\0\0\0", 8));

    BinaryReader r = BinaryReader::fromBytes(b);
    std::array<char, 4> tag{};
    int32_t len = 0;
    ASSERT_TRUE(TDXModule::ReadChunkHeader(r, tag, len));
    EXPECT_TRUE(TDXModule::TagIs(tag, "VERT"));
    EXPECT_EQ(len, 28);
    EXPECT_EQ(TDXModule::ReadTableCount(r, TDXModule::kVertexRecordBytes, "VERT"), 1);
    EXPECT_EQ(TDXModule::ReadVertexRecord(r), (TDVertex{-450, 0, 300}));
    // The second vertex is read and dropped just to bring the reader to the next header.
    TDXModule::ReadVertexRecord(r);
    ASSERT_TRUE(TDXModule::ReadChunkHeader(r, tag, len));
    // The tag comes back as stored, still masked; it matches only after unmasking with the mask it
    // was written with.
    EXPECT_FALSE(TDXModule::TagIs(tag, "TEXT"));
    EXPECT_TRUE(TDXModule::TagIs(TDXModule::UnmaskChunkTag(tag, TDXModule::kTdsTagMask), "TEXT"));
    EXPECT_EQ(len, 4 + 4 + 2 + 13);   // the name is 13 CP932 bytes
    r.readLong();
    int32_t index = -1;
    QString name;
    TDXModule::ReadTextEntry(r, index, name);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(name, QStringLiteral("建具\\開口.bmp"));
    const TDXModule::TdbSizeEntry s = TDXModule::ReadSizeEntry(r);
    EXPECT_EQ(s.Flag, 1);
    EXPECT_EQ(s.MmPerTexelU, 2.5f);
    EXPECT_EQ(s.MmPerTexelV, 0.5f);
    // At the end of the data the header read answers false instead of throwing, so a loop over
    // chunks can end on it.
    EXPECT_FALSE(TDXModule::ReadChunkHeader(r, tag, len));

    // The mask's most significant byte goes with the first character.
    const auto m = TDXModule::MaskChunkTag("BOND", 0x01000000u);
    // 0x01 turns 'B' (0x42) into 'C' (0x43), while the mask's lowest byte is 0 and leaves the 'D'
    // alone.
    EXPECT_EQ(m[0], 'C');
    EXPECT_EQ(m[3], 'D');

    // A count whose N + 1 records cannot be in the rest fails.
    for (int32_t n : {-1, 2, std::numeric_limits<int32_t>::max()}) {
        BinaryWriter c = BinaryWriter::toMemory();
        c.writeLong(n);
        c.writeRaw(QByteArray(24, '\0').constData(), 24);
        c.commit();
        BinaryReader cr = BinaryReader::fromBytes(c.data());
        EXPECT_THROW(TDXModule::ReadTableCount(cr, 12, "VERT"), vb::RuntimeError) << n;
    }
}

TEST(TdbRecords, InitBoundBoxStartsAsAnEmptyBox)
{
    // Ordinary values to start with, so the check shows that both corners are overwritten.
    TDVertex lo{1, 2, 3}, hi{4, 5, 6};
    TDXModule::InitBoundBox(lo, hi);
    EXPECT_EQ(lo, (TDVertex{2147483647, 2147483647, 2147483647}));
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit in an
    // int. With lo at the top and hi at the bottom of the range, the first point folded in by
    // minimum and maximum sets both corners.
    EXPECT_EQ(hi, (TDVertex{-2147483647 - 1, -2147483647 - 1, -2147483647 - 1}));
}
