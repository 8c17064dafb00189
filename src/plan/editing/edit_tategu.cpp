// The fitting settings of the editing commands and the fitting element made
// at the end of a fitting input.
#include "plan/editing/edit_tategu.h"

#include "plan/model/settings_files.h"
#include "platform/io/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

int16_t gTateguWModify = 0;

namespace {
int16_t wholeOrZero(const QString& text)
{
    try {
        return vb::CInt(text.trimmed());
    } catch (const vb::RuntimeError&) {
        return 0;
    }
}
} // namespace

void LoadTateguWModify()
{
    gTateguWModify = wholeOrZero(
        CommonModule::GetIniString(QStringLiteral("Tategu"), QStringLiteral("WModify"), QStringLiteral("0"),
                                   DataHeimenIniPath()));
}

bool TateguKosyouOneRoom()
{
    const QString v = vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"),
                                     QStringLiteral("TateguKosyou"), QStringLiteral("0"));
    return wholeOrZero(v) == 0;
}
