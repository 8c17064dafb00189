// The print items of the File menu that open the plan print preview, chosen
// with the mouse on the menu bar: the plan page with the drawing's areas,
// and the fitting and fixture lists of the current storey; the plan page
// printed to a PDF.
#include "canvas_input_fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "elements/structure/dimensions/sunpou_chains.h"
#include "estimate/modal_answer.h"
#include "plan/model/design_outline.h"
#include "platform/draw/printer.h"
#include "platform/io/registry.h"
#include "platform/sys/database.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "print/lists/list_print_module.h"
#include "print/preview/preview_vozur_form.h"
#include "print/sheet_page_services.h"
#include "sample_house.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/sheet_settings.h"
#include "support/user_input.h"
#include "support/outside_tool.h"
#include "support/master_db.h"
#include "support/menu_input.h"

namespace {

// Gives a test its own surroundings: the data folder, the master database and the PDF output all
// lie in one temporary folder, and the globals the program reads are pointed there in SetUp and
// put back in TearDown. A test builds a house, arms a ModalAnswer with the checks to run while the
// preview is open, and then chooses the menu item.
class PrintPreviewMenuTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        ASSERT_TRUE(data.isValid());
        // Kept before the global is overwritten, so that TearDown can hand the same folder on to
        // tests that follow in this process.
        keptDataFolder = gDataFolder;
        gDataFolder = data.path();
        PrinterModule::InstallPageRendererServices();
        CADModule::ResetSheetDocumentGlobals();
        // Saved settings outlive the process, so options left by an earlier run are removed before
        // a preview can read them.
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(data.filePath(QStringLiteral("out.pdf")));
        makeDatabase();
        form->resize(1000, 700);
        form->show();
        QCoreApplication::processEvents();
        // Whatever was recorded while the form opened is dropped, because the tests compare
        // ui->calls with empty or count its entries.
        ui->calls.clear();
    }
    void TearDown() override
    {
        // The preview goes first, while the lists and the sheet document still exist. Qt carries
        // out deleteLater only when events are processed, so the next line delivers the pending
        // deletions by hand before the lists are cleared.
        PreviewVozurForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ListPrintModule::ClearTateguList();
        ListPrintModule::ClearBihinList();
        CADModule::ResetSheetDocumentGlobals();
        gGaiyou = GaiyouRec{};
        gMasterDBPath.clear();
        gDataFolder = keptDataFolder;
        CanvasInputTest::TearDown();
    }

    void makeDatabase()
    {
        gMasterDBPath = data.filePath(QStringLiteral("qs_Engine3.mfl"));
        QString error;
        ASSERT_TRUE(MakeMasterDatabase(gMasterDBPath, &error)) << error.toStdString();
    }

    // File > 印刷 > item, clicked through the menu bar and its menus.
    void choosePrintItem(const char* item)
    {
        // An empty string means the item was reached and clicked; any other text ends up in the
        // failure message. The preview runs as a modal window inside this call, so its handler and
        // the dialog answers must be in place beforehand.
        ASSERT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(item)).action()), QString());
        QCoreApplication::processEvents();
    }

    // The PDF printer asks where to write: the user names the test's file.
    void answerPdfFile(const QString& path)
    {
        // The answer waits until the dialog asks for it, so this has to be called before the print
        // key is pressed.
        platform::FileDialogResult file;
        file.accepted = true;
        file.fileName = path;
        ui->pushFileAnswer(file);
    }
    // The print dialog's answer: page `page` alone, into the PDF `path`.
    void printsPageToPdf(int16_t page, const QString& path)
    {
        // Pages count from 1 in the dialog, while PreviewVozurForm::Page counts from 0: page 2 is
        // Page(1), the table that follows the layout plan. Equal ends of the range select a single
        // page.
        platform::PrintDialogResult range;
        range.accepted = true;
        range.pageRange = true;
        range.fromPage = range.toPage = page;
        ui->pushPrintAnswer(range);
        answerPdfFile(path);
    }
    static bool keyShown(PreviewVozurForm& f, const char* key)
    {
        // Both the button's own property and the widget must say visible. A Qt widget is visible
        // only when its parents are too, so this can be true only while the preview is on screen.
        platform::ToolbarButton& b = f.Toolbar1->Buttons(QString::fromLatin1(key));
        return b.Visible() && b.widget() && b.widget()->isVisible();
    }
    static QStringList shownKeys(PreviewVozurForm& f)
    {
        QStringList out;
        // The result follows the order of this list and not that of the toolbar, so expected lists
        // must be written in the same order. The print key kInsatu is not among these keys and is
        // checked separately.
        for (const char* k : {"k1F", "k2F", "k3F", "kE", "kW", "kS", "kN", "kPers", "kMenseki", "kOption"})
            if (keyShown(f, k))
                out << QString::fromLatin1(k);
        return out;
    }
    static void press(PreviewVozurForm& f, const char* key)
    {
        EXPECT_USER_CLICK(f.Toolbar1->Buttons(QString::fromLatin1(key)).widget()) << key;
        // Work that the click queued, such as repaints, runs before the caller reads the form.
        QCoreApplication::processEvents();
    }

    // A fitting on storey 1's wall y = 0.
    static void addFitting(int32_t x, int16_t options)
    {
        // The fitting is 1200 long, matching the Width set below, and goes on list 4, which holds
        // storey 1's fittings.
        const int16_t n = SampleHouse::element(4, ObjKind::Tategu, {{x, 0}, {x + 1200, 0}});
        // Node and record refer to each other: RecIndex leads from the node to its record, and
        // Owner leads back. Both have to be set for either to be found from the other.
        gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.Owner = n;
        r.TypeCode = 0;
        r.PanelCount = 2;
        r.Width = 1200;
        r.Height = 1100;
        r.TopHeight = 2000;
        r.Options = options;
    }
    // The rooms count as floor area, as the room palette's rooms do.
    static void floorRooms()
    {
        // Walks lists 1 to 3 and sets bit 0x40 on the rooms alone. The bit is ORed in so that the
        // rest of Code stays as the sample house made it.
        for (int16_t list = 1; list <= 3; ++list)
            ForEachOnList(list, [](int16_t n) {
                if (IsKindOf(gDrawNode[n], ObjKind::Room))
                    gDrawNode[n].Code = int16_t(gDrawNode[n].Code | 0x40);
            });
    }

    // Removes its folder when the test object is destroyed, which is after TearDown, so the
    // database and PDF paths stay valid until the preview has been unloaded.
    QTemporaryDir data;
    QString keptDataFolder;
};

