// The fitting list and master look-ups on an estimate database made from the
// checked-in SQL script.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "plan/model/design_outline.h"
#include "estimate_db.h"
#include "estimate/sheet_tategu.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
#include "support/test_helpers.h"

namespace {

// Each test works on its own freshly built database file, so it may insert and update rows without
// regard to the others.
class TateguLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath("qs_Engine3.mfl");
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        // The look-ups filter by this global as a series key. At 0 the rows stored under another
        // key stay out of the lists.
        gGaiyouFlag = 0;
    }
    void TearDown() override
    {
        gMasterDBPath.clear();
        gGaiyouFlag = 0;
    }
    // Opens a connection of its own for each statement, so the look-ups meet these changes as
    // edits made from elsewhere.
    void exec(const QString& sql, const QVariantList& params = {})
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, "tategu-lists-edit"));
        ASSERT_TRUE(db.execute(sql, params)) << db.lastError().toStdString();
    }
    // Pairs each entry's text with its number, because the text may be padded while ItemData holds
    // the plain value.
    static std::vector<std::pair<QString, int>> entries(const platform::ComboBox& c)
    {
        std::vector<std::pair<QString, int>> out;
        for (int i = 0; i < c.ListCount(); ++i)
            out.emplace_back(c.List(i), c.ItemData(i));
        return out;
    }
    QTemporaryDir dir;
};

using Entries = std::vector<std::pair<QString, int>>;

TEST_F(TateguLists, ListSizeGivesTheFirstRowOrNothing)
{
    // The strings start as "x" to show that all three are overwritten, even where the result is
    // empty.
    QString h = "x", w = "x", p = "x";
    EXPECT_TRUE(SheetModule::GetTateguListSize(2, h, w, p));   // metal two-leaf sash
    EXPECT_EQ(h, "1170");
    EXPECT_EQ(w, "1820");
    EXPECT_EQ(p, "");
    // A failed look-up also clears the sizes left by the call before it, so a caller cannot go on
    // with the old height.
    EXPECT_FALSE(SheetModule::GetTateguListSize(6, h, w, p));  // no wooden sash
    EXPECT_EQ(h, "");
    EXPECT_EQ(w, "");
    EXPECT_TRUE(SheetModule::GetTateguListSize(325, h, w, p)); // wooden sliding door, variant 5
    EXPECT_EQ(h, "2000");
}

TEST_F(TateguLists, KindsComeInMetalWoodOrBoth)
{
    QString h, w, p;
    // Sash (kind 0) metal only, sliding door (kind 8) wood only, hinged door (kind 6) both.
    EXPECT_TRUE(SheetModule::GetTateguListSize(1, h, w, p));
    // Wood is the metal code plus 4, and kinds count in eights: the sash (kind 0) has 1 and 5, the
    // sliding door 8 * 8 + 2 = 66 and 70, the hinged door 6 * 8 + 1 = 49 and 53.
    EXPECT_FALSE(SheetModule::GetTateguListSize(5, h, w, p));
    EXPECT_FALSE(SheetModule::GetTateguListSize(66, h, w, p));
    EXPECT_TRUE(SheetModule::GetTateguListSize(70, h, w, p));
    EXPECT_TRUE(SheetModule::GetTateguListSize(49, h, w, p));
    EXPECT_TRUE(SheetModule::GetTateguListSize(53, h, w, p));
}

TEST_F(TateguLists, WidthsAreDistinctAndAscending)
{
    platform::ComboBox c;
    // The stale entry shows that filling replaces the list. The second fill, for a fitting without
    // rows, must empty it as well.
    c.AddItem("old");
    SheetModule::FillTateguWidthCombo(2, c);
    EXPECT_EQ(entries(c), (Entries{{"1365", 1365}, {"1820", 1820}, {"2730", 2730}}));
    SheetModule::FillTateguWidthCombo(6, c);
    EXPECT_EQ(c.ListCount(), 0);
}

TEST_F(TateguLists, HeightsFollowDisplayOrderPaddedAndOnce)
{
    // A second row for a height the master already lists, with DispCode 0. It moves 970 to the
    // front, and the later 970 is dropped rather than shown twice.
    exec("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", \"建具幅\", \"建具高\", \"Key\", \"DispCode\") VALUES (9001, 'x', 2, 1820, 970, 0, 0)");
    platform::ComboBox c;
    SheetModule::FillTateguHeightCombo(2, 1820, c);
    EXPECT_EQ(entries(c), (Entries{{" 970", 970}, {" 570", 570}, {" 770", 770}, {"1170", 1170}, {"1370", 1370}}));
}

TEST_F(TateguLists, SeriesKeyFiltersTheMaster)
{
    exec("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", \"建具幅\", \"建具高\", \"Key\", \"DispCode\") VALUES (9002, 'k3', 2, 1000, 900, 3, 0)");
    struct Case {
        int16_t key;
        bool has1000;
    };
    // Key 3 matches the new row, 0 and 5 do not, and -1 switches the filter off so that rows of
    // any key appear.
    for (const Case c : {Case{0, false}, Case{3, true}, Case{-1, true}, Case{5, false}}) {
        gGaiyouFlag = c.key;
        platform::ComboBox w, h;
        SheetModule::FillTateguWidthCombo(2, w);
        // Widths ascend and 1000 is smaller than the 1365 the list otherwise begins with, so it
        // can only be first. The count is tested before because the list may be empty for a key
        // without rows.
        EXPECT_EQ(w.ListCount() > 0 && w.ItemData(0) == 1000, c.has1000) << c.key;
        SheetModule::FillTateguHeightCombo(2, 1000, h);
        // The new row is the only one of width 1000, so there is one height or none.
        EXPECT_EQ(h.ListCount(), c.has1000 ? 1 : 0) << c.key;
    }
}

TEST_F(TateguLists, LookUpsSeeRowsWrittenAfterAnEarlierLookUp)
{
    platform::ComboBox c;
    SheetModule::FillTateguWidthCombo(2, c);
    ASSERT_EQ(c.ListCount(), 3);
    exec("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", \"建具幅\", \"建具高\", \"Key\", \"DispCode\") VALUES (9003, 'n', 2, 3640, 1170, 0, 0)");
    SheetModule::FillTateguWidthCombo(2, c);
    // 3640 sorts behind 2730, so the row written after the first look-up must come last. A cached
    // result would still end with 2730.
    EXPECT_EQ(entries(c).back(), (std::pair<QString, int>{"3640", 3640}));
    exec("UPDATE \"建具リスト\" SET \"高\" = ? WHERE \"建具種別ID\" = 2", {1370});
    QString h, w, p;
    SheetModule::GetTateguListSize(2, h, w, p);
    EXPECT_EQ(h, "1370");
}

TEST_F(TateguLists, MissingDatabaseIsAnError)
{
    gMasterDBPath = dir.filePath("none.mfl");
    platform::ComboBox c;
    QString h, w, p;
    // Unlike the labels on the plan, which just stay hidden without a master, these look-ups raise
    // an error the caller has to handle.
    EXPECT_EQ(errorOf([&] { SheetModule::GetTateguListSize(2, h, w, p); }), vb::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { SheetModule::FillTateguWidthCombo(2, c); }), vb::ErrFileNotFound);
    EXPECT_EQ(errorOf([&] { SheetModule::FillTateguHeightCombo(2, 1820, c); }), vb::ErrFileNotFound);
}

} // namespace
