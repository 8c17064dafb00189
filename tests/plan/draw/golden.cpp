/*
 * Turns a golden image's bare name into its PNG path and delegates the comparison.
 */
#include "draw_fixture.h"
#include "support/golden.h"

::testing::AssertionResult MatchesGolden(const QImage& image, const char* name, int tolerance)
{
    return MatchesGoldenFile(image, QStringLiteral(VOZUR_TEST_DATA "/draw/golden/") + QString::fromLatin1(name) + ".png",
                             tolerance);
}
