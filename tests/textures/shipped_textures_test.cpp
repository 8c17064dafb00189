// The pictures shipped to dress the model: no pixel-to-pixel stripes, dither
// or thin dark lines that beat with the screen when they are mapped at their
// real size, the siding shows boards, and the wall papers their colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include <QDirIterator>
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

namespace {

// The mean brightness (0..1) of each row (or each column) of a picture.
std::vector<double> lineMeans(const QImage& img, bool rows)
{
    const int n = rows ? img.height() : img.width(), m = rows ? img.width() : img.height();
    std::vector<double> out(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j)
            out[std::size_t(i)] += luma(rows ? img.pixel(j, i) : img.pixel(i, j));
        out[std::size_t(i)] /= 255.0 * m;
    }
    return out;
}

// Rows (or columns) darker than both neighbours by more than a faint
// shadow; the picture repeats, so the ends are neighbours.
int darkLines(const std::vector<double>& means)
{
    const int n = int(means.size());
    int lines = 0;
    for (int i = 0; i < n; ++i) {
        const double v = means[std::size_t(i)] + 0.03;
        if (v < means[std::size_t((i + n - 1) % n)] && v < means[std::size_t((i + 1) % n)])
            ++lines;
    }
    return lines;
}

// Which rows (or columns) are a one-pixel near-black line: most of their
// pixels near black, far fewer of their neighbours'. The picture repeats,
// so the ends are neighbours.
std::vector<bool> blackLines(const QImage& img, bool rows)
{
    const int n = rows ? img.height() : img.width(), m = rows ? img.width() : img.height();
    std::vector<double> share(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        int black = 0;
        for (int j = 0; j < m; ++j)
            black += luma(rows ? img.pixel(j, i) : img.pixel(i, j)) < 64;
        share[std::size_t(i)] = double(black) / m;
    }
    std::vector<bool> out(std::size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const double s = share[std::size_t(i)];
        out[std::size_t(i)] = s >= 0.5 && 2 * share[std::size_t((i + n - 1) % n)] < s &&
                              2 * share[std::size_t((i + 1) % n)] < s;
    }
    return out;
}

// The first black line that comes again twice at one spacing of 2 to 8
// pixels (on the repeated picture), with that spacing; {-1, 0} for none.
std::pair<int, int> repeatedBlackLine(const std::vector<bool>& lines)
{
    const int n = int(lines.size());
    for (int i = 0; i < n; ++i)
        for (int s = 2; s <= 8 && lines[std::size_t(i)]; ++s)
            if (lines[std::size_t((i + s) % n)] && lines[std::size_t((i + 2 * s) % n)])
                return {i, s};
    return {-1, 0};
}

// The pictures the model is dressed in (exterior, interior, wall papers and
// fixtures, fittings, ground, tatami, backgrounds, the data folder's own:
// openings, the stand-in and the reflections); not the elevation patterns.
std::vector<QString> modelPictures()
{
    std::vector<QString> out;
    const QStringList kinds{QStringLiteral("*.jpg"), QStringLiteral("*.bmp")};
    QDirIterator top(QStringLiteral(VOZUR_SOURCE_DIR "/data"), kinds, QDir::Files);
    while (top.hasNext())
        out.push_back(top.next());
    for (const char* folder : {"外観", "内観", "テクスチャ", "建具", "地面", "畳", "背景", "色"}) {
        QDirIterator it(QStringLiteral(VOZUR_SOURCE_DIR "/data/") + QString::fromUtf8(folder), kinds, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out.push_back(it.next());
    }
    return out;
}

} // namespace

// No dark line every few pixels, one board, slat or tile joint in four
// pixels at the most.
TEST(ShippedTextures, NoPictureHasADarkLineEveryFewPixels)
{
    int seen = 0;
    for (const QString& path : modelPictures()) {
        SCOPED_TRACE(path.toStdString());
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        ++seen;
        EXPECT_LT(darkLines(lineMeans(img, true)) * 4, img.height()) << "rows";
        EXPECT_LT(darkLines(lineMeans(img, false)) * 4, img.width()) << "columns";
    }
    EXPECT_GT(seen, 100);
}

