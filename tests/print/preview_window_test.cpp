// The plan print preview window driven as a user drives it: toolbar keys,
// drags on the page, zoom, the options dialog, paper and settings.
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/model_tables.h"
#include "platform/ui/form.h"
#include "preview_fixture.h"

namespace {

using Rect = PreviewVozurForm::Rect32;

// Drags with the left button from one paper point to another.
void drag(PreviewVozurForm& f, QPoint from, QPoint to)
{
    // Each input call is expected to hand back an empty string. EXPECT rather than ASSERT lets the
    // drag run through to the release, so a failed step does not leave the button held down for
    // the rest of the test.
    EXPECT_EQ(userinput::move(f.Picture1, from).toStdString(), "");
    EXPECT_EQ(userinput::press(f.Picture1, Qt::LeftButton, {}, from).toStdString(), "");
    // The midpoint gives the window a move with the button down before the last one, so a drag is
    // seen as more than one jump.
    EXPECT_EQ(userinput::move(f.Picture1, (from + to) / 2).toStdString(), "");
    EXPECT_EQ(userinput::move(f.Picture1, to).toStdString(), "");
    EXPECT_EQ(userinput::release(f.Picture1, Qt::LeftButton, {}, to).toStdString(), "");
}

// A pixel counts as ink when its red, green and blue are all below 128, so pale greys and bright
// colours such as pure red do not count.
bool hasInk(const QImage& img, QRect r)
{
    // Clipping keeps pixel() within the image. A rectangle wholly outside becomes empty, the loops
    // do not run and the answer is false.
    r = r.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128)
                return true;
        }
    return false;
}

TEST_F(PreviewTest, StoreyKeysShowThePlansOfStoreysWithRooms)
{
    PreviewVozurForm& f = open();
    gYoushiGridDisp = 0;   // no grid dots in the plan's rectangle
    gDispSunpou = 0;       // the plan alone, no dimension chains round it
    f.DrawAll();
    // Storeys are kept as bits, storey n in bit n - 1: 3 is storeys 1 and 2. The same coding gives
    // KaiShow 1 after k1F, 3 once k2F is added, and 2 when k1F is pressed again and clears its
    // bit.
    EXPECT_EQ(f.KaiExist, 3);
    EXPECT_TRUE(f.Toolbar1->Buttons(QStringLiteral("k1F")).Enabled());
    EXPECT_FALSE(f.Toolbar1->Buttons(QStringLiteral("k3F")).Enabled()) << "storey 3 has no rooms";
    // 7280 x 5460 mm at 1:100: 72.8 x 54.6 mm of paper.
    EXPECT_EQ(f.KaiRect[0].x2 - f.KaiRect[0].x1, 4128);
    // At 1:100 a model millimetre is 0.567 paper units: 7280 x 0.567 = 4127.76 rounds to 4128 and
    // 5460 x 0.567 = 3095.82 to 3096.
    EXPECT_EQ(f.KaiRect[0].y2 - f.KaiRect[0].y1, 3096);
    // Shown, it lands 5 mm inside the paper's printable corner.
    const QRect plan(pixelOf(f, 283, 283), pixelOf(f, 283 + 4128, 283 + 3096));
    // The area has to be blank before the key is pressed, or the ink found afterwards would prove
    // nothing. The inset of 4 pixels keeps the rectangle's edge and pixel rounding out of the
    // sample.
    EXPECT_FALSE(hasInk(f.Picture1->Image(), plan.adjusted(4, 4, -4, -4)));
    click(f, "k1F");
    EXPECT_EQ(f.KaiShow, 1);
    EXPECT_EQ(f.KaiRect[0], (Rect{283, 283, 283 + 4128, 283 + 3096}));
    EXPECT_TRUE(hasInk(f.Picture1->Image(), plan.adjusted(4, 4, -4, -4))) << "walls of storey 1";
    click(f, "k2F");
    EXPECT_EQ(f.KaiShow, 3);
    click(f, "k1F");
    EXPECT_EQ(f.KaiShow, 2);
}

