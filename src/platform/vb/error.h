#pragma once
// Run-time errors with the numbers the original runtime reported, so that a
// procedure that "jumps to its handler" can catch them in one place and
// callers can tell the causes apart (e.g. 53 file not found, 32755 cancel).
#include <stdexcept>
#include <QString>

namespace vb {

enum ErrorNumber : int {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrOutOfMemory = 7,
    ErrSubscript = 9,
    ErrArrayFixed = 10,
    ErrDivisionByZero = 11,
    ErrTypeMismatch = 13,
    ErrBadFileNameOrNumber = 52,
    ErrFileNotFound = 53,
    ErrBadFileMode = 54,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIO = 57,
    ErrDeviceUnavailable = 68,
    ErrFileExists = 58,
    ErrBadRecordLength = 59,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrBadRecordNumber = 63,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrCancel = 32755,
};

// The description of an error number, in Japanese as the system shows it.
QString errorDescription(int number);
// True for the errors of the file system (a missing file or folder, refused
// access, a full disk, ...), as opposed to errors in what a file holds.
bool isFileError(int number);

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int number);
    RuntimeError(int number, const QString& description);

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }

private:
    int number_;
    QString description_;
};

} // namespace vb
