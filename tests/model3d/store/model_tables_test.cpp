// The model tables: reset, the vertex hash that merges equal vertices, the
// adders' growth and bounds, and the face reservation.
#include "store_fixture.h"

#include <limits>
#include <random>
#include <set>
#include <tuple>

#include "platform/io/ini.h"

namespace {

// An empty bounding box has its minimums at kMax and its maximums at kMin, so the first vertex
// replaces all six. kMin also serves to reach the edge of the hash arithmetic.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// FindVertex as the rings answer it: from the bucket's head along the Next
// links, the first vertex with the coordinates.
int32_t ringWalk(int32_t x, int32_t h, int32_t y)
{
    // The bucket holds the index of one vertex of its ring, or -1 when it is empty. The other
    // vertices hang on Next, and the last one leads back to the head.
    const int32_t head = gTDVertexHash[std::size_t(TDModule::VertexHashBucket(TDVertex{x, h, y}))];
    if (head < 0)
        return -1;
    int32_t i = head;
    // A ring cannot have more members than the chain has entries, so a longer walk means broken
    // links. The guard turns an endless loop into a test failure.
    for (std::size_t guard = 0; guard <= gTDVertexChain.size(); ++guard) {
        const TDVertex& v = gTDVertex[i];
        if (v.X == x && v.Height == h && v.Y == y)
            return i;
        // Stepping on before testing for the head lets the head itself be compared once; coming
        // back to it means the whole ring was seen without a match.
        i = gTDVertexChain[i].Next;
        if (i == head)
            return -1;
    }
    ADD_FAILURE() << "ring of bucket " << TDModule::VertexHashBucket(TDVertex{x, h, y}) << " does not close";
    // Neither an index nor the -1 for "not found", so a comparison with FindVertex fails as well.
    return -2;
}

// True only for the reset state: a single vertex in the box already changes all six values, unless
// it sits on the limits themselves.
bool boundsEmpty()
{
    return gTDBounds.MinX == kMax && gTDBounds.MinH == kMax && gTDBounds.MinY == kMax && gTDBounds.MaxX == kMin
           && gTDBounds.MaxH == kMin && gTDBounds.MaxY == kMin;
}

} // namespace

using ModelTables = StoreTest;

TEST_F(ModelTables, InitModelEmptiesTheModelAndReadsTheViewSettings)
{
    vb::Array<TDVertex> pts(3);
    pts[0] = {0, 0, 0};
    pts[1] = {1000, 0, 0};
    pts[2] = {1000, 0, 1000};
    pts[3] = {0, 0, 1000};
    TDModule::AddQuadFace(pts, 0, 1, 2, 3, 0, 0);
    // The flags, lights and colours are made dirty first, since a reset could not be told from
    // values that were right already.
    gModelBuilt = -1;
    gTDBackgroundMode = -1;
    gLightCount = 3;
    gAmbientFactor = 0.3f;
    gUpColor[0] = 1;

    TDModule::InitModel();
    // Faces 0 to 3 count as taken in an empty model, so added faces and rendering both start at 4.
    EXPECT_EQ(gTDFaceCount, 4);
    EXPECT_EQ(gTDRenderFirst, 4);
    EXPECT_EQ(gTDFaceMax, 10);
    EXPECT_EQ(gTDFace.ubound(), 10);
    // Index 4 is where the quad went.
    EXPECT_EQ(gTDFace[4].VertexMax, 0);   // created anew
    EXPECT_TRUE(boundsEmpty());
    EXPECT_EQ(gTDVertexCount, 0);
    EXPECT_EQ(gTDVertexMax, 2000);
    EXPECT_EQ(gTDVertex.ubound(), 2000);
    EXPECT_EQ(gTDVertexChain.ubound(), 2000);
    // The hash must be emptied with the table, or it would lead to the quad's old vertex.
    EXPECT_EQ(TDModule::FindVertex(0, 0, 0), -1);
    EXPECT_EQ(gModelBuilt, 0);
    EXPECT_EQ(gTDBackgroundMode, 0);
    EXPECT_EQ(gLightCount, 0);
    EXPECT_FLOAT_EQ(gAmbientFactor, 1.0f);
    EXPECT_EQ((std::array<int32_t, 3>{gUpColor[0], gUpColor[1], gUpColor[2]}), (std::array<int32_t, 3>{100, 150, 200}));
    EXPECT_EQ((std::array<int32_t, 3>{gDnColor[0], gDnColor[1], gDnColor[2]}), (std::array<int32_t, 3>{50, 200, 150}));
    EXPECT_EQ(gEnvMapOff, 0);
    EXPECT_EQ((std::array<double, 3>{gTDLightVector[0], gTDLightVector[1], gTDLightVector[2]}),
              (std::array<double, 3>{-2, 3, 3}));
    // "kaikou=開口.bmp": no such picture, so the data folder's dummy.bmp.
    ASSERT_GE(gTDKaikouMap, 0);
    const TextureMapRec& k = gTDTextureMap[gTDKaikouMap];
    // The entry keeps the name from the settings while its path and pixels come from dummy.bmp, so
    // later lookups by that name still find it.
    EXPECT_EQ(k.name, QStringLiteral("開口.bmp"));
    EXPECT_EQ(k.width, 64);
    EXPECT_EQ(k.pixels[0], 0x808080u);
    EXPECT_EQ(gTDMapPath[gTDKaikouMap], path("dummy.bmp"));
}

