// The auxiliary and grid line table: allocation, numbering, kinds, selection,
// editing and its drawing-file section.
#include <gtest/gtest.h>

#include <functional>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "app/app_globals.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "plan/model/object_store.h"
#include "platform/io/binstream.h"
#include "structure_fixture.h"

using namespace HojyoModule;

namespace {

// Checks the global table of auxiliary and grid lines, from adding and freeing records to saving
// and loading them. Records keep their index for as long as they are in use; freed ones go onto a
// free list headed by gHojyoFree, and selected ones onto a chain headed by gHojyoSelHead, both
// ended by -1. gHojyoCount is the high-water mark, not the number of lines in use, so a walk over
// the table can meet freed records, marked by Storey -1. Grid lines are relabelled whenever one is
// added, removed or changes kind. Several tests use fixed indexes and therefore need a table that
// starts empty.
class HojyoTable : public StructureTest {
protected:
    static int16_t vline(int32_t x, int16_t kind = kGridLine, int16_t storey = 1)
    {
        return AddHojyoLine({x, 0}, {x, 8000}, storey, kind);
    }
    static int16_t hline(int32_t y, int16_t kind = kGridLine, int16_t storey = 1)
    {
        return AddHojyoLine({0, y}, {9000, y}, storey, kind);
    }
    static QString label(int16_t i) { return gHojyoLines[i].Label; }
    // Follows the selection from its head. The limit of 100 ends the walk if a broken chain loops,
    // so that the comparison fails and the test does not hang.
    static std::vector<int16_t> chain()
    {
        std::vector<int16_t> out;
        for (int16_t c = gHojyoSelHead; c != -1 && out.size() < 100; c = gHojyoLines[c].SelNext)
            out.push_back(c);
        return out;
    }
    // Saves the current table to memory, giving the same bytes that the drawing file holds for it.
    static QByteArray section()
    {
        platform::BinaryWriter w = platform::BinaryWriter::toMemory();
        SaveHojyoLines(w);
        return w.data();
    }
};

// The free list works as a stack: after freeing 3 and then 5, the next two lines get 5 and then 3.
// The count stays at 6 because neither freeing nor reusing moves the high-water mark.
TEST_F(HojyoTable, FreedIndexesAreReusedLastFreedFirst)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(AddHojyoLine({i * 100, 0}, {i * 100 + 50, 70}, 1, kAuxLine), i);
    DeleteHojyoLine(3);
    EXPECT_EQ(AddHojyoLine({0, 0}, {10, 10}, 1, kAuxLine), 3);
    DeleteHojyoLine(3);
    DeleteHojyoLine(5);
    EXPECT_EQ(AddHojyoLine({0, 0}, {10, 10}, 1, kAuxLine), 5);
    EXPECT_EQ(AddHojyoLine({0, 0}, {10, 10}, 1, kAuxLine), 3);
    EXPECT_EQ(gHojyoCount, 6);
}

// Ten lines fill indexes 0 to 9, so the eleventh gets index 10 and brings the growth. The array's
// upper bound equals the capacity, which leaves one slot more than the capacity says.
TEST_F(HojyoTable, EleventhLineRaisesTheCapacityByTen)
{
    for (int i = 0; i < 10; ++i)
        AddHojyoLine({i, 0}, {i + 5, 9}, 1, kAuxLine);
    EXPECT_EQ(gHojyoMax, 10);
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 9}, 1, kAuxLine), 10);
    EXPECT_EQ(gHojyoMax, 20);
    EXPECT_EQ(gHojyoLines.ubound(), 20);
}

TEST_F(HojyoTable, FullTableRefusesTheLineAndKeepsTheOthers)
{
    // Another step of ten would give 32770, beyond the 32767 an int16_t index can hold. The table
    // is filled by hand up to its last permitted size so that the next line has to be refused.
    gHojyoMax = 32760;
    gHojyoLines.redim(32760);
    gHojyoCount = 32760;
    for (int16_t i = 0; i < gHojyoCount; ++i)
        gHojyoLines[i] = HojyoLine{1, 0, i, 100, i, {}, kAuxLine, -1, 1};
    const auto before = gHojyoLines;
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 0}, 1, kGridLine), -1);
    EXPECT_EQ(gHojyoMax, 32760);
    EXPECT_EQ(gHojyoCount, 32760);
    // The refused line was a grid line, so comparing the whole table also shows that no labels
    // were touched.
    EXPECT_TRUE(gHojyoLines == before);
}

