#pragma once
// One per-user local socket server: tells whether another instance runs,
// hands it messages (activate, a drawing to open, the estimate link) and
// receives them. The socket lives in the private per-user runtime folder and
// only the same user may connect.
#include <cstdint>
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace platform {

// A message: a kind ("activate", "open", ...) and a payload.
struct LocalMessage {
    QString kind;
    QByteArray payload;
};

// Framing: u32 LE total length, u32 LE kind length, kind (UTF-8), payload.
constexpr uint32_t kMaxLocalMessageSize = 16u * 1024u * 1024u;
QByteArray EncodeLocalMessage(const LocalMessage& message);

// Collects bytes from a stream and splits them into messages. A frame that
// announces more than kMaxLocalMessageSize or is malformed puts the decoder
// in an error state (the connection should then be dropped).
class LocalMessageDecoder {
public:
    void feed(const QByteArray& bytes);
    // Takes the next complete message; false when none is complete yet.
    bool next(LocalMessage& out);
    bool hasError() const { return error_; }

private:
    QByteArray buffer_;
    bool error_ = false;
};

// Full socket path for a server name (in the private runtime folder). Names
// are reduced to letters, digits, '.', '-' and '_' (others become '_'); a
// name that is already an absolute path is used as it is (tests).
QString LocalServerPath(const QString& name);
// The instance lock file of a server name: its socket path with ".lock" in
// place of ".sock" (an absolute name gets ".lock" appended).
QString LocalLockPath(const QString& name);

// Which process is the running instance is decided by an exclusive lock on
// "<name>.lock" beside the socket, held while the object lives (the system
// drops it when the process ends, crash included). Only the holder listens;
// the socket carries messages only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class StartResult {
        Primary,     // we hold the lock (and listen unless errorString() says why not)
        Secondary,   // another instance holds it; see delivered()
        Failed,      // no lock file could be had: nothing decided
    };
    // How long a second instance keeps trying to hand its message over: the
    // first may still be starting up and not yet serve its socket.
    static constexpr int kDefaultWaitMs = 5000;
    // The start-up check: takes the lock, or hands `message` to the
    // instance that holds it (retrying up to waitMs while it does not answer;
    // takes the lock after all when that instance ends meanwhile).
    StartResult start(const LocalMessage& message = {QStringLiteral("activate"), {}},
                      int waitMs = kDefaultWaitMs);
    // Takes the lock and listens; false when another instance holds the lock.
    bool listen();
    bool isListening() const;
    bool holdsLock() const { return lockFd_ >= 0; }
    // After start() gave Secondary: the other instance acknowledged the message.
    bool delivered() const { return delivered_; }
    QString serverPath() const;
    QString lockPath() const;
    QString errorString() const { return error_; }

    // Sends one message to the server `name` and waits for its
    // acknowledgement, letting events through (so a server in the same
    // thread still answers and takes the message up before this returns).
    static bool send(const QString& name, const LocalMessage& message,
                     int timeoutMs = 2000, QString* errorString = nullptr);

signals:
    // Queued: emitted from the event loop once the message is acknowledged
    // and the socket's own handler has returned, so a receiver may open a
    // box while its sender ends.
    void messageReceived(const platform::LocalMessage& message);

private:
    enum class Lock { Taken, HeldElsewhere, Error };
    Lock takeLock();
    bool listenLocked();
    void onNewConnection();

    QString name_;
    QString error_;
    QLocalServer* server_ = nullptr;
    int lockFd_ = -1;
    bool delivered_ = false;
};

} // namespace platform
