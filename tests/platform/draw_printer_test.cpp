// The printer object over QPrinter: Windows paper codes, settings that the
// printer refuses, the paper and printable area in twips and pixels, and the
// PDF job that appears only when it ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/draw/canvas.h"
#include "platform/draw/printer.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"

using platform::Printer;

namespace {

// Fixture that gives each test a fresh temporary directory and points the current PDF printer at
// job.pdf inside it. The printer is reached through platform::CurrentPrinter() and is not a
// fixture member, so a test that changes settings changes that shared object. Several tests expect
// A4, portrait and one copy straight after SetUp, while others leave A3 or more copies behind.
class PrinterObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion here ends SetUp and gtest then skips the test body, so no test runs
        // against another printer or without a directory.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        pdf = dir.path() + QStringLiteral("/job.pdf");
        // Must follow the selection, because printer() refers to whichever printer is current at
        // the time of the call.
        printer().setOutputFileName(pdf);
    }
    static Printer& printer() { return platform::CurrentPrinter(); }
    // Runs f and turns a thrown vb::RuntimeError into its number, with 0 meaning nothing was
    // thrown. Other exception types pass through to gtest and fail the test.
    static int errorOf(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const vb::RuntimeError& e) {
            return e.number();
        }
        return 0;
    }
    QTemporaryDir dir;
    QString pdf;
};

TEST_F(PrinterObject, ThePdfPrinterIsListedAndStartsOnA4PortraitWithoutMargins)
{
    EXPECT_TRUE(platform::PrinterNames().contains(platform::kPdfPrinterName));
    EXPECT_EQ(printer().DeviceName(), QStringLiteral("PDF"));
    EXPECT_EQ(printer().DriverName(), QStringLiteral("PDF"));
    EXPECT_EQ(printer().PaperSize(), 9);
    EXPECT_EQ(printer().Orientation(), 1);
    // Sizes are in twips, 1440 to the inch: 210 / 25.4 * 1440 = 11905.5, rounded to 11906.
    EXPECT_EQ(printer().Width(), 11906);   // 210 mm
    EXPECT_EQ(printer().Height(), 16838);  // 297 mm
    EXPECT_EQ(printer().PhysicalOffsetPx(), QPoint(0, 0));
    EXPECT_TRUE(printer().hDC());
    // A failed selection returns false and leaves the earlier printer current.
    EXPECT_FALSE(platform::SelectCurrentPrinter(QStringLiteral("no such queue")));
    EXPECT_EQ(printer().DeviceName(), QStringLiteral("PDF"));
}

TEST_F(PrinterObject, PaperCodesReadBackAsSetAndTheSizeFollowsTheOrientation)
{
    printer().setPaperSize(8);   // A3
    printer().setOrientation(2);
    EXPECT_EQ(printer().PaperSize(), 8);
    EXPECT_EQ(printer().Orientation(), 2);
    // Landscape swaps the sides, so the width is A3's long edge: 420 / 25.4 * 1440 = 23811.
    EXPECT_EQ(printer().Width(), 23811);   // 420 mm across
    EXPECT_EQ(printer().Height(), 16838);
    EXPECT_EQ(printer().qprinter().pageLayout().pageSize().id(), QPageSize::A3);
    // A code without a size of its own is kept as set; the paper stays.
    printer().setPaperSize(256);
    EXPECT_EQ(printer().PaperSize(), 256);
    EXPECT_EQ(printer().Width(), 23811);
    printer().setPaperSize(1);
    EXPECT_EQ(printer().PaperSize(), 1);
}

TEST_F(PrinterObject, RefusedSettingsThrow380AndChangeNothing)
{
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"paper 0", [] { printer().setPaperSize(0); }},
        {"orientation 3", [] { printer().setOrientation(3); }},
        {"copies 0", [] { printer().setCopies(0); }},
        {"duplex 4", [] { printer().setDuplex(4); }},
        {"colour 0", [] { printer().setColorMode(0); }},
        {"quality 0", [] { printer().setPrintQuality(0); }},
        {"bin 13", [] { printer().setPaperBin(13); }},
    };
    // The lambdas need no capture because printer() is static. The label after << names the
    // failing case, as the loop shares one line number.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.set), 380) << c.what;
    // Read after all the refusals, so a setter that stored its value before throwing would show up
    // here.
    EXPECT_EQ(printer().PaperSize(), 9);
    EXPECT_EQ(printer().Orientation(), 1);
    EXPECT_EQ(printer().Copies(), 1);
    printer().setDuplex(3);
    printer().setColorMode(1);
    printer().setCopies(2);
    printer().setPaperBin(15);
    EXPECT_EQ(printer().Duplex(), 3);
    EXPECT_EQ(printer().ColorMode(), 1);
    EXPECT_EQ(printer().Copies(), 2);
    EXPECT_EQ(printer().PaperBin(), 15);
}

