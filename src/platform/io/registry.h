#pragma once
// The registry setting statements on one INI file per application under
// $XDG_CONFIG_HOME/vozur/ (default ~/.config/vozur/), named by the
// application name in lower case ("TAMRIX2" and "Tamrix2" share
// "tamrix2.ini"). Section and key names are matched without letter case.
// Values round-trip exactly (line breaks, blanks and quotes included).
#include <utility>
#include <vector>

#include <QString>

namespace vb {

// The stored value, or defaultValue when the application, section or key is
// missing.
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Throws vb::RuntimeError(5) for an empty name, a key holding '=' or a line
// break, or a section or key name with a character that CP932 cannot hold
// (values may hold any text), and 75 when the store cannot be written.
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);
// Removes a key, a whole section, or (section empty) every setting of the
// application. Removing what does not exist does nothing.
void DeleteSetting(const QString& appName, const QString& section = QString(),
                   const QString& key = QString());
// Every key and value of a section in stored order; empty when missing.
std::vector<std::pair<QString, QString>> GetAllSettings(const QString& appName,
                                                        const QString& section);

// The INI file that holds an application's settings.
QString settingsFilePath(const QString& appName);

} // namespace vb
