// The preferences the design outline reads and writes, and the twins of the
// initial-settings files.
#include <optional>

#include <QDir>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

namespace {

const QString kGaiyou = QStringLiteral("Gaiyou");

// Where one Siyou value is looked for: its key in the user's Gaiyou section, its key in the INIT
// section of the DataHeimenIniPath file, and the text used when neither gives a number.
struct HeightKey {
    const char16_t* preference;
    const char16_t* heimen;
    const char16_t* builtIn;
};
// Siyou 0-5 in order.
constexpr HeightKey kHeightKeys[6] = {
    {u"Koubai", u"koubai", u"4.0"},     {u"NokiNoDe", u"nokinode", u"600"}, {u"NokiDaka3F", u"noki3", u"9000"},
    {u"NokiDaka2F", u"noki2", u"6200"}, {u"NokiDaka1F", u"noki1", u"3400"}, {u"KisoTaka", u"kiso", u"400"},
};

// Gives nothing both for text that is no number and for a number CSng cannot hold, so that the
// caller can go on to its next source without handling an exception.
std::optional<float> single(const QString& text)
{
    if (!vb::IsNumeric(text))
        return std::nullopt;
    try {
        return vb::CSng(text);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

// As single, but for 16 bits: 40000 is numeric, yet CInt overflows, and the caller's default is
// used.
std::optional<int16_t> integer(const QString& text)
{
    if (!vb::IsNumeric(text))
        return std::nullopt;
    try {
        return vb::CInt(text);
    } catch (const vb::RuntimeError&) {
        return std::nullopt;
    }
}

QString str(const char16_t* s) { return QString::fromUtf16(s); }

} // namespace

// Mode 1 reads the preferences into gGaiyou and gBukkenSheetSet, mode 2 writes the heights, band
// sizes and second method name back, and any other mode does nothing. The method number and the
// sheet file name are read in mode 1 but are not among the keys written in mode 2.
void SekkeiGaiyoModel::ReadWritePreferences(int16_t mode)
{
    const QString& pref = preferencePath;
    if (mode == 1) {
        const QString heimen = DataHeimenIniPath();
        for (std::size_t i = 0; i < 6; ++i) {
            const HeightKey& k = kHeightKeys[i];
            // The INIT value is fetched first because it serves as the default of the preference
            // lookup that follows.
            const QString fallback =
                CommonModule::GetIniString(QStringLiteral("INIT"), str(k.heimen), str(k.builtIn), heimen);
            const QString text = CommonModule::GetIniString(kGaiyou, str(k.preference), fallback, pref);
            // Text that is no number falls back to the next source.
            std::optional<float> v = single(text);
            // With abc as the preference and 5.0 in the INIT section the result is 5.0; if that
            // text is no number either, the built-in one is taken.
            if (!v)
                v = single(fallback);
            if (!v)
                v = single(str(k.builtIn));
            // The value is read without a test because the built-in texts are plain numbers; a new
            // entry in kHeightKeys has to keep to that.
            gGaiyou.Siyou[i] = *v;
        }
        // The pitch is brought to one decimal, the form CheckField shows it in: 4.26 becomes 4.3.
        if (auto p = single(vb::Format(gGaiyou.Siyou[0], QStringLiteral("0.0"))))
            gGaiyou.Siyou[0] = *p;
        gBukkenSheetSet.Kouhou =
            integer(CommonModule::GetIniString(kGaiyou, QStringLiteral("DefKouhou"), QStringLiteral("1"), pref))
                .value_or(1);
        gBukkenSheetSet.FileName = CommonModule::GetIniString(kGaiyou, QStringLiteral("DefBukkenSheet"), {}, pref);
        // A default file is looked up just for method 1, and just when the preferences name none.
        if (gBukkenSheetSet.FileName.isEmpty() && gBukkenSheetSet.Kouhou == 1)
            gBukkenSheetSet.FileName = FirstDefaultSheetSetFile();
        gGaiyou.Gaiheki[0] =
            integer(CommonModule::GetIniString(kGaiyou, QStringLiteral("KabeTaka1"), QStringLiteral("0"), pref))
                .value_or(0);
        gGaiyou.Gaiheki[1] =
            integer(CommonModule::GetIniString(kGaiyou, QStringLiteral("KabeTaka2"), QStringLiteral("0"), pref))
                .value_or(0);
    } else if (mode == 2) {
        QList<std::pair<QString, QString>> keys;
        for (std::size_t i = 0; i < 6; ++i)
            keys.append({str(kHeightKeys[i].preference), vb::CStr(gGaiyou.Siyou[i])});
        keys.append({QStringLiteral("KabeTaka1"), QString::number(gGaiyou.Gaiheki[0])});
        keys.append({QStringLiteral("KabeTaka2"), QString::number(gGaiyou.Gaiheki[1])});
        keys.append({QStringLiteral("Kouhou2Name"), kouhouCaption[1]});
        WritePreferences(keys);
        // Read from the user's copy from now on.
        preferencePath = PreferenceIniPath();
    }
}

void SekkeiGaiyoModel::LoadMethod2Name()
{
    // The present caption is passed as the default, so a missing key leaves the name as it is.
    kouhouCaption[1] =
        CommonModule::GetIniString(kGaiyou, QStringLiteral("Kouhou2Name"), kouhouCaption[1], preferencePath);
}

// Puts the values of an initial-settings file into the outline's text fields, not into gGaiyou. A
// missing or empty key leaves its field unchanged. KeyCombo must be filled before, since the
// fitting key is checked against its count.
void SekkeiGaiyoModel::ApplyInitSettings(const QString& iniPath)
{
    const QString init = QStringLiteral("INIT");
    const QString key = CommonModule::GetIniString(init, QStringLiteral("TateguKey"), QStringLiteral("-1"), iniPath);
    // Only a whole number names an entry.
    bool whole = false;
    const int n = key.trimmed().toInt(&whole);
    // TateguKey is a position in KeyCombo and not a key value: 0 selects the entry for all sheets,
    // and -1, also the default, selects nothing.
    if (whole && n != -1 && n >= 0 && n < KeyCombo.count())
        selectKey(n);

    struct Target {
        const char16_t* key;
        QString* field;
    };
    // The TextSiyou indexes agree with kHeightKeys, where noki1 is entry 4 and koubai entry 0. In
    // TextGaiheki the height is 0 and the width 1.
    const Target targets[] = {
        {u"noki1", &TextSiyou[4]},     {u"noki2", &TextSiyou[3]},     {u"noki3", &TextSiyou[2]},
        {u"kiso", &TextSiyou[5]},      {u"dousasi", &TextGaiheki[1]}, {u"douHeight", &TextGaiheki[0]},
        {u"koubai", &TextSiyou[0]},    {u"nokinode", &TextSiyou[1]},
    };
    for (const Target& t : targets) {
        const QString v = CommonModule::GetIniString(init, str(t.key), {}, iniPath);
        // The fields are checked only when the user leaves them: a value that
        // is no number would reach the outline unchecked.
        if (!v.isEmpty() && vb::IsNumeric(v))
            *t.field = v;
    }
}

QString SekkeiGaiyoModel::FirstDefaultSheetSetFile()
{
    // Takes whichever name the folder listing gives first, or an empty text when there is no such
    // file.
    const QStringList names = DataFolderEntries(QStringLiteral("初期設定/在来工法"), {QStringLiteral("*.bsd")});
    return names.isEmpty() ? QString() : names.first();
}
