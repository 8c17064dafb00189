// The rooms' and fixtures' interior tables beside their record tables, and the
// ceiling polygons with their planes.
#include "model_fixture.h"

#include <cmath>
#include <limits>

#include "plan/model/naikan_tables.h"
#include "plan/model/duplicate.h"
#include "plan/model/file_io.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

PointArray square(int32_t size)
{
    // redim takes the upper bound and not the size: 3 gives the slots 0 to 3 for the four corners.
    PointArray p;
    p.redim(3);
    p[0] = {0, 0};
    p[1] = {size, 0};
    p[2] = {size, size};
    p[3] = {0, size};
    return p;
}

// Room record r's ceiling list with one polygon of the given plane.
void oneCeiling(int16_t r, double a, double b, double c, double d)
{
    TenjyouList& l = gTenjyouPolys[r];
    l.Count = 1;
    // The bound of 1 leaves a spare slot behind polygon 0; Count says how many are in use.
    l.Polys.redim(1);
    TenjyouPoly& t = l.Polys[0];
    t.Points = square(4000);
    t.PointCount = 4;
    // The plane is a*x + b*h + c*y + d = 0, with h the height. The values 0, -1, 0, 2400 therefore
    // give a level ceiling at 2400.
    t.PlaneA = a;
    t.PlaneB = b;
    t.PlaneC = c;
    t.PlaneD = d;
}

} // namespace

class NaikanTablesTest : public ModelTest {};

// Growing must keep what is there, unlike a resize, which starts the tables anew.
TEST_F(NaikanTablesTest, ARoomAllocatedPastTheTablesGrowsBothAndKeepsTheRecordsThatFit)
{
    NaikanModule::ResizeRoomInteriorTables(10);
    for (int16_t i = 0; i <= 10; ++i) {
        gNaikanRooms[i].MouldingHeight = int16_t(100 + i);
        gNaikanRooms[i].Flags = 4;
        gTenjyouPolys[i].Count = 0;
    }
    oneCeiling(3, 0, -1, 0, 2400);
    // Only the record table's bound is raised by hand. Room 15 lies past the interior bound of 10,
    // and the tables then grow to the record bound of 20, not just to 15.
    gRoomRec.Max = 20;
    NaikanModule::InitRoomInterior(15);
    EXPECT_EQ(gNaikanRoomsMax, 20);
    EXPECT_EQ(gNaikanRooms.ubound(), 20);
    EXPECT_EQ(gTenjyouPolys.ubound(), 20);
    for (int16_t i = 0; i <= 10; ++i) {
        EXPECT_EQ(gNaikanRooms[i].MouldingHeight, 100 + i);
        EXPECT_EQ(gNaikanRooms[i].Flags, 4);
    }
    EXPECT_EQ(gTenjyouPolys[3].Count, 1);
    // The new room gets the default heights, which differ from the 100 to 110 written above.
    EXPECT_EQ(gNaikanRooms[15].MouldingHeight, 35);
    EXPECT_EQ(gNaikanRooms[15].SkirtingHeight, 60);
    EXPECT_EQ(gTenjyouPolys[15].Count, 0);
    EXPECT_EQ(gTenjyouPolys[15].Polys.ubound(), 0);   // one empty slot

    // A re-used index starts afresh: no flags of the room it belonged to.
    gNaikanRooms[15].Flags = NaikanRoomRec::kTrimSkirtingSolid;
    // A field that no default names is dirtied too, so the comparison of the whole record below
    // shows that everything else returns to zero.
    gNaikanRooms[15].Reserved9[3] = 9;
    oneCeiling(15, 0, -1, 0, 2000);
    NaikanModule::InitRoomInterior(15);
    EXPECT_EQ(gNaikanRooms[15], (NaikanRoomRec{.MouldingHeight = 35, .SkirtingHeight = 60}));
    EXPECT_EQ(gTenjyouPolys[15].Count, 0);
}

// The bound variable and the arrays are checked separately, since some calls change only one of
// them.
TEST_F(NaikanTablesTest, ResizeAndResetRemakeTheTablesAndANegativeSizeRemakesNothing)
{
    NaikanModule::ResizeRoomInteriorTables(5);
    gNaikanRooms[2].SkirtingHeight = 60;
    oneCeiling(2, 0, -1, 0, 2400);
    // With -1 only the bound variable changes; the array and the 60 in slot 2 stay readable.
    NaikanModule::ResizeRoomInteriorTables(-1);
    EXPECT_EQ(gNaikanRoomsMax, -1);
    EXPECT_EQ(gNaikanRooms[2].SkirtingHeight, 60);

    NaikanModule::ResetCeilingTable(7);
    EXPECT_EQ(gTenjyouPolys.ubound(), 7);
    EXPECT_EQ(gNaikanRoomsMax, -1);   // the ceiling reset leaves the bound
    EXPECT_EQ(gTenjyouPolys[2].Count, 0);

    // Slot 2 is within the new bound of 3 but still loses its 60, because a resize remakes the
    // slots.
    NaikanModule::ResizeRoomInteriorTables(3);
    EXPECT_EQ(gNaikanRoomsMax, 3);
    EXPECT_EQ(gNaikanRooms.ubound(), 3);
    EXPECT_EQ(gTenjyouPolys.ubound(), 3);
    EXPECT_EQ(gNaikanRooms[2], NaikanRoomRec{});

    NaikanModule::ResizeFixtureInteriorTable(4);
    EXPECT_EQ(gNaikanBihinMax, 4);
    EXPECT_EQ(gNaikanBihin.ubound(), 4);
    // Fixtures follow the same growth rule as rooms: index 6 is past 4, so the table takes the
    // record table's bound of 9.
    gBihinRec.Max = 9;
    NaikanModule::InitFixtureInterior(6);
    EXPECT_EQ(gNaikanBihinMax, 9);
    EXPECT_EQ(gNaikanBihin.ubound(), 9);
}

