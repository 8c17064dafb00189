// Row passes through the library's C ABI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>
#include "rastel/rastel.h"

namespace {

// This is a threshold, not a single marker: a cell at or above it counts as empty, and one at
// kEmpty - 1 is occupied.
constexpr int32_t kEmpty = RASTEL_DEPTH_EMPTY;

TEST(RastelVFillLine, FillsOnlyEmptyCells)
{
    // Cell 2 is one below the threshold and must keep its colour. Cell 5 is empty but lies past
    // the inclusive end 4 of the first call.
    const std::vector<int32_t> depth{kEmpty, 5, kEmpty - 1, kEmpty, kEmpty, kEmpty};
    std::vector<uint32_t> colour(6, 0x11);
    VFillLine(0, 4, 0xFF102030u, depth.data(), colour.data(), 6);
    EXPECT_EQ(colour, (std::vector<uint32_t>{0xFF102030u, 0x11, 0x11, 0xFF102030u, 0xFF102030u, 0x11}));
    // A range past the row's cells stops at its end.
    std::vector<uint32_t> fresh(6, 0x11);
    // Cells 4 and 5 are empty and inside the array, yet stay 0x11: the count of 4 bounds the fill,
    // so -2..40 becomes 0..3.
    VFillLine(-2, 40, 0x7, depth.data(), fresh.data(), 4);
    EXPECT_EQ(fresh, (std::vector<uint32_t>{7, 0x11, 0x11, 7, 0x11, 0x11}));
}

TEST(RastelVShMapping, RampOverOneFace)
{
    std::vector<int32_t> face{3, 3, 3, 3, 3};
    std::vector<int16_t> shade(5, -1);
    // Both ends are inclusive, so five cells make four steps of (0 - 1024) / 4 = -256.
    VShMapping2(0, 4, 1024, 0, 3, face.data(), shade.data(), 5);
    EXPECT_EQ(shade, (std::vector<int16_t>{1024, 768, 512, 256, 0}));

    // Other faces keep their shade, but the ramp still steps over them.
    face[1] = 9;
    std::fill(shade.begin(), shade.end(), -1);
    // Cell 1 belongs to face 9 and stays -1, while cell 2 still gets 200 rather than 100.
    VShMapping2(0, 4, 0, 400, 3, face.data(), shade.data(), 5);
    EXPECT_EQ(shade, (std::vector<int16_t>{0, -1, 200, 300, 400}));

    std::fill(shade.begin(), shade.end(), -1);
    // With one cell there is no length to divide by; it takes the start shade, 700, and the end
    // shade is not used.
    VShMapping2(2, 2, 700, 100, 3, face.data(), shade.data(), 5);
    EXPECT_EQ(shade, (std::vector<int16_t>{-1, -1, 700, -1, -1}));

    std::fill(shade.begin(), shade.end(), -1);
    // The first cell lies past the last, so the range is empty and nothing is written.
    VShMapping2(3, 2, 700, 100, 3, face.data(), shade.data(), 5);
    EXPECT_EQ(shade, std::vector<int16_t>(5, -1));

    const std::vector<int16_t> face16{3, 3, 4, 3, 3};
    // The same ramp as the first one, but with 16-bit face numbers. The shades are still all -1
    // from the empty range above, which is why cell 2 of face 4 shows -1.
    VShMapping(0, 4, 1024, 0, 3, face16.data(), shade.data(), 5);
    EXPECT_EQ(shade, (std::vector<int16_t>{1024, 768, -1, 256, 0}));
}

// Random rows against the plain formulas: the ramp (wrapping 32-bit steps,
// other faces stepped over) and the fill of empty cells, at every length and
// offset the wide passes split into groups and a tail.
TEST(RastelRowPasses, RandomRowsMatchThePlainFormulas)
{
    std::mt19937 random(5);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    constexpr int32_t kCells = 90;
    for (int round = 0; round < 2000; ++round) {
        std::vector<int32_t> face(kCells), depth(kCells);
        for (int32_t x = 0; x < kCells; ++x) {
            // Three cells in four get face 7, the one being shaded; the rest draw from 0 to 9 and
            // so are occasionally 7 as well.
            face[x] = pick(0, 3) ? 7 : pick(0, 9);
            // Half the cells are surely empty. The others start within two of the threshold, and
            // about half of those are then lowered by up to 100000, so both sides of the
            // comparison are met closely and from afar.
            depth[x] = pick(0, 1) ? kEmpty : pick(kEmpty - 2, kEmpty) - pick(0, 1) * pick(0, 100000);
        }
        std::vector<int16_t> shade(kCells);
        for (int16_t& v : shade)
            v = int16_t(pick(-32768, 32767));
        // The ranges include empty ones (last = first - 1), ones that begin left of the row and
        // ones that begin or run past its end.
        const int16_t first = int16_t(pick(-10, kCells)), last = int16_t(first + pick(-1, 70));
        const int16_t a = int16_t(pick(0, 4) ? pick(-2000, 2000) : pick(-32768, 32767));
        const int16_t b = int16_t(pick(0, 3) ? pick(-2000, 2000) : a);
        std::vector<int16_t> want = shade;
        if (first <= last) {
            const bool flat = first == last || a == b;
            // Shades carry 10 fraction bits and the division truncates, so a ramp can stop short
            // of b: from 0 to 1 over three steps, step = 1024 / 3 = 341, the last sum is 1023, and
            // 1023 >> 10 is 0. The flat case also keeps a one-cell range from dividing by zero.
            // The shift is done unsigned because the difference may be negative.
            const int32_t step = flat ? 0 : int32_t(uint32_t(int32_t(b) - a) << 10) / (int32_t(last) - first);
            int32_t acc = int32_t(uint32_t(a) << 10);
            for (int32_t x = first; x <= last; ++x) {
                if (x >= 0 && x < kCells && face[x] == 7)
                    want[x] = int16_t(acc >> 10);
                // Stepped for cells outside the row too, so with first = -2 cell 0 gets the ramp's
                // third value, not its first.
                acc = int32_t(uint32_t(acc) + uint32_t(step));
            }
        }
        VShMapping2(first, last, a, b, 7, face.data(), shade.data(), kCells);
        ASSERT_EQ(shade, want) << "round " << round;

        std::vector<uint32_t> colour(kCells);
        // These colours stay at or below 0x01000000 and can't equal the fill colour, so a cell
        // filled by mistake always shows.
        for (uint32_t& c : colour)
            c = uint32_t(pick(0, 1 << 24));
        std::vector<uint32_t> filled = colour;
        for (int32_t x = std::max<int32_t>(first, 0); x <= last && x < kCells; ++x)
            if (depth[x] >= kEmpty)
                filled[x] = 0xFF123456u;
        VFillLine(first, last, 0xFF123456u, depth.data(), colour.data(), kCells);
        ASSERT_EQ(colour, filled) << "round " << round;
    }
}

// One single-cell row for VEffect: the two flags and the cap, the cell's depth and shade, and its
// colour before and after. The top byte of the colour is carried through unchanged.
struct EffectCase {
    const char* name;
    int16_t distance, shadeFlag, cap;
    int32_t depth;
    int16_t shade;
    uint32_t before, after;
};

TEST(RastelVEffect, ShadeAndDistance)
{
    // The factor is shade / 1024 divided by 1.5^u, limited to cap, and each channel is truncated.
    // Half shade turns 0xC9 = 201 into 100.5, so 100 = 0x64. Depth 13000 gives u = (13000 - 8000)
    // / 5000 = 1, so 200, 150 and 48 become 133, 100 and 32. With shade 1536 as well, 1.5 / 1.5 =
    // 1 and the colour stays.
    const EffectCase cases[] = {
        {"background untouched", 1, 1, 1, kEmpty, 0, 0x12345678, 0x12345678},
        {"cap 1 keeps the colour", 0, 1, 1, 10, 2048, 0x7F102030, 0x7F102030},
        {"cap 2 doubles, capped at 255", 0, 1, 2, 10, 2048, 0x00109080, 0x0020FFFF},
        {"half shade", 0, 1, 1, 10, 512, 0x00C8C8C9, 0x00646464},
        {"distance u = 1 divides by 1.5", 1, 0, 1, 13000, 0, 0x00C89630, 0x00856420},
        {"both: shade over distance", 1, 1, 2, 13000, 1536, 0x00C89630, 0x00C89630},
        {"u of 40 or more is black", 1, 0, 1, 8000 + 40 * 5000, 0, 0x00FFFFFF, 0},
        {"neither flag: black", 0, 0, 1, 10, 1024, 0xAAFFFFFF, 0xAA000000},
    };
    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int32_t> depth{c.depth};
        const std::vector<int16_t> shade{c.shade};
        std::vector<uint32_t> colour{c.before};
        VEffect(c.distance, c.shadeFlag, c.cap, 0, 0, 8000, 0, 5000, depth.data(), shade.data(), colour.data(), 1);
        EXPECT_EQ(colour[0], c.after);
    }
}

