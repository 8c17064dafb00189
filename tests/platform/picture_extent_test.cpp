/*
 * Checks how large a picture counts as in units of 0.01 mm: its pixels over the resolution stored
 * in the data, or over 96 dpi where none is stored. Sample pictures are encoded in memory through
 * Qt, then patched or cut to take the resolution away, and LoadPictureData must still give all the
 * pixels or fail. LoadPicture then gets files in a temporary folder, where a failure must also say
 * why.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/sys/images.h"

using namespace platform;

namespace {

QByteArray encode(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

QImage picture(int w, int h, int dotsPerMeter)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    return img;
}

// Drops a PNG's pHYs chunk.
QByteArray withoutPhys(QByteArray png)
{
    const qsizetype at = png.indexOf("pHYs");
    // A PNG chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the cut starts
    // 4 bytes before the name and takes 21 bytes in all. Without the chunk the data comes back
    // unchanged.
    if (at >= 4)
        png.remove(at - 4, 4 + 4 + 9 + 4);
    return png;
}

} // namespace

TEST(PictureExtent, SizeFollowsTheStoredResolutionElse96Dpi)
{
    QByteArray jpegUnits0 = encode(picture(1000, 500, 10000), "JPEG");
    jpegUnits0[13] = 0;  // JFIF density units: none
    QByteArray bmpNoRes = encode(picture(1000, 500, 3780), "BMP");
    // Bytes 38 to 45 of a BMP hold the horizontal and vertical pixels per metre, 4 bytes each.
    for (int i = 38; i < 46; ++i)
        bmpNoRes[i] = 0;
    const QByteArray png254 = encode(picture(1000, 500, 10000), "PNG");
    const QByteArray truncated = png254.left(40);  // header only: no pixels, no pHYs

    // 1000 pixels at 10000 per metre are 0.1 m, so 10000 units; at 96 dpi they are 1000 / 96 *
    // 2540 = 26458.3, so 26458. At 3780 per metre, 500 pixels give 13227.51, which rounds up to
    // 13228.
    struct Case {
        const char* what;
        QByteArray bytes;
        int32_t w, h;
    } cases[] = {
        {"PNG with pHYs 10000 dpm", png254, 10000, 5000},
        {"PNG without pHYs", withoutPhys(png254), 26458, 13229},
        {"JPEG JFIF 254 dpi", encode(picture(1000, 500, 10000), "JPEG"), 10000, 5000},
        {"JPEG density units 0", jpegUnits0, 26458, 13229},
        {"BMP 3780 ppm (96.012 dpi)", encode(picture(1000, 500, 3780), "BMP"), 26455, 13228},
        {"BMP 0 ppm", bmpNoRes, 26458, 13229},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img;
        PictureExtent e;
        QString error;
        ASSERT_TRUE(LoadPictureData(c.bytes, img, e, &error)) << error.toStdString();
        EXPECT_EQ(img.size(), QSize(1000, 500));
        EXPECT_EQ(e.Width, c.w);
        EXPECT_EQ(e.Height, c.h);
    }

    double dx = 0, dy = 0;
    EXPECT_FALSE(StoredResolution(truncated, dx, dy));
    EXPECT_FALSE(StoredResolution(png254.left(png254.indexOf("pHYs") + 6), dx, dy));  // cut inside the chunk
    QImage img;
    PictureExtent e;
    EXPECT_FALSE(LoadPictureData(truncated, img, e));
    EXPECT_NEAR(HimetricToTwips(10000), 5669.29, 0.01);
}

TEST(PictureExtent, FilesThatAreNoPictureFailWithAReason)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("a.jpg");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some words, no picture");
    f.close();
    QImage img;
    PictureExtent e;
    QString error;
    EXPECT_FALSE(LoadPicture(text, img, e, &error));
    EXPECT_TRUE(error.contains("a.jpg"));
    EXPECT_FALSE(LoadPicture(dir.filePath("missing.bmp"), img, e, &error));
    EXPECT_TRUE(error.contains("not found"));
    // TIFF decodes in Qt but is no picture format of this load.
    EXPECT_FALSE(LoadPictureData(encode(picture(10, 10, 3780), "TIFF"), img, e, &error));

    const QString good = dir.filePath("b.png");
    ASSERT_TRUE(picture(1000, 500, 10000).save(good));
    ASSERT_TRUE(LoadPicture(good, img, e, &error));
    EXPECT_EQ(e.Width, 10000);
}
