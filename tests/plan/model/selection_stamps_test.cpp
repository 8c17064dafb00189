/*
 * Checks the selection chains, the removal of selected or marked nodes, and the change stamps that
 * tell whether a drawing was modified. Lists and chains both take new entries at the head, so the
 * expected orders follow from the order of creation and selection. Removal has to keep the list,
 * its selection chain, the Prev links and the free chains in step. The stamp tests compare live
 * counters with the copies made by saving, backing up or resetting, since modified means only that
 * the two differ.
 */
#include <vector>

#include "model_fixture.h"
#include "print/printer_module.h"

using Ids = std::vector<int16_t>;

class SelectionTest : public ModelTest {};

TEST_F(SelectionTest, BatchSelectionsPutMatchingNodesOnTheChainNewestLast)
{
    const int16_t a = makeElement(7, ObjKind::Kabe, 1);
    const int16_t b = makeElement(7, ObjKind::Gaisyu, 1);
    const int16_t c = makeElement(7, ObjKind::Kabe, 2);
    const int16_t d = makeElement(7, ObjKind::Kabe, 2);
    // -1 is the true value of these flags.
    gDrawNode[c].Generated = -1;
    gDrawNode[d].Generated = -1;
    // Matches by kind, code and Generated, but the Hidden bit changes its Kind value. The
    // selections that compare the kind therefore pass it over, and only the one that looks at
    // Generated alone finds it.
    const int16_t hidden = makeElement(7, ObjKind::Kabe, 2);
    gDrawNode[hidden].Kind |= KindFlag::Hidden;
    gDrawNode[hidden].Generated = -1;
    // The list runs hidden, d, c, b, a; each hit goes to the chain's head.
    struct Case {
        const char* name;
        void (*select)();
        Ids chain;
    };
    // Visiting d, c, a and putting each at the head gives a, c, d. The last case is empty because
    // a and b have code 1 but are not generated.
    const Case cases[] = {
        {"kind", [] { CommonETCModule::SelectObjectsOfKind(7, ObjKind::Kabe); }, {a, c, d}},
        {"kind and code", [] { CommonETCModule::SelectObjectsOfKindAndCode(7, ObjKind::Kabe, 2); }, {c, d}},
        {"generated", [] { CommonETCModule::SelectFlaggedObjects(7); }, {c, d, hidden}},
        {"generated kind", [] { CommonETCModule::SelectFlaggedObjectsOfKind(7, ObjKind::Kabe); }, {c, d}},
        {"generated kind code", [] { CommonETCModule::SelectFlaggedObjectsOfKindAndCode(7, ObjKind::Kabe, 1); }, {}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Batch selection adds to what is already on the chain, so each case has to start from an
        // empty one.
        CommonModule::ClearSelectionChain(7);
        cs.select();
        EXPECT_EQ(chainNodes(7), cs.chain);
        EXPECT_EQ(gSelectChain[7].Count, int16_t(cs.chain.size()));
        for (int16_t n : cs.chain)
            EXPECT_FALSE(gDrawNode[n].Kind & KindFlag::Selected) << "batch selection sets no bit";
    }
    (void)b;
}

TEST_F(SelectionTest, DeleteSelectedOfKindKeepsTheOthersInOrder)
{
    const int16_t a = makeElement(7, ObjKind::Kabe);
    const int16_t b = makeElement(7, ObjKind::Room);
    const int16_t c = makeElement(7, ObjKind::Kabe);
    // Chain A, B, C: added in reverse order.
    CommonETCModule::AddToSelection(c);
    CommonETCModule::AddToSelection(b);
    CommonETCModule::AddToSelection(a);
    ASSERT_EQ(chainNodes(7), (Ids{a, b, c}));
    CommonETCModule::DeleteSelectedObjectsOfKind(7, ObjKind::Kabe);
    EXPECT_EQ(chainNodes(7), (Ids{b}));
    EXPECT_EQ(gSelectChain[7].Count, 1);
    EXPECT_EQ(listNodes(7), (Ids{b}));
}

TEST_F(SelectionTest, DeleteSelectedDeletesANodeSelectedTwiceOnce)
{
    const int16_t a = makeElement(1, ObjKind::Room);
    const int16_t b = makeElement(1, ObjKind::Room);
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    // The second call does not notice that the rooms are already chained, so two rooms make four
    // links: a, b, a, b.
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    EXPECT_EQ(gSelectChain[1].Count, 4);
    // A node freed twice would be handed out twice later, and two elements would share one slot.
    CommonETCModule::DeleteSelectedObjects(1);
    EXPECT_EQ(gSelectChain[1], (DrawLink{-1, 0}));
    EXPECT_EQ(Drawlinks[1], (DrawLink{-1, 0}));
    // Each slot is on the free chain once: a went first, so the next links
    // give b, a, then a fresh slot.
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), b);
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), a);
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), 2);
}

