#include "platform/io/registry.h"

#include <QSet>

#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/vb/cp932.h"
#include "platform/vb/error.h"

namespace vb {

namespace {

// Values are stored in quotes with \\, \r, \n and \uXXXX (a character CP932
// cannot hold) escaped, so that any text comes back as it was saved.
QString encodeValue(const QString& v)
{
    QString out;
    out.reserve(v.size() + 2);
    out += u'"';
    for (QChar c : v) {
        switch (c.unicode()) {
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        default: {
            // Only what comes back from CP932 unchanged is written as it is.
            int32_t code = c.unicode() < 0x20 ? -1 : vb::cp932Encode(c.unicode());
            if (code < 0 || vb::cp932Decode(uint16_t(code)) != c.unicode())
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
        }
    }
    out += u'"';
    return out;
}

int hexValue(QChar c)
{
    ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Unknown escapes are kept as they stand, so a hand-edited value survives.
QString decodeValue(const QString& v)
{
    QString out;
    out.reserve(v.size());
    for (qsizetype i = 0; i < v.size(); ++i) {
        QChar c = v[i];
        if (c != u'\\' || i + 1 >= v.size()) {
            out += c;
            continue;
        }
        QChar n = v[i + 1];
        if (n == u'\\') { out += u'\\'; ++i; }
        else if (n == u'r') { out += u'\r'; ++i; }
        else if (n == u'n') { out += u'\n'; ++i; }
        else if (n == u'u' && i + 5 < v.size()) {
            int code = 0;
            bool ok = true;
            for (int k = 2; k < 6; ++k) {
                int h = hexValue(v[i + k]);
                if (h < 0) { ok = false; break; }
                code = code * 16 + h;
            }
            if (ok) {
                out += QChar(char16_t(code));
                i += 5;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

bool validName(const QString& s)
{
    return !s.trimmed().isEmpty() && !s.contains(u'\n') && !s.contains(u'\r');
}

// The store keeps names in CP932; one it cannot hold would be saved as "?".
bool storableName(const QString& s)
{
    const QString name = s.trimmed();
    return vb::fromCp932(vb::toCp932(name)) == name;
}

} // namespace

QString settingsFilePath(const QString& appName)
{
    QString name = appName.trimmed().toLower();
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c == u':')
            c = u'_';
    }
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("_") + name;
    return platform::configFolder() + u'/' + name + QStringLiteral(".ini");
}

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    if (!validName(appName) || !validName(section) || !validName(key))
        return defaultValue;
    auto v = platform::profileValue(section, key, settingsFilePath(appName), platform::kProfileNoLimit);
    return v ? decodeValue(*v) : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value)
{
    if (!validName(appName) || !validName(section) || !validName(key) || key.contains(u'=')
        || key.trimmed().startsWith(u';') || key.trimmed().startsWith(u'[') || section.contains(u']'))
        throw RuntimeError(ErrInvalidCall);
    for (const QString* name : {&section, &key})
        if (!storableName(*name))
            throw RuntimeError(ErrInvalidCall,
                               QStringLiteral("The setting name \"%1\" has a character the settings file cannot "
                                              "hold (CP932)")
                                   .arg(*name));
    if (!platform::WritePrivateProfileString(section, key, encodeValue(value), settingsFilePath(appName)))
        throw RuntimeError(ErrPathFileAccess);
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    if (!validName(appName))
        return;
    QString file = settingsFilePath(appName);
    bool ok = true;
    if (section.trimmed().isEmpty())
        ok = platform::DeleteProfileFile(file);
    else if (key.trimmed().isEmpty())
        ok = platform::DeletePrivateProfileSection(section, file);
    else
        ok = platform::DeletePrivateProfileKey(section, key, file);
    if (!ok)
        throw RuntimeError(ErrPathFileAccess);
}

std::vector<std::pair<QString, QString>> GetAllSettings(const QString& appName, const QString& section)
{
    std::vector<std::pair<QString, QString>> out;
    if (!validName(appName) || !validName(section))
        return out;
    QString file = settingsFilePath(appName);
    QSet<QString> seen;
    for (const QString& key : platform::GetPrivateProfileKeys(section, file)) {
        QString folded = key.toCaseFolded();
        if (seen.contains(folded))
            continue; // a later duplicate is hidden by the first, as reads see it
        seen.insert(folded);
        auto v = platform::profileValue(section, key, file, platform::kProfileNoLimit);
        out.emplace_back(key, v ? decodeValue(*v) : QString());
    }
    return out;
}

} // namespace vb
