#include "model3d/store/texture_mipmaps.h"

#include <QCoreApplication>

#include "model3d/store/texture_maps.h"
#include "platform/vb/error.h"

namespace {

// Builds running: a switch-on from an event meanwhile would free and remake
// the levels under the running build and break its rings, so it is ignored.
int sBuilding = 0;

struct BuildGuard {
    BuildGuard() { ++sBuilding; }
    ~BuildGuard() { --sBuilding; }
    BuildGuard(const BuildGuard&) = delete;
    BuildGuard& operator=(const BuildGuard&) = delete;
};

// One level from its source: each texel the rounded mean of four, per byte
// ((s + 2) >> 2), two bytes at a time.
void halve(const uint32_t* src, int32_t srcWidth, uint32_t* dst, int32_t w, int32_t h)
{
    constexpr uint32_t kRB = 0x00FF00FFu, kG = 0x0000FF00u;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* r0 = src + std::size_t(2 * y) * std::size_t(srcWidth);
        const uint32_t* r1 = r0 + srcWidth;
        uint32_t* out = dst + std::size_t(y) * std::size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t a = r0[2 * x], b = r0[2 * x + 1], c = r1[2 * x], d = r1[2 * x + 1];
            const uint32_t rb = (((a & kRB) + (b & kRB) + (c & kRB) + (d & kRB) + 0x00020002u) >> 2) & kRB;
            const uint32_t g = (((a & kG) + (b & kG) + (c & kG) + (d & kG) + 0x00000200u) >> 2) & kG;
            out[x] = rb | g;
        }
    }
}

} // namespace

namespace TDMarkModule {

bool MakeTextureMipmap(int16_t map, int16_t)
{
    BuildGuard guard;
    bool complete = false;
    while (!complete) {
        if (gTDMipNext >= gTDTextureMapMax) {
            const int32_t grown = int32_t(gTDMipNext) + 5;
            if (grown > 32767)
                throw vb::RuntimeError(vb::ErrOverflow);
            gTDTextureMap.redimPreserve(grown);
            gTDMapAttr.redimPreserve(grown);
            gTDTextureMapMax = int16_t(grown);
        }
        // The source is the smallest level so far: the base map's neighbour
        // on the larger side (itself without levels). Taken afresh every
        // pass, since events may have moved levels meanwhile.
        const int16_t source = gTDTextureMap[map].nextLarger;
        const TextureMapRec& s = gTDTextureMap[source];
        const int32_t w = s.width / 2, h = s.height / 2;
        if (w <= 0 || h <= 0 || int64_t(s.width) * (2 * h) > int64_t(s.pixels.size())) {
            complete = true;
        } else {
            const int16_t level = gTDMipNext;
            TextureMapRec& l = gTDTextureMap[level];
            l.width = int16_t(w);
            l.height = int16_t(h);
            l.pixels.assign(std::size_t(w) * std::size_t(h) + 1, 0u);
            halve(gTDTextureMap[source].pixels.data(), gTDTextureMap[source].width, l.pixels.data(), w, h);
            TextureMapRec& b = gTDTextureMap[map];
            l.nextSmaller = map;
            l.nextLarger = b.nextLarger;
            gTDTextureMap[b.nextLarger].nextSmaller = level;
            b.nextLarger = level;
            ++gTDMipNext;
            TDModule::TextureMapsChanged();
        }
        if (gTDMipNext % 16 == 0) {
            QCoreApplication::processEvents();
            if (gTDMipNext == 0)
                return false;   // switched off meanwhile
        }
    }
    return true;
}

void MakeAllMipmaps(int16_t)
{
    BuildGuard guard;
    FreeTextureMipmaps();
    gTDMipNext = gTDTextureMapCount;
    for (int16_t m = 0; m < gTDTextureMapCount; ++m)
        if (!MakeTextureMipmap(m))
            break;
}

void FreeTextureMipmaps()
{
    for (int32_t i = 0; i < gTDTextureMapCount; ++i)
        if (TextureMapRec* r = gTDTextureMap.find(i))
            r->nextSmaller = r->nextLarger = int16_t(i);
    for (int32_t i = gTDTextureMapCount; i <= gTDTextureMap.ubound(); ++i)
        gTDTextureMap[i].pixels = std::vector<uint32_t>();
    gTDMipNext = 0;
    TDModule::TextureMapsChanged();
}

void SetMipmapMode(int16_t on)
{
    if (on == 0)
        FreeTextureMipmaps();
    else if (sBuilding == 0)
        MakeAllMipmaps();
}

bool IsMipmapOn()
{
    return gTDTextureMapCount < gTDMipNext;
}

} // namespace TDMarkModule
