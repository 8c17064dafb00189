/*
 * Moves drawing settings between the program's globals and an INI file. Reading selects a grid by
 * its module length and then fills the roof and sill values; writing stores the module with the
 * storey levels and outer-wall values, so MODULE is the one key both directions share.
 */
#include "plan/model/module_settings.h"

#include "plan/model/drawing_reset.h"
#include "plan/model/grid_table.h"
#include "plan/model/design_outline.h"
#include "program/settings_files.h"
#include "plan/model/storey_levels.h"
#include "platform/io/ini.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

// The value of a key as a number; a value that is not one leaves `current`.
template <typename T, typename Conv>
void readNumber(const QString& path, const QString& section, const QString& key, T& current, Conv conv)
{
    // The current value serves as the default, so a missing key converts back to itself. A failing
    // conversion throws before the assignment.
    const QString text = CommonModule::GetIniString(section, key, QString::number(current), path);
    try {
        current = conv(text);
    } catch (const vb::RuntimeError&) {
    }
}

} // namespace

namespace FileIOModule {

void ReadModuleSettings(const QString& path)
{
    // A missing or non-numeric MODULE therefore looks for the 910 grid.
    int32_t module = 910;
    readNumber(path, QStringLiteral("INIT"), QStringLiteral("MODULE"), module,
               [](const QString& s) { return vb::CLng(s); });
    // The first grid with this module wins; without a match the current grid stays selected.
    for (int16_t i = 0; i < gGridCount; ++i) {
        const GridRec* r = gGridTable.find(i);
        if (r && r->Module == module) {
            gCurGrid = i;
            CommonETCModule::ApplyCurrentGrid();
            break;
        }
    }
    const auto toLong = [](const QString& s) { return vb::CLng(s); };
    // This key sits in its own section, unlike the others.
    readNumber(path, QStringLiteral("Yane"), QStringLiteral("yaneatumi"), gYaneAtumi, toLong);
    readNumber(path, QStringLiteral("INIT"), QStringLiteral("dodai"), gDodai, toLong);
    readNumber(path, QStringLiteral("INIT"), QStringLiteral("keraba"), gKeraba, toLong);
    readNumber(path, QStringLiteral("INIT"), QStringLiteral("autoyane"), gAutoYane,
               [](const QString& s) { return vb::CInt(s); });
}

bool WriteModuleSettings(const QString& path)
{
    const QString section = QStringLiteral("INIT");
    const std::pair<const char*, QString> values[] = {
        {"MODULE", vb::CStr(int32_t(gModule))},
        {"TateguKey", vb::CStr(int32_t(gGaiyouFlag))},
        {"noki1", vb::CStr(gFloorLevel(1))},
        {"noki2", vb::CStr(gFloorLevel(2))},
        {"noki3", vb::CStr(gFloorLevel(3))},
        {"kiso", vb::CStr(gFloorLevel(0))},
        {"dousasi", vb::CStr(int32_t(gGaiyou.Gaiheki[1]))},
        {"douHeight", vb::CStr(int32_t(gGaiyou.Gaiheki[0]))},
    };
    bool ok = true;
    // The write stands before "&& ok", so the remaining keys are still attempted after one fails.
    for (const auto& [key, value] : values)
        ok = platform::WritePrivateProfileString(section, QString::fromLatin1(key), value, path) && ok;
    return ok;
}

} // namespace FileIOModule
