/*
 * Loads and saves pictures through Qt's image readers and writers. LoadPicture and LoadPictureData
 * share decodePicture, which accepts BMP, JPEG and PNG and also derives the physical size from the
 * resolution stored in the bytes. LoadImage takes its limits from the caller and gives pixels
 * only. SaveImage has EncodeImage build the complete file in memory before anything goes to disk.
 * Failures return false with a message, and a loader hands over its picture only once it has been
 * decoded in full.
 */
#include "platform/sys/images.h"

#include <algorithm>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "platform/io/safe_file.h"
#include "platform/sys/jpeg_encoder.h"
#include "platform/vb/numeric.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

// These are the names Qt's readers report and its writers accept, so they can be compared with
// reader.format() directly. Auto gives an empty name, which matches no format.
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

// Lets callers write "return fail(...)"; errorString may be null when no message is wanted.
bool fail(QString* errorString, const QString& message)
{
    if (errorString)
        *errorString = message;
    return false;
}

// The bytes go through uint8_t because char may be signed, and 0xFF would then spread ones over
// the higher bits. Callers check that the bytes exist.
uint32_t be32(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}
uint16_t be16(const QByteArray& b, qsizetype at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }
int32_t le32(const QByteArray& b, qsizetype at)
{
    return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
                   uint32_t(uint8_t(b[at + 3])) << 24);
}

// Walks the chunks, each made of a 4-byte length, a 4-byte type, the data and a 4-byte checksum;
// hence the step of 12 plus the length.
bool pngResolution(const QByteArray& b, double& dpiX, double& dpiY)
{
    qsizetype at = 8;   // after the signature
    while (at + 8 <= b.size()) {
        const uint32_t length = be32(b, at);
        const QByteArray type = b.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return false;   // pHYs comes before the pixels
        if (type == "pHYs") {
            // The chunk holds two 4-byte densities and a unit byte, 9 bytes in all.
            if (length < 9 || at + 8 + 9 > b.size())
                return false;
            const uint32_t x = be32(b, at + 8), y = be32(b, at + 12);
            // Unit 1 is pixels per metre. Any other unit gives only the shape of a pixel, from
            // which no dpi can be had.
            if (uint8_t(b[at + 16]) != 1 || x == 0 || y == 0)
                return false;
            // An inch is 0.0254 m: 3780 pixels per metre give 96.012 dpi.
            dpiX = x * 0.0254;
            dpiY = y * 0.0254;
            return true;
        }
        // A length larger than the data cannot be real; stopping here also keeps the addition
        // below within range.
        if (length > uint32_t(b.size()))
            return false;
        at += 12 + qsizetype(length);
    }
    return false;
}

