// The true ends of a fitting's opening in its wall, the hole's outline, the
// fittings found along a wall and the texture of an opening's frame.
#include <gtest/gtest.h>

#include "model3d/builders/fitting_openings.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/store/outline_points.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/texture_maps.h"
#include "model3d/support/test_house.h"
#include "plan/model/interior_textures.h"
#include "plan/polygons/edge_list.h"
#include "program/program_globals.h"

namespace {

// Follows a fitting from its drawn end points to the opening in the wall: the ends are shifted,
// the hole's four corners are laid out from them, and slanted room edges can bend the jambs. The
// later tests look up fittings along a wall line and choose the texture for an opening's frame.
// Wall thickness, outline points, texture sets and the edge list are global, so the fixtures save
// and restore or clear them. Lookups depend on the storey tables, which must be built after the
// rooms and fittings have been placed.
class FittingOpeningsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gKabeAtu;
        // Fixed here because the expected shifts depend on it: each end below moves by 60, half of
        // 120.
        gKabeAtu = {120, 60};
        TDModule::ClearOutlinePoints();
    }
    void TearDown() override
    {
        gKabeAtu = saved;
        TDModule::ClearOutlinePoints();
    }
    void outlinePoint(int16_t storey, PlanPoint p, int16_t endFlag)
    {
        OutlinePointRec& r = gOutlinePoints[gOutlinePointCount++];
        r.storey = storey;
        r.point = p;
        r.endFlag = endFlag;
    }
    std::array<int16_t, 2> saved{};
};

TEST_F(FittingOpeningsTest, EndsAreFittedToTheWall)
{
    // A flagged point at the first end (within 10 mm), an unflagged one at
    // the second, and a flagged one of another storey at the second.
    outlinePoint(1, {5, -5}, -1);
    // This point lies exactly on the second end but carries no flag, so storey 1 must report only
    // its first end.
    outlinePoint(1, {1800, 0}, 0);
    outlinePoint(2, {1800, 0}, -1);
    struct Case {
        const char* name;
        int16_t storey, type, code, value;
        PlanPoint a, b;
        bool open;
        PlanPoint wantA, wantB;
        // The result has bit 1 for a flagged first end and bit 2 for a flagged second end.
        int16_t bits;
    } cases[] = {
        {"free window", 3, 0, 0, 2, {0, 0}, {1800, 0}, false, {60, 0}, {1740, 0}, 0},
        {"opening of the second row, code 0", 3, 11, 0, 6, {0, 0}, {900, 0}, false, {60, 0}, {960, 0}, 0},
        {"opening of the second row, code 1", 3, 11, 1, 6, {0, 0}, {900, 0}, false, {-60, 0}, {840, 0}, 0},
        {"opening of the second row, code 2", 3, 11, 2, 5, {0, 0}, {900, 0}, false, {-60, 0}, {840, 0}, 0},
        {"opening of the first row", 3, 11, 1, 4, {0, 0}, {900, 0}, false, {60, 0}, {840, 0}, 0},
        {"flagged first end", 1, 0, 0, 2, {0, 0}, {1800, 0}, false, {60, 0}, {1740, 0}, 1},
        {"flagged first end, open", 1, 0, 0, 2, {0, 0}, {1800, 0}, true, {-60, 0}, {1740, 0}, 1},
        {"flagged second end of storey 2, open", 2, 0, 0, 2, {0, 0}, {1800, 0}, true, {60, 0}, {1860, 0}, 2},
        {"vertical fitting", 3, 0, 0, 2, {0, 1800}, {0, 0}, false, {0, 1740}, {0, 60}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call moves the end points in place, so each case works on copies. A plain window is
        // shortened at both ends, 0..1800 to 60..1740. A second-row opening is shifted as a whole
        // and keeps its width: 60..960 for code 0, -60..840 for codes 1 and 2. A flagged end of an
        // open fitting moves outwards instead, from 0 to -60.
        PlanPoint a = c.a, b = c.b;
        // A flagged end is reported even when the fitting is not open and the end itself moves as
        // usual.
        EXPECT_EQ(Make3D4Module::GetKabeEndOffsets(c.storey, c.type, c.code, c.value, a, b, c.open), c.bits);
        EXPECT_EQ(a, c.wantA);
        EXPECT_EQ(b, c.wantB);
    }
}

std::vector<PlanPoint> corners(const PointArray& a)
{
    std::vector<PlanPoint> out;
    // The upper bound is the last valid index, so the loop includes it.
    for (int i = 0; i <= a.ubound(); ++i)
        out.push_back(a[i]);
    return out;
}

class OpeningOutlineTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
        saved = gKabeAtu;
        gKabeAtu = {120, 60};
        savedSets = gNaikanTexSets;
        savedNames = gNaikanTexName;
        savedIndex = gNaikanTexIndex;
        savedCount = gNaikanTexCount;
    }
    void TearDown() override
    {
        gKabeAtu = saved;
        gNaikanTexSets = savedSets;
        gNaikanTexName = savedNames;
        gNaikanTexIndex = savedIndex;
        gNaikanTexCount = savedCount;
        TDModule::ClearOutlinePoints();
        // One of the tests sets up the edge list, which is global and would otherwise remain for
        // the next test.
        GaisyuModule::FreeEdgeList();
        StoreTest::TearDown();
    }
    static int16_t room(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QString& name = QStringLiteral("洋室"))
    {
        const int16_t n = TestHouse::room(1, x1, y1, x2, y2);
        // A fixed room height keeps the result independent of whatever the helper sets.
        gRoomRec[gDrawNode[n].RecIndex].WallHeight = 2400;
        gRoomRec[gDrawNode[n].RecIndex].RoomName = name;
        return n;
    }
    static int16_t fitting(PlanPoint a, PlanPoint b, int16_t type = 0, int16_t height = 1100, int32_t top = 2000)
    {
        // The node only points to its record; type, heights and panel count are written to the
        // fitting record behind it.
        const int16_t n = TestHouse::element(4, ObjKind::Tategu, {a, b});
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = type;
        r.Height = height;
        r.TopHeight = top;
        r.PanelCount = 2;
        return n;
    }
    std::array<int16_t, 2> saved{};
    std::array<std::array<QString, 6>, 7> savedSets{};
    vb::Array<QString> savedNames;
    vb::Array<int16_t> savedIndex;
    int16_t savedCount = 0;
};

