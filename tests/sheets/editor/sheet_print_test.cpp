// Printing from the sheet window to the PDF printer, paper set-up and the
// page written as a picture.
#include <cmath>
#include <cstdlib>

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include "platform/io/registry.h"
#include "support/colour_mean.h"
#include "support/golden.h"
#include "sheet_window_fixture.h"

using namespace CADModule;

namespace {

// The second flag asks for a page range, so with it off the two page numbers go unused. Compare
// {true, true, 2, 2} further down, which prints page 2 alone.
platform::PrintDialogResult okAllPages() { return {true, false, 0, 0}; }

// Returns -1 when pdfinfo cannot be run or prints no page count, so a comparison with a real count
// fails instead of passing by accident. Each successful run also checks that the paper is reported
// as A4.
int pdfPages(const QString& file)
{
    QString info;
    if (!runTool(QStringLiteral("pdfinfo"), {file}, &info))
        return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage pdfPage(const QString& file, int page, int dpi)
{
    // With -singlefile, pdftoppm writes raster.png without a page number in its name. A later call
    // for a PDF in the same folder overwrites that picture, which is harmless because the QImage
    // has already been read into memory.
    const QString base = QFileInfo(file).path() + QStringLiteral("/raster");
    if (!runTool(QStringLiteral("pdftoppm"),
                                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                   QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"),
                                   QStringLiteral("-singlefile"), file, base}))
        return {};
    return QImage(base + QStringLiteral(".png"));
}

// Whether the first page of the PDF shows the paper frame's border, which
// runs 10 mm inside the paper's left edge.
bool framePrinted(const QString& file)
{
    const QImage page = pdfPage(file, 1, 20);
    EXPECT_FALSE(page.isNull());
    // EXPECT_FALSE records the failure but carries on, and a null image has no pixels to read, so
    // the function must leave here. ASSERT_FALSE cannot be used in a function that returns a
    // value.
    if (page.isNull())
        return false;
    // 10 / 25.4 x 20 = 7.87, rounded to column 8. Columns 7 to 9 are looked at halfway down the
    // page, so a border that the rasteriser puts one pixel off is still found.
    const int x = int(std::lround(10 / 25.4 * 20));
    bool dark = false;
    for (int dx = -1; dx <= 1; ++dx)
        dark = dark || qGray(page.pixel(x + dx, page.height() / 2)) < 128;
    return dark;
}

} // namespace

TEST_F(SheetWindowTest, PrintingABookOfThreePagesGivesThreeA4PagesWithProgress)
{
    makeBook(QStringLiteral("平面図"), 3);
    CADForm& f = open(0);
    std::vector<int> steps;
    f.waitStepHook = [&](int percent) { steps.push_back(percent); };
    ui->pushPrintAnswer(okAllPages());
    click(main("kPrint"));
    // Progress counts the page against the number of pages plus one: 1/4, 2/4 and 3/4 for three
    // pages, so 100 is not reported to the hook.
    EXPECT_EQ(steps, (std::vector<int>{25, 50, 75}));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_FALSE(f.WaitPanel->isVisible());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_EQ(GetCurrentPart(), f.WorkLayer) << "the current part is put back";
}

TEST_F(SheetWindowTest, TheSecondPrintedPageMatchesItsGoldenPicture)
{
    makeBook(QStringLiteral("平面図"), 3);
    // AddTextElement takes no part argument and adds to the current part, so page 2 has to be
    // selected first. The text then marks that page in the picture.
    SelectPart(partNamed(QStringLiteral("平面図:ページ2")));
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 24;
    AddTextElement({1500, 6000}, {9000, 8000}, QStringLiteral("二ページ目"), font, 0x0000C0, 2, 0);
    open(0);
    ui->pushPrintAnswer({true, true, 2, 2});
    click(main("kPrint"));
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QStringLiteral(" / ")).toStdString();
    ASSERT_EQ(pdfPages(pdf), 1);
    constexpr int kDpi = 50;
    QImage page = pdfPage(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    // The title block's date changes from day to day.
    const auto px = [](int twips) { return int(twips * double(kDpi) / 1440); };
    // At 50 dpi the date's box runs from pixel (248, 517) to (391, 529), both corners included.
    // The temporary painter ends with this statement, so the white is in the image before it is
    // compared.
    QPainter(&page).fillRect(QRect(QPoint(px(7146), px(14911)), QPoint(px(11279), px(15251))), Qt::white);
    EXPECT_TRUE(MatchesGoldenApprox(page, QStringLiteral(VOZUR_TEST_DATA "/editor/golden/print_page2.png"), 64, 0.002));
}

