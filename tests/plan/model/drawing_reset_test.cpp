/*
 * Checks what FileIOModule::InitDrawingData leaves behind: emptied lists and record tables, and
 * drawing defaults from heimen.ini or, where a key is missing or not numeric, from built-in
 * values. Some tests use the supplied data folder; others point gDataFolder at a temporary one,
 * write an ini there and run the reset again, since a changed ini takes effect with the next
 * reset. Snapshot gathers the globals so that two states can be compared. Reading and writing
 * module settings in a given ini file is covered too.
 */
#include <QFile>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/geometry/view_mapping.h"
#include "plan/model/exterior_textures.h"
#include "plan/model/grid_table.h"
#include "plan/model/module_settings.h"
#include "program/settings_files.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/io/ini.h"
#include "platform/vb/cp932.h"
#include "platform/vb/numeric.h"
#include "elements/structure/roofs/yane_module.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/render_values.h"
#include "plan/model/model_stamps.h"

namespace {

void writeCp932(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(vb::toCp932(text));
    f.close();
    // Ini values are cached between reads. Without this, rewriting a file under the same path
    // could leave the old values in use.
    platform::clearProfileCache();
}

// Everything the reset sets, for comparing two states.
struct Snapshot {
    vb::Array<DrawNode> nodes;
    int16_t nodeMax;
    vb::Array<int16_t> layers;
    vb::Array<DrawLink> lists, chains;
    vb::Array<int32_t> stamps, saved, backup;
    std::array<KaiLayerRec, 4> kai;
    vb::Array<QString> areas;
    int32_t yaneAtumi, kabeColor, kaidanBack, dodai, keraba, module, dotted;
    int16_t autoYane, kabeAtuHalf, remodel, version;
    TateguRec curTategu;
    // Holds Count, Max and Free of the thirteen record tables; their records are not compared.
    std::array<int16_t, 3> headers[13];
    vb::Array<int16_t> bihinSub, buhinSub;
    vb::Array<SiteSubRec> siteSub;
    vb::Array<RoofWindTextRec> roofWindText;
    vb::Array<YaneAttrRec> attr, attrB;
    vb::Array<int16_t> categoryDisp;

