// Cutting wall polygons by height.
#include <gtest/gtest.h>

#include <vector>

#include "model3d/builders/wall_faces.h"

namespace {

vb::Array<TDVertex> polygon(std::initializer_list<TDVertex> pts)
{
    vb::Array<TDVertex> a(int32_t(pts.size()) - 1);
    int i = 0;
    for (const TDVertex& p : pts)
        a[i++] = p;
    return a;
}

std::vector<TDVertex> part(const vb::Array<TDVertex>& a, int16_t n) { return {a.begin(), a.begin() + n}; }

TEST(SplitPolygonAtHeight, PartsBelowAndAboveWithCrossingsAndPointsAtTheHeight)
{
    const TDVertex a{0, 0, 0}, b{1000, 0, 0}, c{1000, 1000, 0}, d{0, 1000, 0};
    const TDVertex bottom{500, 0, 0}, right{1000, 500, 0}, top{500, 1000, 0}, left{0, 500, 0};
    struct Case {
        const char* what;
        vb::Array<TDVertex> poly;
        int32_t h;
        std::vector<TDVertex> lower, upper;
    } cases[] = {
        {"square cut", polygon({a, b, c, d}), 400, {{0, 400, 0}, a, b, {1000, 400, 0}}, {d, {0, 400, 0}, {1000, 400, 0}, c}},
        {"rounded crossing", polygon({a, {1000, 3, 0}, {0, 3, 0}}), 1, {{0, 1, 0}, a, {333, 1, 0}},
         {{0, 3, 0}, {0, 1, 0}, {333, 1, 0}, {1000, 3, 0}}},
        {"diamond, corners at the height", polygon({bottom, right, top, left}), 500, {left, bottom, right}, {right, top, left}},
        {"wholly below", polygon({a, b, c, d}), 1000, {d, a, b, c}, {}},
        {"wholly above", polygon({a, b, c, d}), -1, {}, {{0, 1000, 0}, a, b, c}},
    };
    for (Case& k : cases) {
        vb::Array<TDVertex> lower, upper;
        int16_t nLower = -1, nUpper = -1;
        Make3DModule::SplitPolygonAtHeight(k.poly, int16_t(k.poly.size()), k.h, lower, nLower, upper, nUpper);
        EXPECT_EQ(nLower, int16_t(k.lower.size())) << k.what;
        EXPECT_EQ(nUpper, int16_t(k.upper.size())) << k.what;
        if (nLower == int16_t(k.lower.size()))
            EXPECT_EQ(part(lower, nLower), k.lower) << k.what;
        if (nUpper == int16_t(k.upper.size()))
            EXPECT_EQ(part(upper, nUpper), k.upper) << k.what;
    }
}

} // namespace
