// The reader table the builders call: by default only the bounds entry is
// there, reading what a model file states; a scope can swap the readers.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "model3d/store/shape_readers.h"

using namespace TDXModule;

TEST(ShapeReaders, DefaultTableReadsStatedBoundsAndHasNoFileReaders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("門柱.qs3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("qs3 1\nbound -300 0 -100 300 1200 100\n");
    f.close();

    const auto& calls = ShapeReaders();
    ASSERT_TRUE(calls.ShapeFileBound);
    EXPECT_FALSE(calls.LoadTategu3D);
    EXPECT_FALSE(calls.LoadShapeFile);
    EXPECT_FALSE(calls.PlacePartFile);

    QString path = file;
    std::array<float, 6> b{};
    ASSERT_TRUE(calls.ShapeFileBound(path, b));
    EXPECT_EQ(b, (std::array<float, 6>{-300, 0, -100, 300, 1200, 100}));

    QString missing = dir.filePath(QStringLiteral("無い.tdd"));
    std::array<float, 6> untouched{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(calls.ShapeFileBound(missing, untouched));
    EXPECT_EQ(untouched, (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
}

TEST(ShapeReaders, ScopeRestoresTheReadersItSwapped)
{
    {
        ScopedShapeReaders scope;
        scope.calls().ShapeFileBound = nullptr;
        scope.calls().LoadShapeFile = [](const QString&, float, const QString&, int16_t, bool) { return true; };
        EXPECT_FALSE(ShapeReaders().ShapeFileBound);
        EXPECT_TRUE(ShapeReaders().LoadShapeFile);
    }
    EXPECT_TRUE(ShapeReaders().ShapeFileBound);
    EXPECT_FALSE(ShapeReaders().LoadShapeFile);
}
