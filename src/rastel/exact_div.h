#pragma once
// Integer division for the span loops.
#include <cstdint>
#include <emmintrin.h>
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
