#pragma once
// Golden PNGs of the structure drawings, in structure/golden.
#include "support/golden.h"

inline ::testing::AssertionResult MatchesStructureGolden(const QImage& image, const char* name, int tolerance)
{
    return MatchesGoldenFile(image,
                             QStringLiteral(VOZUR_TEST_DATA "/structure/golden/") + QString::fromLatin1(name) + ".png",
                             tolerance);
}
