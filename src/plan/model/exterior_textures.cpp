#include "plan/model/exterior_textures.h"

#include "program/program_globals.h"
#include "program/settings_files.h"
#include "platform/io/folders.h"
#include "platform/io/textfile.h"
#include "platform/sys/uihooks.h"
#include <optional>

#include <QSet>

#include "platform/vb/error.h"

QString gTextureSetName;

namespace {

// The set file of a name; nullopt for a name that would leave the folder.
std::optional<QString> setFile(const QString& name)
{
    const QString relative = QStringLiteral("テクスチャ設定/外観/") + name + QStringLiteral(".dat");
    if (!platform::staysInFolder(relative))
        return std::nullopt;
    // The user's own set of that name first, else the installed one.
    return DataFileToRead(relative);
}

} // namespace

namespace CommonETCModule {

void LoadExteriorTextureSet(const QString& name)
{
    gTextureTable.redimPreserve(31);
    gTextureCount = 31;
    std::optional<QString> path;
    if (!name.isEmpty()) {
        LoadExteriorTextureSet(QString());
        gTextureSetName = name;
        path = setFile(name);
    } else {
        gTextureSetName.clear();
        path = setFile(QStringLiteral("default"));
    }
    if (!path)
        return;
    platform::TextReader in;
    try {
        in = platform::TextReader::openFile(*path);
    } catch (const platform::RefusedFile& e) {
        // Sets load again with every new drawing: said once is enough.
        static QSet<QString> told;
        if (!told.contains(e.description())) {
            told.insert(e.description());
            vb::MsgBox(e.description(), vb::vbExclamation);
        }
        return;
    } catch (const vb::RuntimeError&) {
        return;
    }
    try {
        for (int i = 0; i <= 30; ++i)
            gTextureTable[i] = in.atEnd() ? QString() : in.inputString();
    } catch (const vb::RuntimeError&) {
        return;   // the slots read so far stay
    }
    if (gTextureTable[30].isEmpty())
        gTextureTable[30] = gTextureTable[27];
}

void LoadDefaultExteriorTextures()
{
    // The set the user chose last (the user's copy of the selector) first.
    const QString file = DataFileToRead(QStringLiteral("テクスチャ設定/外観.ini"));
    const QString name = CommonModule::GetIniString(QStringLiteral("INIT"), QStringLiteral("NAME"), QString(), file);
    if (!name.isEmpty())
        LoadExteriorTextureSet(name);
}

} // namespace CommonETCModule
