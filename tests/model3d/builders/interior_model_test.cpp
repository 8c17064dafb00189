// The rooms seen from inside: the test house built in full through the build
// driver gets its floors, wall faces, wall tops and ceilings, each facing
// into its room, sound, and keyed alike on every build; and the pieces the
// room shell is made of on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "model3d/builders/build_driver.h"
#include "model3d/builders/interior_model.h"
#include "model3d/builders/room_shell.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/td_class.h"
#include "model3d/store/shape_readers.h"
#include "model3d/support/box_model.h"
#include "model3d/support/model_check.h"
#include "model3d/support/test_house.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/floorless.h"
#include "plan/polygons/regions.h"

namespace {

using ModelCheck::Text;
using ModelCheck::detail::ring;

// Fixture for tests that either run the whole build driver or call single interior builders.
// Results are read back from the global face, vertex and mark tables, so a test has to look at
// them before its next build or InitModel.
class InteriorModelTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        Make3DModule::InstallBuildDriver();
    }
    void TearDown() override
    {
        // A build leaves this global at -1, so it is put back to 0 to keep the next test from
        // starting with an interior already marked as built.
        gNaikanExists = 0;
        WallTest::TearDown();
    }
    static void buildAll()
    {
        TDClass driver;
        int16_t all = 0;
        driver.Make3DAllData(all);
    }
    // Faces of the given mark type, with their owners.
    static std::vector<std::pair<int32_t, int16_t>> facesOfType(int16_t type)
    {
        // Pairs come out in rising face index. The scan starts at gTDRenderFirst, leaving out
        // lower table entries, and a face whose mark index lies outside gFaceMarks is skipped
        // rather than looked up. Faces of all owners are returned, so tests that count them build
        // one object into a fresh model.
        std::vector<std::pair<int32_t, int16_t>> out;
        for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
            const int32_t m = gTDFace[f].Mark;
            if (m >= 0 && m <= gFaceMarks.ubound() && gFaceMarks[m].markType == type)
                out.emplace_back(f, gFaceMarks[m].owner);
        }
        return out;
    }
    static PlanRegion roomRegion(int16_t node)
    {
        // The loop stops at whichever ends first, PointCount or the array's inclusive upper bound,
        // so a count larger than the array can't read past it.
        const DrawNode& d = gDrawNode[node];
        std::vector<PlanPoint> pts;
        for (int16_t i = 0; i < d.PointCount && i <= d.Points.ubound(); ++i)
            pts.push_back(d.Points[i]);
        return PlanRegion::fromPolygon(pts);
    }
    static int16_t room(int16_t storey, std::initializer_list<PlanPoint> pts, int16_t code = 0, int16_t floor = 0,
                        int16_t wall = 2400)
    {
        // Adds a room node and fills its record; code goes to both the node and the record's
        // Flags. The floor height is relative to the storey's base level, and the wall height of
        // 2400 is what the ceiling levels expected further down rest on.
        const int16_t n = TestHouse::element(storey, ObjKind::Room, pts, code);
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.Flags = code;
        r.FloorHeight = floor;
        r.WallHeight = wall;
        r.Area = 1;
        return n;
    }
};

