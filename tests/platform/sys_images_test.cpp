/*
 * These tests save pictures into a temporary folder, load them back and compare pixels, sizes or
 * error texts. Two helpers carry most of the comparisons: one draws a gradient picture, the other
 * reduces two pictures to their largest channel difference, which must be 0 for lossless formats
 * and stay under a limit for JPEG. The direct JPEG encoder is held to a stricter rule, byte
 * equality with Qt's own writer. Tests that touch the disk make their own QTemporaryDir, which
 * deletes its contents on destruction, so they share no files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QBuffer>
#include <QImageWriter>

#include "platform/sys/images.h"
#include "platform/sys/jpeg_encoder.h"

using namespace platform;

namespace {

// The factors keep each channel below 256: the last pixel (63, 47) gives red 252, green 235 and
// blue 220. Nothing wraps round, so the picture stays smooth and loses little in a JPEG, and the
// three different gradients make swapped channels show up as large differences.
QImage testPicture()
{
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    return img;
}

// Returns the worst absolute difference over red, green and blue; alpha is not compared. Pixels
// (10, 20, 30) and (12, 20, 25) give 5. The loops follow the size of `a`, so `b` must be at least
// as large, and an empty `a` gives 0.
int maxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

TEST(SysImages, LosslessFormatsRoundTrip)
{
    QTemporaryDir dir;
    const QImage img = testPicture();
    // The mixed-case TIF and its two spellings check that Auto picks the format from the extension
    // whatever its case.
    for (const char* name : {"plan.bmp", "plan.TIF", "plan.tiff", "plan.png"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(name);
        QString error;
        ASSERT_TRUE(SaveImage(img, path, ImageFormat::Auto, -1, &error)) << qPrintable(error);
        QImage back;
        ASSERT_TRUE(LoadImage(path, back, &error)) << qPrintable(error);
        // This has to stop the test on a mismatch, because the pixel comparison below reads both
        // pictures at the same coordinates.
        ASSERT_EQ(back.size(), img.size());
        EXPECT_EQ(maxChannelDifference(back, img), 0);
    }
    EXPECT_TRUE(ImageFormatSupported(ImageFormat::Tiff));  // image-format plugins installed
}

TEST(SysImages, JpegQualitySetting)
{
    QTemporaryDir dir;
    const QImage img = testPicture();
    // Quality 95 goes through the extension and quality 5 through an explicit format, so both ways
    // of choosing JPEG are covered. The picture is the same, so the file sizes compared below
    // differ through the quality alone.
    ASSERT_TRUE(SaveImage(img, dir.filePath("hi.jpg"), ImageFormat::Auto, 95));
    ASSERT_TRUE(SaveImage(img, dir.filePath("lo.jpg"), ImageFormat::Jpeg, 5));
    EXPECT_GT(QFileInfo(dir.filePath("hi.jpg")).size(), QFileInfo(dir.filePath("lo.jpg")).size());
    QImage hi, lo;
    ASSERT_TRUE(LoadImage(dir.filePath("hi.jpg"), hi));
    ASSERT_TRUE(LoadImage(dir.filePath("lo.jpg"), lo));
    EXPECT_LT(maxChannelDifference(hi, img), 16);
    EXPECT_GT(maxChannelDifference(lo, img), maxChannelDifference(hi, img));

    // The format comes from the content: a JPEG named .bmp still loads.
    QFile::copy(dir.filePath("hi.jpg"), dir.filePath("named.bmp"));
    QImage named;
    EXPECT_TRUE(LoadImage(dir.filePath("named.bmp"), named));

    // Transparent parts become white in a JPEG.
    QImage alpha(8, 8, QImage::Format_ARGB32);
    // Transparent pixels have colour channels of 0, so simply dropping the alpha would give black.
    // The check below asks for more than 240 instead of exactly 255 to leave room for JPEG loss.
    alpha.fill(Qt::transparent);
    ASSERT_TRUE(SaveImage(alpha, dir.filePath("alpha.jpg"), ImageFormat::Auto, 90));
    QImage flat;
    ASSERT_TRUE(LoadImage(dir.filePath("alpha.jpg"), flat));
    EXPECT_GT(qRed(flat.pixel(4, 4)), 240);
}

// The rows go to the library as they are stored: every layout must give the
// file Qt's own writer gives for the same picture (channel order, grey,
// padded 24-bit rows, the resolution in the header).
TEST(SysImages, JpegFromEveryRowLayoutMatchesTheReferenceWriter)
{
    // Rows of 111 bytes are stored as 112, so an encoder that ignores the stride would drift by a
    // byte per row. Neither 37 nor 23 is a multiple of 8, so the JPEG blocks at the right and
    // bottom edges are only partly filled.
    QImage odd(37, 23, QImage::Format_RGB32);   // 24-bit rows of 111 bytes get padding
    for (int y = 0; y < odd.height(); ++y)
        for (int x = 0; x < odd.width(); ++x)
            odd.setPixel(x, y, qRgb(x * 7, 255 - y * 9, (x * y) & 0xFF));
    // The two axes get different resolutions so that swapping them would change the header and
    // fail the byte comparison.
    odd.setDotsPerMeterX(3780);   // 96 dpi
    odd.setDotsPerMeterY(11811);  // 300 dpi
    const struct {
        const char* name;
        QImage picture;
        int quality;
    } cases[] = {
        {"rgb32", odd, 90},
        {"rgb888", odd.convertToFormat(QImage::Format_RGB888), 90},
        {"argb32 opaque", odd.convertToFormat(QImage::Format_ARGB32), 50},
        {"grey", odd.convertToFormat(QImage::Format_Grayscale8), 75},
        {"default quality", testPicture(), -1},
        {"lowest quality", testPicture(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(JpegEncodable(c.picture));
        QByteArray ours, reference;
        QString error;
        ASSERT_TRUE(EncodeJpeg(c.picture, c.quality, ours, &error)) << qPrintable(error);
        QBuffer buffer(&reference);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // The reference gets the same number as the encoder, including -1, so the two defaults
        // have to agree as well.
        writer.setQuality(c.quality);
        ASSERT_TRUE(writer.write(c.picture));
        EXPECT_EQ(ours, reference);
    }
    // Layouts it does not take go through the general writer.
    EXPECT_FALSE(JpegEncodable(QImage()));
    EXPECT_FALSE(JpegEncodable(odd.convertToFormat(QImage::Format_Indexed8)));
    QTemporaryDir dir;
    const QImage smooth = testPicture();
    // RGB16 keeps only 5 or 6 bits per channel, so the limit of 16 below covers that rounding in
    // addition to the JPEG loss.
    ASSERT_TRUE(SaveImage(smooth.convertToFormat(QImage::Format_RGB16), dir.filePath("16.jpg"), ImageFormat::Jpeg, 95));
    QImage back;
    ASSERT_TRUE(LoadImage(dir.filePath("16.jpg"), back));
    EXPECT_LT(maxChannelDifference(back.convertToFormat(QImage::Format_RGB32), smooth), 16);
}

TEST(SysImages, FailuresAreReportedAndLeaveFilesAlone)
{
    QTemporaryDir dir;
    QString error;
    QImage img;

    EXPECT_FALSE(LoadImage(dir.filePath("missing.bmp"), img, &error));
    EXPECT_TRUE(error.contains("missing.bmp"));
    EXPECT_TRUE(error.contains("not found"));

    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The text begins with the BMP signature "BM", so looking at the first two bytes is not enough
    // to refuse it.
    junk.write("BM this is not a bitmap at all");
    junk.close();
    // Cleared so that a non-empty text afterwards comes from this load and not from the missing
    // file above.
    error.clear();
    EXPECT_FALSE(LoadImage(junk.fileName(), img, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(LoadImage(dir.path(), img, &error));  // a folder

    // A cut TIFF does not crash the reader.
    ASSERT_TRUE(SaveImage(testPicture(), dir.filePath("whole.tif")));
    QFile whole(dir.filePath("whole.tif"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath("cut.tif"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 3));
    cut.close();
    // The result is deliberately not checked: a partial picture and a refusal are both accepted,
    // as long as the call returns.
    LoadImage(cut.fileName(), img, &error);

    // Saving: unknown format, no picture, missing folder.
    EXPECT_FALSE(SaveImage(testPicture(), dir.filePath("plan.xyz"), ImageFormat::Auto, -1, &error));
    EXPECT_TRUE(error.contains("unknown"));
    // The file holds the three bytes "old". A size of 3 after the refused save shows that it was
    // neither truncated nor replaced.
    QFile keep(dir.filePath("keep.bmp"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("old");
    keep.close();
    EXPECT_FALSE(SaveImage(QImage(), keep.fileName(), ImageFormat::Auto, -1, &error));
    EXPECT_EQ(QFileInfo(keep.fileName()).size(), 3);
    EXPECT_FALSE(SaveImage(testPicture(), dir.filePath("no/such/folder/a.bmp"), ImageFormat::Auto, -1, &error));
    EXPECT_FALSE(error.isEmpty());
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);  // junk, whole, cut, keep
}

TEST(SysImages, FormatFromName)
{
    EXPECT_EQ(ImageFormatFromName("a.BMP"), ImageFormat::Bmp);
    EXPECT_EQ(ImageFormatFromName("a.jpeg"), ImageFormat::Jpeg);
    EXPECT_EQ(ImageFormatFromName("a.JPG"), ImageFormat::Jpeg);
    // The only dot is in the folder name, so the extension must be looked for in the last part of
    // the path.
    EXPECT_EQ(ImageFormatFromName("dir.tif/a"), ImageFormat::Auto);
    EXPECT_EQ(ImageFormatFromName("a.tiff"), ImageFormat::Tiff);
    EXPECT_EQ(ImageFormatFromName("a"), ImageFormat::Auto);
}

TEST(SysImages, LeadQualityFactorMapping)
{
    // Each pair is a factor and the quality expected for it. They fit a straight line from 2
    // (quality 100) to 255 (quality 0): 50 gives (255 - 50) * 100 / 253 = 81.03, so 81. Factors
    // outside that range take the nearer end.
    const int cases[][2] = {{2, 100}, {50, 81}, {255, 0}, {0, 100}, {1000, 0}, {-5, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(JpegQualityFromLeadFactor(c[0]), c[1]) << c[0];
    EXPECT_GT(JpegQualityFromLeadFactor(10), JpegQualityFromLeadFactor(11));
}

// A load from an untrusted name takes only the formats it allows, by content,
// and refuses a picture whose header claims too many pixels before decoding.
TEST(SysImages, LoadLimitsCheckFormatByContentAndSizeByHeader)
{
    QTemporaryDir dir;
    const QImage img = testPicture();
    ASSERT_TRUE(SaveImage(img, dir.filePath("a.bmp"), ImageFormat::Bmp));
    ASSERT_TRUE(SaveImage(img, dir.filePath("b.jpg"), ImageFormat::Jpeg));
    ASSERT_TRUE(SaveImage(img, dir.filePath("png.png"), ImageFormat::Png));
    // A PNG under a BMP name is still a PNG.
    ASSERT_TRUE(QFile::copy(dir.filePath("png.png"), dir.filePath("c.bmp")));
    // Two formats are allowed, with at most 64 million pixels.
    const ImageLoadLimits limits{{ImageFormat::Bmp, ImageFormat::Jpeg}, 64LL * 1000 * 1000};

    QImage out;
    QString error;
    EXPECT_TRUE(LoadImage(dir.filePath("a.bmp"), out, limits, &error)) << qPrintable(error);
    EXPECT_EQ(out.size(), img.size());
    EXPECT_TRUE(LoadImage(dir.filePath("b.jpg"), out, limits, &error)) << qPrintable(error);
    // Emptied because the load before left a picture in it; only then does isNull() below show
    // that the refused load delivered nothing.
    out = QImage();
    EXPECT_FALSE(LoadImage(dir.filePath("c.bmp"), out, limits, &error));
    EXPECT_TRUE(out.isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("png"))) << qPrintable(error);
    EXPECT_TRUE(LoadImage(dir.filePath("c.bmp"), out, &error));   // no limits: any format

    // A BMP header of 10000 x 10000 pixels over 54 bytes: refused by its
    // header, never decoded (the pixels are not there anyway).
    QByteArray bmp(54, '\0');
    // Writes the lowest byte first, as BMP headers require: 10000 is 0x2710 and becomes the bytes
    // 10 27 00 00.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The fields are made consistent, with the file size, pixel offset, header size, width and
    // height as a real 24-bit picture would have them. Its 100 million pixels exceed the limit of
    // 64 million, so the size is the reason to refuse it.
    put32(2, 54 + 10000u * 10000u * 3);
    put32(10, 54);
    put32(14, 40);
    put32(18, 10000);
    put32(22, 10000);
    bmp[26] = 1;
    bmp[28] = 24;
    QFile f(dir.filePath("huge.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bmp);
    f.close();
    EXPECT_FALSE(LoadImage(dir.filePath("huge.bmp"), out, limits, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << qPrintable(error);
    EXPECT_FALSE(LoadImage(dir.filePath("missing.bmp"), out, limits, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("not found"))) << qPrintable(error);
}

TEST(SysImages, ScaleDivisorLoadsAQuarterSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(400, 200, QImage::Format_RGB32);
    // One flat colour survives any averaging during the reduction, so the centre pixel checked
    // below may differ only by JPEG loss, for which 6 is allowed.
    img.fill(qRgb(200, 60, 30));
    for (const char* name : {"pano.jpg", "pano.bmp"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(SaveImage(img, path));
        // Only the divisor is changed; the other limits keep their defaults. 400 x 200 divided by
        // 4 gives 100 x 50.
        ImageLoadLimits limits;
        limits.scaleDivisor = 4;
        QImage loaded;
        ASSERT_TRUE(LoadImage(path, loaded, limits)) << name;
        EXPECT_EQ(loaded.size(), QSize(100, 50)) << name;
        const QRgb p = loaded.pixel(50, 25);
        EXPECT_NEAR(qRed(p), 200, 6) << name;
        EXPECT_NEAR(qBlue(p), 30, 6) << name;
    }
}
