// The perspective window's 印刷プレビュー key: the plan print preview in
// its perspective mode, with the window's view as the page's perspective.
#include <algorithm>
#include <cmath>

#include <QTemporaryDir>

#include "estimate/modal_answer.h"
#include "model3d/render/view_settings.h"
#include "pers_form_fixture.h"
#include "platform/draw/printer.h"
#include "platform/ui/comctl.h"
#include "print/preview/preview_vozur_form.h"
#include "support/printed_page.h"
#include "support/user_input.h"

namespace {

// Runs each test with the PDF printer selected and its output sent into a temporary directory. The
// preview is reached by clicking kPrint on the perspective window, so a test sets up a ModalAnswer
// handler before that click, makes its checks on the form inside the handler, and closes the form
// there. What has to be checked after the click is carried out of the handler in local variables.
class PersPrintPreviewTest : public PersFormTest {
protected:
    void SetUp() override
    {
        PersFormTest::SetUp();
        // A failed ASSERT here ends SetUp, and the test body is then skipped; TearDown still runs.
        ASSERT_TRUE(work.isValid());
        ASSERT_TRUE(platform::SelectCurrentPrinter(platform::kPdfPrinterName));
        platform::CurrentPrinter().setOutputFileName(work.filePath(QStringLiteral("out.pdf")));
        buildModel();
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down. Objects handed to deleteLater are
        // destroyed only when their DeferredDelete event is delivered, which processEvents does
        // not do, so those events are sent explicitly.
        PreviewVozurForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PersFormTest::TearDown();
    }
    // True only when the button's own flag is set and its widget is really on the screen. The
    // widget pointer is tested first because it may be null, and isVisible is also false when a
    // parent is hidden.
    static bool shown(PreviewVozurForm& f, const char* key)
    {
        platform::ToolbarButton& b = f.Toolbar1->Buttons(QString::fromLatin1(key));
        return b.Visible() && b.widget() && b.widget()->isVisible();
    }
    // Removed from disk with the fixture object, so after TearDown has unloaded the form.
    QTemporaryDir work;
};

TEST_F(PersPrintPreviewTest, PrintKeyOpensThePreviewWithThisViewAsItsPerspective)
{
    PersForm& f = open();
    // A deep copy, so that later drawing into the window cannot change what the page is compared
    // with.
    const QImage view = f.Picture2->Image().copy();
    ASSERT_FALSE(view.isNull());
    TDViewSettings before;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(before, target);
    // The page rectangles are in twips and the images in pixels. At 96 dpi a pixel is 1440 / 96 =
    // 15 twips, so a view 600 pixels wide takes 9000 on the page.
    const int tpx = platform::screenTwipsPerPixelX(), tpy = platform::screenTwipsPerPixelY();
    int opened = 0;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& p) {
        ++opened;
        EXPECT_EQ(p.PreviewMode, 2);
        for (const char* k : {"kPers", "kMenseki", "kOption", "kS", "kW", "kN", "kE", "kInsatu"})
            EXPECT_TRUE(shown(p, k)) << k;
        // The page's perspective is this picture at its size on the screen.
        EXPECT_NE(p.ViewCached & 16, 0);
        EXPECT_EQ(p.ViewRect[4].x2 - p.ViewRect[4].x1, view.width() * tpx);
        EXPECT_EQ(p.ViewRect[4].y2 - p.ViewRect[4].y1, view.height() * tpy);
        // Both sides are brought to one format because QImage compares images of different formats
        // as unequal.
        EXPECT_TRUE(p.Picture4[4]->Image().convertToFormat(QImage::Format_RGB32)
                    == view.convertToFormat(QImage::Format_RGB32));
        // Bit 16 is 1 << 4, the bit of slot 4 in ViewRect and Picture4. Equality, not a bit test,
        // also shows that no other view is on the page at first.
        EXPECT_EQ(p.ViewShow, 16) << "the page opens with the view on it";
        const QPointF a = p.Picture1->toPixel(p.ViewRect[4].x1, p.ViewRect[4].y1);
        const QPointF b = p.Picture1->toPixel(p.ViewRect[4].x2, p.ViewRect[4].y2);
        const QImage page = p.Picture1->Image();
        // Counts every third pixel each way that is not white, two pixels in from the edges so
        // that a border alone cannot satisfy the check. The mask drops the alpha byte.
        int painted = 0;
        for (int y = int(a.y()) + 2; y < int(b.y()) - 2; y += 3)
            for (int x = int(a.x()) + 2; x < int(b.x()) - 2; x += 3)
                painted += (page.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        EXPECT_GT(painted, 50) << "the view on the page";
        // The key is a toggle: the view was the only one shown, so switching it off leaves no bit
        // set.
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kPers")).widget());
        EXPECT_EQ(p.ViewShow, 0);
        p.close();
    }});
    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
    QCoreApplication::processEvents();
    // Without this count the test would pass even if the preview never came up and no check in the
    // handler ran.
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(PreviewVozurForm::isInstanceLoaded());
    TDViewSettings after;
    // The preview has drawn through the same global view settings, so both the settings and the
    // target picture box must be back as they were before the click.
    TDModule::GetViewSettings(after, target);
    EXPECT_EQ(target, f.Picture2) << "the view renders into this window again";
    EXPECT_TRUE(after == before);
}

