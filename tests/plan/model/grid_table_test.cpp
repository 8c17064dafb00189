/*
 * Writes small grid files to a temporary folder, loads them into gGridTable and checks what the
 * loader and the division commands leave in the global grid state. A grid is read as a module
 * line, an origin line "x,y" and then division lines that start with a space. Loading appends, so
 * a test that wants a fresh start between loads has to empty gGridTable and gGridCount itself.
 * ApplyCurrentGrid turns the entry chosen by gCurGrid and its CurDiv into the division, pitch,
 * module and origin globals, and the next and previous commands move CurDiv and refresh the
 * division and pitch.
 */
#include <QFile>
#include <QTemporaryDir>

#include "model_fixture.h"
#include "plan/model/grid_table.h"

namespace {

class GridTableTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gGridTable.erase();
        gGridCount = 0;
        gCurGrid = 0;
    }
    // Each call overwrites the same grid.txt but adds to the table already in memory. A failed
    // assertion in here ends this helper, not the test that called it.
    void load(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("grid.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // The file is closed before loading so that buffered bytes are on disk when the loader
        // opens it by path.
        f.close();
        CommonVozurModule::LoadGridTableFrom(path);
    }
    // Copies the first DivCount entries, which leaves out the spare entry the table keeps behind
    // them.
    static std::vector<int16_t> divs(int g)
    {
        const GridRec& r = gGridTable[g];
        std::vector<int16_t> out;
        for (int i = 0; i < r.DivCount; ++i)
            out.push_back(r.Divs[i]);
        return out;
    }
    QTemporaryDir dir;
};

using Divs = std::vector<int16_t>;

} // namespace

TEST_F(GridTableTest, EightLineFileGivesTwoGrids)
{
    load("910\r\n0,0\r\n 1\r\n 2\r\n 4\r\n1000\r\n500,500\r\n 1\r\n");
    ASSERT_EQ(gGridCount, 2);
    EXPECT_EQ(gGridTable[0].Module, 910);
    EXPECT_EQ(divs(0), (Divs{1, 2, 4}));
    EXPECT_EQ(gGridTable[0].Divs.ubound(), 3);
    EXPECT_EQ(gGridTable[0].Divs[3], 0) << "spare entry";
    EXPECT_EQ(gGridTable[0].OriginCount, 1);
    EXPECT_EQ(gGridTable[0].Origins[0], (PlanPoint{0, 0}));
    EXPECT_EQ(gGridTable[1].Module, 1000);
    EXPECT_EQ(divs(1), (Divs{1}));
    EXPECT_EQ(gGridTable[1].Origins[0], (PlanPoint{500, 500}));
}

TEST_F(GridTableTest, CheckedInGridFileHasThe910Module)
{
    CommonVozurModule::LoadGridTableFrom(sourceDataFolder() + QStringLiteral("/grid.txt"));
    ASSERT_GE(gGridCount, 1);
    EXPECT_EQ(gGridTable[0].Module, 910);
    EXPECT_EQ(divs(0), (Divs{1, 2, 4}));
    gDataFolder = sourceDataFolder();
    // Without emptying the table, the grids of the first load would satisfy the count check below
    // even if LoadGridTable read nothing.
    gGridTable.erase();
    gGridCount = 0;
    CommonVozurModule::LoadGridTable();
    EXPECT_GE(gGridCount, 1);
}

TEST_F(GridTableTest, LoadingAppendsAndHeaderOnLastLineMakesNoGrid)
{
    // The 455 is a module line with nothing after it, so the count stays at 1 and the next load
    // puts its grid at index 1.
    load("910\r\n0,0\r\n 2\r\n455\r\n");
    EXPECT_EQ(gGridCount, 1);
    load("600\n10,20\n 3\n");   // line feeds alone end lines too
    ASSERT_EQ(gGridCount, 2);
    EXPECT_EQ(gGridTable[1].Module, 600);
    EXPECT_EQ(gGridTable[1].Origins[0], (PlanPoint{10, 20}));
}

