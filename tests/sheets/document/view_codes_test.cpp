// Decoding the group word of a view frame.
#include <gtest/gtest.h>

#include <cmath>

#include "sheets/document/view_codes.h"

using namespace CADModule;

namespace {

// One group word and what each decoder must give for it. The code is an int16_t, so words with the
// top bit set appear as negative numbers; tenths counts only where hasScale is true.
struct CodeCase {
    int16_t code;
    int16_t kind;
    int16_t field;
    int16_t signedCode;
    bool hasScale;
    int32_t tenths;
};

TEST(ViewCodes, KindScaleFieldAndScaleValueDecodeFromTheGroupWord)
{
    // The kind is the word masked with 0x101F and the scale field is bits 5 to 8; some rows set
    // other bits to show that they are ignored. 11 + 15 * 32 gives kind 11 and field 15, which
    // read as a signed four-bit number is -1.
    const CodeCase cases[] = {
        {0, 0, 0, 0, true, 1000},
        {10, 10, 0, 0, true, 1000},
        {11 + 15 * 32, 11, 15, -1, true, 500},
        {11 + 7 * 32, 11, 7, 7, false, 0},
        {12 + 3 * 32, 12, 3, 3, true, 2500},
        {13 + 0x200, 13, 0, 0, true, 1000},
        {10 + 0x600 + 0x800, 10, 0, 0, true, 1000},
        {4099, 4099, 0, 0, true, 1000},
        {0x100B, 4107, 0, 0, true, 1000},
        {4576, 4096, 15, -1, true, 500},          // &H11E0
        {-16373, 11, 0, 0, true, 1000},           // 11 Or &HC000: layer 1, columns
        {int16_t(0x8000 | 0x1E0 | 18), 18, 15, -1, true, 500},
        {int16_t(0xFFFF), 0x101F, 15, -1, true, 500},
        {10 + 8 * 32, 10, 8, -8, false, 0},
        {10 + 4 * 32, 10, 4, 4, false, 0},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ViewKind(c.code), c.kind);
        EXPECT_EQ(ViewScaleCode(c.code), c.field);
        EXPECT_EQ(SignedScaleCode(c.code), c.signedCode);
        // Starts at -1, which no expected scale equals, so a write for an unknown field would
        // show.
        int32_t tenths = -1;
        EXPECT_EQ(ScaleTenths(c.field, tenths), c.hasScale);
        if (c.hasScale)
            EXPECT_EQ(tenths, c.tenths);
        else
            EXPECT_EQ(tenths, -1) << "an unknown field leaves the scale alone";
    }
}

TEST(ViewCodes, ScaleFactorsOfSignedCodesAndPageScalesRoundTrip)
{
    // ScaleFactorOfCode takes the signed code, whereas ScaleTenths above takes the raw field.
    const struct {
        int16_t signedCode;
        int denominator;  // 0: unknown
    } cases[] = {{-1, 50}, {0, 100}, {1, 150}, {2, 200}, {3, 250}, {-2, 0}, {4, 0}, {-8, 0}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signedCode);
        bool known = false;
        const float f = ScaleFactorOfCode(c.signedCode, known);
        EXPECT_EQ(known, c.denominator != 0);
        if (!c.denominator)
            continue;
        EXPECT_FLOAT_EQ(f, 1.0f / float(c.denominator));
        // The page scale gives back the field, and the field read signed the code.
        const int16_t field = PageScaleCode(f);
        // For -1 the factor is 1/50, its field 15 and the word 10 + 480 = 490, which reads back as
        // -1.
        EXPECT_EQ(SignedScaleCode(WithScaleCode(10, field)), c.signedCode);
    }
    // Scales without a field of their own, and zero, negative and NaN ones, give field 0, the same
    // as 1/100.
    const struct {
        float scale;
        int16_t field;
    } pages[] = {{1.0f / 50, 15}, {1.0f / 100, 0}, {1.0f / 150, 1}, {1.0f / 200, 2}, {1.0f / 250, 3},
                 {1.0f / 120, 0}, {1.0f / 500, 0}, {0.0f, 0}, {-0.01f, 0}, {std::nanf(""), 0}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.scale);
        EXPECT_EQ(PageScaleCode(p.scale), p.field);
    }
}

TEST(ViewCodes, WithScaleCodeReplacesOnlyTheScaleField)
{
    // The old field has to be cleared first: in the second row, OR-ing 2 into 15 would leave 15.
    const struct {
        int16_t code, n, expected;
    } cases[] = {
        {10, 15, 10 + 15 * 32},
        {11 + 15 * 32, 2, 11 + 2 * 32},
        {-16373, 15, int16_t(-16373 | 0x1E0)},
        {int16_t(0xFFFF), 0, int16_t(0xFFFF & ~0x1E0)},
        {10, -1, 10 + 15 * 32},   // taken modulo 16
        {10, 16, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WithScaleCode(c.code, c.n), c.expected);
    }
}

} // namespace