TEST_F(SheetWindowTest, ThePaperFrameIsPrintedInThePrintPreviewStylesOnly)
{
    // Calls SetupPrinterInfo and PrintOut directly, without the print dialog, and takes a fresh
    // form and book for each style. The frame is expected for styles 0, 2, 3, 6 and 7.
    for (int16_t style : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}) {
        SCOPED_TRACE(style);
        const int16_t book = makeBook(QStringLiteral("平面図"), 1, style);
        CADForm& f = CADForm::instance();
        // Set once the form exists, because creating the window can turn the flag off, and then no
        // style would show a frame.
        gUsePaperFrame = -1;
        f.WorkLayer = partNamed(QStringLiteral("平面図:ページ1"));
        f.SetupPrinterInfo(false);
        f.PrintOut(book, 1, 1);
        const bool framed = style == 0 || style == 2 || style == 3 || style == 6 || style == 7;
        EXPECT_EQ(framePrinted(pdf), framed);
        f.FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
        // Without this, a style whose print wrote nothing would be judged by the PDF of the style
        // before it.
        QFile::remove(pdf);
    }
}

TEST_F(SheetWindowTest, TheFrameAndTitleBlockPrintByTheStoredSettingWithoutTheOptionsDialog)
{
    const QString app = QStringLiteral("TAMRIX2"), section = QStringLiteral("Vozur");
    // Read before the loop changes it, so that the last statement can put it back. If nothing was
    // stored, -1 is written, which has the same effect as the default.
    const QString kept = vb::GetSetting(app, section, QStringLiteral("Youshiwaku"), QStringLiteral("-1"));
    // Stored on (the default when nothing is stored) and stored off.
    for (const char* stored : {"-1", "0"}) {
        SCOPED_TRACE(stored);
        vb::SaveSetting(app, section, QStringLiteral("Youshiwaku"), QString::fromLatin1(stored));
        makeBook(QStringLiteral("平面図"), 1);
        open(0);
        ui->pushPrintAnswer(okAllPages());
        click(main("kPrint"));
        ASSERT_EQ(pdfPages(pdf), 1);
        QString words;
        // The "-" makes pdftotext write to standard output, which runTool collects in words. The
        // frame is checked in the rasterised page and the title block by its text, since one could
        // be printed without the other.
        ASSERT_TRUE(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &words));
        const bool on = QByteArray(stored) == "-1";
        EXPECT_EQ(framePrinted(pdf), on) << "the frame";
        EXPECT_EQ(words.contains(QStringLiteral("山田工務店")), on) << "the title block: " << words.toStdString();
        form().FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
        QFile::remove(pdf);
    }
    vb::SaveSetting(app, section, QStringLiteral("Youshiwaku"), kept);
}

TEST_F(SheetWindowTest, EscDuringAPrintJobStopsItAndLeavesNoFile)
{
    makeBook(QStringLiteral("平面図"), 5);
    CADForm& f = open(0);
    f.waitStepHook = [&](int percent) {
        // Five pages give steps of one sixth, so the second step is 33.3, cut to 33. The cast has
        // to match the whole percent that the hook receives, otherwise Esc would not be pressed
        // and the job would finish.
        if (percent == int(2.0 / 6 * 100))
            QTest::keyClick(&f, Qt::Key_Escape);
    };
    ui->pushPrintAnswer(okAllPages());
    click(main("kPrint"));
    const QStringList prompts = ui->msgBoxPrompts();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("\r\n処理を中止しました。"))) << prompts[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // A stopped job may leave neither the finished PDF nor a partly written one under a .part~
    // name.
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("*.part~")}).isEmpty());
    EXPECT_FALSE(f.WaitPanel->isVisible());
    EXPECT_TRUE(f.isEnabled());
    // The next job runs again.
    f.waitStepHook = {};
    ui->pushPrintAnswer(okAllPages());
    click(main("kPrint"));
    EXPECT_EQ(pdfPages(pdf), 5);
}

