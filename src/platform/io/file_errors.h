#pragma once
// Internal to platform/io: how the file streams open their files and which
// VB run-time error each failure becomes.
#include <QFileDevice>
#include <QString>

namespace platform::io_detail {

// A file that could not be opened for reading: 53 when it does not exist,
// 70 when access is refused, else 75.
[[noreturn]] void throwOpenError(const QString& path, const QFileDevice& f);

// The run-time error of a failed write, sync or close (errno): 61 when the
// disk, the quota or the file-size limit has no room, 70 when writing is
// refused, else 57.
int writeErrorNumber(int err);
// A file that cannot be created (errno): 76 when its folder is missing, 70
// when the folder refuses writing, 61 when it has no room, else 75.
int createErrorNumber(int err);
// A failed rename over the target (errno): 70 refused, 61 no room, else 75.
int renameErrorNumber(int err);

} // namespace platform::io_detail
