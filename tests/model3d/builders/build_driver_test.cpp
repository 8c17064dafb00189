// The full build's order, arguments, progress and failure path, with the
// builders recorded; and the rebuild check that decides when to build.
#include <gtest/gtest.h>

#include <QFile>

#include "model3d/builders/builder_fixture.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/model_stamps.h"
#include "plan/model/object_store.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/form.h"
#include "print/model_views.h"
#include "print/printer_module.h"
#include "sheets/document/sheet_settings.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

// Fixture that runs the real driver against recorded builders. The driver's Begin, Progress and
// Done callbacks append to events while the builders append to Recorders::log, so a test can check
// what the user is told and what gets built separately. The driver is also registered with
// PrinterModule, which lets EnsureModel3D reach the same object that build() calls directly.
class BuildDriverTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Make3DModule::InstallBuildDriver();
        // The recorders replace the installed builders through the ScopedBuilders member, which
        // already exists when SetUp runs. install also empties the log and resets the failure
        // switch, so a test sets throwInKabe or yaneResult after this point.
        Recorders::install(builders.calls());
        ui = std::make_shared<platform::RecordingUiHandler>();
        previousUi = platform::setUiHandler(ui);
        driver = std::make_shared<TDClass>();
        driver->Begin = [this] { events << QStringLiteral("Begin"); };
        driver->Progress = [this](int16_t& p) { events << QString::number(p); };
        // The bool is formatted as a number, so success reads Done(1) and failure Done(0).
        driver->Done = [this](bool& ok) { events << QStringLiteral("Done(%1)").arg(ok); };
        PrinterModule::SetTDClass(driver);
        gNoTateguModel = 0;
        gLegacyFaceMarks = 0;
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so PrinterModule has to let go of the driver before
        // the fixture is destroyed.
        PrinterModule::SetTDClass(nullptr);
        platform::setUiHandler(previousUi);
        gNaikanExists = 0;
        gNoTateguModel = 0;
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    // Clears both records first, so assertions see one build alone. It calls the driver directly
    // and skips the change check, so the build runs even when no stamp has moved.
    void build(int16_t all = 0)
    {
        events.clear();
        Recorders::log.clear();
        driver->Make3DAllData(all);
    }
    // Adds a wall and then moves it to the given layer; the returned node number indexes
    // gNodeLayer and gDrawNode.
    int16_t wallOn(int16_t storey, PlanPoint a, PlanPoint b, int16_t layer)
    {
        const int16_t n = TestHouse::wall(storey, a, b, 0);
        gNodeLayer[n] = layer;
        return n;
    }

    ScopedBuilders builders;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::shared_ptr<platform::UiHandler> previousUi;
    std::shared_ptr<TDClass> driver;
    QStringList events;
};

