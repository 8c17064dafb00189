// Face marks: the key hash and its rings, the table's life cycle, applying
// and storing marks, the face edit list and the marks' file forms.
#include "store_fixture.h"

#include <cstdlib>
#include <random>
#include <vector>

#include "model3d/store/td_class.h"
#include "platform/io/binstream.h"
#include "platform/vb/error.h"
#include "program/change_stamps.h"

namespace {

// A live mark with this key, linked as a build links it.
int32_t addMark(int16_t owner, int16_t type, int16_t serial)
{
    // LinkMark gets only the record number and its bucket, so the three key fields have to be in
    // the record before the call. The record has no face and no state bits yet; tests that need
    // them set them afterwards.
    const int32_t m = TDMarkModule::AllocMark();
    FaceMarkRec& r = gFaceMarks[m];
    r.inUse = -1;
    r.owner = owner;
    r.markType = type;
    r.serial = serial;
    TDMarkModule::LinkMark(m, TDMarkModule::MarkHash(owner, type, serial));
    return m;
}

// Lists a bucket's records from the head along Next. The ring is circular, so the walk ends on
// coming back to the head, and a head of -1 gives an empty list. The limit of 100 keeps a wrongly
// linked ring from looping forever.
std::vector<int32_t> ringOf(int16_t bucket)
{
    std::vector<int32_t> ring;
    const int32_t head = gFaceMarkHash[std::size_t(bucket)];
    for (int32_t r = head; r != -1 && ring.size() < 100;) {
        ring.push_back(r);
        r = gFaceMarkLinks[r].Next;
        if (r == head)
            break;
    }
    return ring;
}

// The ring walk the Part describes, to check the index against.
int32_t walkLookup(int16_t owner, int16_t type, int16_t serial)
{
    // Only the ring of the key's bucket is walked, and the first match from the head is returned.
    // LinkMark puts new records at the head, so among equal keys this is the one linked last, and
    // LookupMark has to agree.
    const int32_t head = gFaceMarkHash[std::size_t(TDMarkModule::MarkHash(owner, type, serial))];
    int32_t r = head;
    // The counter bounds the walk by the number of records, so a ring that does not lead back to
    // its head ends as not found instead of hanging the test.
    for (int32_t n = 0; r != -1 && n <= gFaceMarkCount; ++n) {
        const FaceMarkRec& m = gFaceMarks[r];
        if (m.owner == owner && m.markType == type && m.serial == serial)
            return r;
        r = gFaceMarkLinks[r].Next;
        if (r == head)
            return -1;
    }
    return -1;
}

} // namespace

// Starts each test with an empty mark table and reset change stamps, and builds small faces with
// known corners. The faces carry no mark until a test applies one.
class FaceMarks : public StoreTest {
protected:
    // The mark table and the stamps are globals, so what an earlier test left would shift record
    // numbers and hide a missing stamp. The base fixture is set up first and, in TearDown, taken
    // down last.
    void SetUp() override
    {
        StoreTest::SetUp();
        TDMarkModule::ClearMarks();
        CommonModule::ResetChangeStamps();
    }
    void TearDown() override
    {
        TDMarkModule::ClearMarks();
        StoreTest::TearDown();
    }
    // A picture of w x h texels listed in the table.
    int16_t map(int16_t w, int16_t h)
    {
        // The running count goes into the name, so two maps of one test, such as brick and stone,
        // are entries of their own and not the same file listed twice.
        const int16_t t = TDModule::RegisterTextureMap(QStringLiteral("m%1.bmp").arg(gTDTextureMapCount), QString(), -1);
        gTDTextureMap[t].width = w;
        gTDTextureMap[t].height = h;
        gTDTextureMap[t].loaded = -1;
        gTDTextureMap[t].sizeKnown = 0;   // the scales stay as set
        return t;
    }
    // A wall face at y = wallY, x from x0 to x0 + width, height 0 to h, facing -y.
    int32_t wall(int32_t x0, int32_t width, int32_t h, int16_t texture, int32_t wallY = 0)
    {
        // The argument is the highest index, not the size: indexes 0 to 3 give the four corners.
        vb::Array<TDVertex> p(3);
        // Each corner is X, height, Y. They run around the face from the lower left: along the
        // bottom, up, and back along the top.
        p[0] = {x0, 0, wallY};
        p[1] = {x0 + width, 0, wallY};
        p[2] = {x0 + width, h, wallY};
        p[3] = {x0, h, wallY};
        return TDModule::AddQuadFace(p, 0, 1, 2, 3, texture, 0);
    }
    int32_t floorFace(int32_t x0, int32_t y0, int32_t size, int16_t texture)
    {
        // All four corners have height 0 and the square spreads over X and Y, so the face is
        // horizontal.
        vb::Array<TDVertex> p(3);
        p[0] = {x0, 0, y0};
        p[1] = {x0 + size, 0, y0};
        p[2] = {x0 + size, 0, y0 + size};
        p[3] = {x0, 0, y0 + size};
        return TDModule::AddQuadFace(p, 0, 1, 2, 3, texture, 0);
    }
};

