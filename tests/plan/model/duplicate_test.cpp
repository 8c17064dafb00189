/*
 * Checks that duplicating a plan element gives the copy its own node, its own kind record and,
 * where the estimate flag is set, its own rows in the master database. Each test builds a source
 * with makeElement, fills the shared global tables by hand, calls DuplicateDrawObject and compares
 * the copy's entries with the source's. The link runs from node number to RecIndex and from there
 * into record tables that share that index, while database rows are found by a kind number plus
 * the node number. The tests therefore read RecIndex again from the copy instead of reusing the
 * source's. Deletion, a full node table and hidden sources are covered as the edge cases.
 */
#include "master_db_fixture.h"
#include "store_invariants.h"

#include "plan/model/naikan_tables.h"
#include "plan/model/duplicate.h"
#include "plan/model/kind_records.h"
#include "elements/structure/roofs/yane_module.h"

namespace {

class DuplicateTest : public MasterDbTest {
protected:
    // Counts sheet rows through a connection of its own, so it sees what is stored in the database
    // file and not the state of the code under test. The sheet number is the node number of the
    // element.
    static int rows(int kind, int16_t sheetNo)
    {
        platform::Database db;
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("dup-count")));
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"),
                         {kind, int(sheetNo)})
            .toInt();
    }
    // The ASSERT macros leave this helper alone, not the calling test, so after a failed insert
    // the test runs on and its row counts fail as well.
    static void addRow(int kind, int16_t sheetNo, const QString& name)
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("dup-add")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\") "
                                              "VALUES (?, ?, 7, ?)"),
                               {kind, int(sheetNo), name}));
    }
    static void withPoints(int16_t n, std::initializer_list<PlanPoint> pts)
    {
        // redim takes the highest index, not the size: four points give an upper bound of 3.
        // PointCount has to be set separately because the array may be longer than the points in
        // use.
        gDrawNode[n].Points.redim(int32_t(pts.size()) - 1);
        int i = 0;
        for (const PlanPoint& p : pts)
            gDrawNode[n].Points[i++] = p;
        gDrawNode[n].PointCount = int16_t(pts.size());
    }
};

TEST_F(DuplicateTest, SelectedRoomGivesAnUnselectedCopyWithItsOwnRecordAndRows)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    withPoints(room, {{0, 0}, {910, 0}, {910, 910}, {0, 910}});
    RoomRec& rr = gRoomRec[gDrawNode[room].RecIndex];
    rr.RoomName = QStringLiteral("洋室");
    rr.LabelText = QStringLiteral("洋室\r\n4.5帖");
    // Flags here use -1 for true. Without it the two rows added below would stay with the source
    // and the copy would count 0.
    rr.EstimateFlag = -1;
    gNaikanRooms[gDrawNode[room].RecIndex].MouldingHeight = 99;
    // Selection lives in two places, the flag bit in Kind and the chain counted by gSelectChain.
    // Both are set so the test can show that the copy inherits neither.
    gDrawNode[room].Kind = int16_t(ObjKind::Room | KindFlag::Selected);
    CommonETCModule::AddToSelection(room);
    gNodeLayer[room] = 0x45;
    addRow(2, room, QStringLiteral("床"));
    addRow(2, room, QStringLiteral("壁"));

    // A list argument of -1 means the source's own list, here 1. The copy becomes the first entry
    // of that list.
    const int16_t copy = CommonETCModule::DuplicateDrawObject(room, -1);
    ASSERT_NE(copy, -1);
    EXPECT_EQ(Drawlinks[1].First, copy);
    EXPECT_EQ(gDrawNode[copy].Kind, ObjKind::Room);
    EXPECT_EQ(gNodeLayer[copy], 0x45);
    EXPECT_EQ(gDrawNode[copy].PointCount, 4);
    EXPECT_EQ(gDrawNode[copy].Points.ubound(), 4);   // one spare slot
    EXPECT_EQ(gDrawNode[copy].Points[2], (PlanPoint{910, 910}));
    const int16_t cr = gDrawNode[copy].RecIndex;
    // Separate record indexes are what make the later delete harmless: with a shared index,
    // releasing the copy would also take the name and label from the source.
    ASSERT_NE(cr, gDrawNode[room].RecIndex);
    EXPECT_EQ(gRoomRec[cr].Owner, copy);
    EXPECT_EQ(gRoomRec[cr].RoomName, QStringLiteral("洋室"));
    EXPECT_EQ(gRoomRec[cr].LabelText, QStringLiteral("洋室\r\n4.5帖"));
    EXPECT_EQ(gNaikanRooms[cr].MouldingHeight, 99);
    EXPECT_EQ(rows(2, copy), 2);
    EXPECT_EQ(rows(2, room), 2);
    EXPECT_EQ(gSelectChain[1].Count, 1);   // the source stays selected alone

    // Deleting the copy releases only its own record and rows.
    CommonETCModule::DeleteDrawObject(copy);
    EXPECT_EQ(rows(2, copy), 0);
    EXPECT_EQ(rows(2, room), 2);
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].RoomName, QStringLiteral("洋室"));
    EXPECT_TRUE(StoreIsConsistent());
}

