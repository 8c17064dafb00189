#pragma once
// Internal to platform/io: how the file streams open their files and which
// VB run-time error each failure becomes.
#include <memory>

#include <QFileDevice>
#include <QString>

class QSaveFile;

namespace platform::io_detail {

// A file that could not be opened for reading: 53 when it does not exist,
// 70 when access is refused, else 75.
[[noreturn]] void throwOpenError(const QString& path, const QFileDevice& f);

// A failed write or commit: 61 disk full, 70 permission denied, else 57.
[[noreturn]] void throwWriteError(QFileDevice::FileError e);

// Opens a file for writing under a temporary name that replaces the file on
// commit: 76 when its folder is missing, 70 when the folder refuses writing,
// 75 for a folder or any other failure.
std::unique_ptr<QSaveFile> openSaveFile(const QString& path);

// Drops what was written: the temporary file goes, the old file stays.
void discardSaveFile(QSaveFile& f);

} // namespace platform::io_detail
