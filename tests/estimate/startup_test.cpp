// Start-up loads the formula files of the data folder and the tatami formula
// of its heimen.ini, so the first room drawn counts its mats.
#include <QFile>
#include <QTemporaryDir>

#include "app/start_module.h"
#include "estimate_fixture.h"

namespace {

using StartupFormulaTest = EstimateTest;

TEST_F(StartupFormulaTest, AppInitLoadsTheShippedFormulas)
{
    QTemporaryDir dir;
    for (const char* name : {"heimen.ini", "keisan.txt", "keisan2.txt", "grid.txt"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/") + QLatin1String(name),
                                dir.path() + QLatin1Char('/') + QLatin1String(name)));
    const QString savedData = gDataFolder, savedTemp = gTempFolder;
    gDataFolder = dir.path();
    gTempFolder = dir.path();
    // Formulas left over from before are not kept.
    load("gf古い\n 1\n");
    StartModule::AppInit();
    gDataFolder = savedData;
    gTempFolder = savedTemp;
    EXPECT_EQ(ExprModule::FindFormula(QStringLiteral("古い")), -1);
    EXPECT_GE(ExprModule::FindFormula(QStringLiteral("帖数")), 0);
    EXPECT_GE(ExprModule::FindFormula(QStringLiteral("延べ床坪数")), 0);
    EXPECT_EQ(gJyousuuExpr, QStringLiteral("帖数(床面積, 部屋モジュール)"));
    EXPECT_TRUE(ExprModule::LoadDiagnostics().isEmpty());
    gModule = 910;
    EXPECT_EQ(RoomModule::EvalRoomArea(3640.0 * 3640.0, -1), 8.0f);
    EXPECT_EQ(RoomModule::EvalRoomArea(2730.0 * 3640.0, -1), 6.0f);
    EXPECT_EQ(RoomModule::EvalRoomArea(2730.0 * 2730.0, -1), 4.5f);
}

} // namespace
