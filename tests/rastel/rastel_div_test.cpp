// The span loops' quick divisions against the integer divide: every quotient
// the same, the trapping pairs refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>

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

} // namespace
