/*
 * Locates the user's preference file and writes keys to its "Gaiyou" section, turning a failure of
 * either kind, error code or exception, into one message.
 */
#include "estimate/sheets/sheet_preferences.h"

#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

QString PreferenceIniPath() { return DataFileToRead(QStringLiteral("Preference.ini")); }

bool WritePreferences(const QList<std::pair<QString, QString>>& keys)
{
    const QString name = QStringLiteral("Preference.ini");
    QString cause;
    try {
        const QString ini = DataFileToWrite(name);
        for (const auto& [key, value] : keys) {
            // The first failure ends the loop; keys written before it stay in the file, so false
            // can also mean partly saved.
            if (!platform::WritePrivateProfileString(QStringLiteral("Gaiyou"), key, value, ini)) {
                const int number = platform::ProfileWriteError();
                // Number 0 is replaced by 75 so that cause gets a text: an empty cause counts as
                // success below.
                cause = vb::errorDescription(number ? number : 75);
                break;
            }
        }
    } catch (const vb::RuntimeError& e) {
        cause = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
    }
    if (cause.isEmpty())
        return true;
    vb::MsgBox(UserDataWriteFailure(QStringLiteral("設計概要の初期値"), name, cause), vb::vbExclamation, gAppTitle);
    return false;
}

void WriteDefaultSheetPreference(int16_t method, const QString& file)
{
    // The result can be dropped because WritePreferences has already told the user of a failure.
    WritePreferences({{QStringLiteral("DefKouhou"), QString::number(method)}, {QStringLiteral("DefBukkenSheet"), file}});
}
