/*
 * Builds the vertex table, the face table and the bounds of the one 3D model, and merges vertices
 * with equal coordinates as they come in. An adder asks FindVertex first; on a miss the vertex is
 * stored, linked into its bucket's ring by HashVertex and entered in the coordinate index. The
 * table, the ring links, the bucket heads and the index describe the same vertices, so code that
 * changes one has to keep the others in step. InitModel sets the starting state for all of them
 * and reads the view settings; clearing the hash only stops merging and leaves the vertices in the
 * table.
 */
#include "model3d/store/model_tables.h"

#include "model3d/store/face_edits.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include <QDir>
#include <QStringList>

#include "model3d/store/env_map.h"
#include "model3d/store/render_values.h"
#include "model3d/store/texture_maps.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

vb::Array<TDVertex> gTDVertex;
int32_t gTDVertexCount = 0;
// With -1 the first append finds the table full and grows it: count 0 >= -1, so the bound becomes
// -1 + 100 = 99.
int32_t gTDVertexMax = -1;
// Empty heads have to be -1, since 0 is a valid vertex index.
std::array<int32_t, kVertexHashSize> gTDVertexHash = [] {
    std::array<int32_t, kVertexHashSize> a{};
    a.fill(-1);
    return a;
}();
vb::Array<TDVertexLink> gTDVertexChain;

vb::Array<TDFace> gTDFace;
int32_t gTDFaceCount = 0;
int32_t gTDFaceMax = -1;
int16_t gTDRenderFirst = 4;
// Minimum above maximum means no point yet: the first extension then sets both ends to that point.
TDBounds gTDBounds{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                   std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(),
                   std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()};

int16_t gTDModelFlag = 0;
int16_t gTDViewFlag = 0;
int16_t gModelBuilt = 0;

namespace {

// These are upper bounds, not counts: redim(2000) gives the indexes 0 to 2000.
constexpr int32_t kInitialVertexMax = 2000;
constexpr int32_t kInitialFaceMax = 10;

// The rings of the 1021 buckets hold tens of vertices each in a house model,
// so a merge test walking them is slow. Beside the rings sits an index from
// the exact coordinates to the vertex the ring walk would find first: the one
// hashed last among the equal vertices still hashed. Open addressing, linear
// probing, at most half full.
struct IndexSlot {
    int32_t X, Height, Y;
    int32_t Vertex;   // -1: empty
};
// The size has to stay a power of two, because positions are cut down with size - 1 as a bit mask.
std::vector<IndexSlot> sIndex(1024, IndexSlot{0, 0, 0, -1});
// Counts distinct coordinates, not vertices: equal vertices share one slot.
std::size_t sIndexUsed = 0;

// Spreads every input bit over the whole word. indexHome keeps only the low bits, and without this
// step X, which sits in the upper half, would have no influence on the slot.
inline uint64_t mix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    k ^= k >> 33;
    return k;
}

inline std::size_t indexHome(int32_t x, int32_t h, int32_t y)
{
    // The casts to unsigned stop a negative height from sign-extending over the half that holds X.
    const uint64_t a = (uint64_t(uint32_t(x)) << 32) | uint32_t(h);
    return std::size_t(mix64(a ^ mix64(uint64_t(uint32_t(y)) + 0x9e3779b97f4a7c15ULL))) & (sIndex.size() - 1);
}

// The slot holding the key, or the empty slot where it would go.
inline std::size_t indexProbe(int32_t x, int32_t h, int32_t y)
{
    // The loop ends because indexSet keeps at least half the slots empty.
    const std::size_t mask = sIndex.size() - 1;
    std::size_t p = indexHome(x, h, y);
    for (;;) {
        const IndexSlot& s = sIndex[p];
        if (s.Vertex < 0 || (s.X == x && s.Height == h && s.Y == y))
            return p;
        p = (p + 1) & mask;
    }
}

void indexGrow()
{
    // A home slot depends on the table size, so each entry is probed afresh. The swap has to come
    // first: indexProbe reads sIndex, which must already be the doubled, empty table.
    std::vector<IndexSlot> old(sIndex.size() * 2, IndexSlot{0, 0, 0, -1});
    old.swap(sIndex);
    for (const IndexSlot& s : old)
        if (s.Vertex >= 0)
            sIndex[indexProbe(s.X, s.Height, s.Y)] = s;
}

