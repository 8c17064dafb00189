/*
 * Checks the node table that holds the drawing's elements, with its lists, free chain and change
 * stamps. Nodes are linked at the head of lists 1 to 15 and go back to list 0 when deleted, from
 * where the next link takes them before a new slot is used. The tests cover this cycle, the growth
 * and upper limit of the table, and the release of a node's record and catalogue use. Others
 * damage links on purpose and expect the walks to end and the debug check to name the damage.
 */
#include <vector>

#include "model_fixture.h"
#include "plan/geometry/layer_codes.h"
#include "platform/sys/uihooks.h"

using Ids = std::vector<int16_t>;

class ObjectStoreTest : public ModelTest {};

TEST_F(ObjectStoreTest, EmptyStoreAfterReset)
{
    // The value is an upper bound, so an empty store already has 101 slots, 0 to 100.
    EXPECT_EQ(gDrawNodeMax, 100);
    EXPECT_EQ(gDrawNode.ubound(), 100);
    EXPECT_EQ(gNodeLayer.ubound(), 100);
    ASSERT_EQ(Drawlinks.ubound(), 15);
    for (int l = 0; l <= 15; ++l) {
        // An empty list is First -1 with Count 0; this holds for the free chain in list 0 as well.
        EXPECT_EQ(Drawlinks[l], (DrawLink{-1, 0})) << l;
        EXPECT_EQ(gSelectChain[l], (DrawLink{-1, 0})) << l;
    }
}

TEST_F(ObjectStoreTest, LinksGoToTheHeadAndFreedSlotsComeBackNewestFirst)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(CommonETCModule::AddDrawLink(1), i);
    // In list 0 Count means the slots handed out so far, used or freed, and not the length of the
    // free chain.
    EXPECT_EQ(Drawlinks[0].Count, 12);
    EXPECT_EQ(Drawlinks[1].Count, 12);
    EXPECT_EQ(listNodes(1).front(), 11);

    // The free chain is now 9, 5. The next two links take these in that order, and the third finds
    // it empty and opens slot 12.
    CommonETCModule::DeleteDrawObject(5);
    CommonETCModule::DeleteDrawObject(9);
    EXPECT_EQ(Drawlinks[1].Count, 10);
    EXPECT_EQ(CommonETCModule::AddDrawLink(2), 9);
    EXPECT_EQ(CommonETCModule::AddDrawLink(2), 5);
    EXPECT_EQ(CommonETCModule::AddDrawLink(2), 12);
    EXPECT_EQ(Drawlinks[0].Count, 13) << "the free chain reuses slots without changing the count";
    // The newest link stands first: 9, 5 and 12 were added in this order and read back reversed.
    EXPECT_EQ(listNodes(2), (Ids{12, 5, 9}));
}

TEST_F(ObjectStoreTest, NewNodeDefaultsAndHiddenUntilItsKindIsWritten)
{
    // The current layer is copied to the node while linking, so it can be set back at once without
    // changing the result.
    gCurLayer = 44;
    const int16_t n = CommonETCModule::AddDrawLink(3);
    gCurLayer = 0;
    const DrawNode& d = gDrawNode[n];
    EXPECT_EQ(d.List, 3);
    EXPECT_EQ(d.Kind, 0x40);
    EXPECT_EQ(d.GroupHead, -1);
    EXPECT_EQ(d.GroupNext, -1);
    EXPECT_EQ(d.Generated, 0);
    EXPECT_EQ(d.RecIndex, -1);
    EXPECT_EQ(d.Prev, -1);
    EXPECT_EQ(d.Next, -1);
    EXPECT_EQ(gNodeLayer[n], 44);
    // The initial 0x40 matches none of the kinds, so a walk that looks for a kind passes the node
    // over until its caller writes Kind.
    for (int16_t k = 0; k <= 31; ++k)
        EXPECT_FALSE(IsKindOf(d, k)) << k;
}

// Growth comes when the index handed out reaches the bound: slot 100 exists already, but taking it
// raises the bound to 200.
TEST_F(ObjectStoreTest, TableGrowsByHundredKeepingContents)
{
    for (int i = 0; i < 100; ++i) {
        const int16_t n = CommonETCModule::AddDrawLink(7);
        gDrawNode[n].Code = int16_t(i + 1000);
        gDrawNode[n].Kind = ObjKind::Kabe;
    }
    EXPECT_EQ(gDrawNodeMax, 100);
    EXPECT_EQ(CommonETCModule::AddDrawLink(7), 100);   // the 101st node
    EXPECT_EQ(gDrawNodeMax, 200);
    EXPECT_EQ(gDrawNode.ubound(), 200);
    EXPECT_EQ(gNodeLayer.ubound(), 200);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(gDrawNode[i].Code, i + 1000);
}

