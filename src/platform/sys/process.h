#pragma once
// Starting other programs: always with an argument list, never through a
// shell, so names with spaces or quotes reach the program as they are.
#include <cstdint>
#include <memory>
#include <QString>
#include <QStringList>

class QProcess;

namespace platform {

// Exit code reported while a process is still running.
constexpr int32_t STILL_ACTIVE = 259;

class Process {
public:
    Process();
    ~Process();  // kills a process still running unless detach() was called
    // Output of the child goes to our own stdout/stderr, as a console
    // program started from a window would write it nowhere we read.
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `program` (a path, or a name looked up in PATH). False with
    // errorString() when it cannot be started.
    bool start(const QString& program, const QStringList& args,
               const QString& workingDir = QString());
    bool isRunning() const;
    int64_t pid() const;
    // STILL_ACTIVE while running; the exit code once finished; -1 when it
    // crashed or never started.
    int32_t exitCode() const;
    // Waits with the event loop running (the window keeps painting).
    // timeoutMs < 0 waits without limit. True when the process has finished.
    bool waitForFinished(int timeoutMs = -1);
    void kill();
    // Leaves the process running when this object goes away; the object
    // then no longer follows it (isRunning false, exitCode -1).
    void detach();
    QString errorString() const;

private:
    std::unique_ptr<QProcess> proc_;
    QString error_;
    bool detached_ = false;
};

// Runs a program and waits for it with the event loop running. Returns its
// exit code, or -1 when it cannot be started or crashed (see errorString).
int32_t RunAndWait(const QString& program, const QStringList& args,
                   const QString& workingDir = QString(), int timeoutMs = -1,
                   QString* errorString = nullptr);

// Starts a program that outlives us; returns its pid, or 0 on failure.
int64_t StartDetached(const QString& program, const QStringList& args,
                      const QString& workingDir = QString());

// Full path of an executable `name` found in PATH (or `name` itself when it
// holds a '/' and is executable); empty when not found.
QString FindInPath(const QString& name);

// The program that opens documents like `documentPath` (FindExecutable):
// looks the MIME type up with xdg-mime and the desktop entry's Exec program
// in PATH. Empty when there is none or xdg-mime is missing.
QString FindExecutableForDocument(const QString& documentPath);

// Opens a file, folder or web address with the desktop's program
// (xdg-open). Only existing local files/folders and http/https addresses are
// accepted. Returns false (with the reason) when refused or when xdg-open
// cannot be started.
bool OpenWithDesktop(const QString& fileOrUrl, QString* errorString = nullptr);

} // namespace platform