// Labels follow position, not the order of adding. The line at 5000 is alone at first, becomes "2"
// when 1000 is added and "3" when 3000 comes between them, so a label must not be used to identify
// a line.
TEST_F(HojyoTable, VerticalGridLinesAreNumberedLeftToRight)
{
    const int16_t a = vline(5000), b = vline(1000);
    EXPECT_EQ(label(a), "2");
    EXPECT_EQ(label(b), "1");
    const int16_t c = vline(3000);
    EXPECT_EQ(label(a), "3");
    EXPECT_EQ(label(b), "1");
    EXPECT_EQ(label(c), "2");
}

// Plan y grows down the screen, so the largest y is the bottom line and gets "A".
TEST_F(HojyoTable, HorizontalGridLinesAreLetteredFromTheBottomOfTheScreen)
{
    const int16_t top = hline(0), bottom = hline(8000);
    EXPECT_EQ(label(top), "B");
    EXPECT_EQ(label(bottom), "A");
}

TEST_F(HojyoTable, TwentySeventhHorizontalGridLineHasNoLetter)
{
    std::vector<int16_t> lines;
    for (int i = 0; i < 27; ++i)
        lines.push_back(hline(i * 100));
    EXPECT_EQ(label(lines[0]), "");      // smallest y comes last
    EXPECT_EQ(label(lines[1]), "Z");
    EXPECT_EQ(label(lines[26]), "A");
}

// Only vertical and horizontal lines can be grid lines. The request is not refused but changed to
// the auxiliary kind, so the line also keeps its storey 2 instead of the 0 that grid lines get,
// and takes no number.
TEST_F(HojyoTable, ObliqueGridLineIsStoredAsAuxiliary)
{
    const int16_t v = vline(1000);
    const int16_t o = AddHojyoLine({0, 0}, {1000, 1000}, 2, kGridLine);
    EXPECT_EQ(gHojyoLines[o].Kind, kAuxLine);
    EXPECT_EQ(label(o), "");
    EXPECT_EQ(gHojyoLines[o].Storey, 2);
    EXPECT_EQ(label(v), "1");
}

TEST_F(HojyoTable, GridLineOfAStoreyBelongsToEveryStorey)
{
    const int16_t g = vline(1000, kGridLine, 2);
    // Storey 0 stands for all storeys, and HojyoLineMatches accepts it for any of the three asked
    // about. An auxiliary line keeps the storey it was given.
    EXPECT_EQ(gHojyoLines[g].Storey, 0);
    for (int16_t s = 1; s <= 3; ++s)
        EXPECT_TRUE(HojyoLineMatches(g, s));
    const int16_t a = vline(2000, kAuxLine, 2);
    EXPECT_FALSE(HojyoLineMatches(a, 1));
    EXPECT_TRUE(HojyoLineMatches(a, 2));
}

// Deleting "2" of 1, 2, 3 leaves 1, 2 -- also when the free list's head
// reads like a grid kind.
TEST_F(HojyoTable, DeletingAGridLineRenumbersWithoutAGap)
{
    for (bool freeHeadTwo : {false, true}) {
        SCOPED_TRACE(freeHeadTwo);
        FileIOModule::InitDrawingData();
        for (int i = 0; i < 3; ++i)
            AddHojyoLine({0, 0}, {7, 9}, 1, kAuxLine);
        const int16_t a = vline(1000), b = vline(2000), c = vline(3000);
        ASSERT_EQ(label(b), "2");
        if (freeHeadTwo) {
            DeleteHojyoLine(2);
            ASSERT_EQ(gHojyoFree, 2);
        }
        DeleteHojyoLine(b);
        EXPECT_EQ(label(a), "1");
        EXPECT_EQ(label(c), "2");
        EXPECT_EQ(gHojyoLines[b].Storey, -1);
        EXPECT_EQ(gHojyoFree, b);
    }
}