TEST_F(FaceMarks, KeyHashKeepsSixteenBitArithmetic)
{
    struct Case {
        int16_t owner, type, serial, bucket;
    };
    // The owner counts seven times and the type three times in 16 bits. Owner 4681 gives 32767,
    // which still fits, and 32767 % 1021 is 95. Owner 5000 gives 35000 and type 10923 gives 32769;
    // neither fits, and both end in bucket 0. Owner -1 gives -7, which lands in bucket 7 and not
    // at a negative index.
    for (const Case& c : {Case{100, 27, 5, 776}, Case{5000, 0, 1, 0}, Case{-1, 0, 0, 7}, Case{4681, 0, 0, 32767 % 1021},
                          Case{0, 10923, 0, 0}})
        EXPECT_EQ(TDMarkModule::MarkHash(c.owner, c.type, c.serial), c.bucket) << c.owner << "," << c.type;
}

TEST_F(FaceMarks, RingsListTheLastLinkedFirstAndEmptyCleanly)
{
    for (int i = 0; i < 10; ++i)
        TDMarkModule::AllocMark();
    // Bucket 5 is passed directly and is not the hash of these keys, so the test sees the ring
    // handling alone.
    for (int32_t r : {3, 7, 9}) {
        gFaceMarks[r] = FaceMarkRec{.inUse = -1, .owner = 1, .serial = int16_t(r), .markType = 2};
        TDMarkModule::LinkMark(r, 5);
    }
    EXPECT_EQ(ringOf(5), (std::vector<int32_t>{9, 7, 3}));
    // With 9, 7, 3 in the ring, the last record leads on to the first and the first back to the
    // last. Both links must close, or walks in one of the directions would run off the ring.
    EXPECT_EQ(gFaceMarkLinks[3].Next, 9);
    EXPECT_EQ(gFaceMarkLinks[9].Prev, 3);
    // In no ring: nothing changes.
    TDMarkModule::UnlinkMark(4);
    EXPECT_EQ(ringOf(5), (std::vector<int32_t>{9, 7, 3}));
    gFaceMarks[9].serial = 999;   // the key it was linked under still finds its bucket
    TDMarkModule::UnlinkMark(9);
    // Record 9 was the head, so its follower 7 has to take over the bucket; otherwise the bucket
    // would point at an unlinked record.
    EXPECT_EQ(gFaceMarkHash[5], 7);
    EXPECT_EQ(ringOf(5), (std::vector<int32_t>{7, 3}));
    TDMarkModule::UnlinkMark(7);
    TDMarkModule::UnlinkMark(3);
    // Removing the only record left empties the bucket and sets both of its links to -1, the same
    // state as a record that was never linked.
    EXPECT_EQ(gFaceMarkHash[5], -1);
    EXPECT_EQ(gFaceMarkLinks[3].Next, -1);
    EXPECT_EQ(gFaceMarkLinks[3].Prev, -1);
}

