#include "platform/sys/images.h"

#include <algorithm>
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "platform/io/safe_file.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

QByteArray formatName(ImageFormat f)
{
    switch (f) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Tiff: return "tiff";
    case ImageFormat::Png: return "png";
    case ImageFormat::Auto: break;
    }
    return {};
}

bool fail(QString* errorString, const QString& message)
{
    if (errorString)
        *errorString = message;
    return false;
}

} // namespace

ImageFormat ImageFormatFromName(const QString& path)
{
    const QString s = QFileInfo(path).suffix().toLower();
    if (s == QLatin1String("bmp") || s == QLatin1String("dib"))
        return ImageFormat::Bmp;
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("jpe"))
        return ImageFormat::Jpeg;
    if (s == QLatin1String("tif") || s == QLatin1String("tiff"))
        return ImageFormat::Tiff;
    if (s == QLatin1String("png"))
        return ImageFormat::Png;
    return ImageFormat::Auto;
}

int JpegQualityFromLeadFactor(int factor)
{
    const int f = std::clamp(factor, 2, 255);
    return int((int64_t(255 - f) * 100 + 126) / 253);
}

bool ImageFormatSupported(ImageFormat format)
{
    const QByteArray name = formatName(format);
    return !name.isEmpty() && QImageReader::supportedImageFormats().contains(name)
           && QImageWriter::supportedImageFormats().contains(name);
}

bool LoadImage(const QString& path, QImage& image, QString* errorString)
{
    return LoadImage(path, image, ImageLoadLimits{}, errorString);
}

bool LoadImage(const QString& path, QImage& image, const ImageLoadLimits& limits, QString* errorString)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return fail(errorString, QStringLiteral("%1: file not found").arg(path));
    if (!fi.isFile() || !fi.isReadable())
        return fail(errorString, QStringLiteral("%1: cannot be read").arg(path));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);  // a wrong suffix does not matter
    if (!limits.formats.isEmpty()) {
        const QByteArray found = reader.format().toLower();
        const bool allowed = std::any_of(limits.formats.begin(), limits.formats.end(),
                                         [&](ImageFormat f) { return !found.isEmpty() && formatName(f) == found; });
        if (!allowed)
            return fail(errorString, found.isEmpty()
                                         ? QStringLiteral("%1: not a picture").arg(path)
                                         : QStringLiteral("%1: %2 pictures are not accepted here")
                                               .arg(path, QString::fromLatin1(found)));
    }
    if (limits.maxPixels > 0) {
        // The header's size, before a byte of pixels is decoded.
        const QSize size = reader.size();
        if (!size.isValid())
            return fail(errorString, QStringLiteral("%1: the picture's size cannot be read").arg(path));
        if (qint64(size.width()) * size.height() > limits.maxPixels)
            return fail(errorString, QStringLiteral("%1: the picture is too large (%2 x %3)")
                                         .arg(path).arg(size.width()).arg(size.height()));
    }
    if (limits.scaleDivisor > 1) {
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(QSize(std::max(1, size.width() / limits.scaleDivisor),
                                       std::max(1, size.height() / limits.scaleDivisor)));
    }
    QImage loaded;
    if (!reader.read(&loaded) || loaded.isNull())
        return fail(errorString, QStringLiteral("%1: %2").arg(path, reader.errorString()));
    image = std::move(loaded);
    return true;
}

bool SaveImage(const QImage& image, const QString& path, ImageFormat format, int quality, QString* errorString,
               int* errorNumber)
{
    if (errorNumber)
        *errorNumber = vb::ErrInvalidCall;
    if (image.isNull())
        return fail(errorString, QStringLiteral("%1: no picture to save").arg(path));
    if (format == ImageFormat::Auto)
        format = ImageFormatFromName(path);
    if (format == ImageFormat::Auto)
        return fail(errorString, QStringLiteral("%1: unknown picture format").arg(path));
    if (!ImageFormatSupported(format))
        return fail(errorString, QStringLiteral("%1: the %2 format is not available (image plugins missing)")
                                     .arg(path, QString::fromLatin1(formatName(format))));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(format));
    if (format == ImageFormat::Jpeg && quality >= 0)
        writer.setQuality(std::clamp(quality, 0, 100));
    if (format == ImageFormat::Tiff)
        writer.setCompression(1);  // LZW
    // JPEG holds no alpha: flatten onto white rather than black.
    QImage out = image;
    if (format == ImageFormat::Jpeg && image.hasAlphaChannel()) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    // Encoded in memory: the file is written as a whole, every write checked.
    if (!writer.write(out))
        return fail(errorString, QStringLiteral("%1: %2").arg(path, writer.errorString()));
    const int error = WriteWholeFile(path, encoded);
    if (errorNumber)
        *errorNumber = error;
    if (error != 0)
        return fail(errorString, QStringLiteral("%1: %2").arg(path, vb::errorDescription(error)));
    return true;
}

} // namespace platform