TEST_F(PrinterObject, AFailingPrinterGivesNoSizeAndCannotBeOpened)
{
    printer().setFailingForTests(true);
    EXPECT_FALSE(printer().hDC());
    EXPECT_EQ(errorOf([] { printer().Width(); }), 482);
    EXPECT_EQ(errorOf([] { printer().PhysicalOffsetPx(); }), 482);
    // Only the device handle and the measurements depend on a working printer; the paper code is
    // still readable.
    EXPECT_EQ(printer().PaperSize(), 9);   // the settings still read
    printer().setFailingForTests(false);
    EXPECT_TRUE(printer().hDC());
}

TEST_F(PrinterObject, MarginsAndResolutionGiveTheOffsetsInDevicePixels)
{
    printer().setResolution(600);
    printer().setMarginsForTests(100);   // 100 twips = 5 pt
    // 1440 twips per inch / 600 dots per inch = 2.4 twips per pixel.
    EXPECT_DOUBLE_EQ(printer().TwipsPerPixelX(), 2.4);
    const QPoint off = printer().PhysicalOffsetPx();
    // 100 / 2.4 is 41.67, so the tolerance of 1 accepts either 41 or 42 whole pixels.
    EXPECT_NEAR(off.x(), 100 / 2.4, 1);
    EXPECT_NEAR(off.y(), 100 / 2.4, 1);
    // Both side margins come off the width: (11906 - 200) / 2.4 = 4877.5 pixels.
    EXPECT_NEAR(printer().PrintableSizePx().width(), (11906 - 200) / 2.4, 5);
}

