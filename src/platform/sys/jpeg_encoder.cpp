#include "platform/sys/jpeg_encoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace platform {

namespace {

struct ErrorTrap {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// The library's default ends the process on an error: come back instead.
[[noreturn]] void onError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->back, 1);
}

void onWarning(j_common_ptr, int) {}

// Rows as the library reads them: 32-bit pixels in memory order B, G, R, X
// go in as they are (the library turns them into its colour space itself,
// with no copy of the picture); 24-bit ones are R, G, B.
J_COLOR_SPACE colourSpaceOf(QImage::Format f)
{
    switch (f) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    case QImage::Format_RGB888: return JCS_RGB;
    case QImage::Format_Grayscale8: return JCS_GRAYSCALE;
    default: return JCS_UNKNOWN;
    }
}

// Kept out of the function that calls setjmp: nothing with a destructor
// lives in that frame.
bool compress(const QImage& image, int quality, J_COLOR_SPACE space, unsigned char** out, unsigned long* size,
              char* message, std::size_t messageSize)
{
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = onError;
    trap.mgr.emit_message = onWarning;
    if (setjmp(trap.back)) {
        std::snprintf(message, messageSize, "%s", trap.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, size);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.in_color_space = space;
    info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_RGB ? 3 : 4;
    jpeg_set_defaults(&info);
    // The resolution in dots per inch, as the picture gives it.
    const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
    if (dpmX > 0 && dpmY > 0) {
        info.density_unit = 1;
        info.X_density = UINT16(std::lround(dpmX * 2.54 / 100));
        info.Y_density = UINT16(std::lround(dpmY * 2.54 / 100));
    }
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool JpegEncodable(const QImage& image)
{
    return !image.isNull() && colourSpaceOf(image.format()) != JCS_UNKNOWN && image.width() <= JPEG_MAX_DIMENSION &&
           image.height() <= JPEG_MAX_DIMENSION;
}

bool EncodeJpeg(const QImage& image, int quality, QByteArray& encoded, QString* errorString)
{
    if (!JpegEncodable(image)) {
        if (errorString)
            *errorString = QStringLiteral("no picture the JPEG writer takes");
        return false;
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(image, quality < 0 ? 75 : std::min(quality, 100), colourSpaceOf(image.format()), &out,
                             &size, message, sizeof message);
    if (ok)
        encoded = QByteArray(reinterpret_cast<const char*>(out), qsizetype(size));
    else if (errorString)
        *errorString = QString::fromLocal8Bit(message);
    std::free(out);
    return ok;
}

} // namespace platform
