/*
 * Holds the interior texture tables and moves them between memory and INI files. On loading, the
 * selector file gives a set name, the name gives a file path, and the file fills the tables; the
 * name is also kept, because the further textures are looked up through it. On saving, the tables
 * go into a temporary copy whose bytes then replace the user's set file. Save failures are shown
 * in a message box and reported as false, while a refused name on loading leaves the tables as
 * they were.
 */
#include "plan/model/interior_textures.h"

#include <algorithm>
#include <climits>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "platform/io/folders.h"
#include "platform/io/ini.h"
#include "platform/io/safe_file.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"

std::array<std::array<QString, 6>, 7> gNaikanTexSets;
// An upper bound of 0 still leaves one entry, the spare one that the map carries beyond its count.
vb::Array<QString> gNaikanTexName(0);
vb::Array<int16_t> gNaikanTexIndex(0);
int16_t gNaikanTexCount = 0;
vb::Array<QString> gNaikanEtcTex(0);
int16_t gNaikanEtcTexCount = 0;
QString gNaikanTexSetName;
std::array<QString, 3> gNaikanExtraTex;

namespace {

// Stands in for a set or further texture whose key the file lacks.
const QString kDummy = QStringLiteral("dummy.bmp");
// In the order of gNaikanExtraTex and of the references declared on it in the header; the two must
// change together.
const char* const k3DKeys[3] = {"habaki", "mawari", "kaidanrail"};

QString key(const char* k) { return QString::fromLatin1(k); }

// A decimal integer with an optional sign and blanks around it; nothing else.
std::optional<int32_t> decimal(const QString& text)
{
    const QString t = text.trimmed();
    // Eleven characters are enough for "-2147483648", the longest 32-bit value. Something like
    // 99999999999 still fits that length and is turned away by the range test below.
    if (t.isEmpty() || t.size() > 11)
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int32_t(v);
}

// Data-relative.
QString setFolder() { return QStringLiteral("テクスチャ設定/内観"); }

void refuse(const QString& name)
{
    vb::MsgBox(QStringLiteral("内観テクスチャ設定の名前が正しくありません。") + QStringLiteral("\n") + name,
               vb::vbExclamation);
}

// Writes the tables into the INI file at path, key by key.
bool writeTables(const QString& file)
{
    bool ok = true;
    auto put = [&](const QString& section, const QString& k, const QString& value) {
        // The write stands to the left of &&, so the remaining keys are still written after one
        // fails, while ok remembers the failure.
        ok = platform::WritePrivateProfileString(section, k, value, file) && ok;
    };
    for (int s = 0; s < kNaikanSetCount; ++s)
        for (int slot = 0; slot < kNaikanSlotCount; ++slot)
            put(key(kNaikanSetSections[s]), key(kNaikanSlotKeys[slot]), gNaikanTexSets[s][slot]);
    const QString rooms = QStringLiteral("ROOMS");
    // The section is cleared first because its number of keys varies: going from five rooms to
    // three would otherwise leave ROOM4 and ROOM5 behind.
    if (!platform::DeletePrivateProfileSection(rooms, file))
        ok = false;
    const int16_t count = std::max<int16_t>(gNaikanTexCount, 0);
    put(rooms, QStringLiteral("COUNT"), QString::number(count));
    for (int16_t i = 0; i < count; ++i) {
        const QString* name = gNaikanTexName.find(i);
        const int16_t* index = gNaikanTexIndex.find(i);
        // Entry 0 becomes ROOM1, with the value "name,index". A name may hold commas itself, since
        // the loader splits at the last one.
        put(rooms, QStringLiteral("ROOM%1").arg(i + 1),
            (name ? *name : QString()) + QLatin1Char(',') + QString::number(index ? *index : 0));
    }
    for (int slot = 0; slot < kNaikanEtcCount; ++slot) {
        const QString* t = gNaikanEtcTex.find(slot);
        put(QStringLiteral("ETC"), key(kNaikanEtcKeys[slot]), t ? *t : QString());
    }
    for (int i = 0; i < 3; ++i)
        put(QStringLiteral("3D"), key(k3DKeys[i]), gNaikanExtraTex[std::size_t(i)]);
    return ok;
}

} // namespace

