// The reader table the builders call: empty until the shape-file readers are
// handed over; a scope can swap the readers.
#include <gtest/gtest.h>

#include "model3d/store/shape_bound.h"
#include "model3d/store/shape_readers.h"

using namespace TDXModule;

TEST(ShapeReaders, WithoutReadersNoBoundIsMadeUp)
{
    ScopedShapeReaders scope;
    // The table is emptied inside the scope, so the test also holds when readers were handed over
    // before it ran.
    scope.calls() = ShapeReaderCalls{};
    QString path = QStringLiteral("/nowhere/門柱.qs3");
    // Six different non-zero values, so a call that refuses but still writes to an output would
    // show.
    float b[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(GetShapeFileBound(path, b[0], b[1], b[2], b[3], b[4], b[5]));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[5], 6);
}

TEST(ShapeReaders, ScopeRestoresTheReadersItSwappedAndBoundsGoThroughThem)
{
    // Readers may or may not be present when the test starts, so their presence is noted here and
    // compared after the scope ends.
    const bool hadBound = bool(ShapeReaders().ShapeFileBound);
    {
        ScopedShapeReaders scope;
        scope.calls().ShapeFileBound = [](QString& path, std::array<float, 6>& b) {
            // The reader takes the path by reference, so the added letter has to reach the
            // caller's string.
            path += QStringLiteral("b");
            b = {-300, 0, -100, 300, 1200, 100};
            return true;
        };
        scope.calls().LoadShapeFile = [](const QString&, float, const QString&, int16_t, bool) { return true; };
        QString path = QStringLiteral("x.td");
        float b[6] = {};
        ASSERT_TRUE(GetShapeFileBound(path, b[0], b[1], b[2], b[3], b[4], b[5]));
        EXPECT_EQ(path, QStringLiteral("x.tdb"));
        EXPECT_EQ(b[4], 1200);
        EXPECT_TRUE(ShapeReaders().LoadShapeFile);
    }
    EXPECT_EQ(bool(ShapeReaders().ShapeFileBound), hadBound);
}
