// The plan window's ways into the sheet window and its other print items,
// taken as a user takes them: the toolbar's 印刷ﾌﾟﾚﾋﾞｭｰ, 編集's 敷地図編集 and
// 配置図編集 and the elevation window's 印刷... each open the sheet window in
// their own style; ﾌﾟﾘﾝﾀの設定 sets the printer's paper; a page drawn, undone
// and printed on the PDF printer lands in the file named beside the drawing.
#include "canvas_input_fixture.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/make_all_3d_form.h"
#include "estimate/modal_answer.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/model_tables.h"
#include "model3d/support/test_house.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "plan/model/file_io.h"
#include "print/printer_module.h"
#include "program/change_stamps.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "support/printed_page.h"
#include "support/user_input.h"
#include "views/pers_save_form.h"
#include "views/ritumen_form.h"

namespace {

class SheetOpenersTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The house model is built by the real builders: the pictures need
        // faces on their storeys.
        Make3DModule::InstallBuildDriver();
        CADForm::InstallElevationPrint();
        CADModule::ResetSheetDocumentGlobals();
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(dir.filePath(QStringLiteral("vozur.pdf")));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        ui->calls.clear();
    }
    void TearDown() override
    {
        if (CADForm::existing()) {
            CADForm::existing()->FormStyle = 0;
            CADForm::unload();
        }
        RitumenForm::showSheetPreview = {};
        MakeAll3DForm::unload();
        PrinterModule::SetTDClass(nullptr);
        CADModule::ResetSheetDocumentGlobals();
        platform::SelectCurrentPrinter(platform::kPdfPrinterName);
        CanvasInputTest::TearDown();
    }

    // Clicks the title of a top menu on the plan window's menu bar, then each
    // further item in the menu that opened, as a user does with the mouse.
    void chooseByMouse(std::initializer_list<const char*> path)
    {
        auto it = path.begin();
        platform::MenuItem& top = form->mnu(QString::fromLatin1(*it));
        const QPoint title = form->menuBar->actionGeometry(top.action()).center();
        ASSERT_EQ(userinput::click(form->menuBar, Qt::LeftButton, {}, title), QString());
        QMenu* menu = top.menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << *it << " did not open";
        for (++it; it != path.end(); ++it) {
            platform::MenuItem& item = form->mnu(QString::fromLatin1(*it));
            ASSERT_TRUE(item.action()->isVisible()) << *it;
            ASSERT_TRUE(item.action()->isEnabled()) << *it;
            const QPoint at = menu->actionGeometry(item.action()).center();
            ASSERT_EQ(userinput::click(menu, Qt::LeftButton, {}, at), QString()) << *it;
            if (item.ItemCount() > 0) {
                menu = item.menu();
                ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << *it << " did not open";
            }
        }
        QCoreApplication::processEvents();
    }

    // What the sheet window shows for a style: its caption, the book it
    // works on and the strip beside the page.
    struct Shown {
        int16_t style = -1;
        QString caption;
        QString book;        // the current book's name, "" for none
        QString workPage;    // the work page's part name
        bool viewStrip = false, siteStrip = false, areaStrip = false;
    };
    static Shown shown(CADForm& f)
    {
        Shown s;
        s.style = f.FormStyle;
        s.caption = f.CaptionBase;
        if (const CADModule::CadBookRec* b = CADModule::gCadBook.find(f.CurBook))
            s.book = b->Name;
        if (const CADModule::CadPartRec* p = CADModule::gCadPart.find(f.WorkLayer))
            s.workPage = p->Name;
        s.viewStrip = f.SSPanel7->isVisible();
        s.siteStrip = f.SSPanel8->isVisible();
        s.areaStrip = f.SSPanel9->isVisible();
        return s;
    }

    // Runs f once the window takes input again (it is disabled while it
    // renders, and its modal show comes up during that first render).
    static void whenEnabled(QWidget& w, std::function<void()> f)
    {
        auto* t = new QTimer(&w);
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, [t, &w, f] {
            if (!w.isEnabled())
                return;
            t->stop();
            t->deleteLater();
            f();
        });
        t->start();
    }

    // The elevation window opened from the ファイル menu as a user opens it,
    // its 印刷... clicked once it takes input, and the window closed; how
    // many times the window came up.
    int printFromTheElevationWindow()
    {
        ModalAnswer<RitumenForm> elevation({[](RitumenForm& w) {
            whenEnabled(w, [&w] {
                EXPECT_USER_CLICK(w.SSCommand2);
                w.close();
            });
        }});
        chooseByMouse({"mnuFile", "mnuPrint", "mnuPrintRitumen"});
        return elevation.shown;
    }

    // The print dialog's answer (all pages) and the PDF printer's file.
    void printsAllPagesTo(const QString& pdf)
    {
        platform::PrintDialogResult all;
        all.accepted = true;
        ui->pushPrintAnswer(all);
        platform::FileDialogResult file;
        file.accepted = true;
        file.fileName = pdf;
        ui->pushFileAnswer(file);
    }

    QTemporaryDir dir;
};

