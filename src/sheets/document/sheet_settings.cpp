#include "sheets/document/sheet_settings.h"

#include <QString>

#include "platform/io/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

int16_t gDispKai = -1;
int16_t gDispRitumen = -1;
int16_t gYanesen = -1;
int16_t gDispSunpou = -1;
int16_t gDispToorisin = 0;
int16_t gHeimenSyukusyaku = 100;
int16_t gRitumenSyukusyaku = 100;
int16_t gYoushiGridDisp = -1;
int16_t gDispYukamoyou = -1;
int16_t gDispTatamimoyou = -1;
int16_t gDispYokaWhite = 0;
int16_t gDispHasira = -1;
int16_t gDispBihinSheetColor = 0;
int16_t gDispGaikouWhite = 0;
int16_t gDispGaikou = 0;

int16_t gUsePaperFrame = 0;
int16_t gCadIdDisplay = 0;
int16_t gBihinKeepFill = 0;

int32_t gPlanScale = 1000;
int32_t gRitumenScale = 1000;
float gBitmapScale = 0.0f;   // above 0 only while a page is drawn into an image

int16_t ReadSheetSetting(const char* key, int16_t fallback)
{
    const QString v = vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                                     QString::number(fallback));
    try {
        return vb::CInt(v);
    } catch (const vb::RuntimeError&) {
        return fallback;
    }
}

namespace {

int16_t setting(const char* key, int16_t fallback) { return ReadSheetSetting(key, fallback); }

// A scale denominator whose tenfold is a model length per centimetre.
int16_t scaleSetting(const char* key)
{
    const int16_t v = setting(key, 100);
    return v >= 1 && v <= 3276 ? v : int16_t(100);
}

} // namespace

void LoadSheetDisplaySettings()
{
    gDispKai = setting("DispKai", -1);
    gDispRitumen = setting("DispRitumen", -1);
    gYanesen = setting("Yanesen", -1);
    gDispSunpou = setting("DispSunpou", -1);
    gDispToorisin = setting("DispToorisin", 0);
    gHeimenSyukusyaku = scaleSetting("HeimenSyukusyaku");
    gRitumenSyukusyaku = scaleSetting("RitumenSyukusyaku");
    // The frame and its title block follow the stored choice from the start,
    // not only once the options dialog has read it.
    gUsePaperFrame = setting("Youshiwaku", -1);
    gYoushiGridDisp = setting("YoushiGridDisp", -1);
    gDispYukamoyou = setting("DispYukamoyou", -1);
    gDispTatamimoyou = setting("DispTatamimoyou", -1);
    gDispYokaWhite = setting("DispYokaWhite", 0);
    gPlanScale = int32_t(gHeimenSyukusyaku) * 10;
    gRitumenScale = int32_t(gRitumenSyukusyaku) * 10;
    gDispHasira = setting("DispHasira", -1);
    gDispBihinSheetColor = setting("DispBihinSheetColor", 0);
}
