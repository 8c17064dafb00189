// The estimate-sheet windows the plan window's menus open: the estimate
// basis and its CSV export, the sheet initial settings.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "elements/fittings/estimate_db.h"
#include "plan_window_fixture.h"

#include "estimate/sheets/konkyo_form.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "plan/model/sheet_rows.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/vb/cp932.h"

namespace {

class EstimateSheetsMenuTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
    }
    void TearDown() override
    {
        KonkyoForm::unload();
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
        PlanWindowTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(EstimateSheetsMenuTest, EstimateBasisIsSavedAsCsvInCp932)
{
    ASSERT_TRUE(gSheetDB.execute(QStringLiteral("UPDATE \"面積表\" SET \"項目\" = '  面積 ', \"面積\" = '12.5' WHERE ID = 1")));
    form->mnu(QStringLiteral("mnuDispKonkyo")).Click();
    KonkyoForm* k = KonkyoForm::existing();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->windowTitle(), QStringLiteral("積算根拠"));
    // Cancelled: nothing written, nothing said.
    ui->pushFileAnswer({});
    k->mnuSave.trigger();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

    const QString path = dir.filePath(QStringLiteral("konkyo.csv"));
    platform::FileDialogResult answer;
    answer.accepted = true;
    answer.fileName = path;
    ui->pushFileAnswer(answer);
    k->mnuSave.trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(vb::toCp932(QStringLiteral("面積,12.5\r\n床面積1F,0.00\r\n")))) << bytes.toHex().toStdString();
    EXPECT_EQ(bytes.count("\r\n"), 10);
    const auto& dialog = ui->calls.back().fileDialog;
    EXPECT_EQ(dialog.title, QStringLiteral("積算根拠をファイルに書き出し"));
    EXPECT_EQ(dialog.filter, QStringLiteral("CSV|*.csv"));
}

TEST_F(EstimateSheetsMenuTest, SheetInitialSettingsOpenOnTheRoomsAndCommitOnOk)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        SheetSetDlg* d = SheetSetDlg::existing();
        if (!d || !d->isVisible())
            return;
        shown = d->CurrentKind() == 2 && d->windowTitle() == QStringLiteral("シート初期設定");
        QTest::mouseClick(&d->Command1(0), Qt::LeftButton);
    });
    form->mnu(QStringLiteral("mnuDefaultSheet")).Click();
    EXPECT_TRUE(shown);
    // The commit copied the table into the drawing's record.
    EXPECT_GT(gInitSettingRec.Values[9], 0);
    EXPECT_EQ(SheetSetDlg::existing(), nullptr);
}

} // namespace
