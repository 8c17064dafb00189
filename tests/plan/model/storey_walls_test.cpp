// Rebuilding the storey perimeters and dropping the perimeter-bound walls
// that left them.
#include "model_fixture.h"

#include "plan/model/undo.h"
#include "plan/derived/perimeter.h"
#include "plan/derived/rebuild.h"

namespace {
// Returns the node it fills, so a call can wrap makeElement. redim takes the highest index here,
// not the count: four points ask for 3 and fill slots 0 to 3.
int16_t withPoints(int16_t n, std::initializer_list<PlanPoint> pts)
{
    DrawNode& d = gDrawNode[n];
    d.Points.redim(int32_t(pts.size()) - 1);
    int i = 0;
    for (const PlanPoint& p : pts)
        d.Points[i++] = p;
    d.PointCount = int16_t(pts.size());
    return n;
}

bool linked(int16_t list, int16_t node)
{
    for (int16_t n = Drawlinks[list].First; n != -1; n = gDrawNode[n].Next)
        if (n == node)
            return true;
    return false;
}
} // namespace

class StoreyWallsTest : public ModelTest {};

// The room spans x from 0 to 3640. The stray wall runs from x 5000 to 6000 and its LineType 2
// binds it to the perimeter, so the rebuild deletes it. The other wall, at y 500, is not on the
// outline either, but with LineType 0 it stays.
TEST_F(StoreyWallsTest, StrayBoundWallGoesAndTheUsersSelectionStays)
{
    withPoints(makeElement(1, ObjKind::Room), {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    const int16_t stray = withPoints(makeElement(7, ObjKind::Kabe), {{5000, 0}, {6000, 0}});
    gKabeRec[gDrawNode[stray].RecIndex].LineType = 2;
    const int16_t chosen = withPoints(makeElement(7, ObjKind::Kabe), {{100, 500}, {900, 500}});
    // An ordinary wall, whatever an earlier user of the record left in it.
    gKabeRec[gDrawNode[chosen].RecIndex].LineType = 0;
    // A selection is both the bit on the node and the entry in its list's chain. The rebuild must
    // keep this chain entry although it deletes another node of the same list.
    gDrawNode[chosen].Kind = int16_t(gDrawNode[chosen].Kind | KindFlag::Selected);
    CommonETCModule::AddToSelection(chosen);

    CommonVozurModule::RebuildStoreyWalls();

    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(per, -1);
    EXPECT_TRUE(IsKindOf(gDrawNode[per], ObjKind::Gaisyu));
    EXPECT_FALSE(linked(7, stray));
    EXPECT_TRUE(linked(7, chosen));
    EXPECT_EQ(gSelectChain[7].First, chosen);
    EXPECT_EQ(gSelectChain[7].Count, 1);
}

// The perimeter serves as the probe: once deleted by hand it comes back only if the rebuild really
// runs, so -1 means the call was skipped and a node means it did its work.
TEST_F(StoreyWallsTest, IdleUntilRoomsWallsOrRoofsChange)
{
    withPoints(makeElement(1, ObjKind::Room), {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    CommonModule::BumpChangeStamp(StampTag::Kabe);
    CommonModule::BumpChangeStamp(StampTag::YanePlane);
    CommonVozurModule::RebuildStoreyWalls();
    CommonVozurModule::RebuildStoreyWalls();   // settles after its own stamp changes
    const int16_t per = GaisyuModule::FindStoreyPerimeter(1);
    ASSERT_NE(per, -1);
    CommonETCModule::DeleteDrawObject(per);
    CommonVozurModule::RebuildStoreyWalls();
    EXPECT_EQ(GaisyuModule::FindStoreyPerimeter(1), -1);   // nothing relevant changed
    CommonModule::BumpChangeStamp(StampTag::Room);
    CommonVozurModule::RebuildStoreyWalls();
    EXPECT_NE(GaisyuModule::FindStoreyPerimeter(1), -1);
}