TEST_F(FaceMarks, AllocDeleteAndCompact)
{
    gNaikanExists = 0;   // a full build run before leaves the interior model present
    const int32_t first = TDMarkModule::AllocMark();
    EXPECT_EQ(first, 0);
    // The first allocation makes room for several records at once. The link table grows to the
    // same bound, and its unused entries must hold -1, since 0 would name record 0 as a neighbour.
    EXPECT_EQ(gFaceMarkCapacity, 10);
    EXPECT_EQ(gFaceMarkLinks.ubound(), 10);
    EXPECT_EQ(gFaceMarkLinks[10].Next, -1);
    TDMarkModule::ClearMarks();

    addMark(1, 6, 0);
    addMark(2, 6, 0);
    addMark(3, 6, 0);
    // CompactMarks drops marks without a face, so these need one for the test to see the deleted
    // mark alone go.
    for (int32_t i = 0; i < 3; ++i)
        gFaceMarks[i].face = 10 + i;
    TDMarkModule::DeleteElementMarks(1);
    // Deleting does not move records or lower the count: record 0 only becomes the head of the
    // free chain and can no longer be looked up. Record numbers held elsewhere stay valid until
    // the table is compacted.
    EXPECT_EQ(gFaceMarkCount, 3);
    EXPECT_EQ(gFaceMarkFree, 0);
    EXPECT_EQ(TDMarkModule::LookupMark(1, 6, 0), -1);
    TDMarkModule::CompactMarks();
    // Record 2 fills the hole and is examined again.
    EXPECT_EQ(gFaceMarkCount, 2);
    // Compaction trims the capacity to the records in use, 2, and keeps one spare record at the
    // upper bound.
    EXPECT_EQ(gFaceMarkCapacity, 2);
    EXPECT_EQ(gFaceMarks.ubound(), 2);
    EXPECT_EQ(gFaceMarks[0].owner, 3);
    EXPECT_EQ(gFaceMarks[1].owner, 2);
    // The mark of owner 3 moved from record 2 to record 0, so its ring and index entry must name
    // the new number. Whoever keeps a record number across CompactMarks has to look it up again.
    EXPECT_EQ(TDMarkModule::LookupMark(3, 6, 0), 0);
    EXPECT_EQ(TDMarkModule::LookupMark(2, 6, 0), 1);

    // Faceless marks go too; with the interior model present the kept ones
    // lose their face and go at the following compaction.
    gFaceMarks[1].face = -1;
    gNaikanExists = -1;
    TDMarkModule::CompactMarks();
    gNaikanExists = 0;
    EXPECT_EQ(gFaceMarkCount, 1);
    EXPECT_EQ(gFaceMarks[0].face, -1);
    TDMarkModule::CompactMarks();
    EXPECT_EQ(gFaceMarkCount, 0);
}

TEST_F(FaceMarks, OwnersPastTheHashRangeShareBucketZeroAndAreFound)
{
    // 4682 * 7 is 32774, just past 16 bits, so from this owner on the keys fall into bucket 0. The
    // 20000 marks form one ring, and its head is the last record linked, 19999.
    for (int32_t owner = 4682; owner < 24682; ++owner)
        addMark(int16_t(owner), int16_t(owner % 7), int16_t(owner % 3));
    EXPECT_EQ(gFaceMarkHash[0], 19999);
    // The table was empty, so the record number is owner - 4682. Steps of 97 share no factor with
    // 7 or 3, so the sample passes through every type and serial.
    for (int32_t owner = 4682; owner < 24682; owner += 97)
        EXPECT_EQ(TDMarkModule::FindMark(int16_t(owner), int16_t(owner % 7), int16_t(owner % 3)), owner - 4682);
    // Owner 4682 was stored with type 6 and serial 2, so this key shares the owner and the bucket
    // but must not match.
    EXPECT_EQ(TDMarkModule::LookupMark(4682, 1, 1), -1);
}

TEST_F(FaceMarks, IndexAnswersAsTheRingWalk)
{
    // A fixed seed gives the same steps in each run, so a failure can be repeated from the step
    // number it prints.
    std::mt19937 rng(7);
    std::vector<int32_t> live;
    for (int step = 0; step < 3000; ++step) {
        const int op = int(rng() % 10);
        if (op < 6 || live.empty()) {
            // Few keys, so equal keys meet in one ring.
            const auto owner = int16_t(rng() % 8 + (rng() % 2 ? 5000 : 0));
            live.push_back(addMark(owner, int16_t(rng() % 3), int16_t(rng() % 3)));
            gFaceMarks[live.back()].face = 1;
        } else if (op < 8) {
            // Unlinking and linking again moves the record to the head of its ring. If other marks
            // have the same key, the answer for that key changes to this record, and the index has
            // to follow.
            const std::size_t k = rng() % live.size();
            TDMarkModule::UnlinkMark(live[k]);
            TDMarkModule::LinkMark(live[k], TDMarkModule::MarkHash(gFaceMarks[live[k]].owner,
                                                                   gFaceMarks[live[k]].markType,
                                                                   gFaceMarks[live[k]].serial));
        } else if (op < 9) {
            TDMarkModule::DeleteElementMarks(gFaceMarks[live[rng() % live.size()]].owner);
        } else {
            // Compaction renumbers records, so the list of live ones is rebuilt from 0 to the
            // count.
            TDMarkModule::CompactMarks();
            live.clear();
            for (int32_t i = 0; i < gFaceMarkCount; ++i)
                live.push_back(i);
        }
        // Owners 0, 3 and 7 have buckets of their own range, while 5001 and 5006 lie past the hash
        // range and share bucket 0. Every type and serial is asked for, so keys without a mark are
        // compared too.
        for (int16_t owner : {0, 3, 7, 5001, 5006})
            for (int16_t t = 0; t < 3; ++t)
                for (int16_t s = 0; s < 3; ++s)
                    ASSERT_EQ(TDMarkModule::LookupMark(owner, t, s), walkLookup(owner, t, s)) << step;
    }
}