TEST_F(SheetWindowTest, CancellingThePdfFileQuestionCancelsThePrintQuietly)
{
    makeBook(QStringLiteral("平面図"), 2);
    CADForm& f = open(0);
    ui->pushPrintAnswer(okAllPages());
    ui->pushFileAnswer({});   // キャンセル
    click(main("kPrint"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << "a cancel is no failure";
    // The pattern ends in a star so that it also catches names that go on after .pdf, such as a
    // partly written file.
    EXPECT_TRUE(QDir(data.path()).entryList({QStringLiteral("*.pdf*")}, QDir::Files).isEmpty());
    EXPECT_FALSE(f.WaitPanel->isVisible());
    EXPECT_TRUE(f.isEnabled());
    // Asked again, the name given is the file written.
    const QString other = data.path() + QStringLiteral("/別名");
    platform::FileDialogResult named;
    named.accepted = true;
    named.fileName = other;
    // The click runs the whole job before it returns, so the answers to both the print dialog and
    // the file dialog must be queued beforehand.
    ui->pushPrintAnswer(okAllPages());
    ui->pushFileAnswer(named);
    click(main("kPrint"));
    EXPECT_EQ(pdfPages(other + QStringLiteral(".pdf")), 2) << "a bare name takes .pdf";
}

TEST_F(SheetWindowTest, AFinishedJobPutsThePrinterSettingsBack)
{
    makeBook(QStringLiteral("平面図"), 2);
    CADForm& f = open(0);
    platform::Printer& prn = platform::CurrentPrinter();
    // Taken before the job as the values to compare with. The hook below changes orientation,
    // colour mode and paper size at each step but leaves the quality alone, so for that one the
    // test shows that the job itself leaves no change.
    const int16_t orientation = prn.Orientation(), paper = prn.PaperSize(), colour = prn.ColorMode(),
                  quality = prn.PrintQuality();
    // Whatever a page's drawing changes on the printer is undone at the end.
    f.waitStepHook = [&](int) {
        prn.setOrientation(2);
        prn.setColorMode(1);
        prn.setPaperSize(8);
    };
    ui->pushPrintAnswer(okAllPages());
    click(main("kPrint"));
    // Shows that the job ran to its end, so the settings below are those after a finished print
    // and not after one that never started.
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(prn.Orientation(), orientation);
    EXPECT_EQ(prn.PaperSize(), paper);
    EXPECT_EQ(prn.ColorMode(), colour);
    EXPECT_EQ(prn.PrintQuality(), quality);
}

TEST_F(SheetWindowTest, PaperSetUpToA4LandscapeStoresItAndLoadsItsFrame)
{
    CADForm& f = open(0);
    const int16_t portrait = GetPartElementCount(partNamed(QStringLiteral("用紙枠")));
    EXPECT_GT(portrait, 0);
    // The second argument acts on the QPrinter as the user would in the dialog, choosing the paper
    // and its direction before the answer is taken.
    ui->pushPrintAnswer({true, false, 0, 0}, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::A4));
        p.setPageOrientation(QPageLayout::Landscape);
    });
    click(main("kYousi"));
    EXPECT_EQ(gCadBook[f.CurBook].Paper, QStringLiteral("0092"));
    const int16_t frame = partNamed(QStringLiteral("用紙枠"));
    ASSERT_GE(frame, 0);
    PlanPoint mn, mx;
    CommonModule::ResetBounds(mn, mx);
    GetPartExtent(frame, mn, mx);
    // A4's long side, 297 mm, is 16838 twips and the 10 mm border is 567, so the right edge lies
    // at 16271. A portrait frame would end at 11906 - 567 = 11339.
    EXPECT_EQ(mx.x, 16838 - 567) << "the landscape frame";
    EXPECT_EQ(GetPartElementCount(frame), portrait);
}

TEST_F(SheetWindowTest, APrinterThatCannotBeReachedDisablesPrinting)
{
    CADForm& f = open(0);
    platform::CurrentPrinter().setFailingForTests(true);
    // The menu item follows the printer's state when SetupPrinterInfo runs, so it is called after
    // each change. The failure is switched off again because CurrentPrinter is shared with the
    // other tests.
    f.SetupPrinterInfo(false);
    EXPECT_FALSE(main("kPrint").Enabled());
    platform::CurrentPrinter().setFailingForTests(false);
    f.SetupPrinterInfo(false);
    EXPECT_TRUE(main("kPrint").Enabled());
}

