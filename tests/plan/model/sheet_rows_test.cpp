// The drawing's estimate rows in the estimate database: rooms get their
// sheet's lines, elements copy and delete theirs, the rows travel in the
// drawing file and a plain open puts that drawing's rows back.
#include <QFile>

#include "master_db_fixture.h"

#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_file_sections.h"
#include "plan/model/file_io.h"
#include "plan/model/room_quantities.h"
#include "plan/model/sheet_rows.h"
#include "platform/io/binstream.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "sheets/document/cad_module.h"

namespace {

// The columns of an estimate row that the tests compare. A NULL name reads as an empty string, so
// tests that care about NULL ask the database directly.
struct Row {
    int kind;
    int no;
    int bui;
    QString name;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside Row; failures then
// show the values instead of raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    *os << "{" << r.kind << ", " << r.no << ", " << r.bui << ", " << r.name.toStdString() << "}";
}

class SheetRowsTest : public MasterDbTest {
protected:
    void SetUp() override
    {
        MasterDbTest::SetUp();
        // As at start-up: the database is open before the first drawing, so
        // rows an earlier test kept in memory are not this drawing's.
        FileIOModule::ClearSheetRowsForNewDrawing();
    }
    static void sql(const QString& statement, const QVariantList& params = {})
    {
        ASSERT_TRUE(gSheetDB.execute(statement, params)) << gSheetDB.lastError().toStdString();
    }
    // The sheet ID is fixed at 7. An empty name is stored as NULL, not as an empty text.
    static void addRow(int kind, int no, int bui, const QString& name = QString())
    {
        sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"部位ID\") "
                           "VALUES (?, ?, 7, ?, ?)"),
            {kind, no, name.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(name), bui});
    }
    // Every row in the order of its counter.
    static std::vector<Row> table()
    {
        std::vector<Row> out;
        // SQL promises no order by itself; sorting by the counter gives the order of insertion.
        const auto r = gSheetDB.exec(QStringLiteral("SELECT \"種別\", \"シートNo\", \"部位ID\", \"シート名\" FROM "
                                                    "\"物件シート\" ORDER BY \"積算ID\""));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        for (const QVariantList& v : r.rows)
            out.push_back({v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toString()});
        return out;
    }
    static void withSquare(int16_t n)
    {
        gDrawNode[n].Points.redim(4);
        const PlanPoint pts[4] = {{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}};
        for (int i = 0; i < 4; ++i)
            gDrawNode[n].Points[i] = pts[i];
        gDrawNode[n].PointCount = 4;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
};

TEST_F(SheetRowsTest, NewRoomGetsItsSheetLinesInPartThenLineOrderOnce)
{
    sql(QStringLiteral("INSERT INTO \"部屋マスタ\" VALUES (7, '洋室標準', 1, 1)"));
    // The lines are deliberately out of order. Sorted by part, then by insertion, sheet 7 gives b,
    // c, a; the line of sheet 8 must not appear.
    sql(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"計算式\") VALUES "
                       "(7, 20, 'a'), (7, 10, 'b'), (7, 10, 'c'), (8, 10, 'x')"));
    const int16_t room = makeElement(1, ObjKind::Room);
    withSquare(room);
    RoomRec& rec = gRoomRec[gDrawNode[room].RecIndex];
    // The update picks the lines by this ID, so it has to be set first.
    rec.SheetId = 7;
    CommonVozurModule::UpdateRoomSheetData(room);
    // -1 records that the room has its rows; this is what keeps the second update below from
    // adding them again.
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].EstimateFlag, -1);
    const auto formulas = gSheetDB.exec(QStringLiteral("SELECT \"計算式\", \"シート名\", \"シート属性\", \"シートNo\" FROM "
                                                       "\"物件シート\" WHERE \"種別\" = 2 ORDER BY \"積算ID\""));
    ASSERT_EQ(formulas.rows.size(), 3u);
    EXPECT_EQ(formulas.rows[0][0].toString(), QStringLiteral("b"));
    EXPECT_EQ(formulas.rows[1][0].toString(), QStringLiteral("c"));
    EXPECT_EQ(formulas.rows[2][0].toString(), QStringLiteral("a"));
    EXPECT_EQ(formulas.rows[0][1].toString(), QStringLiteral("洋室標準"));
    EXPECT_EQ(formulas.rows[0][2].toInt(), 1);
    // A room's rows are tied to its node index.
    EXPECT_EQ(formulas.rows[0][3].toInt(), room);
    // Once in the room's life.
    CommonVozurModule::UpdateRoomSheetData(room);
    EXPECT_EQ(table().size(), 3u);
}