using outsidetool::runTool;

TEST_F(PrintPreviewMenuTest, PlanItemOpensThePlanPageWithTheDrawingsAreas)
{
    SampleHouse::Build(4, 3, 2);
    floorRooms();
    int shown = 0;
    // Runs while the preview is open, and has to close it so that the menu call can return. The
    // counter proves that the handler ran; without it, checks in a handler that was never called
    // would pass unnoticed.
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        ++shown;
        EXPECT_EQ(f.PreviewMode, 0);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("印刷プレビュー"));
        // The plan page shows the storey keys, k3F included although the house has two storeys,
        // and leaves out the elevation and perspective keys.
        EXPECT_EQ(shownKeys(f), (QStringList{"k1F", "k2F", "k3F", "kMenseki", "kOption"}));
        EXPECT_TRUE(keyShown(f, "kInsatu"));
        EXPECT_EQ(f.KaiExist, 3);
        // The area table holds the plan's floor areas: 7.28 x 5.46 m and
        // 5.46 x 5.46 m.
        press(f, "kMenseki");
        EXPECT_EQ(f.MensekiShow, 1);
        EXPECT_EQ(f.MensekiRowsShown, 4) << "1F, 2F, total and building area";
        f.close();
    }});
    choosePrintItem("mnuPrintHeimen");
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(PreviewVozurForm::isInstanceLoaded()) << "unloaded after it closed";
    // The areas are cut to two decimals, not rounded: 7.28 x 5.46 = 39.7488 gives 39.74, where
    // rounding would give 39.75. The upper storey's 5.46 x 5.46 = 29.8116 gives 29.81.
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("39.74"));
    EXPECT_EQ(gGaiyou.Text[9], QStringLiteral("29.81"));
    platform::Database db;
    // Reads the file through a connection of its own, to prove that the areas reached the database
    // and not just gGaiyou.
    ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("preview-menu-check")));
    const platform::QueryResult r = db.exec(QStringLiteral("SELECT \"面積\", DispFlag FROM \"面積表\" WHERE ID = 2"));
    ASSERT_TRUE(r.ok && r.rows.size() == 1);
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("39.74"));
    EXPECT_NE(r.rows[0].value(1).toInt(), 0);
}

