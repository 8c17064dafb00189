// The fitting and fixture lists of a storey as the drawing gives them: one
// group a fitting or fixture of that storey, with the parts its record has.
#include <gtest/gtest.h>

#include "elements/fittings/tategu_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "print/lists/plan_list_rows.h"

namespace {

// Builds small drawings in the global node and record tables, asks the list module for the rows of
// one storey and compares them with what the records hold. A node is hung on a numbered list that
// decides its storey, and a record, if the element has one, is tied to it through RecIndex.
// Fittings of storeys 1 and 2 are in lists 4 and 5, fixtures in the lists numbered like their
// storey.
int16_t addNode(int16_t list, int16_t kind, int16_t code = 0)
{
    const int16_t n = CommonETCModule::AddDrawLink(list);
    DrawNode& d = gDrawNode[n];
    d.Kind = kind;
    d.Code = code;
    // The argument is the highest index, not the size: it gives elements 0 and 1, matching the
    // PointCount of 2.
    d.Points.redim(1);
    d.Points[0] = {0, 0};
    d.Points[1] = {1690, 0};
    d.PointCount = 2;
    return n;
}

TateguRec& addFitting(int16_t list, int16_t type, int16_t options)
{
    const int16_t n = addNode(list, ObjKind::Tategu);
    gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
    TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
    // Node and record point at each other. The reference returned lets a test change single fields
    // of the stored record before the rows are made.
    r.Owner = n;
    r.TypeCode = type;
    r.Options = options;
    r.Width = 1690;
    r.Height = 1170;
    r.TopHeight = 2000;
    return r;
}

std::vector<int16_t> kindsOf(const TateguListGroup& g)
{
    // Comparing the kinds as one vector checks the number and the order of the parts as well as
    // their values.
    std::vector<int16_t> out;
    for (const ListSubRow& s : g.subRows)
        out.push_back(s.kind);
    return out;
}

// Nodes and records are global, so they are reset on both sides; a leftover fitting would add a
// group and shift the rows that the tests address by index.
class PlanListRowsTest : public ::testing::Test {
protected:
    void SetUp() override { FileIOModule::InitDrawingData(); }
    void TearDown() override { FileIOModule::InitDrawingData(); }
};

TEST_F(PlanListRowsTest, EachFittingOfTheStoreyIsAGroupWithThePartsItsRecordHas)
{
    using namespace TateguModule;
    struct Case {
        int16_t options;
        std::vector<int16_t> kinds;
    };
    // The first kind depends on the shutter and lattice flags: 10 without them, 20, 30 or 40 with
    // them. In the third case 50 takes the place of 60, while 70 and 80 are added at the end for
    // their own flags.
    const Case cases[] = {
        {0, {10, 60}},
        {kFlagAmado | kFlagAmido, {20, 60, 70}},
        {kFlagAmado | kFlagAmadoType | kFlagKenzai, {30, 50}},
        {kFlagKousi | kFlagHisashi, {40, 60, 80}},
    };
    for (const Case& c : cases)
        addFitting(4, Hikichigai, c.options);
    addFitting(4, Kaikou, 0);           // an opening: no row
    addFitting(5, GenkanDoor, 0);       // storey 2
    addNode(1, ObjKind::Room);          // not a fitting

    const std::vector<TateguListGroup> rows = ListPrintModule::MakeTateguListRows(1);
    // Stops the test before the loop indexes rows that do not exist. Rows come in the order the
    // fittings were added, which pairs rows[i] with cases[i].
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kindsOf(rows[i]), cases[i].kinds);
        EXPECT_EQ(rows[i].name, QStringLiteral("引違いサッシ"));
        EXPECT_EQ(rows[i].width, 1690);
        EXPECT_EQ(rows[i].height, 1170);
        EXPECT_EQ(rows[i].mountingHeight, 2000);
        EXPECT_EQ(rows[i].subRows[0].quantity, QStringLiteral("1"));
    }
    // The record's width of 1690 mm becomes 1.69 m, where the main part is counted in pieces.
    EXPECT_EQ(rows[3].subRows[2].quantity, QStringLiteral("1.69")) << "the eave by the metre";
    EXPECT_EQ(rows[3].subRows[2].unit, QStringLiteral("m"));

    const std::vector<TateguListGroup> upper = ListPrintModule::MakeTateguListRows(2);
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(upper[0].name, QStringLiteral("玄関ドア"));
    EXPECT_TRUE(ListPrintModule::MakeTateguListRows(3).empty());
}

TEST_F(PlanListRowsTest, AFittingIsMarkedAsOnTheLayoutPlanOrElseByItsCallName)
{
    TateguRec& marked = addFitting(4, TateguModule::Demado, 0);
    // This record has both a mark and a call name, so the result AW3 shows that Text2 joined with
    // Value4 wins. With neither, as in the third record, the symbol stays empty.
    marked.Text2 = QStringLiteral("AW");
    marked.Value4 = 3;
    marked.NameText = QStringLiteral("出窓A");
    TateguRec& named = addFitting(4, TateguModule::Demado, 0);
    named.NameText = QStringLiteral("出窓B");
    TateguRec& big = addFitting(4, TateguModule::Demado, 0);
    big.TopHeight = 100000;   // beyond the column's 16 bits
    const std::vector<TateguListGroup> rows = ListPrintModule::MakeTateguListRows(1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].symbol, QStringLiteral("AW3"));
    EXPECT_EQ(rows[1].symbol, QStringLiteral("出窓B"));
    EXPECT_EQ(rows[2].symbol, QString());
    // The height is held at the largest 16-bit value; plain truncation of 100000 would give
    // -31072.
    EXPECT_EQ(rows[2].mountingHeight, 32767);
}

TEST_F(PlanListRowsTest, FixturesOfTheStoreyAreNumberedFromOne)
{
    const int16_t a = addNode(2, ObjKind::Bihin, 102);
    gDrawNode[a].RecIndex = FileIOModule::AllocBihinRec();
    gBihinRec[gDrawNode[a].RecIndex].Width = 600;
    gBihinRec[gDrawNode[a].RecIndex].Depth = 450;
    // Gets no record, unlike the first fixture, so the row must still appear with its name but
    // without a size.
    addNode(2, ObjKind::Bihin, 100);
    addNode(1, ObjKind::Bihin, 103);   // storey 1
    const std::vector<BihinListGroup> rows = ListPrintModule::MakeBihinListRows(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, QStringLiteral("1"));
    EXPECT_EQ(rows[0].name, QStringLiteral("煙突"));
    ASSERT_EQ(rows[0].subRows.size(), 1u);
    EXPECT_EQ(rows[0].subRows[0].kind, 10);
    EXPECT_EQ(rows[0].subRows[0].remarks, QStringLiteral("W600×D450"));
    EXPECT_EQ(rows[1].number, QStringLiteral("2"));
    EXPECT_EQ(rows[1].name, QStringLiteral("階段"));
    EXPECT_EQ(rows[1].subRows[0].remarks, QString()) << "no record, no size";
    EXPECT_TRUE(ListPrintModule::MakeBihinListRows(3).empty());
}

} // namespace
