#include "platform/sys/single_instance.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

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
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

QString errnoText(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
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

QString LocalLockPath(const QString& name)
{
    QString path = LocalServerPath(name);
    if (path.endsWith(QLatin1String(".sock")))
        path.chop(5);
    return path + QStringLiteral(".lock");
}

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), name_(name)
{
}

SingleInstance::~SingleInstance()
{
    // The socket goes while the lock is still ours, so it can never take a
    // later instance's socket with it.
    if (server_)
        server_->close();  // removes the socket file
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::serverPath() const
{
    try {
        return LocalServerPath(name_);
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

QString SingleInstance::lockPath() const
{
    try {
        return LocalLockPath(name_);
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

SingleInstance::Lock SingleInstance::takeLock()
{
    if (lockFd_ >= 0)
        return Lock::Taken;
    const QString path = lockPath();
    if (path.isEmpty()) {
        error_ = QStringLiteral("no private folder for the instance lock");
        return Lock::Error;
    }
    // The file stays in place for good: removing it would let a process that
    // opened it before the removal and one that opens it after both lock.
    // Close-on-exec, so programs we start do not keep holding it after we end.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("%1: %2").arg(path, errnoText(errno));
        return Lock::Error;
    }
    int r;
    do
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) {
            error_ = QStringLiteral("another instance is running");
            return Lock::HeldElsewhere;
        }
        error_ = QStringLiteral("%1: %2").arg(path, errnoText(e));
        return Lock::Error;
    }
    lockFd_ = fd;
    return Lock::Taken;
}

bool SingleInstance::listenLocked()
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
    // We hold the lock: whatever lies at the path was left by an instance
    // that has ended.
    QLocalServer::removeServer(path);
    if (server_->listen(path))
        return true;
    error_ = server_->errorString();
    return false;
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (takeLock() != Lock::Taken)
        return false;
    return listenLocked();
}

SingleInstance::StartResult SingleInstance::start(const LocalMessage& message, int waitMs)
{
    delivered_ = false;
    const QDeadlineTimer deadline(std::max(0, waitMs));
    for (;;) {
        switch (takeLock()) {
        case Lock::Taken:
            // Primary even when the socket fails: the lock alone keeps others out.
            listenLocked();
            return StartResult::Primary;
        case Lock::Error:
            return StartResult::Failed;
        case Lock::HeldElsewhere:
            break;
        }
        // The holder may not listen yet, or be busy: try again until the
        // deadline. A message written but not yet acknowledged stays queued
        // on its socket and is read when the holder serves events again.
        QString why;
        if (send(name_, message, std::max(1, int(deadline.remainingTime())), &why)) {
            delivered_ = true;
            return StartResult::Secondary;
        }
        if (deadline.hasExpired()) {
            error_ = QStringLiteral("another instance is running and did not answer (%1)").arg(why);
            return StartResult::Secondary;
        }
        QThread::msleep(50);
    }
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
    // A server in this thread acknowledged before handing the message on
    // (queued): it is taken up before this returns, as in another process
    // it would be by now.
    QCoreApplication::processEvents();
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
                // Handed on once this handler has returned: a receiver may
                // answer with a box whose loop sees the sender end, and the
                // socket's deletion then must not happen under its own signal.
                QMetaObject::invokeMethod(
                    this, [this, m] { emit messageReceived(m); }, Qt::QueuedConnection);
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
