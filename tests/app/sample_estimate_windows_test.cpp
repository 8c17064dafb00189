// What the estimate windows show of the shipped sample house, opened from
// the plan window as a user opens them: the sheet display's labels, the
// per-room estimate and the finish schedule on paper, and the schedule's
// text output.
#include <optional>

#include <QDir>
#include <QFile>
#include <QImage>

#include "app/palettes/siyou_palette.h"
#include "platform/draw/picturebox.h"
#include "platform/io/safe_file.h"
#include "platform/ui/comctl.h"
#include "platform/ui/threed.h"
#include "platform/vb/cp932.h"
#include "sample_plan_fixture.h"
#include "support/file_dialog_input.h"
#include "support/outside_tool.h"
#include "support/pdf_answer.h"
#include "support/opened.h"

namespace {

constexpr int32_t kBlue = 0xFF0000;   // COLORREF of RGB(0, 0, 255)
constexpr int kDpi = 100;

class SampleEstimateWindowsTest : public SamplePlanWindowTest {
protected:
    PreviewHeyaDat& open(const char* item)
    {
        choosePrintItem(item);
        return testsupport::opened(PreviewHeyaDat::existing(), std::string("the preview of ") + item);
    }
    // Every page of the document printed through the window's print key on
    // the PDF printer, as grey pictures at kDpi.
    std::vector<QImage> printAllPages(PreviewHeyaDat& w)
    {
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        answerPrintAllTo(*ui, pdf);
        EXPECT_EQ(userinput::click(w.BtnMenu->Buttons(2).widget()), QString());
        QCoreApplication::processEvents();
        std::vector<QImage> pages;
        const QString prefix = dir.filePath(QStringLiteral("page"));
        if (!outsidetool::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi),
                                                              QStringLiteral("-gray"), QStringLiteral("-png"), pdf,
                                                              prefix}))
            return pages;
        for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
            pages.emplace_back(dir.filePath(f));
        return pages;
    }
    // The room's block of the per-room estimate, by storey and name.
    static const EstimateRoom* estimateRoom(const PreviewHeyaDat& w, int16_t storey, const QString& name)
    {
        for (int16_t p = 0; p < w.PageCount; ++p)
            for (int16_t k = 0; k < w.EstimatePages[p].RoomCount; ++k) {
                const EstimateRoom& r = w.EstimatePages[p].Rooms[k];
                if (r.Storey == storey && r.RoomName.startsWith(name))
                    return &r;
            }
        return nullptr;
    }
    platform::ToolbarButton& sheetTool(const char* key)
    {
        SiyouSetForm* p = SiyouSetForm::existing();
        EXPECT_NE(p, nullptr);
        return p->Toolbar1->Buttons(QString::fromLatin1(key));
    }
    QStringList labels(QList<int32_t>* colours = nullptr)
    {
        QStringList out;
        platform::PictureBox& c = *form->mainCanvas;
        for (int i = 0; c.hasOverlay(QStringLiteral("SheetLabel"), i); ++i) {
            const platform::OverlayLabel& l = c.Label(QStringLiteral("SheetLabel"), i);
            EXPECT_TRUE(l.Visible) << i;
            out << l.Caption;
            if (colours)
                *colours << int32_t(l.ForeColor);
        }
        return out;
    }
};

// Dark pixels of a page inside a rectangle given in twips of the paper;
// with `textOnly` a line dark from end to end (a rule across) is left out.
int ink(const QImage& page, double left, double top, double right, double bottom, bool textOnly = false)
{
    const auto px = [](double twips) { return int(twips * kDpi / 1440.0); };
    const int x0 = std::max(0, px(left)), x1 = std::min(page.width() - 1, px(right));
    int n = 0;
    for (int y = std::max(0, px(top)); y <= std::min(page.height() - 1, px(bottom)); ++y) {
        int line = 0;
        for (int x = x0; x <= x1; ++x)
            line += qGray(page.pixel(x, y)) < 128;
        if (!textOnly || line < x1 - x0 + 1)
            n += line;
    }
    return n;
}

} // namespace

TEST_F(SampleEstimateWindowsTest, TheSheetDisplayNamesTheRoofItemsAndCallsNoColumnAnUnknownSheet)
{
    EXPECT_USER_CLICK(form->KaisuBtn[1]);
    EXPECT_USER_CLICK(form->button(QStringLiteral("kDispRoomInfo")).widget());
    ASSERT_NE(SiyouSetForm::existing(), nullptr);

    // 屋: the dormer and the roof window of the 2階 roof, by their sheets.
    EXPECT_USER_CLICK(sheetTool("kYaneFuzoku").widget());
    QList<int32_t> colours;
    QStringList shown = labels(&colours);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("ドーマー 木造"), QStringLiteral("天窓 FIX")}));
    EXPECT_EQ(colours, (QList<int32_t>{kBlue, kBlue}));

    // 壁: the columns laid out at the room corners carry no sheet of their
    // own (the exterior estimate prices them): not set, never unknown.
    EXPECT_USER_CLICK(sheetTool("kKabe").widget());
    shown = labels();
    EXPECT_EQ(shown.size(), SamplePlan::count(8, 8, ObjKind::Kabe));
    EXPECT_GE(shown.size(), 20);
    EXPECT_EQ(shown.count(QStringLiteral("未設定")), shown.size()) << shown.join(QLatin1Char('|')).toStdString();

    // The 1階's: the same.
    EXPECT_USER_CLICK(form->KaisuBtn[0]);
    shown = labels();
    EXPECT_EQ(shown.size(), SamplePlan::count(7, 7, ObjKind::Kabe));
    EXPECT_FALSE(shown.contains(QStringLiteral("未知のシート")));
}

