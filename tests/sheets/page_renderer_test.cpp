// The page renderer: one part drawn into a 400 x 300 picture scaled in
// twips (15 a pixel), checked at key pixels.
#include <functional>
#include <memory>

#include <QImage>

#include "platform/draw/canvas.h"
#include "platform/vb/error.h"
#include "sheet_fixture.h"
#include "sheets/document/page_renderer.h"
#include "sheets/document/sheet_settings.h"

using namespace CADModule;

namespace {

// Draws small parts through DrawSheetPart and compares the result with expected pixels or with a
// picture made by hand. The fixture owns a canvas over a 400 x 300 image and swaps the renderer's
// service table for hooks that record their calls in Seen; TearDown puts the installed table back.
// A test fills a part through page(), draws it, and reads the image after a flush. Renderer and
// adders share the group stack, so several tests also check that a call leaves it as it found it.
constexpr QRgb kWhite = 0xFFFFFFFFu;
// The alpha byte is FF because QImage::pixel reports RGB32 pixels as opaque.
constexpr QRgb kGrey = 0xFF808080u;

// What the hooks saw.
struct Seen {
    int views = 0;
    int16_t viewEntry = -1;
    int dimensions = 0;
    float dimScale = 0;
    // Runs inside the view hook, which lets a test start a second drawing in the middle of the
    // first.
    std::function<void()> onView;
    bool throwDimension = false;
};
// The hooks capture nothing, so they reach the running test's record through this pointer. It is
// set before they are installed and cleared after they are removed.
Seen* gSeen = nullptr;

class PageRenderer : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        installed = GetPageRendererServices();
        img = QImage(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        canvas = std::make_unique<platform::ImageCanvas>(&img);
        gSeen = &seen;
        // A fresh table, not a copy of the installed one: only the view and dimension hooks are
        // filled in here.
        PageRendererServices s;
        s.drawView = [](platform::Canvas&, int16_t, int16_t entry, float, float) {
            ++gSeen->views;
            gSeen->viewEntry = entry;
            if (gSeen->onView)
                gSeen->onView();
        };
        s.drawDimension = [](platform::Canvas&, int32_t, float, int16_t, float scale) {
            // Counted before the throw, so a failed call shows in the count too.
            ++gSeen->dimensions;
            gSeen->dimScale = scale;
            if (gSeen->throwDimension)
                throw vb::RuntimeError(5);
        };
        SetPageRendererServices(s);
    }
    void TearDown() override
    {
        SetPageRendererServices(installed);
        gSeen = nullptr;
        // The canvas draws into img by pointer, so it goes while the image still exists.
        canvas.reset();
        SheetTest::TearDown();
    }
    // A part with the hold flag that is not the current one; elements are
    // added to it through `fill`.
    int16_t page(const std::function<void()>& fill, float scale = 1.0f)
    {
        // The part count in the name keeps the names of successive pages apart.
        const int16_t p = AllocPart(QStringLiteral("頁%1").arg(gCadPartCount));
        gCadPart[p].Scale = scale;
        SetPartHoldFlag(p);
        // The adders write to the current part, so p is selected only while fill runs. Afterwards
        // it is not current, which makes its lines grey on the screen canvas unless a test selects
        // it again.
        const int16_t prev = SelectPart(p);
        fill();
        SelectPart(prev);
        return p;
    }
    // Takes twips at the default scale: 3000 is pixel column 200. It does not flush, so callers do
    // that first.
    QRgb px(double x, double y) const { return img.pixel(int(x / 15), int(y / 15)); }
    void flush() { canvas->hDC().GdiFlush(); }
    // Rows of the column x (twips) that are not white.
    int thickness(double x)
    {
        flush();
        int n = 0;
        // Counts over the whole height, so anything else crossing the column would add to the
        // result. The column is always x / 15, even when a test has changed the canvas scale.
        for (int y = 0; y < img.height(); ++y)
            n += img.pixel(int(x / 15), y) != kWhite;
        return n;
    }
    void clear()
    {
        // Flushing first keeps drawing that is still pending from landing on the freshly whitened
        // image.
        flush();
        img.fill(Qt::white);
    }

    QImage img;
    std::unique_ptr<platform::ImageCanvas> canvas;
    PageRendererServices installed;
    Seen seen;
};

