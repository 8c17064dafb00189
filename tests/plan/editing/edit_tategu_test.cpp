// The fitting element made at the end of a fitting input, from the current
// fitting settings and the fitting tables of the estimate database.
#include "editing_fixture.h"

#include <QTemporaryDir>

#include "elements/fittings/tategu_module.h"
#include "plan/model/design_outline.h"
#include "plan/draw/plan_draw_points.h"
#include "plan/model/drawing_reset.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"

// Gives each test its own small estimate database, current fitting settings and a finished
// two-point input, so that MakeTateguObject can be called directly. The database path and the
// settings are globals, set in SetUp and cleared in TearDown.
class EditTateguTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        gCurTategu = TateguRec{};
        gCurTategu.TypeCode = 1;
        gCurTategu.PanelCount = 2;
        gCurTategu.Width = 1650;
        gCurTategu.Height = 1100;
        // The kind number is worked out from the settings above, so it has to come after them. The
        // rows below are stored under this number; with another one the lookup would find neither
        // picture nor sheet.
        kindId = CommonVozurModule::GetTateguInfo(gCurTategu);
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("edit-tategu-test"), platform::Database::OpenMode::Create));
        for (const char* sql :
             {"CREATE TABLE \"建具リスト\" (\"建具種別ID\" INTEGER, \"建具種別\" TEXT, \"画像\" TEXT, \"DispCode\" INTEGER, "
              "\"幅\" INTEGER, \"高\" INTEGER)",
              "CREATE TABLE \"建具マスタ\" (\"シートID\" INTEGER PRIMARY KEY, \"呼称\" TEXT, \"シート属性\" INTEGER, "
              "\"建具幅\" INTEGER, \"建具高\" INTEGER, \"Key\" INTEGER NOT NULL DEFAULT 0, \"DispCode\" INTEGER, "
              "\"シート名\" TEXT, \"Texture\" TEXT)"})
            ASSERT_TRUE(db.execute(QString::fromUtf8(sql))) << db.lastError().toStdString();
        // The list row gives the kind its picture, hikichigai.bmp, which serves as the name when
        // no sheet supplies a texture.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"建具リスト\" VALUES (?, '引違い', 'hikichigai.bmp', 1, 1650, 1100)"),
                               {int(kindId)}));
        // Two matching sheets: the first by DispCode wins; the wanted one
        // stores a slightly different size that the fitting then takes.
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"建具マスタ\" VALUES (7, 'AW-7', ?, 1650, 1100, 0, 2, "
                                              "'引違い窓 1611', 'aw7.jpg')"),
                               {int(kindId)}));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"建具マスタ\" VALUES (9, 'AW-9', ?, 1650, 1100, 0, 3, "
                                              "'other', '')"),
                               {int(kindId)}));
        // Closed before the test body, as the code under test opens the file by its path.
        db.close();
        // The two points are 1650 apart, the same as the width in the settings.
        form->inputPt1 = {0, 1000};
        form->inputPt2 = {0, 2650};
        form->tateguPlace = 3;
    }
    void TearDown() override
    {
        gMasterDBPath.clear();
        gCurTategu = TateguRec{};
        EditingTest::TearDown();
    }
    // QTemporaryDir deletes its folder when the fixture object is destroyed. GoogleTest makes a
    // new object for each test, so no database carries over.
    QTemporaryDir dir;
    int16_t kindId = 0;
};

TEST_F(EditTateguTest, AFinishedFittingInputBecomesAFittingElementWithItsSheetAndName)
{
    const int16_t n = form->MakeTateguObject();
    ASSERT_NE(n, -1);
    EXPECT_EQ(nodesOf(4, ObjKind::Tategu), std::vector<int16_t>{n});
    EXPECT_EQ(pointsOf(n), (std::vector<PlanPoint>{{0, 1000}, {0, 2650}}));
    // The code is the tateguPlace value set in SetUp.
    EXPECT_EQ(gDrawNode[n].Code, 3);
    const TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
    EXPECT_EQ(r.Owner, n);
    // Both sheets match in kind and size; sheet 7 wins with DispCode 2 against 3.
    EXPECT_EQ(r.SheetId, 7);
    EXPECT_EQ(r.Width, 1650);
    EXPECT_EQ(r.Height, 1100);
    // The sheet's texture wins over the list's picture.
    EXPECT_EQ(r.Name, QStringLiteral("aw7.jpg"));
    // The name is also written back to the current settings, not just to the new element's record.
    EXPECT_EQ(gCurTategu.Name, QStringLiteral("aw7.jpg"));
}

TEST_F(EditTateguTest, AFittingWithoutASheetKeepsTheSettingsAndGetsNoSheet)
{
    // No sheet is 999 wide, so the sheet number becomes -1 and the width stays. The picture is
    // still found although its list row says 1650, so the name does not depend on the width.
    gCurTategu.Width = 999;
    const int16_t n = form->MakeTateguObject();
    const TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
    EXPECT_EQ(r.SheetId, -1);
    EXPECT_EQ(r.Width, 999);
    EXPECT_EQ(r.Name, QStringLiteral("hikichigai.bmp"));
    // No database at all: the same, no error.
    gMasterDBPath = dir.filePath(QStringLiteral("missing.mfl"));
    const int16_t m = form->MakeTateguObject();
    ASSERT_NE(m, -1);
    EXPECT_EQ(gTateguRec[gDrawNode[m].RecIndex].SheetId, -1);
}

// The flag is inverted: a stored 0 means one room, so text that does not read as a number also
// gives true, and so does a setting that is absent, as the last check shows.
TEST_F(EditTateguTest, TheOneRoomFlagReadsTateguKosyouWithNonNumbersAsZero)
{
    struct Case {
        const char* value;
        bool oneRoom;
    } cases[] = {{"0", true}, {"1", false}, {"abc", true}, {"", true}};
    for (const Case& c : cases) {
        vb::SaveSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"),
                        QString::fromLatin1(c.value));
        EXPECT_EQ(TateguKosyouOneRoom(), c.oneRoom) << c.value;
    }
    // Removes the stored value so that it does not outlast the test, and sets up the check of the
    // missing setting.
    vb::DeleteSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"), QStringLiteral("TateguKosyou"));
    EXPECT_TRUE(TateguKosyouOneRoom());
}