TEST_F(SheetWindowTest, TheHiddenPictureItemsHandlerWritesThePageAt120PixelsPerInch)
{
    // 画像ファイルとして保存 is never shown: its handler is called as its click would.
    platform::CurrentPrinter().setMarginsForTests(100);
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    const QString jpg = data.path() + QStringLiteral("/page");
    ui->pushFileAnswer({true, jpg + QStringLiteral(".jpg"), {}, 1});
    f.OnMnuWriteImageFileClick();
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty()) << ui->msgBoxPrompts().join(QStringLiteral(" / ")).toStdString();
    QImageReader reader(jpg + QStringLiteral(".jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    // A full A4 page at 120 pixels per inch would be 992 x 1403; the picture is 8 pixels smaller
    // each way with the margins set above.
    EXPECT_EQ(image.size(), QSize(984, 1395));
    // The picture holds its resolution as whole dots per metre, so 120 per inch comes back
    // slightly off, and the tolerance takes up that rounding.
    EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, 120, 0.5);
    QString out;
    if (runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%x %[depth]"), jpg + QStringLiteral(".jpg")}, &out))
        EXPECT_TRUE(out.startsWith(QStringLiteral("120")) && out.endsWith(QStringLiteral(" 8"))) << out.toStdString();

    // The TIFF filter writes TIFF whatever the name says.
    ui->pushFileAnswer({true, jpg + QStringLiteral("2.jpg"), {}, 2});
    f.OnMnuWriteImageFileClick();
    QFile tif(jpg + QStringLiteral("2.jpg"));
    ASSERT_TRUE(tif.open(QIODevice::ReadOnly));
    const QByteArray head = tif.read(3);
    // TIFF begins with II for little-endian or MM for big-endian data. The length 3 is needed for
    // the second: without it the QByteArray would end before the zero byte and hold just "MM".
    EXPECT_TRUE(head == QByteArray("II*") || head == QByteArray("MM\0", 3)) << head.toHex().toStdString();
    if (runTool(QStringLiteral("tiffinfo"), {jpg + QStringLiteral("2.jpg")}, &out))
        EXPECT_EQ(out.count(QStringLiteral("TIFF Directory")), 1);

    // A cancelled dialog writes nothing.
    ui->pushFileAnswer({false, {}, {}, 1});
    f.OnMnuWriteImageFileClick();
    // The two are page.jpg and page2.jpg from the saves above; a third would come from the
    // cancelled dialog.
    EXPECT_EQ(QDir(data.path()).entryList({QStringLiteral("page*")}).size(), 2);
}

TEST_F(SheetWindowTest, TheHiddenPictureItemsHandlerSaysWhenThePageCannotBeSaved)
{
    CADForm& f = open(0);
    // A folder that does not exist: nothing can be written there.
    const QString file = data.path() + QStringLiteral("/missing/page.jpg");
    ui->pushFileAnswer({true, file, {}, 1});
    f.OnMnuWriteImageFileClick();
    EXPECT_FALSE(QFile::exists(file));
    const QStringList prompts = ui->msgBoxPrompts();
    // Stops the test here if there is no message, since prompts[0] below would then read past the
    // end of the list.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("を保存できませんでした"))) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[0].contains(file));
}

TEST_F(SheetWindowTest, PrintGridZeroDrawsNoGridInThePictureOfTheHiddenPictureItemsHandler)
{
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("PrintGrid"), QStringLiteral("0"));
    CADForm& f = open(0);
    const QString file = data.path() + QStringLiteral("/plain.jpg");
    ui->pushFileAnswer({true, file, {}, 1});
    f.OnMnuWriteImageFileClick();
    // The form stays open between the two pictures, so the second one shows a grid only if the
    // handler goes by the setting as it stands at each call.
    vb::SaveSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QStringLiteral("PrintGrid"), QStringLiteral("1"));
    const QImage plain(file);
    ASSERT_FALSE(plain.isNull());
    ui->pushFileAnswer({true, data.path() + QStringLiteral("/grid.jpg"), {}, 1});
    f.OnMnuWriteImageFileClick();
    const QImage grid(data.path() + QStringLiteral("/grid.jpg"));
    // Takes the darkest of 40 neighbouring pixels in row 300, a stretch that a vertical grid line
    // crosses. A limit of 200 is used instead of an exact colour because JPEG blurs thin lines.
    auto darkest = [](const QImage& img) {
        int d = 255;
        for (int x = 100; x < 140; ++x)
            d = std::min(d, qGray(img.pixel(x, 300)));
        return d;
    };
    EXPECT_GT(darkest(plain), 200);
    EXPECT_LT(darkest(grid), 200);
}

