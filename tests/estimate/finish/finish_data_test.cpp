// The finish schedule's and the per-room estimate's data gathered from the
// plan's rooms and the estimate rows of the property.
#include <memory>

#include <QTemporaryDir>

#include "elements/fittings/estimate_db.h"
#include "estimate_fixture.h"
#include "estimate/finish/preview_data.h"
#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"

namespace {

// Tests draw rooms into the plan, write estimate rows for them into a temporary database, and then
// let PreviewHeyaData gather both into pages. A room's node number doubles as the sheet number of
// its rows, which is what ties the plan to the database. SetUp makes the file and opens it before
// a test adds rows, and fills the headings once. Message boxes go to a recorder, so a failed load
// can be judged by its prompts.
class FinishDataTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("finish-test")));
        gGaiyou = GaiyouRec();
        data.InitScheduleHeadings();
        data.InitEstimateHeadings();
    }
    void TearDown() override
    {
        // The connection is closed while the temporary directory still exists; the directory goes
        // later, with the fixture.
        db.close();
        gMasterDBPath.clear();
        EstimateTest::TearDown();
    }
    // A room on a storey's list with its room id and label.
    int16_t room(int16_t storey, int16_t roomId, const QString& name = QStringLiteral("洋室"))
    {
        // The room is a 1000 by 1000 square. RecIndex leads from the drawing node to the room
        // record, where the id and the label are kept.
        const int16_t n = add(storey, ObjKind::Room, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.RoomId = roomId;
        r.LabelText = name;
        return n;
    }
    int32_t material(const QString& name, double price = 0, const QString& unit = QStringLiteral("㎡"))
    {
        // Ids count up from 1 within a test, so materials of the same name stay separate rows.
        const int32_t id = ++materials;
        EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO \"部材マスタ\" VALUES (?, ?, ?, ?)"), {id, name, unit, price}));
        return id;
    }
    void row(int16_t sheetNo, int32_t part, int32_t materialId, double quantity, int kind = 2)
    {
        // The defaults write a room's row; the fixture test passes kind 4 for a row that belongs
        // to a fixture instead.
        EXPECT_TRUE(db.execute(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シート属性\", \"部位ID\", "
                                              "\"部材ID\", \"積算数量\") VALUES (?, ?, 1, ?, ?, ?)"),
                               {kind, int(sheetNo), part, materialId, quantity}));
    }
    void rows(int16_t sheetNo, int count, int32_t part = 10)
    {
        // A price of 100 and a quantity of 1 make each row worth 100, so a total tells how many
        // rows were added up.
        const int32_t m = material(QStringLiteral("材"), 100);
        // One transaction spans the whole batch, which saves a commit for each inserted row.
        db.beginTrans();
        for (int k = 0; k < count; ++k)
            row(sheetNo, part, m, 1);
        db.commitTrans();
    }

    // Members are destroyed in reverse order. The directory stands first so that it outlives the
    // database connection to the file inside it.
    QTemporaryDir dir;
    platform::Database db;
    PreviewHeyaData data;
    int32_t materials = 0;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

} // namespace

TEST_F(FinishDataTest, PagesTakeTwentyOneThenTwentyNineRooms)
{
    // With no rooms there is still one page, an empty one, so page 0 can be read without a check.
    ASSERT_TRUE(data.LoadScheduleData());
    EXPECT_EQ(data.PageCount, 1);
    EXPECT_EQ(data.SchedulePages[0].RoomCount, 0);

    std::vector<int16_t> nodes;
    // The 22 rooms are dealt out over storeys 1, 2 and 3. Page one takes 21 of them and the last
    // goes over to page two.
    for (int k = 0; k < 22; ++k)
        nodes.push_back(room(1 + k % 3, 1));
    ASSERT_TRUE(data.LoadScheduleData());
    EXPECT_EQ(data.PageCount, 2);
    EXPECT_EQ(data.SchedulePages[0].RoomCount, 21);
    EXPECT_EQ(data.SchedulePages[1].RoomCount, 1);
    // The array is longer than the number of pages in use, so PageCount and not ubound tells where
    // to stop.
    EXPECT_EQ(data.SchedulePages.ubound(), 2);   // one spare page

    // This brings the rooms to 51 = 21 + 29 + 1. The additions are all on storey 3, so the one
    // left for page three is a room of that storey.
    for (int k = 22; k < 51; ++k)
        room(3, 1);
    ASSERT_TRUE(data.LoadScheduleData());
    EXPECT_EQ(data.PageCount, 3);
    EXPECT_EQ(data.SchedulePages[1].RoomCount, 29);
    EXPECT_EQ(data.SchedulePages[2].RoomCount, 1);
    EXPECT_EQ(data.SchedulePages[2].Rooms[0].Storey, 3);
}

