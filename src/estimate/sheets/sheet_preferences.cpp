#include "estimate/sheets/sheet_preferences.h"

#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "program/program_globals.h"

QString PreferenceIniPath()
{
    if (auto p = platform::resolveInFolder(gDataFolder, QStringLiteral("Preference.ini")))
        return *p;
    return gDataFolder + QStringLiteral("/Preference.ini");
}

void WriteDefaultSheetPreference(int16_t method, const QString& file)
{
    const QString ini = PreferenceIniPath();
    platform::WritePrivateProfileString(QStringLiteral("Gaiyou"), QStringLiteral("DefKouhou"), QString::number(method),
                                        ini);
    platform::WritePrivateProfileString(QStringLiteral("Gaiyou"), QStringLiteral("DefBukkenSheet"), file, ini);
}
