/*
 * These tests run real programs, mostly sh, sleep and small scripts written on the spot, and check
 * exit codes, output files and error texts. Where a desktop tool is needed, a script of the same
 * name is put in a temporary folder and PathPrefix makes that folder the first one searched, so no
 * real viewer or browser opens. PATH and XDG_DATA_HOME belong to the whole process, so the tests
 * that change them put the old values back before they end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QThread>
#include <QTimer>

#include "platform/sys/process.h"
#include "support/test_helpers.h"

using namespace platform;

namespace {

// Writes an executable shell script; `body` brings its own line ends. A failed ASSERT leaves only
// this helper, not the calling test.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    // Without the execute permission a PATH search would pass over the script.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Puts `dir` first in PATH for the scope.
class PathPrefix {
public:
    // The old value is saved in the initialiser, before the body overwrites PATH.
    explicit PathPrefix(const QString& dir) : old_(qgetenv("PATH"))
    {
        qputenv("PATH", dir.toLocal8Bit() + ':' + old_);
    }
    ~PathPrefix() { qputenv("PATH", old_); }
private:
    QByteArray old_;
};

} // namespace

TEST(SysProcess, ExitCodesAndArgumentsPassedAsGiven)
{
    EXPECT_EQ(RunAndWait("sh", {"-c", "exit 3"}), 3);
    EXPECT_EQ(RunAndWait("true", {}), 0);

    // Arguments are never seen by a shell: spaces, quotes and ; arrive intact.
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QStringList args = {"a b", "it's", "$HOME", ";rm -rf x", "図面.qsz", ""};
    // With sh -c, the first argument after the script becomes $0 and the rest become "$@". So
    // `out` names the output file and printf writes each remaining argument on a line of its own.
    QStringList shArgs = {"-c", "printf '%s\\n' \"$@\" > \"$0\"", out};
    shArgs += args;
    EXPECT_EQ(RunAndWait("sh", shArgs), 0);
    // The last argument is empty and still gets its line, so the expected text ends with two line
    // ends.
    EXPECT_EQ(QString::fromUtf8(readAll(out)), args.join('\n') + '\n');

    // Working folder.
    EXPECT_EQ(RunAndWait("sh", {"-c", "pwd > here.txt"}, dir.path()), 0);
    EXPECT_EQ(readAll(dir.filePath("here.txt")).trimmed(), dir.path().toLocal8Bit());
}

TEST(SysProcess, StillActiveWhileRunningAndEventsFlowWhileWaiting)
{
    Process p;
    ASSERT_TRUE(p.start("sh", {"-c", "sleep 0.4; exit 7"}));
    EXPECT_TRUE(p.isRunning());
    EXPECT_GT(p.pid(), 0);
    EXPECT_EQ(p.exitCode(), STILL_ACTIVE);

    bool timerFired = false;
    // A timer fires only while this thread handles events, so the flag shows that waitForFinished
    // keeps them flowing. Its 50 ms end well before the child's 400 ms.
    QTimer::singleShot(50, [&] { timerFired = true; });
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_TRUE(timerFired);
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.exitCode(), 7);
}

TEST(SysProcess, TimeoutKillAndStartFailures)
{
    Process p;
    ASSERT_TRUE(p.start("sleep", {"30"}));
    // Running out of time only ends the wait; the child goes on, which is why the code is still
    // STILL_ACTIVE and kill() follows.
    EXPECT_FALSE(p.waitForFinished(100));
    EXPECT_EQ(p.exitCode(), STILL_ACTIVE);
    p.kill();
    EXPECT_FALSE(p.isRunning());
    EXPECT_EQ(p.exitCode(), -1);  // killed counts as crashed

    QString error;
    EXPECT_EQ(RunAndWait("no-such-program-vozur", {}, QString(), -1, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(RunAndWait("sleep", {"30"}, QString(), 100, &error), -1);
    EXPECT_TRUE(error.contains("timed out"));

    Process never;
    EXPECT_EQ(never.exitCode(), -1);
    EXPECT_FALSE(never.start("/no/such/program", {}));
    EXPECT_FALSE(never.errorString().isEmpty());
}

TEST(SysProcess, FindInPath)
{
    const QString sh = FindInPath("sh");
    EXPECT_TRUE(sh.startsWith('/'));
    EXPECT_TRUE(FindInPath("no-such-program-vozur").isEmpty());
    EXPECT_TRUE(FindInPath("").isEmpty());
    QTemporaryDir dir;
    // Created without execute permission, so even its full path must not count as a program.
    QFile f(dir.filePath("notexec"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FindInPath(dir.filePath("notexec")).isEmpty());
    EXPECT_EQ(FindInPath(sh), sh);
}

TEST(SysProcess, OpenWithDesktopAcceptsOnlyFilesAndWebAddresses)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("opened.txt");
    writeScript(dir.filePath("xdg-open"), "printf '%s\\n' \"$@\" >> '" + log.toLocal8Bit() + "'\n");
    PathPrefix path(dir.path());
    QFile doc(dir.filePath("manual.pdf"));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();

    const QString accepted[] = {"https://example.com/a b?x=1", "http://example.com", doc.fileName()};
    for (const QString& s : accepted)
        EXPECT_TRUE(OpenWithDesktop(s)) << qPrintable(s);
    // The refusals cover other schemes, files that do not exist, an address without a host, and
    // "-h", which the opener would read as an option. The log checked below must contain none of
    // them.
    const QString refused[] = {"", "javascript:alert(1)", "ftp://example.com/x", "file:///no/such/file",
                               dir.filePath("missing.pdf"), "-h", "http://", "mailto:a@b.c"};
    for (const QString& s : refused) {
        QString why;
        EXPECT_FALSE(OpenWithDesktop(s, &why)) << qPrintable(s);
        EXPECT_FALSE(why.isEmpty());
    }
    // The detached opener runs on its own; wait for its three lines.
    for (int i = 0; i < 100 && readAll(log).count('\n') < 3; ++i)
        QThread::msleep(20);
    EXPECT_EQ(QString::fromUtf8(readAll(log)),
              "https://example.com/a%20b?x=1\nhttp://example.com\n" + doc.fileName() + "\n");
}

TEST(SysProcess, FindExecutableForDocumentThroughXdgMime)
{
    QTemporaryDir dir;
    // The third argument is the MIME type in a call of the form "xdg-mime query default type". For
    // anything but PDF the script prints nothing and returns a failure code.
    writeScript(dir.filePath("xdg-mime"), "[ \"$3\" = application/pdf ] && echo fakeviewer.desktop\n");
    writeScript(dir.filePath("fakeviewer"), "exit 0\n");
    PathPrefix path(dir.path());
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("share").toLocal8Bit());
    QDir().mkpath(dir.filePath("share/applications"));
    QFile entry(dir.filePath("share/applications/fakeviewer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The second Exec line belongs to another group and must not be used. The %f placeholder is
    // not part of the program name either.
    entry.write("[Desktop Entry]\nName=Fake\nExec=fakeviewer %f\n[Desktop Action x]\nExec=other\n");
    entry.close();
    QFile pdf(dir.filePath("manual.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();

    EXPECT_EQ(FindExecutableForDocument(pdf.fileName()), dir.filePath("fakeviewer"));
    EXPECT_TRUE(FindExecutableForDocument(dir.filePath("missing.pdf")).isEmpty());
    QFile txt(dir.filePath("index.txt"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("text");
    txt.close();
    EXPECT_TRUE(FindExecutableForDocument(txt.fileName()).isEmpty());  // no program for it
    qputenv("XDG_DATA_HOME", oldData);
}