TEST_F(PreviewTest, ADraggedPlanLandsOnWholeModulesWithTheGridAndExactlyWithout)
{
    PreviewVozurForm& f = open();
    gDispSunpou = 0;   // the plan at the corner, under the first drag's start
    click(f, "k1F");
    // 910 x 0.567 = 515.97, rounded to 516. This is an ASSERT because the remainder checks after
    // the drag are written for that step.
    ASSERT_EQ(f.SnapStepX, 516) << "910 mm at 1:100 is 9.1 mm of paper";
    // The drag asks for about 2000 to the right. From 283 that reaches 2283, whose nearest
    // multiple of 516 is 2064, a shift the tolerance of 300 leaves room for.
    drag(f, pixelOf(f, 1000, 1000), pixelOf(f, 3000, 2500));
    EXPECT_EQ(f.KaiRect[0].x1 % 516, 0);
    EXPECT_EQ(f.KaiRect[0].y1 % 516, 0);
    EXPECT_NEAR(f.KaiRect[0].x1, 2000, 300);
    EXPECT_EQ(f.KaiRect[0].x2 - f.KaiRect[0].x1, 4128) << "the size stays";

    gYoushiGridDisp = 0;
    const Rect before = f.KaiRect[0];
    // The start lies 500 units inside the plan so that the press picks it. The distance is chosen
    // in pixels and turned back into paper units with fromPixel, as a pixel need not be a whole
    // number of units; the tolerance of 1 covers rounding to the integer rectangle.
    const QPoint a = pixelOf(f, before.x1 + 500, before.y1 + 500), b = a + QPoint(7, 5);
    const QPointF pa = f.Picture1->fromPixel(a.x(), a.y()), pb = f.Picture1->fromPixel(b.x(), b.y());
    drag(f, a, b);
    EXPECT_NEAR(f.KaiRect[0].x1 - before.x1, pb.x() - pa.x(), 1.0);
    EXPECT_NEAR(f.KaiRect[0].y1 - before.y1, pb.y() - pa.y(), 1.0);
}

TEST_F(PreviewTest, StoreyPlansAndElevationsShownGoBesideEachOtherInsideThePaperAndStayWhereDragged)
{
    // The bounds are the low corner, then the high one, with the height as the second coordinate.
    // They are set before the elevation keys are pressed because the elevations take their size
    // from them.
    TDModule::SetModelBounds(0, 0, 0, 7280, 6000, 5460);
    PreviewVozurForm& f = open(1);
    click(f, "k1F");
    click(f, "k2F");
    click(f, "kS");
    click(f, "kE");
    // A QRect made from two points includes both corners. An item ending exactly at PrintWidth is
    // therefore still inside, while two items sharing an edge coordinate count as overlapping.
    const QRect paper(QPoint(0, 0), QPoint(int(f.PrintWidth), int(f.PrintHeight)));
    const auto box = [](const Rect& r) { return QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)); };
    const std::vector<QRect> items{box(f.KaiRect[0]), box(f.KaiRect[1]), box(f.ViewRect[0]), box(f.ViewRect[3])};
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(paper.contains(items[i]));
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(items[i].intersects(items[j])) << "over item " << j;
    }
    // Off and on again: where it was.
    const Rect two = f.KaiRect[1];
    // The first click hides storey 2 and the second shows it again, so the place has to survive
    // being hidden.
    click(f, "k2F");
    click(f, "k2F");
    EXPECT_EQ(f.KaiRect[1], two);
    // Dragged, it stays where the user put it.
    drag(f, pixelOf(f, two.x1 + 300, two.y1 + 300), pixelOf(f, two.x1 + 300, two.y1 + 2300));
    const Rect dragged = f.KaiRect[1];
    // Without this check a drag that did nothing would let the last comparison pass on the old
    // place.
    EXPECT_NE(dragged, two);
    click(f, "k2F");
    click(f, "k2F");
    EXPECT_EQ(f.KaiRect[1], dragged);
}

