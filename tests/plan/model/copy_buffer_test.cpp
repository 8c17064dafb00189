/*
 * Copies selected drawing elements into gCopyBuffer and pastes them on a storey as new nodes with
 * records of their own. A test builds nodes, links groups by hand, selects them and calls
 * CopySelection and then PasteCopyBuffer; the nodes made are read from the undo record, which
 * lists them in the order of pasting. Buffer and undo record are globals, so both are dropped
 * before and after a test. Where the pasted selection is checked, the selection chains are cleared
 * between copy and paste. A recording handler catches the message boxes for counting.
 */
#include "model_fixture.h"
#include "store_invariants.h"

#include <memory>

#include "plan/model/naikan_tables.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/undo.h"
#include "platform/sys/uihooks.h"

using namespace VozurModule;

namespace {

class CopyBufferTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        UndoModule::DropRecord();
        ClearCopyBuffer();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    void TearDown() override
    {
        UndoModule::DropRecord();
        ClearCopyBuffer();
    }
    // The start point depends on the node number, so different elements never share their points
    // and a copy can be matched to its source. redim(1) sets the upper bound, which makes room for
    // indexes 0 and 1.
    static int16_t element(int16_t list, int16_t kind, int16_t code = 0)
    {
        const int16_t n = makeElement(list, kind, code);
        gDrawNode[n].Points.redim(1);
        gDrawNode[n].Points[0] = {100 * n, 50};
        gDrawNode[n].Points[1] = {100 * n + 910, 50};
        gDrawNode[n].PointCount = 2;
        return n;
    }
    // A selection is kept twice, as a flag in Kind and as an entry in the chain of the node's
    // list; both are set here.
    static void select(int16_t n)
    {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }
    // Lists the members in the order they are visited, so a test can compare the direction of the
    // ring and not just its content.
    static std::vector<int16_t> ring(int16_t head)
    {
        std::vector<int16_t> out;
        ForEachGroupMember(head, [&](int16_t m) { out.push_back(m); });
        return out;
    }