TEST_F(SheetRowsTest, SheetMissingFromTheMasterGivesNullNamesThatSaveAndReloadEmpty)
{
    // The sheet has a line but no entry in the room master, so there is nothing to take its name
    // and attribute from. The row is inserted all the same.
    sql(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\") VALUES (9, 10)"));
    TextModule::InsertRoomSheet(5, 9);
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"シート名\" IS NULL AND "
                                             "\"シート属性\" IS NULL AND \"部材ID\" IS NULL AND \"積算数量\" IS NULL"))
                  .toInt(),
              1);
    SheetModule::LoadBukkenSheet();
    ASSERT_EQ(gBukkenSheetCount, 1);
    // In memory each NULL becomes an empty string or 0.
    EXPECT_EQ(gBukkenSheet[0], (BukkenSheetRow{2, 5, 9, QString(), 0, 10, 0, 0.0f, QString()}));
    EXPECT_EQ(gBukkenSheet[1], BukkenSheetRow{});   // the spare row
    // Storing moves the rows back and empties the memory copy. The empty name turns into NULL
    // again, and the count of 1 also shows that the old row was replaced and not doubled.
    SheetModule::StoreBukkenSheet();
    EXPECT_EQ(gBukkenSheetCount, 0);
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"シート名\" IS NULL")).toInt(), 1);
    // A sheet without lines adds nothing.
    TextModule::InsertRoomSheet(6, 99);
    EXPECT_EQ(table().size(), 1u);
}

TEST_F(SheetRowsTest, CopyDeleteAndSheetNumbersWorkOnOneKindAndNumber)
{
    addRow(3, 12, 10, QStringLiteral("枠"));
    addRow(3, 12, 20, QStringLiteral("額縁"));
    // The copies keep part and name and get only the new number; the source rows stay.
    SheetModule::CopyTateguSheet(12, 40);
    SheetModule::CopyTateguSheet(13, 41);   // no rows: nothing
    EXPECT_EQ(table(), (std::vector<Row>{{3, 12, 10, QStringLiteral("枠")}, {3, 12, 20, QStringLiteral("額縁")},
                                         {3, 40, 10, QStringLiteral("枠")}, {3, 40, 20, QStringLiteral("額縁")}}));

    // The same number under four kinds: deleting the fixture's sheet may take only kind 4.
    for (int kind : {2, 3, 4, 5})
        addRow(kind, 5, 1);
    SheetModule::DeleteBihinSheet(5);
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT group_concat(\"種別\") FROM \"物件シート\" WHERE \"シートNo\" = 5"))
                  .toString(),
              QStringLiteral("2,3,5"));

    vb::Array<int16_t> none = SheetModule::GetSheetNoList(4);
    // The upper bound is the count, and a 0 stands behind the last number. Without rows that
    // leaves a single 0.
    EXPECT_EQ(none.ubound(), 0);
    EXPECT_EQ(none[0], 0);
    addRow(5, 9, 1);
    addRow(5, 3, 1);
    // Kind 5 had the numbers 5, 9 and 3; without 5 the list comes back sorted as 3, 9, 0.
    SheetModule::DeleteOtherSheet(5);
    const vb::Array<int16_t> list = SheetModule::GetSheetNoList(5);
    ASSERT_EQ(list.ubound(), 2);
    EXPECT_EQ(list[0], 3);
    EXPECT_EQ(list[1], 9);
    EXPECT_EQ(list[2], 0);
}

