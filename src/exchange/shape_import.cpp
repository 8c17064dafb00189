// The state the shape readers share: the skip-textures flag, the name table,
// the import vertex list whose hash gives every distinct imported point one
// model vertex, and the opening-face index.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "platform/vb/numeric.h"

int16_t gImportNoTexture = 0;
vb::Array<QString> gImportNames;
int16_t gImportNameCount = 0;
vb::Array<ImportVertex> gImportVertices;
int32_t gImportVertexCount = 0;
int32_t gImportVertexCapacity = 0;
vb::Array<TDVertexLink> gImportVertexLinks;
std::array<int32_t, kVertexHashSize> gImportVertexHash = [] {
    std::array<int32_t, kVertexHashSize> a{};
    a.fill(-1);
    return a;
}();
int32_t gImportVertexBase = 0;

namespace {
int32_t gKaikouFaceIndex = -1;

// round(v) as a 32-bit integer, halves to even; false when it overflows.
bool roundLong(double v, int32_t& out)
{
    if (!std::isfinite(v))
        return false;
    const double r = vb::RoundEven(v);
    if (r < double(std::numeric_limits<int32_t>::min()) || r > double(std::numeric_limits<int32_t>::max()))
        return false;
    out = int32_t(r);
    return true;
}

double hashFactor(double k, double v)
{
    const double e = std::floor(std::log(std::fabs(v) + 1.0) / std::log(10.0));
    return k / std::pow(10.0, e);
}

// hashFactor for a float coordinate. Imports hash the same few coordinates
// over and over, so the decade of each is remembered (keyed by its bits) and
// the power of ten taken from a table made by the same pow: the factor is
// bit for bit the one computed afresh.
double hashFactor(double k, float v)
{
    constexpr int kMaxDecade = 39;   // floor(log10(FLT_MAX + 1)) is 38
    static const std::array<double, kMaxDecade + 1> powers = [] {
        std::array<double, kMaxDecade + 1> p{};
        for (int e = 0; e <= kMaxDecade; ++e)
            p[std::size_t(e)] = std::pow(10.0, double(e));
        return p;
    }();
    struct Slot {
        uint32_t bits = 0xFFFFFFFFu;   // a NaN: never stored, so never matched
        int32_t decade = 0;
    };
    static thread_local std::array<Slot, 4096> cache{};
    if (!std::isfinite(v))
        return hashFactor(k, double(v));
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Slot& slot = cache[(bits * 2654435761u) >> 20];
    if (slot.bits != bits) {
        const double e = std::floor(std::log(std::fabs(double(v)) + 1.0) / std::log(10.0));
        if (!(e >= 0 && e <= kMaxDecade))
            return k / std::pow(10.0, e);
        slot.bits = bits;
        slot.decade = int32_t(e);
    }
    return k / powers[std::size_t(slot.decade)];
}
} // namespace

namespace TDXModule {

void ResetImportBuffers()
{
    gImportVertexBase = gTDVertexCount;
    gImportVertices.erase();
    gImportVertexCount = 0;
    gImportVertexCapacity = 0;
    gImportNameCount = 0;
    gImportNames.redim(0);
    ClearImportHash();
}

void ClearImportHash()
{
    gImportVertexHash.fill(-1);
    gImportVertexLinks.redim(gTDVertexCount + 1);
}

int16_t ImportVertexHash(float x, float height, float y)
{
    int32_t a = 0, b = 0;
    if (!roundLong(hashFactor(50000.0, x) * x, a))
        a = 0;
    if (!roundLong(hashFactor(70000.0, height) * height + hashFactor(110000.0, y) * y, b))
        b = 0;
    const int64_t d = int64_t(a ^ b);
    return int16_t((d < 0 ? -d : d) % kVertexBuckets);
}

int32_t FindImportVertex(float x, float height, float y)
{
    const int32_t h = gImportVertexHash[std::size_t(ImportVertexHash(x, height, y))];
    if (h < 0)
        return -1;
    int32_t p = h;
    for (int32_t guard = 0; guard <= gImportVertexCount; ++guard) {
        const ImportVertex* v = gImportVertices.find(p);
        const TDVertexLink* l = gImportVertexLinks.find(p);
        if (!v || !l)
            return -1;
        if (v->X == x && v->Height == height && v->Y == y)
            return p;
        p = l->Next;
        if (p == h)
            return -1;
    }
    return -1;
}

void HashImportVertex(int32_t p)
{
    const ImportVertex& v = gImportVertices[p];
    const std::size_t b = std::size_t(ImportVertexHash(v.X, v.Height, v.Y));
    const int32_t h = gImportVertexHash[b];
    TDVertexLink& lp = gImportVertexLinks[p];
    if (h < 0) {
        lp.Prev = lp.Next = p;
    } else {
        TDVertexLink& lh = gImportVertexLinks[h];
        lp.Next = h;
        lp.Prev = lh.Prev;
        gImportVertexLinks[lh.Prev].Next = p;
        lh.Prev = p;
    }
    gImportVertexHash[b] = p;
}

int32_t AddImportVertex(float& x, float& height, float& y)
{
    const int32_t found = FindImportVertex(x, height, y);
    if (found != -1)
        return gImportVertexBase + found;
    const int32_t mx = vb::CLng(x), mh = vb::CLng(height), my = vb::CLng(y);
    if (gImportVertexCount >= gImportVertexCapacity) {
        gImportVertexCapacity += 60;
        gImportVertices.redimPreserve(gImportVertexCapacity);
    }
    if (gImportVertexCount >= gImportVertexLinks.ubound())
        gImportVertexLinks.redimPreserve(gImportVertexCapacity);
    gImportVertices[gImportVertexCount] = {x, height, y};
    HashImportVertex(gImportVertexCount);
    ++gImportVertexCount;
    if (gTDVertexCount >= gTDVertexMax) {
        gTDVertexMax += 30;
        gTDVertex.redimPreserve(gTDVertexMax);
        gTDVertexChain.redimPreserve(gTDVertexMax);
    }
    const int32_t i = gTDVertexCount;
    gTDVertex[i] = {mx, mh, my};
    TDModule::ExtendModelBounds(mx, mh, my);
    ++gTDVertexCount;
    return i;
}

void SetKaikouFaceIndex(int32_t index) { gKaikouFaceIndex = index; }
int32_t GetKaikouFaceIndex() { return gKaikouFaceIndex; }

} // namespace TDXModule