TEST_F(PreviewTest, OverlappingPlansPickTheHigherStoreyAndARightClickPicksWithoutADrag)
{
    PreviewVozurForm& f = open();
    click(f, "k1F");
    click(f, "k2F");
    // Storey 2, shown beside storey 1, dragged over it.
    const Rect one = f.KaiRect[0], two = f.KaiRect[1];
    // Storey 2 is gripped 200 units inside its corner and dropped 200 inside storey 1's corner,
    // which brings the two corners together up to the grid step. The point 1000 further in then
    // lies on both plans.
    drag(f, pixelOf(f, two.x1 + 200, two.y1 + 200), pixelOf(f, one.x1 + 200, one.y1 + 200));
    const QPoint p = pixelOf(f, one.x1 + 1000, one.y1 + 1000);
    EXPECT_EQ(userinput::move(f.Picture1, p).toStdString(), "");
    EXPECT_EQ(userinput::press(f.Picture1, Qt::LeftButton, {}, p).toStdString(), "");
    // PickedKai counts from 0, so 1 is storey 2, the higher of the two under the pointer.
    EXPECT_EQ(f.PickedKai, 1);
    EXPECT_TRUE(f.DragShown());
    EXPECT_EQ(userinput::release(f.Picture1, Qt::LeftButton, {}, p).toStdString(), "");
    EXPECT_FALSE(f.DragShown());

    // Taken after the left click has ended, so that only what the right button does can make a
    // difference.
    const Rect before = f.KaiRect[1];
    EXPECT_EQ(userinput::press(f.Picture1, Qt::RightButton, {}, p).toStdString(), "");
    EXPECT_EQ(f.PickedKai, 1);
    EXPECT_FALSE(f.DragShown());
    EXPECT_EQ(userinput::move(f.Picture1, p + QPoint(30, 30)).toStdString(), "");
    EXPECT_EQ(userinput::release(f.Picture1, Qt::RightButton, {}, p + QPoint(30, 30)).toStdString(), "");
    EXPECT_EQ(f.KaiRect[1], before);
}

TEST_F(PreviewTest, ZoomInStopsAfterFourStepsAndZoomOutOncePastTen)
{
    PreviewVozurForm& f = open();
    // Zooming in makes Bairitu smaller. The figures fit a factor of 1.2 a step from a start of 1:
    // 1 / 1.2^4 = 0.482, so the last two of the six clicks must change nothing.
    for (int i = 0; i < 6; ++i)
        click(f, "kZoomUp");
    EXPECT_NEAR(f.Bairitu, 0.482, 0.001);
    // From 0.482 it takes 17 steps of 1.2 to reach 1.2^13 = 10.7. The step before, 8.9, is still
    // under ten, so one more is allowed and the remaining clicks do nothing.
    for (int i = 0; i < 30; ++i)
        click(f, "kZoomDown");
    EXPECT_GT(f.Bairitu, 10.0f);
    EXPECT_NEAR(f.Bairitu, 10.7, 0.2);
}

TEST_F(PreviewTest, PaperSizesComeFromThePrinterOrFromTheTableWhenItFails)
{
    PreviewVozurForm& f = open();
    platform::Printer& pr = platform::CurrentPrinter();
    EXPECT_EQ(f.PaperWidth, pr.Width());
    // The printer is shared through CurrentPrinter(), so the failing state must be switched off
    // again at the end. The checks in between are EXPECTs, which do not leave the test early and
    // skip that.
    pr.setFailingForTests(true);
    // Sizes are in twips, 1440 to the inch: A4, code 9, is 210 x 297 mm or 11906 x 16838, and
    // Letter, code 1, is 8.5 x 11 inches or 12240 x 15840. Orientation 2 swaps width and height.
    struct Case {
        int16_t code, orientation;
        int32_t w, h;
    } cases[] = {{9, 1, 11906, 16838}, {9, 2, 16838, 11906}, {1, 1, 12240, 15840}};
    for (const Case& c : cases) {
        pr.setPaperSize(c.code);
        pr.setOrientation(c.orientation);
        EXPECT_TRUE(f.GetPaperSize());
        EXPECT_EQ(f.PaperWidth, c.w) << c.code << " " << c.orientation;
        EXPECT_EQ(f.PaperHeight, c.h);
    }
    // A code without a row keeps the sizes, unswapped.
    f.PaperWidth = 100;
    f.PaperHeight = 200;
    pr.setPaperSize(10);
    // The result is true here as well, so it does not tell a caller that a size was found for the
    // paper code.
    EXPECT_TRUE(f.GetPaperSize());
    EXPECT_EQ(f.PaperWidth, 100);
    EXPECT_EQ(f.PaperHeight, 200);
    pr.setFailingForTests(false);
}