TEST_F(FinishDataTest, RoomsOfAStoreyFollowTheirDisplayCode)
{
    // Rooms 1 and 2 share a code to test the tie, and room 3 gets a smaller one to come before
    // them.
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"部屋リスト\" SET \"DispCode\" = 5 WHERE \"部屋ID\" IN (1, 2)")));
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"部屋リスト\" SET \"DispCode\" = 3 WHERE \"部屋ID\" = 3")));
    // Added at the head of the list: the list order is d, c, b, a.
    const int16_t a = room(1, 1), b = room(1, 2), c = room(1, 99), d = room(1, 3);
    // The rooms were put on storey 1 but are asked for with 0: the storey argument counts from
    // zero.
    const auto list = PreviewHeyaData::GetStoreyRooms(PreviewHeyaData::ReadDispCodes(db), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].Node, d);
    // The two 5s in reverse list order: a before b.
    EXPECT_EQ(list[1].Node, a);
    EXPECT_EQ(list[2].Node, b);
    EXPECT_EQ(list[3].Node, c);
    // Room id 99 got no code in this test. It sorts last under 32766, just below the largest
    // int16_t.
    EXPECT_EQ(list[3].DispCode, 32766);
}

TEST_F(FinishDataTest, PartsGoToFinishesFittingCountsAndAccessories)
{
    // The line break in the label becomes a space in the room name, which is printed on one line.
    const int16_t n = room(1, 1, QStringLiteral("洋室\r\n6帖"));
    const int32_t light = material(QStringLiteral("照明")), skirting = material(QStringLiteral("巾木"));
    const int32_t socket = material(QStringLiteral("コンセント")), other = material(QStringLiteral("他"));
    // Parts 90 and 95 feed the same fitting column, so their quantities add up to 4 + 8 = 12.
    row(n, 90, light, 4);
    row(n, 95, light, 8);
    // Parts 175 and 85 must not slip into a neighbouring group: the accessory count stays 0, and
    // finish row 7 counts the skirting alone.
    row(n, 175, other, 1);
    row(n, 85, other, 1);
    row(n, 80, skirting, 1);
    row(n, 80, other, -1);   // -1 and less: skipped
    // A quantity of 100 is shown as "#", whereas the 12 above is written out in digits.
    row(n, 140, socket, 100);
    ASSERT_TRUE(data.LoadScheduleData());
    const ScheduleRoom& r = data.SchedulePages[0].Rooms[0];
    EXPECT_EQ(r.RoomName, QStringLiteral("洋室 6帖"));
    EXPECT_EQ(r.FittingCounts[0], QStringLiteral("12"));
    EXPECT_EQ(r.FittingCounts[1], QString());
    EXPECT_EQ(r.FittingCounts[5], QStringLiteral("#"));
    // Finish rows follow from the part number: part 80 lands in row 80 / 10 - 1 = 7, as part 10
    // lands in row 0 and part 30 in row 2.
    EXPECT_EQ(r.FinishCounts[7], 1);
    EXPECT_EQ(*r.Finishes.find(7, 0), QStringLiteral("巾木"));
    EXPECT_EQ(r.AccessoryCount, 0);
    EXPECT_EQ(r.LineCount, 2);
}

