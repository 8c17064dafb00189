#include "model3d/builders/wall_faces.h"

#include <algorithm>
#include <cmath>

namespace {

// Appends p unless it repeats the part's last point (a point at the height
// is reached both as a crossing and as the next edge's start).
void append(vb::Array<TDVertex>& part, int32_t& count, const TDVertex& p)
{
    if (count > 0 && part[count - 1] == p)
        return;
    if (count > part.ubound())
        part.redimPreserve(std::max<int32_t>(2 * count, 4));
    part[count++] = p;
}

int32_t lerp(int32_t a, int32_t b, double t) { return int32_t(std::nearbyint(a + (double(b) - a) * t)); }

int16_t finish(vb::Array<TDVertex>& part, int32_t count)
{
    if (count > 1 && part[count - 1] == part[0])
        --count;
    return count < 3 ? 0 : int16_t(std::min<int32_t>(count, INT16_MAX));
}

} // namespace

namespace Make3DModule {

void SplitPolygonAtHeight(const vb::Array<TDVertex>& poly, int16_t n, int32_t h, vb::Array<TDVertex>& lower,
                          int16_t& nLower, vb::Array<TDVertex>& upper, int16_t& nUpper)
{
    const int32_t count = std::clamp<int32_t>(n, 0, int32_t(poly.size()));
    lower.redim(std::max<int32_t>(count + 2, 3));
    upper.redim(std::max<int32_t>(count + 2, 3));
    int32_t lo = 0, up = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TDVertex& prev = poly[(i + count - 1) % count];
        const TDVertex& cur = poly[i];
        if (prev.Height == h) {
            append(lower, lo, prev);
            if (cur.Height > h)
                append(upper, up, prev);
            continue;
        }
        if (prev.Height <= h)
            append(lower, lo, prev);
        else
            append(upper, up, prev);
        const bool crosses = (prev.Height <= h && cur.Height > h) || (prev.Height > h && cur.Height <= h);
        if (!crosses)
            continue;
        TDVertex x = cur;
        if (cur.Height != h) {
            const double t = (double(h) - prev.Height) / (double(cur.Height) - prev.Height);
            x = {lerp(prev.X, cur.X, t), lerp(prev.Height, cur.Height, t), lerp(prev.Y, cur.Y, t)};
        }
        append(lower, lo, x);
        append(upper, up, x);
    }
    nLower = finish(lower, lo);
    nUpper = finish(upper, up);
}

} // namespace Make3DModule