TEST_F(PreviewTest, PageIsCentredWhenItFitsAndScrollsWhenItDoesNot)
{
    PreviewVozurForm& f = open();
    const double tpx = platform::screenTwipsPerPixelX();
    const double inner = f.Picture1->Width() - 2 * tpx;
    for (int i = 0; i < 4; ++i)
        click(f, "kZoomUp");
    // Bairitu is paper units per screen unit, so the page takes PrintWidth / Bairitu on the
    // canvas. The scroll range is what sticks out past the inner width, converted to pixels.
    ASSERT_LT(inner, f.PrintWidth / f.Bairitu) << "the enlarged page is wider than the canvas";
    EXPECT_EQ(f.CenterX, 0);
    EXPECT_EQ(f.HScroll1->Max(), int(std::lround((f.PrintWidth / f.Bairitu - inner) / tpx)));
    for (int i = 0; i < 30; ++i)
        click(f, "kZoomDown");
    EXPECT_EQ(f.HScroll1->Max(), 0);
    // The canvas covers inner * Bairitu paper units. With an inner width of 9000, a Bairitu of 2
    // and a page of 11000, CenterX is (11000 - 18000) / 2 = -3500: negative, as the view starts
    // left of the page.
    EXPECT_NEAR(f.CenterX, (f.PrintWidth - inner * f.Bairitu) / 2, 1.0);
}

TEST_F(PreviewTest, TitlesCarryTheScaleSuffixOnceAndShrinkWithTheMagnification)
{
    EXPECT_EQ(PreviewVozurForm::ReplaceString(QStringLiteral("1階プラン"), QStringLiteral("S=1:150")),
              QStringLiteral("1階プラン S=1:150"));
    EXPECT_EQ(PreviewVozurForm::ReplaceString(QStringLiteral("1階プラン S=1:150"), QStringLiteral("S=1:100")),
              QStringLiteral("1階プラン S=1:100"));
    PreviewVozurForm& f = open();
    f.DrawAll();
    EXPECT_EQ(f.Titles[0].Text, QStringLiteral("1階プラン S=1:100"));
    EXPECT_EQ(f.Titles[3].Text, QStringLiteral("南側立面図 S=1:100"));

    // At a Bairitu of 2 the 12 point title is drawn at 6 on screen. The value stays 2 for the
    // second canvas, so the 12 found there shows that a printer canvas ignores the magnification.
    f.Bairitu = 2;
    f.DrawString(*f.Picture1, 0);
    EXPECT_DOUBLE_EQ(f.Picture1->Font().Size, 6.0);
    QImage paper(100, 100, QImage::Format_RGB32);
    struct PaperCanvas : platform::ImageCanvas {
        using ImageCanvas::ImageCanvas;
        bool isPrinter() const override { return true; }
    } printerLike(&paper);
    f.DrawString(printerLike, 0);
    EXPECT_DOUBLE_EQ(printerLike.Font().Size, 12.0);
}

TEST_F(PreviewTest, GridPitchIsAtLeastTenAndSnappingOffReturnsItsInput)
{
    PreviewVozurForm& f = open();
    for (int i = 0; i < 6; ++i)
        click(f, "kZoomUp");
    f.DrawAll();
    EXPECT_GE(f.GridPitchX, 10);
    EXPECT_GE(f.GridPitchY, 10);
    // With a pitch of 150, 230 lies between 150 and 300 and goes to 300, the nearer. With the grid
    // off the same call hands 230 back.
    f.GridPitchX = 150;
    EXPECT_EQ(f.SnapGridX(230), 300);
    gYoushiGridDisp = 0;
    EXPECT_EQ(f.SnapGridX(230), 230);
    EXPECT_EQ(f.SnapGridY(-77), -77);
}

TEST_F(PreviewTest, ElevationAnglesFollowTheNorthAndRenderSizesAreCapped)
{
    // The angle is 90 degrees for each step of the view number plus the north angle, wrapped at
    // 360: view 3 with north 90 is 270 + 90 = 360, which must come back as 0.
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(0, 0), 0);
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(1, 0), 90);
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(2, 0), 180);
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(3, 0), 270);
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(0, 90), 90);
    EXPECT_EQ(PreviewVozurForm::RitumenAngle(3, 90), 0);
    // Both sizes are changed in place. The longer side becomes the limit and the other follows in
    // proportion: 1500 x 1024 / 3000 = 512, and 1000 x 2048 / 5000 = 409.6, rounded to 410.
    int32_t w = 3000, h = 1500;
    PreviewVozurForm::CapRenderSize(w, h, 1024);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 512);
    w = 1000;
    h = 5000;
    PreviewVozurForm::CapRenderSize(w, h, 2048);
    EXPECT_EQ(w, 410);
    EXPECT_EQ(h, 2048);
}

