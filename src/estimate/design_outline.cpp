/*
 * Defines the shared design outline globals and maps floor levels 0 to 3 onto Siyou[5] down to
 * Siyou[2].
 */
#include "estimate/design_outline.h"

#include "platform/vb/error.h"

GaiyouRec gGaiyou;
int16_t gGaiyouFlag = 0;
vb::Array<QString> gAreaTexts(10);
QString gMasterDBPath;
InitSettingRec gInitSettingRec;
int16_t gBukkenSheetLoaded = 0;

float& gFloorLevel(int k)
{
    if (k < 0 || k > 3)
        throw vb::RuntimeError(vb::ErrSubscript);
    return gGaiyou.Siyou[std::size_t(5 - k)];
}