// A second free-list entry would make the record link to itself and be handed out twice. The two
// lines added at the end show that it is not: the first gets b, the next the new index 2.
TEST_F(HojyoTable, DeletingTwiceOrASelectedLineKeepsTheListsSound)
{
    const int16_t a = vline(1000), b = vline(2000);
    SelectHojyoLine(a);
    SelectHojyoLine(b);
    DeleteHojyoLine(b);
    EXPECT_EQ(chain(), std::vector<int16_t>{a});
    DeleteHojyoLine(b);   // already free: no second free-list entry
    EXPECT_EQ(gHojyoFree, b);
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 5}, 1, kAuxLine), b);
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 5}, 1, kAuxLine), 2);
}

TEST_F(HojyoTable, SwitchingKindsNumbersAndUnnumbers)
{
    const int16_t g1 = vline(1000), g2 = vline(2000), g3 = vline(3000);
    const int16_t aux = vline(1500, kAuxLine);
    const int16_t oblique = AddHojyoLine({0, 0}, {300, 700}, 1, kAuxLine);
    SelectHojyoLine(aux);
    SelectHojyoLine(oblique);
    // The toggle turns the auxiliary line at x = 1500 into a grid line, and it takes number 2
    // between 1000 and 2000. The oblique line is selected too but cannot become a grid line and
    // stays as it is.
    ToggleHojyoGridLines(1);
    EXPECT_EQ(gHojyoLines[aux].Kind, kGridLine);
    EXPECT_EQ(gHojyoLines[oblique].Kind, kAuxLine);
    EXPECT_EQ(label(g1), "1");
    EXPECT_EQ(label(aux), "2");
    EXPECT_EQ(label(g2), "3");
    EXPECT_EQ(label(g3), "4");

    // Toggling keeps the selection, so without clearing it the second call would also switch the
    // line at 1500 back.
    ClearHojyoSelection();
    SelectHojyoLine(g2);
    ToggleHojyoGridLines(1);
    EXPECT_EQ(gHojyoLines[g2].Kind, kAuxLine);
    // A grid line belongs to storey 0, so on turning auxiliary it takes the storey passed to the
    // toggle.
    EXPECT_EQ(gHojyoLines[g2].Storey, 1);
    EXPECT_EQ(label(g2), "");
    EXPECT_EQ(label(g3), "3");
    EXPECT_EQ(chain(), std::vector<int16_t>{g2});
}

TEST_F(HojyoTable, SelectionChainRunsMostRecentFirst)
{
    for (int i = 0; i < 8; ++i)
        AddHojyoLine({i * 10, 0}, {i * 10 + 5, 100}, 1, i == 2 ? kGridLine : kAuxLine);
    SelectHojyoLine(4);
    SelectHojyoLine(7);
    SelectHojyoLine(2);
    // Selecting 7 again neither adds it twice nor moves it to the front: 4, 7, 2, 7 gives the
    // chain 2, 7, 4.
    SelectHojyoLine(7);
    EXPECT_EQ(chain(), (std::vector<int16_t>{2, 7, 4}));
    // The kind reported for a selection is that of its head, the line selected last. With nothing
    // selected the answer is the auxiliary kind.
    EXPECT_EQ(GetSelectedHojyoKind(), gHojyoLines[2].Kind);
    ClearHojyoSelection();
    EXPECT_FALSE(HasHojyoSelection());
    EXPECT_FALSE(IsHojyoLineSelected(7));
    EXPECT_EQ(GetSelectedHojyoKind(), kAuxLine);
}