TEST_F(SampleEstimateWindowsTest, TheStairwellUpstairsIsPricedWithoutAFloor)
{
    PreviewHeyaDat& w = open("mnuPrintHeyabetuMitumori");
    // The model opens the 2階's floor over the stair, which its own sheet
    // prices: no floor finish or base there. Downstairs the stair stands on one.
    const EstimateRoom* up = estimateRoom(w, 2, QStringLiteral("階段"));
    const EstimateRoom* down = estimateRoom(w, 1, QStringLiteral("階段"));
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(up->PartCounts[4], 0) << up->Rows[4][0].Cells[0].toStdString();
    EXPECT_EQ(up->PartCounts[5], 0);
    EXPECT_GT(up->PartCounts[2], 0) << "its walls are still finished";
    EXPECT_GT(down->PartCounts[4], 0);
}

TEST_F(SampleEstimateWindowsTest, ThePerRoomEstimateKeepsLongItemNamesOffTheQuantities)
{
    PreviewHeyaDat& w = open("mnuPrintHeyabetuMitumori");
    const auto grid = w.ColumnX;
    const std::vector<QImage> pages = printAllPages(w);
    ASSERT_EQ(int(pages.size()), w.PageCount);
    // The quantities stand right-aligned in their column: its left part, past
    // the rule, stays blank on every line of every page.
    const double x4 = grid[4];
    for (size_t p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(ink(pages[p], x4 + 60, w.TableTop + w.HeadLineHeight + 20, x4 + 200,
                      w.TableBottom - w.LineHeight - 20, true),
                  0)
            << "page " << p + 1;
        // The names are there.
        EXPECT_GT(ink(pages[p], grid[3], w.TableTop + w.HeadLineHeight, grid[4] - 30, w.TableTop + 6 * w.LineHeight),
                  50)
            << "page " << p + 1;
    }
}

TEST_F(SampleEstimateWindowsTest, TheFinishScheduleFitsTheDefaultA4Paper)
{
    ASSERT_EQ(platform::CurrentPrinter().PaperSize(), 9);
    ASSERT_EQ(platform::CurrentPrinter().Orientation(), 1);
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(QLatin1Char('|')).toStdString();
    const std::vector<QImage> pages = printAllPages(w);
    ASSERT_EQ(int(pages.size()), w.PageCount);
    const QImage& page = pages[0];
    const double width = page.width() * 1440.0 / kDpi, height = page.height() * 1440.0 / kDpi;
    const double mm = 1440 / 25.4;
    // The whole table on the paper, from the storey column to the last
    // accessory column: clear of the paper's edges, its frame near both.
    EXPECT_EQ(ink(page, 0, 0, 3 * mm, height), 0) << "cut on the left";
    EXPECT_EQ(ink(page, width - 3 * mm, 0, width, height), 0) << "cut on the right";
    EXPECT_EQ(ink(page, 0, height - 3 * mm, width, height), 0) << "cut at the bottom";
    EXPECT_GT(ink(page, 0, 0, 10 * mm, height), 100) << "no frame on the left";
    EXPECT_GT(ink(page, width - 10 * mm, 0, width, height), 100) << "no frame on the right";
}

TEST_F(SampleEstimateWindowsTest, TheTextOutputStartsBesideTheDrawingAndGivesABareNameItsExtension)
{
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    auto gui = std::make_shared<platform::GuiUiHandler>();
    gui->showHeadless = true;
    platform::ScopedUiHandler real(gui);
    QString question, folder;
    userinput::saveLater(0, QStringLiteral("仕上表"), &question, &folder);
    ASSERT_EQ(userinput::chooseMenu(&w, {QStringLiteral("ファイル(&F)"), QStringLiteral("テキスト出力(&T)")}), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(folder, QFileInfo(path).absolutePath());
    EXPECT_TRUE(question.isEmpty()) << question.toStdString();
    QFile f(dir.filePath(QStringLiteral("仕上表.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "not written as a text file";
    EXPECT_TRUE(f.readAll().startsWith(vb::toCp932(QStringLiteral("設計概要書\r\n"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("仕上表"))));
}

TEST_F(SampleEstimateWindowsTest, EveryFailedTextOutputNamesTheFile)
{
    PreviewHeyaDat& w = open("mnuPrintSiagehyou");
    struct Case {
        const char* what;
        const char* folder;   // under the test's folder
        bool fault;
        platform::SafeFileFault::Stage stage;
    };
    const Case cases[] = {
        {"a folder that is not there", "gone", false, platform::SafeFileFault::Stage::Write},
        {"a disk that fills up", "", true, platform::SafeFileFault::Stage::Write},
        {"a rename that is refused", "", true, platform::SafeFileFault::Stage::Rename},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target =
            QDir(dir.filePath(QString::fromLatin1(c.folder))).filePath(QStringLiteral("仕上表テキスト.txt"));
        platform::FileDialogResult chosen;
        chosen.accepted = true;
        chosen.fileName = target;
        ui->pushFileAnswer(chosen);
        ui->calls.clear();
        {
            std::optional<platform::SafeFileFault> fault;
            if (c.fault)
                fault.emplace(0, c.stage == platform::SafeFileFault::Stage::Write ? ENOSPC : EACCES, c.stage);
            ASSERT_EQ(userinput::chooseMenu(&w, {QStringLiteral("ファイル(&F)"), QStringLiteral("テキスト出力(&T)")}),
                      QString());
            QCoreApplication::processEvents();
        }
        const QStringList prompts = ui->msgBoxPrompts();
        ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(prompts[0].contains(QStringLiteral("「") + QDir::toNativeSeparators(target) + QStringLiteral("」")))
            << prompts[0].toStdString();
        EXPECT_FALSE(QFile::exists(target));
    }
}