TEST_F(PrinterObject, APdfJobAppearsOnlyWhenItEnds)
{
    // Drawing is enough to open the job; StartDoc is not called first.
    printer().canvas().Line(0, 0, 1000, 1000);
    EXPECT_TRUE(printer().jobOpen());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(printer().NewPage());
    printer().canvas().Line(0, 0, 500, 1000);
    ASSERT_TRUE(printer().EndDoc());
    EXPECT_TRUE(QFile::exists(pdf));
    // The part file must be gone once the job has ended under its final name.
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part~")));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    f.close();

    // A killed job leaves neither the new file nor its part.
    QFile::remove(pdf);
    // The finished PDF was removed first, so that the empty listing below can only be due to
    // KillDoc.
    printer().canvas().Line(0, 0, 1000, 1000);
    printer().KillDoc();
    EXPECT_FALSE(printer().jobOpen());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(PrinterObject, APrintDialogCopyCarriesDeviceAndSettings)
{
    printer().setPaperSize(8);
    printer().setOrientation(2);
    printer().setCopies(3);
    QPrinter copy(QPrinter::HighResolution);
    printer().copyTo(copy);
    // The copy is a separate QPrinter that starts with its own defaults, so these values can only
    // have come through copyTo.
    EXPECT_EQ(copy.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(copy.pageLayout().pageSize().id(), QPageSize::A3);
    EXPECT_EQ(copy.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(copy.copyCount(), 3);
    EXPECT_EQ(copy.outputFileName(), pdf);
}

TEST(Canvases, OnlyPaperCountsAsPrinterAndImagesTakeTheirResolution)
{
    QImage img(300, 150, QImage::Format_RGB32);
    platform::ImageCanvas screen(&img);
    platform::ImageCanvas paper(&img, 150);
    EXPECT_FALSE(screen.isPrinter());
    EXPECT_FALSE(paper.isPrinter());
    // Without a resolution argument the canvas works at 96 dots per inch: 1440 / 96 = 15.
    EXPECT_DOUBLE_EQ(screen.TwipsPerPixel(), 15);
    // The same image at 150 dots per inch gives 1440 / 150 = 9.6, so its 300 pixels measure 2880
    // twips, or two inches.
    EXPECT_DOUBLE_EQ(paper.TwipsPerPixel(), 9.6);
    EXPECT_DOUBLE_EQ(paper.Width(), 300 * 9.6);
    EXPECT_DOUBLE_EQ(paper.ScaleX(1, platform::vbInches, platform::vbPixels), 150);
    platform::DeviceCanvas device(&img);
    // The canvas type decides this, not the paint device: the same QImage is no printer under
    // ImageCanvas.
    EXPECT_TRUE(device.isPrinter());
}

} // namespace

namespace {

// The PDF printer's file question: offered beside the document printed, with
// its name; a cancel starts no job.
class PdfFileQuestion : public PrinterObject {
protected:
    void SetUp() override
    {
        PrinterObject::SetUp();
        // The fixture keeps its own pointer to the handler so that tests can queue answers and
        // read the recorded calls after ScopedUiHandler has received it.
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
    }
    // The source is registered with this fixture as owner, so it has to be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { platform::ForgetPrintDocumentSource(this); }
    // Searches backwards for the newest file dialog, skipping other kinds of call. If there is
    // none, it records a failure and returns an empty request, so the caller carries on to its own
    // checks.
    platform::FileDialogRequest lastQuestion() const
    {
        for (auto it = ui->calls.rbegin(); it != ui->calls.rend(); ++it)
            if (it->kind == platform::RecordingUiHandler::Kind::FileDialog)
                return it->fileDialog;
        ADD_FAILURE() << "no question";
        return {};
    }
    std::shared_ptr<platform::RecordingUiHandler> ui;
    // Declared after ui, so it is destroyed first.
    std::unique_ptr<platform::ScopedUiHandler> scoped;
};

TEST_F(PdfFileQuestion, OffersTheDocumentsNameBesideItAndWritesTheFileChosen)
{
    // The extra dot checks that only the last suffix is replaced: .v2.qsz is offered as .v2.pdf.
    const QString drawing = dir.path() + QStringLiteral("/図面/山田邸.v2.qsz");
    platform::SetPrintDocumentSource([drawing] { return drawing; }, this);
    // Another owner forgetting its own leaves this one's in place.
    platform::ForgetPrintDocumentSource(&drawing);
    const QString chosen = dir.path() + QStringLiteral("/出力.pdf");
    platform::FileDialogResult answer;
    answer.accepted = true;
    answer.fileName = chosen;
    // Queued before StartDoc, which asks the question during the call.
    ui->pushFileAnswer(answer);
    ASSERT_TRUE(printer().StartDoc());
    const platform::FileDialogRequest q = lastQuestion();
    EXPECT_TRUE(q.save);
    EXPECT_EQ(q.initDir, dir.path() + QStringLiteral("/図面"));
    EXPECT_EQ(q.fileName, dir.path() + QStringLiteral("/図面/山田邸.v2.pdf"));
    EXPECT_EQ(q.defaultExt, QStringLiteral("pdf"));
    EXPECT_TRUE(q.flags & platform::OFN_OVERWRITEPROMPT);
    EXPECT_EQ(printer().OutputFileName(), chosen);
    printer().canvas().Line(0, 0, 100, 100);
    ASSERT_TRUE(printer().EndDoc());
    EXPECT_TRUE(QFile::exists(chosen));
    // The name set in SetUp is replaced by the chosen one, so nothing is written there.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PdfFileQuestion, WithoutADocumentTheLastFileIsOfferedAndAJobOpenAsksNoMore)
{
    // A default-constructed result stands for a cancelled dialog.
    ui->pushFileAnswer({});
    EXPECT_FALSE(printer().StartDoc()) << "cancelled";
    // With no document source registered, the suggestion falls back to the output name set in
    // SetUp.
    EXPECT_EQ(lastQuestion().fileName, pdf);
    EXPECT_EQ(printer().OutputFileName(), pdf) << "a cancel changes nothing";
    EXPECT_FALSE(printer().jobOpen());

    platform::FileDialogResult bare;
    bare.accepted = true;
    bare.fileName = dir.path() + QStringLiteral("/plan");
    ui->pushFileAnswer(bare);
    ASSERT_TRUE(printer().StartDoc());
    EXPECT_EQ(printer().OutputFileName(), dir.path() + QStringLiteral("/plan.pdf")) << "a bare name takes .pdf";
    printer().canvas();
    ASSERT_TRUE(printer().StartDoc());
    // The two questions are the cancelled one and the one answered with the bare name; the last
    // StartDoc succeeds without adding a third.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 2) << "the open job is not asked about";
    printer().KillDoc();
}

} // namespace
