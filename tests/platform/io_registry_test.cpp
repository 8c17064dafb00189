/*
 * Checks that settings saved through the vb calls come back from ini files kept in a per-user
 * folder, one file per application. The fixture redirects XDG_CONFIG_HOME to a temporary folder
 * before a test body runs and puts the old value back afterwards, so the user's own settings stay
 * out of play. Several tests look beneath the vb calls, at the file's path, its bytes or the
 * profile functions, to pin down how names are mapped and when cached values must give way to the
 * file.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "platform/io/ini.h"
#include "platform/io/registry.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

namespace {

// Points the store at a fresh folder for each test.
class RegistryTest : public ::testing::Test {
protected:
    // The redirection must happen before the first settings call of a test. It changes the
    // environment of the whole process, so tests using this fixture cannot share a process in
    // parallel.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("XDG_CONFIG_HOME");
        // qgetenv gives an empty array both for an unset variable and for an empty one, so this
        // flag is what lets TearDown tell them apart.
        hadValue = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        if (hadValue)
            qputenv("XDG_CONFIG_HOME", saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Destroyed with the fixture, after TearDown, so the variable no longer points at the folder
    // when it is deleted.
    QTemporaryDir dir;
    QByteArray saved;
    bool hadValue = false;
};

} // namespace

TEST_F(RegistryTest, ValuesComeBackAsSaved)
{
    // Many of these would be altered by a plain ini reader: outer spaces and quotes may be
    // stripped, line breaks would split the entry, and a backslash followed by n must not turn
    // into a line feed. The empty string must come back as empty and not as the default.
    const QString values[] = {
        QStringLiteral("3.306"),
        QString(),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"),
        QStringLiteral("C:\\Data\\n\\r"),
        QStringLiteral("two\r\nlines\n"),
        QStringLiteral("; not a comment"),
        QStringLiteral("[not a section]"),
        QStringLiteral("ドミラ2010 ～ ①"),
        QStringLiteral("emoji 😀 and ü"),
        QStringLiteral("\\u0041 stays"),
        QString(3000, u'長'),
    };
    int i = 0;
    for (const QString& v : values) {
        QString key = QStringLiteral("Key%1").arg(i++);
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), key, v);
        // Dropping the cache forces the read below to parse the file, so the test covers what was
        // written and not what was remembered.
        platform::clearProfileCache();
        EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), key, QStringLiteral("dflt")), v)
            << key.toStdString();
    }
}

TEST_F(RegistryTest, ApplicationSectionAndKeyIgnoreLetterCase)
{
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"), QStringLiteral("3.3"));
    EXPECT_EQ(vb::GetSetting(QStringLiteral("Tamrix2"), QStringLiteral("VOZUR"), QStringLiteral("tubopara")),
              QStringLiteral("3.3"));
    vb::SaveSetting(QStringLiteral("tamrix2"), QStringLiteral("vozur"), QStringLiteral("TUBOPARA"), QStringLiteral("4"));
    EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara")),
              QStringLiteral("4"));
    // The application name is lowercased to form the file name, which is why different spellings
    // reach the same file.
    EXPECT_EQ(vb::settingsFilePath(QStringLiteral("TAMRIXPRO")), dir.path() + QStringLiteral("/vozur/tamrixpro.ini"));
    // The saves as TAMRIX2 and tamrix2 share one file, and asking for the path of TAMRIXPRO did
    // not create another.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/vozur")).entryList(QDir::Files), QStringList{QStringLiteral("tamrix2.ini")});
    // One entry only, spelt as first saved.
    auto all = vb::GetAllSettings(QStringLiteral("TAMRIX2"), QStringLiteral("vozur"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, QStringLiteral("TuboPara"));
}

TEST_F(RegistryTest, DefaultsDeletionAndListing)
{
    // Nothing has been saved for this application yet, so the default has to come back even
    // without a file.
    EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"),
                             QStringLiteral("0")),
              QStringLiteral("0"));
    vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("B"), QStringLiteral("2"));
    vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("A"), QStringLiteral("1"));
    vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Other"), QStringLiteral("C"), QStringLiteral(""));
    auto all = vb::GetAllSettings(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"));
    ASSERT_EQ(all.size(), 2u);
    // Entries are listed in the order they were saved, B before A, and not sorted.
    EXPECT_EQ(all[0], std::make_pair(QStringLiteral("B"), QStringLiteral("2")));
    EXPECT_EQ(all[1], std::make_pair(QStringLiteral("A"), QStringLiteral("1")));
    // An empty saved value is not the default.
    EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Other"), QStringLiteral("C"), QStringLiteral("d")),
              QString());

    // Deletion ignores letter case as lookup does: heimen and b remove the entry saved as Heimen
    // and B.
    vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("heimen"), QStringLiteral("b"));
    EXPECT_EQ(vb::GetAllSettings(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen")).size(), 1u);
    // Without a key the whole section goes, while the section Other keeps its entry, as the read
    // below shows.
    vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"));
    EXPECT_TRUE(vb::GetAllSettings(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen")).empty());
    EXPECT_EQ(vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Other"), QStringLiteral("C"), QStringLiteral("d")),
              QString());
    // Without a section the application's file itself is removed. Deleting from it again
    // afterwards is not an error.
    vb::DeleteSetting(QStringLiteral("TAMRIXPRO"));
    EXPECT_FALSE(QFileInfo::exists(vb::settingsFilePath(QStringLiteral("TAMRIXPRO"))));
    EXPECT_NO_THROW(vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("A")));
}

TEST_F(RegistryTest, BadNamesAreRefused)
{
    // An empty application name, an equals sign in a key and a line break in a section are
    // refused, as the last two would change how the ini line is parsed.
    EXPECT_EQ(errorOf([] { vb::SaveSetting(QString(), QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")); }),
              vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::SaveSetting(QStringLiteral("A"), QStringLiteral("S"), QStringLiteral("K=1"), QStringLiteral("v")); }),
              vb::ErrInvalidCall);
    EXPECT_EQ(errorOf([] { vb::SaveSetting(QStringLiteral("A"), QStringLiteral("S\n"), QStringLiteral("K"), QStringLiteral("v")); }),
              vb::ErrInvalidCall);
    // An application name cannot reach outside the store.
    EXPECT_EQ(vb::settingsFilePath(QStringLiteral("../Evil")), dir.path() + QStringLiteral("/vozur/.._evil.ini"));
    EXPECT_EQ(vb::settingsFilePath(QStringLiteral("..")), dir.path() + QStringLiteral("/vozur/_...ini"));
}

TEST_F(RegistryTest, NamesTheStoreCannotHoldAreRefused)
{
    const QString app = QStringLiteral("TAMRIX2");
    vb::SaveSetting(app, QStringLiteral("Vozur"), QStringLiteral("Kept"), QStringLiteral("1"));
    // Raw bytes are kept for comparison, so a refused save that rewrote or partly wrote the file
    // would be noticed even if its settings still read the same.
    const QByteArray before = readAll(vb::settingsFilePath(app));
    for (const char* n : {"ü", "한국", "😀", "寸法é", "‖"}) {
        const QString name = QString::fromUtf8(n);
        EXPECT_EQ(errorOf([&] { vb::SaveSetting(app, QStringLiteral("Vozur"), name, QStringLiteral("v")); }),
                  vb::ErrInvalidCall)
            << n;
        EXPECT_EQ(errorOf([&] { vb::SaveSetting(app, name, QStringLiteral("Key"), QStringLiteral("v")); }),
                  vb::ErrInvalidCall)
            << n;
        EXPECT_EQ(readAll(vb::settingsFilePath(app)), before) << n;
    }
    // Values are not names: any text comes back.
    vb::SaveSetting(app, QStringLiteral("Vozur"), QStringLiteral("Kept"), QStringLiteral("ü 😀 ‖"));
    EXPECT_EQ(vb::GetSetting(app, QStringLiteral("Vozur"), QStringLiteral("Kept")), QStringLiteral("ü 😀 ‖"));
}

// Values read again and again come from memory, but never hide an edit of the
// settings file made in this process, and another program's change shows
// within a moment.
TEST_F(RegistryTest, RepeatedReadsSeeChangesMadeOutsideTheSettingsCalls)
{
    const QString app = QStringLiteral("Tamrix2");
    const QString file = vb::settingsFilePath(app);
    // The same lookup is repeated throughout, so a changed answer can come only from the file or
    // the cache.
    auto read = [&] { return vb::GetSetting(app, QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"), QStringLiteral("none")); };
    EXPECT_EQ(read(), QStringLiteral("none"));
    // The pause lets a remembered answer age before the next read, so both fresh and older cache
    // entries are covered.
    QThread::msleep(150);
    EXPECT_EQ(read(), QStringLiteral("none"));
    // Writes the entry through the profile functions, bypassing SaveSetting. The outer quotes
    // belong to the stored form, and GetSetting returns 0.5 without them. No pause follows,
    // because a change made in this process must show at once.
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"),
                                                    QStringLiteral("\"0.5\""), file));
    EXPECT_EQ(read(), QStringLiteral("0.5"));
    QThread::msleep(150);
    EXPECT_EQ(read(), QStringLiteral("0.5"));
    EXPECT_EQ(read(), QStringLiteral("0.5"));
    // Same size, other value.
    ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"),
                                                    QStringLiteral("\"0.7\""), file));
    // 0.5 and 0.7 have the same length, so the file size alone cannot reveal this change.
    EXPECT_EQ(read(), QStringLiteral("0.7"));
    QThread::msleep(150);
    vb::SaveSetting(app, QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"), QStringLiteral("1.2"));
    EXPECT_EQ(read(), QStringLiteral("1.2"));
    QThread::msleep(150);
    EXPECT_EQ(read(), QStringLiteral("1.2"));
    // Removed behind the settings calls' back, as another program would: seen
    // at the next look at the file.
    ASSERT_TRUE(QFile::remove(file));
    // QFile::remove bypasses the profile functions as well, so the loss shows only when the file
    // is next checked. The test allows 60 ms for that, after which a missing file must give the
    // default.
    QThread::msleep(60);
    EXPECT_EQ(read(), QStringLiteral("none"));
}
