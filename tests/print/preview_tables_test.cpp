// The area table and the fitting and fixture list pages of the preview.
#include "print/lists/list_print_module.h"
#include "preview_fixture.h"

namespace {

using Rect = PreviewVozurForm::Rect32;

// A canvas that counts as paper.
struct PaperCanvas : platform::ImageCanvas {
    using ImageCanvas::ImageCanvas;
    // Makes the drawing code take its printer branch, while the result stays in an image whose
    // pixels can be read back.
    bool isPrinter() const override { return true; }
};

TEST_F(PreviewTest, AreaRowsReadInSquareMetresAndTsubo)
{
    QString m2, tsubo;
    // The tsubo figure is the area divided by the factor and rounded to two decimals: 120.5 /
    // 3.306 = 36.449 gives 36.45, and 100 / 3.306 = 30.248 gives 30.25.
    PreviewVozurForm::MensekiTexts(120.5f, 3.306f, m2, tsubo);
    EXPECT_EQ(m2, QStringLiteral("120.50"));
    EXPECT_EQ(tsubo, QStringLiteral("36.45"));
    PreviewVozurForm::MensekiTexts(100.0f, 3.306f, m2, tsubo);
    EXPECT_EQ(m2, QStringLiteral("100.00"));
    EXPECT_EQ(tsubo, QStringLiteral("30.25"));
}

TEST_F(PreviewTest, AllRowsHiddenShowsTheMessageRowAndShownRowsStackByDisplayOrder)
{
    PreviewVozurForm& f = open();
    click(f, "kMenseki");
    EXPECT_EQ(f.MensekiRowsShown, 0);
    // With no row shown the box still has one line, the message. Its height serves as the row
    // height for the three-row check below.
    const Rect one = f.MensekiRect;
    EXPECT_GT(one.x2, 3000) << "as wide as the message";
    const int32_t rowHeight = one.y2 - one.y1;
    EXPECT_GT(rowHeight, 0);

    // The rows are changed behind the form's back, so DrawAll has to read the table again to show
    // them.
    exec(QStringLiteral("UPDATE \"面積表\" SET \"面積\" = '120.5', DispFlag = -1 WHERE ID IN (2, 5, 6)"));
    f.DrawAll();
    EXPECT_EQ(f.MensekiRowsShown, 3);
    // Exactly three row heights: the message row is gone and no heading is added.
    EXPECT_EQ(f.MensekiRect.y2 - f.MensekiRect.y1, 3 * rowHeight);

    // The table keeps its paper size at any magnification.
    const Rect at1 = f.MensekiRect;
    click(f, "kZoomDown");
    // 60 twips over three rows allows each row to be 20 twips off, which leaves room for a font
    // height rounded to whole pixels.
    EXPECT_NEAR(f.MensekiRect.y2 - f.MensekiRect.y1, at1.y2 - at1.y1, 60) << "font heights are whole pixels";
    EXPECT_NEAR(f.MensekiRect.x2 - f.MensekiRect.x1, at1.x2 - at1.x1, 100);
}

TEST_F(PreviewTest, TheAreaBoxIsWidthFourOnPaperAndTwoOnScreen)
{
    PreviewVozurForm& f = open();
    // Only the top left corner is given. DrawMensekihyou fills in the other one, so the middle
    // column can be worked out only after drawing.
    f.MensekiRect = {300, 300, 0, 0};
    QImage img(2000, 2000, QImage::Format_RGB32);
    img.fill(Qt::white);
    PaperCanvas paper(&img, 96.0);
    paper.setScaleMode(platform::vbTwips);
    f.DrawMensekihyou(paper);
    // The top edge of the box, one pixel per 15 twips.
    const int x = (f.MensekiRect.x1 + f.MensekiRect.x2) / 2 / 15;
    // The first loop passes the white above the box, whose edge is due near row 300 / 15 = 20; the
    // second counts the dark rows. The limit of 60 ends both when no edge is drawn, and the
    // thickness of 0 then fails the check.
    int y = 0;
    while (y < 60 && qRed(img.pixel(x, y)) >= 128)
        ++y;
    int thick = 0;
    while (y < 60 && qRed(img.pixel(x, y)) < 128) {
        ++thick;
        ++y;
    }
    EXPECT_EQ(thick, 4);
}

TEST_F(PreviewTest, SetupWritesTheOutlineAreasIntoTheRows)
{
    // The outline text at index 8 belongs to the area row with ID 2. It is set before the setup
    // copies the texts into the table.
    gGaiyou.Text[8] = QStringLiteral("120.5");
    PreviewVozurForm& f = open();
    QString text;
    f.SetupMensekihyou(text);
    platform::Database db;
    ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-rows")));
    const auto r = db.exec(QStringLiteral("SELECT \"面積\", DispFlag FROM \"面積表\" WHERE ID = 2"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("120.5"));
    // A row that received an area is also switched on for display, with -1 as its true value.
    EXPECT_EQ(r.rows[0][1].toInt(), -1);
}

// Builds equal groups, so that only the number of groups and of sub-rows in each decides where the
// pages break.
std::vector<TateguListGroup> fittingGroups(int groups, int subRows)
{
    std::vector<TateguListGroup> out;
    for (int g = 0; g < groups; ++g) {
        TateguListGroup t;
        t.symbol = QStringLiteral("W%1").arg(g + 1);
        t.name = QStringLiteral("引違い窓");
        t.width = 1690;
        t.height = 1170;
        t.mountingHeight = 2000;
        for (int s = 0; s < subRows; ++s)
            t.subRows.push_back({10, QStringLiteral("サッシ"), QString(), QStringLiteral("1"), QStringLiteral("本")});
        out.push_back(t);
    }
    return out;
}

TEST_F(PreviewTest, FittingListOnAnElevenByFifteenThousandPage)
{
    PreviewVozurForm& f = open(3);
    // The columns must be set up before they are fitted, as the fit scales what the setup left in
    // the shared column table.
    ListPrintModule::SetupTateguListColumns(f);
    ListPrintModule::FitColumnsToWidth(f, 11000);
    // The font size is scaled to the page width along with the columns. The widths below add up to
    // 9608 of the page's 11000 twips.
    EXPECT_NEAR(ListPrintModule::Layout().fontSize, 8.4274, 0.0001);
    const int32_t widths[] = {506, 2023, 421, 421, 421, 843, 2023, 2023, 590, 337};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(gListColumns[std::size_t(i)].width, widths[i]) << i;
    // 54 sub-rows fit a page: 54 groups of one, then one more.
    ListPrintModule::SetTateguListRows(fittingGroups(55, 1));
    EXPECT_EQ(ListPrintModule::PaginateTateguList(15000), 2);
    // Groups count from 0, so page two starts with the 55th group, the first one that no longer
    // fits.
    EXPECT_EQ(gListPageStarts[1].group, 54);
    // A group longer than a page goes on over the next pages.
    ListPrintModule::SetTateguListRows(fittingGroups(1, 120));
    // 120 sub-rows at 54 a page fill two pages and leave 12 for a third, so a page break may fall
    // inside a group.
    EXPECT_EQ(ListPrintModule::PaginateTateguList(15000), 3);

    // At 72 dpi a pixel is 20 twips, so the page of 11000 by 15000 takes 550 by 750 pixels and
    // fits into the picture.
    QImage img(800, 1100, QImage::Format_RGB32);
    img.fill(Qt::white);
    PaperCanvas paper(&img, 72.0);
    paper.setScaleMode(platform::vbTwips);
    ListPrintModule::DrawTateguListPage(paper, 11000, 15000, 0, QStringLiteral("２階建具表"));
    // The table from 762 to 14 732 twips: rules at those heights.
    const int x = 400;
    // Column 400 is 8000 twips from the left, inside the table. The rules are due at rows 762 / 20
    // = 38 and 14732 / 20 = 736, and five rows further down, at 741, the paper must be white
    // again.
    EXPECT_LT(qRed(img.pixel(x, 762 / 20)), 128);
    EXPECT_LT(qRed(img.pixel(x, 14732 / 20)), 128);
    EXPECT_GT(qRed(img.pixel(x, 14732 / 20 + 5)), 128);
}

TEST_F(PreviewTest, FixtureListOnAnElevenByFifteenThousandPage)
{
    PreviewVozurForm& f = open(4);
    ListPrintModule::SetupBihinListColumns(f);
    ListPrintModule::FitColumnsToWidth(f, 11000);
    EXPECT_NEAR(ListPrintModule::Layout().fontSize, 9.8585, 0.0001);
    // One group more than the 25 sub-rows a page holds, so the last one, index 25, has to open a
    // second page.
    std::vector<BihinListGroup> groups(26);
    for (auto& g : groups)
        g.subRows.push_back({10, QStringLiteral("本体"), QString(), QString(), QString()});
    ListPrintModule::SetBihinListRows(groups);
    EXPECT_EQ(ListPrintModule::PaginateBihinList(15000), 2) << "25 sub-rows a page";
    EXPECT_EQ(gListPageStarts[1].group, 25);
}

TEST_F(PreviewTest, ListPagesHaveTabsAndStoreyCaptions)
{
    PreviewVozurForm& f = open(4);
    f.SetKai(2);
    EXPECT_EQ(f.PageCount(), 0) << "an empty fixture list has no page";
    EXPECT_EQ(f.TabStrip1->TabCount(), 0);
    // The preview is a single instance, so the fixture list's form is dropped before one is opened
    // for the fittings. `f` is not to be used after this.
    PreviewVozurForm::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    PreviewVozurForm& g = open(3);
    // The rows are handed over before SetKai, which works out the pages and their tabs from them.
    ListPrintModule::SetTateguListRows(fittingGroups(60, 1));
    g.SetKai(2);
    ASSERT_EQ(g.PageCount(), 3) << "the layout plan and two list pages";
    EXPECT_EQ(g.Page(0).kind, 0);
    EXPECT_EQ(g.Page(2).kind, 1);
    // List pages count from 0 and the layout plan comes first, so page 2 is list page 1. Tabs
    // count from 1, which makes Tabs(3) the tab of page 2.
    EXPECT_EQ(g.Page(2).listPage, 1);
    EXPECT_EQ(g.TabStrip1->Tabs(3).Caption(), QStringLiteral("3"));
    // Picking a list page's tab draws it; the page canvas then ignores presses.
    EXPECT_USER_TAB(g.TabStrip1->tabBar(), 1);
    ASSERT_EQ(g.TabStrip1->SelectedItem(), &g.TabStrip1->Tabs(2));
    EXPECT_EQ(userinput::press(g.Picture1, Qt::LeftButton, {}, QPoint(50, 50)).toStdString(), "");
    // -1 means that the press picked up no storey. The release follows so that the button does not
    // stay down.
    EXPECT_EQ(g.PickedKai, -1);
    EXPECT_EQ(userinput::release(g.Picture1, Qt::LeftButton, {}, QPoint(50, 50)).toStdString(), "");
}

} // namespace
