// The plan print preview of the shipped sample house (ファイル → 印刷 → 平面図):
// the storey plans and the area table, switched on in any order, go to a
// free place inside the paper frame and clear of its title block; the
// message that the paper is full comes exactly when the paper has no such
// place, and what it lays over the others is drawn at once, on the page and
// on paper.
#include <algorithm>
#include <array>
#include <vector>

#include <QImage>
#include <QRegularExpression>

#include "elements/structure/dimensions/sunpou_chains.h"
#include "estimate/modal_answer.h"
#include "print/preview/preview_vozur_form.h"
#include "sample_plan_fixture.h"
#include "sheets/document/cad_module.h"
#include "sheets/document/page_room.h"
#include "sheets/document/sheet_settings.h"
#include "support/outside_tool.h"
#include "support/user_input.h"

namespace {

using CADModule::PageBox;

const QString kPageFull = QStringLiteral("用紙に空きがないため、他の図と重ねて配置しました。");

struct Paper {
    const char* name;
    int16_t code;          // the printer's paper code
    int16_t orientation;   // 1 portrait, 2 landscape
};

bool overlaps(const PageBox& a, const PageBox& b)
{
    return std::min(a.x2, b.x2) > std::max(a.x1, b.x1) && std::min(a.y2, b.y2) > std::max(a.y1, b.y1);
}

bool inside(const PageBox& in, const PageBox& box)
{
    return box.x1 >= in.x1 && box.y1 >= in.y1 && box.x2 <= in.x2 && box.y2 <= in.y2;
}

PageBox widened(const PageBox& b, int32_t by) { return {b.x1 - by, b.y1 - by, b.x2 + by, b.y2 + by}; }

// Whether a box of w x h fits anywhere in the room, `gap` clear of its edges
// and of every taken box: every position on a fine grid and every position
// that meets an edge is tried.
bool freePlaceExists(int32_t w, int32_t h, const PageBox& room, const std::vector<PageBox>& taken, int32_t gap)
{
    const auto positions = [&](int32_t lo, int32_t hi, int32_t size, bool alongX) {
        std::vector<int32_t> at;
        for (int32_t v = lo + gap; v + size <= hi - gap; v += 20)
            at.push_back(v);
        at.push_back(hi - gap - size);
        for (const PageBox& t : taken) {
            at.push_back((alongX ? t.x2 : t.y2) + gap);
            at.push_back((alongX ? t.x1 : t.y1) - gap - size);
        }
        return at;
    };
    for (const int32_t y : positions(room.y1, room.y2, h, false))
        for (const int32_t x : positions(room.x1, room.x2, w, true)) {
            const PageBox box{x, y, x + w, y + h};
            if (!inside(widened(room, -gap), box))
                continue;
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const PageBox& t) { return overlaps(widened(box, gap), t); }))
                return true;
        }
    return false;
}

class SamplePlanPreviewTest : public SamplePlanWindowTest {
protected:
    // What storey k's plan covers on the page: its rooms, the dimension
    // chains round them and its title under them (three text heights of its
    // font below the lowest chain).
    static PageBox planBox(const PreviewVozurForm& f, int k)
    {
        const auto& r = f.KaiRect[std::size_t(k)];
        const auto& e = f.KaiExtent[std::size_t(k)];
        PlanPoint mn{e.x1, e.y1}, mx{e.x2, e.y2};
        SunpouModule::AddRoomSunpouExtent(int16_t(k + 1), mn, mx);
        const double twips = 567.0 / double(gPlanScale);
        const auto out = [twips](double mm) { return int32_t(std::ceil(mm * twips)); };
        const int32_t title = int32_t(3.6 * 20 * f.Titles[std::size_t(k)].FontSize);
        return {r.x1 - out(e.x1 - mn.x), r.y1 - out(e.y1 - mn.y), r.x2 + out(mx.x - e.x2),
                r.y2 + out(mx.y - e.y2) + title};
    }
    static PageBox tableBox(const PreviewVozurForm& f)
    {
        return {f.MensekiRect.x1, f.MensekiRect.y1, f.MensekiRect.x2, f.MensekiRect.y2};
    }
    // The item a key switches on, as it lies on the page.
    static PageBox itemBox(const PreviewVozurForm& f, const QString& key)
    {
        return key == u"kMenseki" ? tableBox(f) : planBox(f, key == u"k1F" ? 0 : 1);
    }
    static std::array<QString, 3> order(int i)
    {
        std::array<QString, 3> keys{QStringLiteral("k1F"), QStringLiteral("k2F"), QStringLiteral("kMenseki")};
        for (int n = 0; n < i; ++n)
            std::next_permutation(keys.begin(), keys.end());
        return keys;
    }
    void usePaper(const Paper& p)
    {
        platform::CurrentPrinter().setPaperSize(p.code);
        platform::CurrentPrinter().setOrientation(p.orientation);
    }
};