TEST_F(GridTableTest, DamagedLinesStopTheLoadingKeepingCompletedGrids)
{
    const QByteArray cases[] = {
        "910\r\n0,0\r\n 1\r\nabc\r\n0,0\r\n 1\r\n",     // header not a number
        "910\r\n0,0\r\n 1\r\n1000\r\n5 5\r\n 1\r\n",    // origin without comma
        "910\r\n0,0\r\n 1\r\n1000\r\n0,0\r\n 99999\r\n", // division beyond 16 bits
        "910\r\n0,0\r\n 1\r\n40000\r\n0,0\r\n 1\r\n",    // module beyond 16 bits
    };
    // Each case starts with one complete 910 grid and breaks in the second. The half-read second
    // grid must not be counted, even where its header and origin were good, as with the division
    // 99999.
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        gGridTable.erase();
        gGridCount = 0;
        load(bytes);
        EXPECT_EQ(gGridCount, 1);
        EXPECT_EQ(gGridTable[0].Module, 910);
    }
    gGridTable.erase();
    gGridCount = 0;
    load("");
    EXPECT_EQ(gGridCount, 0);
    CommonVozurModule::LoadGridTableFrom(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(gGridCount, 0);
}

TEST_F(GridTableTest, NextAndPreviousDivisionWrap)
{
    load("910\r\n0,0\r\n 1\r\n 2\r\n 4\r\n");
    gGridTable[0].CurDiv = 2;
    CommonETCModule::ApplyCurrentGrid();
    EXPECT_EQ(gGridDiv, 4);
    // The pitch is the module divided by the division: 910 / 4 = 227.5.
    EXPECT_DOUBLE_EQ(gGridPitch, 227.5);
    // CurDiv 2 is the last of three divisions, so stepping forward wraps to 0, and stepping back
    // from 0 returns to 2.
    CommonETCModule::NextGridDivision();
    EXPECT_EQ(gGridTable[0].CurDiv, 0);
    EXPECT_DOUBLE_EQ(gGridPitch, 910);
    EXPECT_EQ(gGridDiv, 1);
    CommonETCModule::PrevGridDivision();
    EXPECT_EQ(gGridTable[0].CurDiv, 2);
    EXPECT_DOUBLE_EQ(gGridPitch, 227.5);
    CommonETCModule::PrevGridDivision();
    EXPECT_EQ(gGridTable[0].CurDiv, 1);
    EXPECT_EQ(gGridDiv, 2);
}

TEST_F(GridTableTest, ApplyBringsTheDivisionIntoRangeAndReadsTheOrigin)
{
    load("910\r\n30,-40\r\n 1\r\n 2\r\n 4\r\n");
    gGridTable[0].CurDiv = 7;   // as restored from a drawing
    CommonETCModule::ApplyCurrentGrid();
    // An index out of range is wrapped by the number of divisions, not clamped to the last one: 7
    // mod 3 = 1, which selects division 2.
    EXPECT_EQ(gGridTable[0].CurDiv, 1);
    EXPECT_EQ(gGridDiv, 2);
    EXPECT_EQ(gModule, 910);
    EXPECT_EQ(gGridOriginX, 30);
    EXPECT_EQ(gGridOriginY, -40);
    gGridTable[0].OriginCount = 0;
    CommonETCModule::ApplyCurrentGrid();
    EXPECT_EQ(gGridOriginX, 0);
    EXPECT_EQ(gGridOriginY, 0);
}

