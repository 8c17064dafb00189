/*
 * Checks that areas held in globals reach the rows of the area table in the master database, and
 * that company and project details come back as display strings. Inputs go in through gGaiyou and
 * gAreaTexts, the call under test runs, and row() reads the result from the database. exec()
 * alters the tables directly to stage missing rows or NULL fields. gGaiyou outlives a test, so
 * TearDown puts it back to its defaults.
 */
#include <QFile>
#include <QTemporaryDir>

#include "master_db_fixture.h"
#include "plan/model/area_table.h"
#include "platform/sys/database.h"

namespace {

class AreaTableTest : public MasterDbTest {
protected:
    void TearDown() override
    {
        MasterDbTest::TearDown();
        gGaiyou = GaiyouRec{};
    }
    void exec(const QString& sql, const QVariantList& params = {})
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("area-exec")));
        ASSERT_TRUE(db.execute(sql, params)) << db.lastError().toStdString();
    }
    std::pair<QString, int> row(int id)
    {
        platform::Database db;
        // EXPECT is needed here because the bare return inside ASSERT does not compile in a
        // function that returns a value.
        EXPECT_TRUE(db.open(gMasterDBPath, QStringLiteral("area-row")));
        const auto r = db.exec(QStringLiteral("SELECT \"面積\", DispFlag FROM \"面積表\" WHERE ID = ?"), {id});
        if (r.rows.empty())
            return {QStringLiteral("<none>"), 0};
        return {r.rows[0][0].toString(), r.rows[0][1].toInt()};
    }
};

} // namespace

TEST_F(AreaTableTest, RowsTakeTheOutlineAndComputedAreas)
{
    gGaiyou.Text[5] = QStringLiteral("１２３．４５");   // full-width digits
    gGaiyou.Text[8] = QStringLiteral("60.5");
    gGaiyou.Text[13] = QString();
    gAreaTexts[1] = QStringLiteral("7.25");
    gAreaTexts[0] = QStringLiteral("0.00");
    QString text = QStringLiteral("0.00");
    CommonVozurModule::UpdateAreaTable(text);
    // Text[5] feeds row 1 and is stored with ordinary digits. DispFlag is -1 for the areas with a
    // value and 0 for those of "0.00".
    EXPECT_EQ(row(1), (std::pair<QString, int>{QStringLiteral("123.45"), -1}));
    EXPECT_EQ(row(2), (std::pair<QString, int>{QStringLiteral("60.5"), -1}));
    EXPECT_EQ(row(8), (std::pair<QString, int>{QStringLiteral("0.00"), 0}));
    EXPECT_EQ(row(9), (std::pair<QString, int>{QStringLiteral("7.25"), -1}));
    EXPECT_EQ(row(10), (std::pair<QString, int>{QStringLiteral("0.00"), 0}));
    EXPECT_EQ(text, QStringLiteral("0.00")) << "holds row 10's value";
}

TEST_F(AreaTableTest, MissingRowsAreSkippedAndBadAreasRaise)
{
    // The update passes over the deleted row without adding it again, and row 2 is still written.
    exec(QStringLiteral("DELETE FROM \"面積表\" WHERE ID = 3"));
    gGaiyou.Text[8] = QStringLiteral("1.5");
    QString text;
    CommonVozurModule::UpdateAreaTable(text);
    EXPECT_EQ(row(2).first, QStringLiteral("1.5"));
    EXPECT_EQ(row(3).first, QStringLiteral("<none>"));

    gGaiyou.Text[9] = QStringLiteral("abc");
    // This valid new value would change row 2 from 1.5 to 2.5. It must not arrive, because the bad
    // Text[9] makes the whole update fail.
    gGaiyou.Text[8] = QStringLiteral("2.5");
    EXPECT_THROW(CommonVozurModule::UpdateAreaTable(text), vb::RuntimeError);
    EXPECT_EQ(row(2).first, QStringLiteral("1.5")) << "nothing written";

    // Without the database (the program's open one included) both raise.
    SheetModule::CloseSheetDatabase();
    gMasterDBPath = dir.filePath(QStringLiteral("missing.mfl"));
    EXPECT_THROW(CommonVozurModule::UpdateAreaTable(text), vb::RuntimeError);
    EXPECT_THROW(CommonVozurModule::GetCompanyInfo(0), vb::RuntimeError);
}

TEST_F(AreaTableTest, CompanyInfoCodes)
{
    exec(QStringLiteral("UPDATE \"会社情報\" SET \"会社名\" = ?, \"会社所在地1\" = ?, \"郵便番号\" = ?, \"TEL番号\" = ? "
                        "WHERE Mark = 1"),
         {QStringLiteral("山田工務店"), QStringLiteral("東京都"), QStringLiteral("100-0001"), QStringLiteral("03-0000-0000")});
    gGaiyou.Text[0] = QStringLiteral("山田邸新築工事");
    gGaiyou.Text[1] = QStringLiteral("東京都千代田区");
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(0), QStringLiteral("山田工務店"));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(1), QStringLiteral("東京都"));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(2), QString());
    // The separator stays even when nothing follows it.
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(3), QStringLiteral("TEL 03-0000-0000 / "));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(5), QString());
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(6), QStringLiteral("山田邸新築工事"));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(7), QStringLiteral("東京都千代田区"));
    EXPECT_FALSE(CommonVozurModule::GetCompanyInfo(8).isEmpty());
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(9), QStringLiteral("100-0001"));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(10), QStringLiteral("〒100-0001"));
    // Code 10 puts the postal mark before the number that code 9 gives bare. A NULL number gives
    // an empty string and not a lone mark, as checked below.
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(11), QString());
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(-1), QString());

    exec(QStringLiteral("UPDATE \"会社情報\" SET \"郵便番号\" = NULL"));
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(10), QString());
    exec(QStringLiteral("DELETE FROM \"会社情報\""));
    EXPECT_THROW(CommonVozurModule::GetCompanyInfo(0), vb::RuntimeError);
    // Codes 6 and 7 are answered from gGaiyou and so work without the company row that code 0
    // needs.
    EXPECT_EQ(CommonVozurModule::GetCompanyInfo(6), QStringLiteral("山田邸新築工事"));
}