// Which estimate rows follow each kind, by its flag.
TEST_F(DuplicateTest, EstimateRowsFollowOnlyWhenTheFlagIsSet)
{
    // One case per kind: the node list, the kind, the row kind its estimate rows are stored under,
    // and the flag. Several kinds share row kind 4, so the node number is what keeps their rows
    // apart.
    struct Case {
        int16_t list, kind;
        int rowKind;
        bool flag;
    };
    const Case cases[] = {
        {4, ObjKind::Tategu, 3, true},  {4, ObjKind::Tategu, 3, false}, {7, ObjKind::Kabe, 5, true},
        {1, ObjKind::Bihin, 4, true},   {12, ObjKind::Douma, 4, true},  {12, ObjKind::Entotu, 4, true},
        {12, ObjKind::RoofWind, 4, true}, {1, ObjKind::Kaidan, 4, true}, {11, ObjKind::Buhin, 4, true},
        {11, ObjKind::Site, 4, true},   {11, ObjKind::Site, 4, false},
    };
    for (const Case& c : cases) {
        const int16_t n = makeElement(c.list, c.kind);
        // RecIndex counts within the table of the element's kind, so the same number means a
        // different record for each kind. That is why the flag is written through a switch.
        const int16_t r = gDrawNode[n].RecIndex;
        const int16_t f = c.flag ? -1 : 0;
        switch (c.kind) {
        case ObjKind::Tategu: gTateguRec[r].EstimateFlag = f; break;
        case ObjKind::Kabe: gKabeRec[r].EstimateFlag = f; break;
        case ObjKind::Bihin: gBihinRec[r].EstimateFlag = f; break;
        case ObjKind::Douma: gDoumaRec[r].EstimateFlag = f; break;
        case ObjKind::Entotu: gEntotuRec[r].EstimateFlag = f; break;
        case ObjKind::RoofWind: gRoofWindRec[r].EstimateFlag = f; break;
        case ObjKind::Kaidan: gKaidanRec[r].EstimateFlag = f; break;
        case ObjKind::Buhin: gBuhinRec[r].EstimateFlag = f; break;
        case ObjKind::Site: gSiteRec[r].EstimateFlag = f; break;
        }
        // The row is added even when the flag is off. The expected count of 0 then shows that the
        // flag stopped the copying, not that there was nothing to copy.
        addRow(c.rowKind, n, QStringLiteral("x"));
        const int16_t copy = CommonETCModule::DuplicateDrawObject(n, -1);
        ASSERT_NE(copy, -1);
        EXPECT_EQ(rows(c.rowKind, copy), c.flag ? 1 : 0) << c.kind << " flag " << c.flag;
        EXPECT_EQ(gDrawNode[copy].List, c.list);
    }
}

TEST_F(DuplicateTest, CopyIntoAnotherStoreyKeepsTheLayer)
{
    const int16_t wall = makeElement(7, ObjKind::Kabe);
    withPoints(wall, {{0, 0}, {1820, 0}});
    gKabeRec[gDrawNode[wall].RecIndex].LineType = 2;
    gKabeRec[gDrawNode[wall].RecIndex].Heights1[1] = 2400;
    gNodeLayer[wall] = 0x23;
    // An explicit list moves the copy from list 7 to list 8, the wall list of storey 2. The layer
    // value is still taken over unchanged and is not recomputed for the new storey.
    const int16_t copy = CommonETCModule::DuplicateDrawObject(wall, 8);
    EXPECT_EQ(gDrawNode[copy].List, 8);
    EXPECT_EQ(Drawlinks[8].First, copy);
    EXPECT_EQ(gNodeLayer[copy], 0x23);
    const KabeRec& k = gKabeRec[gDrawNode[copy].RecIndex];
    EXPECT_EQ(k.Owner, copy);
    EXPECT_EQ(k.LineType, 2);
    EXPECT_EQ(k.Heights1[1], 2400);
}

