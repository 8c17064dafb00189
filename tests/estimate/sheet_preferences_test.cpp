// The user's preferences: read from the user's own copy of "Preference.ini"
// when there is one, else the installed file; written into the user's copy,
// made from the installed file (found in any letter case) the first time.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

namespace {
// A file that cannot be opened gives the same empty result as an empty one, so compare against
// known content.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(SheetPreferences, WritesBothKeysIntoTheUsersCopyOfTheInstalledFile)
{
    QTemporaryDir dir;
    const QString saved = gDataFolder;
    gDataFolder = dir.path();
    // With no file in either place, the installed path in its standard spelling is returned.
    EXPECT_EQ(PreferenceIniPath(), dir.path() + QStringLiteral("/Preference.ini"));
    const QString lower = dir.path() + QStringLiteral("/preference.INI");
    {
        QFile f(lower);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Gaiyou]\r\nKoubai=4.5\r\n");
    }
    // The file was written directly through QFile, so cached profile data has to be dropped before
    // the path and keys are read.
    platform::clearProfileCache();
    EXPECT_EQ(PreferenceIniPath(), lower);
    // The first write copies the installed file to the user's folder and sets both keys there.
    // From then on the path lookup prefers that copy.
    WriteDefaultSheetPreference(2, QStringLiteral("標準.bsd"));
    platform::clearProfileCache();
    const QString own = platform::userDataFolderPath() + QStringLiteral("/Preference.ini");
    EXPECT_EQ(PreferenceIniPath(), own);
    const QString g = QStringLiteral("Gaiyou");
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("DefKouhou"), {}, own), QStringLiteral("2"));
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("DefBukkenSheet"), {}, own),
              QStringLiteral("標準.bsd"));
    // Koubai was never written by the call, so it can only have come over with the copied file.
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("Koubai"), {}, own), QStringLiteral("4.5"));
    // The installed file keeps its bytes, and no second one appears beside it under the standard
    // spelling.
    EXPECT_EQ(bytesOf(lower), QByteArray("[Gaiyou]\r\nKoubai=4.5\r\n"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Preference.ini")));
    gDataFolder = saved;
}

TEST(SheetPreferences, AUsersCopyThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    const QString saved = gDataFolder;
    gDataFolder = dir.path();
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    const QString own = platform::userDataFolderPath();
    // Only the parent is created, which leaves the folder's own name free for the blocking file.
    QDir().mkpath(QFileInfo(own).path());
    {
        QFile blocker(own);   // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // No folder can be made where a plain file has the name, so the write returns false after one
    // message that names the target path.
    EXPECT_FALSE(WritePreferences({{QStringLiteral("DefKouhou"), QStringLiteral("2")}}));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].startsWith(QStringLiteral("設計概要の初期値を保存できませんでした。")));
    EXPECT_TRUE(ui->msgBoxPrompts()[0].contains(own + QStringLiteral("/Preference.ini")));
    // The blocking file must go, or later tests could not create the user's folder.
    QFile::remove(own);
    gDataFolder = saved;
}
