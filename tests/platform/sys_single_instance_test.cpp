#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "platform/sys/single_instance.h"
#include "test_child.h"

using namespace platform;

namespace {

QString uniqueName(const char* tag)
{
    static int n = 0;
    return QStringLiteral("vozur-test-%1-%2-%3").arg(QCoreApplication::applicationPid()).arg(tag).arg(++n);
}

void pumpEvents(int ms)
{
    const QDeadlineTimer t(ms);
    while (!t.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

constexpr char kNameVar[] = "VOZUR_TEST_INSTANCE";

// The part of a first instance in a child process, "first:<busy>:<serve>"
// with an optional ":spawn": take the start-up check, then stay busy (no
// events) for <busy> ms, then serve messages for <serve> ms. With ":spawn"
// it first starts a long-running program of its own and names its pid.
void playFirst(const QString& role)
{
    const QStringList parts = role.split(u':');
    ASSERT_GE(parts.size(), 3);
    SingleInstance inst(qEnvironmentVariable(kNameVar));
    QObject::connect(&inst, &SingleInstance::messageReceived, [](const LocalMessage& m) {
        testchild::childSay(QStringLiteral("got %1 %2").arg(m.kind, QString::fromUtf8(m.payload)));
    });
    const auto r = inst.start();
    testchild::childSay(r == SingleInstance::StartResult::Primary     ? QStringLiteral("primary")
                        : r == SingleInstance::StartResult::Secondary ? QStringLiteral("secondary")
                                                                      : QStringLiteral("failed"));
    if (parts.size() > 3 && parts[3] == u"spawn") {
        qint64 pid = 0;
        ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, QString(), &pid));
        testchild::childSay(QStringLiteral("spawned %1").arg(pid));
    }
    QThread::msleep(parts[1].toULong());
    testchild::childSay(QStringLiteral("serving"));
    pumpEvents(parts[2].toInt());
    testchild::childSay(QStringLiteral("done"));
}

// A first instance in another process, on the same private folder.
void startFirst(testchild::Child& child, const QString& name, int busyMs, int serveMs, bool spawn = false)
{
    child.start(QStringLiteral("first:%1:%2%3").arg(busyMs).arg(serveMs).arg(spawn ? ":spawn" : ""),
                {{kNameVar, name}, {"XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR")}});
}

} // namespace

TEST(SysSingleInstance, FramesRoundTripInPieces)
{
    const LocalMessage sent[] = {
        {"activate", {}},
        {"open", QStringLiteral("/home/u/図面/家.qsz").toUtf8()},
        {"", QByteArray(70000, '\0')},
        {"見積", QByteArray("\x00\x01\x02", 3)},
    };
    QByteArray stream;
    for (const LocalMessage& m : sent)
        stream += EncodeLocalMessage(m);
    // Fed one byte at a time, the messages come out whole and in order.
    LocalMessageDecoder d;
    std::vector<LocalMessage> got;
    LocalMessage m;
    for (char c : stream) {
        d.feed(QByteArray(1, c));
        while (d.next(m))
            got.push_back(m);
    }
    EXPECT_FALSE(d.hasError());
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].kind, sent[i].kind);
        EXPECT_EQ(got[i].payload, sent[i].payload);
    }
}

TEST(SysSingleInstance, MalformedFramesAreRefused)
{
    struct Case { const char* what; QByteArray bytes; };
    const Case cases[] = {
        {"length beyond the limit", QByteArray::fromHex("ffffffff")},
        {"length below the kind field", QByteArray::fromHex("02000000")},
        {"kind longer than the frame", QByteArray::fromHex("0600000009000000aabb")},
    };
    for (const Case& c : cases) {
        LocalMessageDecoder d;
        d.feed(c.bytes);
        LocalMessage m;
        EXPECT_FALSE(d.next(m)) << c.what;
        EXPECT_TRUE(d.hasError()) << c.what;
    }
    // A frame not yet complete is no error.
    LocalMessageDecoder d;
    d.feed(EncodeLocalMessage({"open", "abc"}).left(9));
    LocalMessage m;
    EXPECT_FALSE(d.next(m));
    EXPECT_FALSE(d.hasError());
}