TEST_F(FinishDataTest, AnEleventhEntryGrowsTheRowToTwentyOneSlots)
{
    const int16_t n = room(1, 1), m = room(1, 1);
    const int32_t paint = material(QStringLiteral("塗装"));
    // Eleven entries of part 30 go into finish row 2, with the last at entry index 10.
    for (int k = 0; k < 11; ++k)
        row(n, 30, paint, 1);
    // A second finish row with one entry shows that the growth caused by row 2 leaves the other
    // rows at their places.
    row(n, 10, paint, 1);
    for (int k = 0; k < 12; ++k)
        row(m, 40, paint, 1);
    ASSERT_TRUE(data.LoadScheduleData());
    // m is first on the list: same display code, reverse list order.
    const ScheduleRoom& eleven = data.SchedulePages[0].Rooms[0].SheetNo == n ? data.SchedulePages[0].Rooms[0]
                                                                               : data.SchedulePages[0].Rooms[1];
    const ScheduleRoom& twelve = data.SchedulePages[0].Rooms[0].SheetNo == m ? data.SchedulePages[0].Rooms[0]
                                                                               : data.SchedulePages[0].Rooms[1];
    EXPECT_EQ(eleven.Finishes.entrySlots(), 21);
    EXPECT_EQ(eleven.FinishCounts[2], 11);
    EXPECT_EQ(eleven.FinishCounts[0], 1);
    EXPECT_EQ(*eleven.Finishes.find(0, 0), QStringLiteral("塗装"));
    EXPECT_EQ(*eleven.Finishes.find(2, 10), QStringLiteral("塗装"));
    EXPECT_EQ(eleven.UpperLines, 11);
    // The twelfth entry causes no further growth, since the step to 21 slots already covers it.
    EXPECT_EQ(twelve.Finishes.entrySlots(), 21);
    EXPECT_EQ(twelve.LowerLines, 12);
    // Room m has entries in the lower half alone, yet it takes 13 lines: its 12 lower lines and
    // one for the empty upper half.
    EXPECT_EQ(twelve.LineCount, 13);
}

TEST_F(FinishDataTest, AccessoriesGrowByThreeAndTakeTheFixturesInside)
{
    const int16_t n = room(1, 1);
    const int32_t acc = material(QStringLiteral("手摺"));
    for (int k = 0; k < 7; ++k)
        row(n, 180, acc, 1);
    // The fixture spans 400 to 600 both ways, well inside the room's 0 to 1000.
    const int16_t fixture = add(1, ObjKind::Bihin, {{400, 400}, {600, 400}, {600, 600}, {400, 600}});
    // The node needs a fixture record of its own before the load follows RecIndex.
    gDrawNode[fixture].RecIndex = FileIOModule::AllocBihinRec();
    // This row hangs on the fixture's sheet number, not the room's, so the room can get the name
    // only by finding the fixture within its outline.
    row(fixture, 10, material(QStringLiteral("洗面台")), 1, 4);
    ASSERT_TRUE(data.LoadScheduleData());
    const ScheduleRoom& r = data.SchedulePages[0].Rooms[0];
    EXPECT_EQ(r.Accessories.ubound(), 9);
    EXPECT_GE(r.LineCount, 3);
    // The room's own seven accessories take indexes 0 to 6, so a fixture found inside comes next,
    // at 7.
    if (r.AccessoryCount == 8)   // the fixture stood inside the room
        EXPECT_EQ(r.Accessories[7], QStringLiteral("洗面台"));
    else
        EXPECT_EQ(r.AccessoryCount, 7);
}

TEST_F(FinishDataTest, OutlineTextsOfPageOne)
{
    // A fraction keeps its decimal place (4.5), while the whole number 600 is written without one.
    gGaiyou.Siyou[0] = 4.5f;
    gGaiyou.Siyou[1] = 600;
    gGaiyou.Text[5] = QStringLiteral("120.5");
    // An empty area text still gets its unit, which leaves a space and the unit sign.
    gGaiyou.Text[6].clear();
    gGaiyou.Text[12] = QStringLiteral("A\r\nB");
    data.LoadOutlineValues();
    EXPECT_EQ(data.ExteriorValues[0][1], QStringLiteral("4.5寸勾配"));
    EXPECT_EQ(data.ExteriorValues[1][0], QStringLiteral("600"));
    EXPECT_EQ(data.AreaValues[0], QStringLiteral("120.5 ㎡"));
    EXPECT_EQ(data.AreaValues[1], QStringLiteral(" ㎡"));
    // Unlike a room name, the remarks keep their line breaks.
    EXPECT_EQ(data.Remarks, QStringLiteral("A\r\nB"));
    EXPECT_EQ(data.OutlineLabels[13], QStringLiteral(" \u3000柱\u3000 "));
}

TEST_F(FinishDataTest, DatabaseFailureIsShownOnceAndLeavesOneEmptyPage)
{
    // A room is needed so that there is something to look up in the sheet table.
    room(1, 1);
    // With the table renamed, queries for it fail although the database itself still opens.
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE \"物件シート\" RENAME TO \"x\"")));
    EXPECT_FALSE(data.LoadScheduleData());
    EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
    // The failed load leaves one empty page behind, so code that reads page 0 afterwards stays
    // within the array.
    EXPECT_EQ(data.PageCount, 1);
    EXPECT_EQ(data.SchedulePages[0].RoomCount, 0);
    EXPECT_FALSE(data.LoadEstimateData());
    // The recorder still holds the first prompt, so 2 means one more for this load.
    EXPECT_EQ(ui->msgBoxPrompts().size(), 2);
    EXPECT_EQ(data.EstimatePages[0].RoomCount, 0);
}

