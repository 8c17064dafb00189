#pragma once
// A three-storey house on the 455 mm grid as the 3D builders hand it to the
// model store: 30,000 quadrilaterals (floors, ceilings, both sides of the
// outer and inner walls, storey by storey), 120,000 corners of which most
// are shared with neighbouring faces, and a few texture indexes.
#include <array>
#include <cstdint>
#include <vector>

#include "model3d/store/model_tables.h"

struct HouseQuad {
    std::array<TDVertex, 4> corners;
    int16_t texture;
};

inline std::vector<HouseQuad> MakeHouseQuads(int16_t textureCount = 4, std::size_t count = 30000)
{
    constexpr int32_t kGrid = 455, kNx = 40, kNy = 30, kRows = 6;   // 18.2 x 13.65 m, 2730 mm storeys
    constexpr int32_t kStorey = kRows * kGrid, kHalfWall = 60;
    std::vector<HouseQuad> quads;
    quads.reserve(count);
    auto add = [&](const TDVertex& a, const TDVertex& b, const TDVertex& c, const TDVertex& d, int16_t texture) {
        if (quads.size() < count)
            quads.push_back(HouseQuad{{a, b, c, d}, int16_t(texture % textureCount)});
    };
    // A wall along a grid line, both faces, cell by cell: from (x0, y0) n
    // cells in direction (dx, dy), offset sideways by the half thickness.
    auto wall = [&](int32_t base, int32_t x0, int32_t y0, int32_t dx, int32_t dy, int32_t n, int16_t texture) {
        for (int side = -1; side <= 1; side += 2) {
            const int32_t ox = -dy * side * kHalfWall, oy = dx * side * kHalfWall;
            for (int32_t k = 0; k < kRows; ++k)
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t xa = x0 + dx * i * kGrid + ox, ya = y0 + dy * i * kGrid + oy;
                    const int32_t xb = xa + dx * kGrid, yb = ya + dy * kGrid;
                    const int32_t h0 = base + k * kGrid, h1 = h0 + kGrid;
                    if (side < 0)
                        add({xa, h0, ya}, {xa, h1, ya}, {xb, h1, yb}, {xb, h0, yb}, texture);
                    else
                        add({xb, h0, yb}, {xb, h1, yb}, {xa, h1, ya}, {xa, h0, ya}, texture);
                }
        }
    };
    for (int32_t s = 0; s < 3; ++s) {
        const int32_t base = s * (kStorey + 300);
        // Floor looking up and ceiling looking down.
        for (int32_t j = 0; j < kNy; ++j)
            for (int32_t i = 0; i < kNx; ++i) {
                const int32_t x0 = i * kGrid, y0 = j * kGrid, x1 = x0 + kGrid, y1 = y0 + kGrid;
                add({x0, base, y0}, {x0, base, y1}, {x1, base, y1}, {x1, base, y0}, 0);
                const int32_t top = base + kStorey;
                add({x0, top, y0}, {x1, top, y0}, {x1, top, y1}, {x0, top, y1}, 1);
            }
        // The outer walls, then inner walls every four cells both ways.
        wall(base, 0, 0, 1, 0, kNx, 2);
        wall(base, kNx * kGrid, 0, 0, 1, kNy, 2);
        wall(base, kNx * kGrid, kNy * kGrid, -1, 0, kNx, 2);
        wall(base, 0, kNy * kGrid, 0, -1, kNy, 2);
        for (int32_t j = 4; j < kNy; j += 4)
            wall(base, 0, j * kGrid, 1, 0, kNx, 3);
        for (int32_t i = 4; i < kNx; i += 4)
            wall(base, i * kGrid, 0, 0, 1, kNy, 3);
    }
    return quads;
}
