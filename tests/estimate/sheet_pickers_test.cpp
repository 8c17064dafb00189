// The sheet and part pickers and the estimate basis export.
#include <QTest>

#include "support/user_input.h"

#include "estimate_fixture.h"
#include "plan/model/master_db_fixture.h"

#include "estimate/sheet_module.h"
#include "estimate/sheet_tategu.h"
#include "estimate/sheets/input_dlg.h"
#include "estimate/sheets/konkyo_form.h"
#include "estimate/sheets/sheet_list_dlg.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"

namespace {

// Each test gets the master database with two more sheets and a handler that records beeps and
// messages. The dialogs are shared instances, so teardown unloads them to keep one test's state
// out of the next.
class SheetPickersTest : public MasterDbTest {
protected:
    void SetUp() override
    {
        MasterDbTest::SetUp();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        // Both sheets carry attribute 4321, and DispCode runs against the ID order, so a list
        // sorted by ID would fail the order check.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral(
            "INSERT INTO \"建具マスタ\" (\"シートID\", \"シート名\", \"シート属性\", \"建具幅\", \"建具高\", \"DispCode\", \"Key\") "
            "VALUES (31, '片開きドア', 4321, 780, 2000, 2, 0), (32, '親子ドア', 4321, 1200, 2000, 1, 0)")))
            << gSheetDB.lastError().toStdString();
    }
    void TearDown() override
    {
        SheetListDlg::unload();
        InputDlg::unload();
        QCoreApplication::processEvents();
        scoped.reset();
        MasterDbTest::TearDown();
    }
    std::shared_ptr<platform::RecordingUiHandler> ui = std::make_shared<platform::RecordingUiHandler>();
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(SheetPickersTest, SheetListSelectsThePresetOrNothing)
{
    SheetListDlg& d = SheetListDlg::instance();
    d.setSheetType(3);
    d.setListID(4321);
    d.setSheetID(0);
    d.MakeSheetList();
    QStringList items;
    for (int i = 0; i < d.List1->ListCount(); ++i)
        items << d.List1->List(i);
    // The none row plus the two sheets of attribute 4321.
    ASSERT_EQ(d.List1->ListCount(), 3) << items.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(d.List1->List(0), QStringLiteral("＜なし＞"));
    EXPECT_EQ(d.List1->List(1), QStringLiteral("親子ドア"));   // DispCode order
    // ID 0 matches the none row, which counts as a choice, so confirming is allowed.
    EXPECT_EQ(d.List1->ListIndex(), 0);
    EXPECT_TRUE(d.Command1(1).isEnabled());
    EXPECT_EQ(d.SheetID(), 0);

    d.setSheetID(77);
    d.MakeSheetList();
    // 77 is not in the list: nothing is selected and confirming is blocked, yet the dialog keeps
    // the ID.
    EXPECT_EQ(d.List1->ListIndex(), -1);
    EXPECT_FALSE(d.Command1(1).isEnabled());
    EXPECT_EQ(d.SheetID(), 77);
    EXPECT_EQ(d.SheetName(), QString());
    // A size of a sheet the attribute does not list beeps and keeps the values.
    int16_t w = 1, h = 2;
    d.GetSize(w, h);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
    EXPECT_EQ(w, 1);
    d.setSheetID(31);
    d.MakeSheetList();
    EXPECT_EQ(d.SheetName(), QStringLiteral("片開きドア"));
    d.GetSize(w, h);
    EXPECT_EQ(w, 780);
    EXPECT_EQ(h, 2000);

    // The confirm button and a double click close it without Cancel.
    d.show();
    EXPECT_USER_CLICK(&d.Command1(1));
    EXPECT_FALSE(d.Cancel());
    EXPECT_FALSE(d.isVisible());

    d.setSheetType(6);
    // The setter accepts type 6; it is building the list that fails.
    EXPECT_THROW(d.MakeSheetList(), vb::RuntimeError);
    d.setDialogMode(2);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("変更先大工種の指定"));
}

TEST_F(SheetPickersTest, PartPickerListsTheMasterInPartOrderWithTheFirstChosen)
{
    InputDlg& d = InputDlg::instance();
    d.setDialogType(3);
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" 建具シート部位選択"));
    ASSERT_GT(d.List1->ListCount(), 2);
    // ItemData carries the part ID. Setting the type has already filled the list and chosen its
    // first row.
    EXPECT_EQ(d.List1->ItemData(0), 10);
    EXPECT_LT(d.List1->ItemData(0), d.List1->ItemData(1));
    EXPECT_EQ(d.BuiID(), 10);
    EXPECT_TRUE(d.Cancel());
    d.show();
    EXPECT_USER_CLICK(&d.Command1(0));
    EXPECT_FALSE(d.Cancel());
    EXPECT_EQ(d.BuiID(), 10);
    EXPECT_THROW(d.setDialogType(6), vb::RuntimeError);
    // The failed call has still put Cancel back to true after the earlier confirm.
    EXPECT_TRUE(d.Cancel());
}

TEST(EstimateBasisCsv, TrimsSkipsAndQuotesOnlyWhatNeedsIt)
{
    // Names are trimmed, and rows with a blank name or one starting with a null character are
    // dropped. A missing value leaves an empty field after the comma. Only a comma or a quote
    // brings quoting, with inner quotes doubled.
    const std::vector<std::pair<QString, QVariant>> rows = {
        {QStringLiteral("  面積 "), QStringLiteral("12.5")},
        {QStringLiteral("   "), 1},
        {QStringLiteral("空"), QVariant()},
        {QStringLiteral("a,b"), QStringLiteral("say \"hi\"")},
        {QString(QChar(0)) + QStringLiteral("x"), 2},
        {QStringLiteral("数"), 3.25},
    };
    EXPECT_EQ(KonkyoForm::CsvText(rows), QStringLiteral("面積,12.5\r\n空,\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n数,3.25\r\n"));
}

} // namespace

namespace {

TEST(NearestPoint, ComparesEveryEntryAndTheFirstOfEqualsWins)
{
    // The argument is the upper bound, so indexes 0 to 2 exist.
    PointArray pts(2);
    pts[0] = {0, 0};
    pts[1] = {10, 0};
    pts[2] = {5, 0};
    // The distances are 6, 4 and 1, so the last entry must be compared too.
    EXPECT_EQ(TextModule::NearestPoint({6, 0}, pts), (PlanPoint{5, 0}));
    pts[2] = {2, 0};
    // Entries 0 and 2 are both 1 away; the earlier one is returned.
    EXPECT_EQ(TextModule::NearestPoint({1, 0}, pts), (PlanPoint{0, 0}));
}

TEST(TateguTexture, NoSheetGivesNothingWithoutTheDatabase)
{
    const QString saved = gMasterDBPath;
    // With no path there is no master to open, so the empty results must come from the ID check
    // alone.
    gMasterDBPath.clear();
    EXPECT_EQ(SheetModule::GetTateguTexture(0), QString());
    EXPECT_EQ(SheetModule::GetTateguTexture(-1), QString());
    EXPECT_THROW(SheetModule::GetTateguTextureOf(0), vb::RuntimeError);
    gMasterDBPath = saved;
}

} // namespace
