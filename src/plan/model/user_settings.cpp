/*
 * Reads settings in two layers: the user's own heimen.ini first, then the one in the data folder,
 * which also supplies the caller's default. Saving writes only to the configuration folder.
 */
#include "plan/model/user_settings.h"

#include "program/settings_files.h"
#include "platform/io/folders.h"
#include "platform/io/ini.h"

QString UserHeimenIniPath()
{
    return platform::configFolderPath() + QStringLiteral("/heimen.ini");
}

QString GetHeimenSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    // Any value returned here, even an empty one, ends the lookup.
    if (std::optional<QString> own = platform::profileValue(section, key, UserHeimenIniPath()))
        return *own;
    return platform::GetPrivateProfileString(section, key, defaultValue, DataHeimenIniPath());
}

bool SaveHeimenSetting(const QString& section, const QString& key, const QString& value)
{
    return platform::WritePrivateProfileString(section, key, value,
                                               platform::configFolder() + QStringLiteral("/heimen.ini"));
}
