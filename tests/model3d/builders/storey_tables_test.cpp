// The storey tables: which fittings lie in which rooms, the fittings'
// levels, the outline points shared by corners and ends, the wall ends on
// rooms; and the finer index of the outline points.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "model3d/builders/storey_tables.h"
#include "model3d/store/outline_points.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/storey_levels.h"
#include "platform/sys/uihooks.h"
#include "program/program_globals.h"

namespace {

class StoreyTablesTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        saved = gKabeAtu;
        gKabeAtu = {120, 60};
        level1 = CommonETCModule::GetStoreyBaseLevel(1);
    }
    void TearDown() override
    {
        gKabeAtu = saved;
        TDModule::ClearOutlinePoints();
        StoreTest::TearDown();
    }
    static int16_t room(int16_t storey, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        const int16_t n = TestHouse::room(storey, x1, y1, x2, y2);
        gRoomRec[gDrawNode[n].RecIndex].WallHeight = 2400;
        return n;
    }
    static int16_t fitting(int16_t storey, PlanPoint a, PlanPoint b, int16_t type, int16_t height, int32_t top,
                           int16_t code = 0, int16_t value = 2)
    {
        const int16_t n = TestHouse::element(CommonETCModule::GetTateguListOfStorey(storey), ObjKind::Tategu, {a, b},
                                             code);
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = type;
        r.Height = height;
        r.TopHeight = top;
        r.PanelCount = value;
        return n;
    }
    static const Tategu3DRec& t3d(int16_t node) { return gTategu3D[gDrawNode[node].RecIndex]; }
    static std::vector<int16_t> list(const vb::Array<int16_t>& a, int16_t n)
    {
        std::vector<int16_t> out;
        for (int16_t i = 0; i < n; ++i)
            out.push_back(a[i]);
        return out;
    }

    std::array<int16_t, 2> saved{};
    int32_t level1 = 0;
};

TEST_F(StoreyTablesTest, FittingsAndRoomsFindEachOther)
{
    // Two rooms side by side with a door in the wall between them, and a
    // window of storey 2 standing in no room.
    const int16_t left = room(1, 0, 0, 1820, 1820), right = room(1, 1820, 0, 3640, 1820);
    const int16_t door = fitting(1, {1820, 400}, {1820, 1200}, 6, 2000, 0);
    const int16_t free2 = fitting(2, {9000, 0}, {9900, 0}, 0, 900, 0);
    Make3D4Module::BuildStoreyTables();

    for (int16_t r : {left, right}) {
        const RoomOutlineRec& o = gRoomOutlines[gDrawNode[r].RecIndex];
        EXPECT_EQ(o.storey, 1);
        EXPECT_EQ(list(o.fittings, o.fittingCount), std::vector<int16_t>{door});
        EXPECT_EQ(o.pointCount, 4);
    }
    // The door's rooms in the order of the room list.
    std::vector<int16_t> roomOrder;
    ForEachOnList(1, [&](int16_t n) { roomOrder.push_back(n); });
    EXPECT_EQ(list(t3d(door).rooms, t3d(door).roomCount), roomOrder);
    EXPECT_EQ(t3d(door).storey, 1);
    EXPECT_EQ(Make3D4Module::GetTateguStorey(door), 1);
    EXPECT_EQ(t3d(door).top, level1 + 2000);
    EXPECT_EQ(t3d(door).bottom, level1);
    EXPECT_EQ(Make3D4Module::GetTateguRoomCeilingHeight(gDrawNode[door].RecIndex), 150 + 2400);
    // The offset outline lies half a wall inside the room.
    EXPECT_EQ(gRoomOutlines[gDrawNode[left].RecIndex].outline[0], (PlanPoint{60, 60}));

    // In no room: its own list's storey, no rooms, its range still made
    // (a top of 0 under 1800 high reads as 2000).
    const int32_t level2 = CommonETCModule::GetStoreyBaseLevel(2);
    EXPECT_EQ(t3d(free2).storey, 2);
    EXPECT_EQ(t3d(free2).roomCount, 0);
    EXPECT_EQ(Make3D4Module::GetRangeMax(gDrawNode[free2].RecIndex), level2 + 2000);
    EXPECT_EQ(Make3D4Module::GetRangeMin(gDrawNode[free2].RecIndex), level2 + 1100);
    EXPECT_EQ(Make3D4Module::GetTateguRoomCeilingHeight(gDrawNode[free2].RecIndex), 0);

    EXPECT_EQ(Make3D4Module::FindRoomAtPoint(1, {100, 100}), left);
    EXPECT_EQ(Make3D4Module::FindRoomAtPoint(1, {3000, 100}), right);
    EXPECT_EQ(Make3D4Module::FindRoomAtPoint(2, {100, 100}), -1);
    // A record index beyond the tables is a bounds failure.
    EXPECT_THROW(Make3D4Module::GetRangeMax(int16_t(gTategu3D.ubound() + 1)), vb::RuntimeError);
}

