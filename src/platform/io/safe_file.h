#pragma once
// Replacing a file so that it is either the complete new content or the old
// file, byte for byte: the content goes to a temporary file in the target's
// folder; commit() checks every write, syncs and closes it and only then
// renames it over the target. Any failure (a write cut short by a full disk,
// a failed sync or close, a failed rename) drops the temporary file, leaves
// the target untouched and throws vb::RuntimeError with the run-time error
// number of the cause: 61 no space (also a file-size limit), 70 refused,
// 57 other device errors, 75/76 for a name that cannot be created.
//
// Writes are unbuffered: each reaches the file system when it is made, so
// none can fail unseen at the end. The first failure sticks: later writes
// and commit() fail with it. (Encoders such as QImageWriter write into
// memory first: their own error paths are not made for a failing device.)
#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <QByteArray>
#include <QString>

namespace platform {

class SafeFile final {
public:
    explicit SafeFile(const QString& path);
    ~SafeFile(); // without commit() the target stays as it was
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file. Throws vb::RuntimeError: 76 when the folder
    // does not exist, 75 when the target is a folder, 70 when the folder
    // refuses writing, 61 when it has no room for a new file, 75 otherwise.
    void create();

    // Writes all of it at the current position or throws.
    void writeAll(const char* data, qint64 size);
    void writeAll(const QByteArray& bytes) { writeAll(bytes.constData(), bytes.size()); }

    // Writes, syncs and closes the temporary file, then renames it over the
    // target. Throws on any failure; the target then stays as it was and no
    // temporary file is left.
    void commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    // The VB error number of the first failure, 0 while there was none.
    int errorNumber() const { return error_; }
    // The file that commit() replaces (a link is followed to its file).
    QString targetPath() const;

    // The position of the next write; past the end leaves a gap of zeros.
    bool seek(qint64 pos);
    qint64 pos() const { return pos_; }
    // The bytes written so far (up to the farthest write).
    qint64 size() const { return size_; }

    // Files that change together (a picture and the settings that place it):
    // each is written and synced, then all are renamed; when one fails, the
    // targets already replaced get their old files back and all temporary
    // files go. Throws the first failure.
    static void commitTogether(std::initializer_list<SafeFile*> files);
    // The same for a list made at run time; `failed`, when given, receives
    // the file whose failure stopped it.
    static void commitTogether(const std::vector<SafeFile*>& files, SafeFile** failed = nullptr);

private:
    void fail(int vbError);
    [[noreturn]] void raise();
    void finishWriting();   // sync and close: everything but the rename
    void dropTemporary();

    QString path_;          // as given
    QByteArray target_;     // encoded, links followed
    QByteArray temp_;       // encoded temporary name, empty when none
    int fd_ = -1;
    qint64 pos_ = 0;
    qint64 size_ = 0;
    int error_ = 0;
    bool committed_ = false;
};

// Writes a whole file through SafeFile. 0 when it was written, else the VB
// error number (the old file then stays as it was).
int WriteWholeFile(const QString& path, const QByteArray& bytes);

// For tests: while one lives, the writes of every SafeFile in the process
// fail with errnum once `budget` more bytes have been written (the write that
// crosses the budget writes up to it first), as a disk that fills up does.
// With Stage::Sync the writes pass and the sync fails instead, with
// Stage::Rename the rename.
class SafeFileFault {
public:
    enum class Stage { Write, Sync, Rename };
    explicit SafeFileFault(qint64 budget, int errnum = ENOSPC, Stage stage = Stage::Write);
    ~SafeFileFault();
    SafeFileFault(const SafeFileFault&) = delete;
    SafeFileFault& operator=(const SafeFileFault&) = delete;
    // Bytes the writes have taken of the budget so far.
    static qint64 written();
};

} // namespace platform
