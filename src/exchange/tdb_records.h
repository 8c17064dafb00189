#pragma once
// The records of the binary shape files (".tdb", ".tds"), field by field and
// little-endian: chunk headers, vertex records, face records with their
// array blocks, texture name and size entries. The shape-file writer and
// reader and the 3D part class share these, so the layout lives once.
//
// Reading takes outside input: every count is checked against the bytes
// left before anything is sized, and a damaged record raises
// vb::RuntimeError (62 past the end, 6 for a value that does not fit) whose
// description names what was being read.
#include <array>
#include <cstdint>

#include <QString>

#include "model3d/store/model_tables.h"
#include "platform/io/binstream.h"

namespace TDXModule {

// Bytes of a face record's fixed fields (the array blocks come on top).
inline constexpr int kFaceRecordFixedBytes = 230;
inline constexpr int kVertexRecordBytes = 12;
inline constexpr int kSizeEntryBytes = 10;

// The mask of ".tds" chunk tags; ".tdb" files use 0.
inline constexpr uint32_t kTdsTagMask = 0x5A3C9617u;

// One texture size entry: millimetres per texel across and down.
struct TdbSizeEntry {
    int16_t Flag = 0;
    float MmPerTexelU = 0;
    float MmPerTexelV = 0;
};

// The four tag bytes: character k exclusive-or the mask's byte k, the most
// significant byte first.
std::array<char, 4> MaskChunkTag(const char tag[4], uint32_t mask);
// The plain tag of four stored bytes (masking is its own inverse).
inline std::array<char, 4> UnmaskChunkTag(const std::array<char, 4>& stored, uint32_t mask)
{
    const char t[4] = {stored[0], stored[1], stored[2], stored[3]};
    return MaskChunkTag(t, mask);
}
bool TagIs(const std::array<char, 4>& tag, const char name[4]);

// Minimum 2147483647 and maximum -2147483648 on every axis.
void InitBoundBox(TDVertex& minimum, TDVertex& maximum);
// Takes each corner of face `face` of the model store into the box; a face
// or vertex index out of range is skipped.
void ExtendBoundByFace(int32_t face, TDVertex& minimum, TDVertex& maximum);
// The box over the vertices of faces 4..count-1 that are not hidden
// (InitBoundBox's values when there is none).
void CalcVisibleBound(TDVertex& minimum, TDVertex& maximum);

// ---- writing ----
// Writes the masked tag and a place-holder length; returns where the length
// stands for EndChunk.
qint64 BeginChunk(platform::BinaryWriter& w, const char tag[4], uint32_t mask);
// Writes the payload size into the chunk's length and returns to the end.
void EndChunk(platform::BinaryWriter& w, qint64 lengthPos);
void WriteVertexRecord(platform::BinaryWriter& w, const TDVertex& v);
void WriteFaceRecord(platform::BinaryWriter& w, const TDFace& f);
// A texture name entry: index, then the name as a counted CP932 text.
void WriteTextEntry(platform::BinaryWriter& w, int32_t index, const QString& name);
void WriteSizeEntry(platform::BinaryWriter& w, const TdbSizeEntry& e);

// ---- reading (throws vb::RuntimeError) ----
// False at the end of the data (no whole header left).
bool ReadChunkHeader(platform::BinaryReader& r, std::array<char, 4>& storedTag, int32_t& length);
TDVertex ReadVertexRecord(platform::BinaryReader& r);
// Reads one face record. The vertex list must hold the vertex count, and a
// face with normals one normal per corner; the values the record links to
// (vertices, parent, texture) are the caller's to check where it uses them.
void ReadFaceRecord(platform::BinaryReader& r, TDFace& f);
void ReadTextEntry(platform::BinaryReader& r, int32_t& index, QString& name);
TdbSizeEntry ReadSizeEntry(platform::BinaryReader& r);
// A table count read from the file: at least 0 and with count + 1 records of
// at least bytesEach bytes in what is left; otherwise error 62 naming `what`.
int32_t ReadTableCount(platform::BinaryReader& r, qint64 bytesEach, const char* what);

} // namespace TDXModule