TEST_F(SheetWindowTest, CadToBmpWritesAWindowsBitmapOfThePart)
{
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    const QString bmp = data.path() + QStringLiteral("/part.bmp");
    const int16_t previous = GetCurrentPart();
    f.CadToBMP(partNamed(QStringLiteral("平面図:ページ1")), bmp, 5, 5, 1.0f, 0);
    EXPECT_EQ(GetCurrentPart(), previous);
    // CadToBMP must leave neither the current part nor this global scale changed, or later drawing
    // would be affected.
    EXPECT_EQ(gBitmapScale, 0.0f);
    QString out;
    if (runTool(QStringLiteral("file"), {QStringLiteral("-b"), bmp}, &out))
        EXPECT_TRUE(out.startsWith(QStringLiteral("PC bitmap"))) << out.toStdString();
    QImage image(bmp);
    // 3000 twips of line plus 5 mm each side, at 15 twips a pixel.
    EXPECT_EQ(image.width(), int(std::lround((3000 + 2 * 5 * 1440 / 25.4) / 15)));
}

TEST_F(SheetWindowTest, AModelBuildDuringAJobKeepsTheWindowDisabledAndAPendingEsc)
{
    makeBook(QStringLiteral("平面図"), 3);
    CADForm& f = open(0);
    bool disabledAfterBuild = false, panelAfterBuild = false;
    f.waitStepHook = [&](int percent) {
        if (percent != 25)
            return;
        // Esc comes before the build's begin, progress and done calls, so the test fails if any of
        // them forgets the pending stop.
        QTest::keyClick(&f, Qt::Key_Escape);
        // A view on the page builds the 3D model.
        f.OnG3DdataBegin();
        f.OnG3DdataProgress(50);
        f.OnG3DdataDone(true);
        // Noted inside the hook because the state matters in the middle of the job; once click
        // returns, the window is enabled again.
        disabledAfterBuild = !f.isEnabled();
        panelAfterBuild = f.WaitPanel->isVisible();
    };
    ui->pushPrintAnswer(okAllPages());
    click(main("kPrint"));
    EXPECT_TRUE(disabledAfterBuild);
    EXPECT_TRUE(panelAfterBuild);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].endsWith(QStringLiteral("処理を中止しました。")));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(f.isEnabled());
}

// The logo's keyword written on the page shows the logo there; on the page
// fitted to the window it is smaller than its pixels: averaged, not their
// bits mixed into colours it never had.
TEST_F(SheetWindowTest, TheLogoShownSmallerThanItsPixelsShowsTheirMean)
{
    // Two strong colours, each pixel the other from its neighbours.
    QImage logo(200, 100, QImage::Format_RGB32);
    // A checkerboard, so any even-sized block averages to (230 + 60) / 2 = 145, (200 + 120) / 2 =
    // 160 and (60 + 230) / 2 = 145, the colour looked for at the end.
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            logo.setPixel(x, y, (x + y) % 2 ? qRgb(230, 200, 60) : qRgb(60, 120, 230));
    const QString file = data.path() + QStringLiteral("/用紙枠/ロゴ.bmp");
    QFile::remove(file);
    ASSERT_TRUE(logo.save(file, "BMP"));
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    // The keyword in a cell 4000 wide on the page being drawn.
    CadFont font;
    font.Name = QStringLiteral("ＭＳ 明朝");
    font.Size = 9;
    const PlanPoint p1{2000, 2000}, p2{6000, 5000};
    ASSERT_GE(AddTextElement(p1, p2, QStringLiteral("Logo"), font, 0, 2, 0), 0);
    click(main("kFit"));
    // The logo fills the cell's width at its aspect, centred in its height.
    const double w = double(p2.x) - p1.x, h = std::round(w * logo.height() / logo.width());
    const double top = (p2.y - (p1.y + h)) / 2 + p1.y;
    const QPointF a = f.Picture1->toPixel(p1.x, top), b = f.Picture1->toPixel(p2.x, top + h);
    ASSERT_GT(b.x() - a.x(), 20);
    ASSERT_LT(b.x() - a.x(), logo.width()) << "shown smaller than its pixels";
    // The rectangle is drawn in by a few pixels on each side, because pixels at the logo's edge
    // may be mixed with the paper around it.
    const colourmean::Check m = colourmean::offTheMean(
        f.Picture1->Image(), QRect(QPoint(int(a.x()) + 3, int(a.y()) + 3), QPoint(int(b.x()) - 4, int(b.y()) - 4)),
        qRgb(145, 160, 145));
    // Without a minimum number of pixels checked, an empty rectangle would pass with none off the
    // mean.
    EXPECT_GT(m.checked, 100);
    EXPECT_EQ(m.off, 0) << "pixels off the mean 145,160,145 of " << m.checked << "; the first " << m.first.toStdString();
}