TEST_F(InteriorModelTest, TestHouseInteriorFacesAreSoundAndFaceIntoTheirRooms)
{
    TestHouse::Build();
    buildAll();
    EXPECT_EQ(gNaikanExists, -1);
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");

    // The mark types looked up here are the ones the later tests count again: 34 wall faces, 35
    // floors, 33 ceilings, 47 wall tops.
    const auto walls = facesOfType(34), floors = facesOfType(35), ceilings = facesOfType(33), tops = facesOfType(47);
    // The loops below would pass without checking anything on empty lists, so each list has to
    // hold at least one face first.
    ASSERT_FALSE(walls.empty());
    ASSERT_FALSE(floors.empty());
    ASSERT_FALSE(ceilings.empty());
    ASSERT_FALSE(tops.empty());

    std::map<int16_t, PlanRegion> regions;
    // Each wall face is tested by stepping from the mean of its corners 30 units along its normal
    // and asking whether that plan point lies in the owner's outline. With normal (1, 0) and a
    // mean at (0, 1820) the probe is (30, 1820), inside a room that starts at x = 0. Outlines are
    // kept per owner, as a room has several wall faces.
    for (const auto& [f, owner] : walls) {
        if (!regions.count(owner))
            regions[owner] = roomRegion(owner);
        const auto r = ring(f);
        // Plane[1] is the vertical part of the normal, so the length of the other two is close to
        // 1 only for an upright face. The assertion also keeps the divisions by len below from
        // dividing by almost zero.
        const double a = gTDFace[f].Plane[0], c = gTDFace[f].Plane[2], len = std::hypot(a, c);
        ASSERT_GT(len, 0.99) << f << ": a wall face stands upright";
        double x = 0, y = 0;
        for (const auto& p : r) {
            x += std::get<0>(p) / double(r.size());
            y += std::get<2>(p) / double(r.size());
        }
        const PlanPoint probe{int32_t(std::lround(x + 30 * a / len)), int32_t(std::lround(y + 30 * c / len))};
        EXPECT_TRUE(regions[owner].contains(probe)) << f << ": wall face of room " << owner << " faces out";
    }
    for (const auto& [f, owner] : floors)
        EXPECT_GT(gTDFace[f].Plane[1], 0.99) << f << ": a floor faces up";
    // Only the sign is checked, unlike the floors' 0.99, so a sloping ceiling passes too.
    for (const auto& [f, owner] : ceilings)
        EXPECT_LT(gTDFace[f].Plane[1], 0) << f << ": a ceiling faces down";
    for (const auto& [f, owner] : tops)
        EXPECT_EQ(gTDFace[f].VertexMax, 3) << f;
}

TEST_F(InteriorModelTest, TwoBuildsGiveTheSameKeysWallTopsIncluded)
{
    TestHouse::Build();
    buildAll();
    // The keys are taken before the second build because that build refills the same global
    // tables. The check for type 47 makes sure wall tops are among the keys compared.
    const auto first = ModelCheck::MarkKeys();
    ASSERT_FALSE(facesOfType(47).empty());
    buildAll();
    EXPECT_EQ(ModelCheck::KeysText(ModelCheck::MarkKeys()), ModelCheck::KeysText(first));
}

TEST_F(InteriorModelTest, TestHouseWithModelsAndASlabIsSoundAndKeyedAlikeOnEveryBuild)
{
    const TDXModule::ScopedShapeReaders readers;
    TDXModule::InstallShapeReaders();
    // Holds a full copy of the global catalogue and writes it back in its destructor, which also
    // runs when a failed ASSERT leaves the test early.
    const struct KeepCatalogue {
        BihinDefTable saved = gBihinDef;
        ~KeepCatalogue() { gBihinDef = saved; }
    } keep;
    // Written with forward slashes here but named with backslashes in the records below; both
    // spellings have to lead to the same model file.
    ASSERT_TRUE(BoxModel::Write(dir.filePath(QStringLiteral("外構部品/門柱.tdd")), 1000));
    ASSERT_TRUE(BoxModel::Write(dir.filePath(QStringLiteral("家具/台.tdb")), 700));
    TestHouse::Build();
    // Every fixture takes the box, the part object a scaled one, the slab is
    // 100 thick.
    for (const int16_t code : {int16_t(12), TestHouse::kWallMountedCode}) {
        // An existing entry for the code is overwritten and a new one allocated only when there is
        // none, so a code doesn't end up with two entries.
        int16_t d = BihinModule::FindBihinDef(code);
        if (d < 0)
            d = BihinModule::AllocBihinDef();
        ASSERT_GE(d, 0);
        BihinDef& def = gBihinDef[d];
        def.Code = code;
        def.FileName = QStringLiteral("家具\\台.tdb");
        def.X1 = 0, def.Y1 = 0, def.X2 = 1000, def.Y2 = 600, def.Height = 700;
    }
    // Nodes expected to be placed as models: the fixtures and part objects found on the three
    // lists. It is compared with the owners of the type 27 faces after the build.
    std::set<int16_t> models;
    for (int16_t list : {1, 2, 11})
        ForEachOnList(list, [&](int16_t n) {
            DrawNode& d = gDrawNode[n];
            if (IsKindOf(d, ObjKind::Bihin)) {
                models.insert(n);
            } else if (IsKindOf(d, ObjKind::Buhin)) {
                models.insert(n);
                d.Code = 1;
                BuhinRec& r = gBuhinRec[d.RecIndex];
                r.PartName = QStringLiteral("外構部品\\門柱.tdd");
                r.Point1 = {0, 0}, r.Point2 = {1000, 600}, r.Point3 = {0, 1000};
                r.Value3 = 600, r.Value4 = 600, r.Height = 1800;
            } else if (IsKindOf(d, ObjKind::Site)) {
                gSiteRec[d.RecIndex].Height = 100;
            }
        });
    // Pins what the test house contains, so the comparison below can't succeed on two empty sets.
    ASSERT_EQ(models.size(), 4u);

    buildAll();
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
    // A set, because one model contributes many faces. Equality works both ways: each model was
    // placed, and no other node owns such a face.
    std::set<int16_t> placed;
    for (const auto& [f, owner] : facesOfType(27))
        placed.insert(owner);
    EXPECT_EQ(placed, models);
    // One, four and one faces add up to the six of a slab with a four-cornered outline.
    EXPECT_EQ(facesOfType(30).size(), 1u);
    EXPECT_EQ(facesOfType(31).size(), 4u);
    EXPECT_EQ(facesOfType(32).size(), 1u);
    const auto first = ModelCheck::MarkKeys();
    buildAll();
    EXPECT_EQ(ModelCheck::KeysText(ModelCheck::MarkKeys()), ModelCheck::KeysText(first));
}

