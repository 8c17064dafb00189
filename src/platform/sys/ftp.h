#pragma once
// Anonymous FTP downloads through libcurl: passive, binary, one CWD to the
// folder, MDTM and SIZE for a file's time and size. Every wait runs the
// event loop (curl's sockets and timers are watched by it), so windows keep
// painting and a cancel button acts while a transfer runs. One thread (the
// UI thread) only.
//
// curl still blocks briefly on a few replies it reads synchronously (the
// final "226" of a transfer, "QUIT"), each bounded by stallSeconds: a server
// must not live in the same thread.
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace platform {

enum class FtpError {
    None,
    HostNotFound,    // the host name does not resolve
    ConnectFailed,   // refused, timed out before the login, or the login refused
    NotFound,        // the folder or the file is not on the server
    Stalled,         // no byte arrived for stallSeconds
    Cancelled,       // cancel() or the progress callback stopped it
    Failed,          // anything else: a short transfer, a protocol error, the sink refused
};

struct FtpOptions {
    QString host;                 // a name or an address (no scheme, no path)
    int port = 21;
    QString user = QStringLiteral("anonymous");
    QString password;
    int connectTimeoutMs = 10000; // connecting and logging in
    int stallSeconds = 30;        // a transfer or a reply without a byte this long ends
};

struct FtpFileInfo {
    qint64 size = -1;             // -1 when the server does not tell (SIZE)
    QDateTime modified;           // UTC; invalid when the server does not tell (MDTM)
};

class FtpSession {
public:
    explicit FtpSession(const FtpOptions& options);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // Time and size of folder/name. The folder is taken from the login
    // folder unless it begins with '/'; an empty folder is the login folder.
    bool stat(const QString& folder, const QString& name, FtpFileInfo& info);

    // Fetches folder/name. `sink` takes each block as it arrives (false stops
    // the transfer: Failed); `progress` gets the bytes received so far after
    // each block (false stops it: Cancelled). A transfer shorter than the
    // size the server announced is Failed.
    using Sink = std::function<bool(const char* data, qint64 size)>;
    using Progress = std::function<bool(qint64 received)>;
    bool download(const QString& folder, const QString& name, const Sink& sink,
                  const Progress& progress = {});

    // Stops a running stat or download at once (from an event handler that
    // runs while it waits): it ends with Cancelled.
    void cancel();

    FtpError error() const { return error_; }
    QString errorString() const { return errorString_; }

    // The address of folder/name on host:port: each component
    // percent-encoded, an absolute folder kept absolute ("%2F"). Empty when
    // the host is not a plain name or address, the port is out of range or
    // the name is empty or holds a '/'.
    static QByteArray buildUrl(const QString& host, int port, const QString& folder, const QString& name);

private:
    struct Impl;
    bool run(bool bodyless, const QString& folder, const QString& name);
    std::unique_ptr<Impl> d;
    FtpError error_ = FtpError::None;
    QString errorString_;
};

// "host" or "host:port" ("[v6address]:port" for IPv6) into its parts; the
// port stays as given when there is none. False for an empty host or a port
// that is not 1..65535.
bool SplitHostPort(const QString& text, QString& host, int& port);

} // namespace platform