TEST(RastelVEffect, AtVariantCapsAt85)
{
    const std::vector<int32_t> depth{10, 13000};
    const std::vector<int16_t> shade{2048, 1024};
    std::vector<uint32_t> colour{0x00FF2010, 0x00C89630};
    // Shade alone: 2048 / 1024 doubles cell 0, so 0x10 becomes 0x20, 0x20 becomes 0x40, and 255
    // would become 510 but stops at 85 = 0x55.
    VEffectAT(0, 1, 2, 0, 1, 8000, 0, 5000, depth.data(), shade.data(), colour.data(), 2);
    EXPECT_EQ(colour[0], 0x00554020u);
    std::vector<uint32_t> far{0x00C89630, 0x00C89630};
    VEffectAT(1, 0, 1, 0, 1, 8000, 0, 5000, depth.data(), shade.data(), far.data(), 2);
    EXPECT_EQ(far[1], 0x00555520u); // 1.5^-1 of each (133, 100, 32), then capped at 85
}

// A row's fog must not depend on what was fogged before: other fog values,
// the other variant, or depths that share a remembered slot. Each call is
// compared with the same call made first thing in a new thread.
TEST(RastelVEffect, SameResultWhateverCameBefore)
{
    struct Call {
        bool at;
        int32_t start, offset, range;
    };
    // The first fog returns after a change of range and again after a change of variant and
    // offset, so values left over from either would show.
    const Call calls[] = {{false, 8000, 0, 5000}, {false, 8000, 0, 7000},  {false, 8000, 0, 5000},
                          {true, 8000, 0, 5000},  {false, 8000, 300, 5000}, {false, 8000, 0, 5000}};
    // 13000 and 13000 + 65536 agree in their low 16 bits, as do 9000 and 9000 + 2 * 65536, while
    // their fog differs. The rest add a repeated depth, an empty cell, a far one and one in front
    // of the start.
    const std::vector<int32_t> depth{13000, 13000 + 65536, 13000, 9000, 9000 + 2 * 65536, kEmpty, 200000, -4000};
    const std::vector<int16_t> shade(depth.size(), 1024);
    const std::vector<uint32_t> start(depth.size(), 0x00C89630u);
    const int16_t last = int16_t(depth.size() - 1);
    auto run = [&](const Call& c) {
        // The pass changes the row in place, so each run works on its own copy of start.
        std::vector<uint32_t> colour = start;
        (c.at ? VEffectAT : VEffect)(1, 1, 2, 0, last, c.start, c.offset, c.range, depth.data(), shade.data(),
                                     colour.data(), int32_t(colour.size()));
        return colour;
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.start << " " << c.offset << " " << c.range);
        std::vector<uint32_t> fresh;
        // Joined before the comparison, because the thread writes fresh through a reference.
        std::thread([&] { fresh = run(c); }).join();
        EXPECT_EQ(run(c), fresh);
        // Without this, a pass that did nothing would give equal rows and succeed.
        EXPECT_NE(fresh, start);
    }
}

