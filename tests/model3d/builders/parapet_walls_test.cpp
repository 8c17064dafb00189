// Parapet walls round flagged balconies of the upper storeys.
#include <gtest/gtest.h>

#include "model3d/builders/parapet_walls.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/derived/rebuild.h"

namespace {

class ParapetTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
    }
    // Walls are filed per storey on list storey + 6, so storey 2 is read from list 8. The list
    // also holds other kinds, hence the filter on Kabe.
    static std::vector<int16_t> walls(int16_t storey)
    {
        std::vector<int16_t> out;
        ForEachOnList(int16_t(storey + 6), [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], ObjKind::Kabe))
                out.push_back(n);
        });
        return out;
    }
};

TEST_F(ParapetTest, BalconyWithoutPerimeterGetsOneWallPerSideOnce)
{
    // Bit 0x80 is the parapet flag and 5 the room code. No perimeter exists here, so the
    // rectangle's four sides all count as uncovered.
    TestHouse::room(2, 0, 0, 3640, 1820, int16_t(0x80 | 5));
    CADSubModule::AddParapetWalls();
    const auto first = walls(2);
    ASSERT_EQ(first.size(), 4u);
    for (int16_t n : first) {
        const KabeRec& r = gKabeRec[gDrawNode[n].RecIndex];
        EXPECT_EQ(r.LineType, 0);
        EXPECT_EQ(r.Heights1[0], 1200);
        EXPECT_EQ(r.Heights2[1], 1200);
    }
    CADSubModule::AddParapetWalls();
    EXPECT_EQ(walls(2).size(), 4u) << "a second build adds none";
}

// Each room misses just one condition: the first has the flag but code 4, the second has code 5
// without the flag, the third has both but stands on storey 1.
TEST_F(ParapetTest, OnlyFlaggedBalconiesOfUpperStoreysGetWalls)
{
    TestHouse::room(2, 0, 0, 1820, 1820, int16_t(0x80 | 4));
    TestHouse::room(2, 5000, 0, 6820, 1820, 5);
    TestHouse::room(1, 0, 5000, 1820, 6820, int16_t(0x80 | 5));
    CADSubModule::AddParapetWalls();
    EXPECT_TRUE(walls(1).empty());
    EXPECT_TRUE(walls(2).empty());
}

TEST_F(ParapetTest, BalconyOutsideThePerimeterGetsWallsOnItsUncoveredSides)
{
    TestHouse::room(3, 0, 0, 3640, 3640);
    TestHouse::room(3, 3640, 0, 5460, 3640, int16_t(0x80 | 6));
    // The rebuild comes before the count because it may put walls of its own on the storey; the
    // test then compares differences, not totals.
    CommonVozurModule::RebuildDerivedObjects();
    const std::size_t before = walls(3).size();
    CADSubModule::AddParapetWalls();
    const std::size_t added = walls(3).size() - before;
    EXPECT_GE(added, 1u);
    CADSubModule::AddParapetWalls();
    EXPECT_EQ(walls(3).size() - before, added) << "covered sides get none";
}

TEST_F(ParapetTest, LevelIsAddedToTheUpperLevel)
{
    // The last argument lifts the upper level: 1200 + 300 = 1500 at both ends.
    CADSubModule::AddWallElement(2, {0, 0}, {1000, 0}, 0, 1200, 300);
    const auto w = walls(2);
    ASSERT_EQ(w.size(), 1u);
    const KabeRec& r = gKabeRec[gDrawNode[w[0]].RecIndex];
    EXPECT_EQ(r.Heights2[0], 1500);
    EXPECT_EQ(r.Heights2[1], 1500);
    // A call for storey 4 must not add to storey 2's list.
    CADSubModule::AddWallElement(4, {0, 0}, {1000, 0}, 0, 1200, 300);
    EXPECT_EQ(walls(2).size(), 1u);
}

} // namespace