TEST_F(HojyoTable, RectangleSelectsLinesWhollyInsideItsHalfOpenBox)
{
    const int16_t in = AddHojyoLine({0, 0}, {999, 999}, 1, kAuxLine);
    const int16_t edge = AddHojyoLine({0, 0}, {1000, 500}, 1, kAuxLine);
    const int16_t other = AddHojyoLine({10, 10}, {20, 30}, 2, kAuxLine);
    const int16_t grid = AddHojyoLine({500, 100}, {500, 900}, 2, kGridLine);
    // The corners come in reverse order and are sorted by the call. The upper limits are outside
    // the box, so a line ending at 999 is taken and one reaching x = 1000 is not. The grid line
    // was added for storey 2 and is still taken on storey 1.
    SelectHojyoLinesInRect({1000, 1000}, {0, 0}, 1);
    EXPECT_TRUE(IsHojyoLineSelected(in));
    EXPECT_FALSE(IsHojyoLineSelected(edge));
    EXPECT_FALSE(IsHojyoLineSelected(other));
    EXPECT_TRUE(IsHojyoLineSelected(grid));
    ClearHojyoSelection();
    // A box without height contains nothing, not even a line starting on its edge.
    SelectHojyoLinesInRect({0, 0}, {1000, 0}, 1);
    EXPECT_FALSE(HasHojyoSelection());
}

// Freeing a line also takes it off the selection chain, so deleting the selection must not lose
// its way to the next line. The remaining grid line moves from "2" to "1".
TEST_F(HojyoTable, DeletingTheSelectionFreesEveryLineOnIt)
{
    const int16_t a = vline(1000), b = vline(2000), c = vline(3000);
    SelectHojyoLine(a);
    SelectHojyoLine(c);
    DeleteSelectedHojyoLines();
    EXPECT_FALSE(HasHojyoSelection());
    EXPECT_EQ(gHojyoLines[a].Storey, -1);
    EXPECT_EQ(gHojyoLines[c].Storey, -1);
    EXPECT_EQ(label(b), "1");
}

// The selected line is copied in parallel at the given distance, on the side where the point lies,
// and the result is returned in s and e without changing the table. A point exactly on this line
// counts as the side of negative y.
TEST_F(HojyoTable, OffsetGoesToTheSideOfThePoint)
{
    struct Case {
        float x, y;
        PlanPoint s, e;
    };
    const int16_t l = AddHojyoLine({0, 0}, {1000, 0}, 1, kAuxLine);
    PlanPoint s, e;
    EXPECT_FALSE(OffsetSelectedHojyoLine(1, 500, 300, 500, s, e));
    SelectHojyoLine(l);
    for (const Case& c : {Case{500, 300, {0, 500}, {1000, 500}}, Case{500, -300, {0, -500}, {1000, -500}},
                          Case{500, 0, {0, -500}, {1000, -500}}}) {
        ASSERT_TRUE(OffsetSelectedHojyoLine(1, c.x, c.y, 500, s, e));
        EXPECT_EQ(s, c.s) << c.x << "," << c.y;
        EXPECT_EQ(e, c.e) << c.x << "," << c.y;
    }
    // The selected auxiliary line belongs to storey 1, so for storey 2 there is nothing to offset.
    EXPECT_FALSE(OffsetSelectedHojyoLine(2, 500, 300, 500, s, e));
    ClearHojyoSelection();
    // A line of zero length has no direction to move away from; the call still succeeds and
    // returns its two points unchanged.
    const int16_t z = AddHojyoLine({70, 80}, {70, 80}, 1, kAuxLine);
    SelectHojyoLine(z);
    ASSERT_TRUE(OffsetSelectedHojyoLine(1, 0, 0, 500, s, e));
    EXPECT_EQ(s, (PlanPoint{70, 80}));
    EXPECT_EQ(e, (PlanPoint{70, 80}));
}

TEST_F(HojyoTable, TransformRoundsHalvesToEvenAndKeepsLabels)
{
    const int16_t g = vline(1000);
    // Points are multiplied as row vectors, so the last row holds the shift, 0.5 in x and 2.5 in
    // y. 1000.5 becomes 1000, 2.5 becomes 2 and 8002.5 becomes 8002.
    const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0.5, 2.5, 1}};
    SelectHojyoLine(g);
    TransformSelectedHojyoLines(m);
    EXPECT_EQ(gHojyoLines[g].X1, 1000);
    EXPECT_EQ(gHojyoLines[g].Y1, 2);
    EXPECT_EQ(gHojyoLines[g].Y2, 8002);
    EXPECT_EQ(label(g), "1");
    const int16_t a = AddHojyoLine({0, 0}, {3, 7}, 1, kAuxLine);
    // TransformHojyoLine works on one index, whether or not the line is selected.
    TransformHojyoLine(a, m);
    EXPECT_EQ(gHojyoLines[a].X1, 0);
    EXPECT_EQ(gHojyoLines[a].Y1, 2);
}

