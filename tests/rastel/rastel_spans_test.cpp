// Textured spans through the library's C ABI.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>
#include "rastel/rastel.h"

namespace {

constexpr int32_t kEmpty = RASTEL_DEPTH_EMPTY;
constexpr int kCells = 16;

// A texture map table built level by level; levels form one ring.
struct Maps {
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<RastelPixelArray> arrays;
    std::vector<RastelTextureMap> table;

    // Adds a map of w x h texels given by fill(index); returns its index.
    template <typename F>
    int16_t add(int16_t w, int16_t h, F fill)
    {
        std::vector<uint32_t> p(size_t(w) * h);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = fill(uint32_t(i));
        pixels.push_back(std::move(p));
        RastelTextureMap m{};
        const auto index = int16_t(table.size());
        m.nextLevel = m.prevLevel = index;
        m.width = w;
        m.height = h;
        table.push_back(m);
        return index;
    }

    // Links the maps into one ring: base -> levels... -> base.
    void ring(const std::vector<int16_t>& order)
    {
        for (size_t i = 0; i < order.size(); ++i) {
            table[order[i]].nextLevel = order[(i + 1) % order.size()];
            table[order[i]].prevLevel = order[(i + order.size() - 1) % order.size()];
        }
    }

    // Fixes the pixel addresses once the vectors stop moving.
    const RastelTextureMap* finish()
    {
        arrays.resize(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            arrays[i] = RastelPixelArray{1, 0, 4, 0, pixels[i].data(), uint32_t(pixels[i].size()), 0};
            table[i].pixels = &arrays[i];
        }
        return table.data();
    }
};

struct Rows {
    std::vector<uint32_t> colour = std::vector<uint32_t>(kCells, 0x00101010);
    std::vector<int32_t> face = std::vector<int32_t>(kCells, -7);
    std::vector<int32_t> depth = std::vector<int32_t>(kCells, kEmpty);
};

// A span at constant depth z whose texel column is the pixel's offset from
// xFirst plus u0, on texel row `row` of a map of the given width.
MapLineRec span(Rows& rows, const RastelTextureMap* maps, int32_t mapCount, int16_t first, int16_t last, int32_t z,
                int32_t width, int32_t height, int32_t row = 0, int32_t u0 = 0)
{
    MapLineRec r{};
    r.xFirst = first;
    r.xLast = last;
    r.keyColor = -1;
    r.uDiv = z;
    r.vDiv = z * width;
    r.uMask = width - 1;
    r.vMask = height - 1;
    r.wAcc = 1 << 15; // wAcc >> 15 == 1, so z == zNum
    r.zNum = z;
    r.uStep = 1 << 10;
    r.uOffset = u0 * z;
    r.vOffset = row * width * z;
    r.faceId = 42;
    r.colorRow = rows.colour.data();
    r.mapTable = maps;
    r.faceRow = rows.face.data();
    r.depthRow = rows.depth.data();
    r.alpha = 255;
    r.colorCells = r.faceCells = r.depthCells = kCells;
    r.mapCount = mapCount;
    return r;
}

uint32_t texelValue(uint32_t i) { return 0x00A00000u + i; }

TEST(RastelMapLineEx, OpaqueSpanWritesTexelsDepthAndFace)
{
    Maps maps;
    maps.add(4, 4, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 1, 2, 5, 500, 4, 4, /*row*/ 2);
    MapLineEx(&r);
    for (int x = 0; x < kCells; ++x) {
        SCOPED_TRACE(x);
        if (x >= 2 && x <= 5) {
            EXPECT_EQ(rows.colour[x], texelValue(uint32_t(2 * 4 + (x - 2))));
            EXPECT_EQ(rows.depth[x], 500);
            EXPECT_EQ(rows.face[x], 42);
        } else {
            EXPECT_EQ(rows.colour[x], 0x00101010u);
            EXPECT_EQ(rows.depth[x], kEmpty);
            EXPECT_EQ(rows.face[x], -7);
        }
    }
    // The block: vDiv and vMask in row units, accumulators stepped, depth
    // pointer one past xLast.
    EXPECT_EQ(r.vDiv, 500);
    EXPECT_EQ(r.vMask, 12);
    EXPECT_EQ(r.uAcc, 4 << 10);
    EXPECT_EQ(r.wAcc, 1 << 15);
    EXPECT_EQ(r.depthRow, rows.depth.data() + 6);
    EXPECT_EQ(r.colorRow, rows.colour.data());
}

TEST(RastelMapLineEx, SinglePixelAndStrictDepthTest)
{
    Maps maps;
    maps.add(4, 4, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    rows.depth[3] = 500; // equal depth: not nearer
    rows.depth[4] = 501;
    MapLineRec r = span(rows, table, 1, 3, 3, 500, 4, 4);
    MapLineEx(&r);
    EXPECT_EQ(rows.colour[3], 0x00101010u);
    r = span(rows, table, 1, 4, 4, 500, 4, 4);
    MapLineEx(&r);
    EXPECT_EQ(rows.colour[4], texelValue(0));
    EXPECT_EQ(rows.depth[4], 500);
    EXPECT_EQ(rows.colour[5], 0x00101010u);
}

// A span whose ends lie behind the depth row is passed over whole, unless
// its divisor wraps round in between: here every other pixel's divisor is
// negative, its depth too, and it is drawn.
TEST(RastelMapLineEx, WrappingDivisorDrawsBetweenHiddenEnds)
{
    Maps maps;
    maps.add(4, 4, texelValue);
    const auto* table = maps.finish();
    for (const bool wraps : {false, true}) {
        Rows rows;
        for (int x = 0; x < 3; ++x)
            rows.depth[x] = 15000;
        MapLineRec r = span(rows, table, 1, 0, 2, 500, 4, 4);
        r.zNum = 1000000000;
        r.wAcc = INT32_MAX - (1 << 20); // divisor 65503: depth 15266, behind
        r.wStep = wraps ? INT32_MIN : 0;
        r.uStep = 0;
        MapLineEx(&r);
        EXPECT_EQ(rows.colour[0], 0x00101010u);
        EXPECT_EQ(rows.colour[2], 0x00101010u);
        EXPECT_EQ(rows.depth[1] < 0, wraps);
        EXPECT_EQ(rows.face[1] == 42, wraps);
    }
}

TEST(RastelMapLineEx, ColourKeyLeavesPixelsUntouched)
{
    Maps maps;
    maps.add(4, 1, [](uint32_t i) { return i == 1 ? 0x00FF00FFu : texelValue(i); });
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 1, 0, 3, 500, 4, 1);
    r.keyColor = 0x00FF00FF;
    MapLineEx(&r);
    EXPECT_EQ(rows.colour[0], texelValue(0));
    EXPECT_EQ(rows.colour[1], 0x00101010u);
    EXPECT_EQ(rows.depth[1], kEmpty);
    EXPECT_EQ(rows.face[1], -7);
    EXPECT_EQ(rows.colour[2], texelValue(2));
}

TEST(RastelMapLineEx, HalfTransparentMixesAndKeepsDepth)
{
    Maps maps;
    maps.add(2, 1, [](uint32_t) { return 0x00FF8001u; });
    const auto* table = maps.finish();
    Rows rows;
    rows.colour[1] = 0xAB204060u;
    rows.depth[2] = 100; // in front: not mixed, face kept (no levels)
    MapLineRec r = span(rows, table, 1, 1, 2, 500, 2, 1);
    r.alpha = 128;
    MapLineEx(&r);
    // ((0xAB204060 >> 1) & 0x7F7F7F) + ((0x00FF8001 >> 1) & 0x7F7F7F)
    EXPECT_EQ(rows.colour[1], 0x008F6030u);
    EXPECT_EQ(rows.face[1], 42);
    EXPECT_EQ(rows.depth[1], kEmpty);
    EXPECT_EQ(rows.colour[2], 0x00101010u);
    EXPECT_EQ(rows.face[2], -7);
}

// Base 8x8 (blue 200), level 1 4x4 (blue 10 x texel index), level 2 2x2 (blue 7).
struct RastelMipLevels : ::testing::Test {
    Maps maps;
    Rows rows;
    const RastelTextureMap* table = nullptr;

