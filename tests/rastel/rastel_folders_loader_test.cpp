// Special folders, and the routines reached through the run-time loader.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <vector>
#include "platform/sys/rastel_loader.h"
#include "platform/vb/error.h"
#include "rastel/rastel.h"

namespace {

// HOME and XDG_CONFIG_HOME pointed at a scratch folder for one test.
struct FolderEnv : ::testing::Test {
    QTemporaryDir home;
    // Both variables are read while the fixture is being constructed, which comes before SetUp
    // overwrites them.
    QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // qgetenv returns an empty array for an unset variable as well as for an empty one, so the
    // difference is kept here and TearDown uses it to choose between restoring and unsetting.
    bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
        QDir(home.path()).mkpath("config");
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        if (hadConfig)
            qputenv("XDG_CONFIG_HOME", oldConfig);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Needs the config folder made by SetUp, since opening a QFile for writing creates no folders.
    // The file is closed when f goes out of scope, so the text is written before the lookup that
    // follows. A failed ASSERT leaves only this helper, not the calling test.
    void userDirs(const QByteArray& text)
    {
        QFile f(home.path() + "/config/user-dirs.dirs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(FolderEnv, DocumentsFromUserDirs)
{
    QDir(home.path()).mkpath(QStringLiteral("文書"));
    userDirs("# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/文書\"\n");
    // Filled with 'x' instead of zeros, so decodeName finds the right end of the path only if the
    // call wrote the terminator itself.
    std::vector<char> buf(261, 'x');
    ASSERT_NE(GetSpecialFolder(nullptr, 5, buf.data(), 261), 0);
    EXPECT_EQ(QFile::decodeName(buf.data()), home.path() + QStringLiteral("/文書"));
    EXPECT_EQ(platform::rastel::DocumentsFolder(), home.path() + QStringLiteral("/文書"));

    // The desktop folder named there does not exist: 0, buffer untouched.
    std::vector<char> untouched(261, 'x');
    EXPECT_EQ(GetDesktopFolder(nullptr, untouched.data(), 261), 0);
    // 99 has to be refused as a folder number, and the next call offers 4 bytes for a longer path.
    // One buffer serves all three failing calls and is compared once after them.
    EXPECT_EQ(GetSpecialFolder(nullptr, 99, untouched.data(), 261), 0);
    EXPECT_EQ(GetSpecialFolder(nullptr, 5, untouched.data(), 4), 0); // does not fit
    EXPECT_EQ(untouched, std::vector<char>(261, 'x'));

    QDir(home.path()).mkpath("Desk");
    // Only the folder has been added since the failed call, so that failure must not be
    // remembered.
    EXPECT_NE(GetDesktopFolder(nullptr, untouched.data(), 261), 0);
    EXPECT_EQ(QFile::decodeName(untouched.data()), home.path() + "/Desk");
}

TEST_F(FolderEnv, DefaultsUnderHome)
{
    std::vector<char> buf(4096, 0);
    // This test writes no user-dirs.dirs, so the lookup falls back to Documents under HOME, and
    // that folder has to exist too.
    EXPECT_EQ(GetSpecialFolder(nullptr, 5, buf.data(), 4096), 0); // ~/Documents missing
    QDir(home.path()).mkpath("Documents");
    ASSERT_NE(GetSpecialFolder(nullptr, 5, buf.data(), 4096), 0);
    EXPECT_EQ(QFile::decodeName(buf.data()), home.path() + "/Documents");
}

// Restores the default library lookup whatever a test did.
struct Loader : ::testing::Test {
    void TearDown() override { platform::SetRastelLibraryPath(QString()); }
};

TEST_F(Loader, CallsReachTheLibrary)
{
    const std::vector<int32_t> depth{RASTEL_DEPTH_EMPTY, 3};
    std::vector<uint32_t> colour{0, 0};
    platform::rastel::VFillLine(0, 1, 0xFF00FF00u, depth.data(), colour.data(), 2);
    EXPECT_EQ(colour, (std::vector<uint32_t>{0xFF00FF00u, 0}));

    // 0 + 3 + 3 + 3 = 9 and 9 / 4 gives 2; the 9 already in half shows that the cell is
    // overwritten.
    const std::vector<uint32_t> a{0, 3}, b{3, 3};
    std::vector<uint32_t> half{9};
    platform::rastel::VAntiA2(0, 1, a.data(), b.data(), half.data(), 2);
    EXPECT_EQ(half[0], 2u);

    MapLineRec r{};
    r.xFirst = 0;
    r.xLast = 0;
    platform::rastel::MapLineEx(&r); // no rows: nothing drawn, nothing read
    EXPECT_EQ(r.vDiv, 0);
}

TEST_F(Loader, MissingLibraryFailsTheCallOnly)
{
    // Setting an unusable path raises nothing by itself; the error comes from the call that needs
    // the library.
    platform::SetRastelLibraryPath(QStringLiteral("/nonexistent/folder/libRastel.so"));
    std::vector<uint32_t> colour{0};
    const std::vector<int32_t> depth{RASTEL_DEPTH_EMPTY};
    try {
        platform::rastel::VFillLine(0, 0, 1, depth.data(), colour.data(), 1);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::ErrFileNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("/nonexistent/folder/libRastel.so")))
            << e.description().toStdString();
    }
    EXPECT_THROW(platform::rastel::DocumentsFolder(), vb::RuntimeError);
    // A fill would have left 1 here, so the failed call wrote nothing.
    EXPECT_EQ(colour[0], 0u);

    // The program goes on: with the library back, the same call works.
    platform::SetRastelLibraryPath(QString());
    platform::rastel::VFillLine(0, 0, 1, depth.data(), colour.data(), 1);
    EXPECT_EQ(colour[0], 1u);
}

TEST_F(Loader, MissingEntryNamesIt)
{
    // A library that exists but has none of the routines.
    platform::SetRastelLibraryPath(QCoreApplication::applicationDirPath() + "/libJwWriter.so");
    try {
        // The null rows do no harm, because the missing entry is reported before a routine could
        // use them.
        platform::rastel::AlphaBlending(0, 0, nullptr, nullptr, 0);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::kErrEntryPointNotFound);
        EXPECT_TRUE(e.description().contains(QStringLiteral("AlphaBlending"))) << e.description().toStdString();
    }
}

} // namespace