// Nodes 0 to 30000 can be used, 30001 in all. Taking slot 30000 still enlarges the table to 30100,
// so the limit is a rule of the linking and not the end of the array.
TEST_F(ObjectStoreTest, TableStopsAtNode30000)
{
    int16_t last = -1;
    // The remainder spreads the nodes over lists 1 to 15 and leaves out list 0.
    for (int i = 0; i <= 30000; ++i)
        last = CommonETCModule::AddDrawLink(1 + i % 15);
    EXPECT_EQ(last, 30000);
    EXPECT_EQ(gDrawNodeMax, 30100);
    // A refused link must not count as a change to the drawing, so the stamp is compared across
    // it.
    const int32_t stamp = gChangeStamp[6];
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), -1) << "slots above the count exist but are not handed out";
    EXPECT_EQ(gChangeStamp[6], stamp);
    CommonETCModule::DeleteDrawObject(123);
    EXPECT_EQ(CommonETCModule::AddDrawLink(1), 123) << "the free chain still serves";
}

TEST_F(ObjectStoreTest, UnlinkKeepsTheListConsistent)
{
    // Deleting the only node must reset First as well as Count.
    const int16_t only = CommonETCModule::AddDrawLink(4);
    CommonETCModule::DeleteDrawObject(only);
    EXPECT_EQ(Drawlinks[4], (DrawLink{-1, 0}));

    const int16_t a = CommonETCModule::AddDrawLink(5);
    const int16_t b = CommonETCModule::AddDrawLink(5);
    const int16_t c = CommonETCModule::AddDrawLink(5);   // list: c b a
    // Taking away the head has to move First to b and clear b's link back.
    CommonETCModule::DeleteDrawObject(c);
    EXPECT_EQ(Drawlinks[5].First, b);
    EXPECT_EQ(gDrawNode[b].Prev, -1);
    // The new node reuses the slot of c, so links left over from c would show in the next checks.
    const int16_t d = CommonETCModule::AddDrawLink(5);   // list: d b a
    // In the middle both neighbours change: d gets a as its next and a gets d as its previous.
    CommonETCModule::DeleteDrawObject(b);
    EXPECT_EQ(listNodes(5), (Ids{d, a}));
    EXPECT_EQ(gDrawNode[a].Prev, d);
    // At the end d must lose its Next, or the list would run on into a freed slot.
    CommonETCModule::DeleteDrawObject(a);
    EXPECT_EQ(listNodes(5), (Ids{d}));
    EXPECT_EQ(gDrawNode[d].Next, -1);
    EXPECT_EQ(Drawlinks[5].Count, 1);
}

TEST_F(ObjectStoreTest, DeletingAGeneratedNodeLeavesTheNodeStamp)
{
    const int16_t g = makeElement(7, ObjKind::Gaisyu);
    gDrawNode[g].Generated = -1;
    const int16_t w = makeElement(7, ObjKind::Kabe);
    // The stamp is read after both nodes are made, since only the deletions are to be compared.
    const int32_t nodes = gChangeStamp[6];
    CommonETCModule::DeleteDrawObject(g);
    EXPECT_EQ(gChangeStamp[6], nodes);
    CommonETCModule::DeleteDrawObject(w);
    EXPECT_NE(gChangeStamp[6], nodes);
}

TEST_F(ObjectStoreTest, MinusOneAndBadIndexesAreIgnored)
{
    const int16_t n = CommonETCModule::AddDrawLink(1);
    const DrawLink before = Drawlinks[1];
    // Neither an index of -1 nor one past the table may touch a list or put anything on the free
    // chain.
    CommonETCModule::DeleteDrawObject(-1);
    CommonETCModule::DeleteDrawObject(30000);
    EXPECT_EQ(Drawlinks[1], before);
    EXPECT_EQ(Drawlinks[0].First, -1);
    EXPECT_EQ(CommonETCModule::AddDrawLink(0), -1) << "list 0 is the free chain";
    EXPECT_EQ(CommonETCModule::AddDrawLink(16), -1);
    EXPECT_EQ(CommonETCModule::AddDrawLink(-1), -1);
    // The three refused links took no slot: only node 0 was ever handed out.
    EXPECT_EQ(Drawlinks[0].Count, 1);
    EXPECT_EQ(n, 0);
}

