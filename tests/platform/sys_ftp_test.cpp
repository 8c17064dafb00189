// FTP downloads over libcurl against a scripted server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/sys/ftp.h"
#include "support/ftp_responder.h"

using namespace platform;
using testftp::Responder;
using testftp::Script;

namespace {

// The stall limit of 1 second keeps the stalled transfer short; the cancel test raises it so that
// the limit cannot act first.
FtpOptions optionsFor(quint16 port)
{
    FtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = port;
    o.user = QStringLiteral("ftp");
    o.password = QStringLiteral("test@example.com");
    o.connectTimeoutMs = 5000;
    o.stallSeconds = 1;
    return o;
}

// Because 131 is odd, 256 bytes in a row take every byte value once, starting 7, 138, 13. With
// NUL, CR and LF among them, a transfer that changed line ends or stopped at a NUL would not
// compare equal.
QByteArray pattern(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) & 0xFF);
    return b;
}

struct Fetched {
    bool ok = false;
    FtpError error = FtpError::None;
    QByteArray bytes;
};

// Collects the chunks while download() runs, which returns only when the transfer has ended. The
// error is read before the session is used again, and bytes keeps whatever arrived even when ok is
// false.
Fetched fetch(FtpSession& session, const QString& folder, const QString& name)
{
    Fetched f;
    f.ok = session.download(folder, name, [&](const char* data, qint64 n) {
        f.bytes.append(data, n);
        return true;
    });
    f.error = session.error();
    return f;
}

} // namespace

