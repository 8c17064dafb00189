// Floor levels under a point and the bottom and top levels of stairs.
#include <vector>

#include "elements/structure/stairs/kaidan_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "structure_fixture.h"

namespace {

// Builds rooms and stairs straight in the global stores, so that the level functions can be asked
// about a known plan. room() and stair() return the node index, through which tests change the
// code or the record afterwards.
class KaidanLevelsTest : public StructureTest {
protected:
    int16_t room(int16_t list, std::vector<PlanPoint> pts, int16_t code = 0, int16_t floor = 0, int16_t layer = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Room;
        d.Code = code;
        // redim takes the highest index, not the number of points.
        d.Points.redim(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        d.RecIndex = FileIOModule::AllocRoomRec(n);
        // A room's data is spread over three places: code and outline in the node, floor height in
        // the room record, layer in a separate array indexed by node.
        gRoomRec[d.RecIndex].FloorHeight = floor;
        gNodeLayer[n] = layer;
        return n;
    }
    int16_t rect(int16_t list, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t code = 0, int16_t floor = 0,
                 int16_t layer = 0)
    {
        return room(list, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, code, floor, layer);
    }
    // A one-part stair along (0,0)-(2730,0) in the given room list.
    int16_t stair(int16_t list, int16_t layer = 0, int16_t code = 0)
    {
        // Upper bound 1 means two points. With the side argument false the outline lies at +y of
        // the path, from (0,0) to (2730,910).
        PointArray pts(1);
        pts[0] = {0, 0};
        pts[1] = {2730, 0};
        KaidanModule::MakeKaidanFromPattern(pts, 2, false, 910, false, list);
        // gKaidanHead names the bottom part of the stair just made, which here is its one part.
        // The code is overwritten afterwards, since the pattern chooses its own.
        const int16_t n = KaidanModule::gKaidanHead;
        gDrawNode[n].Code = code;
        gNodeLayer[n] = layer;
        return n;
    }
    KaidanRec& rec(int16_t n) { return gKaidanRec[gDrawNode[n].RecIndex]; }
    void setLayers(int16_t storey, std::vector<int32_t> values)
    {
        // Count and the upper bound must agree. An empty list would ask for the bound -1, so the
        // callers skip the call when they have no values.
        KaiLayerRec& t = gKaiLayers[std::size_t(storey)];
        t.Count = int16_t(values.size());
        t.Values.redim(int32_t(values.size()) - 1);
        for (std::size_t i = 0; i < values.size(); ++i)
            t.Values[int32_t(i)] = values[i];
    }
};

TEST_F(KaidanLevelsTest, DefaultStoreyLevels)
{
    // These two base levels are the source of the 505 and 3400 in the expected values of the later
    // tests.
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(1), 505);
    EXPECT_EQ(CommonETCModule::GetStoreyBaseLevel(2), 3400);
}

TEST_F(KaidanLevelsTest, BottomLevelTable)
{
    // A start of 0 has the level looked up under the stair, while 500 and -1 come back unchanged.
    // Without a usable room storey 1 gives 0 and storey 2 its base 3400. Code 0x80 leaves out the
    // storey base, and 0x200 makes the search ignore the room.
    struct Case {
        const char* name;
        int16_t storey;
        bool withRoom;
        int16_t roomCode;
        int32_t start;
        int32_t want;
    } cases[] = {
        {"room under the stair", 1, true, 0, 0, 505},
        {"room measured from the ground", 1, true, 0x80, 0, 0},
        {"stored start height", 1, true, 0, 500, 500},
        {"no 3D mark", 1, true, 0, -1, -1},
        {"no room on storey 1", 1, false, 0, 0, 0},
        {"no room on storey 2", 2, false, 0, 0, 3400},
        {"room without floor passed over", 1, true, 0x200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the room and stair of the case before, which would otherwise still be found.
        FileIOModule::InitDrawingData();
        if (c.withRoom)
            rect(c.storey, -100, -100, 3000, 1000, c.roomCode);
        const int16_t s = stair(c.storey);
        rec(s).StartHeight = c.start;
        EXPECT_EQ(KaidanModule::GetKaidanBottomLevel(c.storey, s), c.want);
    }
}

TEST_F(KaidanLevelsTest, RoomsGrowByHalfAWall)
{
    const int16_t r = rect(1, 0, 0, 3640, 2730, 0, 150);
    // The points lie 50 and 70 or 71 outside a side, one pair on either side of half a wall. A hit
    // gives the storey base plus the floor height, 505 + 150 = 655, and a miss gives 0.
    struct {
        PlanPoint p;
        int16_t room;
        int32_t level;
    } cases[] = {{{-50, 1000}, r, 655}, {{-70, 1000}, -1, 0}, {{3690, 2780}, r, 655}, {{1000, 2801}, -1, 0}};
    for (const auto& c : cases) {
        // Starts at a value no case expects, so a miss passes only if the function writes -1
        // itself.
        int16_t found = 99;
        EXPECT_EQ(KaidanModule::GetFloorLevelAt(c.p, 1, 1, found, -1, 0x200, -1), c.level) << c.p.x << "," << c.p.y;
        EXPECT_EQ(found, c.room);
        EXPECT_EQ(KaidanModule::FindRoomAt(c.p, 1, -1, 0), c.room);
    }
}

TEST_F(KaidanLevelsTest, RoomsRunningEitherWayAreFound)
{
    // These corners go round the opposite way from those of rect(). The outline has to grow
    // outward for either direction; grown inward, it would lose the point at -50.
    const int16_t r = room(1, {{0, 0}, {0, 2730}, {3640, 2730}, {3640, 0}});
    EXPECT_EQ(KaidanModule::FindRoomAt({-50, 1000}, 1, -1, 0), r);
    EXPECT_EQ(KaidanModule::FindRoomAt({-70, 1000}, 1, -1, 0), -1);
}

TEST_F(KaidanLevelsTest, LayerAndMaskChooseTheRoom)
{
    // Both rooms cover the same square, so layer and mask alone decide. Layer -1 accepts every
    // layer, and a room is skipped when its code has a bit of the mask.
    const int16_t onLayer1 = rect(1, 0, 0, 1000, 1000, 0, 0, 1);
    const int16_t noFloor = rect(1, 0, 0, 1000, 1000, 0x200, 0, 0);
    EXPECT_EQ(KaidanModule::FindRoomAt({500, 500}, 1, -1, 0), noFloor) << "the room added last comes first";
    EXPECT_EQ(KaidanModule::FindRoomAt({500, 500}, 1, -1, 0x200), onLayer1);
    EXPECT_EQ(KaidanModule::FindRoomAt({500, 500}, 1, 1, 0), onLayer1);
    EXPECT_EQ(KaidanModule::FindRoomAt({500, 500}, 1, 2, 0), -1);
    int16_t found = -1;
    // The point lies outside both rooms. The level can be 505 only because the node given last
    // stands in for the search.
    EXPECT_EQ(KaidanModule::GetFloorLevelAt({5000, 5000}, 1, 1, found, -1, 0, onLayer1), 505)
        << "a given room is used without a search";
    EXPECT_EQ(found, onLayer1);
}

TEST_F(KaidanLevelsTest, LayerValuesAddToTheFloorLevel)
{
    setLayers(1, {0, 300, 600});
    // The room is on layer 1 and so takes the second value, 300. The sum is 505 + 20 + 300 = 825,
    // and with code 0x80 the storey base drops out, leaving 320.
    const int16_t r = rect(1, 0, 0, 1000, 1000, 0, 20, 1);
    int16_t found = -1;
    EXPECT_EQ(KaidanModule::GetFloorLevelAt({500, 500}, 1, 1, found, -1, 0, -1), 505 + 20 + 300);
    gDrawNode[r].Code = 0x80;
    EXPECT_EQ(KaidanModule::GetFloorLevelAt({500, 500}, 1, 1, found, -1, 0, -1), 20 + 300);
}

TEST_F(KaidanLevelsTest, TopLevelTable)
{
    // base is the bottom level handed in. A stored end height is added to it, 505 + 2800 = 3305.
    // Without one the storey above counts, 3400, plus its own layer 0 value if it has one, 3450.
    // On layer 0 of the split storey the result is 505 + 300 = 805.
    struct Case {
        const char* name;
        std::vector<int32_t> layers1, layers2;
        int16_t layer;
        int32_t end;
        int32_t base;
        int32_t want;
    } cases[] = {
        {"stored end height", {}, {}, 0, 2800, 505, 3305},
        {"storey above", {}, {}, 0, 0, 505, 3400},
        {"storey above with its layer 0", {}, {50, 0}, 0, 0, 505, 3450},
        {"split storey, layer 0", {0, 300, 600}, {}, 0, 0, 505, 805},
        {"split storey, layer 2", {0, 300, 600}, {}, 2, 0, 505, 505},
        {"split storey, layer 1", {0, 300, 600}, {}, 1, 0, 505, 3400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        if (!c.layers1.empty())
            setLayers(1, c.layers1);
        if (!c.layers2.empty())
            setLayers(2, c.layers2);
        const int16_t s = stair(1, c.layer);
        rec(s).EndHeight = c.end;
        EXPECT_EQ(KaidanModule::GetKaidanTopLevel(1, s, c.base), c.want);
    }
}

TEST_F(KaidanLevelsTest, ReferencePointComparesTheWholeCodeWord)
{
    const int16_t s = stair(1);
    gDrawNode[s].Points[0] = {0, 910};
    gDrawNode[s].Points[1] = {0, 0};
    gDrawNode[s].Points[2] = {910, 0};
    gDrawNode[s].Points[3] = {910, 910};
    // Exactly 5 and 6 give the middle of P0 to P1, (0,455). 21 is 5 with the wall offset bit 16,
    // and 0x8005 is 5 with the sign bit; neither counts as a turn here, so both give the middle of
    // P0 to P3 like code 0.
    struct {
        int16_t code;
        PlanPoint want;
    } cases[] = {{5, {0, 455}}, {6, {0, 455}}, {21, {455, 910}}, {0, {455, 910}}, {int16_t(0x8005), {455, 910}}};
    for (const auto& c : cases) {
        gDrawNode[s].Code = c.code;
        PlanPoint p;
        KaidanModule::GetKaidanCentre(s, p);
        EXPECT_EQ(p, c.want) << c.code;
    }
    gDrawNode[s].Points[0] = {0, 911};
    gDrawNode[s].Code = 5;
    PlanPoint p;
    KaidanModule::GetKaidanCentre(s, p);
    EXPECT_EQ(p, (PlanPoint{0, 456})) << "455.5 rounds to even";
}

TEST_F(KaidanLevelsTest, TheCentreOfATurnDecidesItsRoom)
{
    // A winder whose entry edge lies in a raised room while its right side
    // lies in the lower one: code 5 reads the entry edge, 21 the right side.
    rect(1, -1000, -1000, 200, 2000, 0, 300);
    // The rooms meet between x = 200 and 201 and overlap there once grown by half a wall. The two
    // points in question, (0,455) and (455,910), are far enough from that strip that each falls in
    // one room.
    rect(1, 201, -1000, 2000, 2000, 0, 0);
    const int16_t s = stair(1);
    gDrawNode[s].Points[0] = {0, 910};
    gDrawNode[s].Points[1] = {0, 0};
    gDrawNode[s].Points[2] = {910, 0};
    gDrawNode[s].Points[3] = {910, 910};
    gDrawNode[s].Code = 5;
    EXPECT_EQ(KaidanModule::GetKaidanBottomLevel(1, s), 805);
    gDrawNode[s].Code = 21;
    EXPECT_EQ(KaidanModule::GetKaidanBottomLevel(1, s), 505);
}

TEST_F(KaidanLevelsTest, ConstructionTypeAndNeighbours)
{
    const int16_t s = stair(1);
    // The type is read from bits 8 and 9, so 0x300 gives 3. The last case sets the sign bit too,
    // which must not reach the result.
    struct {
        int16_t flags;
        int16_t want;
    } cases[] = {{0, 0}, {0x100, 1}, {0x200, 2}, {0x300, 3}, {int16_t(0x8100), 1}};
    for (const auto& c : cases) {
        rec(s).Flags = c.flags;
        EXPECT_EQ(KaidanModule::GetKaidanConstructionType(s), c.want) << c.flags;
    }
    // The ring link of a one-part stair leads back to the part itself, and that must be reported
    // as no next part. An index of -1 is accepted and gives -1.
    EXPECT_EQ(KaidanModule::GetNextKaidanPart(s), -1);
    EXPECT_EQ(KaidanModule::GetNextKaidanPart(-1), -1);
    // The bottom part stores -1 as its GroupHead, so the function has to answer with the part
    // itself.
    EXPECT_EQ(KaidanModule::GetKaidanHeadPart(s), s);
}

} // namespace