TEST_F(SheetRowsTest, SectionFifteenHoldsTheRowsAndTheSpareRow)
{
    // Writes section 15 to memory and returns its bytes. The check inside is an EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    const auto sectionOf = [] {
        platform::BinaryWriter out = platform::BinaryWriter::toMemory();
        EXPECT_TRUE(DrawingFileSections::WriteSettingsSection(out, 15));
        out.commit();
        return out.data();
    };
    SheetModule::LoadBukkenSheet();
    const QByteArray empty = sectionOf();
    // n, n, one dimension, one stored row, lower bound 0, one empty row.
    const QByteArray emptyRow = QByteArray::fromHex("0000" "0000" "0000" "0000" "0000" "0000" "00000000" "00000000" "0000");
    EXPECT_EQ(empty, QByteArray::fromHex("0000" "0000" "0100" "01000000" "00000000") + emptyRow);

    addRow(2, 1, 10, QStringLiteral("床"));
    // 70000 does not fit into 16 bits, so it checks the wide material field; 1.5 is exact in a
    // float and can be compared directly.
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"部位ID\", \"部材ID\", "
                       "\"積算数量\", \"計算式\") VALUES (3, 2, 4, 20, 70000, 1.5, 'x')"));
    // A negative number must survive the trip through the file as well.
    addRow(5, -3, 30);
    SheetModule::LoadBukkenSheet();
    ASSERT_EQ(gBukkenSheetCount, 3);
    const QByteArray three = sectionOf();
    // The header has 14 bytes, low byte first. It gives the count 3 twice, but 4 as the stored
    // rows, because the spare row is written too.
    EXPECT_EQ(three.left(14), QByteArray::fromHex("0300" "0300" "0100" "04000000" "00000000"));
    EXPECT_TRUE(three.endsWith(emptyRow));

    // Read back: the same three rows and the spare.
    const vb::Array<BukkenSheetRow> saved = gBukkenSheet;
    // Empties the memory copy, so that what is compared below can only come from the bytes.
    TextModule::ClearSheetArray();
    platform::BinaryReader in = platform::BinaryReader::fromBytes(three);
    DrawingFileSections::ReadState st;
    ASSERT_TRUE(DrawingFileSections::ReadSettingsSection(in, 15, st));
    EXPECT_EQ(gBukkenSheetCount, 3);
    EXPECT_TRUE(gBukkenSheet == saved);
    EXPECT_EQ(gBukkenSheet[1], (BukkenSheetRow{3, 2, 4, QString(), 0, 20, 70000, 1.5f, QStringLiteral("x")}));
}

TEST_F(SheetRowsTest, OpeningADrawingPutsItsOwnRowsBackAndAFailedOpenKeepsThem)
{
    addRow(2, 1, 10, QStringLiteral("A"));
    // Writing returns 0 for success, whereas reading returns -1 for success and 0 for failure.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path("a.qsz"), false), 0);
    EXPECT_EQ(gBukkenSheetCount, 0);   // the save does not keep them in memory
    // Replaces the rows by hand, so that the second file holds a different set from the first.
    sql(QStringLiteral("DELETE FROM \"物件シート\""));
    addRow(2, 1, 10, QStringLiteral("B1"));
    addRow(4, 2, 20, QStringLiteral("B2"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path("b.qsz"), false), 0);

    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("a.qsz"), 0), -1);
    // Opening replaces the table: the rows of B are gone and not mixed with those of A.
    EXPECT_EQ(table(), (std::vector<Row>{{2, 1, 10, QStringLiteral("A")}}));
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("b.qsz"), 0), -1);
    EXPECT_EQ(table(), (std::vector<Row>{{2, 1, 10, QStringLiteral("B1")}, {4, 2, 20, QStringLiteral("B2")}}));

    QFile bad(path("bad.qsz"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a drawing");
    bad.close();
    EXPECT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("bad.qsz"), 0), 0);
    // The failed open must leave the two rows of B, which is still the current drawing.
    EXPECT_EQ(table().size(), 2u);

    // A new drawing starts without rows.
    FileIOModule::ClearSheetRowsForNewDrawing();
    EXPECT_TRUE(table().empty());
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path("new.qsz"), false), 0);
    // Puts rows into the table first; otherwise opening the new drawing would have nothing to
    // clear.
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("b.qsz"), 0), -1);
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("new.qsz"), 0), -1);
    EXPECT_TRUE(table().empty());
}