namespace NaikanModule {

QString InteriorSelectorPath() { return DataFileToRead(QStringLiteral("テクスチャ設定/内観.ini")); }

// A failure arrives either as a false result or as an exception. Both are turned into a text in
// cause, and an empty cause means success.
bool SaveInteriorSelector(const QString& name)
{
    const QString file = QStringLiteral("テクスチャ設定/内観.ini");
    QString cause;
    try {
        // Error 75 is the fallback when the profile functions failed without leaving a number.
        if (!platform::WritePrivateProfileString(QStringLiteral("INIT"), QStringLiteral("NAME"), name,
                                                 DataFileToWrite(file)))
            cause = vb::errorDescription(platform::ProfileWriteError() ? platform::ProfileWriteError() : 75);
    } catch (const vb::RuntimeError& e) {
        cause = e.description().isEmpty() ? vb::errorDescription(e.number()) : e.description();
    }
    if (cause.isEmpty())
        return true;
    vb::MsgBox(UserDataWriteFailure(QStringLiteral("内観テクスチャの選択"), file, cause), vb::vbExclamation);
    return false;
}

std::optional<QString> InteriorSetPath(const QString& name)
{
    // The name must be a plain file name: even "a/b", which stays below the folder, is refused
    // because of its separator.
    if (!platform::staysInFolder(name) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QStringLiteral("."))
        return std::nullopt;
    // The user's own set of that name first, else the installed one.
    return DataFileToRead(setFolder() + QLatin1Char('/') + name + QStringLiteral(".ini"));
}

// When the selector holds no name, the tables keep what they had.
void LoadInteriorTextureSettings()
{
    const QString name =
        CommonModule::GetIniString(QStringLiteral("INIT"), QStringLiteral("NAME"), QString(), InteriorSelectorPath());
    if (!name.isEmpty())
        LoadInteriorRoomTextures(name);
}

void LoadInteriorRoomTextures(const QString& name)
{
    const std::optional<QString> file = InteriorSetPath(name);
    if (!file)
        return;
    // Must be set before LoadInteriorEtcTextures is called below, which finds its file through
    // this name.
    gNaikanTexSetName = name;
    for (int s = 0; s < kNaikanSetCount; ++s)
        for (int slot = 0; slot < kNaikanSlotCount; ++slot)
            gNaikanTexSets[s][slot] =
                CommonModule::GetIniString(key(kNaikanSetSections[s]), key(kNaikanSlotKeys[slot]), kDummy, *file);

    // A COUNT that is no count gives an empty map; an entry without a comma
    // or without a number after its last comma is passed over; a set index
    // outside the table reads as set 0.
    const QString rooms = QStringLiteral("ROOMS");
    const std::optional<int32_t> n = decimal(CommonModule::GetIniString(rooms, QStringLiteral("COUNT"),
                                                                        QStringLiteral("0"), *file));
    // Limited to the 16-bit range because the number kept ends up in gNaikanTexCount.
    const int32_t count = n && *n >= 0 && *n <= INT16_MAX ? *n : 0;
    vb::Array<QString> names(count);
    vb::Array<int16_t> indexes(count);
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; ++i) {
        // The default for a missing key is a lone comma, which has no number after it, so such an
        // entry is skipped like a damaged one.
        const QString v = CommonModule::GetIniString(rooms, QStringLiteral("ROOM%1").arg(i), QStringLiteral(","), *file);
        // Splitting at the last comma keeps commas in the name: "A,B,2" is the name "A,B" with set
        // 2.
        const qsizetype p = v.lastIndexOf(QLatin1Char(','));
        if (p < 0)
            continue;
        const std::optional<int32_t> set = decimal(v.mid(p + 1));
        if (!set)
            continue;
        names[kept] = v.left(p);
        // Kept entries are packed without gaps, so with three rooms and a damaged ROOM2, ROOM3
        // lands at index 1. A set index of 9 becomes 0.
        indexes[kept] = int16_t(*set >= 0 && *set <= 6 ? *set : 0);
        ++kept;
    }
    // Trims both arrays to the entries kept plus the spare one, before they replace the current
    // map together.
    names.redimPreserve(kept);
    indexes.redimPreserve(kept);
    gNaikanTexName = std::move(names);
    gNaikanTexIndex = std::move(indexes);
    gNaikanTexCount = int16_t(kept);