    static Snapshot take()
    {
        Snapshot s;
        s.nodes = gDrawNode;
        s.nodeMax = gDrawNodeMax;
        s.layers = gNodeLayer;
        s.lists = Drawlinks;
        s.chains = gSelectChain;
        s.stamps = gChangeStamp;
        s.saved = gChangeStampSaved;
        s.backup = gChangeStampBackup;
        s.kai = gKaiLayers;
        s.areas = gAreaTexts;
        s.yaneAtumi = gYaneAtumi;
        s.kabeColor = gKabeColor;
        s.kaidanBack = gKaidanBackColor;
        s.dodai = gDodai;
        s.keraba = gKeraba;
        s.module = gModule;
        s.dotted = gDottedLineColor;
        s.autoYane = gAutoYane;
        s.kabeAtuHalf = gKabeAtuHalf;
        s.remodel = gRemodelMode;
        s.version = gFileVersion;
        s.curTategu = gCurTategu;
        int i = 0;
        // The tables have different types but share these three fields, hence the generic lambda.
        // i must stay below 13, so a further table needs a larger headers array.
        auto h = [&](auto& t) { s.headers[i++] = {t.Count, t.Max, t.Free}; };
        h(gRoomRec), h(gTateguRec), h(gKabeRec), h(gYaneRec), h(gBihinRec), h(gDoumaRec), h(gNokiRec);
        h(gYaneLineRec), h(gEntotuRec), h(gRoofWindRec), h(gKaidanRec), h(gBuhinRec), h(gSiteRec);
        s.bihinSub = gBihinSub;
        s.buhinSub = gBuhinSub;
        s.siteSub = gSiteSub;
        s.roofWindText = gRoofWindText;
        s.attr = gYaneAttr;
        s.attrB = gYaneAttrB;
        s.categoryDisp = gBihinCategoryDisp;
        return s;
    }
    // The defaulted comparison takes in a newly added field by itself, but take() has to fill it
    // as well; a plain number left out there would be compared uninitialized.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class DrawingResetTest : public ModelTest {};

TEST_F(DrawingResetTest, DefaultsComeFromTheDataFolder)
{
    // No reset is called here: these are the values left by the set-up of the base fixture.
    EXPECT_EQ(gYaneAtumi, 200);
    EXPECT_EQ(gKabeColor, 0);
    EXPECT_EQ(gKaidanBackColor, -1);
    EXPECT_EQ(gAutoYane, 1);
    EXPECT_EQ(gDodai, 105);
    EXPECT_EQ(gKeraba, 0);
    EXPECT_EQ(gDottedLineColor, vb::RGB(200, 200, 200));
    EXPECT_EQ(gCurTategu.Width, 600);
    EXPECT_EQ(gCurTategu.PanelCount, 2);
    EXPECT_EQ(gCurTategu.TypeCode, 0);
    EXPECT_EQ(gCurTategu.Options, 0);
    EXPECT_EQ(gFileVersion, 36);
    EXPECT_EQ(gRemodelMode, 0);
    EXPECT_EQ(gNorthAngle, 0.0f);
    EXPECT_EQ(gBihinCategoryDisp[4], -1);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(gAreaTexts[i], QStringLiteral("0.00"));
    for (const KaiLayerRec& t : gKaiLayers) {
        EXPECT_EQ(t.Count, 0);
        EXPECT_EQ(t.Values.ubound(), 0);
        EXPECT_EQ(t.Names.ubound(), 0);
    }
    EXPECT_EQ(gRoomRec.Count, 0);
    EXPECT_EQ(gRoomRec.Max, 0);
    // A Free of -1 marks an empty free list.
    EXPECT_EQ(gRoomRec.Free, -1);
    EXPECT_EQ(gBihinSub.ubound(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);

    // The drawing defaults of the checked-in heimen.ini: wall thickness,
    // module, eaves heights and foundation height of a new drawing.
    const QString ini = DataHeimenIniPath();
    EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("Default"), QStringLiteral("Kabeatu"), QString(), ini),
              QStringLiteral("120"));
    EXPECT_EQ(gKabeAtu[0], 120);
    EXPECT_EQ(gKabeAtuHalf, 60);
    const std::pair<const char*, const char*> init[] = {
        {"MODULE", "910"}, {"koubai", "4.0"}, {"nokinode", "600"}, {"noki1", "3400"},
        {"noki2", "6200"},  {"noki3", "9000"},  {"kiso", "400"}};
    // The ini itself is checked before the floor levels, so a changed default shows up here under
    // its key and not just as a wrong level below.
    for (auto [key, value] : init)
        EXPECT_EQ(CommonModule::GetIniString(QStringLiteral("INIT"), QString::fromLatin1(key), QString(), ini),
                  QString::fromLatin1(value))
            << key;
    // Level 0 comes from kiso, levels 1 to 3 from noki1 to noki3.
    EXPECT_EQ(CommonETCModule::GetFloorLevel(0), 400);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(1), 3400);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(2), 6200);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(3), 9000);
}

TEST_F(DrawingResetTest, ModuleOfHeimenIniSelectsTheGrid)
{
    gGridTable.erase();
    gGridCount = 0;
    CommonVozurModule::LoadGridTable();
    ASSERT_GE(gGridCount, 2);
    // Starts from the grid with module 1000, so that the return to 910 shows the reset choosing a
    // grid from the ini's MODULE and not merely keeping the current one.
    gCurGrid = 1;
    CommonETCModule::ApplyCurrentGrid();
    EXPECT_EQ(gModule, 1000);
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gModule, 910);
    EXPECT_EQ(gCurGrid, 0);
}