    void SetUp() override
    {
        maps.add(8, 8, [](uint32_t) { return 200u; });
        maps.add(4, 4, [](uint32_t i) { return 10u * i; });
        maps.add(2, 2, [](uint32_t) { return 7u; });
        maps.ring({0, 1, 2});
        table = maps.finish();
    }

    // One pixel at depth z on base texel (u 6, row 4); threshold 1000.
    uint32_t draw(int32_t z)
    {
        MapLineRec r{};
        r.xFirst = r.xLast = 0;
        r.keyColor = -1;
        r.uDiv = 131072;
        r.vDiv = 131072;
        r.uMask = 7;
        r.vMask = 7;
        r.wAcc = 1 << 15;
        r.zNum = z;
        r.uOffset = 6 * 131072;
        r.vOffset = 4 * 8 * (131072 / 8);
        r.mipFactor = 500;
        r.mipShift = 16;
        r.faceId = 1;
        r.colorRow = rows.colour.data();
        r.mapTable = table;
        r.faceRow = rows.face.data();
        r.depthRow = rows.depth.data();
        r.alpha = 255;
        r.colorCells = r.faceCells = r.depthCells = kCells;
        r.mapCount = 3;
        rows.depth[0] = kEmpty;
        MapLineEx(&r);
        EXPECT_EQ(rows.depth[0], z);
        return rows.colour[0];
    }
};

TEST_F(RastelMipLevels, ThresholdAndBlendWeights)
{
    // Level 1 texel: (6 >> 1) + (4 >> 1) * 4 = index 11, blue 110.
    EXPECT_EQ(draw(1000), 200u);                     // at T: base, unblended
    EXPECT_EQ(draw(1001), 0xFF0000C8u);              // weight 0, blended form
    EXPECT_EQ(draw(1500), 0xFF000000u | (200 - 45)); // weight 64: 200 + ((110-200)*64 >> 7)
    EXPECT_EQ(draw(2000), 0xFF00006Eu);              // level 2 reached, weight 0: level 1
    // z = 3000: level 2 (blue 7) with level 1 at weight 64: 110 + ((7-110)*64 >> 7) = 58.
    EXPECT_EQ(draw(3000), 0xFF00003Au);
}

TEST_F(RastelMipLevels, EveryWeightBlendsEachChannel)
{
    // Base texels 0x00C86432, level 1 texels 0x0014B4F0 (some channels up, some down).
    for (auto& t : maps.pixels[0])
        t = 0x00C86432u;
    for (auto& t : maps.pixels[1])
        t = 0x0014B4F0u;
    for (int32_t z = 1001; z < 2000; ++z) {
        const int32_t j = ((z - 1000) << 7) / 1000;
        uint32_t want = 0xFF000000u;
        for (int s = 0; s <= 16; s += 8) {
            const int32_t g = (0x0014B4F0 >> s) & 0xFF, k = (0x00C86432 >> s) & 0xFF;
            want |= uint32_t(k + (((g - k) * j) >> 7)) << s;
        }
        ASSERT_EQ(draw(z), want) << "z " << z << " weight " << j;
    }
}

// Spans remember the levels they walked for a map; a ring relinked in the
// same table between two spans is walked anew.
TEST_F(RastelMipLevels, RingRelinkedBetweenSpansIsWalkedAnew)
{
    EXPECT_EQ(draw(3000), 0xFF00003Au); // base, level 1 (4x4), level 2 (2x2)
    maps.ring({0, 2, 1});
    // Level 2 is now the 4x4 map (texel 1, blue 10), blended at weight 64
    // with the 2x2 one above it (blue 7): 7 + ((10 - 7) * 64 >> 7) = 8.
    EXPECT_EQ(draw(3000), 0xFF000008u);
    // A shorter ring: level 2 comes back to the base (blue 200), blended
    // with level 1 (texel 11, blue 110) at weight 64: 110 + 45 = 155.
    maps.ring({0, 1});
    EXPECT_EQ(draw(1500), 0xFF000000u | (200 - 45)); // level 1 as before
    EXPECT_EQ(draw(3000), 0xFF00009Bu);
    // The same as from a table no span has walked.
    Maps fresh;
    fresh.add(8, 8, [](uint32_t) { return 200u; });
    fresh.add(4, 4, [](uint32_t i) { return 10u * i; });
    fresh.add(2, 2, [](uint32_t) { return 7u; });
    fresh.ring({0, 1});
    table = fresh.finish();
    EXPECT_EQ(draw(3000), 0xFF00009Bu);
}

TEST_F(RastelMipLevels, MapWithoutLevelsNeverBlends)
{
    maps.table[0].nextLevel = maps.table[0].prevLevel = 0;
    EXPECT_EQ(draw(5000), 200u);
}

// A long span whose depth climbs (or falls) through every mip level must
// colour each pixel as a span of that one pixel does: a span keeps what it
// learnt of the levels from pixel to pixel, a lone pixel starts afresh.
TEST(RastelMipSpans, SpanPixelsMatchLonePixels)
{
    Maps maps;
    std::vector<int16_t> order;
    for (int16_t size = 64; size >= 1; size /= 2)
        order.push_back(maps.add(size, size, [size](uint32_t i) { return (uint32_t(size) << 16) | (i * 37u); }));
    maps.ring(order);
    const RastelTextureMap* table = maps.finish();
    // The same ring with two levels cut short: texels past their ends are
    // not drawn.
    Maps cut;
    for (int16_t size = 64; size >= 1; size /= 2)
        cut.add(size, size, [size](uint32_t i) { return (uint32_t(size) << 16) | (i * 37u); });
    cut.ring(order);
    cut.pixels[1].resize(200);
    cut.pixels[2].resize(60);
    const RastelTextureMap* cutTable = cut.finish();
    struct Case {
        const char* name;
        int32_t wFirst, wStep; // w >> 15 along the span: depth zNum / that
        int16_t mipFactor, mipShift;
        int32_t mapCount;
        int32_t zNum = 600000, vDiv = 65536 * 64;
        size_t levels = 3; // at least this many levels seen along the span
        int32_t uDiv = 65536;
        bool cutLevels = false;
    };
    const Case cases[] = {
        {"depth climbing through every level", 600 << 15, -(3 << 15), 500, 16, 7},
        {"depth falling back", 4 << 15, 3 << 15, 500, 16, 7},
        // Threshold 2^28: the third level's start wraps to a negative depth.
        {"thresholds that wrap past 32 bits", 600 << 15, -(3 << 15), 1, 0, 7, 2000000000, 1 << 28},
        {"falling past wrapped thresholds", 1 << 15, 1 << 15, 1, 0, 7, 2000000000, 1 << 28},
        {"ring longer than the table says", 600 << 15, -(3 << 15), 500, 16, 3},
        // Depths 66,666 to 120,000, all on the second level (starts 64,000
        // and 128,000): a whole span's blends are worked out side by side.
        {"depth within one level", 9 << 15, -658, 500, 16, 7, 600000, 65536 * 64, 1},
        {"one level, other weights", 5 << 15, 600, 500, 16, 7, 600000, 65536 * 64, 1},
        // No pixel gets texture coordinates: nothing drawn, however many.
        {"one level, coordinates refused", 9 << 15, -658, 500, 16, 7, 600000, 65536 * 64, 1, 0},
        {"one level, texels cut short", 9 << 15, -658, 500, 16, 7, 600000, 65536 * 64, 1, 65536, true},
    };
    constexpr int kSpan = 199;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapLineRec r{};
        r.xFirst = 0;
        r.xLast = kSpan - 1;
        r.keyColor = -1;
        r.uDiv = c.uDiv;
        r.vDiv = c.vDiv;
        r.uMask = 63;
        r.vMask = 63;
        r.wAcc = c.wFirst;
        r.wStep = c.wStep;
        r.zNum = c.zNum;
        r.uAcc = 3 << 10;
        r.uStep = 5 << 10;
        r.vAcc = 1 << 10;
        r.vStep = 3 << 10;
        r.uOffset = 1 << 16;
        r.mipFactor = c.mipFactor;
        r.mipShift = c.mipShift;
        r.faceId = 9;
        r.alpha = 255;
        r.mapTable = c.cutLevels ? cutTable : table;
        r.mapCount = c.mapCount;
        r.colorCells = r.faceCells = r.depthCells = kSpan;
        auto draw = [&](MapLineRec rec, int16_t first, int16_t last) {
            std::vector<uint32_t> colour(kSpan, 0x00101010);
            std::vector<int32_t> face(kSpan, -7), depth(kSpan, kEmpty);
            const int32_t skip = first - rec.xFirst;
            rec.wAcc += rec.wStep * skip;
            rec.uAcc += rec.uStep * skip;
            rec.vAcc += rec.vStep * skip;
            rec.xFirst = first;
            rec.xLast = last;
            rec.colorRow = colour.data();
            rec.faceRow = face.data();
            rec.depthRow = depth.data();
            MapLineEx(&rec);
            return std::make_tuple(colour, face, depth);
        };
        const auto whole = draw(r, 0, kSpan - 1);
        std::set<uint32_t> levelsSeen;
        std::vector<std::tuple<uint32_t, int32_t, int32_t>> lonePixels;
        for (int16_t x = 0; x < kSpan; ++x) {
            const auto lone = draw(r, x, x);
            lonePixels.emplace_back(std::get<0>(lone)[x], std::get<1>(lone)[x], std::get<2>(lone)[x]);
            ASSERT_EQ(std::get<0>(whole)[x], std::get<0>(lone)[x]) << "pixel " << x;
            ASSERT_EQ(std::get<1>(whole)[x], std::get<1>(lone)[x]) << "pixel " << x;
            ASSERT_EQ(std::get<2>(whole)[x], std::get<2>(lone)[x]) << "pixel " << x;
            levelsSeen.insert(std::get<0>(whole)[x] >> 16);
        }
        // Short spans as a scene has them (most of a short span's pixels
        // blend side by side in one go).
        for (int16_t from = 0; from + 16 <= kSpan; from += 7)
            for (const int16_t length : {4, 5, 8, 13}) {
                const auto part = draw(r, from, int16_t(from + length - 1));
                for (int16_t x = from; x < from + length; ++x) {
                    const auto& [c, f, d] = lonePixels[std::size_t(x)];
                    ASSERT_EQ(std::get<0>(part)[x], c) << "pixel " << x << " of " << from << "+" << length;
                    ASSERT_EQ(std::get<1>(part)[x], f) << "pixel " << x << " of " << from << "+" << length;
                    ASSERT_EQ(std::get<2>(part)[x], d) << "pixel " << x << " of " << from << "+" << length;
                }
            }
        EXPECT_GE(levelsSeen.size(), c.levels); // the span did cross levels
    }
}