TEST_F(PreviewTest, SetKaiShowsOnlyThatStoreyUnderItsLayoutTitle)
{
    PreviewVozurForm& f = open(3);
    // Three numberings meet here: SetKai takes the storey number 2, KaiShow holds its bit, also 2,
    // and Titles is indexed from 0, so storey 2 has Titles[1].
    f.SetKai(2);
    EXPECT_EQ(f.KaiShow, 2);
    EXPECT_TRUE(f.Titles[1].Text.startsWith(QStringLiteral("2階建具配置図")));
    EXPECT_EQ(f.PageCount(), 1) << "an empty fitting list has its layout plan page";
}

TEST_F(PreviewTest, ALandscapeA4PrinterLoadsItsPaperFrame)
{
    // A paper frame part with one line.
    const int16_t part = CADModule::FindOrAddPart(QStringLiteral("frame"), 1.0f);
    // AddLineElement is given no part, so the new one is selected first to receive the line.
    CADModule::SelectPart(part);
    CADModule::AddLineElement({0, 0}, {1000, 0}, 1, 0, 0);
    QDir().mkpath(data.filePath(QStringLiteral("用紙枠")));
    ASSERT_TRUE(CADModule::SavePartFile(data.filePath(QStringLiteral("用紙枠/9L.qsp")), part));
    platform::Printer& pr = platform::CurrentPrinter();
    // Paper code 9 and orientation 2 lead to the file 9L. They are set before the window opens, as
    // the frame is expected to be loaded by then.
    pr.setPaperSize(9);
    pr.setOrientation(2);
    PreviewVozurForm& f = open();
    EXPECT_EQ(f.PaperFrameFile, data.filePath(QStringLiteral("用紙枠/9L.qsp")));
    // The part was made under the name "frame", so finding one under this name shows that the
    // window loaded the file.
    EXPECT_GE(CADModule::FindPart(QStringLiteral("用紙枠")), 0);
    EXPECT_GT(f.PaperWidth, f.PaperHeight);
}

TEST_F(PreviewTest, SettingsAreWrittenAtUnload)
{
    if (QStandardPaths::findExecutable(QStringLiteral("crudini")).isEmpty())
        GTEST_FAIL() << "crudini is missing: scripts/setup-deps.sh installs it";
    open();
    // The globals are changed after the window has opened, so the values in the file must come
    // from the unload and not from what was read at the start.
    gDispKai = 0;
    gHeimenSyukusyaku = 200;
    gYoushiGridDisp = 0;
    PreviewVozurForm::unload();
    const QString ini = vb::settingsFilePath(QStringLiteral("TAMRIX2"));
    const auto read = [&](const char* key) {
        QProcess p;
        p.start(QStringLiteral("crudini"), {QStringLiteral("--get"), ini, QStringLiteral("Vozur"), QString::fromLatin1(key)});
        p.waitForFinished(10000);
        // The store quotes its values.
        QString v = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        // A single quote mark both starts and ends with a quote; the length check keeps it from
        // being cut as if it were a pair.
        if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
            v = v.mid(1, v.size() - 2);
        return v;
    };
    EXPECT_EQ(read("DispKai"), QStringLiteral("0"));
    EXPECT_EQ(read("DispRitumen"), QStringLiteral("-1"));
    EXPECT_EQ(read("DispSunpou"), QStringLiteral("-1"));
    EXPECT_EQ(read("HeimenSyukusyaku"), QStringLiteral("200"));
    EXPECT_EQ(read("RitumenSyukusyaku"), QStringLiteral("100"));
    EXPECT_EQ(read("Youshiwaku"), QStringLiteral("-1"));
    EXPECT_EQ(read("YoushiGridDisp"), QStringLiteral("0"));
}

} // namespace