TEST(FtpAddress, EachPartIsEncodedAndAnAbsoluteFolderStaysAbsolute)
{
    struct Case { QString host; int port; QString folder, name; QByteArray url; };
    // In an FTP address the slash after the host is only a separator, so an absolute folder needs
    // its own leading slash written as %2F; without it /pub would be looked up below the login
    // folder. Doubled and trailing slashes vanish, other characters are percent-encoded as UTF-8
    // (更 becomes %E6%9B%B4), and a bare IPv6 host gets brackets.
    const Case cases[] = {
        {"127.0.0.1", 21, "/pub/orva", "Update3.EXE", "ftp://127.0.0.1:21/%2Fpub/orva/Update3.EXE"},
        {"ftp.example.jp", 2121, "orva", "Update3.EXE", "ftp://ftp.example.jp:2121/orva/Update3.EXE"},
        {"host", 21, "", "a b#.exe", "ftp://host:21/a%20b%23.exe"},
        {"host", 21, "/", "f", "ftp://host:21/%2Ff"},
        {"host", 21, "/pub//orva/", "f", "ftp://host:21/%2Fpub/orva/f"},
        {"host", 21, "/更新", "f", "ftp://host:21/%2F%E6%9B%B4%E6%96%B0/f"},
        {"::1", 21, "", "f", "ftp://[::1]:21/f"},
        {"[::1]", 21, "", "f", "ftp://[::1]:21/f"},
        // Not a plain host, a bad port or name: no address at all.
        {"user@host", 21, "", "f", ""},
        {"host/x", 21, "", "f", ""},
        {"", 21, "", "f", ""},
        {"host", 0, "", "f", ""},
        {"host", 70000, "", "f", ""},
        {"host", 21, "", "", ""},
        {"host", 21, "", "a/b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FtpSession::buildUrl(c.host, c.port, c.folder, c.name), c.url) << qPrintable(c.host) << " "
                                                                                 << qPrintable(c.folder);
}

TEST(FtpAddress, HostAndPortSplit)
{
    struct Case { QString text; bool ok; QString host; int port; };
    // A bracketed address ends at its bracket and may carry a port; bare ::1 is taken whole, with
    // port 21. An empty, non-numeric or out-of-range port fails the whole text instead of falling
    // back to 21.
    const Case cases[] = {
        {"ftp.example.jp", true, "ftp.example.jp", 21},
        {"127.0.0.1:2121", true, "127.0.0.1", 2121},
        {"[::1]:990", true, "::1", 990},
        {"::1", true, "::1", 21},
        {" host ", true, "host", 21},
        {"host:", false, "", 21},
        {"host:0", false, "", 21},
        {"host:65536", false, "", 21},
        {"host:x", false, "", 21},
        {":21", false, "", 21},
        {"", false, "", 21},
    };
    for (const Case& c : cases) {
        QString host;
        int port = 21;
        EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok) << qPrintable(c.text);
        if (c.ok) {
            EXPECT_EQ(host, c.host) << qPrintable(c.text);
            EXPECT_EQ(port, c.port) << qPrintable(c.text);
        }
    }
}

TEST(FtpSession, StatTellsTimeAndSizeAfterOneChangeOfFolder)
{
    Script script;
    script.content = pattern(3000);
    // FTP servers tell file times in UTC, so the expected time is given in UTC as well.
    script.modified = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    Responder server(script);
    FtpSession session(optionsFor(server.port()));
    FtpFileInfo info;
    ASSERT_TRUE(session.stat(QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"), info))
        << qPrintable(session.errorString());
    EXPECT_EQ(info.size, 3000);
    EXPECT_EQ(info.modified, script.modified);
    EXPECT_EQ(server.arguments(QStringLiteral("USER")), QStringList{QStringLiteral("ftp")});
    // The whole path goes in one CWD, not one for each folder level. These checks have to come
    // before the fetch below, since a download adds a RETR to the server's record.
    EXPECT_EQ(server.arguments(QStringLiteral("CWD")), QStringList{QStringLiteral("/pub/orva")});
    EXPECT_EQ(server.arguments(QStringLiteral("TYPE")), QStringList{QStringLiteral("I")});
    EXPECT_TRUE(server.arguments(QStringLiteral("RETR")).isEmpty());

    // The same session fetches it byte for byte afterwards.
    const Fetched f = fetch(session, QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"));
    EXPECT_TRUE(f.ok) << qPrintable(session.errorString());
    EXPECT_EQ(f.bytes, script.content);
}

TEST(FtpSession, AMissingFolderOrFileIsNotFound)
{
    Script script;
    script.content = "x";
    Responder server(script);
    FtpSession session(optionsFor(server.port()));
    FtpFileInfo info;
    // One session serves all three requests, so a failure must not spoil the next one. A missing
    // folder, a missing file in stat() and a missing file in download() all end as NotFound.
    EXPECT_FALSE(session.stat(QStringLiteral("/pub/none"), QStringLiteral("Update3.EXE"), info));
    EXPECT_EQ(session.error(), FtpError::NotFound);
    EXPECT_FALSE(session.stat(QStringLiteral("/pub/orva"), QStringLiteral("Update4.EXE"), info));
    EXPECT_EQ(session.error(), FtpError::NotFound) << qPrintable(session.errorString()) << qPrintable(server.commands().join(" | "));
    EXPECT_EQ(fetch(session, QStringLiteral("/pub/orva"), QStringLiteral("Update4.EXE")).error, FtpError::NotFound) << qPrintable(session.errorString()) << qPrintable(server.commands().join(" | "));
}

TEST(FtpSession, ARefusedLoginOrPortCannotConnect)
{
    Script script;
    script.refuseLogin = true;
    Responder server(script);
    FtpSession refused(optionsFor(server.port()));
    FtpFileInfo info;
    EXPECT_FALSE(refused.stat(QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"), info));
    EXPECT_EQ(refused.error(), FtpError::ConnectFailed);

    FtpSession closed(optionsFor(testftp::closedPort()));
    EXPECT_FALSE(closed.stat(QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"), info));
    EXPECT_EQ(closed.error(), FtpError::ConnectFailed);
}

TEST(FtpSession, AShortOrStalledTransferFails)
{
    Script script;
    script.content = pattern(50000);
    script.send = Script::Send::Short;
    {
        Responder server(script);
        FtpSession session(optionsFor(server.port()));
        const Fetched f = fetch(session, QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"));
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.error, FtpError::Failed);
        // Part of the data may already have reached the sink, so a caller has to discard it when
        // download() returns false.
        EXPECT_LT(f.bytes.size(), script.content.size());
    }
    script.send = Script::Send::Stall;
    {
        Responder server(script);
        FtpSession session(optionsFor(server.port()));
        QElapsedTimer clock;
        clock.start();
        const Fetched f = fetch(session, QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"));
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.error, FtpError::Stalled);
        // The stall limit is 1 second; 8000 ms leaves room for a slow machine and still catches a
        // transfer that hangs.
        EXPECT_LT(clock.elapsed(), 8000);
    }
}

TEST(FtpSession, TheEventLoopRunsWhileItWaitsSoACancelActs)
{
    Script script;
    script.content = pattern(50000);
    script.send = Script::Send::Stall;
    Responder server(script);
    FtpOptions o = optionsFor(server.port());
    o.stallSeconds = 30;
    FtpSession session(o);
    // The timer can fire in time only if download() runs the event loop while it waits. If it
    // blocked, the transfer would sit out its 30 seconds and end as Stalled, past the 5000 ms
    // allowed below.
    QTimer::singleShot(200, [&] { session.cancel(); });
    QElapsedTimer clock;
    clock.start();
    const Fetched f = fetch(session, QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"));
    EXPECT_FALSE(f.ok);
    EXPECT_EQ(f.error, FtpError::Cancelled);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(FtpSession, TheSinkOrTheProgressCanStopIt)
{
    Script script;
    script.content = pattern(200000);
    Responder server(script);
    FtpSession session(optionsFor(server.port()));
    EXPECT_FALSE(session.download(QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"),
                                  [](const char*, qint64) { return false; }));
    // A sink that returns false ends the download as Failed, while a progress callback that
    // returns false ends it as Cancelled. The session stays usable after the first stop.
    EXPECT_EQ(session.error(), FtpError::Failed);

    qint64 last = 0;
    EXPECT_FALSE(session.download(
        QStringLiteral("/pub/orva"), QStringLiteral("Update3.EXE"), [](const char*, qint64) { return true; },
        [&](qint64 received) {
            last = received;
            return false;
        }));
    EXPECT_EQ(session.error(), FtpError::Cancelled);
    // The count seen by the refusing callback is above zero, so this stop comes after data has
    // begun to arrive.
    EXPECT_GT(last, 0);
}
