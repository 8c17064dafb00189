/*
 * Reads pictures from the clipboard by trying a fixed list of encoded formats in order; the first
 * one offered goes to LoadPictureData, and only when none is offered is Qt's own image used.
 */
#include "platform/sys/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

namespace {

const char* const kPictureTypes[] = {"image/png", "image/bmp", "image/jpeg"};

const QMimeData* clipboardData()
{
    // The data belongs to the clipboard: use it at once and do not delete it.
    QClipboard* clip = QGuiApplication::clipboard();
    return clip ? clip->mimeData() : nullptr;
}

} // namespace

bool ClipboardHasPicture()
{
    const QMimeData* data = clipboardData();
    if (!data)
        return false;
    for (const char* type : kPictureTypes)
        if (data->hasFormat(QLatin1String(type)))
            return true;
    return false;
}

bool ClipboardPicture(QImage& image, PictureExtent& extent, QString* errorString)
{
    const QMimeData* data = clipboardData();
    if (!data)
        return false;
    for (const char* type : kPictureTypes)
        if (data->hasFormat(QLatin1String(type)))
            return LoadPictureData(data->data(QLatin1String(type)), image, extent, errorString);
    if (data->hasFormat(QStringLiteral("application/x-qt-image"))) {
        const QImage img = qvariant_cast<QImage>(data->imageData());
        // Tested before image and extent are set, so a failed conversion leaves both as they were.
        if (img.isNull())
            return false;
        extent = PictureHimetric(img, 96, 96);
        image = img;
        return true;
    }
    return false;
}

void ClipboardClear()
{
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->clear();
}

} // namespace platform