// Dark pixels of `image` inside `r`.
int ink(const QImage& image, const QRect& r)
{
    int n = 0;
    const QRect in = r.intersected(image.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST_F(SamplePlanPreviewTest, PlansAndTheAreaTableGoWhereThePaperHasRoomInEveryOrder)
{
    const Paper papers[] = {{"A4 portrait", 9, 1}, {"A4 landscape", 9, 2}, {"A3 landscape", 8, 2}};
    for (const Paper& paper : papers) {
        for (int o = 0; o < 6; ++o) {
            const std::array<QString, 3> keys = order(o);
            SCOPED_TRACE(std::string(paper.name) + ": " + keys[0].toStdString() + " " + keys[1].toStdString() + " "
                         + keys[2].toStdString());
            usePaper(paper);
            ui->calls.clear();
            bool allApart = true;
            ModalAnswer<PreviewVozurForm> preview({[&](PreviewVozurForm& f) {
                std::vector<PageBox> frame;
                const PageBox room = CADModule::PageRoom(f.PrintWidth, f.PrintHeight,
                                                         CADModule::FindPart(QStringLiteral("用紙枠")), frame);
                ASSERT_EQ(frame.size(), 1u) << "the title block";
                // The whole page in view.
                for (int i = 0; i < 5; ++i) {
                    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kZoomDown")).widget());
                    QCoreApplication::processEvents();
                }
                ASSERT_EQ(f.VScroll1->Max(), 0);
                std::vector<QString> shown;
                for (const QString& key : keys) {
                    SCOPED_TRACE(key.toStdString());
                    const qsizetype told = ui->msgBoxPrompts().count(kPageFull);
                    EXPECT_USER_CLICK(f.Toolbar1->Buttons(key).widget());
                    QCoreApplication::processEvents();
                    const PageBox added = itemBox(f, key);
                    // Where it could have gone: clear of the title block and
                    // of what was already there, which did not move.
                    std::vector<PageBox> taken = frame;
                    for (const QString& k : shown)
                        taken.push_back(itemBox(f, k));
                    const bool free = freePlaceExists(added.x2 - added.x1, added.y2 - added.y1, room, taken,
                                                      CADModule::kViewGap);
                    const bool full = ui->msgBoxPrompts().count(kPageFull) > told;
                    EXPECT_EQ(full, !free) << "told the paper is full";
                    EXPECT_TRUE(inside(room, added)) << "inside the paper frame";
                    if (!full)
                        for (const PageBox& t : taken)
                            EXPECT_FALSE(overlaps(widened(added, CADModule::kViewGap - 1), t)) << "apart";
                    allApart = allApart && !full;
                    shown.push_back(key);
                    // The table is on the page at once, laid over others or not.
                    if (key == u"kMenseki") {
                        const QPointF a = f.Picture1->toPixel(f.MensekiRect.x1, f.MensekiRect.y1);
                        const QPointF b = f.Picture1->toPixel(f.MensekiRect.x2, f.MensekiRect.y2);
                        const QRect onScreen = QRectF(a, b).toRect();
                        EXPECT_GT(ink(f.Picture1->Image(), onScreen.adjusted(2, 2, -2, -2)), 50) << "the table drawn";
                    }
                }
                f.close();
            }});
            choosePrintItem("mnuPrintHeimen");
            ASSERT_EQ(preview.shown, 1);
            // The three land apart on landscape papers, in any order; on A4
            // portrait no two storey plans of this house stand apart inside
            // the frame beside its title block (each is 12.8 x 12.5 cm with
            // its chains and title; the frame leaves 24 cm of height).
            EXPECT_EQ(allApart, paper.orientation == 2);
        }
    }
}

// The table laid over the plans on a full A4 portrait page prints where it
// shows; on A4 landscape it prints apart from both plans.
TEST_F(SamplePlanPreviewTest, TheAreaTablePrintsWhereThePageShowsIt)
{
    const Paper papers[] = {{"A4 portrait", 9, 1}, {"A4 landscape", 9, 2}};
    for (const Paper& paper : papers) {
        SCOPED_TRACE(paper.name);
        usePaper(paper);
        const QString pdf = dir.filePath(QStringLiteral("page-%1.pdf").arg(paper.orientation));
        platform::FileDialogResult file;
        file.accepted = true;
        file.fileName = pdf;
        ui->pushFileAnswer(file);
        PageBox table{};
        QSizeF paperTwips;
        ModalAnswer<PreviewVozurForm> preview({[&](PreviewVozurForm& f) {
            for (const char* key : {"k1F", "k2F", "kMenseki"}) {
                EXPECT_USER_CLICK(f.Toolbar1->Buttons(QString::fromLatin1(key)).widget()) << key;
                QCoreApplication::processEvents();
            }
            table = tableBox(f);
            paperTwips = QSizeF(f.PaperWidth, f.PaperHeight);
            EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kInsatu")).widget());
            QCoreApplication::processEvents();
            f.close();
        }});
        choosePrintItem("mnuPrintHeimen");
        ASSERT_EQ(preview.shown, 1);
        ASSERT_TRUE(QFile::exists(pdf));
        const QString png = dir.filePath(QStringLiteral("page-%1").arg(paper.orientation));
        ASSERT_TRUE(outsidetool::runTool(QStringLiteral("pdftoppm"),
                                         {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}));
        const QImage page(png + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        // 72 dpi: 20 twips a pixel; the PDF printer prints from the paper's corner.
        const QRect r(QPoint(table.x1 / 20 + 2, table.y1 / 20 + 2), QPoint(table.x2 / 20 - 2, table.y2 / 20 - 2));
        EXPECT_GT(ink(page, r), 100) << "the table's ink at " << r.x() << "," << r.y();
        EXPECT_NEAR(page.width(), paperTwips.width() / 20, 2);
    }
}

} // namespace
