/*
 * Checks how the record tables of the drawing's object kinds hand out and take back their slots,
 * and what deleting an object does beyond that. A table first serves the slots on its free list,
 * then the next unused index, growing by ten when full. Allocation and release both move a change
 * stamp of the kind, and a slot handed out starts from defaults whatever it held before. The last
 * tests delete whole objects and look at the estimate rows in a master database, which go along
 * when the record's EstimateFlag is set.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "master_db_fixture.h"
#include "platform/sys/database.h"
#include "platform/vb/numeric.h"
#include "plan/model/naikan_tables.h"
#include "elements/structure/roofs/yane_module.h"

class KindRecordsTest : public ModelTest {};

TEST_F(KindRecordsTest, FirstAllocationSizesTheTableToTenAndGrowsByTen)
{
    EXPECT_EQ(FileIOModule::AllocRoomRec(0), 0);
    EXPECT_EQ(gRoomRec.Max, 10);
    EXPECT_GE(gRoomRec.Rec.ubound(), 10);
    // Indices 0 to 9 fit the first ten slots. Index 10 is the eleventh record and the one that
    // makes the table grow to 20.
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(FileIOModule::AllocRoomRec(int16_t(i)), i);
    EXPECT_EQ(gRoomRec.Max, 10);
    EXPECT_EQ(FileIOModule::AllocRoomRec(10), 10);
    EXPECT_EQ(gRoomRec.Max, 20);
    EXPECT_EQ(gRoomRec.Count, 11);
}

TEST_F(KindRecordsTest, ReleasedRecordsComeBackNewestFirstInEveryTable)
{
    using Alloc = int16_t (*)();
    using Free = void (*)(int16_t);
    struct Case {
        const char* name;
        Alloc alloc;
        Free release;
    };
    // Allocators that need an argument are wrapped in lambdas without captures, which convert to
    // the plain function pointer type of the others.
    const Case cases[] = {
        {"room", [] { return FileIOModule::AllocRoomRec(1); }, FileIOModule::FreeRoomRec},
        {"fitting", FileIOModule::AllocTateguRec, FileIOModule::FreeTateguRec},
        {"wall", FileIOModule::AllocKabeRec, FileIOModule::FreeKabeRec},
        {"roof plane", FileIOModule::AllocYaneRec, FileIOModule::FreeYaneRec},
        {"fixture", FileIOModule::AllocBihinRec, FileIOModule::FreeBihinRec},
        {"dormer", FileIOModule::AllocDoumaRec, FileIOModule::FreeKind6Rec},
        {"eaves", FileIOModule::AllocNokiRec, FileIOModule::FreeKind7Rec},
        {"roof line", FileIOModule::AllocYaneLineRec, FileIOModule::FreeKind9Rec},
        {"chimney", FileIOModule::AllocEntotuRec, FileIOModule::FreeKind13Rec},
        {"roof window", FileIOModule::AllocRoofWindRec, FileIOModule::FreeKind14Rec},
        {"stairs", [] { return FileIOModule::AllocKaidanRec(1); }, FileIOModule::FreeKaidanRec},
        {"part", [] { return FileIOModule::AllocBuhinRec(1); }, FileIOModule::FreeBuhinRec},
        {"dimension", [] { return SunpouModule::AllocSunpou(1); }, SunpouModule::FreeSunpou},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Twelve records go past the first growth at ten, so the free list is tested on a table
        // that has been enlarged.
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(c.alloc(), i);
        // Releasing 3 and then 7 puts 7 at the head of the list, so 7 comes back first. With the
        // list used up, the next index is 12.
        c.release(3);
        c.release(7);
        EXPECT_EQ(c.alloc(), 7);
        EXPECT_EQ(c.alloc(), 3);
        EXPECT_EQ(c.alloc(), 12);
    }
}

// The tag is the kind's index in gChangeStamp. The stamp is read again before each step, so each
// comparison covers a single allocation or release.
TEST_F(KindRecordsTest, EveryAllocationAndReleaseMovesItsStamp)
{
    struct Case {
        int16_t tag;
        int16_t (*alloc)();
        void (*release)(int16_t);
    };
    const Case cases[] = {
        {2, [] { return FileIOModule::AllocRoomRec(0); }, FileIOModule::FreeRoomRec},
        {35, FileIOModule::AllocTateguRec, FileIOModule::FreeTateguRec},
        {73, FileIOModule::AllocKabeRec, FileIOModule::FreeKabeRec},
        {3, FileIOModule::AllocYaneRec, FileIOModule::FreeYaneRec},
        {29, FileIOModule::AllocBihinRec, FileIOModule::FreeBihinRec},
        {9, FileIOModule::AllocDoumaRec, FileIOModule::FreeKind6Rec},
        {32, FileIOModule::AllocNokiRec, FileIOModule::FreeKind7Rec},
        {5, FileIOModule::AllocYaneLineRec, FileIOModule::FreeKind9Rec},
        {10, FileIOModule::AllocEntotuRec, FileIOModule::FreeKind13Rec},
        {11, FileIOModule::AllocRoofWindRec, FileIOModule::FreeKind14Rec},
        {25, [] { return FileIOModule::AllocKaidanRec(0); }, FileIOModule::FreeKaidanRec},
        {34, [] { return FileIOModule::AllocBuhinRec(0); }, FileIOModule::FreeBuhinRec},
        {58, [] { return SunpouModule::AllocSunpou(0); }, SunpouModule::FreeSunpou},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        int32_t s = gChangeStamp[c.tag];
        const int16_t r = c.alloc();
        EXPECT_NE(gChangeStamp[c.tag], s);
        s = gChangeStamp[c.tag];
        c.release(r);
        EXPECT_NE(gChangeStamp[c.tag], s);
        s = gChangeStamp[c.tag];
        // Taking a slot from the free list is a path of its own and has to move the stamp as well.
        EXPECT_EQ(c.alloc(), r);   // from the free list
        EXPECT_NE(gChangeStamp[c.tag], s);
    }
    const int32_t site = gChangeStamp[43];
    FileIOModule::AllocSiteRec(0);
    EXPECT_NE(gChangeStamp[43], site);
}

TEST_F(KindRecordsTest, AllocationDefaults)
{
    const int16_t room = FileIOModule::AllocRoomRec(7);
    EXPECT_EQ(gRoomRec[room].Owner, 7);
    EXPECT_EQ(gRoomRec[room].SheetId, 0);
    EXPECT_EQ(gRoomRec[room].EstimateFlag, 0);
    // gNaikanRooms runs parallel to the room table and uses the same index, so its defaults have
    // to be set by the same allocation.
    EXPECT_EQ(gNaikanRooms[room].MouldingHeight, 35);
    EXPECT_EQ(gNaikanRooms[room].SkirtingHeight, 60);

    const int16_t stairs = FileIOModule::AllocKaidanRec(8);
    EXPECT_EQ(gKaidanRec[stairs].SheetId, -1);
    EXPECT_EQ(gKaidanRec[stairs].Owner, 8);

    const int16_t wall = FileIOModule::AllocKabeRec();
    EXPECT_EQ(gKabeRec[wall].Heights1.ubound(), 2);
    EXPECT_EQ(gKabeRec[wall].Heights2.ubound(), 2);

    const int16_t part = FileIOModule::AllocBuhinRec(9);
    EXPECT_EQ(gBuhinRec[part].SheetPart, -1);
    EXPECT_EQ(gBuhinSub[part], 0);
    // The side table must reach at least as far as the main one, or an index valid in gBuhinRec
    // would fall outside it.
    EXPECT_GE(gBuhinSub.ubound(), gBuhinRec.Max);

    const int16_t site = FileIOModule::AllocSiteRec(10);
    EXPECT_EQ(gSiteRec[site].Owner, 10);
    EXPECT_EQ(gSiteSub[site].BackColor, vb::RGB(197, 224, 168));

    const int16_t fixture = FileIOModule::AllocBihinRec();
    EXPECT_GE(gBihinSub.ubound(), gBihinRec.Max);
    EXPECT_EQ(gNaikanBihin[fixture].Offset, 0);

    // The value is set before allocating because new roof planes and eaves copy it into the first
    // two fields of their attribute records, each kind in its own table.
    gYaneAtumi = 180;
    const int16_t plane = FileIOModule::AllocYaneRec();
    EXPECT_EQ(gYaneAttrB[plane], (YaneAttrRec{180, 180, 0, 0}));
    const int16_t noki = FileIOModule::AllocNokiRec();
    EXPECT_EQ(gYaneAttr[noki], (YaneAttrRec{180, 180, 0, 0}));

    FileIOModule::AllocRoofWindRec();
    EXPECT_GE(gRoofWindText.ubound(), gRoofWindRec.Max);
}

// Resetting the header leaves the old values in storage, so it is the allocation that has to clear
// the slot.
TEST_F(KindRecordsTest, ASlotFirstHandedOutAfterAResetHoldsNothingOfTheLastDrawing)
{
    const int16_t line = FileIOModule::AllocYaneLineRec();
    gYaneLineRec[line].LineType = 3;
    gYaneLineRec[line].Value1 = 450;
    const int16_t door = FileIOModule::AllocTateguRec();
    gTateguRec[door].Width = 1690;
    gTateguRec[door].Name = QStringLiteral("片開き");
    // A new drawing keeps the storage but hands the slots out again.
    gYaneLineRec.resetHeader();
    gTateguRec.resetHeader();
    // The same index must come back, otherwise the checks would look at a slot that was never
    // filled.
    ASSERT_EQ(FileIOModule::AllocYaneLineRec(), line);
    EXPECT_EQ(gYaneLineRec[line], YaneLineRec{});
    ASSERT_EQ(FileIOModule::AllocTateguRec(), door);
    EXPECT_EQ(gTateguRec[door].Width, 0);
    EXPECT_TRUE(gTateguRec[door].Name.isEmpty());
}

// One room exists, at index 0. Index 5 lies within the allocated storage but past the records in
// use, and -1 lies before it. Putting either on the free list would later hand out a slot that is
// not free.
TEST_F(KindRecordsTest, ReleaseOfANeverHandedOutIndexChangesNothing)
{
    FileIOModule::AllocRoomRec(0);
    const int32_t stamp = gChangeStamp[2];
    FileIOModule::FreeRoomRec(5);
    FileIOModule::FreeRoomRec(-1);
    EXPECT_EQ(gRoomRec.Free, -1);
    EXPECT_EQ(gChangeStamp[2], stamp);
}

TEST_F(KindRecordsTest, FreeKindRecordIgnoresSiteObjectsAndUnknownKinds)
{
    const int16_t r = FileIOModule::AllocSiteRec(0);
    // The index is a valid one in use, so it is the kind alone that keeps it from being released;
    // -1 means the free list is still empty.
    CommonETCModule::FreeKindRecord(0, r, ObjKind::Site);
    CommonETCModule::FreeKindRecord(0, r, 31);
    EXPECT_EQ(gSiteRec.Free, -1);
}

TEST_F(KindRecordsTest, PartObjectSheetPartCountsOnlyVisibleObjects)
{
    const int16_t a = makeElement(11, ObjKind::Buhin);
    const int16_t b = makeElement(11, ObjKind::Buhin);
    gBuhinRec[gDrawNode[a].RecIndex].SheetPart = 3;
    gBuhinRec[gDrawNode[b].RecIndex].SheetPart = 3;
    // The answer is -1 for used and 0 for unused. Two objects show part 3, so hiding the first
    // must not change it.
    EXPECT_EQ(BihinModule::IsPartUsedByOtherObject(3), -1);
    EXPECT_EQ(BihinModule::IsPartUsedByOtherObject(4), 0);
    // The flag is added to Kind with OR, which keeps the object's kind readable.
    gDrawNode[a].Kind |= KindFlag::Hidden;
    EXPECT_EQ(BihinModule::IsPartUsedByOtherObject(3), -1) << "b still shows it";
    gDrawNode[b].Kind |= KindFlag::Hidden;
    EXPECT_EQ(BihinModule::IsPartUsedByOtherObject(3), 0);
}

// Releases with estimate rows, against a database made from the checked-in script.
class EstimateRowsTest : public MasterDbTest {
protected:

    // Opens a connection of its own for the one insert and passes both numbers as bound values.
    static void addRow(int kind, int sheetNo)
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("estimate-rows-add")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\") VALUES (?, ?)"),
                               {kind, sheetNo}));
    }
    // Uses EXPECT for the open because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one.
    static int rows(int kind, int sheetNo)
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("estimate-rows-count")));
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"),
                         {kind, sheetNo})
            .toInt();
    }

};

// Such a wall has rows under two sheet numbers, n and -(n + 1). The added one keeps them apart for
// object 0, which gives 0 and -1 where a plain minus would give 0 twice.
TEST_F(EstimateRowsTest, WallOfLineType2DeletesBothRowSets)
{
    const int16_t n = makeElement(7, ObjKind::Kabe);
    KabeRec& rec = gKabeRec[gDrawNode[n].RecIndex];
    rec.LineType = 2;
    rec.EstimateFlag = -1;
    addRow(5, n);
    addRow(5, -(n + 1));
    // Two rows that must survive: n + 1 would go if the sign were lost, and the row of kind 2
    // would go if the kind were ignored.
    addRow(5, n + 1);
    addRow(2, n);
    CommonETCModule::DeleteDrawObject(n);
    EXPECT_EQ(rows(5, n), 0);
    EXPECT_EQ(rows(5, -(n + 1)), 0);
    EXPECT_EQ(rows(5, n + 1), 1);
    EXPECT_EQ(rows(2, n), 1);
}

TEST_F(EstimateRowsTest, RecordsDeleteTheRowsOfTheirKindOnlyWithTheFlag)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    // This room gets a row but no flag, so its row has to stay although the room is deleted in the
    // same batch.
    const int16_t quiet = makeElement(1, ObjKind::Room);
    const int16_t door = makeElement(4, ObjKind::Tategu);
    const int16_t stairs = makeElement(1, ObjKind::Kaidan);
    gRoomRec[gDrawNode[room].RecIndex].EstimateFlag = -1;
    gTateguRec[gDrawNode[door].RecIndex].EstimateFlag = -1;
    gKaidanRec[gDrawNode[stairs].RecIndex].EstimateFlag = -1;
    for (int16_t n : {room, quiet})
        addRow(2, n);
    addRow(3, door);
    addRow(4, stairs);

    // Batch deletion of the rooms: the flagged one takes its rows along.
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    // The batch deletion works on the selection made just before; the door and the stairs go
    // through the single deletion instead.
    CommonETCModule::DeleteSelectedObjectsOfKind(1, ObjKind::Room);
    EXPECT_EQ(rows(2, room), 0);
    EXPECT_EQ(rows(2, quiet), 1);
    CommonETCModule::DeleteDrawObject(door);
    CommonETCModule::DeleteDrawObject(stairs);
    EXPECT_EQ(rows(3, door), 0);
    EXPECT_EQ(rows(4, stairs), 0);
}

// The flag sends the deletion to a database that can't be found. The object must still be unlinked
// and its record released, which shows as an empty link entry and slot 0 at the head of the free
// list.
TEST_F(EstimateRowsTest, MissingDatabaseDoesNotLeaveTheStoreHalfDone)
{
    gMasterDBPath = dir.filePath(QStringLiteral("missing.mfl"));
    const int16_t n = makeElement(1, ObjKind::Room);
    gRoomRec[gDrawNode[n].RecIndex].EstimateFlag = -1;
    CommonETCModule::DeleteDrawObject(n);
    EXPECT_EQ(Drawlinks[1], (DrawLink{-1, 0}));
    EXPECT_EQ(gRoomRec.Free, 0);
}