TEST_F(GridTableTest, GridWithoutDivisionsOrWithDivisionZeroCountsAsOne)
{
    // 1200 has no leading space, so it opens a second grid and leaves the first without divisions.
    // The second grid holds the divisions 0 and 3.
    load("910\r\n0,0\r\n1200\r\n0,0\r\n 0\r\n 3\r\n");
    ASSERT_EQ(gGridCount, 2);
    EXPECT_EQ(gGridTable[0].DivCount, 0);
    gCurGrid = 0;
    CommonETCModule::ApplyCurrentGrid();
    EXPECT_EQ(gGridDiv, 1);
    EXPECT_DOUBLE_EQ(gGridPitch, 910);
    CommonETCModule::NextGridDivision();
    CommonETCModule::PrevGridDivision();
    EXPECT_EQ(gGridDiv, 1);
    EXPECT_EQ(gGridTable[0].CurDiv, 0);

    gCurGrid = 1;
    CommonETCModule::ApplyCurrentGrid();
    EXPECT_EQ(gGridDiv, 1);
    EXPECT_DOUBLE_EQ(gGridPitch, 1200);
    CommonETCModule::NextGridDivision();
    EXPECT_EQ(gGridDiv, 3);
    CommonETCModule::NextGridDivision();
    EXPECT_EQ(gGridDiv, 1) << "stepping onto a 0 division";
    EXPECT_DOUBLE_EQ(gGridPitch, 1200);
}

TEST_F(GridTableTest, AddDivisionKeepsThemAscendingAndUnique)
{
    load("910\r\n0,0\r\n 1\r\n 2\r\n 4\r\n");
    // The value inserted is the argument plus one: 2 adds 3 between 2 and 4, 1 would add the 2
    // already there, and 7 adds 8 at the end.
    CommonETCModule::AddGridDivision(2);
    EXPECT_EQ(divs(0), (Divs{1, 2, 3, 4}));
    EXPECT_EQ(gGridTable[0].Divs.ubound(), 4);
    // The spare entry behind the four divisions now holds 1000, above anything that can be
    // inserted, since 999 would give 1000 and is turned down.
    EXPECT_EQ(gGridTable[0].Divs[4], 1000);
    CommonETCModule::AddGridDivision(1);
    EXPECT_EQ(divs(0), (Divs{1, 2, 3, 4}));
    CommonETCModule::AddGridDivision(7);
    EXPECT_EQ(divs(0), (Divs{1, 2, 3, 4, 8}));
    CommonETCModule::AddGridDivision(999);
    EXPECT_EQ(divs(0).size(), 5u) << "1000 and above are never inserted";
}

TEST_F(GridTableTest, OperationsWithoutAGridDoNothing)
{
    // With no grid loaded the module is given a known value, so a command that wrote to it from an
    // empty table would show.
    gModule = 910;
    CommonETCModule::ApplyCurrentGrid();
    CommonETCModule::NextGridDivision();
    CommonETCModule::PrevGridDivision();
    CommonETCModule::AddGridDivision(3);
    EXPECT_EQ(gModule, 910);
}

TEST_F(GridTableTest, RandomBytesNeverBreakTheLoader)
{
    // A fixed seed makes the byte sequence the same in each run, so a failing round can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    const char alphabet[] = "0123456789 ,-\r\n\r\n  +.e&H";
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes;
        const int size = next() % 120;
        // Odd rounds use arbitrary bytes. Even rounds draw from characters that occur in number
        // lines, which gets further into the parser; the minus one keeps the terminating zero out.
        for (int i = 0; i < size; ++i)
            bytes.append(round % 2 ? char(next()) : alphabet[next() % (sizeof alphabet - 1)]);
        gGridTable.erase();
        gGridCount = 0;
        load(bytes);
        ASSERT_GE(gGridCount, 0);
        ASSERT_LE(std::size_t(gGridCount), gGridTable.size());
        for (int g = 0; g < gGridCount; ++g) {
            gCurGrid = int16_t(g);
            CommonETCModule::ApplyCurrentGrid();
            CommonETCModule::NextGridDivision();
            CommonETCModule::PrevGridDivision();
            CommonETCModule::AddGridDivision(int16_t(next()));
            ASSERT_NE(gGridDiv, 0) << "no division by zero";
        }
        gCurGrid = 0;
    }
}