TEST(RastelMapLineEx, FlatModeTakesSmallestLevel)
{
    Maps maps;
    maps.add(4, 4, texelValue);
    maps.add(2, 2, [](uint32_t i) { return 0x00123456u + i; });
    maps.ring({0, 1});
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 2, 0, 2, 300, 4, 4);
    r.flatMode = 1;
    const int32_t vDiv = r.vDiv;
    MapLineEx(&r);
    for (int x = 0; x <= 2; ++x)
        EXPECT_EQ(rows.colour[x], 0x00123456u);
    EXPECT_EQ(r.vDiv, vDiv); // flat mode converts nothing
    EXPECT_EQ(r.uAcc, 0);
}

TEST(RastelMapLineEx, SecondCallWithoutRefillConvertsAgain)
{
    Maps maps;
    maps.add(4, 4, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 1, 0, 0, 500, 4, 4);
    MapLineEx(&r);
    r.depthRow = rows.depth.data();
    MapLineEx(&r);
    EXPECT_EQ(r.vDiv, 500 / 4);
    EXPECT_EQ(r.vMask, 3 * 4 * 4);
}

TEST(RastelMapLineEx, RowOffsetAdvancesColourRow)
{
    Maps maps;
    maps.add(4, 1, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 1, 1, 2, 500, 4, 1);
    r.rowOffset = 8;
    MapLineEx(&r);
    EXPECT_EQ(rows.colour[9], texelValue(0));
    EXPECT_EQ(rows.colour[10], texelValue(1));
    EXPECT_EQ(rows.colour[1], 0x00101010u);
    EXPECT_EQ(r.colorRow, rows.colour.data() + 8);
    EXPECT_EQ(r.colorCells, kCells - 8);

    // A negative offset with the largest cell count: columns 2 and 3 land in cells 0 and 1.
    Rows back;
    r = span(back, table, 1, 2, 3, 500, 4, 1);
    r.rowOffset = -2;
    r.colorCells = INT32_MAX;
    MapLineEx(&r);
    EXPECT_EQ(back.colour[0], texelValue(0));
    EXPECT_EQ(back.colour[1], texelValue(1));
    EXPECT_EQ(back.colour[2], 0x00101010u);
    EXPECT_EQ(r.colorCells, 0); // the advanced address lies before the row
}