TEST_F(FaceMarks, IndexOfManyKeysAnswersAsTheRingWalkThroughRemovals)
{
    // Thousands of keys crowd the index, and removals in the middle of its
    // runs must leave every other key reachable.
    std::mt19937 rng(11);
    std::vector<int32_t> live;
    // 1500 owners with 3 serials make 4500 different keys, unlike the test above, where few keys
    // have many marks.
    for (int16_t owner = 0; owner < 1500; ++owner)
        for (int16_t serial = 0; serial < 3; ++serial) {
            live.push_back(addMark(owner, 6, serial));
            gFaceMarks[live.back()].face = 1;
        }
    auto check = [](int step) {
        // Checks every seventh owner, 645 keys, which keeps the comparison quick. ASSERT_EQ leaves
        // only this lambda, so the steps go on after a failure.
        for (int16_t owner = 0; owner < 1500; owner = int16_t(owner + 7))
            for (int16_t serial = 0; serial < 3; ++serial)
                ASSERT_EQ(TDMarkModule::LookupMark(owner, 6, serial), walkLookup(owner, 6, serial)) << step;
    };
    for (int step = 0; step < 2000; ++step) {
        const int op = int(rng() % 10);
        const int32_t r = live[rng() % live.size()];
        if (op < 4) {
            // The record stays in the list, so a later step may unlink it a second time, which has
            // to change nothing.
            TDMarkModule::UnlinkMark(r);
        } else if (op < 8) {
            // Linked again, as the last of its key.
            TDMarkModule::UnlinkMark(r);
            const FaceMarkRec& m = gFaceMarks[r];
            TDMarkModule::LinkMark(r, TDMarkModule::MarkHash(m.owner, m.markType, m.serial));
        } else if (op < 9) {
            TDMarkModule::DeleteElementMarks(gFaceMarks[r].owner);
        } else {
            live.push_back(addMark(int16_t(rng() % 1500), 6, int16_t(rng() % 3)));
            gFaceMarks[live.back()].face = 1;
        }
        if (step % 100 == 0)
            check(step);
    }
    check(2000);
    // Compaction moves records and drops the deleted ones, so the index must answer correctly for
    // the new numbers as well.
    TDMarkModule::CompactMarks();
    check(2001);
}

TEST_F(FaceMarks, SnapshotMovesAMarkToTheNewSerial)
{
    const int16_t t = map(64, 64);
    const int32_t f = wall(0, 2000, 2000, t);
    TDMarkModule::ApplyFaceMark(5, 6, 1, f);
    // An offset of 300 differs from a fresh face's 0, so finding it later proves that the setting
    // came from the snapshot.
    gTDFace[f].TextureOffsetU = 300;
    TDMarkModule::StoreFaceMark(f);
    // The snapshot has to be taken while the marks are still in the table. It outlives ClearMarks,
    // which is what lets a rebuild start from an empty table.
    TDMarkModule::IndexMarkSnapshot();
    TDMarkModule::ClearMarks();

    // Rebuilt with other serials: the old serial's setting moves to the new one.
    const int32_t g = wall(0, 2000, 2000, t);
    // Arguments are owner, type, old serial, new serial and face. As with ApplyFaceMark, -1 means
    // a stored setting was put on the face, and a record number means the mark was filled from the
    // face.
    EXPECT_EQ(TDMarkModule::ApplySnapshotMark(5, 6, 1, 40, g), -1);
    EXPECT_EQ(gTDFace[g].TextureOffsetU, 300);
    const int32_t m = TDMarkModule::LookupMark(5, 6, 40);
    ASSERT_NE(m, -1);
    EXPECT_EQ(gFaceMarks[m].markState & MARK_GENERATED, 0);
    // Not in the snapshot: a plain generated mark.
    const int32_t h = wall(0, 1000, 2000, t);
    EXPECT_GE(TDMarkModule::ApplySnapshotMark(5, 6, 2, 41, h), 0);
    EXPECT_NE(gFaceMarks[TDMarkModule::LookupMark(5, 6, 41)].markState & MARK_GENERATED, 0);
    TDMarkModule::FreeMarkSnapshot();
    EXPECT_EQ(TDMarkModule::LookupSnapshotMark(5, 6, 1), -1);
}

