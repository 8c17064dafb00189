/*
 * Keeps one panorama picture in global arrays and converts direction components into angles
 * measured in its pixels. LoadEnvMap fills the pixels, the turn sizes and the arctangent table
 * together, since the table is scaled by the quarter turn of the current height. EnvMapAtan then
 * only reads that table, so a picture has to be loaded before its angles mean anything.
 */
#include "model3d/store/env_map.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QFileInfo>
#include <QImage>

#include "platform/sys/images.h"

vb::Array<uint32_t> gEnvPixels;
int32_t gEnvWidth = 0, gEnvHeight = 0;
std::array<int16_t, 513> gEnvAtanTable{};
int32_t gEnvQuarterTurn = 0, gEnvHalfTurn = 0, gEnvFullTurn = 0;

namespace TDX3Module {

namespace {

// What the last good load read: InitModel asks for the same file at every build.
struct LoadedFile {
    QString path;
    qint64 size = -1;
    QDateTime modified;
};
LoadedFile gLastLoad;

} // namespace

void ClearEnvMap()
{
    gEnvPixels.erase();
    gEnvWidth = gEnvHeight = 0;
    gEnvAtanTable.fill(0);
    gEnvQuarterTurn = gEnvHalfTurn = gEnvFullTurn = 0;
    gLastLoad = {};
}

void LoadEnvMap(const QString& path)
{
    const QFileInfo fi(path);
    // A failed load leaves this stamp alone, so the old file still matches and the failing one is
    // tried again at the next call.
    if (gEnvWidth != 0 && fi.exists() && fi.absoluteFilePath() == gLastLoad.path && fi.size() == gLastLoad.size &&
        fi.lastModified() == gLastLoad.modified)
        return;
    platform::ImageLoadLimits limits;
    limits.formats = {platform::ImageFormat::Bmp, platform::ImageFormat::Jpeg};
    limits.maxPixels = qint64(16384) * 16384;
    limits.scaleDivisor = 4;
    QImage picture;
    if (!platform::LoadImage(path, picture, limits))
        return;
    picture = picture.convertToFormat(QImage::Format_RGB32);
    const int32_t w = picture.width(), h = picture.height();
    // The full turn is 64 units per row and must fit 32 bits.
    if (w <= 0 || h <= 0 || int64_t(h) * 64 > INT32_MAX)
        return;
    vb::Array<uint32_t> pixels(int32_t(((int64_t(w) + 3) & ~int64_t(3)) * h));
    for (int32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.constScanLine(y));
        // Rows lie w apart without gaps; rounding the width up, 1021 to 1024, only enlarges the
        // allocation.
        uint32_t* out = pixels.data() + int64_t(y) * w;
        for (int32_t x = 0; x < w; ++x)
            out[x] = row[x] & 0x00FFFFFFu;
    }
    gEnvPixels = std::move(pixels);
    gEnvWidth = w;
    gEnvHeight = h;
    gEnvHalfTurn = 32 * h;
    gEnvFullTurn = 2 * gEnvHalfTurn;
    gEnvQuarterTurn = int32_t(std::nearbyint(double(h) / 2 * 32));
    const float halfPi = 2 * std::atan(1.0f);
    // Entry i is atan(i / 512) as a share of the quarter turn. At height 512 the quarter turn is
    // 8192 and entry 512, 45 degrees, is 4096.
    for (int i = 0; i <= 512; ++i) {
        const float q = std::atan(float(i) / 512.0f) / halfPi;
        gEnvAtanTable[std::size_t(i)] = int16_t(std::nearbyint(double(q) * gEnvQuarterTurn));
    }
    gLastLoad = {fi.absoluteFilePath(), fi.size(), fi.lastModified()};
}

std::optional<int32_t> EnvMapAtan(float a, float b)
{
    const float A = std::fabs(a), B = std::fabs(b);
    if (A == 0 && B == 0)
        return std::nullopt;
    if (!(A == A) || !(B == B))
        return std::nullopt;
    // Dividing the smaller size by the larger keeps the ratio within 0 to 1 and the divisor above
    // zero. Only the size of b counts, so results stay within a quarter turn either way. At height
    // 512, (2, 1) reads entry 256, which is 2418, and returns 8192 - 2418 = 5774.
    if (A > B) {
        const int64_t i = std::clamp<int64_t>(std::llrint(double(B / A) * 512), 0, 512);
        const int32_t t = gEnvAtanTable[std::size_t(i)];
        return a < 0 ? t - gEnvQuarterTurn : gEnvQuarterTurn - t;
    }
    const int64_t i = std::clamp<int64_t>(std::llrint(double(A / B) * 512), 0, 512);
    const int32_t t = gEnvAtanTable[std::size_t(i)];
    return a < 0 ? -t : t;
}

} // namespace TDX3Module