TEST_F(SheetRowsTest, OldPartIdsAreRenumberedInOrder)
{
    for (int bui : {1, 2, 3, 6, 7, 9})
        addRow(3, 1, bui);
    // Must run before the next insert, since it gives the material to every row with part 6.
    sql(QStringLiteral("UPDATE \"物件シート\" SET \"部材ID\" = 5 WHERE \"部位ID\" = 6"));
    addRow(3, 2, 6);   // no material: goes
    // Each kind has its own numbering. In kind 2 part 3 becomes 30, while in kind 3 it becomes 50;
    // in kind 4 part 4 becomes 40, and kind 5 keeps its 4.
    addRow(2, 1, 3);
    addRow(4, 1, 4);
    addRow(5, 1, 4);
    SheetModule::ConvertOldBuiID();
    // The inner query sorts by the counter, so the joined part IDs follow the order of insertion.
    const auto r = gSheetDB.exec(QStringLiteral("SELECT \"種別\", group_concat(\"部位ID\") FROM (SELECT * FROM "
                                                "\"物件シート\" ORDER BY \"積算ID\") GROUP BY \"種別\" ORDER BY \"種別\""));
    ASSERT_EQ(r.rows.size(), 4u);
    EXPECT_EQ(r.rows[0][1].toString(), QStringLiteral("30"));
    // From 1, 2, 3, 6, 7, 9. The fourth entry is the old part 6 with its material, which becomes
    // 20 like the old 2.
    EXPECT_EQ(r.rows[1][1].toString(), QStringLiteral("10,20,50,20,80,100"));
    EXPECT_EQ(r.rows[2][1].toString(), QStringLiteral("40"));
    EXPECT_EQ(r.rows[3][1].toString(), QStringLiteral("4"));
}

TEST_F(SheetRowsTest, DuplicatedFigureFixtureGetsItsOwnDefinitionAndPart)
{
    const auto define = [](int16_t code, int16_t category, const QString& name) {
        const int16_t d = BihinModule::AllocBihinDef();
        gBihinDef[d] = BihinDef(code, name, QString(), 0, 0, category, 1);
        return d;
    };
    define(7, 0, QStringLiteral("机"));
    // A figure fixture: its category is 1004, and its name is also the name of the part that holds
    // its drawing.
    define(250, 1004, QStringLiteral(":b250"));
    const int16_t figure = CADModule::FindOrAddPart(QStringLiteral(":b250"), 1.0f);
    // New elements go to the selected part. SelectPart returns the one selected before, which is
    // put back once the two lines are drawn.
    const int16_t before = CADModule::SelectPart(figure);
    CADModule::AddLineElement({0, 0}, {100, 0}, 1, 0, 0);
    CADModule::AddLineElement({0, 0}, {0, 100}, 1, 0, 0);
    CADModule::SelectPart(before);

    const int16_t defs = gBihinDef.Count;
    // An ordinary fixture keeps its code and gets no new definition.
    EXPECT_EQ(TextModule::DuplicateBihinLink(7), 7);
    EXPECT_EQ(gBihinDef.Count, defs);
    // The copy takes the next code, and its name follows from it: :b251.
    EXPECT_EQ(TextModule::DuplicateBihinLink(250), 251);
    ASSERT_EQ(gBihinDef.Count, defs + 1);
    const int16_t copy = BihinModule::FindBihinDef(251);
    ASSERT_GE(copy, 0);
    EXPECT_EQ(gBihinDef[copy].Name, QStringLiteral(":b251"));
    EXPECT_EQ(gBihinDef[copy].Category, 1004);
    const int16_t part = CADModule::FindPart(QStringLiteral(":b251"));
    ASSERT_GE(part, 0);
    ASSERT_EQ(CADModule::GetPartElementCount(part), 2);
    // Deep copies: the elements have records of their own.
    int16_t type = 0, flags = 0;
    int32_t a = 0, b = 0;
    int16_t p = figure;
    CADModule::GetElementEntry(0, type, a, flags, p);
    // p is passed by reference, so it is set anew for the second part.
    p = part;
    CADModule::GetElementEntry(0, type, b, flags, p);
    // If both parts named the same record, editing the copy would change the original too.
    EXPECT_NE(a, b);
}