TEST(SysSingleInstance, SecondInstanceHandsItsMessageToTheFirst)
{
    const QString name = uniqueName("pair");
    SingleInstance first(name);
    std::vector<LocalMessage> received;
    QObject::connect(&first, &SingleInstance::messageReceived,
                     [&](const LocalMessage& m) { received.push_back(m); });
    ASSERT_EQ(first.start(), SingleInstance::StartResult::Primary) << qPrintable(first.errorString());
    EXPECT_TRUE(first.isListening());

    // The socket is private to the user.
    const QFileInfo sock(first.serverPath());
    EXPECT_TRUE(sock.exists());
    EXPECT_FALSE(sock.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup));
    const QFileInfo folder(sock.absolutePath());
    EXPECT_FALSE(folder.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));

    SingleInstance second(name);
    EXPECT_EQ(second.start({"open", QStringLiteral("家.qsz").toUtf8()}), SingleInstance::StartResult::Secondary);
    EXPECT_FALSE(second.isListening());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, QStringLiteral("open"));
    EXPECT_EQ(QString::fromUtf8(received[0].payload), QStringLiteral("家.qsz"));

    // More messages later (the estimate link), each acknowledged.
    EXPECT_TRUE(SingleInstance::send(name, {"estimate", "42"}));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].payload, QByteArray("42"));

    // Another name is another server.
    SingleInstance other(uniqueName("other"));
    EXPECT_EQ(other.start(), SingleInstance::StartResult::Primary);
    EXPECT_EQ(received.size(), 2u);
}

TEST(SysSingleInstance, NoServerStaleSocketAndGarbage)
{
    const QString name = uniqueName("stale");
    QString why;
    EXPECT_FALSE(SingleInstance::send(name, {"activate", {}}, 300, &why));
    EXPECT_FALSE(why.isEmpty());

    // A file left behind by a crashed instance does not block the start.
    const QString path = LocalServerPath(name);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SingleInstance inst(name);
    int count = 0;
    QObject::connect(&inst, &SingleInstance::messageReceived, [&](const LocalMessage&) { ++count; });
    ASSERT_EQ(inst.start(), SingleInstance::StartResult::Primary) << qPrintable(inst.errorString());

    // A client sending a bad frame is dropped; the server keeps serving.
    QLocalSocket bad;
    bad.connectToServer(path);
    ASSERT_TRUE(bad.waitForConnected(1000));
    bad.write(QByteArray::fromHex("ffffffff00000000"));
    bad.flush();
    pumpEvents(200);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(SingleInstance::send(name, {"activate", {}}));
    EXPECT_EQ(count, 1);

    // Closing the server removes its socket; the name can be taken again.
    auto temp = std::make_unique<SingleInstance>(uniqueName("gone"));
    ASSERT_TRUE(temp->listen());
    const QString p = temp->serverPath();
    EXPECT_TRUE(QFileInfo::exists(p));
    temp.reset();
    EXPECT_FALSE(QFileInfo::exists(p));
    // Odd names stay inside the private folder.
    EXPECT_EQ(QFileInfo(LocalServerPath("../x/見積")).absolutePath(), QFileInfo(path).absolutePath());
}

TEST(SysSingleInstanceProcesses, ASecondStartWhileTheFirstIsBusyIsNotAFirst)
{
    if (const QString role = testchild::childRole(); !role.isEmpty())
        return playFirst(role);
    const QString name = uniqueName("busy");
    // The first has just started and does not serve events for a while
    // (loading, a modal question).
    testchild::Child first;
    startFirst(first, name, 2500, 1000);
    ASSERT_TRUE(first.waitFor(QStringLiteral("primary"))) << qPrintable(first.said().join(u'|'));

    SingleInstance second(name);
    EXPECT_EQ(second.start({"open", QStringLiteral("家.qsz").toUtf8()}), SingleInstance::StartResult::Secondary);
    EXPECT_TRUE(second.delivered());
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.holdsLock());
    EXPECT_TRUE(first.waitFor(QStringLiteral("got open 家.qsz")));

    // Nor is any later start while the first runs.
    SingleInstance third(name);
    EXPECT_EQ(third.start({"activate", {}}, 0), SingleInstance::StartResult::Secondary);
    EXPECT_FALSE(third.isListening());

    // When the first ends, its socket goes with it and the next start is the first.
    ASSERT_TRUE(first.finish()) << qPrintable(first.said().join(u'|'));
    EXPECT_FALSE(QFileInfo::exists(LocalServerPath(name)));
    SingleInstance next(name);
    int count = 0;
    QObject::connect(&next, &SingleInstance::messageReceived, [&](const LocalMessage&) { ++count; });
    ASSERT_EQ(next.start(), SingleInstance::StartResult::Primary) << qPrintable(next.errorString());
    EXPECT_TRUE(SingleInstance::send(name, {"activate", {}}));
    EXPECT_EQ(count, 1);
}