TEST_F(BuildDriverTest, ExteriorBuildReportsItsStepsAndHandsEveryElementOnInOrder)
{
    TestHouse::Build();
    // With the interior left out, steps 1 to 10 of 18 are reported and the bar then jumps to 100.
    // Step 12, which the interior recorder reports as 67, must not appear.
    driver->setGaikanOnly(-1);
    build();
    EXPECT_EQ(events.join(' '), QStringLiteral("Begin 6 11 17 22 28 33 39 44 50 56 100 Done(1)"));
    EXPECT_EQ(gModelBuilt, -1);
    EXPECT_TRUE(Recorders::named("MakeNaikan3D").isEmpty());
    EXPECT_TRUE(Recorders::named("AddGroundPlane").isEmpty()) << "the site slab is the ground";

    const QString golden = QStringLiteral(VOZUR_TEST_DATA "/builders/golden/driver_calls.txt");
    const QByteArray text = Recorders::log.join('\n').toUtf8() + '\n';
    // With the variable set, the golden file is rewritten from this run and then read back, so the
    // comparison below passes. The block matters: out is closed and flushed when it ends, before
    // the same file is opened for reading.
    if (qEnvironmentVariableIsSet("VOZUR_UPDATE_GOLDEN")) {
        QFile out(golden);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    QFile in(golden);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(QString::fromUtf8(in.readAll()), QString::fromUtf8(text));
}

TEST_F(BuildDriverTest, InteriorIsBuiltOnceAfterAFullBuild)
{
    TestHouse::Build();
    build();
    EXPECT_EQ(Recorders::named("MakeNaikan3D").size(), 1) << "GaikanOnly false builds the interior";
    EXPECT_TRUE(events.contains(QStringLiteral("67")));
    EXPECT_EQ(driver->IsExistNaikan(), -1);

    driver->setGaikanOnly(-1);
    build();
    // An exterior build after a full one clears the interior flag, which is what lets the separate
    // MakeNaikan below do its work.
    EXPECT_EQ(driver->IsExistNaikan(), 0);
    Recorders::log.clear();
    events.clear();
    driver->MakeNaikan();
    EXPECT_EQ(events.join(' '), QStringLiteral("Begin 6 67 100 Done(1)"));
    events.clear();
    // The log is not cleared before this second call, so the count of 1 below still belongs to the
    // first one. An interior that already exists raises no events at all, not even Begin.
    driver->MakeNaikan();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(Recorders::named("MakeNaikan3D").size(), 1);

    // GaikanOnly is still -1 from above, so the interior can come only from the argument.
    int16_t all = -1;
    events.clear();
    Recorders::log.clear();
    driver->Make3DAllData(all);
    EXPECT_EQ(Recorders::named("MakeNaikan3D").size(), 1) << "all builds the interior whatever GaikanOnly says";
}

TEST_F(BuildDriverTest, ProgressStepsRoundToPercent)
{
    // A step is a share of 18, rounded to the nearest percent: 10 * 100 / 18 = 55.6 gives 56, and
    // 1 gives 5.6, so 6.
    for (auto [step, percent] : {std::pair{9, 50}, {10, 56}, {1, 6}, {18, 100}}) {
        events.clear();
        int16_t n = int16_t(step);
        driver->ThrowEventProgress(n);
        EXPECT_EQ(events, QStringList{QString::number(percent)}) << step;
    }
}

TEST_F(BuildDriverTest, WallsAreBuiltByStoreyRegionAndLayer)
{
    FileIOModule::InitDrawingData();
    // Storey 1 has rooms, so a perimeter; storey 2 has none.
    TestHouse::room(1, 0, 0, 3640, 3640);
    // Lies on the room's edge, so it counts as an outer wall and is built although its layer is 0.
    TestHouse::wall(1, {0, 0}, {3640, 0}, 0);
    wallOn(1, {1820, 500}, {1820, 3000}, 0);        // inside, layer 0: not built
    wallOn(1, {1000, 500}, {1000, 3000}, 1);        // inside, layer 1, no room of layer 1: built
    // Spans x 2400 to 3400 and is moved to layer 2, so it encloses the wall at x 2900 on that same
    // layer. The wall at x 1000 is outside it and on another layer.
    const int16_t r = TestHouse::room(1, 2400, 200, 3400, 3400);
    gNodeLayer[r] = 2;
    wallOn(1, {2900, 500}, {2900, 3000}, 2);        // inside a room of its layer: not built
    // These points would fall inside the room of storey 1. That the wall is built shows each
    // storey is judged by its own perimeter.
    wallOn(2, {500, 500}, {3000, 500}, 0);          // storey without a perimeter: outer
    build();
    const QStringList walls = Recorders::named("MakeKabe3D");
    EXPECT_TRUE(walls.contains(QStringLiteral("MakeKabe3D(1,(0,0),(3640,0),2400,0,0,-1)")));
    EXPECT_TRUE(walls.contains(QStringLiteral("MakeKabe3D(1,(1000,500),(1000,3000),2400,0,0,-1)")));
    EXPECT_TRUE(walls.contains(QStringLiteral("MakeKabe3D(2,(500,500),(3000,500),2400,0,0,-1)")));
    EXPECT_FALSE(walls.join(' ').contains(QStringLiteral("(1820,500)")));
    EXPECT_FALSE(walls.join(' ').contains(QStringLiteral("(2900,500)")));
    // An empty region contains nothing, so any segment is outside it; this is the rule behind the
    // storey 2 wall.
    EXPECT_TRUE(Make3DModule::IsSegmentMidOutsideRgn(nullptr, 0));
}

TEST_F(BuildDriverTest, ColumnsSiteAndHouseOnly)
{
    TestHouse::Build();
    build();
    EXPECT_EQ(Recorders::named("AddColumnAt"), QStringList{QStringLiteral("AddColumnAt((8645,0))")})
        << "the column of storey 2 gives nothing";
    EXPECT_EQ(Recorders::named("MakeGround3D").size(), 1);
    EXPECT_EQ(Recorders::named("MakePartObject3D").size(), 1);

    driver->setHouseOnly(-1);
    build();
    EXPECT_TRUE(Recorders::named("MakeGround3D").isEmpty());
    EXPECT_TRUE(Recorders::named("MakePartObject3D").isEmpty());
    // The last two logged arguments are storey and flag, so this text matches fixtures on storey
    // 0, the outdoor ones.
    EXPECT_FALSE(Recorders::named("MakeBihin3D").join(' ').contains(QStringLiteral(",0,-1)")));
    EXPECT_EQ(Recorders::named("AddGroundPlane").size(), 1);
    // GaikanOnly is not set in this test, so HouseOnly alone is enough to suppress the interior.
    EXPECT_TRUE(Recorders::named("MakeNaikan3D").isEmpty());
}

TEST_F(BuildDriverTest, AboLeavesOutPartObjectsAndOutdoorFixturesButNotWallMountedOnes)
{
    TestHouse::Build();
    gNoTateguModel = -1;
    build();
    EXPECT_TRUE(Recorders::named("MakePartObject3D").isEmpty());
    const QStringList fixtures = Recorders::named("MakeBihin3D");
    EXPECT_EQ(fixtures.size(), 1) << fixtures.join(' ').toStdString();
    // The one fixture left is logged with storey 1, unlike the outdoor ones with storey 0.
    EXPECT_TRUE(fixtures.join(' ').contains(QStringLiteral(",1,-1)")));
    EXPECT_EQ(Recorders::named("MakeGround3D").size(), 1);
}

TEST_F(BuildDriverTest, AFailingBuilderIsShownAndTheNextCheckBuildsAgain)
{
    TestHouse::Build();
    // The argument -1 marks the model as changed, so the EnsureModel3D below has a reason to
    // build.
    PrinterModule::CheckModelChanged(-1);
    Recorders::throwInKabe = true;
    platform::setScreenMousePointer(0);
    int16_t all = 0;
    events.clear();
    PrinterModule::EnsureModel3D(all);
    ASSERT_FALSE(ui->calls.empty());
    EXPECT_EQ(ui->calls.back().msgBox.prompt, QStringLiteral("壁を作れません"));
    // Masked because the buttons value can carry other flags beside the icon.
    EXPECT_EQ(ui->calls.back().msgBox.buttons & vb::vbCritical, vb::vbCritical);
    EXPECT_EQ(events.back(), QStringLiteral("Done(0)"));
    EXPECT_EQ(gModelBuilt, 0);
    // A failed build must still unwind: the pointer returns to its earlier value and Building()
    // drops to 0, since a build still marked as running would block the next one.
    EXPECT_EQ(platform::screenMousePointer(), 0);
    EXPECT_EQ(TDClass::Building(), 0);

    Recorders::throwInKabe = false;
    Recorders::log.clear();
    events.clear();
    // No stamp is bumped and no change is forced between the two calls, so the retry comes from
    // the failed build alone.
    PrinterModule::EnsureModel3D(all);
    EXPECT_FALSE(Recorders::named("MakeKabe3D").isEmpty()) << "a failed build is retried";
    EXPECT_EQ(events.back(), QStringLiteral("Done(1)"));
    Recorders::log.clear();
    PrinterModule::EnsureModel3D(all);
    EXPECT_TRUE(Recorders::log.isEmpty()) << "a finished build is current";
}

TEST_F(BuildDriverTest, WithoutInstalledProceduresTheBuildFailsClearly)
{
    // The procedures belong to the class, not to one driver, so clearing them affects every driver
    // until they are installed again at the end of the test.
    TDClass::SetBuildProcedures(nullptr, nullptr);
    build();
    EXPECT_EQ(events, QStringList{QStringLiteral("Done(0)")});
    ASSERT_FALSE(ui->calls.empty());
    EXPECT_FALSE(ui->calls.back().msgBox.prompt.isEmpty());
    Make3DModule::InstallBuildDriver();
}

TEST_F(BuildDriverTest, ModelCheckConsumesTheChangesItReports)
{
    FileIOModule::InitDrawingData();
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1) << "after a reset";
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), 0);
    // Stamps 6 and 58 do not concern the model, so bumping them must not cause a rebuild; stamp 25
    // below does.
    for (int16_t stamp : {6, 58}) {
        CommonModule::BumpChangeStamp(stamp);
        EXPECT_EQ(PrinterModule::CheckModelChanged(0), 0) << stamp;
    }
    CommonModule::BumpChangeStamp(25);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), 0);
    // Here the result is ignored: the call with -1 leaves a change pending, and the next plain
    // check reports and consumes it.
    PrinterModule::CheckModelChanged(-1);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1);
}

