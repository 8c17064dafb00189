// "求積表" on the site sheet that a site import leaves.
#include "elements/fixtures/shikichi_module.h"
#include "support/user_input.h"
#include "sheet_window_fixture.h"
#include "sheets/document/site_sheet.h"

using namespace CADModule;

TEST_F(SheetWindowTest, TheAreaTableListsTheTrianglesOfAnImportedSiteSheet)
{
    // As a site import leaves it: the book's first page is the part "敷地図".
    gSiteFileRecs.redim(0);
    SiteFileRec& r = gSiteFileRecs[0];
    r.count = 6;
    // Three points make a triangle, and each pair of subpoints is the height line of one. The
    // first is 10000 x 5000 / 2, the second 8000 x 10000 / 2, together 65,000,000 square units.
    r.points = {{0, 0}, {10000, 0}, {0, 5000}, {10000, 0}, {10000, 8000}, {0, 5000}};
    r.subpoints = {{0, 5000}, {0, 0}, {0, 5000}, {10000, 5000}};
    modShikichi::MakeShikichiSheet();
    const int16_t site = ShikichiModule::FindShikichiSheet();
    ASSERT_GE(site, 0);
    ASSERT_EQ(gCadPart[site].Name, QStringLiteral("敷地図"));
    const double area = ShikichiModule::GetShikichiArea();
    ASSERT_GT(area, 0);

    CADForm& f = open(2);
    ASSERT_EQ(f.WorkLayer, site);
    f.CurFont.Name = QStringLiteral("ＭＳ ゴシック");
    f.CurFont.Size = 10;
    // Elements are added at the end, so the old count is also the index of the new one. Its Record
    // then leads to the text in gCadText.
    const int16_t before = gCadPart[site].Count;
    EXPECT_USER_CLICK(f.SSCommand1);
    ASSERT_EQ(gCadPart[site].Count, before + 1);
    const CadTextRec& t = gCadText[gCadPart[site].Elems[before].Record];
    const QStringList lines = t.Text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("求積"));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" x "))) << "no triangle rows: " << t.Text.toStdString();
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" x ")));
    EXPECT_TRUE(t.Text.contains(QStringLiteral("地積  %1 ㎡").arg(area, 0, 'f', 2))) << t.Text.toStdString();
    // The records are global and would otherwise still be there for the next test.
    gSiteFileRecs.erase();
}