// Uses no fixture, since PageRenderer would have replaced the table that is being checked.
TEST(PageRendererServicesTable, TheProgramsHooksAreInstalledAtStart)
{
    ASSERT_TRUE(PageRendererServicesInstalled());
    const PageRendererServices& s = GetPageRendererServices();
    EXPECT_NE(s.beginPart, nullptr);
    EXPECT_NE(s.companyInfo, nullptr);
    EXPECT_NE(s.projectText, nullptr);
    EXPECT_NE(s.drawDimension, nullptr);
}

TEST_F(PageRenderer, APartWithoutTheHoldFlagDrawsNothing)
{
    const int16_t p = page([] { AddLineElement({1500, 1500}, {4500, 1500}, 10, 0, 0); });
    ClearPartHoldFlag(p);
    DrawSheetPart(*canvas, p, 1.0f);
    EXPECT_EQ(thickness(3000), 0);
    // Part numbers just below and just above the valid range are passed over without an error.
    DrawSheetPart(*canvas, -1, 1.0f);
    DrawSheetPart(*canvas, gCadPartCount, 1.0f);
    EXPECT_EQ(thickness(3000), 0);
}

TEST_F(PageRenderer, OnScreenAPartNeitherCurrentNorNeverGreyIsGrey)
{
    // Colours are stored with red in the low byte, so 0x0000FF is expected as qRgb(255, 0, 0).
    const int16_t p = page([] { AddLineElement({1500, 1500}, {4500, 1500}, 0, 0x0000FF, 0); });
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool paper;
        QRgb want;
    } cases[] = {
        {"not current, on screen", [] {}, false, kGrey},
        {"on paper", [] {}, true, qRgb(255, 0, 0)},
        {"never-grey flag", [&] { gCadPart[p].Flags |= 8; }, false, qRgb(255, 0, 0)},
        {"the current part", [&] { SelectPart(p); }, false, qRgb(255, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // Flag and selection are reset before each prepare step, so one case cannot colour the
        // next.
        gCadPart[p].Flags &= ~8;
        SelectPart(0);
        c.prepare();
        if (c.paper) {
            QImage paper(400, 300, QImage::Format_RGB32);
            paper.fill(Qt::white);
            {
                platform::DeviceCanvas device(&paper);
                // 6000 x 4500 over 400 x 300 pixels is again 15 twips a pixel, which puts pixel
                // (200, 100) at (3000, 1500).
                device.Scale(0, 0, 6000, 4500);
                DrawSheetPart(device, p, 1.0f);
                device.EndDoc();
            }
            EXPECT_EQ(paper.pixel(200, 100), c.want);
        } else {
            DrawSheetPart(*canvas, p, 1.0f);
            flush();
            EXPECT_EQ(px(3000, 1500), c.want);
        }
    }
}

TEST_F(PageRenderer, PenWidthsKeepTheirPaperSizeAndNeverVanish)
{
    const struct {
        int16_t width;   // points
        int32_t kx;      // sheet twips per twip of the picture
        int pixels;
    } cases[] = {
        {0, 1, 1}, {-1, 1, 1}, {6, 1, 8}, {6, 2, 4}, {1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " pt at kx " << c.kx);
        ResetSheetDocumentGlobals();
        clear();
        canvas->Scale(0, 0, 6000 * c.kx, 4500 * c.kx);
        // The coordinates grow with kx, so the line crosses the same pixel row in each case.
        const int16_t p = page([&] { AddLineElement({0, 1500 * c.kx}, {6000 * c.kx, 1500 * c.kx}, c.width, 0, 0); });
        DrawSheetPart(*canvas, p, 1.0f);
        EXPECT_EQ(thickness(3000), c.pixels);
    }
}

TEST_F(PageRenderer, LengthLabelsShowMetresOnTheirLines)
{
    // 1000 twips at 1:100 are 1763.9 mm: "1.76", standing on the midpoint.
    const auto draw = [&](int16_t group, const QString* manual) {
        clear();
        ResetSheetDocumentGlobals();
        const int16_t p = page(
            [&] {
                const int16_t e = AddLineElement({2000, 2000}, {3000, 2000}, 0, 0, 0);
                SetElementGroup(e, group);
            },
            0.01f);
        DrawSheetPart(*canvas, p, 1.0f);
        if (manual) {
            platform::StdFont f;
            f.Name = QStringLiteral("ＭＳ ゴシック");
            f.Size = 9;
            canvas->setFont(f);
            // The line runs from 2000 to 3000, so half of 5000 is its middle; taking off the text
            // height puts the foot of the text on the line at y 2000.
            canvas->setCurrentX((5000 - canvas->TextWidth(*manual)) / 2);
            canvas->setCurrentY(2000 - canvas->TextHeight(*manual));
            // Grey, because page() leaves the part not current and the canvas counts as a screen.
            canvas->setForeColor(0x808080);
            canvas->Print(*manual);
        }
        flush();
        return img.copy();
    };
    const QString right = QStringLiteral("1.76"), wrong = QStringLiteral("1.77");
    const QImage labelled = draw(1, nullptr);
    const QImage plain = draw(0, nullptr);
    EXPECT_NE(labelled, plain);
    EXPECT_EQ(labelled, draw(0, &right));
    // A text that differs in its last digit must not match, which proves the comparison above can
    // tell labels apart.
    EXPECT_NE(labelled, draw(0, &wrong));
    // Words 1, 2, 3 and 6 give the same label; 0, 4, 5 and 7 give none.
    for (int16_t g : {2, 3, 6})
        EXPECT_EQ(draw(g, nullptr), labelled) << g;
    for (int16_t g : {4, 5, 7})
        EXPECT_EQ(draw(g, nullptr), plain) << g;
}

TEST_F(PageRenderer, MarkedLinesShowOnlyInsideAGroupOfWordTwo)
{
    const struct {
        const char* what;
        int16_t groupWord;   // -1: no group
        bool drawn;
    } cases[] = {
        {"alone", -1, false},
        {"in a group of word 2", 2, true},
        {"in a group of word 3", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSheetDocumentGlobals();
        clear();
        const int16_t p = page([&] {
            if (c.groupWord >= 0) {
                // PushElementGroup returns the entry of the group itself, and its word is set
                // through that index after the group is closed. The 0x20 on the line is the mark
                // that hides it elsewhere.
                const int16_t g = PushElementGroup();
                SetElementGroup(AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0), 0x20);
                PopElementGroup();
                SetElementGroup(g, c.groupWord);
            } else {
                SetElementGroup(AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0), 0x20);
            }
        });
        DrawSheetPart(*canvas, p, 1.0f);
        EXPECT_EQ(thickness(3000), c.drawn ? 1 : 0);
    }
}