TEST_F(BuildDriverTest, EnsureModelBuildsAnEmptiedModelAndNeverNests)
{
    TestHouse::Build();
    int16_t all = 0;
    PrinterModule::EnsureModel3D(all);
    ASSERT_GT(gTDFaceCount, gTDRenderFirst);

    Recorders::log.clear();
    TDModule::DiscardModel();
    // The model counts as empty when the face count is no higher than gTDRenderFirst, so setting
    // them equal leaves no face to draw.
    gTDFaceCount = gTDRenderFirst;
    PrinterModule::EnsureModel3D(all);
    EXPECT_FALSE(Recorders::log.isEmpty()) << "no stamp moved, but the model holds no face";

    // Called from a progress handler: returns at once.
    int nested = 0;
    // Each progress event empties the log and discards the model, so the nested call has a reason
    // to build and anything logged afterwards is its own. Only the build already in progress holds
    // it back.
    driver->Progress = [&](int16_t&) {
        Recorders::log.clear();
        TDModule::DiscardModel();
        PrinterModule::EnsureModel3D(all);
        nested += int(Recorders::log.size());
    };
    PrinterModule::CheckModelChanged(-1);
    PrinterModule::EnsureModel3D(all);
    EXPECT_EQ(nested, 0);

    // No driver: nothing built, and the change is still reported later.
    PrinterModule::SetTDClass(nullptr);
    // The check must not consume this change while there is no driver to act on it, or the edit
    // would be lost to the model.
    CommonModule::BumpChangeStamp(2);
    PrinterModule::EnsureModel3D(all);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1);
}