// The row pass works the divisor out without pow where it can, four pixels
// at a time where the processor allows, and shade alone in whole numbers; every pixel must still be the one the plain
// formula gives, also at whole powers and at the u = 40 edge, where the
// shortcut has to give way.
TEST(RastelVEffect, EveryPixelAsPowGivesIt)
{
    auto reference = [](bool at, bool distance, int32_t depth, int32_t start, int32_t offset, int32_t range,
                        int16_t shade, bool shadeFlag, int16_t cap, uint32_t colour) {
        // Worked in double throughout, so the difference of two 32-bit values can't overflow.
        const double u = (double(depth) - double(start) + double(offset)) / double(range);
        double m;
        // Without distance the divisor is a plain 1024. With neither flag it is 0, which the test
        // on m below turns into a factor of 0, so the pixel goes black.
        if (!distance) {
            m = shadeFlag ? 1024.0 : 0.0;
        } else if (at) {
            // This variant truncates the divisor to a whole number and gives black once it is 0 or
            // past the 32-bit range. That makes u = 36 black already, since 1024 * 1.5^36 is about
            // 2.24e9, and u = -18 as well, since 1024 * 1.5^-18 is about 0.69.
            const double g = std::trunc(1024.0 * std::pow(1.5, u));
            m = (g > 0.0 && g <= double(INT32_MAX)) ? g : 0.0;
        } else {
            m = u < 40.0 ? 1024.0 * std::pow(1.5, u) : 0.0;
        }
        const double o = shadeFlag ? shade : (distance ? 1024.0 : 0.0);
        // Also keeps o from being divided by zero. In the plain variant the limit falls between u
        // = -45, where m is about 0.0000122 and still counts, and u = -46, where it is about
        // 0.0000081 and gives black.
        double f = (at ? m > 0.0 : m >= 0.00001) ? o / m : 0.0;
        f = std::min(f, double(cap));
        const double limit = at ? 85.0 : 255.0;
        uint32_t out = colour & 0xFF000000u;
        // Negative shades make f negative, and converting a negative double to an unsigned integer
        // is undefined, so the clamp has to come before the conversion. The conversion then drops
        // the fraction.
        for (int s = 0; s <= 16; s += 8)
            out |= uint32_t(std::clamp(double((colour >> s) & 0xFF) * f, 0.0, limit)) << s;
        return out;
    };
    struct Fog {
        int32_t start, offset, range;
    };
    // A range of 1 makes each depth step a whole power, and 7 gives fractions that binary can't
    // hold exactly; the wide ranges give many depths between two powers.
    const Fog fogs[] = {{20000, 0, 60000}, {8000, 0, 5000}, {8000, 300, 7}, {-5000, 120, 1}, {0, 0, 1000000}};
    std::mt19937 random(7);
    // Caps below, at and far above the factors' usual range.
    const int16_t caps[] = {1, 2, 40};
    for (const Fog& fog : fogs)
        for (const bool at : {false, true})
            for (const int flags : {1, 2, 3, 0})
                for (const int16_t cap : caps) {
                    // Bit 0 of flags is distance and bit 1 is shade, so the four values cover
                    // both, either and neither.
                    const bool distance = flags & 1, shadeFlag = flags & 2;
                    SCOPED_TRACE(testing::Message() << fog.start << " " << fog.offset << " " << fog.range << " at "
                                                    << at << " distance " << distance << " shade " << shadeFlag
                                                    << " cap " << cap);
                    // The first entries solve the formula for u backwards: start - offset + k *
                    // range gives u = k exactly, and d moves one depth unit to each side. That
                    // makes 91 * 3 = 273 depths before the random ones.
                    std::vector<int32_t> depth;
                    // Whole powers, both sides of u = 40, then a spread.
                    for (int k = -45; k <= 45; ++k)
                        for (int d = -1; d <= 1; ++d)
                            depth.push_back(
                                int32_t(int64_t(fog.start) - fog.offset + int64_t(k) * fog.range + d));
                    std::uniform_int_distribution<int32_t> near(fog.start - 2 * fog.range,
                                                                fog.start + 45 * fog.range);
                    // 20003 is 4 * 5000 + 3, so three pixels remain after the groups of four. The
                    // size has to stay within 32768, because the last index is passed as int16_t.
                    while (depth.size() < 20003)
                        depth.push_back(near(random));
                    // Empty cells among the others (rows are worked four at a
                    // time), and a row length that leaves a tail.
                    for (size_t i = 5; i < depth.size(); i += 11)
                        depth[i] = kEmpty + int32_t(i % 3);
                    std::vector<int16_t> shade(depth.size());
                    std::vector<uint32_t> colour(depth.size());
                    for (size_t i = 0; i < depth.size(); ++i) {
                        // Shades from -100 to 2499 reach below zero and well above the neutral
                        // 1024.
                        shade[i] = int16_t(random() % 2600) - 100;
                        colour[i] = uint32_t(random());
                    }
                    std::vector<uint32_t> out = colour;
                    (at ? VEffectAT : VEffect)(distance, shadeFlag, cap, 0, int16_t(depth.size() - 1), fog.start,
                                               fog.offset, fog.range, depth.data(), shade.data(), out.data(),
                                               int32_t(depth.size()));
                    // Stops after five wrong pixels for one combination, so a broken formula
                    // doesn't flood the log; the next combination starts counting again.
                    int wrong = 0;
                    for (size_t i = 0; i < depth.size() && wrong < 5; ++i) {
                        const uint32_t want = depth[i] >= kEmpty
                            ? colour[i]
                            : reference(at, distance, depth[i], fog.start, fog.offset, fog.range, shade[i],
                                        shadeFlag, cap, colour[i]);
                        if (out[i] != want) {
                            ++wrong;
                            ADD_FAILURE() << "depth " << depth[i] << " colour " << std::hex << colour[i] << ": "
                                          << out[i] << " not " << want;
                        }
                    }
                }
}