// An existing key is overwritten, so the vertex hashed last wins, as it does on the ring.
void indexSet(const TDVertex& v, int32_t vertex)
{
    std::size_t p = indexProbe(v.X, v.Height, v.Y);
    if (sIndex[p].Vertex < 0) {
        // With 1024 slots the 513th key triggers the growth: 513 * 2 > 1024. Growing moves the
        // entries, so the slot found before is void and is probed again.
        if ((sIndexUsed + 1) * 2 > sIndex.size()) {
            indexGrow();
            p = indexProbe(v.X, v.Height, v.Y);
        }
        ++sIndexUsed;
    }
    sIndex[p] = IndexSlot{v.X, v.Height, v.Y, vertex};
}

// Backward-shift removal keeps every probe sequence unbroken.
void indexErase(std::size_t p)
{
    const std::size_t mask = sIndex.size() - 1;
    std::size_t hole = p;
    std::size_t q = (p + 1) & mask;
    while (sIndex[q].Vertex >= 0) {
        // Both distances are taken back from q, modulo the size. With the hole at 5 and q at 7, an
        // entry whose home is 4 moves (3 >= 2), while one whose home is 6 stays (1 < 2): in slot 5
        // it would lie before its home and no probe would reach it.
        const std::size_t home = indexHome(sIndex[q].X, sIndex[q].Height, sIndex[q].Y);
        // q's entry may fill the hole when its home is not in (hole, q].
        if (((q - home) & mask) >= ((q - hole) & mask)) {
            sIndex[hole] = sIndex[q];
            hole = q;
        }
        q = (q + 1) & mask;
    }
    // Vertex alone marks a slot as empty; the old coordinates may stay.
    sIndex[hole].Vertex = -1;
    --sIndexUsed;
}

void indexClear()
{
    // Spares refilling the table when nothing is in it. A grown table keeps its size.
    if (sIndexUsed == 0)
        return;
    std::fill(sIndex.begin(), sIndex.end(), IndexSlot{0, 0, 0, -1});
    sIndexUsed = 0;
}

// The first vertex equal to (x, h, y) on the ring from `start`, walking
// `Next` links; -1 when the walk comes back to `start`. A damaged ring ends
// the walk after as many steps as there are links.
int32_t walkRing(int32_t start, int32_t x, int32_t h, int32_t y)
{
    int32_t i = start;
    for (std::size_t steps = gTDVertexChain.size(); steps > 0; --steps) {
        const TDVertex* v = gTDVertex.find(i);
        if (!v)
            return -1;
        if (v->X == x && v->Height == h && v->Y == y)
            return i;
        const TDVertexLink* l = gTDVertexChain.find(i);
        if (!l || l->Next < 0)
            return -1;
        i = l->Next;
        if (i == start)
            return -1;
    }
    return -1;
}

int32_t ringFind(int32_t x, int32_t h, int32_t y)
{
    const int16_t b = TDModule::VertexHashBucket(TDVertex{x, h, y});
    const int32_t head = gTDVertexHash[std::size_t(b)];
    return head < 0 ? -1 : walkRing(head, x, h, y);
}

void widenBounds(const TDVertex& v)
{
    TDModule::ExtendModelBounds(v.X, v.Height, v.Y);
}

int32_t appendVertex(const TDVertex& v, int32_t step)
{
    if (gTDVertexCount >= gTDVertexMax) {
        // Computed in 64 bits, so that the overflow is noticed and thrown before the bound or the
        // tables change.
        const int64_t grown = int64_t(gTDVertexMax) + step;
        if (grown > std::numeric_limits<int32_t>::max())
            throw vb::RuntimeError(vb::ErrOverflow);
        gTDVertexMax = int32_t(grown);
        gTDVertex.redimPreserve(gTDVertexMax);
        if (gTDVertexChain.ubound() < gTDVertexMax)
            gTDVertexChain.redimPreserve(gTDVertexMax);
    }
    // The bound and the real array size are separate variables; this covers an array that is
    // shorter than the bound claims.
    if (gTDVertex.ubound() < gTDVertexCount)
        gTDVertex.redimPreserve(std::max(gTDVertexMax, gTDVertexCount));
    if (gTDVertexChain.ubound() <= gTDVertexCount)
        gTDVertexChain.redimPreserve(std::max(gTDVertexMax, gTDVertexCount));
    const int32_t i = gTDVertexCount;
    // HashVertex reads the coordinates from the table, so the vertex has to be stored before it is
    // hashed.
    gTDVertex[i] = v;
    TDModule::HashVertex(i);
    ++gTDVertexCount;
    return i;
}

// With boundsOnAppend the bounds grow only for a new vertex; a merged one leaves them as they are.
// The step sets only how far the table grows when it is full, not the result.
int32_t addVertex(const TDVertex& v, int32_t step, bool boundsOnAppend)
{
    const int32_t found = TDModule::FindVertex(v.X, v.Height, v.Y);
    if (found >= 0)
        return found;
    const int32_t i = appendVertex(v, step);
    if (boundsOnAppend)
        widenBounds(v);
    return i;
}