    // The test reads the recorded messages through ui while scoped keeps the handler installed.
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(CopyBufferTest, PasteOnStoreyTwoFillsItsListsSelectedWithoutEstimateFlags)
{
    struct Case {
        int16_t list, kind, target;
    };
    // For storey 2 the target is one list above that of storey 1: 1 to 2, 4 to 5 and 7 to 8. The
    // Site element comes from list 11 and joins list 2 as well.
    const Case cases[] = {{1, ObjKind::Room, 2},   {4, ObjKind::Tategu, 5}, {7, ObjKind::Kabe, 8},
                          {1, ObjKind::Bihin, 2},  {1, ObjKind::Kaidan, 2}, {11, ObjKind::Site, 2},
                          {1, ObjKind::Sunpou, 2}, {1, ObjKind::Polygon, 2}};
    std::vector<int16_t> src;
    for (const Case& c : cases) {
        src.push_back(element(c.list, c.kind));
        select(src.back());
    }
    gRoomRec[gDrawNode[src[0]].RecIndex].EstimateFlag = -1;
    gRoomRec[gDrawNode[src[0]].RecIndex].RoomName = QStringLiteral("台所");
    gNaikanRooms[gDrawNode[src[0]].RecIndex].SkirtingHeight = 77;
    gTateguRec[gDrawNode[src[1]].RecIndex].EstimateFlag = -1;
    gKabeRec[gDrawNode[src[2]].RecIndex].EstimateFlag = -1;
    gBihinRec[gDrawNode[src[3]].RecIndex].EstimateFlag = -1;
    gKaidanRec[gDrawNode[src[4]].RecIndex].EstimateFlag = -1;
    gSiteRec[gDrawNode[src[5]].RecIndex].EstimateFlag = -1;
    gSunpouRec[gDrawNode[src[6]].RecIndex].Text = QStringLiteral("3640");
    CopySelection();
    ASSERT_EQ(HasCopyData(), -1);
    ASSERT_EQ(gCopyBuffer.Nodes.size(), std::size(cases));
    // The sources are still selected after the copy. Without this the counts at the end would not
    // be those of the pasted nodes alone.
    for (int16_t l = 1; l < kDrawListCount; ++l)
        CommonModule::ClearSelectionChain(l);

    PasteCopyBuffer(2);
    EXPECT_EQ(UndoModule::gUndoState, UndoModule::UndoAdded);
    EXPECT_EQ(UndoModule::gUndoCount, int16_t(std::size(cases)));
    for (int32_t k = 0; k < UndoModule::gUndoCount; ++k) {
        const int16_t n = UndoModule::gUndoNodes[k];
        const DrawNode& d = gDrawNode[n];
        // The buffer is filled list by list along the selection chains.
        std::size_t i = 0;
        // Finds the source by kind, which works because no kind occurs twice in cases. The search
        // stops at the last entry if nothing matches, and the check of Kind below then fails.
        while (i + 1 < std::size(cases) && cases[i].kind != (d.Kind & KindFlag::KindMask))
            ++i;
        const Case& c = cases[i];
        EXPECT_EQ(d.List, c.target) << c.kind;
        EXPECT_EQ(d.Kind, int16_t(c.kind | KindFlag::Selected)) << c.kind;
        EXPECT_EQ(d.PointCount, 2);
        EXPECT_EQ(d.Points[1], gDrawNode[src[i]].Points[1]) << c.kind;
        // A polygon has no record, so the checks that index a table by RecIndex must not be
        // reached with its -1.
        if (c.kind == ObjKind::Polygon) {
            EXPECT_EQ(d.RecIndex, -1);
            continue;
        }
        ASSERT_NE(d.RecIndex, gDrawNode[src[i]].RecIndex) << c.kind;
        switch (c.kind) {
        case ObjKind::Room:
            // The new record has to point back to the new node; one copied unchanged would still
            // name its source as owner.
            EXPECT_EQ(gRoomRec[d.RecIndex].Owner, n);
            EXPECT_EQ(gRoomRec[d.RecIndex].EstimateFlag, 0);
            EXPECT_EQ(gRoomRec[d.RecIndex].RoomName, QStringLiteral("台所"));
            EXPECT_EQ(gNaikanRooms[d.RecIndex].SkirtingHeight, 77);
            break;
        case ObjKind::Tategu: EXPECT_EQ(gTateguRec[d.RecIndex].EstimateFlag, 0); break;
        case ObjKind::Kabe: EXPECT_EQ(gKabeRec[d.RecIndex].EstimateFlag, 0); break;
        case ObjKind::Bihin: EXPECT_EQ(gBihinRec[d.RecIndex].EstimateFlag, 0); break;
        case ObjKind::Kaidan: EXPECT_EQ(gKaidanRec[d.RecIndex].EstimateFlag, 0); break;
        case ObjKind::Site: EXPECT_EQ(gSiteRec[d.RecIndex].EstimateFlag, 0); break;
        case ObjKind::Sunpou:
            EXPECT_EQ(gSunpouRec[d.RecIndex].Text, QStringLiteral("3640"));
            EXPECT_EQ(gSunpouRec[d.RecIndex].Owner, n);
            break;
        }
    }
    // Room, Bihin, Kaidan, Site, Sunpou and Polygon make the six in list 2.
    EXPECT_EQ(gSelectChain[2].Count, 6);
    EXPECT_EQ(gSelectChain[5].Count, 1);
    EXPECT_EQ(gSelectChain[8].Count, 1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(CopyBufferTest, FourNodeGroupIsPastedAsAReversedRingAllSelected)
{
    const int16_t h = element(1, ObjKind::Room);
    const int16_t a = element(1, ObjKind::Room);
    const int16_t b = element(1, ObjKind::Room);
    const int16_t c = element(1, ObjKind::Room);
    // GroupNext closes the ring h, a, b, c and back to h. GroupHead is set in the members alone;
    // the head keeps -1, which the paste has to reproduce.
    gDrawNode[h].GroupNext = a;
    gDrawNode[a].GroupNext = b;
    gDrawNode[b].GroupNext = c;
    gDrawNode[c].GroupNext = h;
    for (int16_t m : {a, b, c})
        gDrawNode[m].GroupHead = h;
    for (int16_t m : {h, a, b, c})
        select(m);
    CopySelection();
    ASSERT_EQ(gCopyBuffer.Nodes.size(), 4u);
    for (int16_t l = 1; l < kDrawListCount; ++l)
        CommonModule::ClearSelectionChain(l);

    PasteCopyBuffer(1);
    const auto made = std::vector<int16_t>(UndoModule::gUndoNodes.begin(), UndoModule::gUndoNodes.begin() + 4);
    // Buffer order is head, a, b, c; the new ring runs head, c', b', a'.
    EXPECT_EQ(ring(made[0]), (std::vector<int16_t>{made[0], made[3], made[2], made[1]}));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(gDrawNode[made[std::size_t(i)]].GroupHead, made[0]);
    EXPECT_EQ(gDrawNode[made[0]].GroupHead, -1);
    EXPECT_EQ(gSelectChain[1].Count, 4);
    for (int16_t m : made)
        EXPECT_TRUE(gDrawNode[m].Kind & KindFlag::Selected);
}

TEST_F(CopyBufferTest, EachRoofPlaneIsReportedAndLeftOut)
{
    const int16_t room = element(1, ObjKind::Room);
    select(room);
    select(element(10, ObjKind::YanePlane));
    select(element(10, ObjKind::YanePlane));
    CopySelection();
    // One message appears for each roof plane left out, and the copy goes on with the room.
    EXPECT_EQ(ui->msgBoxPrompts(),
              (QStringList{QStringLiteral("コピーできないデータです"), QStringLiteral("コピーできないデータです")}));
    ASSERT_EQ(gCopyBuffer.Nodes.size(), 1u);
    EXPECT_EQ(gCopyBuffer.Nodes[0].Kind & KindFlag::TestMask, ObjKind::Room);
}

TEST_F(CopyBufferTest, UncopyableHeadLeavesTheGroupOutAndAnUncopyableMemberLeavesTheRing)
{
    // The room m1 could be copied by itself but goes with its head, so this group gives one
    // message and no nodes. In the second group just x drops out, which gives the second message.
    const int16_t roofHead = element(1, ObjKind::Douma);
    const int16_t m1 = element(1, ObjKind::Room);
    gDrawNode[roofHead].GroupNext = m1;
    gDrawNode[m1].GroupNext = roofHead;
    gDrawNode[m1].GroupHead = roofHead;
    const int16_t h = element(2, ObjKind::Room);
    const int16_t x = element(2, ObjKind::Entotu);
    const int16_t y = element(2, ObjKind::Room);
    gDrawNode[h].GroupNext = x;
    gDrawNode[x].GroupNext = y;
    gDrawNode[y].GroupNext = h;
    gDrawNode[x].GroupHead = h;
    gDrawNode[y].GroupHead = h;
    for (int16_t n : {roofHead, m1, h, x, y})
        select(n);
    CopySelection();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 2);
    ASSERT_EQ(gCopyBuffer.Nodes.size(), 2u);   // h and y
    // Links in the buffer are buffer indexes and not node numbers: h is 0 and y is 1, and they
    // point at each other now that x is gone.
    EXPECT_EQ(gCopyBuffer.Nodes[0].GroupNext, 1);
    EXPECT_EQ(gCopyBuffer.Nodes[1].GroupNext, 0);
    EXPECT_EQ(gCopyBuffer.Nodes[1].GroupHead, 0);
}

TEST_F(CopyBufferTest, BufferOutlivesTheDrawing)
{
    select(element(1, ObjKind::Room));
    CopySelection();
    // The reset clears the nodes and records that were copied from, so the paste can work only if
    // the buffer holds its own values.
    FileIOModule::InitDrawingData();
    EXPECT_EQ(HasCopyData(), -1);
    PasteCopyBuffer(3);
    EXPECT_EQ(Drawlinks[3].Count, 1);
    const DrawNode& d = gDrawNode[Drawlinks[3].First];
    EXPECT_EQ(gRoomRec[d.RecIndex].Owner, Drawlinks[3].First);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(CopyBufferTest, EmptyBufferPastesNothingAndKeepsTheRecord)
{
    CopySelection();   // nothing selected
    EXPECT_EQ(HasCopyData(), 0);
    const int16_t room = element(1, ObjKind::Room);
    UndoModule::RecordNewAdded(room);
    // An undone record can still be redone. A paste of nothing must not replace it, or that redo
    // would be lost.
    UndoModule::Undo();
    PasteCopyBuffer(1);
    EXPECT_EQ(UndoModule::gUndoState, UndoModule::UndoAddedUndone);
    // The undone room is still held in list 1, so a count of 1 means that nothing was added.
    EXPECT_EQ(Drawlinks[1].Count, 1);
}

TEST_F(CopyBufferTest, BufferThatDoesNotFitPastesNothing)
{
    select(element(1, ObjKind::Room));
    select(element(1, ObjKind::Room));
    CopySelection();
    // Fills the node table until one slot is left, while the buffer needs two. The paste must see
    // this before it makes anything, or half of the buffer would remain as nodes and records.
    while (FreeNodeCapacity() > 1)
        ASSERT_NE(CommonETCModule::AddDrawLink(14), -1);
    const int16_t rooms = Drawlinks[1].Count;
    const int16_t recs = gRoomRec.Count;
    PasteCopyBuffer(1);
    EXPECT_EQ(Drawlinks[1].Count, rooms);
    EXPECT_EQ(gRoomRec.Count, recs);
    EXPECT_EQ(UndoModule::CanUndo(), 0);
    // The last slot really is there.
    EXPECT_NE(CommonETCModule::AddDrawLink(14), -1);
    EXPECT_EQ(CommonETCModule::AddDrawLink(14), -1);
}

TEST_F(CopyBufferTest, PastedFixtureAddsACatalogueUse)
{
    BihinDef def;
    // The catalogue entry is found by its code, which has to equal the code 240 of the fixture
    // below.
    def.Code = 240;
    def.Category = 2000;
    gBihinDef.redim(0);
    gBihinDef[0] = def;
    select(element(11, ObjKind::Bihin, 240));
    CopySelection();
    PasteCopyBuffer(1);
    PasteCopyBuffer(1);
    EXPECT_EQ(gBihinDef[0].UseCount, 2);
    // The undo record covers the last paste alone, so committing its undo takes back one of the
    // two uses.
    UndoModule::Undo();
    UndoModule::CommitUndo();   // the second paste deleted for good
    EXPECT_EQ(gBihinDef[0].UseCount, 1);
}

TEST_F(CopyBufferTest, APastedRoomTakesItsCeilingsWithTheirPlanes)
{
    const int16_t room = element(1, ObjKind::Room);
    const int16_t r = gDrawNode[room].RecIndex;
    TenjyouList& l = gTenjyouPolys[r];
    l.Count = 2;
    l.Polys.redim(2);
    for (int i = 0; i < 2; ++i) {
        l.Polys[i].Points.redim(2);
        // The points of a ceiling start at index 1, which is why redim(2) goes with a count of 3:
        // index 0 stays unset.
        l.Polys[i].Points[1] = {1000 * (i + 1), 0};
        l.Polys[i].Points[2] = {0, 1000};
        l.Polys[i].PointCount = 3;
        l.Polys[i].PlaneA = 0.1 * i;
        l.Polys[i].PlaneB = -1;
        l.Polys[i].PlaneD = 2400 + i;
    }
    // A copy by value, taken before the original is altered, to compare the pasted ceilings with.
    const TenjyouList source = l;
    select(room);
    CopySelection();
    // Changed after the copy: the buffer keeps what was copied.
    gTenjyouPolys[r].Polys[1].PlaneD = 1;
    CommonModule::ClearSelectionChain(1);
    PasteCopyBuffer(1);
    ASSERT_EQ(UndoModule::gUndoCount, 1);
    const int16_t copy = gDrawNode[UndoModule::gUndoNodes[0]].RecIndex;
    ASSERT_NE(copy, r);
    EXPECT_EQ(gTenjyouPolys[copy], source);
    // Plane 1 has A = 0.1, B = -1 and D = 2401, so the height at x = 1000 is 0.1 * 1000 + 2401 =
    // 2501. The D of 1 set after the copy would give 101.
    EXPECT_EQ(NaikanModule::PlaneHeightAt({1000, 0}, copy, 1), 2501);
}

} // namespace