TEST(RastelVAntiA2, ExactMeanOfTwoByTwo)
{
    // Blue 0, 3, 3, 3: the low bits are summed before the division.
    std::vector<uint32_t> a{0x00000000, 0x00000003, 0x00FFFFFF, 0x00FFFFFF, 0x11};
    std::vector<uint32_t> b{0x00000003, 0x00000003, 0x00FFFFFF, 0xFF010203, 0x22};
    std::vector<uint32_t> half(3, 0xDEAD);
    VAntiA2(0, 4, a.data(), b.data(), half.data(), 5);
    EXPECT_EQ(half[0], 0x00000002u);
    // (255*3 + 1) / 4 = 191, (255*3 + 2) / 4 = 191, (255*3 + 3) / 4 = 192; extra byte 0.
    EXPECT_EQ(half[1], 0x00BFBFC0u);
    // Column 4 has no column 5 inside the row: skipped, not read.
    EXPECT_EQ(half[2], 0xDEADu);
}

TEST(RastelVAntiA, AccumulatesHalves)
{
    const std::vector<uint32_t> src{0x00FF0203, 0x00010405, 0x00808080};
    std::vector<uint32_t> half(2, 0);
    VAntiA(0, 2, src.data(), half.data(), 3);
    // Each cell is halved with truncation before the two are added: red 127 + 0 = 127, where the
    // true mean is 128, green 1 + 2 = 3 and blue 1 + 2 = 3.
    EXPECT_EQ(half[0], 0x007F0303u);
    // Cell 2 has no partner in the row, so only its own half arrives: 0x80 / 2 = 0x40.
    EXPECT_EQ(half[1], 0x00404040u);
}