TEST_F(PrintPreviewMenuTest, FittingItemListsTheFourFittingsOfTheCurrentStoreyAfterItsLayoutPlan)
{
    SampleHouse::Build(4, 3, 2);
    // The fittings start at 300, 2120, 3940 and 5760, so the last ends at 6960, inside the 7280
    // wide wall. Only i = 2 has option bit 0x1, which adds a screen row: 4 x 2 + 1 = 9 rows below.
    for (int i = 0; i < 4; ++i)
        addFitting(300 + i * 1820, int16_t(i == 2 ? 0x1 : 0));
    form->curKai = 1;
    int shown = 0;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        ++shown;
        EXPECT_EQ(f.PreviewMode, 3);
        EXPECT_EQ(f.ListKai, 1);
        EXPECT_TRUE(shownKeys(f).isEmpty()) << shownKeys(f).join(u',').toStdString();
        EXPECT_TRUE(keyShown(f, "kInsatu"));
        EXPECT_EQ(gTateguListGroups.size(), 4u);
        std::size_t subRows = 0;
        for (const TateguListGroup& g : gTateguListGroups)
            subRows += g.subRows.size();
        EXPECT_EQ(subRows, 9u) << "fitting and frame each, and one screen";
        ASSERT_EQ(f.PageCount(), 2) << "the layout plan, then one page of the list";
        EXPECT_EQ(f.Page(0).kind, 0);
        EXPECT_EQ(f.Page(1).kind, 1);
        // The title has more text after a space, so just its first word is compared.
        EXPECT_EQ(f.Titles[0].Text.section(u' ', 0, 0), QStringLiteral("1階建具配置図"));
        // The list's tab shows the table.
        QTabBar* tabs = f.TabStrip1->tabBar();
        // QTabBar counts tabs from 0 and SelectedItem()->Index() from 1, so clicking tab 1 must
        // give index 2.
        EXPECT_EQ(userinput::click(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()), QString());
        QCoreApplication::processEvents();
        EXPECT_EQ(f.TabStrip1->SelectedItem()->Index(), 2);
        f.close();
    }});
    choosePrintItem("mnuDispTategu");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(gTateguListGroups.empty()) << "the list goes with the window";
}

TEST_F(PrintPreviewMenuTest, FixtureItemListsTheFixturesOfTheCurrentStorey)
{
    SampleHouse::Build(4, 3, 2);
    for (int16_t code : {100, 102, 103})
        SampleHouse::element(2, ObjKind::Bihin, {{500, 500}, {1400, 500}}, code);
    // A fixture on storey 1 that must stay out of the list: with storey 2 current, three groups
    // are expected, not four.
    SampleHouse::element(1, ObjKind::Bihin, {{500, 500}, {1400, 500}}, 100);
    form->curKai = 2;
    int shown = 0;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        ++shown;
        EXPECT_EQ(f.PreviewMode, 4);
        EXPECT_EQ(f.ListKai, 2);
        EXPECT_TRUE(shownKeys(f).isEmpty()) << shownKeys(f).join(u',').toStdString();
        ASSERT_EQ(gBihinListGroups.size(), 3u);
        EXPECT_EQ(gBihinListGroups[1].name, QStringLiteral("煙突"));
        EXPECT_EQ(f.PageCount(), 1);
        f.close();
    }});
    choosePrintItem("mnuPrintBihinList");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(ui->calls.empty()) << "no message";
}

TEST_F(PrintPreviewMenuTest, ListsOfAStoreyWithoutFittingsOrFixturesOpenWithoutAMessage)
{
    SampleHouse::Build(4, 3, 2);
    form->curKai = 2;
    // -1 marks a preview that never opened, which keeps it apart from one that opened with no
    // pages.
    int pages[2] = {-1, -1};
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        // The fitting list is mode 3 and the fixture list mode 4, so they fill entries 0 and 1.
        // The same handler answers both windows.
        pages[f.PreviewMode - 3] = f.PageCount();
        f.close();
    }});
    choosePrintItem("mnuDispTategu");
    choosePrintItem("mnuPrintBihinList");
    EXPECT_EQ(pages[0], 1) << "the layout plan alone";
    EXPECT_EQ(pages[1], 0) << "no list page";
    EXPECT_TRUE(ui->calls.empty());
}

