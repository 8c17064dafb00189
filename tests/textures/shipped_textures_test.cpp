// The exterior pictures every house wears (wall siding, ground, foundation)
// as shipped: no pixel-to-pixel stripes or dither that beat with the screen
// when they are mapped at their real size, and the siding shows boards.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QImage>
#include <QString>

namespace {

int luma(QRgb c) { return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c)) / 1000; }

QImage shipped(const char* name)
{
    return QImage(QStringLiteral(VOZUR_SOURCE_DIR "/data/外観/") + QString::fromUtf8(name) + QStringLiteral(".jpg"));
}

// The share of neighbouring pixels, along (dx, dy), whose brightness differs
// by more than a step a smooth surface never makes.
double sharpSteps(const QImage& img, int dx, int dy)
{
    int sharp = 0, pairs = 0;
    for (int y = 0; y + dy < img.height(); ++y)
        for (int x = 0; x + dx < img.width(); ++x) {
            ++pairs;
            if (std::abs(luma(img.pixel(x, y)) - luma(img.pixel(x + dx, y + dy))) > 40)
                ++sharp;
        }
    return pairs ? double(sharp) / pairs : 1;
}

} // namespace

TEST(ShippedTextures, ExteriorPicturesHaveNoPixelStripes)
{
    for (const char* name : {"外壁２", "地面", "基礎"}) {
        SCOPED_TRACE(name);
        const QImage img = shipped(name);
        ASSERT_FALSE(img.isNull());
        EXPECT_LT(sharpSteps(img, 0, 1), 0.02) << "row to row";
        EXPECT_LT(sharpSteps(img, 1, 0), 0.02) << "column to column";
    }
}

TEST(ShippedTextures, SidingShowsBoardsAFewRowsHigh)
{
    const QImage img = shipped("外壁２");
    ASSERT_FALSE(img.isNull());
    std::vector<double> rows(std::size_t(img.height()), 0.0);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            rows[std::size_t(y)] += luma(img.pixel(x, y));
        rows[std::size_t(y)] /= img.width();
    }
    // A board's shadow line is a row darker than both neighbours (the
    // picture repeats, so the first and last rows are neighbours).
    int lines = 0;
    double low = 255, high = 0;
    const int n = int(rows.size());
    for (int y = 0; y < n; ++y) {
        const double r = rows[std::size_t(y)];
        low = std::min(low, r);
        high = std::max(high, r);
        if (r + 4 < rows[std::size_t((y + n - 1) % n)] && r + 4 < rows[std::size_t((y + 1) % n)])
            ++lines;
    }
    // 1800 mm of wall: boards of 110 to 450 mm.
    EXPECT_GE(lines, 4);
    EXPECT_LE(lines, 16);
    EXPECT_GT(high - low, 12) << "the boards are seen";
}
