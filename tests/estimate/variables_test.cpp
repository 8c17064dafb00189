// Estimation variables of rooms, fittings, walls, stairs, fixtures and site
// objects as formulas read them.
#include "estimate_fixture.h"
#include "plan/model/design_outline.h"
#include "plan/model/room_quantities.h"
#include "support/test_helpers.h"

namespace {

using VariablesTest = EstimateTest;

// Variable 1009 counts the convex corners and 1010 the remaining outline points. The L has five
// convex corners and the inward one at (1820, 1820); in mid, the point (1820, 0) lies on a
// straight side and so also goes to 1010.
TEST_F(VariablesTest, CornersOfRoomOutlines)
{
    const int16_t box = rect(1, 0, 0, 3640, 2730);
    const int16_t ell = add(1, ObjKind::Room, {{0, 0}, {3640, 0}, {3640, 1820}, {1820, 1820}, {1820, 3640}, {0, 3640}});
    const int16_t mid = add(1, ObjKind::Room, {{0, 0}, {1820, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    // Stored counter-clockwise: the rebuild turns it round first.
    const int16_t ccw = add(1, ObjKind::Room, {{0, 0}, {0, 2730}, {3640, 2730}, {3640, 0}});
    const struct {
        int16_t node;
        double convex, other;
    } rows[] = {{box, 4, 0}, {ell, 5, 1}, {mid, 4, 1}, {ccw, 4, 0}};
    for (const auto& r : rows) {
        RoomModule::UpdateRoomLabel(r.node);
        EXPECT_EQ(var(r.node, 1009), r.convex) << r.node;
        EXPECT_EQ(var(r.node, 1010), r.other) << r.node;
    }
    // A corner kind that CountCorners does not know gives -1, which can't be mistaken for a count.
    EXPECT_EQ(SekisanModule::CountCorners(box, 3), -1);
}

TEST_F(VariablesTest, RoomQuantities)
{
    const int16_t room = rect(2, 0, 0, 3640, 2730);
    RoomModule::UpdateRoomLabel(room);
    // Lengths are stored in millimetres and read in metres: 2 x (3.64 + 2.73) = 12.74 for the
    // perimeter, and 3.64 x 2.73 = 9.9372 for the areas. Variable 1001 is that perimeter times a
    // height of 2.4.
    EXPECT_DOUBLE_EQ(var(room, 1004), 12.74);
    EXPECT_DOUBLE_EQ(var(room, 1006), 0.91);
    EXPECT_DOUBLE_EQ(var(room, 500), 0.91);
    EXPECT_NEAR(var(room, 1002), 9.9372, 1e-6);
    EXPECT_NEAR(var(room, 1000), 9.9372, 1e-6);
    EXPECT_NEAR(var(room, 1001), 2.4 * 12.74, 1e-5);
    EXPECT_EQ(var(room, 1008), 2);
    EXPECT_EQ(var(room, 1400), 2);
    // A room without a ceiling, an upper room without a floor.
    gRoomRec[gDrawNode[room].RecIndex].Flags = 0x300;
    RoomModule::UpdateRoomLabel(room);
    EXPECT_EQ(var(room, 1000), 0);
    EXPECT_EQ(var(room, 1002), 0);
    // Numbers that stand for nothing on a room read as 0 and raise no error, so a formula using
    // one still evaluates.
    for (int16_t n : {10000, 10001, 12345, 600, 999, 1221, 1500, 263, 1399})
        EXPECT_EQ(var(room, n), 0) << n;
    // Number 42 is read straight from entry 42 of gAreaTable, with no conversion of units.
    gAreaTable[42] = 123.5;
    EXPECT_EQ(var(room, 42), 123.5);
}

TEST_F(VariablesTest, WallsAndFittings)
{
    const int16_t wall = add(7, ObjKind::Kabe, {{0, 0}, {3640, 0}});
    gKabeRec[gDrawNode[wall].RecIndex].Heights1[0] = 2400;
    EXPECT_DOUBLE_EQ(var(wall, 1200), 3.64);
    EXPECT_DOUBLE_EQ(var(wall, 1210), 2.4);
    // The wall's area is its length times its height, 3.64 x 2.4 = 8.736.
    EXPECT_DOUBLE_EQ(var(wall, 1220), 8.736);
    const int16_t panel = add(7, ObjKind::Kabe, {{0, 0}, {3640, 0}}, 1);
    // For a wall of type 1 the area comes from the two stored values and not from the outline:
    // (3500000 - 1000000) / 1000000 = 2.5.
    gKabeRec[gDrawNode[panel].RecIndex].Single1 = 1000000;
    gKabeRec[gDrawNode[panel].RecIndex].Single2 = 3500000;
    EXPECT_DOUBLE_EQ(var(panel, 1220), 2.5);
    // Without a stored height the wall takes the height of the room it runs in.
    const int16_t room = rect(1, 0, -1000, 3640, 1000);
    gRoomRec[gDrawNode[room].RecIndex].WallHeight = 2600;
    const int16_t free = add(7, ObjKind::Kabe, {{0, 0}, {1000, 0}});
    EXPECT_DOUBLE_EQ(var(free, 1210), 2.6);

    const int16_t door = add(4, ObjKind::Tategu, {{0, 0}, {780, 0}, {780, 120}, {0, 120}});
    gTateguRec[gDrawNode[door].RecIndex].Width = 780;
    gTateguRec[gDrawNode[door].RecIndex].Height = 2000;
    EXPECT_DOUBLE_EQ(var(door, 1100), 0.78);
    EXPECT_DOUBLE_EQ(var(door, 1101), 2.0);
    // With no Width or Height stored, the width is taken from the 1200 side of the outline and the
    // height from TopHeight.
    const int16_t freeSize = add(4, ObjKind::Tategu, {{0, 0}, {1200, 0}, {1200, 120}, {0, 120}});
    gTateguRec[gDrawNode[freeSize].RecIndex].TopHeight = 1850;
    EXPECT_DOUBLE_EQ(var(freeSize, 1100), 1.2);
    EXPECT_DOUBLE_EQ(var(freeSize, 1101), 1.85);
}

TEST_F(VariablesTest, FittingsOnTheRoomOutline)
{
    // The door straddles the side y = 0 and the window the side x = 3640, each by 60 mm either
    // way, so both count as standing on the outline although part of them lies outside the room.
    const int16_t room = rect(1, 0, 0, 3640, 3640);
    const int16_t door = add(4, ObjKind::Tategu, {{1000, -60}, {1780, -60}, {1780, 60}, {1000, 60}});
    const int16_t window = add(4, ObjKind::Tategu, {{3580, 1000}, {3700, 1000}, {3700, 2690}, {3580, 2690}});
    add(4, ObjKind::Tategu, {{5000, 0}, {5780, 0}, {5780, 120}, {5000, 120}});   // elsewhere
    gTateguRec[gDrawNode[door].RecIndex].Width = 780;
    gTateguRec[gDrawNode[door].RecIndex].Height = 2000;
    gTateguRec[gDrawNode[window].RecIndex].Width = 1690;
    gTateguRec[gDrawNode[window].RecIndex].Height = 2000;
    // The fitting elsewhere was added last, so its record is the last one. Its width of 999 would
    // raise variable 1019 to 3.469 if it were counted.
    gTateguRec[gTateguRec.Count - 1].Width = 999;
    EXPECT_DOUBLE_EQ(var(room, 1018), 4.0);
    // Variable 1018 sums the heights, 2.0 + 2.0, and 1019 the widths, 0.78 + 1.69 = 2.47.
    EXPECT_DOUBLE_EQ(var(room, 1019), 2.47);
}

TEST_F(VariablesTest, StairsAcrossTheirRing)
{
    // Straight entrance of 1 step, a run of 12, a landing of none.
    const int16_t a = add(1, ObjKind::Kaidan, {{0, 0}, {910, 0}, {910, 250}, {0, 250}}, 0);
    const int16_t b = add(1, ObjKind::Kaidan, {{0, 250}, {910, 250}, {910, 3250}, {0, 3250}}, 3);
    const int16_t c = add(1, ObjKind::Kaidan, {{0, 3250}, {910, 3250}, {910, 4160}, {0, 4160}}, 4);
    const int16_t ring[] = {a, b, c};
    const int16_t steps[] = {1, 12, 0};
    // GroupNext closes the three parts into a ring a, b, c, a. The head carries -1 in GroupHead
    // and the others name a, which lets the variables be read from whichever part the formula
    // starts at.
    for (int i = 0; i < 3; ++i) {
        gDrawNode[ring[i]].GroupNext = ring[(i + 1) % 3];
        gDrawNode[ring[i]].GroupHead = i == 0 ? int16_t(-1) : a;
        gKaidanRec[gDrawNode[ring[i]].RecIndex].Steps = steps[i];
        gKaidanRec[gDrawNode[ring[i]].RecIndex].Width = 910;
    }
    gKaidanRec[gDrawNode[a].RecIndex].EndHeight = 2800;
    // Totals run over the whole ring: 1 + 12 + 0 = 13 steps. Variable 1316 divides the end height
    // by one more than that, 2800 / 14 = 200, and like the width in 1300 it stays in millimetres.
    const struct {
        int16_t number;
        double want;
    } rows[] = {{1300, 910}, {1301, 13}, {1302, 12}, {1303, 0}, {1304, 1}, {1305, 0},
                {1306, 0},   {1307, 0},  {1308, 1},  {1309, 13}, {1316, 200}, {1315, 0}};
    for (int16_t start : ring)
        for (const auto& r : rows)
            EXPECT_DOUBLE_EQ(var(start, r.number), r.want) << start << " " << r.number;
    // The coefficients are indexed by stair record, so the table has to reach b's record before it
    // can be written. Variables 1315 and 1312 are then asked of a but answered from b, the run;
    // 1312 multiplies the second coefficient by the width in metres, 2.0 x 0.91 = 1.82.
    gKaidanCoef.resize(size_t(gDrawNode[b].RecIndex) + 1);
    gKaidanCoef[size_t(gDrawNode[b].RecIndex)] = {1.5f, 2.0f};
    EXPECT_DOUBLE_EQ(var(a, 1315), 1.5);
    EXPECT_DOUBLE_EQ(var(a, 1312), 2.0 * 910 / 1000);
}

TEST_F(VariablesTest, SiteObjects)
{
    const int16_t cw = add(12, ObjKind::Site, {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, 64);
    const int16_t ccw = add(12, ObjKind::Site, {{0, 0}, {0, 1000}, {2000, 1000}, {2000, 0}}, 64);
    const int16_t line = add(12, ObjKind::Site, {{0, 0}, {3000, 4000}}, 64);
    const int16_t other = add(12, ObjKind::Site, {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}}, 3);
    gSiteRec[gDrawNode[cw].RecIndex].Pos.x = 150;
    // The area keeps its sign: the same 2 by 1 m rectangle gives 2.0 in one direction and -2.0 in
    // the other.
    EXPECT_DOUBLE_EQ(var(cw, 1405), 2.0);
    EXPECT_DOUBLE_EQ(var(ccw, 1405), -2.0);
    EXPECT_DOUBLE_EQ(var(cw, 1404), 6.0);
    // A line of two points is measured once, 5.0 for the sides 3 and 4, and not there and back.
    EXPECT_DOUBLE_EQ(var(line, 1404), 5.0);
    EXPECT_DOUBLE_EQ(var(cw, 1406), 0.15);
    // The outline equals that of cw, so the 0 comes from the object's type, 3 in place of 64.
    EXPECT_EQ(var(other, 1405), 0);
}

TEST_F(VariablesTest, ExteriorWallLength)
{
    add(7, ObjKind::Gaisyu, {{0, 0}, {7280, 0}, {7280, 7280}, {0, 7280}});
    const int16_t corner = rect(1, 0, 0, 3640, 3640);
    const int16_t inner = rect(1, 4000, 4000, 5000, 5000);
    const int16_t balcony = rect(1, 7280, 0, 8190, 3640, 0x80);
    const int16_t upstairs = rect(2, 0, 0, 3640, 3640);
    // Only the part of a room's outline that runs along the perimeter counts. The corner room
    // shares two sides of 3.64, the inner room none, and the balcony, lying outside, shares the
    // line x = 7280 for 3.64.
    EXPECT_DOUBLE_EQ(var(corner, 1007), 7.28);
    EXPECT_DOUBLE_EQ(var(inner, 1007), 0);
    EXPECT_DOUBLE_EQ(var(balcony, 1007), 3.64);
    EXPECT_DOUBLE_EQ(var(upstairs, 1007), 0);   // storey 2 has no perimeter yet
}

TEST_F(VariablesTest, ElementEvaluation)
{
    const int16_t room = rect(1, 0, 0, 3640, 3640);
    RoomModule::UpdateRoomLabel(room);
    EXPECT_FLOAT_EQ(SekisanModule::EvalFormulaForElement(QStringLiteral("k1004 * 2"), room), 29.12f);
    // A formula that does not parse gives 0 and leaves no current element behind.
    EXPECT_EQ(SekisanModule::EvalFormulaForElement(QStringLiteral("(k1004"), -1), 0.0f);
    EXPECT_EQ(SekisanModule::CurrentElement(), -1);
    // The perimeter is 4 x 3.64 = 14.56, so the divisor is zero and error 11 comes out of the
    // evaluation. The node count after it shows that the parse tree is released on that path too.
    EXPECT_EQ(errorOf([&] { SekisanModule::EvalFormulaForElement(QStringLiteral("1 / (k1004 - 14.56)"), room); }), 11);
    EXPECT_EQ(liveNodes(), 0);
}

} // namespace

namespace {

TEST_F(VariablesTest, SystemConstantsOfTheFormulas)
{
    // Texts left by an earlier test would otherwise show up in the constants; index 1 is expected
    // to read 0 from the cleared outline.
    for (QString& t : gGaiyou.Text)
        t.clear();
    gGaiyou.Text[5] = QStringLiteral("123.45");
    gGaiyou.Text[7] = QStringLiteral("98.00");
    gGaiyou.Text[14] = QStringLiteral("abc");
    gAreaTexts.redim(10);
    gAreaTexts[0] = QStringLiteral("11.5");
    gAreaTexts[1] = QStringLiteral("2.25");
    // The indexes draw on different sources: 0 and 2 read Text[5] and Text[7], 3 and 10 read the
    // first two area texts, and 9 is the fixed value 3.306. Indexes outside the known ones give 0.
    const std::pair<int16_t, double> rows[] = {{0, 123.45}, {2, 98}, {1, 0}, {3, 11.5}, {10, 2.25},
                                               {9, 3.306},  {11, 0}, {-1, 0}};
    for (const auto& [index, want] : rows)
        EXPECT_DOUBLE_EQ(CommonVozurModule::GetExprConstant(index), want) << index;
    // A text that is not a number raises error 13, whereas an empty one reads as 0.
    EXPECT_EQ(errorOf([] { CommonVozurModule::GetExprConstant(8); }), 13);
    // Through the formula word _sys, its operand rounded to a 16-bit index.
    const int16_t tree = ExprModule::ParseExpression(QStringLiteral("_sys 0.4 + _sys (1 + 1)"));
    EXPECT_DOUBLE_EQ(ExprModule::EvaluateParseTree(tree), 123.45 + 98);
    // Evaluation leaves the tree standing, so whoever parsed it has to free it.
    ExprModule::FreeParseTree(tree);
}

} // namespace
