// The display settings of printed drawings, read from "TAMRIX2"/"Vozur".
#include <gtest/gtest.h>

#include "platform/io/registry.h"
#include "sheets/document/sheet_settings.h"

namespace {

// Works on the stored settings themselves. Each test starts without the section, writes the keys
// it needs and calls LoadSheetDisplaySettings, which copies them into the globals being checked.
class SheetSettings : public ::testing::Test {
protected:
    void SetUp() override { vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur")); }
    void TearDown() override
    {
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        // Deleting the keys does not touch the globals, so a reload puts them back to their
        // defaults for later tests.
        LoadSheetDisplaySettings();
    }
    static void set(const char* key, const char* value)
    {
        vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                        QString::fromLatin1(value));
    }
};

TEST_F(SheetSettings, MissingKeysTakeTheirDefaults)
{
    // Values other than the defaults, so the load has to overwrite them for the checks to pass.
    gUsePaperFrame = 0;
    gDispToorisin = 5;
    LoadSheetDisplaySettings();
    const int16_t minusOne[] = {gDispKai, gDispRitumen, gYanesen, gDispSunpou, gYoushiGridDisp,
                                gDispYukamoyou, gDispTatamimoyou, gDispHasira, gUsePaperFrame};
    for (int16_t v : minusOne)
        EXPECT_EQ(v, -1);
    EXPECT_EQ(gDispToorisin, 0);
    EXPECT_EQ(gDispYokaWhite, 0);
    EXPECT_EQ(gDispBihinSheetColor, 0);
    EXPECT_EQ(gHeimenSyukusyaku, 100);
    // The plan scale is ten times the setting: 100 * 10 = 1000.
    EXPECT_EQ(gPlanScale, 1000);
    EXPECT_EQ(gRitumenScale, 1000);
}

TEST_F(SheetSettings, ValuesThatAreNoNumbersTakeTheirDefaultsAndScalesStayInRange)
{
    const struct {
        const char* key;
        const char* value;
        // A pointer, because the row is built before the load and the variable must be read after
        // it.
        const int16_t* variable;
        int16_t want;
    } cases[] = {
        {"DispKai", "0", &gDispKai, 0},
        {"DispRitumen", "abc", &gDispRitumen, -1},
        {"DispToorisin", "-1", &gDispToorisin, -1},
        {"DispYokaWhite", "1", &gDispYokaWhite, 1},
        {"DispBihinSheetColor", "x1", &gDispBihinSheetColor, 0},
        {"DispHasira", "99999", &gDispHasira, -1},
        {"Youshiwaku", "0", &gUsePaperFrame, 0},
        {"HeimenSyukusyaku", "200", &gHeimenSyukusyaku, 200},
        {"RitumenSyukusyaku", "5000", &gRitumenSyukusyaku, 100},
    };
    // All keys are written before a single load, so a bad value must neither stop the load nor
    // disturb its neighbours. 99999 does not fit 16 bits and counts as unusable, like "abc".
    for (const auto& c : cases)
        set(c.key, c.value);
    EXPECT_NO_THROW(LoadSheetDisplaySettings());
    for (const auto& c : cases)
        EXPECT_EQ(*c.variable, c.want) << c.key << " = " << c.value;
    EXPECT_EQ(gPlanScale, 2000);
    EXPECT_EQ(gHeimenScaleMm, 2000);
    EXPECT_EQ(gSheetModelScale, 1000);

    // The upper limit follows from the factor ten: 3277 * 10 = 32770 passes the 16-bit maximum of
    // 32767, while 3276 * 10 = 32760 still fits.
    for (const char* bad : {"0", "-5", "3277", "1/2"}) {
        set("HeimenSyukusyaku", bad);
        LoadSheetDisplaySettings();
        EXPECT_EQ(gHeimenSyukusyaku, 100) << bad;
    }
    set("HeimenSyukusyaku", "3276");
    LoadSheetDisplaySettings();
    EXPECT_EQ(gPlanScale, 32760) << "the product in 32 bits";
}

} // namespace
