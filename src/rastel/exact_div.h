#pragma once
// Integer division for the span loops.
#include <cstdint>
#include <climits>
#include <immintrin.h>
#include <utility>

namespace rastel {

// Signed division truncating toward zero; false where the hardware would
// trap. The double quotient of two 32-bit integers never reaches a whole
// number the exact quotient does not, so truncating it gives the integer
// quotient, and it is much quicker than an integer divide.
inline bool div32(int32_t a, int32_t b, int32_t& q)
{
    if (b == 0 || (a == INT32_MIN && b == -1))
        return false;
    q = int32_t(double(a) / double(b));
    return true;
}

// Whether the quotients div32 gives of zNum by d0 and by d1 are both at
// least `cell`; for positive divisors and cells by a product (a division
// would hold the span up).
inline bool depthsAtLeast(int32_t zNum, int32_t d0, int32_t d1, int32_t cell)
{
    // A quotient of at least cell > 0 is zNum / d >= cell: zNum >= cell d
    // for d > 0, zNum <= cell d for d < 0 (the divisors share their sign).
    if (cell > 0 && d0 > 0 && d1 > 0)
        return int64_t(zNum) >= int64_t(cell) * d0 && int64_t(zNum) >= int64_t(cell) * d1;
    if (cell > 0 && d0 < 0 && d1 < 0)
        return int64_t(zNum) <= int64_t(cell) * d0 && int64_t(zNum) <= int64_t(cell) * d1;
    const double a = double(zNum);
    return int32_t(a / double(d0)) >= cell && int32_t(a / double(d1)) >= cell;
}

// The deepest of n > 0 cells.
inline int32_t deepestPlain(const int32_t* cells, int32_t n)
{
    int32_t deepest = INT32_MIN;
    for (int32_t i = 0; i < n; ++i)
        deepest = deepest > cells[i] ? deepest : cells[i];
    return deepest;
}

__attribute__((target("avx2"))) inline int32_t deepestWide(const int32_t* cells, int32_t n)
{
    const __m256i lowest = _mm256_set1_epi32(INT32_MIN);
    __m256i deepest = lowest;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        deepest = _mm256_max_epi32(deepest, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + i)));
    if (i < n) {
        // Only the cells left are read.
        const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i last = _mm256_blendv_epi8(lowest, _mm256_maskload_epi32(cells + i, inside), inside);
        deepest = _mm256_max_epi32(deepest, last);
    }
    __m128i m = _mm_max_epi32(_mm256_castsi256_si128(deepest), _mm256_extracti128_si256(deepest, 1));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
}

// Whether no pixel of columns lo..hi (lo <= hi) can pass its depth test, w
// being the first one's depth divisor accumulator (a pixel's depth is zNum
// over its accumulator's whole part, div32, the accumulator stepping by
// `step`). While the divisor neither wraps nor meets zero the depth rises or
// falls along the span, so its least value lies at an end: none below the
// deepest cell, none drawn. About half the spans of a busy scene lie wholly
// behind what is drawn.
inline bool spanBehind(int32_t zNum, int32_t w, int32_t step, int32_t lo, int32_t hi, const int32_t* depthRow)
{
    const int64_t wLast = int64_t(w) + int64_t(step) * (hi - lo);
    if (wLast < INT32_MIN || wLast > INT32_MAX)
        return false;
    const int32_t d0 = w >> 15, d1 = int32_t(wLast) >> 15;
    // div32 refuses zero and, for the lowest numerator, -1 (only at an end
    // when the divisors keep one sign).
    if (d0 == 0 || d1 == 0 || (d0 < 0) != (d1 < 0) || (zNum == INT32_MIN && (d0 == -1 || d1 == -1)))
        return false;
    // A pixel at an end in front settles most drawn spans at once.
    if (!depthsAtLeast(zNum, d0, d1, depthRow[lo]) || !depthsAtLeast(zNum, d0, d1, depthRow[hi]))
        return false;
    if (hi - lo < 2)
        return true;
    static const bool wide = __builtin_cpu_supports("avx2");
    return depthsAtLeast(zNum, d0, d1, (wide ? deepestWide : deepestPlain)(depthRow + lo + 1, hi - lo - 1));
}

// One divisor for a whole span: a multiply by its reciprocal lands within
// 2^-21 of the quotient, so when it lies clearly between two whole numbers
// its whole part is the quotient; near a whole number (rare) the divide is
// done. Each quotient is the one div32 gives.
class Divisor {
public:
    Divisor() = default; // unset, for tables filled later
    explicit Divisor(int32_t b) : b_(b), reciprocal_(b != 0 ? 1.0 / double(b) : 0.0), plain_(b != 0 && b != -1) {}

    inline bool div(int32_t a, int32_t& q) const
    {
        if (plain_) {
            const double x = double(a) * reciprocal_;
            const int64_t whole = int64_t(x);
            const double part = x - double(whole);
            const double off = part < 0 ? -part : part;
            if (off > 1e-6 && off < 1 - 1e-6) {
                q = int32_t(whole);
                return true;
            }
        }
        return div32(a, b_, q);
    }

    // Two divisors with their reciprocals from one packed divide: the same
    // quotients as two, a span's two coordinates waiting on one.
    static std::pair<Divisor, Divisor> both(int32_t a, int32_t b)
    {
        alignas(16) double r[2];
        _mm_store_pd(r, _mm_div_pd(_mm_set1_pd(1.0), _mm_setr_pd(double(a), double(b))));
        return {Divisor(a, a != 0 ? r[0] : 0.0), Divisor(b, b != 0 ? r[1] : 0.0)};
    }

    double reciprocal() const { return reciprocal_; }
    bool plain() const { return plain_; }

private:
    Divisor(int32_t b, double reciprocal) : b_(b), reciprocal_(reciprocal), plain_(b != 0 && b != -1) {}

    int32_t b_;
    double reciprocal_;
    bool plain_; // neither 0 nor -1, which div32 refuses or may refuse
};

} // namespace rastel
