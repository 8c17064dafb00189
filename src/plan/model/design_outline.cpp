/*
 * Holds the design outline and settings globals and turns a storey level or a construction method
 * into the value stored for it.
 */
#include "plan/model/design_outline.h"

#include "platform/vb/error.h"
#include "program/program_globals.h"

GaiyouRec gGaiyou;
int16_t gGaiyouFlag = 0;
vb::Array<QString> gAreaTexts(10);
QString gMasterDBPath;
InitSettingRec gInitSettingRec;
int16_t gBukkenSheetLoaded = 0;

// Returns a reference into gGaiyou, so assigning to the result changes the outline itself. Level
// 1, for example, is element 5 - 1 = 4.
float& gFloorLevel(int k)
{
    if (k < 0 || k > 3)
        throw vb::RuntimeError(vb::ErrSubscript);
    return gGaiyou.Siyou[std::size_t(5 - k)];
}

namespace CommonETCModule {

QString GetInitialSettingsFolder()
{
    const int16_t m = gInitSettingRec.Kouhou;
    QString method;
    if (m == 0 || m == 1)
        method = QStringLiteral("初期設定/在来工法");
    else if (m == 2)
        method = QStringLiteral("初期設定/2X4工法");
    else
        return QString();
    return gDataFolder + QLatin1Char('/') + method + QLatin1Char('/') + gInitSettingRec.FileName;
}

} // namespace CommonETCModule
