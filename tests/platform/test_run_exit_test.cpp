// How a test binary ends (tests/support/test_main.cpp): ctest runs a whole
// suite as one entry, so a run with a skipped test ends with the code ctest
// shows as Skipped and names the test with its reason; a failure still fails
// the run; under CI=true a missing outside program fails instead of skipping.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/outside_tool.h"
#include "support/skip_exit.h"

namespace {

constexpr char kRoleVar[] = "VOZUR_TEST_RUN_ROLE";

// The part a test plays when this binary runs it again; empty in the run
// ctest starts.
QString role() { return qEnvironmentVariable(kRoleVar); }

struct Outcome {
    int code = -1;
    QString out;
};

// This binary again on the tests `filter` selects, each playing `part`.
Outcome runAgain(const QString& filter, const QString& part, bool ci)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRoleVar), part);
    if (ci)
        env.insert(QStringLiteral("CI"), QStringLiteral("true"));
    else
        env.remove(QStringLiteral("CI"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

const QString kSkipping = QStringLiteral("TestRunExit.ASkippedTestEndsTheRunWithTheSkipCodeAndIsNamed");
const QString kFailing = QStringLiteral("TestRunExit.AFailureStillFailsARunWithASkip");
const QString kMissing = QStringLiteral("vozur-no-such-program is missing (scripts/setup-deps.sh installs it)");

TEST(TestRunExit, ASkippedTestEndsTheRunWithTheSkipCodeAndIsNamed)
{
    if (role() == QLatin1String("pass"))
        return;
    if (!role().isEmpty()) {
        REQUIRE_OUTSIDE_TOOLS(QStringLiteral("vozur-no-such-program"));
        return;
    }
    const Outcome passed = runAgain(kSkipping, QStringLiteral("pass"), false);
    EXPECT_EQ(passed.code, 0) << passed.out.toStdString();
    const Outcome skipped = runAgain(kSkipping, QStringLiteral("skip"), false);
    EXPECT_EQ(skipped.code, testrun::kSkippedExitCode) << skipped.out.toStdString();
    EXPECT_TRUE(skipped.out.contains(QStringLiteral("\n  ") + kSkipping + QStringLiteral(": ") + kMissing + u'\n'))
        << skipped.out.toStdString();
}

TEST(TestRunExit, AFailureStillFailsARunWithASkip)
{
    if (role() == QLatin1String("fail")) {
        ADD_FAILURE() << "the failure this run reports";
        return;
    }
    if (!role().isEmpty())
        return;
    const Outcome r = runAgain(kSkipping + u':' + kFailing, QStringLiteral("fail"), false);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  SKIPPED ] ") + kSkipping)) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("[  FAILED  ] ") + kFailing)) << r.out.toStdString();
}

TEST(TestRunExit, UnderCiAMissingOutsideProgramFails)
{
    if (!role().isEmpty())
        return;
    const Outcome r = runAgain(kSkipping, QStringLiteral("skip"), true);
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(kMissing + QStringLiteral(" (CI=true)"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Skipped tests"))) << r.out.toStdString();
}

} // namespace
