// The work window's HTTP fetch against a local server, its path conversion
// and its JPEG save.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "app/work_form.h"

namespace {

// Answers every request with a fixed response, then closes or keeps the link.
class OneShotServer {
public:
    OneShotServer(QByteArray response, bool closeAfter) : response_(std::move(response)), close_(closeAfter)
    {
        // No port is given, so the system picks a free one, which host() reads back. The server
        // lives on the test's own thread and can answer only while the fetch under test lets
        // events run.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in pieces, so they are gathered until the blank line
                    // that ends the headers.
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    s->write(response_);
                    s->flush();
                    if (close_)
                        s->disconnectFromHost();
                });
            }
        });
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(server_.serverPort()); }
    QByteArray request;

private:
    QTcpServer server_;
    QByteArray response_;
    bool close_;
};

QByteArray slurp(const QString& path)
{
    QFile f(path);
    // A missing file and an empty one both come back as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class WorkFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QDir::currentPath();
        // The tests use relative names such as temp.dat, which land in the temporary folder this
        // way.
        QDir::setCurrent(dir.path());
    }
    void TearDown() override
    {
        // The folder must be left before dir's destructor deletes it.
        QDir::setCurrent(saved);
        WorkForm::unload();
    }
    QTemporaryDir dir;
    QString saved;
};

} // namespace

TEST(WorkFormPaths, UnixPathDropsEmptyPieces)
{
    EXPECT_EQ(WorkForm::UnixPath(QStringLiteral("\\img\\\\a.jpg")), QStringLiteral("img/a.jpg"));
    EXPECT_EQ(WorkForm::UnixPath(QStringLiteral("img/a.jpg")), QStringLiteral("img/a.jpg"));
    EXPECT_EQ(WorkForm::UnixPath(QStringLiteral("a\\b\\")), QStringLiteral("a/b/"));
    EXPECT_EQ(WorkForm::UnixPath(QString()), QString());
}

TEST_F(WorkFormTest, FetchWritesExactlyTheBodyOrFails)
{
    // The body holds a blank line of its own, so cutting at the last one would lose data. The
    // length is explicit: 16 bytes, which the chunked case splits into 5 and 11 (hex b), between a
    // CR and its LF.
    const QByteArray body("\x89PNG\r\n\x1a\n\r\n\r\n0123", 16);
    // In the cases kept open no disconnect marks the end, so the fetch has to stop at the content
    // length or at the zero chunk.
    const struct {
        const char* name;
        QByteArray response;
        bool closeAfter;
        bool ok;
    } cases[] = {
        {"closed after the body", "HTTP/1.0 200 OK\r\n\r\n" + body, true, true},
        {"content length, kept open", "HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n" + body, false, true},
        {"chunked, kept open",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n" + body.left(5) + "\r\nb\r\n" + body.mid(5)
             + "\r\n0\r\n\r\n",
         false, true},
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\nnope", true, false},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: http://example.invalid/\r\nContent-Length: 0\r\n\r\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneShotServer server(c.response, c.closeAfter);
        EXPECT_EQ(WorkForm::instance().WWWLoadBitmap(server.host(), QStringLiteral("\\img\\\\a.jpg")), c.ok);
        EXPECT_TRUE(server.request.startsWith("GET /img/a.jpg HTTP/1.1\r\n")) << server.request.constData();
        // The cases share one folder, so temp.dat still holds the body of the last good fetch when
        // the 404 case starts; a failed fetch must not leave it there.
        EXPECT_EQ(slurp(QStringLiteral("temp.dat")), c.ok ? body : QByteArray());
    }
}

TEST_F(WorkFormTest, FetchWithoutAServerFails)
{
    // Listening briefly and closing again yields a port number on which nothing answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    EXPECT_FALSE(WorkForm::instance().WWWLoadBitmap(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("a")));
}

TEST_F(WorkFormTest, PictureSavesAsJpegAndLoadsBack)
{
    WorkForm& w = WorkForm::instance();
    w.lead1 = QImage(40, 30, QImage::Format_RGB32);
    w.lead1.fill(Qt::red);
    ASSERT_TRUE(w.SaveLead1ToFile(QStringLiteral("a.jpg")));
    // FF D8 is the marker that opens a JPEG file, so the format is checked and not just the name.
    EXPECT_TRUE(slurp(QStringLiteral("a.jpg")).startsWith("\xFF\xD8"));
    // Emptied so that the 40 x 30 size below can only come from the file.
    w.lead1 = QImage();
    ASSERT_TRUE(w.LoadLead1FromFile(QStringLiteral("a.jpg")));
    EXPECT_EQ(w.lead1.size(), QSize(40, 30));
}