TEST(RastelAlphaBlending, OpacityFromExtraByte)
{
    // The weight is the source's top byte over 128, applied to source minus dest. With 192 it is
    // 1.5, so red goes from 64 to 64 + 1.5 * (128 - 64) = 160 = 0xA0, and in the last case 32 - 48
    // falls below zero. 0xFF is a plain copy, not a weight of 255 / 128.
    struct Case {
        uint32_t source, dest, after;
    } cases[] = {
        {0x80FFFFFF, 0x00000000, 0xFFFFFFFF},  // 128: the source colour
        {0x40FFFFFF, 0x00000000, 0xFF7F7F7F},  // 64: half way
        {0xFF123456, 0x00ABCDEF, 0xFF123456},  // opaque: copied
        {0x00123456, 0x00ABCDEF, 0x00ABCDEF},  // 0: untouched
        {0xC0806040, 0x00404040, 0xFFA07040},  // 192 pushes beyond the source
        {0xC0000000, 0x00202020, 0xFF000000},  //   and is limited at 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::vector<uint32_t> src{c.source};
        std::vector<uint32_t> dst{c.dest};
        // The end is exclusive here, unlike in VFillLine: 0, 1 is one pixel, and 0, 0 further down
        // is none.
        AlphaBlending(0, 1, src.data(), dst.data(), 1);
        EXPECT_EQ(dst[0], c.after);
    }
    const std::vector<uint32_t> src{0xFF000000};
    std::vector<uint32_t> dst{0x5};
    AlphaBlending(0, 0, src.data(), dst.data(), 1);
    AddBlending(0, 0, src.data(), dst.data(), 1);
    EXPECT_EQ(dst[0], 0x5u);
}

