#pragma once
// Integer division for the span loops.
#include <cstdint>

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

// One divisor for a whole span: a multiply by its reciprocal lands within
// one of the quotient, and the remainder puts it right, so each quotient is
// the one div32 gives without a divide per pixel.
class Divisor {
public:
    Divisor() = default; // unset, for tables filled later
    explicit Divisor(int32_t b) : b_(b), reciprocal_(b != 0 ? 1.0 / double(b) : 0.0) {}

    inline bool div(int32_t a, int32_t& q) const
    {
        if (b_ == 0 || (a == INT32_MIN && b_ == -1))
            return false;
        int64_t t = int64_t(double(a) * reciprocal_);
        const int64_t r = int64_t(a) - t * b_;
        const int64_t step = b_ < 0 ? -1 : 1, size = b_ < 0 ? -int64_t(b_) : int64_t(b_);
        // The remainder keeps the sign of a and stays below the divisor's size.
        if (a >= 0) {
            if (r < 0)
                t -= step;
            else if (r >= size)
                t += step;
        } else {
            if (r > 0)
                t += step;
            else if (r <= -size)
                t -= step;
        }
        q = int32_t(t);
        return true;
    }

private:
    int32_t b_;
    double reciprocal_;
};

} // namespace rastel