TEST_F(DrawingResetTest, TwoResetsLeaveTheSameStateAsOne)
{
    // 150 nodes spread over lists 1 to 15 are more than the 100 that gDrawNodeMax has after a
    // reset, so the grown table has to be brought back as well.
    for (int i = 0; i < 150; ++i)
        makeElement(int16_t(1 + i % 15), ObjKind::Room);
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    gKaiLayers[2].Count = 3;
    gKaiLayers[2].Values.redim(2);
    FileIOModule::InitDrawingData();
    // The first reset starts from a filled drawing and the second from an empty one. Equal
    // snapshots mean that nothing of the old drawing survived the first.
    const Snapshot once = Snapshot::take();
    FileIOModule::InitDrawingData();
    EXPECT_TRUE(Snapshot::take() == once);
    EXPECT_EQ(gDrawNodeMax, 100);
    EXPECT_EQ(Drawlinks[1], (DrawLink{-1, 0}));
}

class DrawingResetIniTest : public ModelTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The base set-up runs before the folder is switched, so it still reads the supplied data.
        // TearDown switches back because gDataFolder is a global that later tests use.
        ModelTest::SetUp();
        gDataFolder = dir.path();
    }
    void TearDown() override { gDataFolder = sourceDataFolder(); }
    void writeHeimen(const QString& text) { writeCp932(dir.filePath(QStringLiteral("heimen.ini")), text); }
    QTemporaryDir dir;
};

TEST_F(DrawingResetIniTest, WithoutHeimenIniTheBuiltInDefaultsHold)
{
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gYaneAtumi, 200);
    EXPECT_EQ(gKabeColor, 0);
    EXPECT_EQ(gKaidanBackColor, -1);
    EXPECT_EQ(gAutoYane, 1);
    EXPECT_EQ(gDottedLineColor, vb::RGB(200, 200, 200));
}

TEST_F(DrawingResetIniTest, SettingsOverrideAndGrayIsLimited)
{
    // 300 is above the largest colour part and is cut to 255 for red, green and blue. 65280 is
    // 0xFF00, written in decimal.
    writeHeimen(QStringLiteral("[PROGRAM]\r\nheimengray=300\r\nkabecolor=255\r\nkaidanbackcolor=65280\r\n"
                               "[Yane]\r\natumi=150\r\nyaneatumi=170\r\n[INIT]\r\ndodai=90\r\nkeraba=30\r\nautoyane=0\r\n"));
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gDottedLineColor, vb::RGB(255, 255, 255));
    EXPECT_EQ(gKabeColor, 255);
    EXPECT_EQ(gKaidanBackColor, 0xFF00);
    EXPECT_EQ(gYaneAtumi, 170) << "yaneatumi wins over atumi";
    EXPECT_EQ(gDodai, 90);
    EXPECT_EQ(gKeraba, 30);
    EXPECT_EQ(gAutoYane, 0);

    // With yaneatumi gone, atumi counts. dodai is gone too and returns to 105, which shows that
    // the 90 of the previous reset is not carried over.
    writeHeimen(QStringLiteral("[Yane]\r\natumi=150\r\n"));
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gYaneAtumi, 150);
    EXPECT_EQ(gDodai, 105);
}

TEST_F(DrawingResetIniTest, NonNumericDefaultsFallBackAndTheResetCompletes)
{
    makeElement(1, ObjKind::Room);
    // Both thickness keys are unreadable, so neither can stand in for the other and the built-in
    // 200 holds.
    writeHeimen(QStringLiteral("[Yane]\r\natumi=abc\r\nyaneatumi=x\r\n[PROGRAM]\r\nheimengray=gray\r\n"
                               "[Program]\r\nAutoYane=yes\r\n[INIT]\r\nMODULE=nine\r\ndodai=?\r\n"));
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gYaneAtumi, 200);
    EXPECT_EQ(gAutoYane, 1);
    EXPECT_EQ(gDodai, 105);
    EXPECT_EQ(gDottedLineColor, vb::RGB(200, 200, 200));
    EXPECT_EQ(Drawlinks[1], (DrawLink{-1, 0})) << "the steps after the bad values ran";
    EXPECT_EQ(gFileVersion, 36);
}