TEST_F(PersPrintPreviewTest, AViewWiderThanThePaperIsMadeSmallerToFitIt)
{
    PersForm& f = open();
    f.resize(1800, 900);
    QCoreApplication::processEvents();
    const QImage view = f.Picture2->Image().copy();
    const int tpx = platform::screenTwipsPerPixelX();
    // 210 mm is 210 / 25.4 * 1440, about 11906 twips. At 15 twips a pixel the picture must be at
    // least 794 pixels wide, or the test would not reach the shrinking at all.
    ASSERT_GT(view.width() * tpx, 11906) << "wider than A4 paper";
    int opened = 0;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& p) {
        ++opened;
        const int w = p.ViewRect[4].x2 - p.ViewRect[4].x1, h = p.ViewRect[4].y2 - p.ViewRect[4].y1;
        EXPECT_LE(w, p.PrintWidth);
        // The lower limit keeps the view from being shrunk more than needed: whole pixels may cost
        // a little width, but less than two pixels, 30 twips at 96 dpi.
        EXPECT_GT(w, p.PrintWidth - 2 * tpx);
        EXPECT_NEAR(double(h) / w, double(view.height()) / view.width(), 0.01) << "its proportions kept";
        // The stored picture itself has the reduced size, not just the rectangle it is drawn in.
        EXPECT_EQ(p.Picture4[4]->Image().width() * tpx, w);
        p.close();
    }});
    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);
}

