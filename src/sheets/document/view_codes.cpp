/*
 * Packs and unpacks view codes, 16-bit words that hold a view kind and, from bit 5 up, a four-bit
 * scale code. Scale code n means the denominator 100 + 50n, with 15 standing for -1. PageScaleCode
 * derives the code from a page scale, WithScaleCode stores it, and the other functions read it
 * back.
 */
#include "sheets/document/view_codes.h"

#include <cmath>

namespace CADModule {

int16_t ViewKind(int16_t code)
{
    return int16_t(uint16_t(code) & uint16_t(kViewKindMask));
}

int16_t ViewScaleCode(int16_t code)
{
    return int16_t((uint16_t(code) & uint16_t(kViewScaleMask)) >> 5);
}

int16_t SignedScaleCode(int16_t code)
{
    const int16_t f = ViewScaleCode(code);
    // Four-bit two's complement: 15 becomes -1, which ScaleFactorOfCode turns into 1/50.
    return f >= 8 ? int16_t(f - 16) : f;
}

bool ScaleTenths(int16_t field, int32_t& tenths)
{
    switch (field) {
    case 15: tenths = 500; return true;
    case 0: tenths = 1000; return true;
    case 1: tenths = 1500; return true;
    case 2: tenths = 2000; return true;
    case 3: tenths = 2500; return true;
    default: return false;
    }
}

float ScaleFactorOfCode(int16_t signedCode, bool& known)
{
    known = signedCode >= -1 && signedCode <= 3;
    if (!known)
        return 0.0f;
    return 1.0f / float(100 + 50 * signedCode);
}

int16_t PageScaleCode(float curScale)
{
    // Zero, negative and non-finite scales take code 0, as do denominators without a code.
    if (!(curScale > 0.0f) || !std::isfinite(curScale))
        return 0;
    // CInt: round half to even.
    const double n = std::nearbyint(1.0 / double(curScale));
    if (n == 50.0)
        return 15;
    if (n == 150.0)
        return 1;
    if (n == 200.0)
        return 2;
    if (n == 250.0)
        return 3;
    return 0;
}

int16_t WithScaleCode(int16_t code, int16_t n)
{
    // Masking first lets -1 be passed as well: it becomes 15.
    const uint16_t field = uint16_t((uint16_t(n) & 15u) << 5);
    return int16_t(field | (uint16_t(code) & uint16_t(~uint16_t(kViewScaleMask))));
}

} // namespace CADModule