// The node's Code finds the catalogue entry. Both start with a use count of 3: the one of category
// 1 falls to 2, the one of category 1004 stays.
TEST_F(ObjectStoreTest, FixtureDeletionReleasesOneCatalogueUseUnlessItsCategoryIs1004)
{
    gBihinDef.redim(1);
    gBihinDef[0] = BihinDef{300, QStringLiteral("机"), {}, 0, 700, 1, 3};
    gBihinDef[1] = BihinDef{301, QStringLiteral(":b301"), {}, 0, 0, 1004, 3};
    const int16_t a = makeElement(1, ObjKind::Bihin, 300);
    const int16_t b = makeElement(1, ObjKind::Bihin, 301);
    CommonETCModule::DeleteDrawObject(a);
    CommonETCModule::DeleteDrawObject(b);
    EXPECT_EQ(gBihinDef[0].UseCount, 2);
    EXPECT_EQ(gBihinDef[1].UseCount, 3);
}

TEST_F(ObjectStoreTest, DeletionReleasesTheRecordEvenOfAHiddenNode)
{
    const int16_t n = makeElement(1, ObjKind::Room);
    const int16_t r = gDrawNode[n].RecIndex;
    // The flag changes the raw value of Kind, so deletion has to tell the kind apart from its
    // flags to find the right record table.
    gDrawNode[n].Kind |= KindFlag::Hidden;
    CommonETCModule::DeleteDrawObject(n);
    // The released record heads the free list of its table and no longer names an owner.
    EXPECT_EQ(gRoomRec.Free, r);
    EXPECT_EQ(gRoomRec[r].Owner, -1);
}

TEST_F(ObjectStoreTest, WalksStopOnCyclesAndBadLinks)
{
    const int16_t a = makeElement(1, ObjKind::Room);
    const int16_t b = makeElement(1, ObjKind::Room);
    // The list runs b, a, as the newer node is first; the link from a back to b closes the circle.
    gDrawNode[a].Next = b;   // b -> a -> b -> ...
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    EXPECT_LE(gSelectChain[1].Count, int16_t(gDrawNode.size()));
    // The chain and the marks are emptied so that the next selection does not start from the
    // circular one.
    CommonModule::ClearSelectionChain(1);
    CommonModule::ClearMarkBits(1);

    gDrawNode[a].Next = 9999;   // beyond the table
    CommonETCModule::SelectObjectsOfKind(1, ObjKind::Room);
    // Both nodes before the bad link are selected. The list is walked b, a and each is put at the
    // head of the chain, which leaves a first.
    EXPECT_EQ(chainNodes(1), (Ids{a, b}));

    // A free-chain head that points outside the table is dropped.
    Drawlinks[0].First = 5000;
    // Slots 0 and 1 are in use, so dropping the bad chain leads to the next unused slot, 2.
    const int16_t n = CommonETCModule::AddDrawLink(2);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Drawlinks[0].First, -1);
}

TEST_F(ObjectStoreTest, ManyLinksAndDeletesKeepEveryInvariant)
{
    // Link nodes of every kind into their lists, delete a scattered half,
    // relink, and check the lists against their counts and the free chain.
    const std::pair<int16_t, int16_t> kinds[] = {
        {1, ObjKind::Room}, {4, ObjKind::Tategu}, {7, ObjKind::Kabe}, {10, ObjKind::YanePlane},
        {11, ObjKind::Bihin}, {12, ObjKind::Douma}, {10, ObjKind::Noki}, {10, ObjKind::YaneLine},
        {12, ObjKind::Entotu}, {12, ObjKind::RoofWind}, {2, ObjKind::Kaidan}, {11, ObjKind::Buhin},
        {11, ObjKind::Site}, {3, ObjKind::Sunpou}, {14, ObjKind::Kiso}, {13, ObjKind::YaneJoin}};
    // Twenty rounds of 16 kinds make 320 nodes, which also takes the table past its first bound.
    // Every third one is deleted, 107 in all, and 16 are relinked into freed slots: 229 live and
    // 91 free again make 320.
    std::vector<int16_t> nodes;
    for (int round = 0; round < 20; ++round)
        for (auto [list, kind] : kinds)
            nodes.push_back(makeElement(list, kind));
    for (std::size_t i = 0; i < nodes.size(); i += 3)
        CommonETCModule::DeleteDrawObject(nodes[i]);
    for (auto [list, kind] : kinds)
        makeElement(list, kind);

    // Counts how often each slot is reached. Anything but 1 means a node that is lost, or one that
    // is in two lists or both live and free.
    std::vector<int> seen(gDrawNode.size(), 0);
    int live = 0;
    for (int16_t l = 1; l <= 15; ++l) {
        const auto ids = listNodes(l);
        EXPECT_EQ(int(ids.size()), Drawlinks[l].Count) << l;
        // Following Prev along with the walk proves the backward links too, beginning with -1 at
        // the head.
        int16_t prev = -1;
        for (int16_t id : ids) {
            EXPECT_EQ(gDrawNode[id].Prev, prev);
            EXPECT_EQ(gDrawNode[id].List, l);
            ++seen[std::size_t(id)];
            prev = id;
        }
        live += int(ids.size());
    }
    int freeCount = 0;
    // Free nodes are chained through the same Next field as live ones.
    for (int32_t n = Drawlinks[0].First; n != -1; n = gDrawNode[n].Next) {
        ++seen[std::size_t(n)];
        ++freeCount;
    }
    EXPECT_EQ(live + freeCount, Drawlinks[0].Count);
    for (int i = 0; i < Drawlinks[0].Count; ++i)
        EXPECT_EQ(seen[std::size_t(i)], 1) << "node " << i;
    // Every live node's record names it as its owner.
    for (int16_t id : listNodes(1))
        EXPECT_EQ(gRoomRec[gDrawNode[id].RecIndex].Owner, id);
}