TEST_F(HojyoTable, ExtentsTakeTheStoreysLinesOnly)
{
    AddHojyoLine({200, 0}, {100, 0}, 1, kAuxLine);
    AddHojyoLine({-5000, -5000}, {9000, 9000}, 2, kAuxLine);
    const int16_t gone = AddHojyoLine({-7000, 0}, {-6000, 0}, 1, kAuxLine);
    DeleteHojyoLine(gone);
    // The limits start inside out, so the first point that counts replaces them. The line runs
    // from x = 200 to 100, which shows that its ends are compared and not taken in order.
    PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
    GetHojyoExtents(1, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{100, 0}));
    EXPECT_EQ(mx, (PlanPoint{200, 0}));
}

TEST_F(HojyoTable, LinesFromTwoRoomsSharingAWall)
{
    const auto room = [](std::vector<PlanPoint> pts) {
        const int16_t n = CommonETCModule::AddDrawLink(1);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Room;
        // Here the upper bound is the last point's index, so the array holds exactly the corners.
        d.Points.redim(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
    };
    room({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    room({{3640, 0}, {7280, 0}, {7280, 2730}, {3640, 2730}});
    AddHojyoLinesFromElements(1);
    int shared = 0, total = 0;
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        const HojyoLine& l = gHojyoLines[i];
        ++total;
        EXPECT_EQ(l.Kind, kAuxLine);
        EXPECT_EQ(l.Storey, 1);
        if (l.X1 == 3640 && l.X2 == 3640)
            ++shared;
    }
    EXPECT_EQ(shared, 1);
    // The shared wall gives one line, the outer left and right sides one each, and the top and
    // bottom two each: 1 + 2 + 4 = 7.
    EXPECT_EQ(total, 7);   // the two outer sides split at the shared corners
    // Storey 2 has no rooms, so nothing is added.
    AddHojyoLinesFromElements(2);
    EXPECT_EQ(gHojyoCount, total);
}

TEST_F(HojyoTable, EveryChangeMarksTheDrawingModified)
{
    const double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {10, 0, 1}};
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"add", [] { vline(4000); }},
        {"delete", [] { DeleteHojyoLine(0); }},
        {"toggle", [] { SelectHojyoLine(0); ToggleHojyoGridLines(1); }},
        {"delete selection", [] { SelectHojyoLine(0); DeleteSelectedHojyoLines(); }},
        {"transform", [&] { SelectHojyoLine(0); TransformSelectedHojyoLines(m); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        FileIOModule::InitDrawingData();
        // The line gets index 0 in the fresh table, which the changes below rely on. Saving is
        // marked after it is added, so that only the change under test can set the modified state.
        vline(1000);
        CommonModule::MarkSaved();
        ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
        change();
        EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);
    }
}

TEST_F(HojyoTable, FreshTableIsTwoHundredNinetyTwoBytes)
{
    const QByteArray b = section();
    ASSERT_EQ(b.size(), 292);
    // The section begins with three little-endian 16-bit values: count 0, capacity 10 and free
    // head -1.
    EXPECT_EQ(b.left(6), QByteArray::fromHex("00000a00ffff"));
    platform::BinaryReader r = platform::BinaryReader::fromBytes(b);
    // Added after the section was taken, this line must disappear on loading, which replaces the
    // table and does not merge into it.
    vline(1000);
    LoadHojyoLines(r);
    EXPECT_EQ(gHojyoCount, 0);
    EXPECT_EQ(gHojyoMax, 10);
    EXPECT_EQ(gHojyoFree, -1);
    EXPECT_EQ(gHojyoLines.ubound(), 10);
    // The section has to be read to its last byte, since a reader left short of it would start the
    // following data in the wrong place.
    EXPECT_TRUE(r.atEnd());
}

