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

} // namespace rastel