TEST(SysSingleInstanceProcesses, AMessageToAFirstBusyBeyondTheWaitArrivesLater)
{
    if (const QString role = testchild::childRole(); !role.isEmpty())
        return playFirst(role);
    const QString name = uniqueName("late");
    testchild::Child first;
    startFirst(first, name, 1500, 1000);
    ASSERT_TRUE(first.waitFor(QStringLiteral("primary")));
    SingleInstance second(name);
    EXPECT_EQ(second.start({"activate", {}}, 300), SingleInstance::StartResult::Secondary);
    EXPECT_FALSE(second.delivered());
    EXPECT_FALSE(second.errorString().isEmpty());
    // The message waits on its socket until the first serves events again.
    EXPECT_TRUE(first.waitFor(QStringLiteral("got activate ")));
    EXPECT_TRUE(first.finish());
    EXPECT_EQ(first.said().count(QStringLiteral("got activate ")), 1);
}

TEST(SysSingleInstanceProcesses, AFirstThatDiesLeavesTheNameFree)
{
    if (const QString role = testchild::childRole(); !role.isEmpty())
        return playFirst(role);
    const QString name = uniqueName("dies");
    // Killed while a program it started runs on: the lock must not live on
    // in that program, and the socket left behind must not count.
    testchild::Child first;
    startFirst(first, name, 0, 60000, true);
    ASSERT_TRUE(first.waitFor(QStringLiteral("serving"))) << qPrintable(first.said().join(u'|'));
    qint64 spawned = 0;
    for (const QString& line : first.said())
        if (line.startsWith(QStringLiteral("spawned ")))
            spawned = line.mid(8).toLongLong();
    ASSERT_GT(spawned, 0);
    first.kill();
    EXPECT_TRUE(QFileInfo::exists(LocalServerPath(name)));

    SingleInstance next(name);
    const auto r = next.start({"activate", {}}, 1000);
    ::kill(pid_t(spawned), SIGKILL);
    ASSERT_EQ(r, SingleInstance::StartResult::Primary) << qPrintable(next.errorString());
    EXPECT_TRUE(next.isListening());
    EXPECT_TRUE(SingleInstance::send(name, {"activate", {}}));
}

TEST(SysSingleInstanceProcesses, AReceiverWaitingInAMessageBoxOutlivesTheSendersEnd)
{
    // The receiver, in a process of its own: answers the first message with
    // a loop of its own, as a message box does, long enough for the
    // sender's end to reach it; then serves on.
    if (const QString role = testchild::childRole(); !role.isEmpty()) {
        SingleInstance first(qEnvironmentVariable(kNameVar));
        ASSERT_TRUE(first.listen()) << qPrintable(first.errorString());
        int received = 0;
        QObject::connect(&first, &SingleInstance::messageReceived, [&](const LocalMessage& m) {
            testchild::childSay(QStringLiteral("got ") + m.kind);
            if (++received > 1)
                return;
            QEventLoop box;
            QTimer::singleShot(1000, &box, &QEventLoop::quit);
            box.exec();
            testchild::childSay(QStringLiteral("answered"));
        });
        testchild::childSay(QStringLiteral("listening"));
        const QDeadlineTimer deadline(30000);
        while (received < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        pumpEvents(100);
        return;
    }
    const QString name = uniqueName("wait");
    testchild::Child receiver;
    receiver.start(QStringLiteral("receive"),
                   {{kNameVar, name}, {"XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR")}}, {},
                   testchild::freedMemoryScribbled());
    ASSERT_TRUE(receiver.waitFor(QStringLiteral("listening")));
    // Handed over, and the sender's socket closed, as a second start that ends.
    ASSERT_TRUE(SingleInstance::send(name, {"open", "a.qsz"}));
    ASSERT_TRUE(receiver.waitFor(QStringLiteral("answered"))) << qPrintable(receiver.said().join(u'|'));
    // The receiver serves on.
    EXPECT_TRUE(SingleInstance::send(name, {"activate", {}}));
    EXPECT_TRUE(receiver.finish()) << qPrintable(receiver.said().join(u'|'));
    EXPECT_EQ(receiver.said().join(u'|').toStdString(), "listening|got open|answered|got activate");
}
