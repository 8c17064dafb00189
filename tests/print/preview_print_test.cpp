// Printing the preview to the PDF printer: the plan at its exact scale,
// list page ranges, Esc and printer errors.
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>

#include "print/lists/list_print_module.h"
#include "preview_fixture.h"
#include "support/outside_tool.h"

namespace {

using outsidetool::runTool;

using outsidetool::pdfPages;

// Centres of the dark runs along one row.
std::vector<double> darkRunCentres(const QImage& img, int y)
{
    std::vector<double> out;
    int start = -1;
    // The loop goes one step past the last pixel, where `dark` is false, so a run that touches the
    // right edge is closed and recorded too.
    for (int x = 0; x <= img.width(); ++x) {
        const bool dark = x < img.width() && qGray(img.pixel(x, y)) < 100;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            // x is the first light pixel after the run, so the last dark one is x - 1. A run over
            // pixels 10 to 13 ends at x = 14 and gives (10 + 14 - 1) / 2 = 11.5.
            out.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return out;
}

TEST_F(PreviewTest, APrintedPlanIsAtExactScale)
{
    // One room 3640 x 2730 with walls at x = 0 and x = 3640.
    FileIOModule::InitDrawingData();
    SampleHouse::room(1, 0, 0, 3640, 2730, QStringLiteral("洋室"), 0, 0xFFFFFF);
    SampleHouse::element(7, ObjKind::Kabe, {{0, 0}, {0, 2730}});
    SampleHouse::element(7, ObjKind::Kabe, {{3640, 0}, {3640, 2730}});
    gDispSunpou = 0;
    PreviewVozurForm& f = open();
    // Dimension chains and the storey title are kept off the page, so their lines cannot add dark
    // runs to the row measured below.
    gDispSunpou = 0;
    gDispKai = 0;
    click(f, "k1F");
    // Puts the corner at 2000, 2000 twips, the offset from which the measured row is computed.
    // Adding 2000 to the far edges keeps the size of a rectangle that started at 0, 0.
    f.KaiRect[0] = {2000, 2000, f.KaiRect[0].x2 + 2000, f.KaiRect[0].y2 + 2000};
    click(f, "kInsatu");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(u'|').toStdString();
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), pdf, data.filePath(QStringLiteral("page"))}));
    const QImage page(data.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Mid-height of the plan: 2000 twips + 13.65 mm, at 300 dpi.
    const int y = int((2000 + 1365 * 567.0 / 1000.0) / 1440.0 * 300.0);
    // At 1/100 the 2730 deep room is 27.3 mm high, and half of that is about 774 twips. 2774 /
    // 1440 x 300 is just under 578, so row 577 is read, well between the upper and lower walls.
    const std::vector<double> runs = darkRunCentres(page, y);
    ASSERT_GE(runs.size(), 2u);
    // 3640 at 1/100 is 36.4 mm, which is 429.9 pixels at 300 dpi. Measuring between the centres of
    // the outermost runs leaves the thickness of the wall lines out, and dark runs between them do
    // not matter.
    EXPECT_NEAR(runs.back() - runs.front(), 430, 2);
}

TEST_F(PreviewTest, AListRangePrintsOnePageASheet)
{
    PreviewVozurForm& f = openFittingList(60);
    ASSERT_EQ(f.PageCount(), 3);
    int16_t a = 2, b = 3;
    f.PrintAll(a, b);
    EXPECT_EQ(pdfPages(data.filePath(QStringLiteral("out.pdf"))), 2);
    // The second job replaces the first one's file, so one page is expected and not three.
    a = b = 1;
    f.PrintAll(a, b);
    EXPECT_EQ(pdfPages(data.filePath(QStringLiteral("out.pdf"))), 1);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(PreviewTest, EscStopsAPrintWithoutAMessageAndRestoresTheMagnification)
{
    PreviewVozurForm& f = open();
    click(f, "k1F");
    // Zoomed in first, so that the print has a magnification other than the opening one to
    // restore.
    click(f, "kZoomUp");
    const float bairitu = f.Bairitu;
    // The key is posted and not sent: it waits in the queue until PrintAll handles events. A sent
    // key would arrive before the print had begun.
    QCoreApplication::postEvent(f.Picture1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    int16_t a = 0, b = 0;
    f.PrintAll(a, b);
    EXPECT_NE(f.AbortFlag, 0);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
    EXPECT_EQ(f.Bairitu, bairitu);
    EXPECT_FALSE(f.WaitPanel->isVisible());
    EXPECT_TRUE(f.isEnabled());
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("out.pdf")))) << "the job was abandoned";
}

TEST_F(PreviewTest, APrinterErrorShowsItsTextAndStopsTheJob)
{
    PreviewVozurForm& f = open();
    platform::CurrentPrinter().setFailingForTests(true);
    int16_t a = 0, b = 0;
    f.PrintAll(a, b);
    // The printer object outlives this test, so the failure is switched off before the first
    // ASSERT, which could leave the function early.
    platform::CurrentPrinter().setFailingForTests(false);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].endsWith(QStringLiteral("\r\n処理を中止しました。")));
    // Longer than the fixed ending alone, so some text about the error must stand before it.
    EXPECT_GT(ui->msgBoxPrompts()[0].size(), QStringLiteral("\r\n処理を中止しました。").size());
    EXPECT_TRUE(f.isEnabled());
}

} // namespace