TEST_F(ModelTables, ViewSettingsThatCannotBeReadKeepTheirDefaults)
{
    struct Case {
        const char *up, *down, *env;
        std::array<int32_t, 3> wantUp, wantDown;
        int16_t wantOff;
    };
    // A colour needs three readable numbers or the whole default stands: "1,2" and "1,,3" are
    // refused. A fourth number is ignored, blanks are accepted and 4.5 is read as 4. The last
    // value has the opposite sense of EnvMap: "false" and "0" give -1, the Basic True, and text
    // that cannot be read gives 0.
    const Case cases[] = {
        {"1,2", "x,y,z", "maybe", {100, 150, 200}, {50, 200, 150}, 0},
        {"10,20,30,40", "1,,3", "", {10, 20, 30}, {50, 200, 150}, 0},
        {"0, 0, 255", "7,8,9", "false", {0, 0, 255}, {7, 8, 9}, -1},
        {"", "4.5,5,6", "0", {100, 150, 200}, {4, 5, 6}, -1},
    };
    const QString ini = path("heimen.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("UpColor"),
                                                        QString::fromUtf8(c.up), ini));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("DnColor"),
                                                        QString::fromUtf8(c.down), ini));
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("Pers"), QStringLiteral("EnvMap"),
                                                        QString::fromUtf8(c.env), ini));
        // Values that no case expects, so the checks pass only if InitModel really assigns these
        // variables, and does so again for each case.
        gUpColor[0] = gDnColor[0] = -5;
        gEnvMapOff = 7;
        // Bad text in the settings must not stop the reset, because the model tables are set up by
        // the same call.
        ASSERT_NO_THROW(TDModule::InitModel());
        EXPECT_EQ((std::array<int32_t, 3>{gUpColor[0], gUpColor[1], gUpColor[2]}), c.wantUp);
        EXPECT_EQ((std::array<int32_t, 3>{gDnColor[0], gDnColor[1], gDnColor[2]}), c.wantDown);
        EXPECT_EQ(gEnvMapOff, c.wantOff);
        EXPECT_EQ(gTDFaceCount, 4);
    }
}

