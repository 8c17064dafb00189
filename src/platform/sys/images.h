#pragma once
// Loading and saving pictures (BMP, JPEG, TIFF, PNG) through QImage.
#include <cstdint>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace platform {

enum class ImageFormat { Auto, Bmp, Jpeg, Tiff, Png };

// Format from the name's suffix (.bmp/.dib, .jpg/.jpeg, .tif/.tiff, .png);
// Auto when unknown.
ImageFormat ImageFormatFromName(const QString& path);

// Loads a picture; the format is taken from the content. On failure returns
// false and a message naming the file and the reason (missing, unreadable,
// unknown or damaged format).
bool LoadImage(const QString& path, QImage& image, QString* errorString = nullptr);

// What a load from an untrusted name may decode: the formats allowed (by
// content; empty allows every format) and the most pixels a picture may
// have (0: no limit), checked on the header before anything is decoded.
// A scale divisor d > 1 decodes the picture at 1/d of its width and height
// (JPEG scales while decoding, other formats are smoothed after).
struct ImageLoadLimits {
    QList<ImageFormat> formats;
    qint64 maxPixels = 0;
    int scaleDivisor = 1;
};
bool LoadImage(const QString& path, QImage& image, const ImageLoadLimits& limits, QString* errorString = nullptr);

// Saves `image` in `format` (Auto: from the suffix). `quality` 0..100 for
// JPEG (-1: the writer's default, 75); TIFF is saved LZW-compressed, BMP and
// PNG losslessly whatever the quality. Written to a temporary name and
// renamed, so a failed save leaves an existing file as it was. False with a
// message on failure (null image, unknown format, folder not writable, disk
// full) and, for a failed write, the run-time error number (61 disk full,
// 70, 57, 75/76 when the file cannot be created; 5 for the other causes).
bool SaveImage(const QImage& image, const QString& path, ImageFormat format = ImageFormat::Auto,
               int quality = -1, QString* errorString = nullptr, int* errorNumber = nullptr);
// The bytes SaveImage would write, for a caller that writes them itself
// (with other files); `name` gives the format for Auto and the messages.
bool EncodeImage(const QImage& image, const QString& name, ImageFormat format, int quality, QByteArray& encoded,
                 QString* errorString = nullptr);

// The old imaging control took a JPEG "quality factor" from 2 (best) to 255
// (smallest file); this gives the matching 0..100 quality of QImageWriter:
// 2 -> 100, 50 -> 81, 255 -> 0 (out-of-range factors are clamped).
int JpegQualityFromLeadFactor(int factor);

// True when the Qt image plugins for `format` are present.
bool ImageFormatSupported(ImageFormat format);

// The size a picture means on paper, in HIMETRIC (0.01 mm).
struct PictureExtent {
    int32_t Width = 0, Height = 0;
};

// The resolution the picture data states itself: PNG pHYs in metres, JPEG
// JFIF density per inch or per centimetre, BMP pixels per metre. False when
// the data states none (or a format without one). Reads at most the first
// 64 KiB of `head`.
bool StoredResolution(const QByteArray& head, double& dpiX, double& dpiY);

// The picture's size at that resolution (run-time error 6 when it does not
// fit a Long).
PictureExtent PictureHimetric(const QImage& image, double dpiX, double dpiY);

// Decodes BMP, JPEG or PNG data (at most 100 million pixels) with its size
// on paper, at the stored resolution or else 96 dpi. False with a message
// when the data is no such picture or is damaged.
bool LoadPictureData(const QByteArray& bytes, QImage& image, PictureExtent& extent, QString* errorString = nullptr);
// The same from a file.
bool LoadPicture(const QString& path, QImage& image, PictureExtent& extent, QString* errorString = nullptr);

inline double HimetricToTwips(int32_t himetric) { return himetric * 1440.0 / 2540.0; }

} // namespace platform