    LoadInteriorEtcTextures();
    for (int i = 0; i < 3; ++i) {
        QString& held = gNaikanExtraTex[std::size_t(i)];
        // The default is the string already held, so a key missing from the file leaves the
        // current value instead of the dummy picture.
        held = CommonModule::GetIniString(QStringLiteral("3D"), key(k3DKeys[i]), held, *file);
    }
}

void LoadInteriorEtcTextures()
{
    // An empty or refused set name reads every key as its default.
    const std::optional<QString> file = InteriorSetPath(gNaikanTexSetName);
    gNaikanEtcTexCount = kNaikanEtcCount;
    // Slots 0..3 plus a spare entry; the count above leaves the spare out.
    gNaikanEtcTex.redim(kNaikanEtcCount);
    for (int slot = 0; slot < kNaikanEtcCount; ++slot)
        gNaikanEtcTex[slot] = file ? CommonModule::GetIniString(QStringLiteral("ETC"), key(kNaikanEtcKeys[slot]),
                                                                 kDummy, *file)
                                   : kDummy;
}

bool SaveInteriorTextureIni(const QString& name)
{
    // This first lookup serves to check the name. The path to write is worked out again below,
    // since this one may be an installed file.
    std::optional<QString> target = InteriorSetPath(name);
    if (!target) {
        refuse(name);
        return false;
    }
    const QString failed = QStringLiteral("内観テクスチャ設定を保存できませんでした。");
    // The keys are written into a copy, which then replaces the set file in
    // one step: a failure halfway leaves the old file as it was.
    QString tempPath;
    int error = 0;
    try {
        // Saved into the user's copy (started from the installed set of
        // that name, if any): the installed sets stay as shipped.
        target = DataFileToWrite(setFolder() + QLatin1Char('/') + name + QStringLiteral(".ini"));
        QTemporaryFile temp(platform::privateTempFolder() + QStringLiteral("/naikan-XXXXXX.ini"));
        if (!temp.open()) {
            error = vb::ErrPathFileAccess;
        } else {
            // The old contents are copied first, so keys and sections that writeTables does not
            // touch survive the replacement.
            QFile old(*target);
            if (old.exists()) {
                if (!old.open(QIODevice::ReadOnly))
                    error = vb::ErrPermissionDenied;
                else if (temp.write(old.readAll()) < 0)
                    error = vb::ErrDiskFull;
            }
            // Closed so that the copied bytes are on disk before the profile functions open the
            // file by its name. The temporary file itself stays until temp goes out of scope.
            temp.close();
            // Each step runs only while error is 0, so the first cause is the one shown. A failure
            // without a number counts as a path or file access error.
            if (error == 0 && !writeTables(temp.fileName()))
                error = platform::ProfileWriteError() != 0 ? platform::ProfileWriteError() : vb::ErrPathFileAccess;
            if (error == 0) {
                // Read back through a second file object, because the keys were written by name
                // and not through temp.
                QFile written(temp.fileName());
                if (!written.open(QIODevice::ReadOnly)) {
                    error = vb::ErrPathFileAccess;
                } else {
                    const QByteArray bytes = written.readAll();
                    written.close();
                    error = platform::WriteWholeFile(*target, bytes);
                }
            }
        }
    } catch (const vb::RuntimeError& e) {
        error = e.number();
    }
    // Failures of the steps above and exceptions meet here, giving one message with the
    // description of the error number.
    if (error != 0) {
        vb::MsgBox(failed + QStringLiteral("\n") + vb::errorDescription(error), vb::vbExclamation);
        return false;
    }
    return true;
}

} // namespace NaikanModule