TEST_F(ModelTables, AddersGrowTheVertexTableByTheirStep)
{
    struct Case {
        const char* adder;
        // Lambdas without captures convert to plain function pointers, so adders with different
        // parameters fit in one table.
        int32_t (*add)(int32_t);
        // The capacity after the first growth: steps of 100 from 2000, but 30 for AddVertexXYZ.
        int32_t capacity;
    };
    const Case cases[] = {
        {"AddVertex", [](int32_t i) { return TDModule::AddVertex(TDVertex{i, 0, 0}); }, 2100},
        {"AddVertexWithBounds", [](int32_t i) { return TDModule::AddVertexWithBounds(TDVertex{i, 0, 0}); }, 2100},
        {"AddVertexXYZ", [](int32_t i) { return TDModule::AddVertexXYZ(i, 0, 0); }, 2030},
        {"AddVertexBounded", [](int32_t i) { return TDModule::AddVertexBounded(i, 0, 0); }, 2100},
        {"AddVertexPlain", [](int32_t i) { return TDModule::AddVertexPlain(i, 0, 0); }, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adder);
        // Each adder has to start from an empty table of capacity 2000, or it would find the
        // vertices of the one before.
        TDModule::InitModel();
        // Each vertex gets its own x, so none of them merge and the index returned equals the
        // number of earlier adds.
        for (int32_t i = 0; i < 2000; ++i)
            ASSERT_EQ(c.add(i), i);
        EXPECT_EQ(gTDVertexMax, 2000);
        // Index 2000 would still be within the bound, but a full count makes the table grow before
        // the vertex is stored.
        EXPECT_EQ(c.add(2000), 2000);   // the 2001st
        EXPECT_EQ(gTDVertexMax, c.capacity);
        EXPECT_EQ(gTDVertex.ubound(), c.capacity);
        // The chain has to cover every vertex index and may be larger than the vertex table, hence
        // no exact match.
        EXPECT_GE(gTDVertexChain.ubound(), c.capacity);
        // Growth must keep both the coordinates and the hash links; a lost link would show up as a
        // new index and a count above 2001.
        for (int32_t i : {0, 1234, 2000})
            EXPECT_EQ(c.add(i), i);   // still merged after the growth
        EXPECT_EQ(gTDVertexCount, 2001);
    }
}

TEST_F(ModelTables, EqualVerticesMergeUntilTheHashIsMarked)
{
    const TDVertex v{1820, 2400, -455};
    const int32_t a = TDModule::AddVertex(v);
    EXPECT_EQ(TDModule::AddVertex(v), a);
    // The adders share one hash, so a vertex added by one is found by another.
    EXPECT_EQ(TDModule::AddVertexXYZ(v.X, v.Height, v.Y), a);
    EXPECT_EQ(gTDVertexCount, 1);
    EXPECT_EQ(gTDVertexMax, 2000);

    // The mark leaves the earlier vertices in the table and only takes them out of the search, so
    // faces that refer to them by index stay valid.
    TDModule::MarkVertexBase();
    const int32_t b = TDModule::AddVertex(v);
    EXPECT_EQ(b, a + 1);   // a second copy, apart from the ones before the mark
    EXPECT_EQ(TDModule::AddVertex(v), b);
    TDModule::ClearVertexHash();
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), -1);
    // After the clear nothing can be found, so even an adder that merges has to append. The table
    // then holds the same point three times, at indexes 0, 1 and 2.
    EXPECT_EQ(TDModule::AddVertexPlain(v.X, v.Height, v.Y), b + 1);
    EXPECT_EQ(gTDVertexCount, 3);
}