TEST_F(ObjectStoreTest, DebugCheckReportsBrokenListsAndFreeLists)
{
    // The recorder takes the place of the message boxes, so their texts can be compared in order.
    auto recorder = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scope(recorder);
    gDebug = -1;
    const int16_t a = makeElement(1, ObjKind::Room);
    makeElement(4, ObjKind::Tategu);
    EXPECT_TRUE(recorder->msgBoxPrompts().isEmpty()) << "a sound store reports nothing";

    // Each fault is put back before the next is made, so each check adds just one message.
    ++Drawlinks[1].Count;
    FileIOModule::CheckDrawLinks();
    --Drawlinks[1].Count;
    // Owner is set to -1 as in a released record, but the room's node still points to it; that
    // link is what the check finds.
    gRoomRec.Free = gDrawNode[a].RecIndex;   // the live room's record on the free list
    gRoomRec[gDrawNode[a].RecIndex].Owner = -1;
    FileIOModule::CheckDrawLinks();
    gRoomRec.Free = -1;
    // Index 40 lies outside the fitting table, so the report names the index instead of reading
    // the record.
    gTateguRec.Free = 40;
    FileIOModule::CheckDrawLinks();
    gTateguRec.Free = -1;
    gDebug = 0;
    EXPECT_EQ(recorder->msgBoxPrompts(),
              (QStringList{QStringLiteral("Count missmatch Drawlinks(1)"), QStringLiteral("Alive link in gRoomRecFree:0"),
                           QStringLiteral("Out of array in gTateguRecFree:40")}));
}

TEST_F(ObjectStoreTest, GroupRingWalksEndAtTheHeadAndSurviveDamage)
{
    const int16_t a = makeElement(1, ObjKind::Kaidan);
    const int16_t b = makeElement(1, ObjKind::Kaidan);
    const int16_t c = makeElement(1, ObjKind::Kaidan);
    gDrawNode[a].GroupNext = b;
    gDrawNode[b].GroupNext = c;
    gDrawNode[c].GroupNext = a;
    Ids seen;
    // The head is visited first, and the walk ends when a link leads back to it.
    ForEachGroupMember(a, [&](int16_t n) { seen.push_back(n); });
    EXPECT_EQ(seen, (Ids{a, b, c}));

    // A ring left open at -1 ends there and still gives all three members.
    gDrawNode[c].GroupNext = -1;
    seen.clear();
    ForEachGroupMember(a, [&](int16_t n) { seen.push_back(n); });
    EXPECT_EQ(seen, (Ids{a, b, c}));

    gDrawNode[c].GroupNext = b;   // a ring that never comes back to a
    seen.clear();
    ForEachGroupMember(a, [&](int16_t n) { seen.push_back(n); });
    // The walk goes a, b, c, b, c and so on; only the limit by table size ends it.
    EXPECT_LE(seen.size(), gDrawNode.size());
    gDrawNode[b].GroupNext = 12345;
    seen.clear();
    ForEachGroupMember(a, [&](int16_t n) { seen.push_back(n); });
    // The link out of the table is not followed, so b is the last member seen.
    EXPECT_EQ(seen, (Ids{a, b}));
    seen.clear();
    // Without a head the callback is not called at all.
    ForEachGroupMember(-1, [&](int16_t n) { seen.push_back(n); });
    EXPECT_TRUE(seen.empty());
}
