#pragma once
// Checks that hand our files to an outside program (a reader, a renderer, a
// converter). scripts/setup-deps.sh installs every one of them; on a
// developer's machine that lacks one the check is skipped (and ctest shows
// it as Skipped), but where CI=true a missing program fails the test, so that
// a check never quietly stops running.
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace outsidetool {

inline bool onCi() { return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

// The programs of `names` not found on PATH (a name with a slash is a path
// that must be executable), as "a, b"; empty when all are there.
inline QString missing(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names) {
        const bool found = n.contains(QLatin1Char('/')) ? QFileInfo(n).isExecutable()
                                                        : !QStandardPaths::findExecutable(n).isEmpty();
        if (!found)
            out << n;
    }
    return out.join(QStringLiteral(", "));
}

// Runs a program that must be installed (poppler-utils, imagemagick and the
// like) and gives its output; a missing or failing one fails the test, with
// what to install.
inline bool runTool(const QString& tool, const QStringList& args, QString* out = nullptr)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is missing (scripts/setup-deps.sh installs it)";
        return false;
    }
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

// The page count pdfinfo reads from a PDF; -1 when it cannot.
inline int pdfPages(const QString& pdf)
{
    QString info;
    if (!runTool(QStringLiteral("pdfinfo"), {pdf}, &info))
        return -1;
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace outsidetool

// Skips the test for `why`, a thing the set-up provides that this machine
// lacks; fails it where CI=true, as there the set-up has run. A skipped test
// ends its process with the skip code, so ctest shows the suite as Skipped.
#define SKIP_UNLESS_ON_CI(why)                                                                                   \
    do {                                                                                                         \
        const std::string why_ = (why);                                                                          \
        if (outsidetool::onCi())                                                                                 \
            FAIL() << why_ << " (CI=true)";                                                                      \
        GTEST_SKIP() << why_;                                                                                    \
    } while (0)

// Skips the test when `absent` (what is missing) is not empty; fails it under CI=true.
#define REQUIRE_OUTSIDE_TOOL(absent)                                                                              \
    do {                                                                                                         \
        const QString absent_ = (absent);                                                                        \
        if (!absent_.isEmpty())                                                                                  \
            SKIP_UNLESS_ON_CI(absent_.toStdString() + " is missing (scripts/setup-deps.sh installs it)");       \
    } while (0)

// The common case: every program named must be on PATH.
#define REQUIRE_OUTSIDE_TOOLS(...) REQUIRE_OUTSIDE_TOOL(outsidetool::missing(QStringList{__VA_ARGS__}))