TEST_F(NaikanTablesTest, ADuplicatedRoomCopiesHeightsAndFlagsButNotItsCeilings)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    gDrawNode[room].Points = square(3640);
    gDrawNode[room].PointCount = 4;
    const int16_t r = gDrawNode[room].RecIndex;
    gNaikanRooms[r].MouldingHeight = 40;
    gNaikanRooms[r].SkirtingHeight = 90;
    gNaikanRooms[r].Flags = NaikanRoomRec::kTrimMouldingSolid;
    // The source gets a ceiling so that an empty list on the copy can only mean that it was not
    // carried over.
    oneCeiling(r, 0, -1, 0, 2400);

    const int16_t copy = CommonETCModule::DuplicateDrawObject(room, -1);
    ASSERT_NE(copy, -1);
    const int16_t cr = gDrawNode[copy].RecIndex;
    // The copy needs a record of its own; with a shared one the comparison below would prove
    // nothing.
    ASSERT_NE(cr, r);
    EXPECT_EQ(gNaikanRooms[cr], gNaikanRooms[r]);
    EXPECT_EQ(gTenjyouPolys[cr].Count, 0);
    EXPECT_EQ(gTenjyouPolys[r].Count, 1);
}

TEST_F(NaikanTablesTest, ACeilingPlaneGivesItsHeightAndIsSetOnlyWhereItHasOne)
{
    const int16_t room = makeElement(1, ObjKind::Room);
    const int16_t r = gDrawNode[room].RecIndex;
    oneCeiling(r, 0, -1, 0, 2400);
    // The point does not matter on a level plane: -(0*1234 + 0*567 + 2400) / -1 is 2400.
    EXPECT_EQ(NaikanModule::PlaneHeightAt({1234, 567}, r, 0), 2400);

    // Rising 1 in 10 along x from 2400: halves go to the even neighbour.
    ASSERT_TRUE(NaikanModule::SetCeilingPlane(r, 0, 0.1, -1, 0, 2400));
    // At x = 1000 the height is 0.1*1000 + 2400 = 2500, which the refused cases below use as their
    // reference.
    EXPECT_EQ(NaikanModule::PlaneHeightAt({1000, 0}, r, 0), 2500);
    EXPECT_EQ(NaikanModule::PlaneHeightAt({5, 0}, r, 0), 2400);    // 2400.5
    EXPECT_EQ(NaikanModule::PlaneHeightAt({15, 0}, r, 0), 2402);   // 2401.5
    EXPECT_EQ(gTenjyouPolys[r].Polys[0].PointCount, 4);   // the outline stays

    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        int16_t room, polygon;
        // Each row has one thing wrong. The vertical plane has b = 0, and the height is found by
        // dividing by b.
        double a, b, c, d;
    } refused[] = {
        {"vertical plane", r, 0, 1, 0, 0, 5},
        {"polygon past the count", r, 1, 0, -1, 0, 2000},
        {"negative polygon", r, -1, 0, -1, 0, 2000},
        {"room past the table", int16_t(gTenjyouPolys.ubound() + 1), 0, 0, -1, 0, 2000},
        {"not a number", r, 0, std::nan(""), -1, 0, 2000},
        {"infinite", r, 0, 0, -1, 0, inf},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(NaikanModule::SetCeilingPlane(c.room, c.polygon, c.a, c.b, c.c, c.d));
        // Read again after each refusal, so that a partly written plane would show under the name
        // of its row.
        EXPECT_EQ(NaikanModule::PlaneHeightAt({1000, 0}, r, 0), 2500);   // unchanged
    }
    EXPECT_EQ(NaikanModule::PlaneHeightAt({0, 0}, r, 1), std::nullopt);
    EXPECT_EQ(NaikanModule::PlaneHeightAt({0, 0}, int16_t(gTenjyouPolys.ubound() + 1), 0), std::nullopt);
    // A polygon that never got a plane has no height.
    gTenjyouPolys[r].Polys[0].PlaneB = 0;
    // The polygon is still counted and has its outline; b = 0 alone makes the answer empty.
    EXPECT_EQ(NaikanModule::PlaneHeightAt({0, 0}, r, 0), std::nullopt);
}

// The ceiling is sloped by 0.25, so a default or level one put in its place would not pass as the
// old one.
TEST_F(NaikanTablesTest, AFailedOpenKeepsTheCeilingsThatLiveOnlyInMemory)
{
    const int16_t n = makeElement(1, ObjKind::Room);
    ASSERT_GE(n, 0);
    gDrawNode[n].Points = square(3640);
    gDrawNode[n].PointCount = 4;
    const int16_t r = gDrawNode[n].RecIndex;
    oneCeiling(r, 0.25, -1, 0, 2400);
    // This is a copy and not a reference, as the failed read may rewrite the table it comes from.
    const TenjyouList before = gTenjyouPolys[r];

    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.qsz"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data starts with zero bytes, where a plain C string would
    // end at once.
    f.write(QByteArray("\0\0broken", 8));
    // Closing writes the bytes out before the reader opens the same path.
    f.close();
    EXPECT_EQ(FileIOModule::ReadDrawingFileOrKeep(bad, 0), 0);
    EXPECT_TRUE(FileIOModule::LastReadKeptDrawing());
    ASSERT_EQ(Drawlinks[1].Count, 1);
    // The room is found again through its list, so the test does not depend on the node and record
    // keeping their old indexes.
    const int16_t kept = gDrawNode[Drawlinks[1].First].RecIndex;
    ASSERT_TRUE(gTenjyouPolys.inRange(kept));
    EXPECT_EQ(gTenjyouPolys[kept], before);
}