TEST_F(OpeningOutlineTest, TheOutlineRunsHalfAWallEachSideBetweenTheFittedEnds)
{
    // The corners run along one side of the wall from the first end to the second and return along
    // the other. For a wall in +x the first side is at y = -60; for one in +y it is at x = 60, the
    // same hand seen along the wall.
    const struct {
        const char* name;
        int16_t type, code, value;
        PlanPoint q, r;
        std::vector<PlanPoint> want;
    } cases[] = {
        {"1800 mm window", 0, 0, 2, {0, 0}, {1800, 0}, {{60, -60}, {1740, -60}, {1740, 60}, {60, 60}}},
        {"opening of the second row, code 0", 11, 0, 6, {0, 0}, {900, 0}, {{60, -60}, {960, -60}, {960, 60}, {60, 60}}},
        {"opening of the second row, code 1", 11, 1, 6, {0, 0}, {900, 0}, {{-60, -60}, {840, -60}, {840, 60}, {-60, 60}}},
        {"wall running down the plan", 0, 0, 2, {0, 0}, {0, 900}, {{60, 60}, {60, 840}, {-60, 840}, {-60, 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The array starts without a size, so the call has to dimension it for the four corners.
        PointArray out;
        Make3D4Module::CalcOpeningOutline(out, 1, c.q, c.r, c.type, c.code, c.value, -1, false);
        EXPECT_EQ(corners(out), c.want);
    }
    // No wall thickness: the array is left as it was.
    gKabeAtu = {0, 0};
    // Two points with a recognisable second one show that neither the size nor the contents are
    // touched.
    PointArray kept(1);
    kept[1] = {7, 7};
    Make3D4Module::CalcOpeningOutline(kept, 1, {0, 0}, {1800, 0}, 0, 0, 2, -1, false);
    EXPECT_EQ(corners(kept), (std::vector<PlanPoint>{{0, 0}, {7, 7}}));
}

TEST_F(OpeningOutlineTest, AJambFollowsASlantedRoomEdgeThatCrossesTheFittingEnd)
{
    // A room whose edge crosses the window's line at 45 degrees right at its
    // first end; the window's own end would give a square jamb there.
    const int16_t r = TestHouse::element(1, ObjKind::Room, {{-600, -600}, {2400, -600}, {2400, 600}, {600, 600}});
    const int16_t w = fitting({0, 0}, {1800, 0});
    const int16_t rec = gDrawNode[w].RecIndex;
    // The fitting's room list is filled by hand instead of through BuildStoreyTables, so exactly
    // this one room takes part.
    gTategu3D.redim(rec);
    gTategu3D[rec].roomCount = 1;
    gTategu3D[rec].rooms.redim(0);
    gTategu3D[rec].rooms[0] = r;
    const int16_t rr = gDrawNode[r].RecIndex;
    gRoomOutlines.redim(rr);
    gRoomOutlines[rr].outline.redim(3);
    // Kept to show at the end that working out the opening leaves the room's stored outline alone.
    const RoomOutlineRec before = gRoomOutlines[rr];

    PointArray out;
    Make3D4Module::CalcTateguOpeningOutline(w, out, false);
    // Each jamb corner lies half a wall off the room edge x = y.
    EXPECT_EQ(corners(out), (std::vector<PlanPoint>{{25, -60}, {1740, -60}, {1740, 60}, {145, 60}}));
    // Corners 0 and 3 are the two at the first end; the distance may be off by 1 because the
    // points are whole numbers.
    for (int k : {0, 3})
        EXPECT_NEAR(std::abs(out[k].x - out[k].y) / std::sqrt(2.0), 60, 1) << k;
    // Without rooms the square end stays; a room edge along the window away
    // from its ends changes nothing either.
    gTategu3D[rec].roomCount = 0;
    Make3D4Module::CalcTateguOpeningOutline(w, out, false);
    EXPECT_EQ(corners(out), (std::vector<PlanPoint>{{60, -60}, {1740, -60}, {1740, 60}, {60, 60}}));
    EXPECT_EQ(gRoomOutlines[rr].outline, before.outline);
}

TEST_F(OpeningOutlineTest, FittingsAlongAWallAreFoundAtTheirHeightsAndGiveTheirJambs)
{
    const int16_t left = room(0, 0, 1820, 1820), right = room(1820, 0, 3640, 1820);
    (void)left, (void)right;
    // The door stands in the wall shared by the two rooms at x = 1820, and the window in the left
    // room's edge at y = 1820.
    const int16_t door = fitting({1820, 400}, {1820, 1200}, 6, 2000, 2000);
    const int16_t window = fitting({0, 1820}, {900, 1820}, 0, 1100, 2000);
    // Comes after the rooms and fittings are in the drawing, since the searches below work from
    // these tables.
    Make3D4Module::BuildStoreyTables();
    const int32_t base = CommonETCModule::GetStoreyBaseLevel(1);
    // Copies the whole result, including the 0 that ends the list; a search without a hit is
    // therefore a single 0.
    const auto found = [](const vb::Array<int16_t>& a) {
        std::vector<int16_t> v;
        for (int i = 0; i <= a.ubound(); ++i)
            v.push_back(a[i]);
        return v;
    };
    const PlanPoint s{1820, 0}, e{1820, 1820};
    EXPECT_EQ(found(Make3D4Module::FindOpeningsAlongKabe(1, s, e, base + 1000)), (std::vector<int16_t>{door, 0}));
    // Storey -1 finds the same door as storey 1, while storey 2 below finds nothing.
    EXPECT_EQ(found(Make3D4Module::FindOpeningsAlongKabe(-1, s, e, base + 1000)), (std::vector<int16_t>{door, 0}));
    // At 2500 above the base the line passes over the door, whose top is at 2000.
    EXPECT_EQ(found(Make3D4Module::FindOpeningsAlongKabe(1, s, e, base + 2500)), std::vector<int16_t>{0});
    EXPECT_EQ(found(Make3D4Module::FindOpeningsAlongKabe(2, s, e, base + 1000)), std::vector<int16_t>{0});
    // A line crossing the window between its ends finds it; the door's wall
    // at sill height finds both.
    EXPECT_EQ(found(Make3D4Module::FindOpeningsAlongKabe(1, {450, 0}, {450, 3000}, base + 1500)),
              (std::vector<int16_t>{window, 0}));

    GaisyuModule::InitEdgeList();
    // The door at y = 400..1200 is fitted to 460..1140. Its jambs cross the wall at x = 1820 plus
    // and minus 70, half the thickness and 10 more, and run in opposite directions.
    Make3D4Module::AddOpeningEdgesAlongKabe(1, s, e, -1, base + 1000);
    ASSERT_EQ(GaisyuModule::GetEdgeCount(), 2);
    std::vector<std::pair<PlanPoint, PlanPoint>> edges;
    for (int16_t i = 0; i < 2; ++i) {
        PlanPoint a, b;
        int16_t tag = 0;
        ASSERT_TRUE(GaisyuModule::GetEdge(i, a, b, tag));
        EXPECT_EQ(tag, -1);
        edges.push_back({a, b});
    }
    // The jambs across the wall at the door's fitted ends, 10 mm longer.
    EXPECT_EQ(edges, (std::vector<std::pair<PlanPoint, PlanPoint>>{{{1890, 1140}, {1750, 1140}},
                                                                      {{1750, 460}, {1890, 460}}}));
}

TEST_F(OpeningOutlineTest, AFrameTakesTheRoomsTextureOnlyWhenTheRoomsBesideItAgree)
{
    // Slot 1 of sets 0 and 2 names one wall texture and that of set 1 another. A room is matched
    // to its set by name, and the first room, whose name is not in the list, falls to set 0.
    gNaikanTexSets[0][1] = QStringLiteral("壁紙A.bmp");
    gNaikanTexSets[1][1] = QStringLiteral("壁紙B.bmp");
    gNaikanTexSets[2][1] = QStringLiteral("壁紙A.bmp");
    gNaikanTexName.redim(2);
    gNaikanTexIndex.redim(2);
    gNaikanTexName[0] = QStringLiteral("和室");
    gNaikanTexIndex[0] = 1;
    gNaikanTexName[1] = QStringLiteral("客間");
    gNaikanTexIndex[1] = 2;
    gNaikanTexCount = 2;
    // The default handed in; getting it back means that no room texture was chosen.
    const int16_t E = 3;
    const int16_t wallA = TDModule::RegisterTextureMap(QStringLiteral("壁紙A.bmp"), QString(), 0);
    const int16_t wallB = TDModule::RegisterTextureMap(QStringLiteral("壁紙B.bmp"), QString(), 0);
    const int16_t a = room(0, 0, 1820, 1820), b = room(1820, 0, 3640, 1820, QStringLiteral("和室"));
    const int16_t c = room(1820, 1820, 3640, 3640, QStringLiteral("客間"));
    // This fitting lies on the outer edge at x = 0 and touches one room. The next two lie between
    // rooms a and b, and between b and c.
    const int16_t solo = fitting({0, 400}, {0, 1200});
    const int16_t ab = fitting({1820, 400}, {1820, 1200});
    const int16_t bc = fitting({2000, 1820}, {2600, 1820});
    Make3D4Module::BuildStoreyTables();
    (void)a, (void)c;
    const auto tex = [&](int16_t node, int16_t slot) {
        // The lookup takes the number of the fitting's record, not its node.
        return Make3D4Module::GetOpeningFrameTexture(gDrawNode[node].RecIndex, E, slot);
    };
    EXPECT_EQ(tex(solo, 1), wallA);   // one room: its set
    EXPECT_EQ(tex(ab, 1), E);         // sets 0 and 1 name different walls
    EXPECT_EQ(tex(bc, 1), E);         // sets 1 and 2
    // The sets are read at each lookup, so a changed name takes effect without building the tables
    // again.
    gNaikanTexSets[1][1] = QStringLiteral("壁紙A.bmp");
    EXPECT_EQ(tex(ab, 1), wallA);     // different sets, the same wall
    EXPECT_EQ(tex(bc, 1), wallA);
    EXPECT_NE(wallA, wallB);
    // Sets and slots outside the table.
    EXPECT_EQ(tex(ab, 6), E);
    EXPECT_EQ(tex(ab, -1), E);
    // There are seven sets, 0..6, so index 9 points to none and the frame falls back to the
    // default.
    gNaikanTexIndex[1] = 9;
    EXPECT_EQ(tex(bc, 1), E);
    // A room on another layer than the fitting does not count: fewer than
    // two rooms give the default.
    gNodeLayer[b] = int16_t(gNodeLayer[ab] + 1);
    EXPECT_EQ(tex(ab, 1), E);
    // Lies away from the rooms; the tables are built again so that the new fitting is covered by
    // them.
    const int16_t none = fitting({9000, 0}, {9900, 0});
    Make3D4Module::BuildStoreyTables();
    EXPECT_EQ(tex(none, 1), E);
    // A record number one past the end of the table must give the default too, not read beyond it.
    EXPECT_EQ(Make3D4Module::GetOpeningFrameTexture(int16_t(gTategu3D.ubound() + 1), E, 1), E);
}

} // namespace
