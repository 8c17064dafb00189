// The default initial-settings file in the user's preferences.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "program/program_globals.h"

TEST(SheetPreferences, WritesBothKeysIntoTheFileOfAnyLetterCase)
{
    QTemporaryDir dir;
    const QString saved = gDataFolder;
    gDataFolder = dir.path();
    EXPECT_EQ(PreferenceIniPath(), dir.path() + QStringLiteral("/Preference.ini"));
    const QString lower = dir.path() + QStringLiteral("/preference.INI");
    {
        QFile f(lower);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Gaiyou]\r\nKoubai=4.5\r\n");
    }
    platform::clearProfileCache();
    EXPECT_EQ(PreferenceIniPath(), lower);
    WriteDefaultSheetPreference(2, QStringLiteral("標準.bsd"));
    platform::clearProfileCache();
    const QString g = QStringLiteral("Gaiyou");
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("DefKouhou"), {}, lower), QStringLiteral("2"));
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("DefBukkenSheet"), {}, lower),
              QStringLiteral("標準.bsd"));
    EXPECT_EQ(platform::GetPrivateProfileString(g, QStringLiteral("Koubai"), {}, lower), QStringLiteral("4.5"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/Preference.ini")));
    gDataFolder = saved;
}
