#pragma once
// JPEG writing straight from a picture's rows: 32-bit pictures go to the
// library without a 24-bit copy of every row (a printer-size save spends a
// tenth of its time on that otherwise).
#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

// Whether EncodeJpeg takes the picture: 32-bit, 24-bit RGB or 8-bit grey.
bool JpegEncodable(const QImage& image);

// The picture as a baseline JFIF file; quality 0-100 (below 0: 75). The
// picture's dots per metre become its dots per inch. False with a message
// when the library refuses it.
bool EncodeJpeg(const QImage& image, int quality, QByteArray& encoded, QString* errorString = nullptr);

} // namespace platform