TEST_F(FaceMarks, HorizontalFacePlaneCoordinates)
{
    for (int16_t b : {1, -1}) {
        // Both directions of the normal are tried. The point lies 300 along X and 450 along Y from
        // the first corner; with the normal down the second coordinate changes sign. The height of
        // 40 plays no part, and the third output value keeps the 5 it came with.
        const int32_t f = floorFace(1000, 2000, 500, 0);
        gTDFace[f].Plane[0] = 0;
        gTDFace[f].Plane[1] = b;
        gTDFace[f].Plane[2] = 0;
        const TDVertex p{1300, 40, 2450};
        int32_t out[1][3] = {{0, 0, 5}};
        TDMarkModule::ToFacePlane(f, &p, out, 1);
        EXPECT_EQ(out[0][0], 300);
        EXPECT_EQ(out[0][1], b * 450);
        EXPECT_EQ(out[0][2], 5);
    }
}

TEST_F(FaceMarks, FitRules)
{
    const int16_t t = map(256, 128);
    struct Case {
        int32_t width, height, scaleU, scaleV;
        int16_t fit;
    };
    // 2000 mm at 256 texels: scale 2000 * 32768 / 256 = 256000.
    for (const Case& c : {Case{2000, 3000, 256000, 200000, 0}, Case{2000, 3000, 256000, 256000, 2},
                          Case{2000, 1000, 256000, 256000, 3}, Case{1500, 1000, 256000, 256000, 1}}) {
        const int32_t f = wall(0, c.width, c.height, t);
        TDModule::SetFaceTextureScaleRaw(f, c.scaleU, c.scaleV);
        const int32_t m = TDMarkModule::ApplyFaceMark(1, 2, int16_t(f), f);
        ASSERT_GE(m, 0);
        EXPECT_EQ(gFaceMarks[m].fit, c.fit) << c.width << "x" << c.height;
        EXPECT_EQ(gTDFace[f].Mark, m);
        EXPECT_NE(gFaceMarks[m].markState & MARK_USED, 0);
    }
    // Face -1 gives 0, which is also the number of the first record, so a caller cannot tell the
    // two apart by the result.
    EXPECT_EQ(TDMarkModule::ApplyFaceMark(1, 2, 3, -1), 0);
}

TEST_F(FaceMarks, StoredSettingFollowsTheMovedElement)
{
    const int16_t brick = map(64, 64), stone = map(64, 64);
    const int32_t f = wall(0, 3000, 2500, brick);
    const int32_t m = TDMarkModule::ApplyFaceMark(12, 6, 0, f);
    ASSERT_GE(m, 0);
    // The user's setting: another map, offsets, scales and an axis turned up.
    TDFace& face = gTDFace[f];
    face.Texture = stone;
    face.TextureOffsetU = 120;
    face.TextureOffsetV = -40;
    face.TextureScaleU = 90000;
    face.TextureScaleV = -70000;
    // The axis now runs from the wall's lower corner straight up by 1000, where the wall's own
    // axis is horizontal.
    face.TextureEp = TDModule::AddVertexXYZ(0, 1000, 0);
    TDMarkModule::StoreFaceMark(f);
    EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(gFaceMarks[m].markState & MARK_GENERATED, 0);

    // The next build: the wall moved 1000 mm along x and 1000 mm off its line.
    TDModule::InitModel();
    TDMarkModule::CompactMarks();
    TDMarkModule::ResetMarkUsedFlags();
    const int32_t g = wall(1000, 3000, 2500, brick, 1000);
    EXPECT_EQ(TDMarkModule::ApplyFaceMark(12, 6, 0, g), -1);
    const TDFace& r = gTDFace[g];
    EXPECT_EQ(r.Texture, stone);
    EXPECT_EQ(r.TextureOffsetU, 120);
    EXPECT_EQ(r.TextureOffsetV, -40);
    EXPECT_EQ(r.TextureScaleU, 90000);
    EXPECT_EQ(r.TextureScaleV, -70000);
    // The axis is stored relative to the face, so its end points are new but their difference is
    // still 0, 1000, 0. Stored as absolute points it would be off by the wall's move.
    const TDVertex a = gTDVertex[r.TextureSp], e = gTDVertex[r.TextureEp];
    EXPECT_EQ(e.X - a.X, 0);
    EXPECT_EQ(e.Height - a.Height, 1000);
    EXPECT_EQ(e.Y - a.Y, 0);
}

