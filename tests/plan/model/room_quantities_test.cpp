/*
 * Checks how openings are deducted from walls, which fittings belong to a room, what areas a
 * room's sheet data gets and what the formula constants return. The helpers build nodes with
 * points and records in the global drawing arrays, and a test hands them to the tested function by
 * node index. Functions that take several fittings walk them through QueryLink, so a test must end
 * that chain with -1 first. Two results also depend on stored settings, which live outside the
 * model and are therefore deleted around each test.
 */
#include "model_fixture.h"

#include "plan/model/room_quantities.h"
#include "plan/model/storey_levels.h"
#include "platform/io/registry.h"

using namespace CommonVozurModule;

namespace {

class RoomQuantitiesTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        vb::DeleteSetting(QStringLiteral("Tamrix2"), QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"));
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"));
    }
    // Repeats the set-up so that settings saved by a test do not change the defaults the next one
    // expects.
    void TearDown() override { SetUp(); }
    static int16_t poly(int16_t list, int16_t kind, std::initializer_list<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = makeElement(list, kind, code);
        // redim takes the upper bound, not the size: four points give slots 0 to 4, and PointCount
        // tells how many are in use.
        gDrawNode[n].Points.redim(int32_t(pts.size()));
        int i = 0;
        for (PlanPoint p : pts)
            gDrawNode[n].Points[i++] = p;
        gDrawNode[n].PointCount = int16_t(pts.size());
        return n;
    }
    static int16_t room(int16_t list, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t code = 0)
    {
        const int16_t n = poly(list, ObjKind::Room, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, code);
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        // The cast makes the multiplication run in double, so a large room cannot overflow 32
        // bits.
        r.Area = double(x1 - x0) * (y1 - y0);
        r.Perimeter = 2.0 * ((x1 - x0) + (y1 - y0));
        r.WallHeight = 2400;
        return n;
    }
    static int16_t fitting(int16_t list, PlanPoint a, PlanPoint b, int16_t type, int16_t width, int16_t height)
    {
        const int16_t n = poly(list, ObjKind::Tategu, {a, b});
        TateguRec& t = gTateguRec[gDrawNode[n].RecIndex];
        t.TypeCode = type;
        t.Width = width;
        t.Height = height;
        return n;
    }
    // A chain of the given nodes through QueryLink, first to last.
    static int16_t chain(std::initializer_list<int16_t> nodes)
    {
        int16_t head = -1;
        // Runs backwards so that each node can link to the one handled just before. For {small,
        // big} big gets -1, small gets big, and small is returned; an empty list gives -1.
        for (auto it = std::rbegin(nodes); it != std::rend(nodes); ++it) {
            gDrawNode[*it].QueryLink = head;
            head = *it;
        }
        return head;
    }
};

TEST_F(RoomQuantitiesTest, DeductedLengthByTypeAndHeight)
{
    struct Case {
        int16_t type, width, height;
        double length;
    };
    // Type 2 counts from a height of 1800 on: 1690 at 1800, but 0 at 1799. Types 5, 4 and 10 count
    // even at 100, 0 and 500; type 11 is tried only at 2000.
    const Case cases[] = {{5, 800, 100, 800}, {4, 600, 0, 600}, {10, 700, 500, 700}, {2, 1690, 1800, 1690},
                          {2, 1690, 1799, 0},  {11, 900, 2000, 900}};
    for (const Case& c : cases) {
        const int16_t f = fitting(4, {0, 0}, {c.width, 0}, c.type, c.width, c.height);
        gDrawNode[f].QueryLink = -1;
        EXPECT_EQ(GetDeductedLength(f), c.length) << c.type << " " << c.height;
    }
}

TEST_F(RoomQuantitiesTest, OpeningsBelowTheThresholdAreNotDeducted)
{
    const int16_t small = fitting(4, {0, 0}, {600, 0}, 2, 600, 800);
    const int16_t big = fitting(4, {0, 0}, {800, 0}, 5, 800, 2000);
    // Without a saved threshold both openings count: 600 x 800 and 800 x 2000.
    EXPECT_EQ(GetDeductedWallArea(1, chain({small, big})), 480000.0 + 1600000.0);
    vb::SaveSetting(QStringLiteral("Tamrix2"), QStringLiteral("TateguZokusei"), QStringLiteral("KetujoMenseki"),
                    QStringLiteral("0.5"));
    // The setting is in m² and the result in mm², so 0.5 becomes 500000. The small opening's
    // 480000 lies below it and drops out; the big one's 1600000 stays.
    EXPECT_EQ(GetKetujoMenseki(), 500000.0);
    EXPECT_EQ(GetDeductedWallArea(1, chain({small, big})), 1600000.0);
}