TEST_F(SelectionTest, ClearSelectionChainClearsBitsOnlyWhenItCounts)
{
    const int16_t a = makeElement(1, ObjKind::Room);
    gDrawNode[a].Kind |= KindFlag::Selected;
    // The head names a node but the count is 0. Clearing goes by the count, so the Selected bit
    // stays while the head is still reset.
    gSelectChain[1] = {a, 0};
    CommonModule::ClearSelectionChain(1);
    EXPECT_TRUE(gDrawNode[a].Kind & KindFlag::Selected);
    EXPECT_EQ(gSelectChain[1], (DrawLink{-1, 0}));
    // AddToSelection keeps bit and count together, so this time clearing reaches the node.
    CommonETCModule::AddToSelection(a);
    CommonModule::ClearSelectionChain(1);
    EXPECT_FALSE(gDrawNode[a].Kind & KindFlag::Selected);
}

TEST_F(SelectionTest, MarkBitsAndRemovingMarkedNodes)
{
    std::vector<int16_t> all;
    for (int i = 0; i < 5; ++i)
        all.push_back(makeElement(4, ObjKind::Tategu));
    // Only Mark2 means removal; the node with Mark1 has to survive.
    gDrawNode[all[1]].Kind |= KindFlag::Mark1;
    gDrawNode[all[2]].Kind |= KindFlag::Mark2;
    gDrawNode[all[4]].Kind |= KindFlag::Mark2;
    CommonETCModule::AddToSelection(all[3]);
    CommonModule::RemoveMarkedObjects(4);
    // The list ran 4, 3, 2, 1, 0 by index in all; without 4 and 2 it is 3, 1, 0.
    EXPECT_EQ(listNodes(4), (Ids{all[3], all[1], all[0]}));
    EXPECT_EQ(Drawlinks[4].Count, 3);
    // The whole selection goes, although the selected node itself was not removed.
    EXPECT_EQ(gSelectChain[4], (DrawLink{-1, 0}));
    // The old head was removed, so its successor becomes the head and has no predecessor; the next
    // node's Prev must skip the removed one.
    EXPECT_EQ(gDrawNode[all[3]].Prev, -1);
    EXPECT_EQ(gDrawNode[all[1]].Prev, all[3]);
    CommonModule::ClearMarkBits(4);
    EXPECT_EQ(gDrawNode[all[1]].Kind, ObjKind::Tategu);

    for (int16_t n : listNodes(4))
        gDrawNode[n].Kind |= KindFlag::Mark2;
    CommonModule::RemoveMarkedObjects(4);
    EXPECT_EQ(Drawlinks[4], (DrawLink{-1, 0}));
    // The nodes are removed from head to tail, so the record of the oldest one is freed last and
    // heads the free chain.
    EXPECT_EQ(gTateguRec.Free, gDrawNode[all[0]].RecIndex);
}

class ChangeStampTest : public ModelTest {};

