#pragma once
// Face marks: what keeps a user's texture on one face of the 3D model across
// rebuilds. A mark is keyed by what every build reproduces (owner element,
// mark type, serial within the owner); a 1021-bucket hash with circular rings
// finds it. The table is saved with the drawing (64-byte records).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

inline constexpr int16_t MARK_GENERATED = 1;      // mirrors the builder's texture only
inline constexpr int16_t MARK_AXIS_PENDING = 2;   // read from a file: axis not yet taken from a face
inline constexpr int16_t MARK_USED = 4;           // met during the current build

struct FaceMarkRec {
    int16_t inUse = 0;        // -1 live, 0 deleted
    int16_t owner = 0;        // plan node the face was built for
    int16_t serial = 0;       // face serial within the owner
    int16_t markType = 0;     // builder's kind of face
    int32_t face = 0;         // face last applied to or stored from, -1 none
    int16_t faceFlags = 0;
    int16_t map = 0;
    int32_t axisStart[3] = {0, 0, 0};   // plane coordinates u, v, 0
    int32_t axisEnd[3] = {0, 0, 0};
    int16_t offsetU = 0, offsetV = 0;
    int32_t scaleU = 0, scaleV = 0;
    int16_t fit = 0;          // 1: spans once along v, 2: along u
    int16_t markState = 0;
    uint8_t reserved[4] = {0, 0, 0, 0};   // kept as read
    int32_t nextFree = 0;     // deleted chain, memory only
    bool operator==(const FaceMarkRec&) const = default;
};
inline constexpr int kFaceMarkBytes = 64;

struct MarkLink {
    int32_t Prev = -1, Next = -1;
};

inline constexpr int32_t kMarkHashSize = 1022;   // buckets 0..1020 used

extern vb::Array<FaceMarkRec> gFaceMarks;        // 0..gFaceMarkCapacity
extern int32_t gFaceMarkCount;
extern int32_t gFaceMarkCapacity;
extern std::array<int32_t, kMarkHashSize> gFaceMarkHash;
extern vb::Array<MarkLink> gFaceMarkLinks;
extern int32_t gFaceMarkFree;                    // head of the deleted chain, -1 none

// The copy used to match marks of drawings read from files.
extern vb::Array<FaceMarkRec> gFaceMarkSnapshot;
extern std::array<int32_t, kMarkHashSize> gFaceMarkSnapshotHash;
extern vb::Array<MarkLink> gFaceMarkSnapshotLinks;

// 1 after reading a drawing whose marks need converting, 2 once a full build's
// exterior is done, 0 otherwise; while above 0 builds match through the snapshot.
extern int16_t gLegacyFaceMarks;

namespace TDMarkModule {

void ClearMarkHash();
int16_t MarkHash(int16_t owner, int16_t markType, int16_t serial);
void LinkMark(int32_t record, int16_t bucket);
void UnlinkMark(int32_t record);
int32_t LookupMark(int16_t owner, int16_t markType, int16_t serial);
int32_t FindMark(int16_t owner, int16_t markType, int16_t serial, int32_t unused = 0);
void RebuildMarkHash();

void ClearMarks();
int32_t AllocMark();
void DeleteElementMarks(int16_t element);
// Same as DeleteElementMarks for each element in turn, in one pass.
void DeleteElementsMarks(const std::vector<int16_t>& elements);
void ResetMarkUsedFlags();
void CompactMarks();
int32_t GetFaceMarkId(int32_t face);

// The oldest file form: 32-byte records.
struct OldFaceMarkRec {
    int16_t inUse = 0, owner = 0, serial = 0, markType = 0;
    int16_t face = 0, map = 0;
    int16_t offsetU = 0, offsetV = 0;
    int32_t scaleU = 0, scaleV = 0;
    int16_t fit = 0, markState = 0;
};
// records holds capacity + 1 entries.
void LoadMarks(const vb::Array<OldFaceMarkRec>& records, int32_t count);

void IndexMarkSnapshot();
void FreeMarkSnapshot();
// The snapshot record with this key, or -1.
int32_t LookupSnapshotMark(int16_t owner, int16_t markType, int16_t serial);

// Drawing-file forms. WriteMarks writes the current form; ReadMarks reads
// the payload of a section with the given tag (67, 61 or 30) and answers
// false when it is damaged, leaving the table empty.
void WriteMarks(platform::BinaryWriter& out);
bool ReadMarks(platform::BinaryReader& in, int16_t tag);

} // namespace TDMarkModule
