#include "../model/model_fixture.h"
#include "../model/store_invariants.h"

#include "plan/derived/perimeter.h"
#include "plan/derived/rebuild.h"

using namespace CommonVozurModule;

namespace {

class RebuildTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        gStoreyWallStamps = {};
        savedBuilders = gRoofBuilders;
        gRoofBuilders = {};
    }
    // The roof builders installed at start-up serve the other suites.
    void TearDown() override { gRoofBuilders = savedBuilders; }
    decltype(gRoofBuilders) savedBuilders;
    static int16_t withPoints(int16_t n, std::initializer_list<PlanPoint> pts)
    {
        gDrawNode[n].Points.redim(int32_t(pts.size()));
        int i = 0;
        for (PlanPoint p : pts)
            gDrawNode[n].Points[i++] = p;
        gDrawNode[n].PointCount = int16_t(pts.size());
        return n;
    }
    static int16_t room(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return withPoints(makeElement(1, ObjKind::Room), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    }
    static int16_t wall(int16_t lineType, PlanPoint a, PlanPoint b)
    {
        const int16_t n = withPoints(makeElement(7, ObjKind::Kabe), {a, b});
        gKabeRec[gDrawNode[n].RecIndex].LineType = lineType;
        return n;
    }
    static bool present(int16_t n, int16_t kind)
    {
        for (int16_t m : listNodes(gDrawNode[n].List))
            if (m == n)
                return IsKindOf(gDrawNode[n], kind);
        return false;
    }
    static void select(int16_t n)
    {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }
};

