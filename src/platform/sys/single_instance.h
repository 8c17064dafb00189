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

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class StartResult {
        Primary,     // no other instance: we now listen
        Secondary,   // another instance answered; the message was sent to it
        Failed,      // could neither listen nor reach another instance
    };
    // The start-up check: sends `message` to a running instance, else
    // becomes the listening instance (clearing a stale socket first).
    StartResult start(const LocalMessage& message = {QStringLiteral("activate"), {}});
    bool listen();
    bool isListening() const;
    QString serverPath() const;
    QString errorString() const { return error_; }

    // Sends one message to the server `name` and waits for its
    // acknowledgement, letting events through (so a server in the same
    // thread still answers).
    static bool send(const QString& name, const LocalMessage& message,
                     int timeoutMs = 2000, QString* errorString = nullptr);

signals:
    void messageReceived(const platform::LocalMessage& message);

private:
    void onNewConnection();

    QString name_;
    QString error_;
    QLocalServer* server_ = nullptr;
};

} // namespace platform
