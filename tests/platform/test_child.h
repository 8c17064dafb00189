#pragma once
// A second real process for a test: the test binary runs again with only the
// current test selected and VOZUR_TEST_CHILD naming the part it plays. The
// test asks childRole() first; in the child it takes that part, reports with
// childSay() and returns. The test start-up gives every process its own XDG
// folders, so the child re-applies the environment the parent chose.
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace testchild {

inline constexpr char kRoleVar[] = "VOZUR_TEST_CHILD";
inline constexpr char kEnvVar[] = "VOZUR_TEST_CHILD_ENV";
inline constexpr char kPrefix[] = "@child ";

using Env = std::vector<std::pair<QString, std::optional<QString>>>;  // nullopt unsets

// The child's part, empty in the parent. Applies the parent's environment.
inline QString childRole()
{
    const QString role = qEnvironmentVariable(kRoleVar);
    if (role.isEmpty())
        return role;
    // Lines "NAME=value" or "NAME" (unset), one per variable.
    for (const QString& line : qEnvironmentVariable(kEnvVar).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            qunsetenv(qPrintable(line));
        else
            qputenv(qPrintable(line.left(eq)), QFile::encodeName(line.mid(eq + 1)));
    }
    return role;
}

inline void childSay(const QString& text)
{
    std::printf("%s%s\n", kPrefix, text.toUtf8().constData());
    std::fflush(stdout);
}

// For Child::start's `fromStart`: freed memory is filled with a pattern in
// the child, as a release build soon reuses it, so a return into a deleted
// object fails at once, also in library code the address checker does not
// instrument. The address checker's allocator fills it in a sanitized build,
// the C library's in a plain one (each ignores the other's setting); the C
// library fills no block kept in its per-thread cache, so that is off.
inline Env freedMemoryScribbled()
{
    QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    if (!asan.isEmpty())
        asan += u':';
    QString tunables = qEnvironmentVariable("GLIBC_TUNABLES");
    if (!tunables.isEmpty())
        tunables += u':';
    return {{QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("max_free_fill_size=1048576:free_fill_byte=170")},
            {QStringLiteral("GLIBC_TUNABLES"), tunables + QStringLiteral("glibc.malloc.tcache_count=0:glibc.malloc.perturb=170")}};
}

class Child {
public:
    // Starts the test binary on the running test, playing `role`. `fromStart`
    // is in the child's environment from its first instruction on, for what
    // is read once before any test runs (the locale, which the C library,
    // Qt and fontconfig take at start-up).
    void start(const QString& role, const Env& env = {}, const QStringList& extraArgs = {},
               const Env& fromStart = {})
    {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        QStringList lines;
        for (const auto& [name, value] : env)
            lines << (value ? name + u'=' + *value : name);
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        // The child's own scratch folders land here, so even a killed child
        // leaves nothing behind.
        pe.insert(QStringLiteral("TMPDIR"), scratch_.path());
        pe.insert(QString::fromLatin1(kRoleVar), role);
        pe.insert(QString::fromLatin1(kEnvVar), lines.join(u'\n'));
        for (const auto& [name, value] : fromStart) {
            if (value)
                pe.insert(name, *value);
            else
                pe.remove(name);
        }
        process_.setProcessEnvironment(pe);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       QStringList{QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(t->test_suite_name()),
                                                                              QString::fromUtf8(t->name()))}
                           + extraArgs);
        ASSERT_TRUE(process_.waitForStarted(10000)) << qPrintable(process_.errorString());
    }

    // Waits until the child said `text` (true) or the time ran out or it
    // ended without saying it (false).
    bool waitFor(const QString& text, int timeoutMs = 30000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            collect();
            if (said_.contains(text))
                return true;
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(50);
        }
    }

    // Waits for the end; true when the child ended normally with status 0.
    bool finish(int timeoutMs = 30000)
    {
        if (!process_.waitForFinished(timeoutMs)) {
            process_.kill();
            process_.waitForFinished();
            return false;
        }
        collect();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    bool running() const { return process_.state() != QProcess::NotRunning; }

    void kill()
    {
        process_.kill();
        process_.waitForFinished();
    }

    // Everything the child said so far, in order.
    QStringList said()
    {
        collect();
        return said_;
    }
    // The rest of what it wrote to its standard output (its test report).
    QString output()
    {
        collect();
        return QString::fromUtf8(others_);
    }

    ~Child()
    {
        if (process_.state() != QProcess::NotRunning)
            kill();
    }

private:
    void collect()
    {
        pending_ += process_.readAllStandardOutput();
        qsizetype nl;
        while ((nl = pending_.indexOf('\n')) >= 0) {
            const QByteArray line = pending_.left(nl);
            pending_.remove(0, nl + 1);
            if (line.startsWith(kPrefix))
                said_ << QString::fromUtf8(line.mid(qsizetype(sizeof kPrefix) - 1));
            else
                others_ += line + '\n';
        }
    }

    QTemporaryDir scratch_;
    QProcess process_;
    QByteArray pending_;
    QByteArray others_;
    QStringList said_;
};

} // namespace testchild
