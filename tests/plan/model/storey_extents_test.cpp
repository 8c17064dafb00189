// Room extents of the storeys, as plan views on sheets place them.
#include <gtest/gtest.h>

#include <climits>

#include "model_fixture.h"
#include "plan/model/storey_extents.h"
#include "sheets/document/sheet_settings.h"

namespace {

// Rooms are put straight into the object store, so a test fixes the exact points and flags that
// CalcStoreyExtents reads.
class StoreyExtentsTest : public ModelTest {
protected:
    static int16_t room(int16_t list, std::initializer_list<PlanPoint> pts)
    {
        const int16_t n = makeElement(list, ObjKind::Room);
        gDrawNode[n].Points.redim(int32_t(pts.size()));
        int i = 0;
        for (PlanPoint p : pts)
            gDrawNode[n].Points[i++] = p;
        gDrawNode[n].PointCount = int16_t(pts.size());
        return n;
    }
    // A storey without rooms keeps an inverted box, minimum above maximum, so the first point
    // taken in replaces all four limits.
    static void expectEmpty(const StoreyExtent& e)
    {
        EXPECT_EQ(e.MinX, INT32_MAX);
        EXPECT_EQ(e.MinY, INT32_MAX);
        EXPECT_EQ(e.MaxX, INT32_MIN);
        EXPECT_EQ(e.MaxY, INT32_MIN);
    }
};

TEST_F(StoreyExtentsTest, StoreysOneAndThreeFillEntriesZeroAndTwoAndTheEmptyStoreyKeepsTheSentinels)
{
    // The two rooms share storey 1's box: the first reaches from -910 to 9100 in x and up to 7280
    // in y, the second only lowers the least y to -1820.
    room(1, {{-910, 0}, {9100, 0}, {9100, 7280}, {-910, 7280}});
    room(1, {{0, -1820}, {3640, -1820}, {3640, 0}});
    room(3, {{1820, 910}, {5460, 910}, {5460, 4550}, {1820, 4550}});
    // Not a room, and a hidden room: neither counts.
    const int16_t wall = makeElement(2, ObjKind::Kabe);
    gDrawNode[wall].Points.redim(2);
    gDrawNode[wall].Points[0] = {0, 0};
    gDrawNode[wall].Points[1] = {20000, 20000};
    gDrawNode[wall].PointCount = 2;
    const int16_t hidden = room(2, {{0, 0}, {100, 100}});
    gDrawNode[hidden].Kind = int16_t(gDrawNode[hidden].Kind | KindFlag::Hidden);
    // Marker values in entry 3 and a scale of 2500 show afterwards what the call leaves alone and
    // what it sets: the entry keeps its 1, the scale becomes 1000.
    gStoreyExtents[3] = {1, 2, 3, 4};
    gPlanScale = 2500;

    PrinterModule::CalcStoreyExtents();

    // Bit 0 stands for storey 1 and bit 2 for storey 3, so 1 + 4 = 5; storey 2 leaves bit 1 clear.
    EXPECT_EQ(gStoreyRoomMask, 5);
    // Both names must refer to one variable, so a write through either is seen through the other.
    EXPECT_EQ(&gStoreyMask, &gStoreyRoomMask);
    EXPECT_EQ(gStoreyExtents[0].MinX, -910);
    EXPECT_EQ(gStoreyExtents[0].MinY, -1820);
    EXPECT_EQ(gStoreyExtents[0].MaxX, 9100);
    EXPECT_EQ(gStoreyExtents[0].MaxY, 7280);
    expectEmpty(gStoreyExtents[1]);
    EXPECT_EQ(gStoreyExtents[2].MinX, 1820);
    EXPECT_EQ(gStoreyExtents[2].MinY, 910);
    EXPECT_EQ(gStoreyExtents[2].MaxX, 5460);
    EXPECT_EQ(gStoreyExtents[2].MaxY, 4550);
    EXPECT_EQ(gStoreyExtents[3].MinX, 1) << "entry 3 is never written";
    EXPECT_EQ(gPlanScale, 1000);
}

TEST_F(StoreyExtentsTest, ADrawingWithoutRoomsGivesMaskZeroAndSentinelsEverywhere)
{
    // A first run with a room fills the mask and entry 0, so the second run has to reset old
    // results and cannot pass on untouched initial values.
    room(1, {{0, 0}, {910, 0}, {910, 910}});
    PrinterModule::CalcStoreyExtents();
    ASSERT_EQ(gStoreyRoomMask, 1);

    FileIOModule::InitDrawingData();
    const int16_t wall = makeElement(1, ObjKind::Kabe);
    gDrawNode[wall].Points.redim(1);
    gDrawNode[wall].PointCount = 1;
    PrinterModule::CalcStoreyExtents();
    EXPECT_EQ(gStoreyRoomMask, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        expectEmpty(gStoreyExtents[size_t(k)]);
    }
}

} // namespace