TEST_F(ModelTables, BoundsWidenOnAppendOrAlwaysByTheAdder)
{
    const TDVertex v{-500, 3000, 700};
    TDModule::AddVertex(v);
    EXPECT_TRUE(boundsEmpty());
    // Since the plain add above left the box alone, a model built with both adders can hold
    // vertices outside its bounds.
    TDModule::AddVertexWithBounds(v);   // found: bounds untouched
    EXPECT_TRUE(boundsEmpty());
    TDModule::AddVertexBounded(v.X, v.Height, v.Y);   // found, widened all the same
    EXPECT_EQ(gTDBounds.MinX, -500);
    EXPECT_EQ(gTDBounds.MaxX, -500);
    EXPECT_EQ(gTDBounds.MinH, 3000);
    EXPECT_EQ(gTDBounds.MaxY, 700);
    // The box now runs from -500 to 100 in x, from -10 to 3000 in height and from 700 to 9000 in
    // y. GetModelBounds returns the three minimums first, then the three maximums.
    TDModule::AddVertexWithBounds(TDVertex{100, -10, 9000});   // appended: widened
    int32_t b[6];
    TDModule::GetModelBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    EXPECT_EQ((std::array<int32_t, 6>{b[0], b[1], b[2], b[3], b[4], b[5]}),
              (std::array<int32_t, 6>{-500, -10, 700, 100, 3000, 9000}));
    TDModule::ResetModelBounds();
    EXPECT_TRUE(boundsEmpty());
}

TEST_F(ModelTables, ReserveFacesGrowsToNPlusTwiceTheCapacityAndClearsMarks)
{
    gTDFace[4].Mark = 17;
    gTDFace[6].Mark = 17;
    // Reserving makes room and sets the marks of faces 4 to 6 back to -1, but it does not count
    // them. The face count moves only when faces are really added.
    TDModule::ReserveFaces(3);
    EXPECT_EQ(gTDFaceMax, 10);   // 4 + 3 stays below 10
    EXPECT_EQ(gTDFace[4].Mark, -1);
    EXPECT_EQ(gTDFace[6].Mark, -1);
    EXPECT_EQ(gTDFaceCount, 4);

    gTDFaceCount = 10;
    gTDFace[10].Mark = 17;
    // 10 + 1 no longer fits below 10, so the new capacity is 1 + 2 x 10 = 21. The face at the old
    // bound has its mark cleared too.
    TDModule::ReserveFaces(1);
    EXPECT_EQ(gTDFaceMax, 21);
    EXPECT_EQ(gTDFace.ubound(), 21);
    EXPECT_EQ(gTDFace[10].Mark, -1);
    EXPECT_EQ(gTDFaceCount, 10);
}

TEST_F(ModelTables, BucketsLeavingThirtyTwoBitsAreBucketZeroAndStillFound)
{
    struct Case {
        TDVertex v;
        int16_t bucket;
    };
    // The bucket is |7X xor (3 Height + 11 Y)| mod 1021. For (100, 200, 300) that is 700 xor 3900
    // = 3456, which leaves 393. Of the 32-bit limits, 7 x 400000000 = 2800000000 is beyond, and
    // 2100000000 + 1100000000 is beyond only as a sum. kMin / 7 is the last negative X that fits:
    // its product is -2147483646, bucket 52.
    const Case cases[] = {
        {{0, 0, 0}, 0},
        {{1, 0, 0}, 7},
        {{-1, 0, 0}, 7},
        {{0, 1, 1}, 14},
        {{100, 200, 300}, int16_t(std::abs(700 ^ (600 + 3300)) % 1021)},
        {{400000000, 0, 0}, 0},                  // X x 7 leaves 32 bits
        {{0, 800000000, 0}, 0},                  // Height x 3
        {{0, 0, 200000000}, 0},                  // Y x 11
        {{0, 700000000, 100000000}, 0},          // the sum
        {{kMin / 7, 0, 0}, int16_t(std::abs((kMin / 7) * 7) % 1021)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.X << "," << c.v.Height << "," << c.v.Y);
        EXPECT_EQ(TDModule::VertexHashBucket(c.v), c.bucket);
        // The model is not reset between cases, so bucket 0 collects several different vertices
        // and the search has to compare coordinates, not just buckets.
        const int32_t i = TDModule::AddVertex(c.v);
        EXPECT_EQ(TDModule::FindVertex(c.v.X, c.v.Height, c.v.Y), i);
        EXPECT_EQ(ringWalk(c.v.X, c.v.Height, c.v.Y), i);
    }
}