TEST_F(PrintPreviewMenuTest, ThePlanPageOfATwoStoreyHousePrintsOnAnA4Pdf)
{
    SampleHouse::Build(4, 3, 2);
    floorRooms();
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    answerPdfFile(pdf);
    // Each storey's plan with its outer dimension chains, in page twips.
    QRect reach[2];
    QRect paper;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        press(f, "k1F");
        press(f, "k2F");
        for (int k = 0; k < 2; ++k) {
            // KaiRect is the storey's place on the page in twips and KaiExtent the same storey in
            // plan millimetres. The results are copied out because the form is gone once the menu
            // call returns.
            const auto& r = f.KaiRect[std::size_t(k)];
            const auto& e = f.KaiExtent[std::size_t(k)];
            PlanPoint mn{e.x1, e.y1}, mx{e.x2, e.y2};
            // Widens mn and mx outwards until they take in the dimension chains; what they gain
            // over the extent is the overhang on that side.
            SunpouModule::AddRoomSunpouExtent(int16_t(k + 1), mn, mx);
            // 567 twips make a centimetre, so gPlanScale acts as plan millimetres per centimetre
            // of paper. With a scale of 1000, a chain 500 mm outside the wall reaches 283.5 twips
            // beyond the storey's rectangle.
            const double twips = 567.0 / double(gPlanScale);
            reach[k] = QRect(QPoint(int(r.x1 - (e.x1 - mn.x) * twips), int(r.y1 - (e.y1 - mn.y) * twips)),
                             QPoint(int(r.x2 + (mx.x - e.x2) * twips), int(r.y2 + (mx.y - e.y2) * twips)));
        }
        paper = QRect(0, 0, int(f.PrintWidth), int(f.PrintHeight));
        press(f, "kInsatu");
        f.close();
    }});
    choosePrintItem("mnuPrintHeimen");
    ASSERT_TRUE(gDispSunpou) << "the page shows the dimensions";
    EXPECT_GT(reach[0].width(), 0);
    EXPECT_FALSE(reach[0].intersects(reach[1])) << "storey 2 clear of storey 1's chains";
    EXPECT_TRUE(paper.contains(reach[0]));
    EXPECT_TRUE(paper.contains(reach[1]));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << "no message";
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1) << "where the PDF goes";
    ASSERT_TRUE(QFile::exists(pdf));
    QString info;
    ASSERT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}, &info));
    // A4 is 210 x 297 mm, or about 595.28 x 841.89 points; the last digit is left open for
    // rounding.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.2\\d x 841\\.8\\d pts \\(A4\\)"))))
        << info.toStdString();
    // The line break in the pattern keeps 1 from matching the start of 10 or 12.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // With -singlefile the tool adds no page number to the name, so the image is page.png. At 50
    // dpi an A4 sheet is about 413 x 584 pixels, the size that the areas below are laid out for.
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                     data.filePath(QStringLiteral("page"))}));
    const QImage page(data.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // 50 dpi: the printable area starts at the paper's corner (no margins).
    const auto ink = [&](QRect r) {
        // Counts pixels darker than grey 200, so faint smoothing at the edges of lines is ignored.
        // QRect's right and bottom are the last pixels inside it, hence <=. The rectangle must lie
        // within the image.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(page.pixel(x, y)) < 200;
        return n;
    };
    EXPECT_GT(ink(page.rect()), 500) << "not a blank page";
    // Storey 1 (72.8 x 54.6 mm, about 143 x 107 px) with its dimension
    // chains round it inside the paper's top-left corner, its title under
    // the chains (about 118 mm down), storey 2 with its chains and title
    // under that; nothing at the paper's edges, white paper right and below.
    EXPECT_GT(ink(QRect(60, 60, 130, 95)), 200);
    // 118 mm at 50 dpi is about 232 pixels, which falls in the rows 220 to 239 searched here.
    EXPECT_GT(ink(QRect(60, 220, 150, 20)), 20) << "storey 1's title";
    EXPECT_GT(ink(QRect(60, 455, 150, 25)), 20) << "storey 2's title";
    EXPECT_EQ(ink(QRect(0, 0, 413, 4)), 0) << "nothing cut at the top";
    EXPECT_EQ(ink(QRect(0, 0, 4, 584)), 0) << "nothing cut at the left";
    EXPECT_EQ(ink(QRect(260, 5, 140, 480)), 0);
    EXPECT_EQ(ink(QRect(5, 490, 390, 90)), 0);
}