TEST(RastelMapLineEx, NothingOutsideRowsOrTextureIsTouched)
{
    Maps maps;
    maps.add(4, 1, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    // The span runs from -3 past the 10 cells declared; the texture mask
    // (16 wide) reaches past its 4 texels.
    MapLineRec r = span(rows, table, 1, -3, 14, 500, 16, 1);
    r.colorCells = r.faceCells = r.depthCells = 10;
    MapLineEx(&r);
    for (int x = 0; x < kCells; ++x) {
        SCOPED_TRACE(x);
        const int u = x + 3; // texel column of pixel x
        const bool drawn = x < 10 && u < 4;
        EXPECT_EQ(rows.depth[x], drawn ? 500 : kEmpty);
        EXPECT_EQ(rows.colour[x], drawn ? texelValue(uint32_t(u)) : 0x00101010u);
    }
    EXPECT_EQ(r.uAcc, 18 << 10); // every pixel of the span still steps
}

TEST(RastelMapLineEx, ZeroDivisorSkipsOnlyThatPixel)
{
    Maps maps;
    maps.add(4, 1, texelValue);
    const auto* table = maps.finish();
    Rows rows;
    MapLineRec r = span(rows, table, 1, 0, 2, 500, 4, 1);
    r.wAcc = -(1 << 15); // pixel 0: wAcc >> 15 == -1, pixel 1: 0, pixel 2: 1
    r.wStep = 1 << 15;
    MapLineEx(&r);
    EXPECT_EQ(rows.depth[0], -500); // z = 500 / -1, texel column 0
    EXPECT_EQ(rows.colour[0], texelValue(0));
    EXPECT_EQ(rows.depth[1], kEmpty); // divisor 0: skipped
    EXPECT_EQ(rows.colour[1], 0x00101010u);
    EXPECT_EQ(rows.depth[2], 500);
    EXPECT_EQ(rows.colour[2], texelValue(2));
}

// The rows a random span draws on, and what the plain formula leaves in them.
struct RandomRows {
    static constexpr int kRow = 300;
    std::vector<uint32_t> colour = std::vector<uint32_t>(kRow, 0x00101010);
    std::vector<int32_t> face = std::vector<int32_t>(kRow, -7), depth = std::vector<int32_t>(kRow);
    std::vector<uint32_t> wantColour;
    std::vector<int32_t> wantFace, wantDepth;

    // Depth cells from cell(), the span pointed at the rows.
    template <typename Cell>
    RandomRows(MapLineRec& r, Cell cell)
    {
        for (int32_t& d : depth)
            d = cell();
        r.colorRow = colour.data();
        r.faceRow = face.data();
        r.depthRow = depth.data();
        r.colorCells = r.faceCells = r.depthCells = kRow;
        wantColour = colour;
        wantFace = face;
        wantDepth = depth;
    }
    void want(int32_t x, uint32_t t, int32_t f, int32_t z)
    {
        wantColour[size_t(x)] = t;
        wantFace[size_t(x)] = f;
        wantDepth[size_t(x)] = z;
    }
    void check(int round) const
    {
        ASSERT_EQ(colour, wantColour) << "round " << round;
        ASSERT_EQ(face, wantFace) << "round " << round;
        ASSERT_EQ(depth, wantDepth) << "round " << round;
    }
};

// Long spans with many pixels in front, against the plain per-pixel integer
// formula: the span works a chunk's coordinates out side by side and divides
// only near whole quotients, which must not change a pixel. Small divisors
// make exact quotients (and 0 and -1 the refused ones) common; key colours
// and masks past the texture take pixels out of groups drawn together.
TEST(RastelMapLineEx, RandomSpansMatchThePlainFormula)
{
    Maps maps;
    constexpr int16_t kW = 64, kH = 32;
    maps.add(kW, kH, [](uint32_t i) { return 0x00300000u + i * 7u; });
    const auto* table = maps.finish();
    const int32_t count = kW * kH;
    std::mt19937 random(11);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    auto divisor = [&] {
        switch (pick(0, 4)) {
        case 0: return pick(-3, 3);
        case 1: return pick(-40, 40);
        case 2: return pick(-(1 << 30), 1 << 30);
        default: return pick(-200000, 200000);
        }
    };
    auto divide = [](int64_t a, int64_t b, int32_t& q) {
        if (b == 0 || (a == INT32_MIN && b == -1))
            return false;
        q = int32_t(a / b);
        return true;
    };
    constexpr int kRow = RandomRows::kRow;
    for (int round = 0; round < 3000; ++round) {
        MapLineRec r{};
        const int16_t first = int16_t(pick(-5, 40)), last = int16_t(first + pick(0, 260));
        r.xFirst = first;
        r.xLast = last;
        // Some spans keyed on a texel they show; some with masks wider than
        // the texture, whose texels past the end are not drawn.
        r.keyColor = round % 4 == 2 ? int32_t(maps.pixels[0][size_t(pick(0, count - 1))]) : -1;
        const int32_t width = round % 5 == 3 ? 2 * kW : kW;
        r.uDiv = divisor();
        r.vDiv = int32_t(uint32_t(divisor()) * uint32_t(pick(0, 1) ? width : 1));
        r.uMask = width - 1;
        r.vMask = round % 7 == 5 ? 2 * kH - 1 : kH - 1;
        // A mask of every bit lets the row reach below the map's first
        // texel (texel indexes that a 32-bit sum cannot hold).
        if (round % 11 == 4)
            r.vMask = -1;
        r.zNum = pick(-3000000, 3000000);
        r.wAcc = pick(-(50 << 15), 50 << 15);
        r.wStep = pick(-(1 << 14), 1 << 14);
        if (round % 20 == 0) {
            // The lowest numerator over divisors around -1 and 0 (refused there).
            r.zNum = INT32_MIN;
            r.wAcc = pick(-(3 << 15), 2 << 15);
            r.wStep = pick(-(1 << 11), 1 << 11);
        } else if (round % 20 == 10) {
            // Divisors that wrap round within the span.
            r.wStep = pick(-(1 << 26), 1 << 26);
        }
        r.uAcc = pick(INT32_MIN / 2, INT32_MAX / 2);
        r.uStep = pick(-(1 << 20), 1 << 20);
        r.vAcc = pick(INT32_MIN / 2, INT32_MAX / 2);
        r.vStep = pick(-(1 << 20), 1 << 20);
        r.uOffset = pick(INT32_MIN / 2, INT32_MAX / 2);
        r.vOffset = pick(INT32_MIN / 2, INT32_MAX / 2);
        r.faceId = 5;
        r.alpha = 255;
        r.mapTable = table;
        r.mapCount = 1;
        // Every third row full, so that whole spans lie behind it.
        const bool full = round % 3 == 1;
        RandomRows rows(r, [&] { return !full && pick(0, 2) ? kEmpty : pick(-3000000, 3000000); });
        int32_t vDiv = r.vDiv, rowDiv;
        if (divide(vDiv, width, rowDiv))
            vDiv = rowDiv;
        for (int32_t x = std::max<int32_t>(first, 0); x <= last && x < kRow; ++x) {
            const uint32_t k = uint32_t(x - first);
            const int32_t w = int32_t(uint32_t(r.wAcc) + uint32_t(r.wStep) * k) >> 15;
            const int32_t ua = int32_t(uint32_t(r.uAcc) + uint32_t(r.uStep) * k) >> 10;
            const int32_t va = int32_t(uint32_t(r.vAcc) + uint32_t(r.vStep) * k) >> 10;
            int32_t z, u, v;
            if (!divide(r.zNum, w, z) || !(z < rows.wantDepth[size_t(x)]))
                continue;
            if (!divide(int32_t(uint32_t(r.uOffset) + uint32_t(z) * uint32_t(ua)), r.uDiv, u) ||
                !divide(int32_t(uint32_t(r.vOffset) + uint32_t(z) * uint32_t(va)), vDiv, v))
                continue;
            const int64_t i = int64_t(u & r.uMask) + (v & (r.vMask * width));
            if (i < 0 || i >= count || (r.keyColor != -1 && maps.pixels[0][size_t(i)] == uint32_t(r.keyColor)))
                continue;
            rows.want(x, maps.pixels[0][size_t(i)], 5, z);
        }
        MapLineEx(&r);
        ASSERT_NO_FATAL_FAILURE(rows.check(round));
    }
}

// Short and long mipmapped spans against the plain per-pixel formula, in
// 64-bit integers: a pixel up to the threshold takes its base texel; past it
// the ring is walked while the depth reaches each level's start (threshold
// times 2^level), and the level's texel is blended with the one above it by
// the depth's share of the way between the two starts. The span works
// groups of pixels side by side and blends them a level at a time, which
// must not change a pixel: levels cut short, rings shorter than the table
// says and depths on both sides of the threshold within a group.
TEST(RastelMapLineEx, RandomMipSpansMatchThePlainFormula)
{
    std::mt19937 random(29);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    constexpr int kRow = RandomRows::kRow;
    for (int round = 0; round < 4000; ++round) {
        // A ring of halving levels from a power-of-two base, texels random.
        Maps maps;
        std::vector<int16_t> order;
        for (int16_t w = int16_t(1 << pick(2, 6)), h = int16_t(1 << pick(0, 5));; w = std::max<int16_t>(1, w / 2),
                     h = std::max<int16_t>(1, h / 2)) {
            order.push_back(maps.add(w, h, [&](uint32_t) { return uint32_t(pick(0, 0xFFFFFF)); }));
            if (w == 1 && h == 1)
                break;
        }
        maps.ring(order);
        if (round % 5 == 1)
            maps.pixels[size_t(pick(1, int32_t(order.size()) - 1))].resize(size_t(pick(0, 3)));
        const RastelTextureMap* table = maps.finish();
        const RastelTextureMap& base = table[0];
        const int32_t width = base.width;
        MapLineRec r{};
        const int16_t first = int16_t(pick(-3, 40));
        const int16_t last = int16_t(first + (round % 4 == 0 ? pick(0, 260) : pick(0, 20)));
        r.xFirst = first;
        r.xLast = last;
        r.keyColor = -1;
        r.uDiv = pick(2, 1 << 18) * (pick(0, 5) ? 1 : -1);
        r.vDiv = r.uDiv * width * (pick(0, 3) ? 1 : -1);
        r.uMask = width - 1;
        r.vMask = base.height - 1;
        r.zNum = pick(100000, 3000000);
        r.wAcc = pick(1 << 15, 300 << 15);
        r.wStep = pick(-(1 << 15), 1 << 15);
        r.uAcc = pick(0, 1 << 24);
        r.uStep = pick(-(1 << 14), 1 << 14);
        r.vAcc = pick(0, 1 << 24);
        r.vStep = pick(-(1 << 14), 1 << 14);
        r.uOffset = pick(INT32_MIN / 2, INT32_MAX / 2);
        r.vOffset = pick(INT32_MIN / 2, INT32_MAX / 2);
        // Thresholds within 32 bits (wrapping ones have their own test).
        const int32_t larger = std::max(std::abs(r.uDiv), std::abs(r.vDiv));
        r.mipFactor = int16_t(pick(1, std::min(3000, INT32_MAX / larger)));
        r.mipShift = int16_t(pick(0, 3) ? 16 : 14);
        r.faceId = 8;
        r.alpha = 255;
        r.mapTable = table;
        r.mapCount = round % 7 == 3 ? pick(1, int32_t(order.size())) : int32_t(order.size());
        RandomRows rows(r, [&] { return pick(0, 2) ? kEmpty : pick(0, 3000000); });
        const int64_t d = std::abs(r.uDiv) > std::abs(r.vDiv) ? r.uDiv : r.vDiv;
        const int64_t t0 = (std::abs(int64_t(r.mipFactor) * d) & 0xFFFFFFFF) >> r.mipShift;
        const int64_t vDiv = r.vDiv / width, vMask = int64_t(r.vMask) * width;
        auto texelAt = [&](int32_t level, int halvings, int64_t u, int64_t v, uint32_t& t) {
            const RastelTextureMap& m = table[level];
            const int64_t i = ((v >> (2 * halvings)) & ((m.height - 1) * m.width)) + ((u >> halvings) & (m.width - 1));
            const std::vector<uint32_t>& p = maps.pixels[size_t(level)];
            if (i >= int64_t(p.size()))
                return false;
            t = p[size_t(i)];
            return true;
        };
        for (int32_t x = std::max<int32_t>(first, 0); x <= last && x < kRow; ++x) {
            const int64_t k = x - first;
            const int64_t w = (r.wAcc + r.wStep * k) >> 15;
            if (w == 0)
                continue;
            const int64_t z = r.zNum / w;
            if (!(z < rows.wantDepth[size_t(x)]))
                continue;
            // The numerators wrap at 32 bits, as the fixed-point set-up does.
            auto wrapped = [](int64_t n) { return int64_t(int32_t(uint32_t(uint64_t(n)))); };
            const int64_t u = (wrapped(r.uOffset + z * ((r.uAcc + r.uStep * k) >> 10)) / r.uDiv) & r.uMask;
            const int64_t v = (wrapped(r.vOffset + z * ((r.vAcc + r.vStep * k) >> 10)) / vDiv) & vMask;
            uint32_t t;
            if (z <= t0) {
                if (!texelAt(0, 0, u, v, t))
                    continue;
            } else {
                int32_t level = base.nextLevel, a = 1;
                while (level != 0 && level < r.mapCount && z >= t0 << a) {
                    level = table[level].nextLevel;
                    ++a;
                }
                if (level >= r.mapCount)
                    continue;
                uint32_t g, up;
                if (!texelAt(level, a, u, v, g) || !texelAt(table[level].prevLevel, a - 1, u, v, up))
                    continue;
                // Past the last level's start (a ring that ends) the weight
                // passes 128; each channel is cut to 16 bits, then to 0..255.
                const int64_t lower = t0 << (a - 1);
                const int64_t j = int16_t(((z - lower) << 7) / ((t0 << a) - lower));
                t = 0xFF000000u;
                for (int sh = 0; sh <= 16; sh += 8) {
                    const int64_t gc = (g >> sh) & 0xFF, kc = (up >> sh) & 0xFF;
                    t |= uint32_t(std::clamp<int64_t>(int16_t(kc + (((gc - kc) * j) >> 7)), 0, 255)) << sh;
                }
            }
            rows.want(x, t, 8, int32_t(z));
        }
        MapLineEx(&r);
        ASSERT_NO_FATAL_FAILURE(rows.check(round));
    }
}

TEST(RastelMapLineSdwEx, ShadowVolumeDepthRows)
{
    // A = far row (in the colour row), B = near row (in the face row).
    struct Case {
        int32_t faceId, z, depth, a, b, wantA, wantB;
    } cases[] = {
        {1, 100, 200, 900, 50, 900, 0},      // front face nearer, z > B: B cleared
        {1, 100, 200, 900, 150, 900, 150},   // front face nearer, z <= B: kept
        {1, 300, 200, 900, 50, 300, 50},     // front face behind: A takes z
        {1, 300, 200, 250, 50, 250, 50},     //   unless A is nearer
        {0, 300, 200, 900, 50, kEmpty, 50},  // back face behind, z < A: A emptied
        {0, 100, 200, 900, 50, 900, 100},    // back face in front, z > B: B takes z
        {0, 100, 200, 900, 150, 900, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceId * 1000 + c.z);
        std::vector<uint32_t> a(4, 7);
        std::vector<int32_t> b(4, 7), depth(4, 7);
        a[2] = uint32_t(c.a);
        b[2] = c.b;
        depth[2] = c.depth;
        MapLineRec r{};
        r.xFirst = r.xLast = 2;
        r.wAcc = 1 << 15;
        r.zNum = c.z;
        r.faceId = c.faceId;
        r.colorRow = a.data();
        r.faceRow = b.data();
        r.depthRow = depth.data();
        r.colorCells = r.faceCells = r.depthCells = 4;
        MapLineSdwEx(&r);
        EXPECT_EQ(int32_t(a[2]), c.wantA);
        EXPECT_EQ(b[2], c.wantB);
        EXPECT_EQ(depth[2], c.depth);
        EXPECT_EQ(r.colorRow, a.data() + 2);
        EXPECT_EQ(r.depthRow, depth.data() + 3);
    }
}

TEST(RastelSetShadow, HalvesShadeInsideTheVolume)
{
    const std::vector<int32_t> depth{100, 100, 100, 100, 100};
    const std::vector<int32_t> far{200, kEmpty, 200, 200, 200};
    const std::vector<int32_t> near{50, 50, -1, 150, 50};
    std::vector<int16_t> shade{1024, 1024, 1024, 1024, 400};
    SetShadow(0, 0, depth.data(), shade.data(), far.data(), near.data(), 5);
    EXPECT_EQ(shade[0], 1024); // first = last: nothing
    SetShadow(0, 4, depth.data(), shade.data(), far.data(), near.data(), 5);
    EXPECT_EQ(shade, (std::vector<int16_t>{512, 1024, 1024, 1024, 400}));
}

TEST(RastelMapLineC, SixteenBitFaceRowAndKey)
{
    const std::vector<uint32_t> tex{0x11, 0x22, 0x33, 0x44};
    std::vector<uint32_t> colour(8, 0);
    std::vector<int16_t> face(8, -1);
    std::vector<int32_t> depth(8, kEmpty);
    // 4 x 1 texture, constant z 500, u = pixel offset; key 0x22.
    MapLineC(3, 0, 0x22, 500, 2000, 3, 0, 1 << 15, 500, 1 << 10, 0, 0, 0, 0, 0, 0, 0x12345, 2, colour.data(),
             tex.data(), face.data(), depth.data(), 8, 4, 8, 8);
    EXPECT_EQ(colour, (std::vector<uint32_t>{0, 0, 0x11, 0, 0x33, 0x44, 0, 0}));
    EXPECT_EQ(face, (std::vector<int16_t>{0x2345, -1, 0x2345, 0x2345, -1, -1, -1, -1}));
    EXPECT_EQ(depth, (std::vector<int32_t>{500, kEmpty, 500, 500, kEmpty, kEmpty, kEmpty, kEmpty}));
}

TEST(RastelMapLineCAT, TwoScanLinesAverageIntoHalfRow)
{
    const std::vector<uint32_t> tex{0x00FC0804, 0x00000404};
    std::vector<uint32_t> half(2, 0);
    std::vector<int16_t> face(2, -1);
    for (int line = 0; line < 2; ++line) {
        std::vector<int32_t> depth(4, kEmpty);
        MapLineCAT(1, 0, -1, 500, 1000, 1, 0, 1 << 15, 500, 1 << 10, 0, 0, 0, 0, 0, 0, 9, 0, half.data(),
                   tex.data(), face.data(), depth.data(), 2, 2, 2, 4);
        EXPECT_EQ(depth[0], 500);
        EXPECT_EQ(depth[1], 500);
    }
    // Quarter of each texel's channels, twice: (0xFC/4 + 0)*2, (8/4 + 4/4)*2, (4/4 + 4/4)*2.
    EXPECT_EQ(half[0], 0x007E0604u);
    EXPECT_EQ(half[1], 0u);
    EXPECT_EQ(face[0], 9);
}

} // namespace