// A one-pixel near-black line that comes again every 2 to 8 pixels, as a
// tile joint drawn in black, flickers on a face seen from afar however far
// apart its lines are; joints are drawn as soft shading.
TEST(ShippedTextures, NoPictureRepeatsAOnePixelBlackLine)
{
    int seen = 0;
    for (const QString& path : modelPictures()) {
        SCOPED_TRACE(path.toStdString());
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        ++seen;
        for (const bool rows : {true, false}) {
            const auto [at, spacing] = repeatedBlackLine(blackLines(img, rows));
            EXPECT_EQ(at, -1) << (rows ? "row " : "column ") << at << " is black every " << spacing << " pixels";
        }
    }
    EXPECT_GT(seen, 100);
}

// A wall papered 白 looks white, ベージュ a light warm beige, グレー a mid
// grey: their mean brightness and tint fit their names.
TEST(ShippedTextures, WallPapersLookLikeTheirNames)
{
    struct Case {
        const char* name;
        double low, high;   // mean brightness
        bool warm;          // red above blue
    };
    for (const Case c : {Case{"白", 0.85, 1.0, false}, Case{"ベージュ", 0.7, 0.93, true}, Case{"グレー", 0.5, 0.85, false}}) {
        SCOPED_TRACE(c.name);
        const QImage img(QStringLiteral(VOZUR_SOURCE_DIR "/data/テクスチャ/壁紙/") + QString::fromUtf8(c.name)
                         + QStringLiteral(".jpg"));
        ASSERT_FALSE(img.isNull());
        double l = 0, r = 0, b = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                l += luma(p), r += qRed(p), b += qBlue(p);
            }
        const double n = 255.0 * img.width() * img.height();
        l /= n, r /= n, b /= n;
        EXPECT_GT(l, c.low);
        EXPECT_LT(l, c.high);
        if (c.warm)
            EXPECT_GT(r - b, 0.05);
        else
            EXPECT_LT(std::abs(r - b), 0.05);
    }
}

// The check above sees a black line repeated at any spacing from 2 to 8,
// across a picture or over its edge, in rows and columns; not one line
// alone, a line every 9 pixels, a dark band or a line that is only grey.
TEST(ShippedTextures, TheBlackLineCheckSeesEverySpacingUpToEight)
{
    struct Case {
        int size, first, spacing, width;
        QRgb ink;
        bool seen;
    };
    std::vector<Case> cases;
    for (int s = 2; s <= 8; ++s)
        cases.push_back({64, 1, s, 1, qRgb(20, 20, 20), true});
    cases.push_back({16, 3, 8, 1, qRgb(40, 30, 30), true});    // the picture repeats
    cases.push_back({7, 5, 7, 1, qRgb(0, 0, 0), true});        // one line in a picture of 7
    cases.push_back({64, 10, 64, 1, qRgb(0, 0, 0), false});    // one line alone
    cases.push_back({63, 0, 9, 1, qRgb(0, 0, 0), false});
    cases.push_back({64, 0, 8, 3, qRgb(0, 0, 0), false});      // bands, not lines
    cases.push_back({64, 0, 4, 1, qRgb(120, 110, 100), false}); // a soft joint
    for (const Case& c : cases) {
        for (const bool rows : {true, false}) {
            SCOPED_TRACE(testing::Message() << "size " << c.size << " spacing " << c.spacing << " width "
                                            << c.width << (rows ? " rows" : " columns"));
            QImage img(c.size, c.size, QImage::Format_RGB32);
            img.fill(qRgb(185, 164, 138));
            for (int i = c.first; i < c.size; i += c.spacing)
                for (int w = 0; w < c.width && i + w < c.size; ++w)
                    for (int j = 0; j < c.size; ++j)
                        img.setPixel(rows ? j : i + w, rows ? i + w : j, c.ink);
            EXPECT_EQ(repeatedBlackLine(blackLines(img, rows)).first != -1, c.seen);
            EXPECT_EQ(repeatedBlackLine(blackLines(img, !rows)).first, -1) << "the other way";
        }
    }
}