TEST_F(HojyoTable, DamagedSectionIsRefusedOrRepaired)
{
    // Counts beyond the bytes left, a high-water mark above the capacity and
    // a free head outside the table are refused before anything changes.
    for (const QByteArray& bad : {QByteArray::fromHex("0000e803ffff"), QByteArray::fromHex("0b000a00ffff"),
                                  QByteArray::fromHex("0000ffffffff"), QByteArray::fromHex("010001000500")}) {
        FileIOModule::InitDrawingData();
        vline(1000);
        platform::BinaryReader r = platform::BinaryReader::fromBytes(bad);
        EXPECT_ANY_THROW(LoadHojyoLines(r)) << bad.toHex().constData();
        EXPECT_EQ(gHojyoCount, 1);
    }
    // A free-list link out of the table is cut, so no allocation follows it.
    FileIOModule::InitDrawingData();
    vline(1000);
    vline(2000);
    DeleteHojyoLine(0);
    // Only indexes 0 and 1 have been used, so the forged link to 9 points past them. After
    // loading, the free head 0 is still handed out, and the next line gets the new index 2 and not
    // 9.
    gHojyoLines[0].Kind = 9;   // beyond the high-water mark
    platform::BinaryReader r = platform::BinaryReader::fromBytes(section());
    LoadHojyoLines(r);
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 5}, 1, kAuxLine), 0);
    EXPECT_EQ(AddHojyoLine({0, 0}, {5, 5}, 1, kAuxLine), 2);
}

// Adds files in a temporary directory, which is removed with the fixture, to the table helpers.
class HojyoFile : public HojyoTable {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(HojyoFile, NewDrawingWritesTheEmptyTable)
{
    const QString a = path("new.qsz");
    // WriteDrawingFile reports success with 0, ReadDrawingFile with a value other than 0.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    const QByteArray bytes = read(a);
    // In the file the section follows the two bytes 2a 00. The test searches for both together, so
    // it does not depend on the offset.
    const QByteArray want = QByteArray::fromHex("2a00") + section();
    EXPECT_NE(bytes.indexOf(want), -1);
}

TEST_F(HojyoFile, LinesRoundTripByteExact)
{
    const int16_t g1 = vline(1000), g2 = vline(3000);
    hline(0);
    hline(8000);
    const int16_t aux = AddHojyoLine({0, 0}, {500, 700}, 2, kAuxLine);
    AddHojyoLine({5, 5}, {50, 5}, 3, kAuxLine);
    // Freeing g1 puts a free record into the saved table, so the free list has to survive the
    // round trip as well as the lines, labels and selection.
    DeleteHojyoLine(g1);
    SelectHojyoLine(aux);
    SelectHojyoLine(g2);
    const auto lines = gHojyoLines;
    const int16_t count = gHojyoCount, max = gHojyoMax, freeHead = gHojyoFree;

    const QString a = path("a.qsz"), b = path("b.qsz");
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a, false), 0);
    FileIOModule::InitDrawingData();
    ASSERT_NE(FileIOModule::ReadDrawingFile(a, 0), 0);
    EXPECT_TRUE(gHojyoLines == lines);
    EXPECT_EQ(gHojyoCount, count);
    EXPECT_EQ(gHojyoMax, max);
    EXPECT_EQ(gHojyoFree, freeHead);
    EXPECT_EQ(chain(), (std::vector<int16_t>{g2, aux}));
    // A normal save renumbers the sheet document's records, so the second
    // file is compared without it: everything else must come back byte-exact.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b, false), 0);
    const QString a2 = path("a2.qsz"), b2 = path("b2.qsz");
    // Set before each of the two writes that are compared, so both files lack the sheet section.
    gOmitSheetSection = -1;
    ASSERT_EQ(FileIOModule::WriteDrawingFile(b2, false), 0);
    FileIOModule::InitDrawingData();
    ASSERT_NE(FileIOModule::ReadDrawingFile(a, 0), 0);
    gOmitSheetSection = -1;
    ASSERT_EQ(FileIOModule::WriteDrawingFile(a2, false), 0);
    EXPECT_EQ(read(a2), read(b2));
    // The next line reuses the freed record.
    EXPECT_EQ(vline(6000), g1);
}

} // namespace
