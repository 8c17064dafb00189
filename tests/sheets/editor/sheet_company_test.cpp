// A framed page printed while the estimate database with the company record
// is missing.
#include <QFileInfo>
#include <QRegularExpression>

#include "plan/model/design_outline.h"
#include "sheet_window_fixture.h"
#include "support/user_input.h"

using namespace CADModule;

TEST_F(SheetWindowTest, AMissingEstimateDatabaseLeavesTheCompanyOutAndIsToldOnce)
{
    // The program's own company lookup, on a database that is not there.
    CADModule::SetPageRendererServices(installed);
    const QString savedDb = gMasterDBPath;
    gMasterDBPath = data.path() + QStringLiteral("/qs_Engine3.mfl");
    makeBook(QStringLiteral("平面図"), 2);
    open(0);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(pdf);
        ui->pushPrintAnswer({true, false, 0, 0});
        click(main("kPrint"));
        EXPECT_TRUE(QFileInfo::exists(pdf)) << "the page was not printed";
        QString info;
        ASSERT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}, &info));
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    }
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1) << prompts.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(prompts[0].startsWith(QStringLiteral("見積データベース「%1」が見つかりません。").arg(gMasterDBPath)));
    EXPECT_FALSE(prompts[0].contains(QStringLiteral("ファイルが見つかりません")));
    gMasterDBPath = savedDb;
}