TEST_F(FaceMarks, PendingAxisIsTakenFromTheFirstFace)
{
    const int16_t t = map(64, 64);
    const int32_t m = addMark(3, 6, 1);
    FaceMarkRec& r = gFaceMarks[m];
    r.map = t;
    r.offsetU = 77;
    r.scaleU = r.scaleV = 50000;
    // An axis that must not be used: while MARK_AXIS_PENDING is set, this value has to be replaced
    // by the face's own axis.
    r.axisEnd[1] = 12345;
    r.markState = MARK_AXIS_PENDING;
    const int32_t f = wall(0, 2000, 2000, 0);
    const int32_t sp = gTDFace[f].TextureSp, ep = gTDFace[f].TextureEp;
    EXPECT_EQ(TDMarkModule::ApplyFaceMark(3, 6, 1, f), -1);
    EXPECT_EQ(gTDFace[f].Texture, t);
    EXPECT_EQ(gTDFace[f].TextureOffsetU, 77);
    EXPECT_EQ(gTDFace[f].TextureSp, sp);
    EXPECT_EQ(gTDFace[f].TextureEp, ep);
    EXPECT_EQ(gFaceMarks[m].markState & MARK_AXIS_PENDING, 0);
    // The axis runs along the 2000 mm wall with no height. Only its length is checked, since the
    // direction along the wall is not the point here.
    EXPECT_EQ(std::abs(gFaceMarks[m].axisEnd[0]), 2000);
    EXPECT_EQ(gFaceMarks[m].axisEnd[1], 0);
}