TEST_F(RebuildTest, PerimeterBoundWallsOffTheirEdgeGoAndSelectionsStay)
{
    room(0, 0, 3640, 3640);
    const int16_t along = wall(2, {0, 0}, {1820, 0});             // both ends on the top edge: 4
    const int16_t across = wall(2, {0, 1820}, {1820, 0});         // ends on two edges: 3
    const int16_t inside = wall(2, {900, 900}, {2000, 900});      // on no edge
    const int16_t plain = wall(0, {900, 900}, {900, 2000});       // not bound to the perimeter
    const int16_t selectedAlong = wall(0x102, {3640, 0}, {3640, 3640});
    select(plain);
    select(selectedAlong);
    select(across);

    RebuildStoreyWalls();
    ASSERT_NE(GaisyuModule::FindStoreyPerimeter(1), -1);
    EXPECT_TRUE(present(along, ObjKind::Kabe));
    EXPECT_FALSE(present(across, ObjKind::Kabe));
    EXPECT_FALSE(present(inside, ObjKind::Kabe));
    EXPECT_TRUE(present(plain, ObjKind::Kabe));
    EXPECT_TRUE(present(selectedAlong, ObjKind::Kabe));
    EXPECT_EQ(gSelectChain[7].Count, 2);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(RebuildTest, StoreyWithoutPerimeterKeepsItsBoundWalls)
{
    const int16_t w = wall(2, {0, 1820}, {1820, 0});
    RebuildStoreyWalls();
    EXPECT_TRUE(present(w, ObjKind::Kabe));
}

TEST_F(RebuildTest, SecondRunWithoutAnEditDoesNothing)
{
    room(0, 0, 3640, 3640);
    wall(2, {0, 1820}, {1820, 0});
    RebuildStoreyWalls();   // deletes a wall record: stamp 73 moves
    RebuildStoreyWalls();   // changes no record
    const int16_t p = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(p, -1);
    gDrawNode[p].Points[0] = {-5, -5};   // would be made again by a rebuild
    RebuildStoreyWalls();
    EXPECT_EQ(GaisyuModule::FindStoreyPerimeter(1), p);
    EXPECT_EQ(gDrawNode[p].Points[0], (PlanPoint{-5, -5}));

    // An edit of a room makes the next call rebuild.
    room(3640, 0, 5460, 3640);
    RebuildStoreyWalls();
    const int16_t q = GaisyuModule::FindStoreyPerimeter(1);
    EXPECT_NE(gDrawNode[q].Points[0], (PlanPoint{-5, -5}));
}

TEST_F(RebuildTest, LoadedDrawingAlwaysRebuilds)
{
    room(0, 0, 3640, 3640);
    RebuildStoreyWalls();
    RebuildStoreyWalls();
    const int16_t p = GaisyuModule::FindStoreyPerimeter(1);
    gDrawNode[p].Points[0] = {-5, -5};
    // The read completion clears the stamps; the copies stay from before.
    CommonModule::ResetChangeStamps();
    RebuildStoreyWalls();
    const int16_t q = GaisyuModule::FindStoreyPerimeter(1);
    EXPECT_NE(gDrawNode[q].Points[0], (PlanPoint{-5, -5}));
}

// Without the roof builder the roofs are kept as they are; with it, the
// generated ones are made again from their eaves outlines.
TEST_F(RebuildTest, DerivedRebuildRemakesGeneratedRoofsOnlyWithTheBuilder)
{
    const int16_t noki = withPoints(makeElement(10, ObjKind::AutoNoki, 1), {{0, 0}, {10, 0}, {10, 10}});
    const int16_t gen = makeElement(10, ObjKind::YanePlane, 1);
    gDrawNode[gen].Generated = -1;
    const int16_t userSelected = makeElement(10, ObjKind::YaneLine, 1);
    select(userSelected);
    RebuildDerivedObjects();
    EXPECT_TRUE(present(gen, ObjKind::YanePlane));

    static int built;
    built = 0;
    gRoofBuilders.MakeYaneFromNoki = [](PointArray&, int16_t, int16_t, int16_t, double, int32_t, int16_t, int16_t,
                                        int16_t) { ++built; };
    const int16_t drawnNoki = withPoints(makeElement(10, ObjKind::Noki, 1), {{0, 0}, {10, 0}, {10, 10}});
    gNokiRec[gDrawNode[drawnNoki].RecIndex].Overhang = 70000;   // outside 16 bits: no roof
    const int16_t okNoki = withPoints(makeElement(10, ObjKind::Noki, 2), {{0, 0}, {10, 0}, {10, 10}});
    gNokiRec[gDrawNode[okNoki].RecIndex].Overhang = 600;
    RebuildDerivedObjects();
    EXPECT_FALSE(present(gen, ObjKind::YanePlane));
    EXPECT_TRUE(present(noki, ObjKind::AutoNoki));
    EXPECT_TRUE(present(userSelected, ObjKind::YaneLine));
    EXPECT_EQ(gSelectChain[10].Count, 1);
    EXPECT_EQ(built, 1);   // storey 2's outline; storey 1's overhang does not fit
    EXPECT_TRUE(StoreIsConsistent());
}

} // namespace

#include "plan/model/undo.h"

namespace {
// The rebuild deletes a wall the last input added: the wall leaves the undo
// record, so neither undo nor the commit touches its freed slot.
TEST_F(RebuildTest, RebuildDeletingARecordedWallLeavesTheRecord)
{
    UndoModule::DropRecord();
    room(0, 0, 3640, 3640);
    const int16_t w = wall(2, {0, 1820}, {1820, 0});
    UndoModule::RecordNewAdded(w);
    RebuildStoreyWalls();
    EXPECT_TRUE(IsOnFreeChain(w));
    EXPECT_EQ(UndoModule::gUndoCount, 0);
    const int16_t reused = room(5000, 0, 6000, 1000);
    EXPECT_EQ(reused, w);
    UndoModule::Undo();
    EXPECT_EQ(gDrawNode[reused].Kind, ObjKind::Room);
    UndoModule::CommitUndo();
    EXPECT_FALSE(IsOnFreeChain(reused));
    EXPECT_TRUE(StoreIsConsistent());
    UndoModule::DropRecord();
}
} // namespace
