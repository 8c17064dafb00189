#pragma once
// Random orthogonal storeys for the outline property test and the outline
// benchmark: a grid of random column widths and row heights, bites taken out
// of the corners and sides (the storey stays one piece without holes or
// pinch points), partitioned into rectangular and L-shaped rooms, plus a few
// closets drawn over larger rooms.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "plan/geometry/plan_types.h"

namespace room_layouts {

using Poly = std::vector<PlanPoint>;

struct Layout {
    std::vector<Poly> rooms; // standard orientation (a room's corner order)
    int edges = 0;
};

inline Layout makeLayout(uint32_t seed, int nx, int ny, double lShapeShare = 0.5, double closetShare = 0.05)
{
    std::mt19937 rng(seed);
    auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<int32_t> xs{0}, ys{0};
    for (int i = 0; i < nx; ++i)
        xs.push_back(xs.back() + uni(600, 4000));
    for (int j = 0; j < ny; ++j)
        ys.push_back(ys.back() + uni(600, 4000));

    // Cells of the storey: the grid less a bite at each corner and one in
    // the middle of each side, small enough never to meet.
    std::vector<std::vector<int>> in(std::size_t(ny), std::vector<int>(std::size_t(nx), 1));
    const int bx = std::max(0, nx / 4), by = std::max(0, ny / 4);
    auto bite = [&](int c0, int c1, int r0, int r1) {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c)
                in[std::size_t(r)][std::size_t(c)] = 0;
    };
    if (bx > 0 && by > 0) {
        int w = uni(0, bx), h = uni(0, by);
        bite(0, w, 0, h);
        w = uni(0, bx), h = uni(0, by);
        bite(nx - w, nx, 0, h);
        w = uni(0, bx), h = uni(0, by);
        bite(0, w, ny - h, ny);
        w = uni(0, bx), h = uni(0, by);
        bite(nx - w, nx, ny - h, ny);
        if (nx >= 8) { // a bite from the top and the bottom side
            const int c = uni(bx + 1, nx - bx - 3);
            bite(c, c + uni(1, 2), 0, uni(0, by));
            const int c2 = uni(bx + 1, nx - bx - 3);
            bite(c2, c2 + uni(1, 2), ny - uni(0, by), ny);
        }
        if (ny >= 8) {
            const int r = uni(by + 1, ny - by - 3);
            bite(0, uni(0, bx), r, r + uni(1, 2));
        }
    }

    Layout out;
    std::vector<std::vector<int>> used(std::size_t(ny), std::vector<int>(std::size_t(nx), 0));
    auto freeCell = [&](int c, int r) {
        return c >= 0 && r >= 0 && c < nx && r < ny && in[std::size_t(r)][std::size_t(c)] && !used[std::size_t(r)][std::size_t(c)];
    };
    for (int r = 0; r < ny; ++r) {
        for (int c = 0; c < nx; ++c) {
            if (!freeCell(c, r))
                continue;
            int w = 1, h = 1;
            const int wantW = uni(2, 4), wantH = uni(1, 2);
            while (w < wantW && freeCell(c + w, r))
                ++w;
            auto rowFree = [&](int rr, int c0, int c1) {
                for (int cc = c0; cc < c1; ++cc)
                    if (!freeCell(cc, rr))
                        return false;
                return true;
            };
            while (h < wantH && rowFree(r + h, c, c + w))
                ++h;
            for (int rr = r; rr < r + h; ++rr)
                for (int cc = c; cc < c + w; ++cc)
                    used[std::size_t(rr)][std::size_t(cc)] = 1;
            const int32_t x0 = xs[std::size_t(c)], x1 = xs[std::size_t(c + w)];
            const int32_t y0 = ys[std::size_t(r)], y1 = ys[std::size_t(r + h)];
            // An L: a strip below the left part of the room.
            const int k = w > 1 ? uni(1, w - 1) : 0;
            int h2 = 0;
            if (k > 0 && std::uniform_real_distribution<double>(0, 1)(rng) < lShapeShare) {
                const int want = uni(1, 3);
                while (h2 < want && rowFree(r + h + h2, c, c + k))
                    ++h2;
            }
            if (h2 > 0) {
                for (int rr = r + h; rr < r + h + h2; ++rr)
                    for (int cc = c; cc < c + k; ++cc)
                        used[std::size_t(rr)][std::size_t(cc)] = 1;
                const int32_t xk = xs[std::size_t(c + k)], y2 = ys[std::size_t(r + h + h2)];
                out.rooms.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {xk, y1}, {xk, y2}, {x0, y2}});
            } else {
                out.rooms.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
            }
            if (std::uniform_real_distribution<double>(0, 1)(rng) < closetShare) {
                // A closet drawn over the room, clear of its sides.
                const int32_t cx0 = x0 + 100, cy0 = y0 + 100;
                const int32_t cx1 = cx0 + std::max(100, (x1 - x0) / 3), cy1 = cy0 + std::max(100, (y1 - y0) / 3);
                out.rooms.push_back({{cx0, cy0}, {cx1, cy0}, {cx1, cy1}, {cx0, cy1}});
            }
        }
    }
    for (const Poly& p : out.rooms)
        out.edges += int(p.size());
    return out;
}

// A layout of exactly n rooms: the first seed from `seed` on that gives it
// (the closest layout found when none of 10000 seeds does).
inline Layout layoutOfRooms(int n, uint32_t seed, int nx, int ny, double lShapeShare = 0.5)
{
    Layout best;
    for (uint32_t s = seed; s < seed + 10000; ++s) {
        Layout l = makeLayout(s, nx, ny, lShapeShare);
        if (int(l.rooms.size()) == n)
            return l;
        if (best.rooms.empty() || std::abs(int(l.rooms.size()) - n) < std::abs(int(best.rooms.size()) - n))
            best = std::move(l);
    }
    return best;
}

} // namespace room_layouts