TEST_F(PrintPreviewMenuTest, PrintingTheFittingListOffersItsPagesAndPrintsTheChosenOne)
{
    SampleHouse::Build(4, 3, 2);
    for (int i = 0; i < 4; ++i)
        addFitting(300 + i * 1820, 0);
    form->curKai = 1;
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    // Page 2 is the table; page 1 would be the layout plan.
    printsPageToPdf(2, pdf);
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        press(f, "kInsatu");
        f.close();
    }});
    choosePrintItem("mnuDispTategu");
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::PrintDialog), 1);
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(u'|').toStdString();
    for (const auto& c : ui->calls)
        if (c.kind == platform::RecordingUiHandler::Kind::PrintDialog) {
            EXPECT_EQ(c.printDialog.minPage, 1);
            EXPECT_EQ(c.printDialog.maxPage, 2) << "the layout plan and the table";
        }
    QString info;
    ASSERT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}, &info));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    ASSERT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, data.filePath(QStringLiteral("page.txt"))}));
    QFile text(data.filePath(QStringLiteral("page.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString words = QString::fromUtf8(text.readAll());
    // The digit in the printed heading is full-width, unlike the ordinary 1 in the layout plan's
    // title, so the two strings are not interchangeable.
    EXPECT_TRUE(words.contains(QStringLiteral("１階建具表"))) << words.toStdString();
    EXPECT_EQ(words.count(QStringLiteral("引違いサッシ")), 4) << "a row for each fitting";
}

TEST_F(PrintPreviewMenuTest, TheLayoutPlanPrintsWholeOnThePaperWithTheMarksOfTheList)
{
    SampleHouse::Build(4, 3, 2);
    // On the north wall, the storey's top edge: their marks reach above it.
    for (int i = 0; i < 3; ++i)
        addFitting(300 + i * 1820, 0);
    // The first and third names are equal on purpose: the fittings must stay separate entries in
    // the list and both print their mark.
    const QString callNames[] = {QStringLiteral("AW-1"), QStringLiteral("WD-182"), QStringLiteral("AW-1")};
    int k = 0;
    // Names are given in the order of the list, before the menu is chosen, because the preview
    // gathers its groups from the records when it opens.
    ForEachOnList(4, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], ObjKind::Tategu))
            gTateguRec[gDrawNode[n].RecIndex].NameText = callNames[k++ % 3];
    });
    form->curKai = 1;
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    printsPageToPdf(1, pdf);
    QStringList symbols;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& f) {
        // Copied while the window is open, since the groups are emptied when it goes.
        for (const TateguListGroup& g : gTateguListGroups)
            symbols << g.symbol;
        press(f, "kInsatu");
        f.close();
    }});
    choosePrintItem("mnuDispTategu");
    EXPECT_EQ(symbols, (QStringList{"AW-1", "WD-182", "AW-1"})) << "the list's names";
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(u'|').toStdString();

    // The marks on paper: the mark over the number of each name, no "0".
    ASSERT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, data.filePath(QStringLiteral("page.txt"))}));
    QFile text(data.filePath(QStringLiteral("page.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // Whole words are compared, so the 1 under a mark is not also found inside 182 or in a title.
    // AW-1 prints as the two words AW and 1; with the name used twice, each of them is expected
    // twice.
    const QStringList words = QString::fromUtf8(text.readAll()).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                      Qt::SkipEmptyParts);
    EXPECT_EQ(words.count(QStringLiteral("AW")), 2) << words.join(u' ').toStdString();
    EXPECT_EQ(words.count(QStringLiteral("WD")), 1) << words.join(u' ').toStdString();
    EXPECT_EQ(words.count(QStringLiteral("1")), 2) << words.join(u' ').toStdString();
    EXPECT_EQ(words.count(QStringLiteral("182")), 1) << words.join(u' ').toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("0"))) << words.join(u' ').toStdString();

    // The whole plan on the paper: walls, marks and title stay clear of its
    // edges (the PDF printer's printable area is the whole sheet).
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                                     QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                     data.filePath(QStringLiteral("page"))}));
    const QImage page(data.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Starts empty and grows by one pixel at a time; uniting an empty QRect with another gives the
    // other, so no starting value is needed. It ends as the smallest rectangle round everything
    // dark.
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty()) << "not a blank page";
    const int margin = 10;   // 5 mm at 50 dpi
    EXPECT_GE(ink.left(), margin);
    EXPECT_GE(ink.top(), margin);
    EXPECT_LE(ink.right(), page.width() - 1 - margin);
    EXPECT_LE(ink.bottom(), page.height() - 1 - margin);
    // In the middle of the sheet across.
    EXPECT_NEAR(ink.center().x(), page.width() / 2, 10);
}

} // namespace