// An open wall longer than 32 bits of mm² can hold.
TEST_F(RoomQuantitiesTest, LongOpenWallAreaDoesNotOverflow)
{
    const int16_t w = poly(7, ObjKind::Kabe, {{0, 0}, {1000000, 0}});
    gKabeRec[gDrawNode[w].RecIndex].LineType = 1;
    gDrawNode[w].QueryLink = -1;
    const int32_t h = CommonETCModule::GetStoreyHeight(1);
    // Above 2200 the product passes 2,200,000,000, more than the 2,147,483,647 an int32_t holds;
    // with a lower storey the test would prove nothing.
    ASSERT_GT(h, 2200);
    EXPECT_EQ(GetDeductedWallArea(1, w), 1000000.0 * h);
    EXPECT_EQ(GetDeductedLength(w), 1000000.0);
}

TEST_F(RoomQuantitiesTest, FittingOnASharedWallBelongsToBothRooms)
{
    // The two squares share the edge x = 3640, and the door lies on it from y = 1000 to 1800.
    const int16_t a = room(1, 0, 0, 3640, 3640);
    const int16_t b = room(1, 3640, 0, 7280, 3640);
    const int16_t door = fitting(4, {3640, 1000}, {3640, 1800}, 5, 800, 2000);
    const int16_t far = fitting(4, {20000, 0}, {21000, 0}, 2, 1000, 1000);
    (void)far;
    EXPECT_EQ(FindFittingsInObject(a, -1), door);
    // The door ends the chain, so the far fitting was not picked up behind it.
    EXPECT_EQ(gDrawNode[door].QueryLink, -1);
    EXPECT_EQ(FindFittingsInObject(b, -1), door);
}

TEST_F(RoomQuantitiesTest, RoomFlagsDecideTheAreas)
{
    struct Case {
        int16_t list, flags;
        float floor, ceiling;
    };
    // 13,249,600 is below 2^24, so a float holds it exactly and the areas can be compared with ==.
    const float area = 3640.0f * 3640.0f;
    // A stairwell (type 2, as 階段's flags 114) has a floor only downstairs,
    // where the stair stands on it; a void (type 3 without its 0x200) none.
    const Case cases[] = {{1, 0, area, area},   {1, 0x100, area, 0}, {1, 0x200, area, area}, {2, 0x200, 0, area},
                          {1, 114, area, area}, {2, 114, 0, area},   {1, 0x3, 0, area}};
    for (const Case& c : cases) {
        const int16_t r = room(c.list, 0, 0, 3640, 3640);
        RoomRec& rec = gRoomRec[gDrawNode[r].RecIndex];
        rec.Flags = c.flags;
        UpdateRoomSheetData(r);
        // Looks the record up again instead of using rec, so the check holds even if the update
        // moved the records.
        const RoomRec& out = gRoomRec[gDrawNode[r].RecIndex];
        EXPECT_EQ(out.FloorArea, c.floor) << c.list << " " << c.flags;
        EXPECT_EQ(out.CeilingArea, c.ceiling) << c.flags;
        if (c.ceiling == 0)
            EXPECT_EQ(out.AreaUnderUpper, 0);
        // Perimeter times height, 14560 x 2400 = 34,944,000, whatever the flags say about floor
        // and ceiling.
        EXPECT_EQ(out.WallArea, float(2400.0 * 4 * 3640));
        EXPECT_EQ(out.EstimateFlag, 0);   // no rows were inserted
    }
}

TEST_F(RoomQuantitiesTest, FormulaConstants)
{
    EXPECT_DOUBLE_EQ(GetExprConstant(9), 3.306);
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("TuboPara"),
                    QStringLiteral("3.3"));
    EXPECT_DOUBLE_EQ(GetExprConstant(9), 3.3);
    // The constants come from texts: 0 reads Text[5], 4 reads Text[8] and 10 reads gAreaTexts[1],
    // while 11 gives 0.
    gGaiyou.Text[5] = QStringLiteral("150.25");
    gGaiyou.Text[8] = QStringLiteral("60.00");
    gAreaTexts[1] = QStringLiteral("12.50");
    EXPECT_DOUBLE_EQ(GetExprConstant(0), 150.25);
    EXPECT_DOUBLE_EQ(GetExprConstant(4), 60.0);
    EXPECT_DOUBLE_EQ(GetExprConstant(10), 12.5);
    EXPECT_EQ(GetExprConstant(11), 0);
}

} // namespace
