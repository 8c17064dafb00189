/*
 * Puts pictures and text on the application's clipboard through Qt and reads them back through the
 * platform's own calls, which give an image, its extent on paper and an error text. Both tests use
 * the one shared clipboard, so they set their own content before asking and clear it at the end.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/sys/clipboard.h"

using namespace platform;

namespace {

QByteArray png(int w, int h, int dotsPerMeter)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

void offer(const QString& type, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

TEST(Clipboard, PictureOfAnotherProgramWithItsSizeOnPaper)
{
    // 1000 x 500 pixels at 10000 dots a metre measure 100 x 50 mm, hence the extent of 10000 x
    // 5000 hundredths of a millimetre.
    offer("image/png", png(1000, 500, 10000));
    ASSERT_TRUE(ClipboardHasPicture());
    QImage img;
    PictureExtent ext;
    QString error;
    ASSERT_TRUE(ClipboardPicture(img, ext, &error)) << error.toStdString();
    EXPECT_EQ(img.size(), QSize(1000, 500));
    EXPECT_EQ(ext.Width, 10000);
    EXPECT_EQ(ext.Height, 5000);

    ClipboardClear();
    EXPECT_FALSE(ClipboardHasPicture());
    EXPECT_FALSE(ClipboardPicture(img, ext, &error));
}

TEST(Clipboard, DamagedPictureOrTextOnlyGivesNoPicture)
{
    // The cut bytes are still offered as image/png, so a picture is reported present and the
    // failure shows when it is read.
    offer("image/png", png(40, 20, 10000).left(50));
    QImage img;
    PictureExtent ext;
    QString error;
    EXPECT_TRUE(ClipboardHasPicture());
    EXPECT_FALSE(ClipboardPicture(img, ext, &error));
    EXPECT_FALSE(error.isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("only words"));
    EXPECT_FALSE(ClipboardHasPicture());
    error.clear();
    EXPECT_FALSE(ClipboardPicture(img, ext, &error));
    EXPECT_TRUE(error.isEmpty());

    // Qt's own picture, without a stated resolution.
    QImage own(96, 48, QImage::Format_RGB32);
    own.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(own);
    ASSERT_TRUE(ClipboardPicture(img, ext, &error));
    // 96 pixels come out as 2540, one inch at 96 dots an inch.
    EXPECT_EQ(ext.Width, 2540);
    EXPECT_EQ(ext.Height, 1270);
    ClipboardClear();
}