// "r,g,b" into three Longs; false (out untouched) unless three numbers.
bool readColour(const QString& text, int32_t out[3])
{
    const QStringList f = text.split(QLatin1Char(','));
    if (f.size() < 3)
        return false;
    // Parsed into a local array first, so a bad third number cannot leave out half changed. Fields
    // after the third are ignored.
    int32_t c[3];
    try {
        for (int k = 0; k < 3; ++k)
            c[k] = vb::CLng(f[k]);
    } catch (const vb::RuntimeError&) {
        return false;
    }
    std::copy(c, c + 3, out);
    return true;
}

} // namespace

namespace TDModule {

void ResetModelBounds()
{
    gTDBounds.MinX = gTDBounds.MinH = gTDBounds.MinY = std::numeric_limits<int32_t>::max();
    gTDBounds.MaxX = gTDBounds.MaxH = gTDBounds.MaxY = std::numeric_limits<int32_t>::min();
}

void ExtendModelBounds(int32_t x, int32_t height, int32_t y)
{
    gTDBounds.MinX = std::min(gTDBounds.MinX, x);
    gTDBounds.MinH = std::min(gTDBounds.MinH, height);
    gTDBounds.MinY = std::min(gTDBounds.MinY, y);
    gTDBounds.MaxX = std::max(gTDBounds.MaxX, x);
    gTDBounds.MaxH = std::max(gTDBounds.MaxH, height);
    gTDBounds.MaxY = std::max(gTDBounds.MaxY, y);
}

void SetModelBounds(int32_t minX, int32_t minH, int32_t minY, int32_t maxX, int32_t maxH, int32_t maxY)
{
    gTDBounds = TDBounds{minX, minH, minY, maxX, maxH, maxY};
}

void GetModelBounds(int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX, int32_t& maxH, int32_t& maxY)
{
    minX = gTDBounds.MinX;
    minH = gTDBounds.MinH;
    minY = gTDBounds.MinY;
    maxX = gTDBounds.MaxX;
    maxH = gTDBounds.MaxH;
    maxY = gTDBounds.MaxY;
}

// Only the face count and the built flag are reset. The vertices, the hash and the bounds stay
// until InitModel runs.
void DiscardModel()
{
    gTDFaceCount = 0;
    gModelBuilt = 0;
}

void InitModel()
{
    TDMarkModule::ClearFaceEditList();
    gTDVertex.erase();
    gTDVertexCount = 0;

    // Faces 0 to 3 are reserved, so the first model face gets index 4, the same value as
    // gTDRenderFirst.
    gTDFaceCount = 4;
    gTDRenderFirst = 4;
    gTDFaceMax = kInitialFaceMax;
    gTDFace.redim(kInitialFaceMax);
    // Face 0 linked to itself is an empty active list.
    gTDFace[0].ActiveNext = 0;
    gTDFace[0].ActivePrev = 0;

    ResetModelBounds();
    gModelBuilt = 0;
    gTDBackgroundMode = 0;

    gTDVertexMax = kInitialVertexMax;
    gTDVertex.redim(kInitialVertexMax);
    gTDVertexChain.redim(kInitialVertexMax);
    // Has to follow the redim of the links, because it also resets each of them.
    ClearVertexHash();

    ResetRenderTables();

    const QString ini = gDataFolder + QStringLiteral("/heimen.ini");
    const QString pers = QStringLiteral("Pers");
    // The settings dialog writes the user's choices to the user's own file;
    // the data folder's values are the defaults.
    const auto persValue = [&](const QString& key, const QString& def) {
        // A user value that is present wins even if it is unreadable: the colour then keeps the
        // built-in numbers below, not those of the data folder.
        if (std::optional<QString> own = platform::profileValue(pers, key, platform::configFolderPath() + QStringLiteral("/heimen.ini")))
            return *own;
        return platform::GetPrivateProfileString(pers, key, def, ini);
    };
    // A colour without three numbers keeps its default.
    int32_t up[3] = {100, 150, 200}, down[3] = {50, 200, 150};
    readColour(persValue(QStringLiteral("UpColor"), QStringLiteral("100,150,200")), up);
    readColour(persValue(QStringLiteral("DnColor"), QStringLiteral("50,200,150")), down);
    std::copy(up, up + 3, gUpColor);
    std::copy(down, down + 3, gDnColor);
    bool envMap = true;   // a value that is no truth value reads as "true"
    try {
        envMap = vb::CBool(persValue(QStringLiteral("EnvMap"), QStringLiteral("true")));
    } catch (const vb::RuntimeError&) {
    }
    // The flag is the reverse of the setting, in Basic truth values: -1 is true, 0 is false.
    gEnvMapOff = envMap ? 0 : -1;

    gTDLightVector[0] = -2;
    gTDLightVector[1] = 3;
    gTDLightVector[2] = 3;

    // Sorted by name, so without an "envmap" entry in the ini file the alphabetically first
    // envmap.* file is used, and with no such file none is loaded.
    const QStringList envMaps = QDir(gDataFolder).entryList(QStringList{QStringLiteral("envmap.*")}, QDir::Files,
                                                            QDir::Name);
    const QString program = QStringLiteral("PROGRAM");
    const QString envName = platform::GetPrivateProfileString(
        program, QStringLiteral("envmap"), envMaps.isEmpty() ? QString() : envMaps.front(), ini);
    if (!envName.isEmpty())
        if (const auto path = platform::resolveInFolder(gDataFolder, envName))
            TDX3Module::LoadEnvMap(*path);

    gLightCount = 0;
    gAmbientFactor = 1.0f;
    gTDKaikouMap = -1;
    const QString kaikou = platform::GetPrivateProfileString(program, QStringLiteral("kaikou"), QString(), ini);
    if (!kaikou.isEmpty())
        gTDKaikouMap = RegisterTextureMap(kaikou, QString(), 0);
}

// ---- vertex hash ----

void ClearVertexHash()
{
    // The vertices themselves stay in the table, but a later add no longer merges with them.
    gTDVertexHash.fill(-1);
    // Links of vertices taken out by a clear read as not hashed, so a later
    // UnhashVertex of one of them leaves the new rings alone.
    for (TDVertexLink& l : gTDVertexChain)
        l = TDVertexLink{};
    indexClear();
}

// For X 1000, height 300, Y 200: 7000 Xor (900 + 2200) = 5956, and 5956 Mod 1021 = 851. Equal
// coordinates give the same bucket, which is all that merging needs.
int16_t VertexHashBucket(const TDVertex& v)
{
    // |(X * 7) Xor (Height * 3 + Y * 11)| Mod 1021; a step leaving 32 bits
    // gives bucket 0.
    constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    const int64_t x7 = int64_t(v.X) * 7, h3 = int64_t(v.Height) * 3, y11 = int64_t(v.Y) * 11;
    const int64_t sum = h3 + y11;
    if (x7 < lo || x7 > hi || h3 < lo || h3 > hi || y11 < lo || y11 > hi || sum < lo || sum > hi)
        return 0;
    const int32_t x = int32_t(x7) ^ int32_t(sum);
    // The absolute value of the smallest 32-bit number does not fit in 32 bits.
    if (x == std::numeric_limits<int32_t>::min())
        return 0;
    return int16_t(std::abs(x) % kVertexBuckets);
}

// Puts the vertex in front of its bucket's ring, so a walk from the head meets the newest first.
// Hashing 4 and then 9 into one bucket gives head 9 and the ring 9, 4, 9.
void HashVertex(int32_t i)
{
    const TDVertex v = gTDVertex[i];
    if (gTDVertexChain.ubound() < i)
        gTDVertexChain.redimPreserve(std::max(i, gTDVertex.ubound()));
    if (gTDVertexChain[i].Next != -1)
        UnhashVertex(i);   // hashed twice would tie the ring in a knot
    int32_t& head = gTDVertexHash[std::size_t(VertexHashBucket(v))];
    TDVertexLink& l = gTDVertexChain[i];
    if (head == -1) {
        l.Prev = l.Next = i;
    } else {
        // Taken only after the links have their final size, since redimPreserve may move them. The
        // new vertex goes between the last one and the old head; becoming the head is then just a
        // change of the head index.
        TDVertexLink& h = gTDVertexChain[head];
        const int32_t last = h.Prev;
        l.Next = head;
        l.Prev = last;
        gTDVertexChain[last].Next = i;
        h.Prev = i;
    }
    head = i;
    indexSet(v, i);
}

// Takes the vertex out of its ring and lets the index name the next equal one. A vertex that is
// not hashed is left alone, so calling this twice does no harm. Call it before changing the
// coordinates, since they select the bucket and the index slot.
void UnhashVertex(int32_t i)
{
    TDVertexLink* l = gTDVertexChain.find(i);
    if (!l || l->Next == -1)
        return;
    const TDVertex* v = gTDVertex.find(i);
    const int32_t next = l->Next, prev = l->Prev;
    if (v) {
        int32_t& head = gTDVertexHash[std::size_t(VertexHashBucket(*v))];
        // A vertex whose Next is itself was alone, so its bucket becomes empty.
        if (head == i)
            head = next == i ? -1 : next;
    }
    if (TDVertexLink* n = gTDVertexChain.find(next))
        n->Prev = prev;
    if (TDVertexLink* p = gTDVertexChain.find(prev))
        p->Next = next;
    // Cleared last: for a vertex alone on its ring, the two writes above went to its own links.
    l = &gTDVertexChain[i];
    l->Prev = l->Next = -1;
    // Without the vertex there are no coordinates to look up in the index.
    if (!v)
        return;
    // The index now answers with the next equal vertex of the ring: the one
    // hashed last before i.
    const std::size_t p = indexProbe(v->X, v->Height, v->Y);
    // The slot names another vertex, such as an equal one hashed later, and that answer still
    // holds.
    if (sIndex[p].Vertex != i)
        return;
    const int32_t successor = next == i ? -1 : walkRing(next, v->X, v->Height, v->Y);
    if (successor >= 0)
        sIndex[p].Vertex = successor;
    else
        indexErase(p);
}

// Normally one index lookup answers, without a ring walk. The coordinates are compared once more
// because the index holds a copy of them from the time of hashing.
int32_t FindVertex(int32_t x, int32_t height, int32_t y)
{
    const IndexSlot& s = sIndex[indexProbe(x, height, y)];
    if (s.Vertex < 0)
        return -1;
    const TDVertex* v = gTDVertex.find(s.Vertex);
    if (v && v->X == x && v->Height == height && v->Y == y)
        return s.Vertex;
    // The vertex was rewritten in place after it was hashed: the ring decides.
    return ringFind(x, height, y);
}

// Hashes in ascending order, so of several equal vertices the one with the highest index is found
// afterwards.
void RehashVertices()
{
    ClearVertexHash();
    for (int32_t i = 0; i < gTDVertexCount; ++i)
        HashVertex(i);
}

// As RehashVertices, but first brings the links up to the size of the vertex table in one step,
// for a table that was resized or filled directly.
void RebuildVertexHash()
{
    ClearVertexHash();
    if (gTDVertexChain.ubound() < gTDVertex.ubound())
        gTDVertexChain.redimPreserve(gTDVertex.ubound());
    for (int32_t i = 0; i < gTDVertexCount; ++i)
        HashVertex(i);
}

// Vertices added from here on merge only among themselves, not with those already in the table.
void MarkVertexBase()
{
    ClearVertexHash();
}

// ---- vertex adders ----

int32_t AddVertex(TDVertex v)
{
    return addVertex(v, 100, false);
}

int32_t AddVertexWithBounds(TDVertex v)
{
    return addVertex(v, 100, true);
}

// Differs from AddVertexPlain only in the growth step of a full table, 30 instead of 100.
int32_t AddVertexXYZ(int32_t x, int32_t height, int32_t y)
{
    return addVertex(TDVertex{x, height, y}, 30, false);
}

// Widens the bounds even when the vertex was merged, unlike AddVertexWithBounds. This matters
// after the bounds were reset while the hash was kept.
int32_t AddVertexBounded(int32_t x, int32_t height, int32_t y)
{
    const int32_t i = AddVertex(TDVertex{x, height, y});
    ExtendModelBounds(x, height, y);
    return i;
}

int32_t AddVertexPlain(int32_t x, int32_t height, int32_t y)
{
    return AddVertex(TDVertex{x, height, y});
}

void ReserveFaces(int32_t n)
{
    // With 4 faces in use, a bound of 10 and n = 10, 14 >= 10 makes the new bound 10 + 2 * 10 =
    // 30. Growing may move the table, so references to faces do not outlast this call.
    if (int64_t(gTDFaceCount) + n >= gTDFaceMax) {
        const int64_t grown = int64_t(n) + 2 * int64_t(gTDFaceMax);
        if (grown > std::numeric_limits<int32_t>::max())
            throw vb::RuntimeError(vb::ErrOverflow);
        gTDFaceMax = int32_t(grown);
        gTDFace.redimPreserve(gTDFaceMax);
    }
    if (gTDFace.ubound() < gTDFaceMax)
        gTDFace.redimPreserve(gTDFaceMax);
    // Only Mark is set; the other fields keep what the slot held, so the caller has to fill them.
    for (int32_t f = gTDFaceCount; f < gTDFaceCount + n; ++f)
        gTDFace[f].Mark = -1;
}

} // namespace TDModule