TEST_F(ModelTables, RehashFindsTheHighestEqualIndexAndUnhashGivesTheNextLower)
{
    const TDVertex v{455, 910, 1365};
    for (int k = 0; k < 3; ++k) {
        // Without the mark the second and third add would merge with the first; this way the same
        // point gets indexes 0, 1 and 2.
        TDModule::MarkVertexBase();
        EXPECT_EQ(TDModule::AddVertex(v), k);
    }
    // A different vertex at the end, so that the answer 2 below is the highest equal index and not
    // simply the last vertex.
    TDModule::AddVertex(TDVertex{1, 2, 3});
    TDModule::RehashVertices();
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), 2);
    // Unhashing takes the vertex out of the search only; its coordinates stay in the table and the
    // next lower equal one becomes the answer.
    TDModule::UnhashVertex(2);
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), 1);
    EXPECT_EQ(ringWalk(v.X, v.Height, v.Y), 1);
    TDModule::UnhashVertex(1);
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), 0);
    TDModule::UnhashVertex(0);
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), -1);
    EXPECT_EQ(TDModule::FindVertex(1, 2, 3), 3);
    // Readers fill the table and hash once.
    gTDVertex[4] = v;
    // The count has to include the vertex written by hand before the rebuild, which then makes
    // index 4 the highest equal one.
    gTDVertexCount = 5;
    TDModule::RebuildVertexHash();
    EXPECT_EQ(TDModule::FindVertex(v.X, v.Height, v.Y), 4);
}

TEST_F(ModelTables, UnhashEmptiesALoneBucketOnceAndLeavesUnhashedVerticesAlone)
{
    const int32_t a = TDModule::AddVertex(TDVertex{1, 0, 0});   // bucket 7, alone
    const int16_t b = TDModule::VertexHashBucket(TDVertex{1, 0, 0});
    ASSERT_EQ(gTDVertexHash[std::size_t(b)], a);
    TDModule::UnhashVertex(a);
    EXPECT_EQ(gTDVertexHash[std::size_t(b)], -1);
    // A Next of -1 marks a vertex as not hashed, which is how the second call can tell that there
    // is nothing to undo.
    EXPECT_EQ(gTDVertexChain[a].Next, -1);
    EXPECT_EQ(TDModule::FindVertex(1, 0, 0), -1);
    TDModule::UnhashVertex(a);   // a second time: nothing
    EXPECT_EQ(gTDVertexHash[std::size_t(b)], -1);

    // Vertices 0 and 1 share bucket 0; vertex 2 is written past the count,
    // never hashed. Unhashing it must not rewire their ring.
    TDModule::InitModel();
    // The x of w times 7 leaves 32 bits, so it lands in bucket 0 beside the origin. In a ring of
    // two, each one is both the next and the previous of the other.
    const int32_t v0 = TDModule::AddVertex(TDVertex{0, 0, 0});
    const int32_t w = TDModule::AddVertex(TDVertex{400000000, 0, 0});
    gTDVertex[2] = TDVertex{0, 0, 0};
    // Its coordinates equal those of v0, so an unhash that went by coordinates instead of by the
    // vertex's own links would break the ring.
    TDModule::UnhashVertex(2);
    EXPECT_EQ(gTDVertexChain[v0].Next, w);
    EXPECT_EQ(gTDVertexChain[v0].Prev, w);
    EXPECT_EQ(gTDVertexChain[w].Next, v0);
    // The vertex hashed last becomes the head, so among equal vertices the newest is met first.
    EXPECT_EQ(gTDVertexHash[0], w);
    EXPECT_EQ(ringWalk(0, 0, 0), v0);
    // This point also falls into bucket 0 but was never added, so the walk has to pass both
    // members and come back to the head.
    EXPECT_EQ(ringWalk(800000000, 0, 0), -1);   // the walk still closes
    // Neither after a clear: the links of the vertices before it read as
    // not hashed, so unhashing one leaves the new rings alone.
    TDModule::MarkVertexBase();
    const int32_t v1 = TDModule::AddVertex(TDVertex{0, 0, 0});
    // After the mark only v1 and w are linked. The old links of v0 still sit in the chain, and
    // following them would pull the new ring apart.
    TDModule::HashVertex(w);
    TDModule::UnhashVertex(v0);
    EXPECT_EQ(TDModule::FindVertex(0, 0, 0), v1);
    EXPECT_EQ(ringWalk(0, 0, 0), v1);
    EXPECT_EQ(ringWalk(400000000, 0, 0), w);
}