TEST_F(StoreyTablesTest, OpeningsReachTheCeilingOfTheHighestRoomBesideThem)
{
    room(1, 0, 0, 1820, 1820);
    const int16_t high = room(1, 1820, 0, 3640, 1820);
    gRoomRec[gDrawNode[high].RecIndex].WallHeight = 2600;
    const int32_t ceiling = level1 + 150 + 2600;
    struct Case {
        const char* name;
        int16_t type;
        int32_t top;
        bool upToCeiling;
    };
    const Case cases[] = {
        {"opening up to the higher ceiling", 11, ceiling - level1, true},
        {"opening up to the lower ceiling only", 11, ceiling - level1 - 200, false},
        {"door as high as the ceiling", 6, ceiling - level1, false},
    };
    std::vector<int16_t> nodes;
    for (const Case& c : cases)
        nodes.push_back(fitting(1, {1820, 300}, {1820, 1100}, c.type, 1800, c.top));
    Make3D4Module::BuildStoreyTables();
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(Make3D4Module::IsOpeningUpToCeiling(nodes[i]), cases[i].upToCeiling);
    }
}

TEST_F(StoreyTablesTest, WallEndsMeetRoomsAndEachOther)
{
    room(1, 0, 0, 2000, 2000);
    // An opening of the second variant row, code 1: open at its first point.
    const int16_t open = fitting(1, {3000, 0}, {3900, 0}, 11, 2000, 0, 1, 6);
    room(1, 2000, -1000, 5000, 0);
    struct Case {
        const char* name;
        PlanPoint a, b;
        bool onRoom0, onRoom1;
    };
    const Case cases[] = {
        {"40 mm off a corner, 70 mm off every side", {2040, 2040}, {2070, 2600}, true, false},
        {"40 mm off a side", {1000, 2040}, {1000, 3000}, true, false},
        {"at the open end of an opening", {3000, 0}, {3000, -1000}, false, true},
    };
    std::vector<int16_t> walls;
    for (const Case& c : cases)
        walls.push_back(TestHouse::wall(1, c.a, c.b, 0));
    // Two wall ends 50 mm apart share the point of the one registered first
    // (the list is walked from its head: the wall linked last).
    const int16_t w2 = TestHouse::wall(1, {8050, 30}, {8050, 1000}, 0);
    const int16_t w1 = TestHouse::wall(1, {8000, 0}, {9000, 0}, 0);
    Make3D4Module::BuildStoreyTables();

    for (size_t i = 0; i < walls.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const KabeEndRec& e = gKabeEnds[gDrawNode[walls[i]].RecIndex];
        EXPECT_EQ(e.onRoom[0] != 0, cases[i].onRoom0);
        EXPECT_EQ(e.onRoom[1] != 0, cases[i].onRoom1);
    }
    const int16_t k = TDModule::FindOutlinePoint(1, {8000, 0}, 60);
    ASSERT_GE(k, 0);
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {8050, 30}, 60), k);
    EXPECT_EQ(gOutlinePoints[k].point, (PlanPoint{8000, 0}));
    ASSERT_EQ(gOutlinePoints[k].wallCount, 2);
    EXPECT_EQ(gOutlinePoints[k].walls[0], w1);
    EXPECT_EQ(gOutlinePoints[k].walls[1], w2);

    // The opening's open end: flagged at its first point only.
    const int16_t first = TDModule::FindOutlinePoint(1, {3000, 0}, 10);
    ASSERT_GE(first, 0);
    EXPECT_EQ(gOutlinePoints[first].endFlag, -1);
    EXPECT_EQ(gOutlinePoints[TDModule::FindOutlinePoint(1, {3900, 0}, 10)].endFlag, 0);
    EXPECT_EQ(Make3D4Module::GetOpeningEndFlags(open), 1);
    EXPECT_EQ(Make3D4Module::GetOutlineEndFlags(1, {3900, 0}, {3000, 0}), 2);
    EXPECT_EQ(Make3D4Module::GetOutlineEndFlags(1, {100, 100}, {200, 200}), 3);
    EXPECT_FALSE(Make3D4Module::HasNoKabeAtPoint(1, {8010, 10}));
    EXPECT_TRUE(Make3D4Module::HasNoKabeAtPoint(1, {3900, 0}));   // a fitting's end, no wall
    EXPECT_TRUE(Make3D4Module::HasNoKabeAtPoint(1, {20000, 0}));
}