TEST_F(PageRenderer, AGroupEndingWithItsEnclosingGroupLeavesTheNextElementOutside)
{
    const int16_t p = page([] {
        // Both groups of word 2: a marked line shows in either.
        const int16_t outer = PushElementGroup();
        // The groups are entries 0 and 1 and the first line is entry 2, where both end. If only
        // the inner one were closed there, the outer would still be open at entry 3 and the second
        // marked line would show.
        const int16_t inner = PushElementGroup();
        SetElementGroup(AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0), 0x20);
        PopElementGroup();
        PopElementGroup();
        SetElementGroup(outer, 2);
        SetElementGroup(inner, 2);
        SetElementGroup(AddLineElement({0, 3000}, {6000, 3000}, 0, 0, 0), 0x20);
    });
    DrawSheetPart(*canvas, p, 1.0f);
    flush();
    EXPECT_NE(px(3000, 1500), kWhite) << "inside the groups";
    EXPECT_EQ(px(3000, 3000), kWhite) << "after both ended";
    EXPECT_EQ(gCadGroupStack.Depth, 0);
}

TEST_F(PageRenderer, ACallWhileAGroupIsOpenDrawsNothing)
{
    const int16_t p = page([] { AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0); });
    // The adders have a group open.
    const int16_t prev = SelectPart(p);
    // Two levels, so that a call which closed or reset a group would show in the depth.
    PushElementGroup();
    PushElementGroup();
    const int16_t depth = gCadGroupStack.Depth;
    DrawSheetPart(*canvas, p, 1.0f);
    EXPECT_EQ(thickness(3000), 0);
    EXPECT_EQ(gCadGroupStack.Depth, depth);
    EXPECT_NE(gCadGroupOpen, 0);
    PopElementGroup();
    PopElementGroup();
    SelectPart(prev);

    // A repaint inside a view of an outer drawing: within a group it draws
    // nothing, outside any group it draws.
    const int16_t other = page([] { AddLineElement({0, 3000}, {6000, 3000}, 0, 0, 0); });
    // The first rectangle reaches the view hook with a group open, the second with none.
    const int16_t q = page([] {
        PushElementGroup();
        AddRectElement({0, 0}, {100, 100});
        PopElementGroup();
        AddRectElement({0, 0}, {100, 100});
    });
    std::vector<int> nestedInk;
    seen.onView = [&] {
        // Wiping the image first leaves only the nested call's ink to be counted.
        clear();
        DrawSheetPart(*canvas, other, 1.0f);
        nestedInk.push_back(thickness(3000));
    };
    DrawSheetPart(*canvas, q, 1.0f);
    // 0 is the nested call inside the group, 1 the one outside it.
    EXPECT_EQ(nestedInk, (std::vector<int>{0, 1}));
}