// The index beside the rings answers as a ring walk does, through a random
// run of adds, hashed copies, unhashes, rehashes, clears and truncations.
TEST_F(ModelTables, FindVertexAnswersAsTheRingWalkThroughARandomRun)
{
    // A fixed seed, so that a failing step comes up again on the next run.
    std::mt19937 rng(20240611);
    // Gives 0 to n - 1 and needs n of at least 1, which is why the branches below test the count
    // first.
    auto pick = [&](int n) { return int32_t(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    // Few distinct coordinates: many equal vertices and shared buckets (the
    // large ones all fall into bucket 0).
    const int32_t xs[] = {0, 455, -455, 910, 400000000, -400000000};
    const int32_t hs[] = {0, 2400, 3400};
    auto randomVertex = [&] { return TDVertex{xs[pick(6)], hs[pick(3)], xs[pick(6)]}; };
    // Coordinates are never removed from this set, so points that were unhashed or wiped by a
    // reset are still asked for and must give -1.
    std::set<std::tuple<int32_t, int32_t, int32_t>> keys;
    for (int step = 0; step < 4000; ++step) {
        const int op = pick(100);
        if (op < 45) {
            const TDVertex v = randomVertex();
            keys.insert({v.X, v.Height, v.Y});
            TDModule::AddVertex(v);
        } else if (op < 60) {
            // A copy hashed beside the equal ones, as a reader's table.
            const TDVertex v = randomVertex();
            keys.insert({v.X, v.Height, v.Y});
            // Writing straight into the table does not grow it, so a full one ends the step here.
            if (gTDVertexCount >= gTDVertex.ubound())
                continue;
            gTDVertex[gTDVertexCount] = v;
            // HashVertex gets the index just written, and the count then grows to include it.
            TDModule::HashVertex(gTDVertexCount++);
        } else if (op < 80) {
            if (gTDVertexCount > 0)
                TDModule::UnhashVertex(pick(gTDVertexCount));
        } else if (op < 92) {
            if (gTDVertexCount > 0) {
                const int32_t i = pick(gTDVertexCount);
                // Only a vertex that reads as not hashed is put back, so none is linked into its
                // ring twice.
                if (gTDVertexChain[i].Next == -1)
                    TDModule::HashVertex(i);
            }
        } else if (op < 95) {
            // The renderer's frame: unhash what it appended, set the count back.
            const int32_t keep = gTDVertexCount - std::min(gTDVertexCount, pick(8));
            // The tail must leave the rings while it still counts; otherwise they would lead to
            // entries that later adds overwrite.
            for (int32_t i = keep; i < gTDVertexCount; ++i)
                TDModule::UnhashVertex(i);
            gTDVertexCount = keep;
        } else if (op < 97) {
            TDModule::RehashVertices();
        } else if (op < 99) {
            TDModule::MarkVertexBase();
        } else {
            TDModule::InitModel();
        }
        // Every known point is checked after the step, and for equal vertices it must be the very
        // same index, not just any copy.
        for (const auto& [x, h, y] : keys)
            ASSERT_EQ(TDModule::FindVertex(x, h, y), ringWalk(x, h, y)) << "step " << step << " op " << op;
    }
}
