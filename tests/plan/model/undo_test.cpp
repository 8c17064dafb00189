/*
 * Exercises the single undo record, which holds the nodes of the last addition or deletion in
 * gUndoNodes, their number in gUndoCount and its phase in gUndoState. Undo hides or shows the
 * recorded nodes in place and so serves as redo too; hidden nodes stay linked with their data
 * until CommitUndo frees them. The tests put elements straight into the global store, record them,
 * step through undo and commit, then check lists, free chain and selection. The last test compares
 * a long random run with a simple model of which nodes are present.
 */
#include "model_fixture.h"
#include "store_invariants.h"

#include <algorithm>
#include <random>
#include <set>

#include <QTemporaryDir>

#include "plan/model/file_io.h"
#include "plan/model/undo.h"

using namespace UndoModule;

namespace {

class UndoTest : public ModelTest {
protected:
    // The undo record is global, so it is dropped before and after a test; otherwise node numbers
    // from one drawing would be applied to the next.
    void SetUp() override
    {
        ModelTest::SetUp();
        DropRecord();
    }
    void TearDown() override { DropRecord(); }

    // A drawn element as a command leaves it: visible, one point.
    static int16_t drawn(int16_t list, int16_t kind)
    {
        const int16_t n = makeElement(list, kind);
        gDrawNode[n].Points.redim(1);
        gDrawNode[n].PointCount = 1;
        return n;
    }
    // Sets both parts of a selection, the bit on the node and its entry in the chain, as the tests
    // check that both are cleared again.
    static void select(int16_t n)
    {
        gDrawNode[n].Kind = int16_t(gDrawNode[n].Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(n);
    }
    static bool visible(int16_t n) { return IsKindOf(gDrawNode[n], int16_t(gDrawNode[n].Kind & 0x1F)); }
    // Finds hidden nodes as well, since hiding leaves the links alone; false therefore means the
    // node has really left the list.
    static bool onList(int16_t n, int16_t list)
    {
        const auto v = listNodes(list);
        return std::find(v.begin(), v.end(), n) != v.end();
    }
};

// CanUndo answers -1 for yes and 0 for no. The second Undo reverses the first, so the commit finds
// the room visible and keeps both the node and its record.
TEST_F(UndoTest, AddedElementUndoneAndRedoneIsKeptByTheCommit)
{
    const int16_t room = drawn(1, ObjKind::Room);
    const int16_t rec = gDrawNode[room].RecIndex;
    RecordNewAdded(room);
    EXPECT_EQ(CanUndo(), -1);

    Undo();
    EXPECT_EQ(gUndoState, UndoAddedUndone);
    EXPECT_FALSE(IsKindOf(gDrawNode[room], ObjKind::Room));
    Undo();
    EXPECT_EQ(gUndoState, UndoAdded);
    EXPECT_TRUE(IsKindOf(gDrawNode[room], ObjKind::Room));

    CommitUndo();
    EXPECT_EQ(CanUndo(), 0);
    EXPECT_TRUE(onList(room, 1));
    EXPECT_EQ(gRoomRec[rec].Owner, room);
    EXPECT_TRUE(StoreIsConsistent());
}

// After a single Undo the room is hidden when the commit comes, so its node goes to the free chain
// and its room record becomes the head of the free records.
TEST_F(UndoTest, AddedElementUndoneIsFreedByTheCommit)
{
    const int16_t room = drawn(1, ObjKind::Room);
    const int16_t rec = gDrawNode[room].RecIndex;
    RecordNewAdded(room);
    Undo();
    CommitUndo();
    EXPECT_FALSE(onList(room, 1));
    EXPECT_TRUE(IsOnFreeChain(room));
    EXPECT_EQ(gRoomRecFree, rec);
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(UndoTest, DeletionOfTwoListsComesBackUnselectedAndGoesForGood)
{
    const int16_t room = drawn(1, ObjKind::Room);
    const int16_t wall = drawn(7, ObjKind::Kabe);
    const int16_t other = drawn(1, ObjKind::Room);
    select(room);
    select(wall);
    // False starts a new record and true appends to it, so the lists that follow join list 1 in
    // one undo step. Passing false again would discard the room already recorded.
    RecordDeleted(1, false);
    for (int16_t l = 2; l <= 10; ++l)
        RecordDeleted(l, true);
    EXPECT_EQ(gUndoState, UndoDeleted);
    EXPECT_EQ(gUndoCount, 2);
    // Still linked with their records, but no kind test finds them.
    EXPECT_TRUE(onList(room, 1));
    EXPECT_TRUE(onList(wall, 7));
    EXPECT_FALSE(IsKindOf(gDrawNode[room], ObjKind::Room));
    EXPECT_FALSE(IsKindOf(gDrawNode[wall], ObjKind::Kabe));
    EXPECT_EQ(gSelectChain[1].Count, 0);
    EXPECT_EQ(gSelectChain[7].First, -1);

    Undo();
    // Comparing the whole Kind, not just testing it with IsKindOf, proves that the Hidden and
    // Selected bits are both gone.
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    EXPECT_EQ(gDrawNode[wall].Kind, ObjKind::Kabe);
    EXPECT_EQ(gSelectChain[1].Count, 0);
    Undo();
    EXPECT_FALSE(IsKindOf(gDrawNode[room], ObjKind::Room));
    CommitUndo();
    EXPECT_TRUE(IsOnFreeChain(room));
    EXPECT_TRUE(IsOnFreeChain(wall));
    EXPECT_TRUE(onList(other, 1));
    EXPECT_EQ(Drawlinks[1].Count, 1);
    EXPECT_EQ(Drawlinks[7].Count, 0);
    EXPECT_TRUE(StoreIsConsistent());
}

// An empty deletion still replaces the earlier record: the count falls to 0 while CanUndo stays
// -1. The room is no longer recorded, so the Undo does not hide it.
TEST_F(UndoTest, EmptyDeletionRecordCanBeUndoneAndOnlyClearsTheSelection)
{
    const int16_t room = drawn(1, ObjKind::Room);
    RecordNewAdded(room);
    RecordDeleted(2, false);   // nothing selected on list 2
    EXPECT_EQ(CanUndo(), -1);
    EXPECT_EQ(gUndoCount, 0);
    select(room);
    Undo();
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    EXPECT_EQ(gSelectChain[1].Count, 0);
    EXPECT_TRUE(onList(room, 1));
}

TEST_F(UndoTest, UndoWithoutRecordOnlyClearsTheSelection)
{
    const int16_t room = drawn(1, ObjKind::Room);
    select(room);
    // Saving the mark first lets the last check show that an Undo with nothing recorded does not
    // count as a change to the drawing.
    CommonModule::MarkSaved();
    Undo();
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    EXPECT_EQ(gSelectChain[1].First, -1);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(UndoTest, RecordGrowsByThreeAndKeepsItsOrder)
{
    BeginAddRecord();
    std::vector<int16_t> added;
    for (int i = 0; i < 7; ++i) {
        added.push_back(drawn(1, ObjKind::Room));
        RecordAdded(added.back());
    }
    EXPECT_EQ(gUndoCount, 7);
    // Capacity grows in threes, so the seventh node takes it from 6 to 9, two more than are in
    // use.
    EXPECT_EQ(gUndoMax, 9);
    EXPECT_EQ(std::vector<int16_t>(gUndoNodes.begin(), gUndoNodes.begin() + 7), added);
}

// Every step that changes what a file would hold moves the stamps, so the
// save prompt and the backup see it.
TEST_F(UndoTest, DeletionUndoAndRedoCountAsChanges)
{
    const int16_t room = drawn(1, ObjKind::Room);
    select(room);
    // The mark is set anew before every step, so the deletion, its undo and its redo must each
    // register a change of their own.
    CommonModule::MarkSaved();
    RecordDeleted(1, false);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    CommonModule::MarkSaved();
    Undo();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    CommonModule::MarkSaved();
    Undo();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}

// A rebuild (or any other deletion for good) of a recorded node takes it off
// the record: the commit then frees nothing twice.
TEST_F(UndoTest, NodeDeletedForGoodLeavesTheRecord)
{
    const int16_t a = drawn(10, ObjKind::YaneEdge);
    const int16_t b = drawn(10, ObjKind::YaneEdge);
    BeginAddRecord();
    RecordAdded(a);
    RecordAdded(b);
    // Both nodes are hidden now, the phase in which a commit frees whatever is still recorded.
    Undo();
    CommonETCModule::DeleteDrawObject(a);
    EXPECT_EQ(gUndoCount, 1);
    // The freed slot is reused by a new element before the commit.
    const int16_t c = drawn(1, ObjKind::Room);
    // The slot freed last is handed out first, so the new room gets the number of the deleted
    // edge. Had that number stayed on the record, the commit would free the room.
    EXPECT_EQ(c, a);
    CommitUndo();
    EXPECT_TRUE(onList(c, 1));
    EXPECT_TRUE(IsOnFreeChain(b));
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(UndoTest, DrawingResetDropsTheRecordWithoutDeleting)
{
    const int16_t room = drawn(1, ObjKind::Room);
    RecordNewAdded(room);
    // The undone addition is the dangerous phase for a reset: a commit would free the recorded
    // number, which a new element may have taken over by then.
    Undo();
    FileIOModule::InitDrawingData();
    EXPECT_EQ(CanUndo(), 0);
    EXPECT_EQ(gUndoCount, 0);
    const int16_t fresh = drawn(2, ObjKind::Room);
    CommitUndo();
    EXPECT_TRUE(onList(fresh, 2));
    EXPECT_TRUE(StoreIsConsistent());
}

TEST_F(UndoTest, DeletedElementsDoNotReachTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qsz"));
    const int16_t keep = drawn(1, ObjKind::Room);
    const int16_t gone = drawn(1, ObjKind::Room);
    gRoomRec[gDrawNode[keep].RecIndex].RoomName = QStringLiteral("居間");
    gRoomRec[gDrawNode[gone].RecIndex].RoomName = QStringLiteral("和室");
    select(gone);
    RecordDeleted(1, false);
    // Writing returns 0 on success, while the read below returns non-zero. The write also commits
    // the record, so nothing can be undone after it.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    EXPECT_EQ(CanUndo(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    ASSERT_NE(FileIOModule::ReadDrawingFile(path, 0), 0);
    const auto rooms = listNodes(1);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(gDrawNode[rooms[0]].Kind, ObjKind::Room);
    EXPECT_EQ(gRoomRec[gDrawNode[rooms[0]].RecIndex].RoomName, QStringLiteral("居間"));
    EXPECT_TRUE(StoreIsConsistent());
}

// A seeded run of inputs, deletions, undos, commits and rebuild deletions
// against a model of which nodes must be present.
TEST_F(UndoTest, RandomRunKeepsTheStoreAndTheLiveNodes)
{
    // A fixed seed repeats the same run, so the step number in a failure message leads back to the
    // same state.
    std::mt19937 rng(1234);
    std::set<int16_t> live;      // nodes present (not hidden)
    std::set<int16_t> hidden;    // nodes hidden by the record
    // Entries of the two arrays belong together by index: lists[k] receives an element of
    // kinds[k].
    const int16_t lists[] = {1, 2, 4, 7, 10, 11};
    const int16_t kinds[] = {ObjKind::Room, ObjKind::Room, ObjKind::Tategu, ObjKind::Kabe, ObjKind::YaneEdge,
                             ObjKind::Bihin};
    // The set must not be empty, as the range would then be 0 to -1; callers test for that first.
    const auto pick = [&](const std::set<int16_t>& s) {
        auto it = s.begin();
        std::advance(it, std::uniform_int_distribution<int>(0, int(s.size()) - 1)(rng));
        return *it;
    };
    // Mirrors the commit in the model: hidden nodes are freed and forgotten, visible ones stay in
    // live. It runs before a new record is begun, so hidden never holds nodes of an older one.
    const auto commit = [&] {
        CommitUndo();
        hidden.clear();
    };
    for (int step = 0; step < 3000; ++step) {
        // Of ten values, 0 to 2 add one element, 3 adds three, 4 deletes, 5 and 6 undo, 7 commits,
        // 8 and 9 delete for good. With no live node, 4 falls through to the undo branch and 8 and
        // 9 do nothing.
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        if (op <= 2) {
            commit();
            const int k = std::uniform_int_distribution<int>(0, 5)(rng);
            const int16_t n = drawn(lists[k], kinds[k]);
            ASSERT_NE(n, -1);
            RecordNewAdded(n);
            live.insert(n);
        } else if (op == 3) {
            commit();
            BeginAddRecord();
            for (int i = 0; i < 3; ++i) {
                const int k = std::uniform_int_distribution<int>(0, 5)(rng);
                const int16_t n = drawn(lists[k], kinds[k]);
                RecordAdded(n);
                live.insert(n);
            }
        } else if (op == 4 && !live.empty()) {
            commit();
            // Three picks may hit the same node, so the set holds one to three nodes and none is
            // selected twice.
            std::set<int16_t> del;
            for (int i = 0; i < 3; ++i)
                del.insert(pick(live));
            for (int16_t n : del)
                select(n);
            bool first = true;
            for (int16_t l : {1, 2, 4, 7, 10, 11}) {
                RecordDeleted(l, !first);
                first = false;
            }
            for (int16_t n : del) {
                live.erase(n);
                hidden.insert(n);
            }
        } else if (op <= 6) {
            // The phase has to be read before Undo changes it, as it decides which way the nodes
            // move. A deletion once undone must hide again through the UndoAdded branch, the only
            // one in the model that hides.
            const int16_t before = gUndoState;
            Undo();
            // Only the first gUndoCount entries count; the array may be longer because it grows
            // ahead of use.
            std::set<int16_t> rec(gUndoNodes.begin(), gUndoNodes.begin() + gUndoCount);
            if (before == UndoAdded) {
                for (int16_t n : rec) {
                    live.erase(n);
                    hidden.insert(n);
                }
            } else if (before == UndoAddedUndone || before == UndoDeleted) {
                for (int16_t n : rec) {
                    hidden.erase(n);
                    live.insert(n);
                }
            }
        } else if (op == 7) {
            commit();
        } else if (!live.empty()) {
            // A rebuild deletes an element for good, recorded or not.
            const int16_t n = pick(live);
            // The chain is cleared while the node still names its list, so no selection entry can
            // point to the slot after it is freed.
            CommonModule::ClearSelectionChain(gDrawNode[n].List);
            CommonETCModule::DeleteDrawObject(n);
            live.erase(n);
        }
        ASSERT_TRUE(StoreIsConsistent()) << "step " << step;
        std::set<int16_t> seenLive, seenHidden;
        // Starts at 1 because list 0 is the free chain, whose nodes are neither live nor hidden.
        for (int16_t l = 1; l < kDrawListCount; ++l)
            for (int16_t n : listNodes(l))
                (gDrawNode[n].Kind & KindFlag::Hidden ? seenHidden : seenLive).insert(n);
        ASSERT_EQ(seenLive, live) << "step " << step;
        ASSERT_EQ(seenHidden, hidden) << "step " << step;
    }
}

} // namespace