TEST_F(DuplicateTest, FixtureCopyAddsACatalogueUseAndItsSideValues)
{
    // The definition must be in the catalogue before the copy is made, because the duplication
    // finds it by code 230 to raise its use count.
    BihinDef def;
    def.Code = 230;
    def.Category = 2001;
    gBihinDef.redim(0);
    gBihinDef[0] = def;
    const int16_t fx = makeElement(1, ObjKind::Bihin, 230);
    const int16_t r = gDrawNode[fx].RecIndex;
    gBihinRec[r].Width = 600;
    // gBihinSub and gNaikanBihin run parallel to gBihinRec under the same index. Copying the main
    // record alone would leave these side values behind.
    gBihinSub[r] = 4;
    gNaikanBihin[r].Offset = 750;
    gNaikanBihin[r].Text = QStringLiteral("棚");

    const int16_t copy = CommonETCModule::DuplicateDrawObject(fx, -1);
    const int16_t cr = gDrawNode[copy].RecIndex;
    // Two elements now carry code 230 but the expected count is 1: the duplication counts its
    // copy, while the source built by makeElement was not counted. Deleting the copy brings it
    // back to 0.
    EXPECT_EQ(gBihinDef[0].UseCount, 1);
    EXPECT_EQ(gBihinRec[cr].Width, 600);
    EXPECT_EQ(gBihinRec[cr].Owner, copy);
    EXPECT_EQ(gBihinSub[cr], 4);
    EXPECT_EQ(gNaikanBihin[cr].Offset, 750);
    EXPECT_EQ(gNaikanBihin[cr].Text, QStringLiteral("棚"));
    CommonETCModule::DeleteDrawObject(copy);
    EXPECT_EQ(gBihinDef[0].UseCount, 0);
}

TEST_F(DuplicateTest, RecordlessAndHiddenSourcesCopyOnlyTheNode)
{
    // These kinds have no record table entry, so RecIndex stays -1 and everything worth copying
    // sits in the node itself.
    for (int16_t kind : {ObjKind::AutoNoki, ObjKind::YaneEdge, ObjKind::Gaisyu, ObjKind::Kiso, ObjKind::YaneJoin,
                         ObjKind::Polygon}) {
        const int16_t n = makeElement(10, kind, 2);
        gDrawNode[n].Generated = -1;
        // Source is copied as a plain number; 17 need not be the number of an existing node.
        gDrawNode[n].Source = 17;
        const int16_t copy = CommonETCModule::DuplicateDrawObject(n, -1);
        EXPECT_EQ(gDrawNode[copy].RecIndex, -1);
        EXPECT_EQ(gDrawNode[copy].Kind, kind);
        EXPECT_EQ(gDrawNode[copy].Code, 2);
        EXPECT_EQ(gDrawNode[copy].Generated, -1);
        EXPECT_EQ(gDrawNode[copy].Source, 17);
        EXPECT_EQ(gDrawNode[copy].GroupHead, -1);
    }
    const int16_t hidden = makeElement(1, ObjKind::Room);
    gDrawNode[hidden].Kind = int16_t(ObjKind::Room | KindFlag::Hidden);
    // Taken after makeElement, which has already given the room its record. The unchanged count
    // then proves that duplicating a hidden room adds none.
    const int16_t rooms = gRoomRec.Count;
    const int16_t copy = CommonETCModule::DuplicateDrawObject(hidden, -1);
    EXPECT_EQ(gDrawNode[copy].RecIndex, -1);
    EXPECT_EQ(gRoomRec.Count, rooms);
}

TEST_F(DuplicateTest, FullTableChangesNothing)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    // Uses up the free nodes through list 2, so the count of list 1 can change only through the
    // duplication being tested.
    while (CommonETCModule::AddDrawLink(2) != -1) {
    }
    const int16_t count = Drawlinks[1].Count;
    const int16_t recs = gRoomRec.Count;
    EXPECT_EQ(CommonETCModule::DuplicateDrawObject(room, -1), -1);
    EXPECT_EQ(Drawlinks[1].Count, count);
    // A refused copy must not leave a room record without an owner behind, so the record count is
    // checked along with the list count.
    EXPECT_EQ(gRoomRec.Count, recs);
}

} // namespace

namespace {
TEST_F(DuplicateTest, RoofAttributesFollowTheCopy)
{
    const int16_t noki = makeElement(10, ObjKind::Noki, 1);
    const int16_t plane = makeElement(10, ObjKind::YanePlane, 1);
    // Attribute arrays are indexed by RecIndex but are not necessarily long enough after
    // makeElement. Taking the maximum grows them when needed and never shortens them; the explicit
    // int32_t lets the 16-bit index be compared with the bound.
    gYaneAttr.redimPreserve(std::max<int32_t>(gYaneAttr.ubound(), gDrawNode[noki].RecIndex));
    gYaneAttrB.redimPreserve(std::max<int32_t>(gYaneAttrB.ubound(), gDrawNode[plane].RecIndex));
    gYaneAttr[gDrawNode[noki].RecIndex].Value1 = 455;
    gYaneAttrB[gDrawNode[plane].RecIndex].Value4 = 910;
    const int16_t nc = CommonETCModule::DuplicateDrawObject(noki, -1);
    const int16_t pc = CommonETCModule::DuplicateDrawObject(plane, -1);
    // Eave attributes sit in gYaneAttr and plane attributes in gYaneAttrB, each read at the copy's
    // own index, so the duplication must keep that index within the array too.
    EXPECT_EQ(gYaneAttr[gDrawNode[nc].RecIndex].Value1, 455);
    EXPECT_EQ(gYaneAttrB[gDrawNode[pc].RecIndex].Value4, 910);
    EXPECT_EQ(gNokiRec[gDrawNode[nc].RecIndex].Owner, nc);
}
} // namespace