TEST_F(DrawingResetIniTest, ModuleSettingsReadAndWrite)
{
    gGridTable.erase();
    gGridCount = 0;
    CommonVozurModule::LoadGridTableFrom(sourceDataFolder() + QStringLiteral("/grid.txt"));
    ASSERT_EQ(gGridCount, 2);
    const QString ini = dir.filePath(QStringLiteral("twin.ini"));

    // No MODULE key: the first grid of 910.
    gCurGrid = 1;
    CommonETCModule::ApplyCurrentGrid();
    writeCp932(ini, QStringLiteral("[INIT]\r\n"));
    // Odd values that no default has: reading an ini without these keys must leave them as they
    // are, whereas the reset would put its defaults in.
    gYaneAtumi = 123;
    gDodai = 45;
    FileIOModule::ReadModuleSettings(ini);
    EXPECT_EQ(gCurGrid, 0);
    EXPECT_EQ(gModule, 910);
    EXPECT_EQ(gYaneAtumi, 123);
    EXPECT_EQ(gDodai, 45);

    // A module no grid has leaves the grid alone.
    writeCp932(ini, QStringLiteral("[INIT]\r\nMODULE=955\r\n"));
    FileIOModule::ReadModuleSettings(ini);
    EXPECT_EQ(gCurGrid, 0);
    EXPECT_EQ(gModule, 910);

    writeCp932(ini, QStringLiteral("[INIT]\r\nMODULE=1000\r\n"));
    FileIOModule::ReadModuleSettings(ini);
    EXPECT_EQ(gCurGrid, 1);
    EXPECT_EQ(gModule, 1000);

    gGaiyouFlag = 3;
    // The half shows that a fraction is written out, while the whole level 6200 is written without
    // a decimal point.
    gFloorLevel(1) = 3450.5f;
    gGaiyou.Gaiheki = {700, 150, 0};
    ASSERT_TRUE(FileIOModule::WriteModuleSettings(ini));
    // The file has just been written, so the values have to be read from it afresh.
    platform::clearProfileCache();
    auto value = [&](const char* key) {
        // The default "-" tells a missing key from one that is present but empty.
        return CommonModule::GetIniString(QStringLiteral("INIT"), QString::fromLatin1(key), QStringLiteral("-"), ini);
    };
    EXPECT_EQ(value("MODULE"), QStringLiteral("1000"));
    EXPECT_EQ(value("TateguKey"), QStringLiteral("3"));
    EXPECT_EQ(value("noki1"), QStringLiteral("3450.5"));
    EXPECT_EQ(value("noki2"), QStringLiteral("6200"));
    EXPECT_EQ(value("kiso"), QStringLiteral("400"));
    EXPECT_EQ(value("dousasi"), QStringLiteral("150"));
    EXPECT_EQ(value("douHeight"), QStringLiteral("700"));
    // These globals outlive the test and would otherwise carry its values into the next one.
    gGaiyou = GaiyouRec{};
    gGaiyouFlag = 0;
}

TEST_F(DrawingResetTest, NewDrawingStartsOnGroundLevelZero)
{
    // The ground builder of the last drawing lowered the ground.
    TDModule::SetGroundLevel(-350);
    FileIOModule::InitDrawingData();
    EXPECT_EQ(TDModule::GetGroundLevel(), 0);
    // The ground level is also held in a global of its own, and the two must agree after the
    // reset.
    EXPECT_EQ(gTDGroundLevel, 0);
}

TEST_F(DrawingResetTest, NewDrawingMakesTheCachedViewPicturesStaleAndTheModelOld)
{
    // Sets eleven of the valid bits, so a bit the reset failed to clear would show as a value
    // other than 0.
    gViewCacheValid = 0x7FF;
    // The first call takes note of the model's present state. Without it the -1 below could come
    // from earlier changes and not from the reset.
    PrinterModule::CheckModelChanged(0);
    FileIOModule::InitDrawingData();
    EXPECT_EQ(gViewCacheValid, 0);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1);
}