TEST_F(SheetOpenersTest, PreviewKeyOpensThePlanBookWithTheViewBar)
{
    Shown got;
    bool planButton = false, elevationButton = false;
    ModalAnswer<CADForm> sheet({[&](CADForm& f) {
        got = shown(f);
        planButton = f.Toolbar3->Buttons(QStringLiteral("k1F")).Visible();
        elevationButton = f.Toolbar3->Buttons(QStringLiteral("kRituDan")).Visible();
        f.close();
    }});
    EXPECT_USER_CLICK(form->button(QStringLiteral("kPreview")).widget());
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_EQ(got.style, 0);
    EXPECT_EQ(got.caption, QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(got.book, QStringLiteral("平面図"));
    EXPECT_EQ(got.workPage, QStringLiteral("平面図:ページ1"));
    EXPECT_TRUE(got.viewStrip);
    EXPECT_FALSE(got.siteStrip);
    EXPECT_TRUE(planButton);
    EXPECT_TRUE(elevationButton);
    EXPECT_FALSE(CADForm::isInstanceLoaded()) << "unloaded when closed";
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(SheetOpenersTest, SiteAndLayoutItemsOfTheEditMenuOpenTheirBooks)
{
    struct Case {
        const char* item;
        int16_t style;
        const char* caption;
        const char* book;          // the current book
        bool siteStrip, areaStrip;
    };
    const Case cases[] = {
        {"mnuSikichiEdit", 2, "敷地図", "敷地図", false, true},
        // The layout plan works on its book's page with no current book.
        {"mnuHaichiEdit", 3, "配置図", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Shown got;
        ModalAnswer<CADForm> sheet({[&](CADForm& f) {
            got = shown(f);
            f.close();
        }});
        chooseByMouse({"mnuEdit", c.item});
        ASSERT_EQ(sheet.shown, 1);
        EXPECT_EQ(got.style, c.style);
        EXPECT_EQ(got.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(got.book, QString::fromUtf8(c.book));
        EXPECT_EQ(got.workPage, QString::fromUtf8(c.caption) + QStringLiteral(":ページ1"));
        EXPECT_FALSE(got.viewStrip);
        EXPECT_EQ(got.siteStrip, c.siteStrip);
        EXPECT_EQ(got.areaStrip, c.areaStrip);
        const int16_t book = CADModule::FindBook(QString::fromUtf8(c.caption));
        ASSERT_NE(book, -1);
        EXPECT_EQ(CADModule::gCadBook[book].Style, c.style) << "the book keeps its style";
        EXPECT_FALSE(CADForm::isInstanceLoaded());
    }
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(SheetOpenersTest, ElevationWindowsPrintOpensTheElevationBook)
{
    TestHouse::Build();
    Shown got;
    float scale = 0;
    bool printerChecked = false;
    ModalAnswer<CADForm> sheet({[&](CADForm& f) {
        got = shown(f);
        scale = f.CurScale;
        printerChecked = true;
        f.close();
    }});
    ASSERT_EQ(printFromTheElevationWindow(), 1);
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_TRUE(printerChecked);
    EXPECT_EQ(got.style, 7);
    EXPECT_EQ(got.caption, QStringLiteral("印刷プレビュー"));
    EXPECT_EQ(got.book, QStringLiteral("立面図"));
    EXPECT_EQ(got.workPage, QStringLiteral("立面図:ページ1"));
    EXPECT_TRUE(got.viewStrip);
    // The page is made at 1/100; the four elevations of this three-storey
    // house fit A4 only at 1/150, which the page then takes.
    EXPECT_FLOAT_EQ(scale, 1.0f / 150);
    EXPECT_FALSE(CADForm::isInstanceLoaded());
    EXPECT_FALSE(RitumenForm::isInstanceLoaded());
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

// The elevation window's 印刷... on a drawing without an elevation book: the
// new book's page shows the house from the four sides, and its print is
// that page, each elevation a line drawing inside the paper.
TEST_F(SheetOpenersTest, ElevationWindowsPrintLaysTheFourElevationsOutOnItsNewPageAndPrintsThem)
{
    TestHouse::Build();
    const QString pdf = dir.filePath(QStringLiteral("立面図.pdf"));
    printsAllPagesTo(pdf);
    struct View {
        int16_t code = 0;
        QRect frame;
    };
    std::vector<View> views;
    QRect paper;
    ModalAnswer<CADForm> sheet({[&](CADForm& f) {
        float l = 0, t = 0, r = 0, b = 0;
        PrinterModule::GetPrintableArea(l, t, r, b);
        paper = QRect(QPoint(0, 0), QPoint(int(r - l), int(b - t)));
        const CADModule::CadPartRec& page = CADModule::gCadPart[f.WorkLayer];
        for (int i = 0; i < page.Count; ++i)
            if (page.Elems[i].Type == CADModule::kCadEntryRect && page.Elems[i].Group != 0) {
                const CADModule::CadRectRec& c = CADModule::gCadRect[page.Elems[i].Record];
                views.push_back({page.Elems[i].Group, QRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom))});
            }
        EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
        f.close();
    }});
    ASSERT_EQ(printFromTheElevationWindow(), 1);
    ASSERT_EQ(sheet.shown, 1);
    ASSERT_EQ(views.size(), 4u);
    // South, east, north and west (the north angle 0): kinds 13, 16, 15, 14.
    EXPECT_EQ(views[0].code & 0x1F, 13);
    EXPECT_EQ(views[1].code & 0x1F, 16);
    EXPECT_EQ(views[2].code & 0x1F, 15);
    EXPECT_EQ(views[3].code & 0x1F, 14);
    for (size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(paper.contains(views[i].frame)) << "inside the paper";
        for (size_t j = i + 1; j < views.size(); ++j)
            EXPECT_FALSE(views[i].frame.intersects(views[j].frame)) << "clear of elevation " << j;
    }

    ASSERT_TRUE(QFileInfo::exists(pdf)) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    constexpr int kDpi = 100;
    const QImage page = printedpage::render(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    for (const View& v : views) {
        SCOPED_TRACE(v.code);
        // Above the ground line: the house's lines on white faces.
        const QRect r = v.frame;
        const QRect inside = printedpage::pixels(r.left(), r.top(), r.right(), r.bottom(), kDpi).adjusted(3, 3, -3, -6);
        EXPECT_GT(printedpage::inkShare(page, inside, 200), 0.002) << "the house's lines";
        EXPECT_LT(printedpage::inkShare(page, inside), 0.3) << "white faces, not a black silhouette";
    }
}

// A saved drawing whose elevation page already holds the elevations: the
// elevation window's 印刷... shows that page as it is, and the drawing
// stays saved, so quitting asks nothing.
TEST_F(SheetOpenersTest, PrintingElevationsAlreadyOnTheirPageLeavesASavedDrawingSaved)
{
    TestHouse::Build();
    int pages = 0;
    bool drawALine = false;
    ModalAnswer<CADForm> sheet({[&](CADForm& f) {
        const int16_t part = f.WorkLayer;
        const CADModule::CadPartRec& page = CADModule::gCadPart[part];
        for (int i = 0; i < page.Count; ++i)
            pages += page.Elems[i].Type == CADModule::kCadEntryRect && page.Elems[i].Group != 0;
        if (drawALine) {
            f.resize(1000, 720);
            QCoreApplication::processEvents();
            const int before = CADModule::GetPartElementCount(part);
            EXPECT_USER_CLICK(f.Toolbar2->Buttons(QStringLiteral("kLine")).widget());
            const QRect shown = f.Picture1->rect();
            for (const QPoint at : {shown.center() - QPoint(80, 40), shown.center() + QPoint(80, 40)})
                EXPECT_EQ(userinput::click(f.Picture1, Qt::LeftButton, {}, at), QString());
            EXPECT_EQ(CADModule::GetPartElementCount(part), before + 1) << "a line drawn on the page";
        }
        f.close();
    }});
    ASSERT_EQ(printFromTheElevationWindow(), 1);
    ASSERT_EQ(pages, 4);
    // Saved by the drawing writer the save command uses (this fixture's
    // menu writes no file); a save lays the sheet tables out anew.
    const QString house = dir.filePath(QStringLiteral("house.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(house, false), 0);
    ASSERT_TRUE(QFileInfo::exists(house));
    ASSERT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    CommonModule::MarkBackedUp();
    pages = 0;
    ASSERT_EQ(printFromTheElevationWindow(), 1);
    EXPECT_EQ(sheet.shown, 2);
    EXPECT_EQ(pages, 4) << "the same four elevations, not four more";
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(CommonModule::IsModifiedSinceBackup(), 0);

    // A line drawn on the page while it is open is a change.
    drawALine = true;
    ASSERT_EQ(printFromTheElevationWindow(), 1);
    EXPECT_EQ(sheet.shown, 3);
    EXPECT_NE(CommonModule::IsModifiedSinceSave(), 0);
}

TEST_F(SheetOpenersTest, ElevationPrintStopsAtThePrinterCheck)
{
    TestHouse::Build();
    platform::CurrentPrinter().setFailingForTests(true);
    ModalAnswer<CADForm> sheet({[](CADForm& f) { f.close(); }});
    const int elevationShown = printFromTheElevationWindow();
    platform::CurrentPrinter().setFailingForTests(false);
    EXPECT_EQ(elevationShown, 1);
    EXPECT_EQ(sheet.shown, 0);
    EXPECT_EQ(ui->msgBoxPrompts(),
              QStringList{QStringLiteral("プリンタにアクセスできません。\r\nプリンタが印刷可能か確認してください。")});
}

TEST_F(SheetOpenersTest, PrinterSetUpItemTakesThePaperChosen)
{
    ui->pushPrintAnswer({true, false, 0, 0}, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A3));
        p.setPageOrientation(QPageLayout::Landscape);
    });
    chooseByMouse({"mnuFile", "mnuPrinterConf"});
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::PrintDialog), 1);
    EXPECT_TRUE(ui->calls.back().printDialog.pageSetup);
    EXPECT_EQ(platform::CurrentPrinter().PaperSize(), 8);
    EXPECT_EQ(platform::CurrentPrinter().Orientation(), 2);
}

TEST_F(SheetOpenersTest, SheetListItemDoesNothing)
{
    chooseByMouse({"mnuOption", "mnuSheetBrowser"});
    EXPECT_TRUE(ui->calls.empty());
    EXPECT_FALSE(CADForm::isInstanceLoaded());
}

TEST_F(SheetOpenersTest, HiddenBirdsEyePlanItemHandlerSavesTheStoreysPicture)
{
    TestHouse::Build();
    form->curKai = 2;
    const QString file = dir.filePath(QStringLiteral("2階.bmp"));
    platform::FileDialogResult chosen;
    chosen.accepted = true;
    chosen.fileName = file;
    ui->pushFileAnswer(chosen);
    QString caption, name;
    ModalAnswer<PersSaveForm> save({[&](PersSaveForm& d) {
        caption = d.windowTitle();
        name = d.defaultName();
        EXPECT_USER_CLICK(d.Command1[0]);
        if (d.isVisible())
            d.close();
    }});
    // 画像保存 is hidden in this version: its item is run as its click would.
    form->mnu(QStringLiteral("mnuPicSaveChoukan")).Click();
    ASSERT_EQ(save.shown, 1);
    EXPECT_EQ(caption, QStringLiteral("平面絵保存"));
    EXPECT_EQ(name, QStringLiteral("2階平面絵"));
    EXPECT_TRUE(QFileInfo::exists(file)) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(gTDFaceCount, 0) << "the model is built first";
}

// 画像保存 is hidden in this version: the item's handler.
TEST_F(SheetOpenersTest, HiddenBirdsEyePlanItemHandlerWithoutRoomsOpensNothing)
{
    ModalAnswer<PersSaveForm> save({[](PersSaveForm& d) { d.close(); }});
    form->mnu(QStringLiteral("mnuPicSaveChoukan")).Click();
    EXPECT_EQ(save.shown, 0);
    EXPECT_TRUE(ui->calls.empty());
}

// A page line drawn and undone with the sheet window's own buttons, then the
// page printed: the PDF printer asks for its file beside the drawing.
TEST_F(SheetOpenersTest, ALineDrawnAndUndoneThenThePagePrintedToAPdfBesideTheDrawing)
{
    form->fileName = dir.filePath(QStringLiteral("山田邸.qsz"));
    const QString pdf = dir.filePath(QStringLiteral("山田邸.pdf"));
    printsAllPagesTo(pdf);
    int16_t drawn = -1, afterUndo = -1;
    ModalAnswer<CADForm> sheet({[&](CADForm& f) {
        f.resize(1000, 720);
        QCoreApplication::processEvents();
        const int16_t part = CADModule::GetCurrentPart();
        EXPECT_USER_CLICK(f.Toolbar2->Buttons(QStringLiteral("kLine")).widget());
        const QRect page = f.Picture1->rect();
        for (const QPoint at : {page.center() - QPoint(80, 40), page.center() + QPoint(80, 40)}) {
            ASSERT_EQ(userinput::click(f.Picture1, Qt::LeftButton, {}, at), QString());
        }
        drawn = CADModule::GetPartElementCount(part);
        EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kUndo")).widget());
        afterUndo = CADModule::GetPartElementCount(part);
        EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
        f.close();
    }});
    EXPECT_USER_CLICK(form->button(QStringLiteral("kPreview")).widget());
    ASSERT_EQ(sheet.shown, 1);
    EXPECT_GE(drawn, 1);
    EXPECT_EQ(afterUndo, drawn - 1);

    std::vector<platform::FileDialogRequest> asked;
    for (const auto& c : ui->calls)
        if (c.kind == platform::RecordingUiHandler::Kind::FileDialog)
            asked.push_back(c.fileDialog);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].initDir, dir.path());
    EXPECT_EQ(asked[0].fileName, pdf);

    ASSERT_TRUE(QFileInfo::exists(pdf));
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        FAIL() << "pdfinfo is missing: install poppler-utils (scripts/setup-deps.sh)";
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    // A4 portrait, the printer's paper.
    EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89")) || info.contains(QStringLiteral("595.276 x 841.89")))
        << info.toStdString();
}

} // namespace