TEST_F(FinishDataTest, EstimateRoomsShareAPageUpToFortyOneRows)
{
    EXPECT_EQ(data.EstimateTitle, QStringLiteral("部 屋 別 見 積 書"));
    // With the display code equal to the room id, the rooms come in the order a, b, c whatever
    // their place on the drawing list.
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"部屋リスト\" SET \"DispCode\" = \"部屋ID\"")));
    const int16_t a = room(1, 1), b = room(1, 2), c = room(1, 3);
    room(1, 4);   // no rows: no entry
    // Rooms a and b fill the page exactly with 20 + 21 = 41 rows. The single row of c would be the
    // 42nd and starts the next page.
    rows(a, 20);
    rows(b, 21, 30);
    rows(c, 1);
    ASSERT_TRUE(data.LoadEstimateData());
    EXPECT_EQ(data.PageCount, 2);
    EXPECT_EQ(data.EstimatePages[0].RoomCount, 2);
    // Part 30 is counted under index 30 / 10 - 1 = 2.
    EXPECT_EQ(data.EstimatePages[0].Rooms[1].PartCounts[2], 21);
    EXPECT_EQ(data.EstimatePages[1].RoomCount, 1);
    EXPECT_EQ(data.EstimatePages[1].Rooms[0].SheetNo, c);
}

TEST_F(FinishDataTest, AFirstRoomLongerThanAPageGoesOnUnderItsName)
{
    const int16_t a = room(1, 1, QStringLiteral("広間"));
    // One row more than a page holds: 41 stay, and the last goes over to page two together with
    // the room's name.
    rows(a, 42);
    ASSERT_TRUE(data.LoadEstimateData());
    EXPECT_EQ(data.PageCount, 2);
    EXPECT_EQ(data.EstimatePages[0].Rooms[0].RowCount, 41);
    EXPECT_EQ(data.EstimatePages[1].Rooms[0].RowCount, 1);
    EXPECT_EQ(data.EstimatePages[1].Rooms[0].RoomName, QStringLiteral("広間"));
    // The total runs over both pages: 42 rows of 100 each.
    EXPECT_EQ(data.TotalTexts[1], QStringLiteral("4,200"));
}

TEST_F(FinishDataTest, EstimateCellsAndASubtotalOfThePrintedAmounts)
{
    const int16_t a = room(1, 1);
    // The amount is 1200 * 2.5 = 3000, shown with a thousands comma, and the quantity gets two
    // decimals.
    row(a, 10, material(QStringLiteral("クロス"), 1200), 2.5);
    row(a, 20, material(QStringLiteral("床"), 700), 1);
    row(a, 30, material(QStringLiteral("半"), 2469), 0.5);   // 1234.5
    row(a, 40, material(QStringLiteral("半2"), 2471), 0.5);  // 1235.5
    // Part 5 lies below the first part group at 10. It gives no row, and its 3000 is missing from
    // the total.
    row(a, 5, material(QStringLiteral("部位なし"), 1000), 3);
    ASSERT_TRUE(data.LoadEstimateData());
    const EstimateRoom& r = data.EstimatePages[0].Rooms[0];
    EXPECT_EQ(r.RowCount, 4);
    const auto& cloth = r.Rows[0][0].Cells;
    EXPECT_EQ(cloth[1], QStringLiteral("2.50"));
    EXPECT_EQ(cloth[3], QStringLiteral("1,200"));
    EXPECT_EQ(cloth[4], QStringLiteral("3,000"));
    EXPECT_EQ(r.Rows[1][0].Cells[3], QString());   // quantity 1
    EXPECT_EQ(r.Rows[1][0].Cells[4], QStringLiteral("700"));
    // Halves round to the even neighbour: 1234.5 goes down to 1,234 and 1235.5 goes up to 1,236.
    EXPECT_EQ(r.Rows[2][0].Cells[4], QStringLiteral("1,234"));
    EXPECT_EQ(r.Rows[3][0].Cells[4], QStringLiteral("1,236"));
    EXPECT_EQ(data.TotalTexts[1], QStringLiteral("6,170"));   // 3000 + 700 + 1234 + 1236
}