TEST(RastelAddBlending, AddsOpaqueSourcesCapped)
{
    // Only the first pixel has a top byte of 0xFF and is added: 0x80 + 0x90 and 0xFF + 0x10 stop
    // at 0xFF, and 0x10 + 0x20 is 0x30. The second, at 0x80, leaves its destination alone.
    const std::vector<uint32_t> src{0xFF80FF10, 0x80FFFFFF};
    std::vector<uint32_t> dst{0x00901020, 0x00010101};
    AddBlending(0, 2, src.data(), dst.data(), 2);
    EXPECT_EQ(dst, (std::vector<uint32_t>{0xFFFFFF30u, 0x00010101u}));
}

TEST(RastelWtoV, MovesAndTurnsPoints)
{
    // Two points of x, y, z. The second has the same x and z as the origin passed in, so the turn
    // adds nothing and it shows the bare offsets: y = 5 - 10 = -5 and z = 1000.
    const std::vector<int32_t> src{110, 20, 200, 100, 5, 100};
    std::vector<int32_t> dst(6, 0);
    // A quarter turn: c = 0, s = 1.
    WtoV(100, 10, 100, 0.0, 1.0, 1000, 2, src.data(), dst.data());
    // dx 10, dz 100: x = (2*10) >> 1 = 10, z = 1000 - ((2*100) >> 1) = 900.
    EXPECT_EQ(dst, (std::vector<int32_t>{10, 10, 900, 0, -5, 1000}));
    // A turn past the 32-bit range leaves that coordinate alone.
    std::vector<int32_t> big(3, 77);
    const std::vector<int32_t> far{1, 0, 0};
    WtoV(0, 0, 0, 0.0, 1e10, 0, 1, far.data(), big.data());
    EXPECT_EQ(big[0], 77);
}

TEST(RastelCopyPict, SwapsRedAndBlue)
{
    struct Src {
        static uint32_t get(void*, int32_t x, int32_t y)
        {
            // The low byte differs with x and y, so a pixel fetched from the wrong place shows up
            // in the third byte of the output. Pixel (1, 1) has all bits set and must come through
            // whole, top byte included.
            return x == 1 && y == 1 ? 0xFFFFFFFFu : uint32_t(0x00010203 + x + 16 * y);
        }
    };
    const RastelPixelSource dc{nullptr, &Src::get};
    std::vector<uint32_t> out(5, 0);
    // Three rows of two need six cells but the count allows four, so the third row is left out and
    // out[4] stays 0.
    CopyPict(&dc, 2, 3, out.data(), 4);
    EXPECT_EQ(out, (std::vector<uint32_t>{0x00030201, 0x00040201, 0x00130201, 0xFFFFFFFF, 0}));
}

} // namespace