TEST_F(FaceMarks, StoreRefusesWhatHasNoKeyAndUnknownMapsRefresh)
{
    const int16_t t = map(64, 64);
    // A user mark whose map the table does not hold is refreshed as generated.
    const int32_t m = addMark(4, 6, 0);
    gFaceMarks[m].map = 500;
    const int32_t f = wall(0, 2000, 2000, t);
    // The record's own number comes back, not -1: the setting was not applied, and the mark took
    // the face's map and became a generated one again.
    EXPECT_EQ(TDMarkModule::ApplyFaceMark(4, 6, 0, f), m);
    EXPECT_EQ(gFaceMarks[m].map, t);
    EXPECT_NE(gFaceMarks[m].markState & MARK_GENERATED, 0);
    // A face without a mark: no record, no stamp.
    const int32_t g = wall(0, 1000, 1000, t);
    // Marks the model as saved first, so that a stamp could come only from the StoreFaceMark call
    // below.
    CommonModule::MarkSaved();
    const int32_t count = gFaceMarkCount;
    TDMarkModule::StoreFaceMark(g);
    EXPECT_EQ(gFaceMarkCount, count);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(FaceMarks, StoreFitDoesNotOverflow)
{
    const int16_t t = map(64, 64);
    // By the scale rule of FitRules the height gives 100000 * 32768 = 3276800000, more than 32
    // bits hold. Divided by 64 texels it is 51200000, far from the scale of 1 set below, so the
    // height does not fit.
    const int32_t f = wall(0, 1000, 100000, t);
    const int32_t m = TDMarkModule::ApplyFaceMark(4, 6, 0, f);
    gTDFace[f].TextureScaleV = 1;
    EXPECT_NO_THROW(TDMarkModule::StoreFaceMark(f));
    EXPECT_EQ(gFaceMarks[m].fit & 1, 0);
    EXPECT_EQ(gFaceMarks[m].scaleV, 1);
}

TEST_F(FaceMarks, EditListSwapsBetweenTwoStates)
{
    const int16_t a = map(64, 64), b = map(64, 64);
    const int32_t f = wall(0, 2000, 2000, a);
    const int32_t m = TDMarkModule::ApplyFaceMark(9, 6, 0, f);
    TDMarkModule::ClearFaceEditList();
    // The entry takes the face's state at this moment, so it has to be added before the face is
    // changed.
    TDMarkModule::AddFaceEdit(f);
    gTDFace[f].Texture = b;
    gTDFace[f].TextureOffsetU = 55;
    TDMarkModule::StoreFaceMark(f);
    CommonModule::MarkSaved();

    // Each swap puts the entry's state on the face and keeps the face's former state in the entry,
    // so one list serves both undo and redo. The mark has to change along with the face, or the
    // next build would bring the undone setting back.
    TDMarkModule::SwapFaceEdits();   // undo
    EXPECT_EQ(gTDFace[f].Texture, a);
    EXPECT_EQ(gTDFace[f].TextureOffsetU, 0);
    EXPECT_EQ(gFaceMarks[m].map, a);
    EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);
    TDMarkModule::SwapFaceEdits();   // redo
    EXPECT_EQ(gTDFace[f].Texture, b);
    EXPECT_EQ(gFaceMarks[m].offsetU, 55);

    // Two entries for one face: the later one ends on it.
    TDMarkModule::ClearFaceEditList();
    // The first entry holds b and the second a. Swapping in list order sets b and then a; the
    // reverse order would end on b.
    TDMarkModule::AddFaceEdit(f);   // b
    gTDFace[f].Texture = a;
    TDMarkModule::AddFaceEdit(f);   // a
    TDMarkModule::SwapFaceEdits();
    EXPECT_EQ(gTDFace[f].Texture, a);
    EXPECT_EQ(gFaceEditCount, 2);

    // An empty list: nothing, not even the stamp.
    TDMarkModule::ClearFaceEditList();
    CommonModule::MarkSaved();
    TDMarkModule::SwapFaceEdits();
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    // The eleventh entry grows the list to 20.
    for (int i = 0; i < 11; ++i)
        TDMarkModule::AddFaceEdit(f);
    EXPECT_EQ(gFaceEdits.ubound(), 20);
    EXPECT_EQ(TDMarkModule::HasFaceEdits(), -1);
}

TEST_F(FaceMarks, EditListDoesNotOutliveTheModel)
{
    const int32_t f = wall(0, 2000, 2000, 0);
    TDMarkModule::AddFaceEdit(f);
    TDModule::InitModel();
    EXPECT_EQ(TDMarkModule::HasFaceEdits(), 0);
    // An entry naming a face the rebuilt model no longer has is skipped.
    const int32_t g = wall(0, 2000, 2000, 0);
    TDMarkModule::AddFaceEdit(g);
    // The swap drops an entry whose face is past the model, so the list is empty afterwards.
    gFaceEdits[0].face = 5000;
    EXPECT_NO_THROW(TDMarkModule::SwapFaceEdits());
    EXPECT_EQ(gFaceEditCount, 0);
}

TEST_F(FaceMarks, FileFormRoundTrips)
{
    addMark(1, 6, 0);
    addMark(2, 20, 3);
    addMark(3, 43, 1);
    gFaceMarks[1].axisEnd[1] = -1200;
    gFaceMarks[1].reserved[2] = 9;
    gFaceMarks[2].scaleU = -40000;
    TDMarkModule::DeleteElementMarks(1);
    // A copy, since ReadMarks fills the same global table. Record 0 is deleted, so the comparison
    // covers a free record too.
    const vb::Array<FaceMarkRec> before = gFaceMarks;
    auto out = platform::BinaryWriter::toMemory();
    TDMarkModule::WriteMarks(out);
    const QByteArray bytes = out.data();
    // Two longs, then all records up to the capacity of 10, unused ones included: 11 records of 64
    // bytes.
    ASSERT_EQ(bytes.size(), 8 + 11 * 64);
    auto in = platform::BinaryReader::fromBytes(bytes);
    ASSERT_TRUE(TDMarkModule::ReadMarks(in, 67));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(gFaceMarkCount, 3);
    EXPECT_EQ(gFaceMarkCapacity, 10);
    for (int32_t i = 0; i <= 10; ++i) {
        FaceMarkRec a = before[i], b = gFaceMarks[i];
        // The free chain is left out of the comparison; its head is checked below.
        a.nextFree = b.nextFree = 0;
        EXPECT_EQ(a, b) << i;
    }
    // Rings and index are not in the file, so reading has to link the live records again and leave
    // the deleted one out.
    EXPECT_EQ(TDMarkModule::LookupMark(2, 20, 3), 1);
    EXPECT_EQ(TDMarkModule::LookupMark(1, 6, 0), -1);
    EXPECT_EQ(gFaceMarkFree, 0);

    TDMarkModule::ClearMarks();
    auto empty = platform::BinaryWriter::toMemory();
    TDMarkModule::WriteMarks(empty);
    EXPECT_EQ(empty.data(), QByteArray(8, '\0'));
}