namespace {

TEST_F(PreviewTest, ElevationItemsTakeTheirSizeFromTheModelAndLeaveTheRendererAsItWas)
{
    TDModule::SetModelBounds(0, 0, 0, 7280, 6000, 5460);
    platform::PictureBox view;
    view.QWidget::resize(200, 100);
    // The renderer gets a known target and perspective before the window opens, giving the
    // comparison at the end something the elevations could disturb.
    TDModule::SetViewTarget(&view);
    TDModule::SetPerspectiveMode(-1);
    TDViewSettings before;
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(before, target);

    PreviewVozurForm& f = open(1);
    click(f, "kS");
    // South at north 0: 7280 + 200 mm wide, 6000 + 100 mm high, at 1:100.
    EXPECT_EQ(f.ViewRect[0].x2 - f.ViewRect[0].x1, int32_t(std::lround(7480 * 0.567)));
    EXPECT_EQ(f.ViewRect[0].y2 - f.ViewRect[0].y1, int32_t(std::lround(6100 * 0.567)));
    click(f, "kE");
    EXPECT_EQ(f.ViewRect[3].x2 - f.ViewRect[3].x1, int32_t(std::lround(5660 * 0.567)));

    TDViewSettings after;
    TDModule::GetViewSettings(after, target);
    EXPECT_EQ(target, &view);
    EXPECT_EQ(after.Perspective, before.Perspective);
    EXPECT_EQ(after.ViewX2, before.ViewX2);
    EXPECT_EQ(after.ParallelScale, before.ParallelScale);
    // The view is a local, so the renderer has to let go of it before it is destroyed.
    TDModule::SetViewTarget(nullptr);
}

} // namespace

namespace {

TEST_F(PreviewTest, ElevationsOfAnEmptyModelAreNeitherLaidOutNorDrawn)
{
    TDModule::ResetModelBounds();
    PreviewVozurForm& f = open(1);
    // A rectangle no layout has produced: if any of the key clicks, the print or the remake laid
    // the elevation out, it would be overwritten.
    f.ViewRect[0] = {1000, 1000, 3000, 2000};
    click(f, "kS");
    click(f, "kN");
    int16_t a = 0, b = 0;
    f.PrintAll(a, b);
    EXPECT_EQ(f.ViewRect[0], (Rect{1000, 1000, 3000, 2000})) << "kept as it was";
    EXPECT_EQ(f.ViewCached, 0);
    f.RemakeRitumenRect();
    EXPECT_EQ(f.ViewRect[0], (Rect{1000, 1000, 3000, 2000}));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

} // namespace

TEST_F(PreviewTest, TheAreaTableAndThePlansGoInsideThePaperApartInEveryOrderTheyAreShown)
{
    const std::vector<const char*> keys{"k1F", "k2F", "kMenseki"};
    // next_permutation visits all six orders only when it starts from the sorted one.
    std::vector<int> order{0, 1, 2};
    do {
        std::string named;
        for (const int k : order)
            named += std::string(keys[std::size_t(k)]) + " ";
        SCOPED_TRACE(named);
        PreviewVozurForm& f = open();
        for (const int k : order)
            click(f, keys[std::size_t(k)]);
        ASSERT_EQ(f.KaiShow, 3);
        ASSERT_EQ(f.MensekiShow, 1);
        // 5 mm in from the printable area's edges, clear of each other.
        const QRect room = QRect(QPoint(0, 0), QPoint(int(f.PrintWidth), int(f.PrintHeight))).adjusted(283, 283, -283, -283);
        const auto box = [](const Rect& r) { return QRect(QPoint(r.x1, r.y1), QPoint(r.x2, r.y2)); };
        const std::vector<QRect> items{box(f.KaiRect[0]), box(f.KaiRect[1]), box(f.MensekiRect)};
        // An empty rectangle would pass the containment and overlap checks too easily, so the
        // table must first have a real width.
        EXPECT_GT(items[2].width(), 500) << "the table has its size";
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(keys[i]);
            EXPECT_TRUE(room.contains(items[i]));
            for (size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i].intersects(items[j])) << "over " << keys[j];
        }
        EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << "the page had room";
        PreviewVozurForm::unload();
        // No event loop runs between the rounds, so deferred deletions are carried out by hand
        // before the next window opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(PreviewTest, AViewThatFindsNoRoomOnThePaperIsLaidOverTheOthersAndTheUserIsTold)
{
    // Storey 1: 7 x 7 rooms of 1820 mm, 127 x 127 mm of paper at 1/100, and
    // its dimension chains round it: storey 2 beside or under it does not
    // fit on A4 portrait.
    SampleHouse::Build(7, 7, 2);
    PreviewVozurForm& f = open();
    click(f, "k1F");
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << "the first one fits";
    click(f, "k2F");
    EXPECT_EQ(f.KaiShow, 3);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("用紙に空きがないため、他の図と重ねて配置しました。")});
    // Redrawn, it says nothing more.
    click(f, "kZoomDown");
    // The count runs on from the earlier clicks, so it stays at 1 when the redraw adds no message.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
}
