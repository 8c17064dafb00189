/*
 * Plays the server side of an FTP download from a fixed Script, so a test can see how its client
 * copes with good and broken transfers. Building a Responder starts the thread and waits until the
 * port is open; each accepted connection then gets a Control, which answers command by command and
 * keeps its own folder and transfer state. A download needs EPSV or PASV before RETR, and the
 * bytes go out once both the RETR and the data connection have come. The script stays unchanged
 * after the start, so only the command list, shared with the test's thread, is locked.
 */
#pragma once
// A scripted FTP server on 127.0.0.1 for tests: it serves one file in one
// folder and can hang up early, stall or refuse the login. It runs in a
// thread of its own, as curl reads some replies without returning to the
// event loop. Every command it receives is recorded.
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testftp {

// Taken by value when the Responder is built, so fill in the fields first: later changes to the
// caller's Script have no effect.
struct Script {
    enum class Send {
        All,      // the whole file, then "226"
        Short,    // all but the last bytes, then "226"
        Stall,    // half of it, then nothing more
        Nothing,  // hangs up the data connection at once, then "226"
    };
    bool refuseLogin = false;
    QString folder = QStringLiteral("/pub/orva"); // where the file lies ("/orva" for a relative "orva")
    QString name = QStringLiteral("Update3.EXE");
    bool exists = true;
    QByteArray content;
    QByteArray signature;   // served as name + ".sig" when not empty
    QDateTime modified = QDateTime(QDate(2020, 5, 1), QTime(12, 0), Qt::UTC);
    Send send = Send::All;
};

class Responder : public QThread {
public:
    explicit Responder(Script script) : script_(std::move(script))
    {
        start();
        // Blocks until run() has stored the port, so port() is valid as soon as the constructor
        // returns.
        ready_.acquire();
    }
    // Waits for run() to return, so the server thread no longer uses the members when they are
    // destroyed.
    ~Responder() override
    {
        quit();
        wait();
    }

    quint16 port() const { return port_; }
    QStringList commands() const
    {
        QMutexLocker lock(&mutex_);
        return commands_;
    }
    // The commands with this verb, arguments only ("CWD" gives {"/pub/orva"}).
    QStringList arguments(const QString& verb) const
    {
        // A command sent without an argument adds an empty string, so the list's size still counts
        // how often the verb came.
        QStringList out;
        for (const QString& c : commands())
            if (c.section(u' ', 0, 0).compare(verb, Qt::CaseInsensitive) == 0)
                out << c.section(u' ', 1);
        return out;
    }

protected:
    void run() override
    {
        // Made here and not as a member, so that the server and its sockets belong to this thread.
        // Leaving run() destroys it together with the accepted sockets, its children, and their
        // Controls.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                new Control(s, this);
        });
        ready_.release();
        exec();
    }

