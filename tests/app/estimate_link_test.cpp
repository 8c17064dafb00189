// The link to the estimate program, against a scripted socket in its place:
// the read command waits for the answer to its own request, a busy answer
// warns and counts, a closed or missing peer is reported.
#include "plan_window_fixture.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "platform/io/folders.h"

namespace {

// Stands in for the estimate program at the other end of the local socket. The path has to be the
// one the plan window connects to, and requests keeps what arrived, without line ends.
class EstimateLinkTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        path = platform::privateTempFolder() + QStringLiteral("/nabrel");
        // A socket file left by a run that crashed would make listen() fail.
        QLocalServer::removeServer(path);
    }
    void TearDown() override
    {
        server.close();
        QLocalServer::removeServer(path);
        PlanWindowTest::TearDown();
    }
    // Answers each request line with `answer(request)`; an empty answer
    // closes the connection.
    void listen(std::function<QByteArray(const QByteArray&)> answer)
    {
        ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
        // answer is captured by value because the handlers run after listen() has returned.
        QObject::connect(&server, &QLocalServer::newConnection, [this, answer] {
            QLocalSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s, answer] {
                // One readyRead may bring several lines or part of one; a partial line waits for
                // the next signal.
                while (s->canReadLine()) {
                    const QByteArray line = s->readLine().trimmed();
                    requests << QString::fromUtf8(line);
                    const QByteArray reply = answer(line);
                    if (reply.isEmpty()) {
                        s->disconnectFromServer();
                        return;
                    }
                    s->write(reply);
                    s->flush();
                }
            });
        });
    }

    QString path;
    QLocalServer server;
    QStringList requests;
};

const QString kBusy = QStringLiteral("見積書が処理中のため積算結果を渡すことができません。\r\n"
                                     "見積書の処理が終わった後に再度実行してください。");
const QString kNoAnswer = QStringLiteral("見積書が応答しません。");

TEST_F(EstimateLinkTest, TheReadCommandWaitsForTheAnswerToItsOwnRequest)
{
    struct Case {
        const char* name;
        std::function<QByteArray(const QByteArray&)> answer;
        // -1 once the peer has answered, even when busy; 0 when the connection closes without an
        // answer.
        int16_t result;
        QStringList messages;
    };
    // Drops the command letter, "R7" to "7", so that a reply can carry the request's own number.
    const auto number = [](const QByteArray& r) { return r.mid(1); };
    const Case cases[] = {
        {"done", [&](const QByteArray& r) { return "S" + number(r) + "\n"; }, -1, {}},
        {"a stale answer first", [&](const QByteArray& r) { return "S0\nR" + number(r) + "\nS" + number(r) + "\n"; }, -1,
         {}},
        {"busy", [&](const QByteArray& r) { return "E" + number(r) + "\n"; }, -1, {kBusy}},
        {"closed without an answer", [](const QByteArray&) { return QByteArray(); }, 0, {kNoAnswer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.close();
        // listen() connects a new handler for each case, and without this the earlier handlers
        // would run on the new connection too.
        QObject::disconnect(&server, nullptr, nullptr, nullptr);
        listen(c.answer);
        requests.clear();
        ui->calls.clear();
        // The number is raised before sending, so 6 here makes the request R7.
        VozurForm::mitumoriSequence() = 6;
        EXPECT_EQ(form->SendReadCommandToMitumori(), c.result);
        EXPECT_EQ(requests, QStringList{QStringLiteral("R7")});
        EXPECT_EQ(ui->msgBoxPrompts(), c.messages);
    }
}

TEST_F(EstimateLinkTest, TheSequenceWrapsToOneAndAMissingProgramIsReported)
{
    listen([](const QByteArray& r) { return "S" + r.mid(1) + "\n"; });
    // 31999 is followed by 1, neither 32000 nor 0.
    VozurForm::mitumoriSequence() = 31999;
    EXPECT_EQ(form->SendReadCommandToMitumori(), -1);
    EXPECT_EQ(requests, QStringList{QStringLiteral("R1")});

    // With the socket gone there is nothing to connect to, which gives the same result and message
    // as a connection closed without an answer.
    server.close();
    QLocalServer::removeServer(path);
    ui->calls.clear();
    EXPECT_EQ(form->SendReadCommandToMitumori(), 0);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{kNoAnswer});
}

} // namespace