// The house of a real drawing is textured: its elevations on the page are
// line drawings all the same, white faces under black lines, beside the
// view and inside the paper, on the screen and on paper.
TEST_F(PersPrintPreviewTest, TheSouthElevationGoesBesideTheViewAsALineDrawingOnTheScreenAndOnPaper)
{
    // A fine two-colour grain over every face, as a siding or brick picture.
    const int16_t map = checkerOf("grain.bmp", 16, qRgb(180, 120, 90), qRgb(120, 80, 60));
    // The faces are changed before the window opens, so its first picture is already textured.
    for (int32_t f = 0; f < gTDFaceCount; ++f)
        if (TDFace* face = gTDFace.find(f)) {
            face->Texture = map;
            face->TextureScaleU = face->TextureScaleV = 20 * 32768;
        }
    const QString pdf = work.filePath(QStringLiteral("elevation.pdf"));
    platform::FileDialogResult file;
    file.accepted = true;
    file.fileName = pdf;
    // The answer must be queued before the kInsatu click that uses it. The printed page is later
    // looked for under this name, not under the one given in SetUp.
    ui->pushFileAnswer(file);
    using Rect = PreviewVozurForm::Rect32;
    Rect south, view;
    // No share of ink can be negative, so a handler that never ran fails the lower limit below.
    double screenInk = -1;
    PersForm& f = open();
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& p) {
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kS")).widget());
        south = p.ViewRect[0];
        view = p.ViewRect[4];
        const QPointF a = p.Picture1->toPixel(south.x1, south.y1), b = p.Picture1->toPixel(south.x2, south.y2);
        // Above the ground line along its bottom.
        screenInk = printedpage::inkShare(p.Picture1->Image(), QRect(QPoint(int(a.x()) + 2, int(a.y()) + 2),
                                                                     QPoint(int(b.x()) - 2, int(b.y()) - 4)));
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kInsatu")).widget());
        p.close();
    }});
    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
    QCoreApplication::processEvents();
    ASSERT_GT(south.x2, south.x1) << "the elevation is on the page";
    // A QRect built from two points includes both of them, so rectangles that merely share an edge
    // would count as intersecting.
    const QRect e(QPoint(south.x1, south.y1), QPoint(south.x2, south.y2)), v(QPoint(view.x1, view.y1), QPoint(view.x2, view.y2));
    EXPECT_FALSE(e.intersects(v)) << "beside the perspective, not over it";
    EXPECT_GE(south.x1, 0);
    EXPECT_GE(south.y1, 0);
    // The limits work as a pair: an empty area fails the first, a filled one the second.
    EXPECT_GT(screenInk, 0.005) << "the box's lines on the screen";
    EXPECT_LT(screenInk, 0.3) << "white faces on the screen, not a black silhouette";

    ASSERT_TRUE(QFileInfo::exists(pdf));
    constexpr int kDpi = 100;
    const QImage page = printedpage::render(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    // At 100 dpi a pixel is 14.4 twips. The inset leaves out the frame, and more at the bottom,
    // where the ground line runs.
    const QRect inside = printedpage::pixels(south.x1, south.y1, south.x2, south.y2, kDpi).adjusted(3, 3, -3, -6);
    EXPECT_GT(printedpage::inkShare(page, inside, 200), 0.002) << "the box's lines on paper";
    EXPECT_LT(printedpage::inkShare(page, inside), 0.3) << "white faces on paper, not a black box";
}

