// Field codes of sheet texts: one table of texts and what they show, with
// the company record in a fresh estimate database and the current page the
// third of a five-page book.
#include "estimate_fixture.h"
#include "plan/model/master_db_fixture.h"

#include "estimate/fields/form_string_module.h"
#include "estimate/formula/field_codes.h"
#include "sheets/document/cad_module.h"

namespace {

// Each test starts with an empty node pool and formula table, a north angle of 0, one company row
// filled in and page three selected. The tests pass a text through ExpandFieldCodes and compare
// what it returns; the main table also compares the tip kept by GetLastExpansion. The page, the
// north angle and the formula pool are globals, so SetUp puts them into a known state before a
// code is expanded.
class FieldCodesTest : public MasterDbTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the UPDATE below needs an open database with
        // its company table.
        MasterDbTest::SetUp();
        ExprModule::ClearNodePool();
        ExprModule::ClearFormulaTable();
        gNorthAngle = 0;
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("UPDATE \"会社情報\" SET \"会社名\" = ?, \"TEL番号\" = ? WHERE Mark = 1"),
                                     {QStringLiteral("山田工務店"), QStringLiteral("03-1234")}));
        // A new book comes with its first page; four more make five.
        const int16_t book = CADModule::FindOrAddBook(QStringLiteral("図面集"));
        // The book's own page is number 1, so i = 0 adds page 2 and i = 1 adds page 3, the one
        // remembered in third.
        for (int i = 0; i < 4; ++i) {
            const int16_t part = CADModule::FindOrAddPart(QStringLiteral("図面集p%1").arg(i), 1.0f);
            CADModule::FindOrAddBookPage(book, part);
            if (i == 1)
                third = part;
        }
        // SelectPart hands back the part selected before, which TearDown selects again.
        savedPart = CADModule::SelectPart(third);
    }
    void TearDown() override
    {
        CADModule::SelectPart(savedPart);
        gNorthAngle = 0;
        MasterDbTest::TearDown();
    }
    int16_t third = -1, savedPart = -1;
};

TEST_F(FieldCodesTest, CodesAreReplacedRemovedOrLeftWithoutTheirFirstMark)
{
    // The tip is what GetLastExpansion must hold after the text was expanded.
    struct Case {
        const char* text;
        const char* shown;
        const char* tip;
    } cases[] = {
        {"第??pn;頁 / 全??pm;頁", "第3頁 / 全5頁", ""},
        {"??c0;", "山田工務店", ""},
        {"??c11;", "", ""},
        {"[??c3;]", "[TEL 03-1234 / ]", ""},
        {"??c1.5;x", "x", ""},
        {"=??f0.00,1/3;=", "=0.33=", ""},
        {"a??f0.00;b", "ab", ""},
        {"a??f0.00,(1;b", "ab", ""},
        {"a??f0,1,2,3,4,5,6,7,8,9;b", "ab", ""},
        {"a??f0.00,1/0;b", "ab", ""},
        {"??n0;", "南側立面図", ""},
        {"??n90;", "西側立面図", ""},
        {"??nx;", "", ""},
        {"??mDoor list;Title", "Title", "Door list"},
        {"x??h;y??larg;z??s;", "xyz", ""},
        {"end ??p", "end ?p", ""},
        {"??px;", "?px;", ""},
        {"ab??z;cd", "ab?z;cd", ""},
        {"???pn;", "3", ""},
        {"no codes here", "no codes here", ""},
        {"", "", ""},
    };
    // The tip is compared for each row, so the row after "Door list" also shows that the next
    // expansion clears the old tip.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormStringModule::ExpandFieldCodes(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
        EXPECT_EQ(FormStringModule::GetLastExpansion(), QString::fromUtf8(c.tip));
    }
    EXPECT_EQ(ExprModule::CheckExpression(QStringLiteral("(1")), 0);
    // Every parse tree of the codes went back to the pool.
    const auto live = [] { return gExprNode.Count - ExprModule::FreeNodeCount(); };
    // The three codes below take different ways out: one evaluates, one does not parse, and one
    // parses and then divides by zero. Each way has to hand its nodes back.
    const int32_t before = live();
    FormStringModule::ExpandFieldCodes(QStringLiteral("??f0,1+2*3;??f0,(1;??f0,1/0;"));
    EXPECT_EQ(live(), before);
}

TEST_F(FieldCodesTest, DimensionLengthAndNorthAngle)
{
    FormStringModule::SetFieldCodeValue(QStringLiteral("3640"));
    EXPECT_EQ(FormStringModule::ExpandFieldCodes(QStringLiteral("L=??r;mm")), QStringLiteral("L=3640mm"));
    gNorthAngle = 45;
    // North at 45 leaves view 0 between the named directions, so the text appears without a
    // direction in front.
    EXPECT_EQ(FormStringModule::ExpandFieldCodes(QStringLiteral("??n0;")), QStringLiteral("側立面図"));
    // With both angles at 45 the result is south, as it was with both at 0: the difference between
    // the two decides.
    EXPECT_EQ(FormStringModule::GetDirectionName(45, QStringLiteral("側断面図")), QStringLiteral("南側断面図"));
    // This value is beyond the range of a 64-bit integer, and the text must come back without a
    // direction.
    gNorthAngle = 1.0e30f;
    EXPECT_EQ(FormStringModule::GetDirectionName(0, QStringLiteral("x")), QStringLiteral("x"));
}

TEST_F(FieldCodesTest, WithoutTheDatabaseCompanyCodesGiveNothing)
{
    SheetModule::CloseSheetDatabase();
    gMasterDBPath.clear();
    gGaiyou.Text[0] = QStringLiteral("工事A");
    EXPECT_EQ(FormStringModule::ExpandFieldCodes(QStringLiteral("a??c0;b??c6;c")), QStringLiteral("ab工事Ac"));
}

TEST(SplitFields, CountsCommasAndANonEmptyLastField)
{
    EXPECT_EQ(FormStringModule::SplitFields(QStringLiteral("0.00,1/3")).size(), 2);
    // An empty field after the last comma is not counted, while the empty one between two commas
    // in the next case is.
    EXPECT_EQ(FormStringModule::SplitFields(QStringLiteral("0.00,")).size(), 1);
    EXPECT_EQ(FormStringModule::SplitFields(QStringLiteral("a,,b")).size(), 3);
    EXPECT_EQ(FormStringModule::SplitFields(QString()).size(), 0);
}

} // namespace