TEST_F(BuildDriverTest, RoofPlaneKeepsTheTopFaceButNotTheSoffitFlag)
{
    TestHouse::Build();
    // Takes the first roof plane on list 10; -1 means none found yet.
    int16_t plane = -1;
    ForEachOnList(10, [&](int16_t n) {
        if (plane < 0 && IsKindOf(gDrawNode[n], ObjKind::YanePlane))
            plane = n;
    });
    ASSERT_GE(plane, 0);
    gYaneRec[gDrawNode[plane].RecIndex].Value1 = -1;
    // Differs from the recorder's default of 7, so Value4 can equal 123 only if the driver stored
    // this builder's result.
    Recorders::yaneResult = 123;
    build();
    ASSERT_FALSE(Recorders::named("MakeYane3D").isEmpty());
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Value4, 123);
    EXPECT_EQ(gYaneRec[gDrawNode[plane].RecIndex].Value1, -1);
}

TEST_F(BuildDriverTest, EveryModelCheckMakesTheViewPicturesStaleAndABuildRecomputesTheFrames)
{
    TestHouse::Build();
    const int32_t savedScale = gRitumenScale;
    gRitumenScale = 1000;
    // A deliberately wrong frame, so a recomputed one can be told from one left alone.
    PrinterModule::gViewFrames[0] = {0, 0, 1, 1};
    gViewCacheValid = 0x7FF;
    int16_t all = 0;
    PrinterModule::EnsureModel3D(all);
    ASSERT_NE(gModelBuilt, 0);
    EXPECT_EQ(gViewCacheValid, 0);
    // Kept for the last check too: the recorders give the same faces for an unchanged plan, so the
    // extent is the same after the rebuild.
    const int32_t extent = PrinterModule::gViewExtents[0].X2;
    EXPECT_GT(extent, 200);
    EXPECT_EQ(PrinterModule::gViewFrames[0].X2, vb::CLng(extent * 567.0 / 1000.0)) << "frames follow the new model";

    // No rebuild: the pictures go stale all the same, the frames stay.
    Recorders::log.clear();
    gViewCacheValid = 0x7FF;
    PrinterModule::gViewFrames[0] = {0, 0, 1, 1};
    PrinterModule::EnsureModel3D(all);
    EXPECT_TRUE(Recorders::log.isEmpty());
    EXPECT_EQ(gViewCacheValid, 0);
    EXPECT_EQ(PrinterModule::gViewFrames[0].X2, 1);

    // A room edit: one rebuild, then the frames again.
    CommonModule::BumpChangeStamp(2);
    PrinterModule::EnsureModel3D(all);
    EXPECT_FALSE(Recorders::log.isEmpty());
    EXPECT_EQ(PrinterModule::gViewFrames[0].X2, vb::CLng(extent * 567.0 / 1000.0));
    gRitumenScale = savedScale;
}

} // namespace

namespace {

// The fifth logged argument is the top minus the height: 2700 - 2400 = 300. A top of 0 is taken as
// equal to the height and gives 0 rather than -2400.
TEST_F(BuildDriverTest, AWallTopOfZeroMeansAsHighAsTheWall)
{
    struct Case {
        int32_t height, top;
        const char* expect;
    } cases[] = {
        {2400, 0, "MakeKabe3D(2,(0,0),(3640,0),2400,0,0,-1)"},      // not sunk 2400 below its base
        {2400, 2400, "MakeKabe3D(2,(0,0),(3640,0),2400,0,0,-1)"},
        {2400, 2700, "MakeKabe3D(2,(0,0),(3640,0),2400,300,0,-1)"},
    };
    for (const Case& c : cases) {
        // Empties the plan on each round, so the log holds one wall. Storey 2 has no rooms, hence
        // no perimeter, and the wall is built as an outer one.
        FileIOModule::InitDrawingData();
        const int16_t n = TestHouse::wall(2, {0, 0}, {3640, 0}, 0, c.height);
        gKabeRec[gDrawNode[n].RecIndex].Heights2[0] = c.top;
        build();
        EXPECT_EQ(Recorders::named("MakeKabe3D"), QStringList{QString::fromLatin1(c.expect)}) << c.top;
    }
}

} // namespace
