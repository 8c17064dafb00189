// The span loops' quick divisions against the integer divide: every quotient
// the same, the trapping pairs refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>
#include <algorithm>

#include "rastel/exact_div.h"

namespace {

bool reference(int32_t a, int32_t b, int32_t& q)
{
    if (b == 0 || (a == INT32_MIN && b == -1))
        return false;
    q = a / b;
    return true;
}

void expectSame(int32_t a, int32_t b)
{
    int32_t want = 12345, got = 12345, kept = 12345;
    const bool ok = reference(a, b, want);
    ASSERT_EQ(rastel::div32(a, b, got), ok) << a << " / " << b;
    // The same through a divisor kept for a span.
    ASSERT_EQ(rastel::Divisor(b).div(a, kept), ok) << a << " / " << b << " kept";
    if (ok) {
        ASSERT_EQ(got, want) << a << " / " << b;
        ASSERT_EQ(kept, want) << a << " / " << b << " kept";
    }
}

TEST(RastelDivision, QuotientsMatchTheIntegerDivide)
{
    const int32_t edges[] = {0,         1,          -1,         2,         -2,         3,        7,
                             INT32_MAX, INT32_MIN,  INT32_MAX - 1, INT32_MIN + 1, 65535, -65536, 46341,
                             1 << 30,   -(1 << 30), 0x7FFFFFF0, 1 << 15,   -(1 << 15)};
    for (int32_t a : edges)
        for (int32_t b : edges)
            expectSame(a, b);

    // Quotients one short of, at and one past a whole number, where a
    // rounded quotient would cross it.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
        const int32_t b = any(rng) >> (i % 31);
        if (b == 0)
            continue;
        const int64_t k = any(rng) / (int64_t(b < 0 ? -int64_t(b) : b) + 1);
        for (int64_t d = -1; d <= 1; ++d) {
            const int64_t a = k * b + d;
            if (a >= INT32_MIN && a <= INT32_MAX)
                expectSame(int32_t(a), b);
        }
        expectSame(any(rng), b);
    }
}

// A span said to lie behind its depth cells has no pixel whose quotient is
// below its cell; spans of every length up to a few groups, the deepest cell
// anywhere along them, divisors of both signs and around zero.
TEST(RastelDivision, SpanBehindOnlyWhereNoPixelPasses)
{
    std::mt19937 rng(11);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    int32_t behind = 0, inFront = 0;
    for (int round = 0; round < 40000; ++round) {
        const int32_t n = pick(1, 40);
        const int32_t zNum = round % 50 == 0 ? INT32_MIN : pick(-(1 << 30), 1 << 30);
        const int32_t w = round % 7 == 0 ? pick(-(4 << 15), 4 << 15) : pick(INT32_MIN, INT32_MAX);
        const int32_t step = pick(-(1 << 22), 1 << 22) >> pick(0, 22);
        // Cells just past the span's least depth, so that one cell (or none)
        // decides.
        std::vector<int32_t> cells(size_t(n) + 2, 0);
        int32_t least = INT32_MAX;
        for (int32_t k = 0; k < n; ++k) {
            int32_t z;
            if (rastel::div32(zNum, int32_t(uint32_t(w) + uint32_t(step) * uint32_t(k)) >> 15, z))
                least = std::min(least, z);
        }
        auto near = [&](int64_t by) { return int32_t(std::clamp<int64_t>(least + by, INT32_MIN, INT32_MAX)); };
        for (int32_t k = 1; k <= n; ++k)
            cells[size_t(k)] = near(-pick(-2, 1000));
        if (pick(0, 1))
            cells[size_t(pick(1, n))] = near(pick(-1, 1));
        const bool said = rastel::spanBehind(zNum, w, step, 1, n, cells.data());
        bool passes = false;
        for (int32_t k = 0; k < n; ++k) {
            int32_t z;
            passes = passes || (rastel::div32(zNum, int32_t(uint32_t(w) + uint32_t(step) * uint32_t(k)) >> 15, z) &&
                                z < cells[size_t(k) + 1]);
        }
        ASSERT_FALSE(said && passes) << round;
        behind += said;
        inFront += !said;
    }
    // Most spans whose cells all lie in front of them are found.
    EXPECT_GT(behind, 5000);
    EXPECT_GT(inFront, 5000);
}

} // namespace