TEST_F(PageRenderer, DeletedAndObjectEntriesDrawNothingAndRectanglesGoToTheViewHook)
{
    const int16_t p = page([] {
        AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0);
        AddFormObjectElement({0, 3000}, 6000, 100, QStringLiteral("ObjText"));
        AddRectElement({100, 100}, {200, 200});
    });
    // Deleting sets a bit in Type and leaves the entry in its place, so the rectangle is still
    // entry 2 when the hook reports it.
    gCadPart[p].Elems[0].Type |= kCadDeleted;
    DrawSheetPart(*canvas, p, 1.0f);
    EXPECT_EQ(thickness(3000), 0);
    EXPECT_EQ(seen.views, 1);
    EXPECT_EQ(seen.viewEntry, 2);
}

TEST_F(PageRenderer, FlaggedReferenceEntriesAreDrawnLikeAllOthers)
{
    // A fitting's pattern marks its reference polyline; previews show it.
    const int16_t p = page([] {
        vb::Array<PlanPoint> pts(1);
        pts[0] = {0, 1500};
        pts[1] = {6000, 1500};
        const int16_t e = AddPolylineElement(pts, 2, 0x0000FF, 0, 0, 0);
        gCadPart[gCadCurPart].Elems[e].Flags |= 0x100;
    });
    DrawSheetPart(*canvas, p, 1.0f);
    flush();
    // The polyline's own red is expected although page() left the part not current.
    EXPECT_EQ(px(3000, 1500), qRgb(255, 0, 0));
}

TEST_F(PageRenderer, ScaleZeroFailsWithErrorElevenAndTheNextCallDraws)
{
    const int16_t p = page([] {
        // The group matters for the second call: had the failure left it open, that call would
        // draw nothing.
        PushElementGroup();
        AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0);
        PopElementGroup();
    }, 0.0f);
    try {
        DrawSheetPart(*canvas, p, 1.0f);
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        // 11 is the Visual Basic error number for division by zero.
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_EQ(thickness(3000), 0);
    gCadPart[p].Scale = 1.0f;
    DrawSheetPart(*canvas, p, 1.0f);
    EXPECT_EQ(thickness(3000), 1);
}

TEST_F(PageRenderer, AFailureInsideAGroupLeavesNoGroupOpenAndTheScaleAsItWas)
{
    // The arguments are two corners, so the width is 6100 - 100 = 6000 and the height 4700 - 200 =
    // 4500. The offset origin makes a scale that was not restored visible in each of the four
    // values.
    canvas->Scale(100, 200, 6100, 4700);
    const int32_t dim = AllocDimRecord();
    const int16_t p = page([&] {
        PushElementGroup();
        int16_t part = -1;
        AddElementRef(kCadEntryDim, dim, part);
        PopElementGroup();
    });
    // The dimension lies inside the group, so the hook throws while the renderer has that group
    // open.
    seen.throwDimension = true;
    EXPECT_THROW(DrawSheetPart(*canvas, p, 1.0f), vb::RuntimeError);
    EXPECT_EQ(gCadGroupStack.Depth, 0);
    EXPECT_EQ(canvas->ScaleMode(), platform::vbUser);
    EXPECT_DOUBLE_EQ(canvas->ScaleLeft(), 100);
    EXPECT_DOUBLE_EQ(canvas->ScaleTop(), 200);
    EXPECT_DOUBLE_EQ(canvas->ScaleWidth(), 6000);
    EXPECT_DOUBLE_EQ(canvas->ScaleHeight(), 4500);
    seen.throwDimension = false;
    DrawSheetPart(*canvas, p, 1.0f);
    // One count comes from the call that threw and one from the repeat, so the repeat reached the
    // dimension again.
    EXPECT_EQ(seen.dimensions, 2);
    EXPECT_FLOAT_EQ(seen.dimScale, 1.0f);
}

