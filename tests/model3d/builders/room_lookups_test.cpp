// Room lookups of the 3D build: texture set by name, floor level, and rooms
// inside rooms.
#include <gtest/gtest.h>

#include "model3d/builders/room_lookups.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/test_house.h"
#include "plan/model/interior_textures.h"
#include "plan/model/storey_levels.h"

namespace {

// Checks the room lookups of NaikanModule on small plans that the tests lay out by hand. SetUp
// runs the base fixture and then resets the drawing, so node indexes from an earlier test mean
// nothing here. The tests place rooms, walls and fixtures through TestHouse, which returns draw
// node indexes, and hand those indexes to the lookup. Rooms stay in the drawing for the whole
// test, so the inside-room cases see one another.
class RoomLookupsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        FileIOModule::InitDrawingData();
    }
    // The name is not on the node but in the room record its RecIndex points to. Rooms are 1820
    // square, so x steps of 2000 keep them apart.
    static int16_t named(int16_t storey, const QString& name, int32_t x = 0)
    {
        const int16_t n = TestHouse::room(storey, x, 0, x + 1820, 1820);
        gRoomRec[gDrawNode[n].RecIndex].RoomName = name;
        return n;
    }
    static int16_t polygonRoom(std::initializer_list<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = TestHouse::element(1, ObjKind::Room, pts, code);
        return n;
    }
};

TEST_F(RoomLookupsTest, TextureSetComesFromTheFirstEntryNamingTheRoom)
{
    gNaikanTexCount = 3;
    gNaikanTexName.redim(3);
    gNaikanTexIndex.redim(3);
    // The first name is listed twice, with sets 1 and 5; expecting 1 shows that the search stops
    // at the first match.
    const QString names[] = {QStringLiteral("和室"), QStringLiteral("浴室"), QStringLiteral("和室")};
    const int16_t sets[] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        gNaikanTexName[i] = names[i];
        gNaikanTexIndex[i] = sets[i];
    }
    const int16_t wasitu = named(1, QStringLiteral("和室"));
    const int16_t bath = named(1, QStringLiteral("浴室"), 2000);
    // A blank inside the name makes it a different name, so no entry matches and the set is 0.
    const int16_t other = named(1, QStringLiteral("和 室"), 4000);
    // A wall whose record index is also that of the first room record.
    const int16_t wall = TestHouse::wall(1, {0, 0}, {1000, 0}, 0);
    // Without a check of the node's kind, this index would lead to the first room's name and give
    // 1 instead of 0.
    gDrawNode[wall].RecIndex = gDrawNode[wasitu].RecIndex;
    const int16_t fixture = TestHouse::element(11, ObjKind::Bihin, {{0, 0}, {10, 0}, {10, 10}});
    gDrawNode[fixture].RecIndex = gDrawNode[wasitu].RecIndex;
    const struct {
        int16_t node, set;
    } cases[] = {{wasitu, 1}, {bath, 3}, {other, 0}, {-1, 0}, {wall, 0}, {fixture, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(NaikanModule::GetRoomTextureSet(c.node), c.set) << c.node;
}

TEST_F(RoomLookupsTest, FloorLevelIsStoreyBaseLayerAndRoomFloor)
{
    const int16_t upper = named(2, QStringLiteral("洋室"));
    const int16_t fixture = TestHouse::element(11, ObjKind::Bihin, {{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(NaikanModule::GetRoomFloorLevel(upper), CommonETCModule::GetStoreyBaseLevel(2) + 150);
    // A node that is no room and the index -1 both give 0, the same value a floor at level 0 would
    // have.
    EXPECT_EQ(NaikanModule::GetRoomFloorLevel(fixture), 0);
    EXPECT_EQ(NaikanModule::GetRoomFloorLevel(-1), 0);
}

TEST_F(RoomLookupsTest, RoomInsideAnotherIsFoundFromAPointInsideIt)
{
    // An L whose first diagonal (point 0 to point 2) runs outside it: its
    // midpoint (1500,1500) lies in the notch, which the big room misses; the
    // next one, (500,1500), lies in both.
    polygonRoom({{0, 0}, {1200, 0}, {1200, 3000}, {0, 3000}});
    const int16_t l = polygonRoom({{2000, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}, {0, 0}, {2000, 0}});
    const int16_t outside = polygonRoom({{5000, 0}, {6000, 0}, {6000, 1000}, {5000, 1000}});
    const int16_t small = polygonRoom({{200, 2200}, {800, 2200}, {800, 2800}, {200, 2800}});
    // A triangle has no diagonal, yet it still has to be found inside the big room.
    const int16_t tri = polygonRoom({{200, 2200}, {800, 2200}, {500, 2800}});
    // Same outline as small, so the code 2 alone turns the answer to false.
    const int16_t typed2 = polygonRoom({{200, 2200}, {800, 2200}, {800, 2800}, {200, 2800}}, 2);
    // Two points enclose no area; the answer is false although both lie in the big room.
    const int16_t line = polygonRoom({{200, 200}, {300, 300}});
    const struct {
        int16_t node;
        bool inside;
    } cases[] = {{l, true}, {outside, false}, {small, true}, {tri, true}, {typed2, false}, {line, false}};
    for (const auto& c : cases)
        EXPECT_EQ(NaikanModule::IsRoomInsideOtherRoom(c.node, 0), c.inside) << c.node;
}

TEST_F(RoomLookupsTest, ARoomOfTypeTwoNeverHoldsAnother)
{
    polygonRoom({{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}}, 2);
    // It lies wholly within the 3000 square, so just the outer room's code 2 can make this false.
    const int16_t small = polygonRoom({{200, 200}, {800, 200}, {800, 800}, {200, 800}});
    EXPECT_FALSE(NaikanModule::IsRoomInsideOtherRoom(small, 0));
}

} // namespace