TEST_F(SheetRowsTest, ClosedDatabaseThrowsAndTheDrawingKeepsItsRows)
{
    SheetModule::CloseSheetDatabase();
    // With the database closed these calls throw; a caller that has to go on without it must catch
    // the error or test for it first.
    EXPECT_THROW(SheetModule::DeleteRoomSheet(RoomRec{}), vb::RuntimeError);
    EXPECT_THROW(SheetModule::CopyOtherSheet(1, 2), vb::RuntimeError);
    EXPECT_THROW(SheetModule::LoadBukkenSheet(), vb::RuntimeError);
    EXPECT_THROW(TextModule::InsertRoomSheet(1, 7), vb::RuntimeError);

    // Room editing goes on; the rows come later.
    const int16_t room = makeElement(1, ObjKind::Room);
    withSquare(room);
    CommonVozurModule::UpdateRoomSheetData(room);
    // The flag stays 0, so the room does not count as having its rows.
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].EstimateFlag, 0);

    // Rows read while the database is closed stay with the drawing.
    gBukkenSheet.redim(2);
    gBukkenSheet[0] = {2, 1, 7, QStringLiteral("床"), 1, 10, 3, 2.5f, QStringLiteral("f")};
    gBukkenSheet[1] = {4, 2, 8, QString(), 0, 20, 0, 0, QString()};
    gBukkenSheetCount = 2;
    const vb::Array<BukkenSheetRow> rows = gBukkenSheet;
    // There is no table to read from, so the save has to take the rows from memory.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path("kept.qsz"), false), 0);
    TextModule::ClearSheetArray();
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("kept.qsz"), 0), -1);
    EXPECT_EQ(gBukkenSheetCount, 2);
    // Saves what was just read, so the rows must survive a second round without ever reaching the
    // database.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path("again.qsz"), false), 0);
    TextModule::ClearSheetArray();
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("again.qsz"), 0), -1);
    EXPECT_TRUE(gBukkenSheet == rows);

    // Once the database is back, the next open puts them there.
    SheetModule::OpenSheetDatabase();
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path("again.qsz"), 0), -1);
    // The rows have moved into the table, so the memory copy is empty again.
    EXPECT_EQ(gBukkenSheetCount, 0);
    EXPECT_EQ(table(), (std::vector<Row>{{2, 1, 10, QStringLiteral("床")}, {4, 2, 20, QString()}}));
}

// Starts from the plain model fixture because these tests choose the database path and open the
// database themselves.
class SheetDatabaseFileTest : public ModelTest {
protected:
    void TearDown() override
    {
        // Closes the file before the members are destroyed, since the temporary folder is removed
        // with them.
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
    }
    QTemporaryDir dir;
    std::shared_ptr<platform::RecordingUiHandler> ui = std::make_shared<platform::RecordingUiHandler>();
    // Must stay below ui, from which it is initialised; members are built in the order of
    // declaration.
    platform::ScopedUiHandler scoped{ui};
};

TEST_F(SheetDatabaseFileTest, MissingWorkingFileComesFromTheTwinOrIsReported)
{
    gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
    // No twin either: reported, the database stays closed.
    SheetModule::OpenSheetDatabase();
    EXPECT_FALSE(gSheetDB.isOpen());
    ASSERT_GE(ui->msgBoxPrompts().size(), 1);
    // The message names the twin, not the working file that was asked for.
    EXPECT_EQ(ui->msgBoxPrompts().front(),
              QStringLiteral("ファイル「") + dir.filePath(QStringLiteral("qs_Engine3.ebf")) +
                  QStringLiteral("」が見つかりません。"));

    // A twin whose row table predates the counter: restored, then rebuilt
    // with the counter, rows in their order.
    {
        // The block ends the twin's connection before the file is used as the source.
        platform::Database twin;
        ASSERT_TRUE(twin.open(dir.filePath(QStringLiteral("qs_Engine3.ebf")), QStringLiteral("twin"),
                              platform::Database::OpenMode::Create));
        ASSERT_TRUE(twin.execute(QStringLiteral("CREATE TABLE \"物件シート\" (\"種別\" INTEGER, \"シートNo\" INTEGER, "
                                                "\"シートID\" INTEGER, \"シート名\" TEXT, \"シート属性\" INTEGER, "
                                                "\"部位ID\" INTEGER, \"部材ID\" INTEGER, \"積算数量\" REAL, \"計算式\" TEXT)")));
        // The names are not in alphabetical order, so the result c, a, b can only come from the
        // order of the rows.
        ASSERT_TRUE(twin.execute(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シート名\") VALUES "
                                                "(2, 'c'), (2, 'a'), (2, 'b')")));
    }
    // Drops the message recorded above, so that the empty list below speaks for the second open
    // alone.
    ui->calls.clear();
    SheetModule::OpenSheetDatabase();
    ASSERT_TRUE(gSheetDB.isOpen());
    EXPECT_TRUE(ui->calls.empty());
    // The working file was made from the twin, and the counter column checked next was added to
    // it.
    EXPECT_TRUE(QFile::exists(gMasterDBPath));
    EXPECT_TRUE(gSheetDB.columns(QStringLiteral("物件シート")).contains(QStringLiteral("積算ID")));
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT group_concat(\"シート名\") FROM (SELECT * FROM \"物件シート\" "
                                             "ORDER BY \"積算ID\")"))
                  .toString(),
              QStringLiteral("c,a,b"));
}

} // namespace