TEST_F(PageRenderer, FromALogoOnTheFirstFailureSkipsItsElementAndTheSecondEndsTheCall)
{
    // No logo picture in the data folder: the logo fails and is passed
    // over; the text with a font that does not exist fails the call.
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    const int16_t p = page([&] {
        AddTextElement({100, 100}, {2000, 1000}, QStringLiteral("Logo"), font, 0, 0, 0);
        AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0);
        const int16_t bad = AddTextElement({100, 100}, {2000, 1000}, QStringLiteral("x"), font, 0, 0, 0);
        // The index is overwritten in the record after the text was added, since the adder itself
        // stores a valid one.
        gCadText[GetElementRecord(bad)].Font = 99;
        AddLineElement({0, 3000}, {6000, 3000}, 0, 0, 0);
    });
    EXPECT_THROW(DrawSheetPart(*canvas, p, 1.0f), vb::RuntimeError);
    flush();
    // This line follows the logo and is drawn, so the first failure did not stop the call. The
    // line after the bad text is missing, so the second did.
    EXPECT_NE(px(3000, 1500), kWhite);
    EXPECT_EQ(px(3000, 3000), kWhite);

    // Without a logo before it, the first failure ends the call.
    clear();
    const int16_t q = page([&] {
        const int16_t bad = AddTextElement({100, 100}, {2000, 1000}, QStringLiteral("x"), font, 0, 0, 0);
        gCadText[GetElementRecord(bad)].Font = 99;
        AddLineElement({0, 1500}, {6000, 1500}, 0, 0, 0);
    });
    EXPECT_THROW(DrawSheetPart(*canvas, q, 1.0f), vb::RuntimeError);
    EXPECT_EQ(thickness(3000), 0);
}

TEST_F(PageRenderer, FitTextSizeShrinksTooWideAndTooTallTexts)
{
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    const QString text = QStringLiteral("寸法ABC");
    // Frames from the same measuring function the renderer uses.
    const auto measure = [&](double size, double& w, double& h) {
        platform::StdFont f;
        f.Name = font.Name;
        f.Size = size;
        canvas->setFont(f);
        w = canvas->TextWidth(text);
        h = canvas->TextHeight(text);
    };
    const struct {
        double size;
        double widthRatio, heightRatio;   // measured / frame; 0: a frame of no width
        double want;
    } cases[] = {
        {12, 1.5, 0.5, 8}, {12, 0.5, 1.5, 8}, {9, 2, 0.5, 4.5}, {9, 0.5, 2, 4},
        {12, 0.8, 0.9, 12}, {2, 100, 0.5, 1}, {0.5, 0.5, 0.5, 1}, {12, 0, 0.5, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.widthRatio << " " << c.heightRatio);
        double w = 0, h = 0;
        measure(c.size, w, h);
        // Ratio 0 asks for a frame of no width and must not be divided by. Rounding up keeps the
        // frame from coming out tighter than the ratio says.
        const int32_t fw = c.widthRatio > 0 ? int32_t(std::ceil(w / c.widthRatio)) : 0;
        const int32_t fh = int32_t(std::ceil(h / c.heightRatio));
        font.Size = c.size;
        const int16_t e = AddTextElement({1000, 1000}, {1000 + fw, 1000 + fh}, text, font, 0, 0, 0);
        EXPECT_EQ(FitTextSize(*canvas, GetElementRecord(e), 1, 1), c.want);
    }
}

TEST_F(PageRenderer, TextsKeepTheirPaperSizeAndGoThroughTheirAlignment)
{
    // The renderer's text equals DrawTextAt in the fitted font.
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 12;
    const PlanPoint a{1000, 1000}, b{5000, 3000};
    const int16_t p = page([&] { AddTextElement(a, b, QStringLiteral("平面図"), font, 0x0000FF, 2 + 8, 0); });
    // Made current so that the text keeps its own colour; otherwise it would be greyed and differ
    // from the hand-drawn one.
    SelectPart(p);
    DrawSheetPart(*canvas, p, 1.0f);
    flush();
    // A copy is needed because clear() whitens img before the comparison text is drawn into it.
    const QImage drawn = img.copy();
    clear();
    platform::StdFont f;
    f.Name = font.Name;
    // The frame is 4000 x 2000 twips, ample for three characters at 12 points, so no shrinking is
    // expected and the size is used as it is.
    f.Size = 12;
    canvas->setFont(f);
    canvas->setForeColor(0x0000FF);
    double x = 0, y = 0;
    DrawTextAt(*canvas, QStringLiteral("平面図"), a, b, 2 + 8, x, y);
    flush();
    EXPECT_EQ(drawn, img);
}

} // namespace
