#pragma once
// The 3D model's tables: the vertex table with the hash that merges equal
// vertices, the face table and the model's bounds. One model per process;
// InitModel empties it, the builders, readers and the renderer append to it.
// Coordinates are millimetres in the order x, height, y.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vb/array.h"

struct TDVertex {
    int32_t X = 0, Height = 0, Y = 0;
    bool operator==(const TDVertex&) const = default;
};

// A vertex's links in its bucket's ring; -1/-1 while it is not hashed.
struct TDVertexLink {
    int32_t Prev = -1, Next = -1;
};

// The renderer's texture terms of a face in view space.
struct TDTexTerms {
    float uGrad[3] = {0, 0, 0};
    float uConst = 0;
    float vGrad[3] = {0, 0, 0};
    float vConst = 0;
    int32_t uStepFixed = 0, uConstFixed = 0, vStepFixed = 0, vConstFixed = 0;
    float depthZ = 0, depthX = 0, depthY = 0;
    int32_t depthNum = 0, depthXStep = 0;
};

struct TDNormal {
    int16_t x = 0, h = 0, y = 0;   // unit normal times 1000
};

// Face flags.
inline constexpr int16_t kFaceBackSeen = 0x1;
inline constexpr int16_t kFaceNoTexTerms = 0x4;
inline constexpr int16_t kFaceSelected = 0x8;
inline constexpr int16_t kFaceHole = 0x10;
inline constexpr int16_t kFaceProjected = 0x20;   // texture projected along ProjVector
inline constexpr int16_t kFaceTwoSided = 0x100;
inline constexpr int16_t kFaceHidden = 0x400;
inline constexpr int16_t kFaceCutLoose = 0x800;
inline constexpr int16_t kFaceShadowCaster = 0x4000;   // casts drop shadows (set before each render)

// Every field with its stored width, the reserved ones included: the binary
// shape files keep faces with these members. The writer puts them in the
// stored order; here the few that the scan-line walks read on every row
// (edges, active-list links, texture, shade) sit together in one cache line
// of a line-aligned record.
struct alignas(64) TDFace {
    // outline
    int16_t Flags = 0;
    int16_t VertexMax = 0;          // vertex count n; 0: no plane could be formed
    vb::Array<int32_t> Vertex;      // 0..n-1 the ring, n spare
    double Plane[4] = {0, 0, 0, 0}; // a x + b height + c y + d = 0, (a, b, c) unit
    uint8_t Reserved5[8] = {};
    // clipping (render work)
    int16_t ClipCount = 0;
    vb::Array<int32_t> ClipVertex;
    double ViewPlane[4] = {0, 0, 0, 0};
    uint8_t Reserved9[8] = {};
    TDTexTerms TexTerms;
    // sub-faces
    int32_t ParentIndex = 0;        // itself for a top face
    int32_t NextSub = 0;            // -1 none
    // texture (the map itself below)
    int32_t TextureSp = 0, TextureEp = 0;   // vertex indexes: origin and end of the u axis
    int16_t TextureOffsetU = 0, TextureOffsetV = 0;   // mm
    int32_t TextureScaleU = 0, TextureScaleV = 0;     // mm per texel x 32768
    // mark (the shade below)
    int32_t Mark = 0;               // face mark, -1 none
    float ProjVector[3] = {0, 0, 0};
    uint8_t Reserved23[4] = {};
    // read on every scan line: edges, active list (render work), normals flag, texture, shade
    int32_t FirstEdge = 0, EdgeCount = 0;
    int32_t ActiveNext = 0, ActivePrev = 0;
    int16_t TopRow = 0;             // the renderer's top row
    int16_t Reserved26 = 0;
    int16_t NormalFlag = 0;
    int16_t Texture = 0;
    int16_t Shade = 0;
    // normals
    vb::Array<TDNormal> Normal, ShadeNormal;
    uint8_t Reserved30[4] = {};
};
static_assert(offsetof(TDFace, FirstEdge) / 64 == (offsetof(TDFace, Shade) + sizeof(int16_t) - 1) / 64,
              "the fields the walks read share one cache line");

// The model's bounds; also the renderer's gTDModelBounds (one variable).
struct TDBounds {
    int32_t MinX = 0, MinH = 0, MinY = 0, MaxX = 0, MaxH = 0, MaxY = 0;
};

inline constexpr int32_t kVertexHashSize = 1022;   // buckets 0..1020 used
inline constexpr int32_t kVertexBuckets = 1021;

extern vb::Array<TDVertex> gTDVertex;
extern int32_t gTDVertexCount;
extern int32_t gTDVertexMax;                       // capacity: the table's upper bound
extern std::array<int32_t, kVertexHashSize> gTDVertexHash;   // bucket heads, -1 empty
extern vb::Array<TDVertexLink> gTDVertexChain;

extern vb::Array<TDFace> gTDFace;
extern int32_t gTDFaceCount;                       // faces in use, the next to fill
extern int32_t gTDFaceMax;                         // capacity
extern int16_t gTDRenderFirst;                     // first model face (0..3 are list heads)
extern TDBounds gTDBounds;

extern int16_t gTDModelFlag;
extern int16_t gTDViewFlag;
extern int16_t gModelBuilt;                        // the build driver's; InitModel clears it
inline int16_t& gHouseModelReady = gModelBuilt;    // also set by the house-model build

namespace TDModule {

// Empties the model and reads the view settings of the data folder's
// "heimen.ini". Never fails: a bad colour keeps its default.
void InitModel();
// Drops the built model after an edit: the next 3D view builds it anew.
void DiscardModel();

void ResetModelBounds();
void ExtendModelBounds(int32_t x, int32_t height, int32_t y);
void SetModelBounds(int32_t minX, int32_t minH, int32_t minY, int32_t maxX, int32_t maxH, int32_t maxY);
void GetModelBounds(int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX, int32_t& maxH, int32_t& maxY);

// ---- vertex hash ----
void ClearVertexHash();
int16_t VertexHashBucket(const TDVertex& v);
void HashVertex(int32_t i);
void UnhashVertex(int32_t i);
int32_t FindVertex(int32_t x, int32_t height, int32_t y);
void RehashVertices();
void RebuildVertexHash();
void MarkVertexBase();

// ---- vertex adders: the index of the equal hashed vertex, else of the new one ----
int32_t AddVertex(TDVertex v);
int32_t AddVertexWithBounds(TDVertex v);
int32_t AddVertexXYZ(int32_t x, int32_t height, int32_t y);
int32_t AddVertexBounded(int32_t x, int32_t height, int32_t y);
int32_t AddVertexPlain(int32_t x, int32_t height, int32_t y);

// Room for n faces at count..count+n-1, their Mark -1; the count stays.
void ReserveFaces(int32_t n);

} // namespace TDModule