// The page's perspective zoomed out is the view made smaller: its screen
// pixels keep the colours of the pixels they stand for, no mixing of their
// bits into colours the view never had.
TEST_F(PersPrintPreviewTest, ZoomedOutThePerspectiveKeepsItsColours)
{
    // Two strong colours side by side on every face and on the ground:
    // where they meet, their bits mixed make a green neither of them is.
    const int16_t map = checkerOf("paint.bmp", 16, qRgb(230, 200, 60), qRgb(60, 120, 230));
    for (int32_t f = 0; f < gTDFaceCount; ++f)
        if (TDFace* face = gTDFace.find(f))
            face->Texture = map;
    PersForm& f = open();
    int checked = 0, coloured = 0, falseColours = 0;
    QString first;
    ModalAnswer<PreviewVozurForm> answer({[&](PreviewVozurForm& p) {
        for (int i = 0; i < 3; ++i)
            EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kZoomDown")).widget());
        // The factor grows as the page shrinks: 1 / 1.7 is about 0.59.
        EXPECT_GT(p.Bairitu, 1.7f) << "the page shown at less than 3/5 of its size";
        // The page without the view: its grid shows through the view's white.
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kPers")).widget());
        ASSERT_EQ(p.ViewShow & p.ViewBit[4], 0);
        // Serves as a mask: only pixels that are white here are compared, since a grid line
        // showing through is no colour of the view.
        const QImage beneath = p.Picture1->Image().convertToFormat(QImage::Format_RGB32);
        EXPECT_USER_CLICK(p.Toolbar1->Buttons(QStringLiteral("kPers")).widget());
        ASSERT_NE(p.ViewShow & p.ViewBit[4], 0);
        const QImage source = p.Picture4[4]->Image().convertToFormat(QImage::Format_RGB32);
        const QImage page = p.Picture1->Image().convertToFormat(QImage::Format_RGB32);
        const PreviewVozurForm::Rect32 r = p.ViewRect[4];
        const QPointF a = p.Picture1->toPixel(r.x1, r.y1), b = p.Picture1->toPixel(r.x2, r.y2);
        // The corners are rounded first and the size taken as their difference, so the right and
        // bottom edges land on rounded pixels too.
        const int x0 = int(std::lround(a.x())), y0 = int(std::lround(a.y()));
        const int w = int(std::lround(b.x())) - x0, h = int(std::lround(b.y())) - y0;
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 20);
        // Whole-number form of w < 2/3 of the source width: a 600 pixel source must be shown at
        // under 400.
        ASSERT_LT(w * 3, source.width() * 2) << "shrunk";
        // Each screen pixel against the source pixels it stands for, one
        // more on every side: per channel within their least and most.
        for (int y = y0 + 2; y < y0 + h - 2 && y < page.height(); ++y)
            for (int x = x0 + 2; x < x0 + w - 2 && x < page.width(); ++x) {
                if ((beneath.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                    continue;
                // With a 600 pixel source shown 300 wide, the pixel at offset 10 stands for
                // columns 20 to 22; one more on each side gives 19 to 23, clamped to the image.
                const int u0 = std::max(0, (x - x0) * source.width() / w - 1);
                const int u1 = std::min(source.width() - 1, (x - x0 + 1) * source.width() / w + 1);
                const int v0 = std::max(0, (y - y0) * source.height() / h - 1);
                const int v1 = std::min(source.height() - 1, (y - y0 + 1) * source.height() / h + 1);
                // Starting from the opposite extremes lets the first source pixel set both limits.
                int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                for (int v = v0; v <= v1; ++v)
                    for (int u = u0; u <= u1; ++u) {
                        const QRgb s = source.pixel(u, v);
                        const int c[3] = {qRed(s), qGreen(s), qBlue(s)};
                        for (int k = 0; k < 3; ++k) {
                            lo[k] = std::min(lo[k], c[k]);
                            hi[k] = std::max(hi[k], c[k]);
                        }
                    }
                const QRgb shown = page.pixel(x, y);
                const int c[3] = {qRed(shown), qGreen(shown), qBlue(shown)};
                ++checked;
                // Adds one when the channels lie more than 60 apart. Greys and white have no
                // spread, while either paint has 170.
                coloured += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 60;
                bool inside = true;
                // Averaging stays within the limits; mixing bits does not. The two paints ANDed
                // give 36, 72, 36, while their least values are 60, 120, 60, so even with the 8
                // allowed for rounding this green is caught.
                for (int k = 0; k < 3; ++k)
                    inside = inside && c[k] >= lo[k] - 8 && c[k] <= hi[k] + 8;
                // The counter rises only for a pixel that is outside, and the text is kept for the
                // first one alone.
                if (!inside && falseColours++ == 0)
                    first = QStringLiteral("(%1,%2) shows %3,%4,%5 for %6-%7,%8-%9,%10-%11")
                                .arg(x).arg(y).arg(c[0]).arg(c[1]).arg(c[2])
                                .arg(lo[0]).arg(hi[0]).arg(lo[1]).arg(hi[1]).arg(lo[2]).arg(hi[2]);
            }
        p.close();
    }});
    EXPECT_USER_CLICK(f.Toolbar1->Buttons(QStringLiteral("kPrint")).widget());
    QCoreApplication::processEvents();
    // Guards the next two checks: with hardly any pixels compared, finding no false colour would
    // mean nothing.
    ASSERT_GT(checked, 400) << "the perspective on the zoomed-out page";
    EXPECT_GT(coloured, checked / 10) << "its colours shown";
    EXPECT_EQ(falseColours, 0) << "of " << checked << " pixels; the first at " << first.toStdString();
}

} // namespace
