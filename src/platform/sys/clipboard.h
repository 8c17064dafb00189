#pragma once
// Pictures on the system clipboard. Other programs offer PNG, BMP or JPEG
// data (there are no metafiles here); the size on paper comes from the
// data's own resolution as for a picture file.
#include <QImage>
#include <QString>

#include "platform/sys/images.h"

namespace platform {

// The clipboard offers image/png, image/bmp or image/jpeg.
bool ClipboardHasPicture();
// The first offered of those formats, decoded; a clipboard holding only
// Qt's own picture is taken at 96 dpi. False (with a message when data was
// there but did not decode) otherwise.
bool ClipboardPicture(QImage& image, PictureExtent& extent, QString* errorString = nullptr);
void ClipboardClear();

} // namespace platform