TEST_F(StoreyTablesTest, FiftySecondWallAtOnePointIsReportedAndTheBuildGoesOn)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    const int16_t r = room(1, 0, 0, 1820, 1820);
    for (int i = 0; i < 52; ++i)
        TestHouse::wall(1, {5000, 5000}, {5000 + 100 * (i + 1), 6000}, 0);
    Make3D4Module::BuildStoreyTables();
    ASSERT_EQ(ui->calls.size(), 1u);
    EXPECT_EQ(ui->calls[0].msgBox.buttons, vb::vbOKOnly);
    EXPECT_FALSE(ui->calls[0].msgBox.prompt.isEmpty());
    // What was filled before stays.
    EXPECT_EQ(gRoomOutlines[gDrawNode[r].RecIndex].storey, 1);
    const int16_t k = TDModule::FindOutlinePoint(1, {5000, 5000}, 60);
    ASSERT_GE(k, 0);
    EXPECT_EQ(gOutlinePoints[k].wallCount, 51);
}

TEST(OutlinePointIndex, AnswersAsTheLinearScanOnRandomPoints)
{
    std::mt19937 rng(47);
    std::uniform_int_distribution<int32_t> coord(-3000, 3000), storey(1, 3);
    TDModule::ClearOutlinePoints();
    // Points registered in batches between lookups, clustered so that many
    // lie within a tolerance of each other and across cell borders.
    auto scan = [](int16_t s, PlanPoint p, int16_t tol) -> int16_t {
        for (int16_t i = 0; i < gOutlinePointCount; ++i)
            if (gOutlinePoints[i].storey == s && CADSubModule::IsPointNear(gOutlinePoints[i].point, p, tol))
                return i;
        return -1;
    };
    int mismatches = 0, found = 0;
    for (int batch = 0; batch < 10; ++batch) {
        for (int i = 0; i < 2000; ++i) {
            if (gOutlinePointCount >= gOutlinePoints.ubound())
                gOutlinePoints.redimPreserve(gOutlinePointCount + 10);
            OutlinePointRec& r = gOutlinePoints[gOutlinePointCount++];
            r.storey = int16_t(storey(rng));
            r.point = {coord(rng), coord(rng)};
        }
        for (int q = 0; q < 150; ++q) {
            const PlanPoint p{coord(rng), coord(rng)};
            const int16_t s = int16_t(storey(rng));
            for (int16_t tol : {10, 60, 64, 100}) {
                const int16_t want = scan(s, p, tol);
                found += want >= 0;
                mismatches += TDModule::FindOutlinePoint(s, p, tol) != want;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(found, 1000);   // the queries do hit points
    // Emptied and refilled with other points: the index follows.
    TDModule::ClearOutlinePoints();
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {0, 0}, 60), -1);
    gOutlinePoints[gOutlinePointCount++] = OutlinePointRec{.storey = 1, .point = {5, 5}};
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {0, 0}, 60), 0);
    TDModule::ClearOutlinePoints();
}

} // namespace