TEST_F(FaceMarks, DamagedFileFormsEmptyTheTable)
{
    auto header67 = [](int32_t capacity, int32_t count, int records) {
        auto w = platform::BinaryWriter::toMemory();
        w.writeLong(capacity);
        w.writeLong(count);
        // Filled with ones, a 16 bit field reads 257, so no record can pass for the key 1, 1, 1
        // looked up below.
        for (int i = 0; i < records * 64; ++i)
            w.writeByte(1);
        return w.data();
    };
    // In turn: a count above the capacity, a negative capacity, two records where capacity 3 needs
    // four, and a header cut off after 5 bytes. Each must fail and also clear the mark added
    // before it.
    for (const QByteArray& b : {header67(1, 2, 2), header67(-1, 0, 0), header67(3, 1, 2), QByteArray(5, '\0')}) {
        addMark(1, 1, 1);
        auto in = platform::BinaryReader::fromBytes(b);
        EXPECT_FALSE(TDMarkModule::ReadMarks(in, 67));
        EXPECT_EQ(gFaceMarkCount, 0);
        EXPECT_EQ(gFaceMarks.ubound(), 0);
        EXPECT_EQ(TDMarkModule::LookupMark(1, 1, 1), -1);
    }
    // Capacity 0: no records, one zero record kept.
    auto in = platform::BinaryReader::fromBytes(header67(0, 0, 0));
    EXPECT_TRUE(TDMarkModule::ReadMarks(in, 67));
    EXPECT_EQ(gFaceMarks.ubound(), 0);
}

TEST_F(FaceMarks, OldestFormIsConverted)
{
    auto w = platform::BinaryWriter::toMemory();
    // This form starts with the count and then the capacity, the reverse of the later one, and in
    // 16 bit values.
    w.writeInteger(1);    // count
    w.writeInteger(1);    // capacity
    w.writeInteger(-1);
    // Capacity 1 means two records in the file, although only the first is counted. Both have to
    // be read past, or the reader would not stand at the end.
    for (int r = 0; r < 2; ++r) {
        w.writeInteger(-1);          // inUse
        w.writeInteger(17);          // owner
        w.writeInteger(2);           // serial
        w.writeInteger(6);           // markType
        w.writeInteger(-3);          // face
        w.writeInteger(4);           // map
        w.writeLong(0x7777);         // not read
        w.writeInteger(11);
        w.writeInteger(12);
        w.writeLong(13000);
        w.writeLong(-14000);
        w.writeInteger(3);
        w.writeInteger(MARK_GENERATED);
    }
    auto in = platform::BinaryReader::fromBytes(w.data());
    ASSERT_TRUE(TDMarkModule::ReadMarks(in, 30));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(gFaceMarkCount, 1);
    EXPECT_EQ(gFaceMarkCapacity, 1);
    const FaceMarkRec& m = gFaceMarks[0];
    EXPECT_EQ(m.face, -3);
    EXPECT_EQ(m.map, 4);
    EXPECT_EQ(m.offsetV, 12);
    EXPECT_EQ(m.scaleV, -14000);
    // This form has no texture axis, so the mark is flagged to take it from the first face it is
    // applied to.
    EXPECT_EQ(m.markState, MARK_GENERATED | MARK_AXIS_PENDING);
    EXPECT_EQ(m.axisEnd[0], 0);
    EXPECT_EQ(gFaceMarks[1], FaceMarkRec{});   // past the count: not copied
    EXPECT_EQ(TDMarkModule::LookupMark(17, 6, 2), 0);
}