TEST_F(InteriorModelTest, WallFaceOutlineWithoutRoofsIsItsRectangleAndNothingForAPoint)
{
    TDModule::InitModel();
    int32_t b = 0, t = 0;
    const auto ring4 = NaikanModule::SplitKabeSegment(1, {0, 0}, {3000, 0}, 400, 2800, b, t);
    // The upper bound equals the number of corners, one more than the last index read: corners sit
    // at 0 to 3 and the bound is 4.
    ASSERT_EQ(ring4.ubound(), 4);
    EXPECT_EQ(b, 400) << "a bottom at the second end of 0 becomes the bottom";
    EXPECT_EQ(t, 2800);
    // Coordinates run X, Height, Y. The outline goes along the bottom from the first end to the
    // second and returns along the top, so both order and heights are fixed here.
    const TDVertex want[] = {{0, 400, 0}, {3000, 400, 0}, {3000, 2800, 0}, {0, 2800, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(gTDVertex[ring4[i]], want[i]) << i;
    int32_t b2 = 0, t2 = 0;
    EXPECT_LE(NaikanModule::SplitKabeSegment(1, {5, 5}, {5, 5}, 0, 100, b2, t2).ubound(), 0);
}

TEST_F(InteriorModelTest, RoomShellBuildsFourWallsFloorCeilingAndCapsTheWallTops)
{
    // A square room with a fifth point in one side: simplified to four walls.
    const int16_t n = room(1, {{0, 0}, {1820, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    // The shell is built without the driver, so the test itself resets the model and then names
    // the owner for the marks, in that order, before calling the builder.
    TDModule::InitModel();
    Make3DModule::SetMarkOwner(n, 0);
    NaikanModule::MakeRoomShell3D(n, 1, nullptr);
    EXPECT_EQ(facesOfType(34).size(), 4u);
    ASSERT_EQ(facesOfType(35).size(), 1u);
    EXPECT_EQ(gTDFace[facesOfType(35)[0].first].VertexMax, 4);
    ASSERT_EQ(facesOfType(33).size(), 1u);
    // The room's own floor height is 0, so its floor lies at the storey's base level and the
    // ceiling 2400 above that. One corner is enough to read the height of a flat ceiling.
    const int32_t floor = CommonETCModule::GetStoreyBaseLevel(1);
    const int32_t ceiling = gTDFace[facesOfType(33)[0].first].Vertex[0];
    EXPECT_EQ(gTDVertex[ceiling].Height, floor + 2400);
    EXPECT_EQ(facesOfType(47).size(), 8u) << "two triangles on each flat wall top";
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
}

TEST_F(InteriorModelTest, RoomShellFloorsAndCollapsedRooms)
{
    struct Case {
        const char* what;
        int16_t code, storey;
        size_t walls, floors;
        std::initializer_list<PlanPoint> pts;
    };
    // The first two outlines leave no usable room, so neither walls nor floor may appear. The last
    // three share one square and differ only in code and storey, which shows that type 2 loses its
    // floor on storey 2 but not on storey 1.
    const Case cases[] = {
        {"collinear points", 0, 1, 0, 0, {{0, 0}, {1000, 0}, {2000, 0}}},
        {"strip narrower than the walls", 0, 1, 0, 0, {{0, 0}, {3000, 0}, {3000, 100}, {0, 100}}},
        {"type 3 has no floor", 3, 1, 4, 0, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}},
        {"type 2 on storey 1 has a floor", 2, 1, 4, 1, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}},
        {"type 2 on storey 2 has none", 2, 2, 4, 0, {{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}}},
    };
    for (const Case& c : cases) {
        // Drawing and model are both reset for each case, otherwise faces of the previous room
        // would be counted again.
        FileIOModule::InitDrawingData();
        const int16_t n = room(c.storey, c.pts, c.code);
        TDModule::InitModel();
        Make3DModule::SetMarkOwner(n, 0);
        NaikanModule::MakeRoomShell3D(n, c.storey, nullptr);
        EXPECT_EQ(facesOfType(34).size(), c.walls) << c.what;
        EXPECT_EQ(facesOfType(35).size(), c.floors) << c.what;
    }
}

TEST_F(InteriorModelTest, CeilingOpensUnderAFloorlessRoomWithStepsOnlyAlongItsOwnOutline)
{
    // The rooms overlap in the square from (1820, 1820) to (3640, 3640). Three of its sides lie on
    // the upper room's outline and get a step; the fourth, x = 3640, is only the lower room's
    // side, as the upper room runs on to 5460.
    const int16_t below = room(1, {{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    // A floorless room above reaching past the room's right side, its floor
    // 300 mm above the ceiling below.
    const int16_t above = room(2, {{1820, 1820}, {5460, 1820}, {5460, 3640}, {1820, 3640}}, 0x200);
    const int32_t ceiling = CommonETCModule::GetStoreyBaseLevel(1) + 2400;
    // The record holds a height above storey 2's base level, so the wanted absolute level, ceiling
    // + 300, has that base taken off.
    gRoomRec[gDrawNode[above].RecIndex].FloorHeight =
        int16_t(ceiling + 300 - CommonETCModule::GetStoreyBaseLevel(2));
    ASSERT_TRUE(CommonVozurModule::IsFloorlessRoom(gDrawNode[above].Code));
    TDModule::InitModel();
    Make3DModule::SetMarkOwner(below, 0);
    NaikanModule::MakeRoomShell3D(below, 1, nullptr);

    const auto holes = facesOfType(36);
    ASSERT_EQ(holes.size(), 1u);
    const int32_t flat = facesOfType(33)[0].first;
    EXPECT_EQ(gTDFace[flat].NextSub, holes[0].first) << "the opening hangs under the flat ceiling";
    EXPECT_EQ(gTDFace[holes[0].first].ParentIndex, flat);
    // The opening is built as part of the lower room, but its mark's serial names the room above
    // that caused it.
    EXPECT_EQ(gFaceMarks[gTDFace[holes[0].first].Mark].serial, above);
    const auto steps = facesOfType(37);
    EXPECT_EQ(steps.size(), 3u) << "no step on the edge along the room's own side";
    for (const auto& [f, owner] : steps) {
        // Each step has to span exactly from the ceiling up to the upper room's floor, 300 higher.
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (const auto& p : ring(f)) {
            lo = std::min(lo, std::get<1>(p));
            hi = std::max(hi, std::get<1>(p));
        }
        EXPECT_EQ(lo, ceiling);
        EXPECT_EQ(hi, ceiling + 300);
    }
    EXPECT_EQ(Text(ModelCheck::CheckFaces(gTDRenderFirst, gTDFaceCount)), "");
}

TEST_F(InteriorModelTest, WallsDrawnInARoomBecomeSolidsCappedOnTopOrBelow)
{
    struct Case {
        const char* what;
        int16_t lineType;
        // 0 stands for the room's full height. For the hanging wall it is measured down from the
        // ceiling: 2400 - 400 puts its bottom at 2000.
        int32_t height;
        int32_t bottom, top;   // above the floor
        bool capBelow;
    };
    const Case cases[] = {
        {"full wall of the room's height", 0, 0, 0, 2400, false},
        {"hanging wall", 4, 400, 2000, 2400, true},
    };
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        const int16_t r = room(1, {{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
        const int16_t w = TestHouse::wall(1, {1820, 0}, {1820, 3640}, c.lineType, c.height);
        int16_t found = -1;
        // Looks up the floor at the middle of the wall. The assertion on found confirms that this
        // level belongs to the room just made, since the expected heights below are added to it.
        const int32_t floor = KaidanModule::GetFloorLevelAt({1820, 1820}, 1, 1, found, 0, 512, -1);
        ASSERT_EQ(found, r) << c.what;
        TDModule::InitModel();
        Make3DModule::SetMarkOwner(w, 0);
        // The rectangle reaches well past the room on every side, so the region cuts nothing off
        // the wall.
        NaikanModule::MakeNaikanKabe3D(1, w, PlanRegion::fromRect(-1000, -1000, 5000, 5000));
        EXPECT_EQ(facesOfType(52).size(), 4u) << c.what;
        const auto caps = facesOfType(7);
        ASSERT_EQ(caps.size(), 1u) << c.what;
        for (const auto& p : ring(caps[0].first))
            EXPECT_EQ(std::get<1>(p), floor + (c.capBelow ? c.bottom : c.top)) << c.what;
        // A downward normal marks the cap under a hanging wall; the full wall's cap faces up.
        EXPECT_EQ(gTDFace[caps[0].first].Plane[1] < 0, c.capBelow) << c.what;
        for (const auto& [f, owner] : facesOfType(52)) {
            int32_t lo = INT32_MAX, hi = INT32_MIN;
            for (const auto& p : ring(f)) {
                lo = std::min(lo, std::get<1>(p));
                hi = std::max(hi, std::get<1>(p));
            }
            EXPECT_EQ(lo, floor + c.bottom) << c.what;
            EXPECT_EQ(hi, floor + c.top) << c.what;
        }
        // Clears the faces of the first call, so that an empty result can only come from the empty
        // region.
        TDModule::InitModel();
        NaikanModule::MakeNaikanKabe3D(1, w, PlanRegion());
        EXPECT_TRUE(facesOfType(52).empty()) << c.what << ": no region holds nothing";
    }
}

// A wall drawn across a room under low roofs: its top follows them, stepping
// down where a roof's edge crosses it, and the solid stays closed at every
// step however many roof edges cross it; only its foot is open.
TEST_F(InteriorModelTest, WallUnderLowRoofsIsClosedAtEveryStepOfItsTop)
{
    struct Roof {
        int32_t y1, y2;   // across the wall, from x -600 to 4240
        int32_t height;   // above the floor
    };
    // Steps counts the roof edges that fall inside the wall's run from y 0 to 3640. The roof from
    // -600 to 1200 crosses it only at 1200, giving 1; the last case crosses at 900, 1800 and 2600,
    // giving 3.
    struct Case {
        const char* what;
        std::vector<Roof> roofs;
        int steps;        // vertical step faces across the wall
    };
    const Case cases[] = {
        {"one roof edge crosses the wall", {{-600, 1200, 2000}}, 1},
        {"a roof over its middle", {{1000, 2500, 2000}}, 2},
        {"two roofs, three edges", {{-600, 900, 2000}, {1800, 2600, 1700}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        room(1, {{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
        const int16_t w = TestHouse::wall(1, {1820, 0}, {1820, 3640}, 0, 0);
        int16_t found = -1;
        const int32_t floor = KaidanModule::GetFloorLevelAt({1820, 1820}, 1, 1, found, 0, 512, -1);
        const int32_t level = CommonETCModule::GetFloorLevel(1);
        for (const Roof& r : c.roofs) {
            // A flat roof plane of storey 1 and the visible copy the interior follows.
            const std::initializer_list<PlanPoint> outline = {{-600, r.y1}, {4240, r.y1}, {4240, r.y2}, {-600, r.y2}};
            const int16_t plane = TestHouse::element(10, ObjKind::YanePlane, outline, 1);
            // With A and C at 0 and B at -1 the plane equation reduces to h = D, a level roof. D
            // counts from the storey's floor level while the case gives heights above the room's
            // floor, hence floor + height - level.
            YanePlaneRec& y = gYaneRec[gDrawNode[plane].RecIndex];
            y.PlaneA = 0;
            y.PlaneB = -1;
            y.PlaneC = 0;
            y.PlaneD = floor + r.height - level;
            const int16_t seen = TestHouse::element(13, ObjKind::YanePlane, outline, 1);
            // The copy on list 13 carries the outline, but its height is found through this link
            // to the plane on list 10.
            gDrawNode[seen].QueryLink = plane;
        }
        TDModule::InitModel();
        Make3DModule::SetMarkOwner(w, 0);
        NaikanModule::MakeNaikanKabe3D(1, w, PlanRegion::fromRect(-1000, -1000, 5000, 5000));

        // The top comes down under each roof.
        std::set<int32_t> tops;
        for (const int32_t f : ModelCheck::FacesOf(w, {52}))
            for (const auto& p : ring(f))
                if (std::get<1>(p) != floor)
                    tops.insert(std::get<1>(p) - floor);
        std::set<int32_t> expected{2400};
        for (const Roof& r : c.roofs)
            expected.insert(r.height);
        EXPECT_EQ(tops, expected);

        // Vertical faces of the top, across the wall.
        int across = 0;
        // Type 7 covers both the level pieces of the top and the upright steps between them; a
        // vertical normal part of about 0 picks out the steps.
        for (const int32_t f : ModelCheck::FacesOf(w, {7}))
            across += std::fabs(gTDFace[f].Plane[1]) < 1e-3 ? 1 : 0;
        EXPECT_EQ(across, c.steps);

        std::vector<ModelCheck::detail::P> foot;
        // Besides the problem list, the check hands back the points of the open edge. They must
        // exist and all lie at floor level, so a gap left at a step higher up would show.
        const auto problems = ModelCheck::CheckClosedSolid(ModelCheck::FacesOf(w, {52, 7}), true, &foot);
        EXPECT_TRUE(problems.empty()) << Text(problems);
        EXPECT_FALSE(foot.empty());
        for (const auto& p : foot)
            EXPECT_EQ(std::get<1>(p), floor) << "only the foot is open";
    }
}

TEST(FloorlessRoom, TypesTwoAndThreeAndWalledRoomsWithoutFloor)
{
    // Types 2 and 3 are floorless even with 0x80 added, as 0x82 shows. 0x200 alone also makes a
    // room floorless, but 0x80 together with it (0x280) cancels that, and 0x100 has no such
    // effect.
    const std::pair<int16_t, bool> cases[] = {{0, false}, {1, false}, {2, true},     {3, true},
                                              {0x200, true}, {0x280, false}, {0x82, true}, {0x100, false}};
    for (const auto& [code, floorless] : cases)
        EXPECT_EQ(CommonVozurModule::IsFloorlessRoom(code), floorless) << code;
}

TEST_F(InteriorModelTest, EmptyPlanStillMarksTheInteriorBuiltAndReportsItsSteps)
{
    TDModule::InitModel();
    TDClass driver;
    std::vector<int> steps;
    // Records each progress call, so the six steps are seen to be reported even when the plan has
    // nothing to build.
    driver.Progress = [&](int16_t& p) { steps.push_back(p); };
    NaikanModule::MakeNaikan3D(driver);
    EXPECT_EQ(gNaikanExists, -1);
    EXPECT_EQ(steps.size(), 6u);
    EXPECT_EQ(gTDFaceCount, gTDRenderFirst);
    steps.clear();
    // Without a driver the build must still run through; the list was cleared first, so any entry
    // would mean the earlier callback was reached.
    NaikanModule::MakeNaikan3D(static_cast<TDClass*>(nullptr));
    EXPECT_TRUE(steps.empty());
}

} // namespace
