#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/sys/images.h"

using namespace platform;

namespace {

QByteArray encoded(const char* format, int dotsPerMeter, int w = 1000, int h = 500)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 100, 50));
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&buffer, format));
    return bytes;
}

// The PNG without its pHYs chunk.
QByteArray withoutPhys(QByteArray png)
{
    const qsizetype at = png.indexOf("pHYs");
    EXPECT_GT(at, 4);
    png.remove(at - 4, 4 + 4 + 9 + 4);
    return png;
}

// A JPEG whose JFIF segment states no unit (aspect ratio only).
QByteArray jfifUnitsZero(QByteArray jpeg)
{
    const qsizetype at = jpeg.indexOf(QByteArray("JFIF\0", 5));
    EXPECT_GT(at, 0);
    jpeg[at + 7] = 0;
    return jpeg;
}

QByteArray bmpWithoutResolution(QByteArray bmp)
{
    for (int k = 0; k < 8; ++k)
        bmp[14 + 24 + k] = 0;
    return bmp;
}

} // namespace

TEST(PictureExtent, SizeOnPaperFromTheStoredResolutionOr96Dpi)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t width, height;
    };
    const Case cases[] = {
        {"PNG 10000 dots per metre", encoded("PNG", 10000), 10000, 5000},
        {"PNG without pHYs", withoutPhys(encoded("PNG", 10000)), 26458, 13229},
        {"JPEG JFIF 254 dpi", encoded("JPEG", 10000), 10000, 5000},
        {"JPEG JFIF without units", jfifUnitsZero(encoded("JPEG", 10000)), 26458, 13229},
        {"BMP 3780 per metre", encoded("BMP", 3780), 26455, 13228},
        {"BMP 0 per metre", bmpWithoutResolution(encoded("BMP", 3780)), 26458, 13229},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage img;
        PictureExtent ext;
        QString error;
        ASSERT_TRUE(LoadPictureData(c.bytes, img, ext, &error)) << error.toStdString();
        EXPECT_EQ(img.size(), QSize(1000, 500));
        EXPECT_EQ(ext.Width, c.width);
        EXPECT_EQ(ext.Height, c.height);
    }
}

TEST(PictureExtent, DamagedOrForeignDataIsRefusedWithAMessage)
{
    double x = 1, y = 1;
    const QByteArray png = encoded("PNG", 10000);
    // A header cut inside its first chunk states nothing and reads nothing past its end.
    for (int n : {0, 8, 12, 20, 40})
        EXPECT_FALSE(StoredResolution(png.left(n), x, y)) << n;
    EXPECT_FALSE(StoredResolution(encoded("JPEG", 10000).left(15), x, y));
    EXPECT_FALSE(StoredResolution(encoded("BMP", 3780).left(40), x, y));
    EXPECT_EQ(x, 1);

    QImage img;
    PictureExtent ext;
    QString error;
    EXPECT_FALSE(LoadPictureData(png.left(60), img, ext, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(LoadPictureData("just some words, not a picture", img, ext, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(img.isNull());

    QTemporaryDir dir;
    const QString text = dir.filePath("note.jpg");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();
    error.clear();
    EXPECT_FALSE(LoadPicture(text, img, ext, &error));
    EXPECT_TRUE(error.contains("note.jpg"));
    EXPECT_FALSE(LoadPicture(dir.filePath("missing.png"), img, ext, &error));
    EXPECT_TRUE(error.contains("not found"));

    const QString good = dir.filePath("good.png");
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(png);
    g.close();
    ASSERT_TRUE(LoadPicture(good, img, ext, &error));
    EXPECT_EQ(ext.Width, 10000);
}

TEST(PictureExtent, HimetricToTwips)
{
    EXPECT_NEAR(HimetricToTwips(10000), 5669.29, 0.01);
    EXPECT_NEAR(HimetricToTwips(5000), 2834.65, 0.01);
}
