// Test entry point: a QApplication exists for every test (offscreen), so
// widgets, fonts and images work the same as in the program.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/sys/handler_errors.h"
#include "support/modal_watchdog.h"
#include "support/skip_exit.h"

#ifdef VOZUR_TEST_CORE
#include "plan/model/sheet_rows.h"
#include "print/sheet_page_services.h"
#include "program/program_globals.h"
#endif

namespace {

// Each test gets a user data folder of its own ($XDG_DATA_HOME): the program
// reads the user's copies of data files before the installed ones, so a
// copy one test leaves must not change what the next test in the process
// reads.
class UserDataPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit UserDataPerTest(QString root) : root_(std::move(root)) {}
    void OnTestStart(const ::testing::TestInfo&) override
    {
        const QString path = root_ + QStringLiteral("/share-") + QString::number(++count_);
        QDir().mkpath(path);
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }

private:
    QString root_;
    int count_ = 0;
};

// The tests of the run that were skipped, each with the reason it gave.
void listSkipped()
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    std::printf("Skipped tests (the run ends with code %d, which ctest shows as Skipped):\n", testrun::kSkippedExitCode);
    for (int i = 0; i < run.total_test_suite_count(); ++i) {
        const ::testing::TestSuite& suite = *run.GetTestSuite(i);
        for (int j = 0; j < suite.total_test_count(); ++j) {
            const ::testing::TestInfo& t = *suite.GetTestInfo(j);
            if (!t.should_run() || !t.result()->Skipped())
                continue;
            std::string why;
            for (int k = 0; k < t.result()->total_part_count(); ++k)
                if (t.result()->GetTestPartResult(k).skipped())
                    why = t.result()->GetTestPartResult(k).message();
            std::printf("  %s.%s: %s\n", suite.name(), t.name(), why.empty() ? "(no reason given)" : why.c_str());
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // ctest runs tests in parallel processes: each gets its own settings,
    // state, cache and runtime folders, so scratch files such as the expanded
    // drawing never cross between tests (the program itself runs once per user).
    QTemporaryDir xdg(QDir::tempPath() + QStringLiteral("/vozur-test-XXXXXX"));
    if (xdg.isValid()) {
        const struct { const char* var; const char* sub; } dirs[] = {
            {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
            {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}};
        for (const auto& d : dirs) {
            const QString path = xdg.path() + QLatin1Char('/') + QLatin1String(d.sub);
            QDir().mkpath(path);
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv(d.var, QFile::encodeName(path));
        }
    }

    QApplication app(argc, argv);
    // A modal window left open a minute with nothing answering it fails the
    // test and is closed, so one failed answer cannot stall the whole run.
    modalwatchdog::Watchdog watchdog(60000);
    modalwatchdog::Watchdog::instance() = &watchdog;
    // The program reports an error raised by a handler of a click or key in
    // a message box and goes on; a test fails on it unless it watches for it.
    platform::SetHandlerErrorWatcher(
        [](const QString& text) { ADD_FAILURE() << "a handler raised an error: " << text.toStdString(); });
#ifdef VOZUR_TEST_CORE
    // A data folder of the process's own until a test names one: what the
    // program writes there (preferences) stays out of the source and build
    // trees and out of the other test processes.
    if (xdg.isValid()) {
        gDataFolder = xdg.path() + QStringLiteral("/data");
        QDir().mkpath(gDataFolder);
    }
    // As the program does at its start: the page renderer reaches the layers
    // above it through these hooks.
    PrinterModule::InstallPageRendererServices();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    if (xdg.isValid()) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(xdg.path() + QStringLiteral("/share")));
        ::testing::UnitTest::GetInstance()->listeners().Append(new UserDataPerTest(xdg.path()));
    }
    int result = RUN_ALL_TESTS();
    modalwatchdog::Watchdog::instance() = nullptr;
#ifdef VOZUR_TEST_CORE
    SheetModule::CloseSheetDatabase();
#endif
    // ctest runs a whole suite as one entry: a skip inside it must not pass
    // for a run of every test. Failures keep their own code.
    if (result == 0 && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0) {
        listSkipped();
        result = testrun::kSkippedExitCode;
    }
    return result;
}
