#include "platform/sys/single_instance.h"

#include <memory>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef __linux__
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/io/folders.h"
#include "platform/vb/error.h"

namespace platform {

namespace {

const QString kAck = QStringLiteral("ack");

void appendU32(QByteArray& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

uint32_t readU32(const char* p)
{
    auto b = [p](int i) { return uint32_t(uint8_t(p[i])); };
    return b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
}

// Only a peer of our own user may talk to us; the socket's folder and mode
// already see to that, this is the second lock.
bool peerIsSameUser(QLocalSocket* socket)
{
#ifdef __linux__
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

// Waits for `done` while letting events through, up to the deadline.
template <typename Pred>
bool waitWithEvents(QLocalSocket& socket, const QDeadlineTimer& deadline, Pred done)
{
    while (!done()) {
        if (deadline.hasExpired() || socket.state() == QLocalSocket::UnconnectedState)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        socket.waitForReadyRead(10);
    }
    return true;
}

} // namespace

QByteArray EncodeLocalMessage(const LocalMessage& message)
{
    const QByteArray kind = message.kind.toUtf8();
    QByteArray out;
    out.reserve(8 + kind.size() + message.payload.size());
    appendU32(out, uint32_t(4 + kind.size() + message.payload.size()));
    appendU32(out, uint32_t(kind.size()));
    out += kind;
    out += message.payload;
    return out;
}

void LocalMessageDecoder::feed(const QByteArray& bytes)
{
    if (error_)
        return;
    buffer_ += bytes;
    if (buffer_.size() >= 4) {
        const uint32_t total = readU32(buffer_.constData());
        if (total < 4 || total > kMaxLocalMessageSize)
            error_ = true;
    }
}

bool LocalMessageDecoder::next(LocalMessage& out)
{
    if (error_ || buffer_.size() < 8)
        return false;
    const uint32_t total = readU32(buffer_.constData());
    if (total < 4 || total > kMaxLocalMessageSize) {
        error_ = true;
        return false;
    }
    if (buffer_.size() - 4 < qsizetype(total))
        return false;
    const uint32_t kindLen = readU32(buffer_.constData() + 4);
    if (kindLen > total - 4) {
        error_ = true;
        return false;
    }
    out.kind = QString::fromUtf8(buffer_.constData() + 8, qsizetype(kindLen));
    out.payload = buffer_.mid(8 + qsizetype(kindLen), qsizetype(total - 4 - kindLen));
    buffer_.remove(0, 4 + qsizetype(total));
    // The next frame's length may already be here: check it now.
    feed({});
    return true;
}

QString LocalServerPath(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    QString safe;
    for (QChar c : name)
        safe += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                                        || c == QLatin1Char('_')))
                    ? c : QLatin1Char('_');
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return privateTempFolder() + QLatin1Char('/') + safe + QStringLiteral(".sock");
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name)
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();  // removes the socket file
}

QString SingleInstance::serverPath() const
{
    try {
        return LocalServerPath(name_);
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    const QString path = serverPath();
    if (path.isEmpty()) {
        error_ = QStringLiteral("no private folder for the local socket");
        return false;
    }
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    if (server_->listen(path))
        return true;
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        // Left over from a crashed instance, unless somebody answers on it.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.abort();
            error_ = QStringLiteral("another instance is listening");
            return false;
        }
        QLocalServer::removeServer(path);
        if (server_->listen(path))
            return true;
    }
    error_ = server_->errorString();
    return false;
}

SingleInstance::StartResult SingleInstance::start(const LocalMessage& message)
{
    const QString path = serverPath();
    if (path.isEmpty()) {
        error_ = QStringLiteral("no private folder for the local socket");
        return StartResult::Failed;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (send(name_, message, 2000))
            return StartResult::Secondary;
        if (listen())
            return StartResult::Primary;
        // Lost a race with another starting instance: it listens now.
    }
    return StartResult::Failed;
}

bool SingleInstance::send(const QString& name, const LocalMessage& message, int timeoutMs, QString* errorString)
{
    auto fail = [errorString](const QString& why) {
        if (errorString)
            *errorString = why;
        return false;
    };
    QString path;
    try {
        path = LocalServerPath(name);
    } catch (const vb::RuntimeError& e) {
        return fail(e.description());
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(std::max(0, int(deadline.remainingTime()))))
        return fail(socket.errorString());
    socket.write(EncodeLocalMessage(message));
    socket.flush();
    LocalMessageDecoder decoder;
    bool acked = false;
    auto gotAck = [&] {
        decoder.feed(socket.readAll());
        LocalMessage reply;
        while (decoder.next(reply))
            if (reply.kind == kAck)
                acked = true;
        return acked || decoder.hasError();
    };
    waitWithEvents(socket, deadline, gotAck);
    socket.disconnectFromServer();
    if (!acked)
        return fail(QStringLiteral("no answer from %1").arg(path));
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto decoder = std::make_shared<LocalMessageDecoder>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, decoder] {
            decoder->feed(socket->readAll());
            LocalMessage m;
            while (decoder->next(m)) {
                socket->write(EncodeLocalMessage({kAck, {}}));
                socket->flush();
                emit messageReceived(m);
            }
            if (decoder->hasError()) {
                socket->abort();
                socket->deleteLater();
            }
        });
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
    }
}

} // namespace platform
