#include "platform/io/file_errors.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/vb/error.h"

namespace platform::io_detail {

void throwOpenError(const QString& path, const QFileDevice& f)
{
    if (!QFileInfo(path).exists())
        throw vb::RuntimeError(vb::ErrFileNotFound);
    if (f.error() == QFileDevice::PermissionsError)
        throw vb::RuntimeError(vb::ErrPermissionDenied);
    throw vb::RuntimeError(vb::ErrPathFileAccess);
}

void throwWriteError(QFileDevice::FileError e)
{
    switch (e) {
    case QFileDevice::ResourceError: throw vb::RuntimeError(vb::ErrDiskFull);
    case QFileDevice::PermissionsError: throw vb::RuntimeError(vb::ErrPermissionDenied);
    default: throw vb::RuntimeError(vb::ErrDeviceIO);
    }
}

std::unique_ptr<QSaveFile> openSaveFile(const QString& path)
{
    QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw vb::RuntimeError(vb::ErrPathNotFound);
    if (info.isDir())
        throw vb::RuntimeError(vb::ErrPathFileAccess);
    auto f = std::make_unique<QSaveFile>(path);
    if (!f->open(QIODevice::WriteOnly)) {
        if (f->error() == QFileDevice::PermissionsError || !QFileInfo(info.absolutePath()).isWritable())
            throw vb::RuntimeError(vb::ErrPermissionDenied);
        throw vb::RuntimeError(vb::ErrPathFileAccess);
    }
    return f;
}

void discardSaveFile(QSaveFile& f)
{
    f.cancelWriting();
    f.commit(); // with writing cancelled this only removes the temporary file
}

} // namespace platform::io_detail