TEST_F(ChangeStampTest, BumpWrapsBelow2To30AndSkipsZero)
{
    // One more would be 2^30, which wraps to 0; 0 is skipped, so the stamp becomes 1.
    gChangeStamp[17] = 0x3FFFFFFF;
    CommonModule::BumpChangeStamp(17);
    EXPECT_EQ(gChangeStamp[17], 1);
    gChangeStamp[17] = 0x3FFFFFFE;
    CommonModule::BumpChangeStamp(17);
    EXPECT_EQ(gChangeStamp[17], 0x3FFFFFFF);
    gChangeStamp[17] = INT32_MAX;   // as a damaged file could hold it
    CommonModule::BumpChangeStamp(17);
    EXPECT_EQ(gChangeStamp[17], 1);
    // -5 + 1 is -4, or 0xFFFFFFFC, and its low 30 bits are 0x3FFFFFFC. A negative stamp thus comes
    // back into the range.
    gChangeStamp[17] = -5;
    CommonModule::BumpChangeStamp(17);
    EXPECT_EQ(gChangeStamp[17], 0x3FFFFFFC);
}

TEST_F(ChangeStampTest, StampsForListsBumpTheirTableAndTheNodeStamp)
{
    // Pairs of list and table tag, with -1 for a list that has no table of its own. Tag 6 is the
    // node stamp and moves for each list.
    const std::pair<int16_t, int16_t> cases[] = {{1, 2}, {3, 2}, {4, 35}, {6, 35}, {7, 73}, {9, 73},
                                                 {10, 3}, {11, 29}, {0, -1}, {12, -1}, {13, -1}, {14, -1}, {15, -1}};
    for (auto [list, tag] : cases) {
        SCOPED_TRACE(list);
        const vb::Array<int32_t> before = gChangeStamp;
        CommonModule::BumpStampsForList(list);
        // Goes through the whole range of tags, so a bump too many fails as well as a missing one.
        for (int t = 0; t <= 82; ++t) {
            const bool expected = t == 6 || t == tag;
            EXPECT_EQ(gChangeStamp[t] != before[t], expected) << "tag " << t;
        }
    }
}

TEST_F(ChangeStampTest, ModifiedAndBackupStateFollowTheCopies)
{
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    makeElement(1, ObjKind::Room);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), -1);
    // Saving and backing up keep separate copies; a save leaves the backup state modified.
    CommonModule::MarkSaved();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), -1);
    CommonModule::MarkBackedUp();
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);
    CommonModule::BumpChangeStamp(82);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}

TEST_F(ChangeStampTest, ResetCopiesTheStampsReachedBeforeZeroingThem)
{
    for (int i = 0; i < 3; ++i)
        CommonModule::BumpChangeStamp(13);
    // The copy takes 3 and the live stamp goes to 0. The test is for inequality, not for greater,
    // so the third bump afterwards makes both 3 and the change disappears.
    CommonModule::ResetChangeStamps();
    EXPECT_EQ(gChangeStamp[13], 0);
    EXPECT_EQ(gChangeStampSaved[13], 3);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1) << "a read that bumped a stamp reads as modified";
    CommonModule::BumpChangeStamp(13);
    CommonModule::BumpChangeStamp(13);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    CommonModule::BumpChangeStamp(13);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0) << "exactly k further bumps match the copy again";

    // The first reset still copies the 3 reached above; the second copies zeros, and only then do
    // copy and stamp agree.
    CommonModule::ResetChangeStamps();
    CommonModule::ResetChangeStamps();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0) << "a reset that bumped nothing reads as saved";
}

TEST_F(ChangeStampTest, ModelRebuildCopiesAreSetBackByTheReset)
{
    gModelStamps.fill(0);
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), 0);
    // No element is made here: the reset alone must make the next check report a change.
    FileIOModule::InitDrawingData();
    EXPECT_EQ(PrinterModule::CheckModelChanged(0), -1);
}
