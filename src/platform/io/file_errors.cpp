/*
 * Maps failed file operations to VB error numbers: a failed open is thrown here, while the errno
 * mappings return the number and leave raising it to the caller.
 */
#include "platform/io/file_errors.h"

#include <cerrno>

#include <QFileInfo>

#include "platform/vb/error.h"

namespace platform::io_detail {

void throwOpenError(const QString& path, const QFileDevice& f)
{
    // Tested first, so a missing file gives 53 whatever f.error() holds; exists() follows links,
    // so a dangling link counts as missing.
    if (!QFileInfo(path).exists())
        throw vb::RuntimeError(vb::ErrFileNotFound);
    if (f.error() == QFileDevice::PermissionsError)
        throw vb::RuntimeError(vb::ErrPermissionDenied);
    throw vb::RuntimeError(vb::ErrPathFileAccess);
}

namespace {

bool noRoom(int err)
{
    return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

bool refused(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

} // namespace

int writeErrorNumber(int err)
{
    if (noRoom(err))
        return vb::ErrDiskFull;
    if (refused(err))
        return vb::ErrPermissionDenied;
    return vb::ErrDeviceIO;
}

int createErrorNumber(int err)
{
    // ENOTDIR means a parent in the path is not a folder, so it also gives 76.
    if (err == ENOENT || err == ENOTDIR)
        return vb::ErrPathNotFound;
    if (refused(err))
        return vb::ErrPermissionDenied;
    if (noRoom(err))
        return vb::ErrDiskFull;
    return vb::ErrPathFileAccess;
}

int renameErrorNumber(int err)
{
    if (refused(err))
        return vb::ErrPermissionDenied;
    if (noRoom(err))
        return vb::ErrDiskFull;
    return vb::ErrPathFileAccess;
}

} // namespace platform::io_detail