private:
    // One control connection and its data connections.
    class Control : public QObject {
    public:
        // The socket is the parent, so a Control lives exactly as long as its control connection's
        // socket object.
        Control(QTcpSocket* socket, Responder* owner) : QObject(socket), ctl_(socket), owner_(owner)
        {
            QObject::connect(ctl_, &QTcpSocket::readyRead, this, [this] { readCommands(); });
            reply("220 test server ready");
        }

    private:
        void reply(const QByteArray& line) { ctl_->write(line + "\r\n"); }

        // Makes a path absolute so that paths can be compared as text: in folder "/", "pub/orva/"
        // becomes "//pub/orva/", then "/pub/orva". The root keeps its slash.
        QString resolve(const QString& path) const
        {
            QString p = path.startsWith(u'/') ? path : cwd_ + u'/' + path;
            while (p.contains(QStringLiteral("//")))
                p.replace(QStringLiteral("//"), QStringLiteral("/"));
            if (p.size() > 1 && p.endsWith(u'/'))
                p.chop(1);
            return p;
        }

        bool fileHere(const QString& name) const
        {
            const Script& s = owner_->script_;
            return s.exists && resolve(name) == resolve(s.folder + u'/' + s.name);
        }
        bool signatureHere(const QString& name) const
        {
            const Script& s = owner_->script_;
            return s.exists && !s.signature.isEmpty() && resolve(name) == resolve(s.folder + u'/' + s.name + ".sig");
        }

        void readCommands()
        {
            // One readyRead may bring several commands or part of one; an unfinished line stays
            // buffered until its end arrives.
            while (ctl_->canReadLine()) {
                const QString line = QString::fromUtf8(ctl_->readLine()).trimmed();
                {
                    // Recorded before it is answered, so a client that has seen the reply finds
                    // its command in commands().
                    QMutexLocker lock(&owner_->mutex_);
                    owner_->commands_ << line;
                }
                const QString verb = line.section(u' ', 0, 0).toUpper();
                const QString arg = line.section(u' ', 1);
                command(verb, arg);
            }
        }

        void command(const QString& verb, const QString& arg)
        {
            const Script& s = owner_->script_;
            if (verb == u"USER") {
                reply("331 password please");
            } else if (verb == u"PASS") {
                reply(s.refuseLogin ? "530 login incorrect" : "230 logged in");
            } else if (verb == u"PWD") {
                reply("257 \"/\" is the current folder");
            } else if (verb == u"CWD") {
                const QString to = resolve(arg);
                // Only the script's folder itself is accepted: with "/pub/orva", a client going
                // down one level at a time is refused at "/pub".
                if (to == resolve(s.folder)) {
                    cwd_ = to;
                    reply("250 folder changed");
                } else {
                    reply("550 no such folder");
                }
            } else if (verb == u"TYPE") {
                reply("200 type set");
            } else if (verb == u"MDTM") {
                if (fileHere(arg))
                    reply("213 " + s.modified.toUTC().toString(QStringLiteral("yyyyMMddhhmmss")).toLatin1());
                else
                    reply("550 no such file");
            } else if (verb == u"SIZE") {
                if (fileHere(arg))
                    reply("213 " + QByteArray::number(s.content.size()));
                else if (signatureHere(arg))
                    reply("213 " + QByteArray::number(s.signature.size()));
                else
                    reply("550 no such file");
            } else if (verb == u"REST") {
                reply("350 restarting at " + arg.toLatin1());
            } else if (verb == u"EPSV" || verb == u"PASV") {
                openData(verb == u"EPSV");
            } else if (verb == u"RETR") {
                signatureWanted_ = signatureHere(arg);
                if ((!fileHere(arg) && !signatureWanted_) || !dataServer_) {
                    reply("550 no such file");
                    return;
                }
                reply("150 opening BINARY mode data connection (" + QByteArray::number(s.content.size())
                      + " bytes)");
                // The client may connect to the data port before or after RETR. If it is already
                // there the bytes go now, else sending_ makes the newConnection handler send them.
                sending_ = true;
                if (data_)
                    send();
            } else if (verb == u"QUIT") {
                reply("221 bye");
                ctl_->disconnectFromHost();
            } else {
                reply("502 not implemented");
            }
        }

        void openData(bool extended)
        {
            // Each EPSV or PASV opens a fresh port; the old server takes its accepted data socket
            // with it.
            delete dataServer_;
            data_ = nullptr;
            dataServer_ = new QTcpServer(this);
            dataServer_->listen(QHostAddress::LocalHost, 0);
            QObject::connect(dataServer_, &QTcpServer::newConnection, this, [this] {
                if (QTcpSocket* s = dataServer_->nextPendingConnection()) {
                    data_ = s;
                    if (sending_)
                        send();
                }
            });
            const quint16 p = dataServer_->serverPort();
            if (extended)
                reply("229 entering extended passive mode (|||" + QByteArray::number(p) + "|)");
            else
                reply("227 entering passive mode (127,0,0,1," + QByteArray::number(p / 256) + ','
                      + QByteArray::number(p % 256) + ')');
        }

        void send()
        {
            // Cleared first, so a further data connection gets nothing until the next RETR.
            sending_ = false;
            const Script& s = owner_->script_;
            QByteArray bytes = signatureWanted_ ? s.signature : s.content;
            // The signature is sent whole whatever the script says; only the file's own transfer
            // is spoiled.
            switch (signatureWanted_ ? Script::Send::All : s.send) {
            case Script::Send::All: break;
            // Cuts a tenth but at least one byte: 1000 bytes become 900, and 5 become 4, since 5 /
            // 10 is 0.
            case Script::Send::Short: bytes.chop(std::max<qsizetype>(1, bytes.size() / 10)); break;
            // Returns before the closing steps below, so the data connection stays open and no 226
            // follows.
            case Script::Send::Stall: data_->write(bytes.left(bytes.size() / 2)); return;
            case Script::Send::Nothing: bytes.clear(); break;
            }
            QPointer<QTcpSocket> ctl = ctl_;
            // The 226 waits for the data connection to close, and disconnectFromHost() closes it
            // only after the pending bytes are written.
            QObject::connect(data_, &QTcpSocket::disconnected, this, [this, ctl] {
                if (ctl)
                    reply("226 transfer complete");
            });
            data_->write(bytes);
            data_->disconnectFromHost();
        }

        QTcpSocket* ctl_;
        Responder* owner_;
        QString cwd_ = QStringLiteral("/");
        QPointer<QTcpServer> dataServer_;
        QPointer<QTcpSocket> data_;
        bool sending_ = false;
        bool signatureWanted_ = false;
    };

    Script script_;
    quint16 port_ = 0;
    QSemaphore ready_;
    mutable QMutex mutex_;
    QStringList commands_;
};

// A port on 127.0.0.1 where nothing listens (it was free a moment ago).
inline quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(), as a server that no longer listens reports port 0.
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

} // namespace testftp