// Walks the marker segments up to the scan data or the end marker. Only a JFIF header is used; a
// file that has its resolution elsewhere, as in EXIF, yields false.
bool jpegResolution(const QByteArray& b, double& dpiX, double& dpiY)
{
    qsizetype at = 2;   // after SOI
    while (at + 4 <= b.size() && uint8_t(b[at]) == 0xFF) {
        const uint8_t marker = uint8_t(b[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            return false;
        const uint16_t length = be16(b, at + 2);
        if (length < 2)
            return false;
        // 14 is the length up to and including both densities: 2 for the length itself, 5 for the
        // identifier, 2 for the version, 1 for the unit and 4 for the densities.
        if (marker == 0xE0 && length >= 14 && at + 4 + 12 <= b.size() && b.mid(at + 4, 5) == QByteArray("JFIF\0", 5)) {
            const uint8_t units = uint8_t(b[at + 11]);
            const uint16_t x = be16(b, at + 12), y = be16(b, at + 14);
            if ((units != 1 && units != 2) || x == 0 || y == 0)
                return false;
            // Unit 2 is dots per centimetre: 38 of them are 96.52 dpi.
            const double k = units == 2 ? 2.54 : 1.0;
            dpiX = x * k;
            dpiY = y * k;
            return true;
        }
        // The length counts its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return false;
}

bool bmpResolution(const QByteArray& b, double& dpiX, double& dpiY)
{
    // BITMAPFILEHEADER (14) then a BITMAPINFOHEADER or later (40 bytes or more).
    if (b.size() < 14 + 40 || le32(b, 14) < 40)
        return false;
    // Pixels per metre as signed numbers. Many files hold 0 here, which counts as no resolution.
    const int32_t x = le32(b, 14 + 24), y = le32(b, 14 + 28);
    if (x <= 0 || y <= 0)
        return false;
    dpiX = x * 0.0254;
    dpiY = y * 0.0254;
    return true;
}

// Format and size are checked from the header before decoding, so an unwanted or huge picture
// costs no pixel memory. name serves only for the messages.
bool decodePicture(const QByteArray& bytes, const QString& name, QImage& image, PictureExtent& extent,
                   QString* errorString)
{
    static const QList<ImageFormat> allowedFormats{ImageFormat::Bmp, ImageFormat::Jpeg, ImageFormat::Png};
    constexpr qint64 maxPixels = 100'000'000;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray found = reader.format().toLower();
    const bool allowed = std::any_of(allowedFormats.begin(), allowedFormats.end(),
                                     [&](ImageFormat f) { return !found.isEmpty() && formatName(f) == found; });
    if (!allowed)
        return fail(errorString, found.isEmpty() ? QStringLiteral("%1: not a picture").arg(name)
                                                 : QStringLiteral("%1: %2 pictures are not accepted here")
                                                       .arg(name, QString::fromLatin1(found)));
    const QSize size = reader.size();
    if (!size.isValid())
        return fail(errorString, QStringLiteral("%1: the picture's size cannot be read").arg(name));
    // Widened before multiplying: 65536 x 65536 would overflow an int. A picture of exactly 100
    // million pixels still passes.
    if (qint64(size.width()) * size.height() > maxPixels)
        return fail(errorString, QStringLiteral("%1: the picture is too large (%2 x %3)")
                                     .arg(name).arg(size.width()).arg(size.height()));
    QImage loaded;
    if (!reader.read(&loaded) || loaded.isNull())
        return fail(errorString, QStringLiteral("%1: %2").arg(name, reader.errorString()));
    // Without a usable stored resolution the picture is taken at 96 dpi.
    double dpiX = 96, dpiY = 96;
    if (!StoredResolution(bytes, dpiX, dpiY))
        dpiX = dpiY = 96;
    // A very low stored resolution can push the extent past 32 bits: 30000 pixels at 0.0254 dpi
    // make 3,000,000,000. The error raised for that becomes an ordinary failure.
    try {
        extent = PictureHimetric(loaded, dpiX, dpiY);
    } catch (const vb::RuntimeError&) {
        return fail(errorString, QStringLiteral("%1: the picture is too large (%2 x %3)")
                                     .arg(name).arg(loaded.width()).arg(loaded.height()));
    }
    image = std::move(loaded);
    return true;
}

} // namespace

// Chooses the parser by the leading bytes, whatever the file is called. dpiX and dpiY change only
// on success, so a caller's defaults survive a false return.
bool StoredResolution(const QByteArray& data, double& dpiX, double& dpiY)
{
    // Only the first 64 KB are searched; a resolution stored further in is not found.
    const QByteArray head = data.left(64 * 1024);
    double x = 0, y = 0;
    bool ok = false;
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        ok = pngResolution(head, x, y);
    else if (head.startsWith("\xFF\xD8"))
        ok = jpegResolution(head, x, y);
    else if (head.startsWith("BM"))
        ok = bmpResolution(head, x, y);
    if (ok) {
        dpiX = x;
        dpiY = y;
    }
    return ok;
}

// Hundredths of a millimetre, 2540 to the inch: 640 pixels at 96 dpi give 16933. Neither
// resolution may be zero.
PictureExtent PictureHimetric(const QImage& image, double dpiX, double dpiY)
{
    return {vb::CLng(image.width() * 2540.0 / dpiX), vb::CLng(image.height() * 2540.0 / dpiY)};
}

bool LoadPictureData(const QByteArray& bytes, QImage& image, PictureExtent& extent, QString* errorString)
{
    return decodePicture(bytes, QStringLiteral("picture"), image, extent, errorString);
}

bool LoadPicture(const QString& path, QImage& image, PictureExtent& extent, QString* errorString)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return fail(errorString, QStringLiteral("%1: file not found").arg(path));
    QFile file(path);
    // The isFile test keeps out folders, which exist but hold no bytes to read.
    if (!fi.isFile() || !file.open(QIODevice::ReadOnly))
        return fail(errorString, QStringLiteral("%1: cannot be read").arg(path));
    const QByteArray bytes = file.readAll();
    return decodePicture(bytes, path, image, extent, errorString);
}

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

// Maps 2..255 onto quality 100..0, so a larger factor means a poorer picture. Adding 126, half of
// 253, rounds to the nearest: factor 20 gives 23626 / 253 = 93. Factors outside the range are
// clamped first.
int JpegQualityFromLeadFactor(int factor)
{
    const int f = std::clamp(factor, 2, 255);
    return int((int64_t(255 - f) * 100 + 126) / 253);
}

// Asks for both reading and writing, so a format with only one of the two counts as unsupported.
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
    // An empty list accepts whatever Qt can read.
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
    // The reader scales while loading, so the full picture need not be handed over first. Each
    // side stays at least 1: with divisor 4, 1003 x 3 becomes 250 x 1. The pixel limit above is
    // applied to the unscaled size.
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

bool EncodeImage(const QImage& image, const QString& name, ImageFormat format, int quality, QByteArray& encoded,
                 QString* errorString)
{
    // Cleared before the checks, so a refused request does not leave an earlier result behind.
    encoded.clear();
    if (image.isNull())
        return fail(errorString, QStringLiteral("%1: no picture to save").arg(name));
    if (format == ImageFormat::Auto)
        format = ImageFormatFromName(name);
    if (format == ImageFormat::Auto)
        return fail(errorString, QStringLiteral("%1: unknown picture format").arg(name));
    if (!ImageFormatSupported(format))
        return fail(errorString, QStringLiteral("%1: the %2 format is not available (image plugins missing)")
                                     .arg(name, QString::fromLatin1(formatName(format))));
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, formatName(format));
    // A negative quality means the encoder's default.
    if (format == ImageFormat::Jpeg && quality >= 0)
        writer.setQuality(std::clamp(quality, 0, 100));
    if (format == ImageFormat::Tiff)
        writer.setCompression(1);  // LZW
    // JPEG holds no alpha: flatten onto white rather than black.
    QImage out = image;
    if (format == ImageFormat::Jpeg && image.hasAlphaChannel()) {
        out = QImage(image.size(), QImage::Format_RGB32);
        out.fill(Qt::white);
        // The painter's scope ends with this block, so it has let go of the picture before
        // encoding begins.
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    // Pictures JpegEncodable accepts go to EncodeJpeg, others to Qt's writer. The test looks at
    // the flattened copy, so alpha has already been dealt with; -1 passes on that no quality was
    // given.
    if (format == ImageFormat::Jpeg && JpegEncodable(out)) {
        QString why;
        if (!EncodeJpeg(out, quality >= 0 ? std::clamp(quality, 0, 100) : -1, encoded, &why))
            return fail(errorString, QStringLiteral("%1: %2").arg(name, why));
    } else if (!writer.write(out)) {
        return fail(errorString, QStringLiteral("%1: %2").arg(name, writer.errorString()));
    }
    return true;
}

bool SaveImage(const QImage& image, const QString& path, ImageFormat format, int quality, QString* errorString,
               int* errorNumber)
{
    // Set in advance for the case that encoding fails; once writing is tried, its own result
    // replaces it, with 0 for success.
    if (errorNumber)
        *errorNumber = vb::ErrInvalidCall;
    // Encoded in memory: the file is written as a whole, every write checked.
    QByteArray encoded;
    if (!EncodeImage(image, path, format, quality, encoded, errorString))
        return false;
    const int error = WriteWholeFile(path, encoded);
    if (errorNumber)
        *errorNumber = error;
    if (error != 0)
        return fail(errorString, QStringLiteral("%1: %2").arg(path, vb::errorDescription(error)));
    return true;
}

} // namespace platform
