// The sheet window in its styles: books, pages, scales, the view, keys and
// the toolbars, driven through the real window offscreen.
#include <QTimer>

#include "elements/fittings/sumbnail_control.h"
#include "platform/ui/threed.h"
#include "support/menu_input.h"
#include "sheet_window_fixture.h"

using namespace CADModule;

namespace {

// The pixel's colour, or a colour near it within `radius` pixels.
bool colourNear(const QImage& img, QPointF at, QRgb want, int radius = 1)
{
    // Radius 0 looks at the single pixel that toPoint() rounds to. Radius 1 looks at 3 by 3
    // pixels, for thin lines that may round into a neighbouring pixel.
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            // The rect test must come first: pixel() may not be asked for a point outside the
            // image. The mask drops the alpha byte, so 0xFF323232 and 0x00323232 count as the same
            // colour.
            if (img.rect().contains(p) && (img.pixel(p) & 0xFFFFFF) == (want & 0xFFFFFF))
                return true;
        }
    // A point that lies wholly off the image also ends here, so a badly placed probe fails its
    // expectation instead of reading outside the picture.
    return false;
}

} // namespace

TEST_F(SheetWindowTest, Style0OnAnEmptyDrawingMakesThePlanBookAtOneHundred)
{
    // Taken before the window opens, because opening is what has to move it. The check below asks
    // for a different value, not for a particular one.
    const int32_t stamp = gChangeStamp[37];
    CADForm& f = open(0);
    const int16_t book = FindBook(QStringLiteral("平面図"));
    // An assert, since a book not found gives a negative number and the lines below use it as an
    // index into gCadBook.
    ASSERT_GE(book, 0);
    EXPECT_EQ(f.CurBook, book);
    EXPECT_EQ(gCadBook[book].PageCount, 1);
    EXPECT_EQ(gCadBook[book].Pages[0].PartName, QStringLiteral("平面図:ページ1"));
    EXPECT_EQ(gCadBook[book].Style, 0);
    EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("平面図:ページ1")));
    // 0.01 is the 1/100 that the scale list shows below: the part holds the factor, the list its
    // text.
    EXPECT_FLOAT_EQ(gCadPart[f.WorkLayer].Scale, 0.01f);
    EXPECT_EQ(GetCurrentPart(), f.WorkLayer);
    EXPECT_EQ(f.Caption(), QStringLiteral("印刷プレビュー - ページ1"));
    EXPECT_EQ(f.Combo2->Text(), QStringLiteral("1/100"));
    EXPECT_EQ(f.Combo3->Text(), QStringLiteral("平面図"));
    EXPECT_NE(gChangeStamp[37], stamp);
    EXPECT_TRUE(f.SSSplitter1->hasPane(QStringLiteral("Pane D")));
    EXPECT_TRUE(f.SSPanel7->isVisible());
    EXPECT_FALSE(f.Toolbar3->Buttons(QStringLiteral("kPers")).Visible());
}

TEST_F(SheetWindowTest, TheFirstActivateFitsAndPaintsDeskPaperShadowGridAndFrame)
{
    // Must precede open(): the window fits and paints the sheet on its first activation, and the
    // positions probed below depend on these margins.
    platform::CurrentPrinter().setMarginsForTests(567);
    CADForm& f = open(0);
    // Both flags at 0 mean that the first activation is over and drawing is allowed. Without that
    // the picture holds nothing worth probing, so the test stops here.
    ASSERT_EQ(f.FirstActivate, 0);
    ASSERT_EQ(f.DrawLock, 0);
    // A deep copy, so that the probes all read the same picture even if the window paints again
    // meanwhile.
    const QImage img = f.Picture1->Image().copy();
    platform::PictureBox& pic = *f.Picture1;
    float l, t, r, b, w, h;
    // The sheet's origin is the corner of the printable area, not of the paper. The paper
    // therefore runs from -l to w - l across and from -t to h - t down; with l = 567 its left edge
    // is at x = -567.
    PrinterModule::GetPrintableArea(l, t, r, b);
    PrinterModule::GetPaperSize(w, h);
    ASSERT_NEAR(l, 567, 10);
    // The paper with its 5 % margin fills the picture one way.
    const double pw = pic.toPixel(w - l, 0).x() - pic.toPixel(-l, 0).x();
    const double ph = pic.toPixel(0, h - t).y() - pic.toPixel(0, -t).y();
    // One direction is enough, because the tighter one decides the zoom and the other has room to
    // spare. A paper 600 pixels wide would need a picture of 630, give or take less than 3.
    EXPECT_TRUE(std::abs(pw * 1.05 - img.width()) < 3 || std::abs(ph * 1.05 - img.height()) < 3)
        << pw << " x " << ph << " in " << img.width() << " x " << img.height();
    // The desk, paper and shadow probes use radius 0 because they fall inside flat areas; the
    // edge, frame and grid probes below allow one pixel either way.
    EXPECT_TRUE(colourNear(img, pic.toPixel(-l - 200, h / 2), qRgb(100, 100, 100), 0)) << "desk";
    EXPECT_TRUE(colourNear(img, pic.toPixel(-l / 2, h / 2), qRgb(255, 255, 255), 0)) << "paper outside the grid";
    EXPECT_TRUE(colourNear(img, pic.toPixel(w - l + 75, h / 2), qRgb(50, 50, 50), 0)) << "shadow";
    EXPECT_TRUE(colourNear(img, pic.toPixel(-l, h / 3), qRgb(0, 0, 0))) << "paper edge";
    EXPECT_TRUE(colourNear(img, pic.toPixel(0, h / 3), qRgb(200, 200, 200))) << "printable frame";
    // Adding 0.5 and cutting rounds to the nearest whole sheet unit: a pitch of 2.83 gives 283.5,
    // cut to 283.
    const double g5 = std::trunc(5 * f.GridPitch * 20 + 0.5);
    EXPECT_TRUE(colourNear(img, pic.toPixel((r - l) / 2 + 7, g5), qRgb(220, 220, 220))) << "5 mm grid";

    // Hidden and shown again: no second thumbnail list, no refit.
    f.ZoomRate = 3.0f;
    // The zoom of 3 was set by hand just before, so a second fit on showing the window again would
    // overwrite it and be noticed.
    f.hide();
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Sent by hand so that the check does not depend on the window system activating the window
    // again. sendEvent returns after the handler has run.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&f, &activate);
    EXPECT_FLOAT_EQ(f.ZoomRate, 3.0f);
    // Direct children only, so that nothing nested deeper in the pane is counted. A second list
    // made on the second activation would give 2.
    EXPECT_EQ(f.Picture4->findChildren<SumbnailControl*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

TEST_F(SheetWindowTest, NothingIsDrawnBeforeTheFirstActivate)
{
    CADForm& f = CADForm::instance();
    f.ChangeFormStyle(0);
    // Magenta serves as a marker: if the pixel read below still has it after AllDraw, the picture
    // was not painted over.
    f.Picture1->Image().fill(Qt::magenta);
    f.AllDraw();
    EXPECT_EQ(f.DrawLock, -1);
    EXPECT_EQ(f.Picture1->Image().pixel(5, 5), QColor(Qt::magenta).rgb());
}

TEST_F(SheetWindowTest, PageButtonsShowTheNeighbourPagesAndDiscardTheUndoSnapshot)
{
    // Made before the window opens, so that style 0 finds a book of this name with three pages
    // instead of starting one of its own.
    const int16_t book = makeBook(QStringLiteral("平面図"), 3);
    CADForm& f = open(0);
    // The rows must stay in page order: each pass ends by clicking on to the page that the next
    // row describes.
    const struct {
        int page;
        bool back, next;
        const char* backTip;
        const char* nextTip;
    } rows[] = {
        {1, false, true, "", "平面図:ページ2"},
        {2, true, true, "平面図:ページ1", "平面図:ページ3"},
        {3, true, false, "平面図:ページ2", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("平面図:ページ%1").arg(row.page)));
        EXPECT_EQ(main("kBack").Enabled(), row.back);
        EXPECT_EQ(main("kNext").Enabled(), row.next);
        EXPECT_EQ(main("kBack").ToolTipText(), QString::fromUtf8(row.backTip));
        EXPECT_EQ(main("kNext").ToolTipText(), QString::fromUtf8(row.nextTip));
        EXPECT_EQ(f.Caption(), QStringLiteral("印刷プレビュー - ページ%1").arg(row.page));
        SaveUndo();
        // Makes sure that a snapshot exists before the click; otherwise its absence afterwards
        // would prove nothing.
        ASSERT_TRUE(HasUndoPart());
        if (row.next) {
            click(main("kNext"));
            EXPECT_FALSE(HasUndoPart()) << "another page came with this page's snapshot";
        } else {
            // On the last page the button cannot be clicked at all.
            EXPECT_TRUE(userinput::whyNotClickable(main("kNext").widget()).endsWith(QStringLiteral(" is disabled")));
            EXPECT_TRUE(HasUndoPart()) << "the last page keeps its snapshot";
        }
    }
    // Walking through the book must not add pages to it, not even at its end.
    EXPECT_EQ(gCadBook[book].PageCount, 3);
}

// 次頁 and 前頁 clicked on the window walk a book of three pages forward and
// back: each click shows its neighbour page, its title and its drawing (page
// k holds one line from (1000k, 1000) to (1000k + 3000, 4000)).
TEST_F(SheetWindowTest, PageKeysClickedShowTheNextAndThePreviousPage)
{
    makeBook(QStringLiteral("平面図"), 3);
    CADForm& f = open(0);
    // Whether the middle of page k's line is drawn in black.
    auto inked = [&f](int k) {
        // Copied anew on each call, since every page change repaints the canvas.
        const QImage img = f.Picture1->Image().copy();
        // The point is the middle of the line: for page 2, from (2000, 1000) to (5000, 4000), it
        // is (3500, 2500). The middles of neighbouring pages lie 1000 units apart, which tells the
        // pages apart.
        return colourNear(img, f.Picture1->toPixel(1000 * k + 1500, 2500), qRgb(0, 0, 0), 2);
    };
    // Looks for all three lines, not just the expected one, so a page drawn over the remains of
    // the previous one fails too.
    auto expectShown = [&](int page) {
        EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("平面図:ページ%1").arg(page)));
        EXPECT_EQ(f.Caption(), QStringLiteral("印刷プレビュー - ページ%1").arg(page));
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(inked(k), k == page) << "the line of page " << k;
    };
    {
        SCOPED_TRACE("opened");
        expectShown(1);
    }
    // Each step starts from the page the step before it left, so the order matters: 1 to 2, 3, 2
    // and back to 1.
    const struct {
        const char* key;
        int page;   // shown after the click
    } steps[] = {{"kNext", 2}, {"kNext", 3}, {"kBack", 2}, {"kBack", 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.key) + " to page " + std::to_string(step.page));
        click(main(step.key));
        expectShown(step.page);
    }
}

TEST_F(SheetWindowTest, TheToolbarPageMenuListsThePagesOfTheBook)
{
    const int16_t book = makeBook(QStringLiteral("平面図"), 5);
    CADForm& f = open(0);
    // Right-clicks the bar and reads the page menu; then clicks the item
    // `choose` in it, or closes it.
    auto menuTitles = [&](const QString& choose = {}) {
        QStringList titles;
        // Queued before the right click, so that it runs while the menu is open. It fills `titles`
        // by reference and must therefore have run before the outer lambda returns.
        QTimer::singleShot(0, [&, choose] {
            platform::MenuItem& pop = f.mnu(QStringLiteral("mnuPopPageSel"));
            for (int i = 0; i < pop.ItemCount(); ++i)
                titles << pop.Item(i).Caption();
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Stays null both when no choice was asked for and when the name is not in the menu.
            // In either case the menu is closed below so that it does not stay open, and a missing
            // name is then reported.
            QAction* item = menu && !choose.isEmpty() ? userinput::actionNamed(menu, choose) : nullptr;
            if (item)
                EXPECT_EQ(userinput::click(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center()).toStdString(), "");
            else if (menu)
                menu->close();
            EXPECT_TRUE(choose.isEmpty() || item) << "no item " << choose.toStdString();
        });
        EXPECT_EQ(userinput::click(f.Toolbar1, Qt::RightButton, {}, QPoint(2, 2)).toStdString(), "");
        return titles;
    };
    EXPECT_EQ(menuTitles(), (QStringList{QStringLiteral("ページ1"), QStringLiteral("ページ2"), QStringLiteral("ページ3"),
                                        QStringLiteral("ページ4"), QStringLiteral("ページ5")}));
    // The page menu moves to a page and leaves no snapshot of the old one.
    SaveUndo();
    menuTitles(QStringLiteral("ページ4"));
    EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("平面図:ページ4")));
    EXPECT_FALSE(HasUndoPart());
    EXPECT_EQ(f.Caption(), QStringLiteral("印刷プレビュー - ページ4"));
    // Removed from the last index down, so that no removal shifts a page still to be removed.
    // Indices 4, 3 and 2 go, and 0 and 1 remain.
    CADSubModule::RemoveBookPageAt(book, 4);
    CADSubModule::RemoveBookPageAt(book, 3);
    CADSubModule::RemoveBookPageAt(book, 2);
    // Two titles, not the five read before: the menu has to follow the book each time it opens.
    // The page on show, at index 3, was among those removed.
    EXPECT_EQ(menuTitles().size(), 2);
}

TEST_F(SheetWindowTest, TheScaleListSetsThePageScale)
{
    CADForm& f = open(0);
    // Choosing by index runs the list's handler, as a user's choice would. The new scale, 1/200 =
    // 0.005, must reach both the window and the page's part.
    f.Combo2->setListIndex(3);   // "1/200"
    EXPECT_FLOAT_EQ(f.CurScale, 0.005f);
    EXPECT_FLOAT_EQ(gCadPart[f.WorkLayer].Scale, 0.005f);
}

TEST_F(SheetWindowTest, AStyleTakesTheLargestListedScaleNotAboveThePagesOwn)
{
    const struct {
        float scale;
        const char* shown;
        float after;
    } rows[] = {{1.0f / 120, "1/150", 1.0f / 150}, {0.01f, "1/100", 0.01f}, {0.001f, "", 0.001f}};
    // 1/120 is about 0.0083: 1/100 is above it, so the next one down, 1/150 or about 0.0067, is
    // taken and written to the page. 0.001 finds no listed scale, so the list stays empty and the
    // page keeps its own.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        const int16_t book = FindOrAddBook(QStringLiteral("敷地図"));
        const int16_t page = FindPart(gCadBook[book].Pages[0].PartName);
        // Set before ChangeFormStyle, which reads the page's scale to choose the entry.
        gCadPart[page].Scale = row.scale;
        CADForm& f = CADForm::instance();
        // Clears any earlier choice, so that the empty text expected in the last row means that
        // the style picked nothing.
        f.Combo2->setListIndex(-1);
        f.ChangeFormStyle(2);
        EXPECT_EQ(f.Combo2->Text(), QString::fromUtf8(row.shown));
        EXPECT_FLOAT_EQ(gCadPart[page].Scale, row.after);
        // The window goes before the document it shows is reset, in the same order as TearDown.
        // Each row then starts with a new book and a new window.
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetWindowTest, Style12IsTheA4PerformanceSheetWithTheFormTool)
{
    CADForm& f = open(12);
    const int16_t book = FindBook(QStringLiteral("性能シート"));
    ASSERT_GE(book, 0);
    EXPECT_EQ(gCadBook[book].Paper, QStringLiteral("0091"));
    EXPECT_EQ(gCadBook[book].Style, 12);
    // No tool was clicked: the style itself puts the window into this tool.
    EXPECT_EQ(f.ToolState, 27);
    EXPECT_FALSE(f.SSPanel5->isVisible());
    EXPECT_FALSE(f.mnu(QStringLiteral("mnuCADFile")).Visible());
    EXPECT_FALSE(f.mnu(QStringLiteral("mnuPage")).Visible());
    EXPECT_TRUE(f.Frame1->isVisible());
    EXPECT_EQ(f.Caption(), QStringLiteral("性能シート - ページ1"));
    // The printer keeps its own paper and orientation apart from the book's record, so both are
    // checked.
    EXPECT_EQ(platform::CurrentPrinter().PaperSize(), 9);
    EXPECT_EQ(platform::CurrentPrinter().Orientation(), 1);
}

TEST_F(SheetWindowTest, Style1MakesTheFixtureFigureAndItsCloseAsks)
{
    CADForm& f = open(1);
    const int16_t part = partNamed(QStringLiteral("備品図"));
    ASSERT_GE(part, 0);
    EXPECT_FLOAT_EQ(gCadPart[part].Scale, 0.05f);
    EXPECT_FLOAT_EQ(f.CurScale, 0.05f);
    // A figure is a part without a book, which is why printing and paging are disabled below.
    EXPECT_EQ(f.CurBook, -1);
    EXPECT_FALSE(main("kPrint").Enabled());
    EXPECT_FALSE(main("kNext").Enabled());
    EXPECT_EQ(f.Caption(), QStringLiteral("備品図編集"));

    // Yes, but the figure is not saved: the window stays.
    f.FigureSaved = 5;
    // The answer must be queued before the click, because the message box takes it while the click
    // is being handled.
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(main("kEnd"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.FigureSaved, 5);
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_EQ(ui->msgBoxPrompts().back(), QStringLiteral("保存しますか？\n\r\n保存しない場合は変更は無効になります。"));
    // No: closed, nothing saved.
    ui->pushMsgBoxAnswer(vb::vbNo);
    click(main("kEnd"));
    EXPECT_FALSE(f.isVisible());
    // It was 5 until now, so 0 shows that the No branch set it; after Yes it had stayed at 5.
    EXPECT_EQ(f.FigureSaved, 0);
}

TEST_F(SheetWindowTest, AnExistingFigureKeepsItsScaleAndStyle0ClosesWithoutAsking)
{
    // Made in advance with 0.01, where a new figure gets 0.05. An unchanged value shows that
    // opening does not overwrite the scale of a figure that already exists.
    const int16_t part = AllocPart(QStringLiteral("備品図"));
    gCadPart[part].Scale = 0.01f;
    CADForm& f = open(1);
    EXPECT_FLOAT_EQ(gCadPart[part].Scale, 0.01f);
    f.ChangeFormStyle(0);
    bool closed = false;
    // Queued before showModal, which does not return until the window closes; the click has to
    // come from inside its loop. `closed` is read right after the click, so it shows what the
    // click itself did.
    QTimer::singleShot(0, [&] {
        click(main("kEnd"));
        closed = !f.isVisible();
    });
    f.showModal();
    EXPECT_TRUE(closed);
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(SheetWindowTest, PageUpZoomsAboutTheCentreAndPageDownBack)
{
    CADForm& f = open(0);
    platform::PictureBox& pic = *f.Picture1;
    const float rate = f.ZoomRate;
    const double cx = pic.ScaleLeft() + pic.ScaleWidth() / 2, cy = pic.ScaleTop() + pic.ScaleHeight() / 2;
    key(Qt::Key_PageUp);
    key(Qt::Key_PageUp);
    // ZoomRate is sheet units per pixel, so zooming in makes it smaller: a rate of 14.4 goes to 12
    // and then to 10.
    EXPECT_FLOAT_EQ(f.ZoomRate, rate / 1.2f / 1.2f);
    // The centre stays within half a scroll step (15 sheet units a step).
    const double half = 7.5 + 0.5;
    EXPECT_NEAR(pic.ScaleLeft() + pic.ScaleWidth() / 2, cx, half);
    EXPECT_NEAR(pic.ScaleTop() + pic.ScaleHeight() / 2, cy, half);
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    // Compared with a tolerance, as dividing and multiplying floats by 1.2 need not return to
    // exactly the same value.
    EXPECT_NEAR(f.ZoomRate, rate, 1e-5);
}

TEST_F(SheetWindowTest, HomeFitsAnEmptyFigureToOneThousandSquare)
{
    CADForm& f = open(1);
    // A zoom far from the fitted one, so that Home has to change it.
    f.ZoomRate = 7;
    key(Qt::Key_Home);
    const double W = f.Picture1->Width(), H = f.Picture1->Height();
    // 1050 is the 1000 square plus 5 %. The larger ratio wins so that the square fits both ways: a
    // picture of 700 by 500 gives 1.5 and 2.1, hence 2.1. The floor of 0.2 would count only for a
    // picture over 5250 pixels both ways.
    EXPECT_NEAR(f.ZoomRate, std::max({1050 / W, 1050 / H, 0.2}), 1e-5);
    // 500 is the middle of the square; the 8 allows for half a scroll step, as in the test of the
    // page keys.
    EXPECT_NEAR(f.Picture1->ScaleLeft() + f.Picture1->ScaleWidth() / 2, 500, 8);
}

TEST_F(SheetWindowTest, KeyboardZoomStopsAtItsLimits)
{
    CADForm& f = open(0);
    f.ZoomRate = 0.02f;
    key(Qt::Key_PageUp);
    EXPECT_FLOAT_EQ(f.ZoomRate, 0.02f);
    f.ZoomRate = 0.021f;
    key(Qt::Key_PageUp);
    // The limit is tested before the step, not after it: 0.021 is still above 0.02, so the step is
    // taken and ends at 0.0175, below the limit.
    EXPECT_FLOAT_EQ(f.ZoomRate, 0.021f / 1.2f);
    f.ZoomRate = 10;
    f.Picture1->Image().fill(Qt::magenta);
    key(Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(f.ZoomRate, 10.0f);
    EXPECT_EQ(f.Picture1->Image().pixel(3, 3), QColor(Qt::magenta).rgb()) << "no redraw at the limit";
}

TEST_F(SheetWindowTest, SelectionKeysActOnlyInTheSelectTool)
{
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    auto selected = [] { return CountSelectedElements(); };
    click(tool("kLine"));
    EXPECT_EQ(f.ToolState, 23);
    key(Qt::Key_A);
    EXPECT_EQ(selected(), 0);
    click(tool("kSelect"));
    EXPECT_EQ(f.ToolState, 11);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), 1);
    click(tool("kBox"));
    // Selected through the document after the tool was changed, so that Delete has something to
    // remove and its doing nothing can be put down to the tool.
    SelectAllElements(GetCurrentPart());
    key(Qt::Key_Delete);
    EXPECT_EQ(GetPartElementCount(GetCurrentPart()), 1) << "Delete outside the select tool";
    click(tool("kSelect"));
    SelectAllElements(GetCurrentPart());
    key(Qt::Key_Delete);
    EXPECT_EQ(selected(), 0);
    // Delete has to save its snapshot before it removes the line, or the undo below would have
    // nothing to bring back.
    EXPECT_TRUE(HasUndoPart());
    EXPECT_TRUE(main("kUndo").Enabled());
    click(main("kUndo"));
    // Counting selected elements shows that the line returns still selected, so the snapshot keeps
    // the selection too.
    EXPECT_EQ(selected(), 1) << "undo brings the deleted line back";
}

TEST_F(SheetWindowTest, EscSetsTheAbortFlagOnceAndLTogglesTheOutline)
{
    CADForm& f = open(0);
    key(Qt::Key_Escape);
    EXPECT_EQ(f.AbortFlag, -1);
    EXPECT_EQ(f.WaitMsgPanel->Caption(), QStringLiteral("中止しています．．．"));
    // Emptied by hand, so that a second Esc writing the message again would be seen.
    f.WaitMsgPanel->setCaption(QString());
    key(Qt::Key_Escape);
    EXPECT_EQ(f.WaitMsgPanel->Caption(), QString()) << "the second Esc does nothing";
    key(Qt::Key_L);
    EXPECT_EQ(f.OutlineFrozen, 1);
    key(Qt::Key_L);
    EXPECT_EQ(f.OutlineFrozen, 0);
}

TEST_F(SheetWindowTest, AreaZoomOnThenOffRestoresTheCanvas)
{
    CADForm& f = open(0);
    click(tool("kLine"));
    // Set after the tool click and unlike what area zoom sets (13 and true), so the values found
    // at the end can come only from its restoring them.
    f.Picture1->setDrawMode(7);
    f.Picture1->setAutoRedraw(false);
    click(main("kAreaZoom"));
    // The 13 here is a tool code and the 13 below a draw mode; they are separate numbers that
    // happen to agree.
    EXPECT_EQ(f.ToolState, 13);
    EXPECT_EQ(f.Picture1->DrawMode(), 13);
    EXPECT_TRUE(f.Picture1->AutoRedraw());
    click(main("kAreaZoom"));
    EXPECT_EQ(f.ToolState, 23);
    EXPECT_EQ(f.Picture1->DrawMode(), 7);
    EXPECT_FALSE(f.Picture1->AutoRedraw());
}

TEST_F(SheetWindowTest, HiddenEditKeyByItsHandlerInThePreviewAndTheDebugSheetsFieldCodeAndPrintFormKeys)
{
    // Must precede open(), since the load makes the forms book in a debug run. SetUp puts the flag
    // back to 0 for the next test.
    gDebug = -1;
    CADForm& f = open(0);
    // The preview hides both keys: "kEdit" acts in style 12 only, which its
    // handler, called as a click would call it, shows here.
    EXPECT_FALSE(main("kEdit").Visible());
    EXPECT_FALSE(main("kObjID").Visible());
    const int16_t forms = FindBook(QStringLiteral("印刷フォーム"));   // made by the debug load
    ASSERT_GE(forms, 0);
    const int16_t pagesBefore = gCadBook[forms].PageCount;
    f.OnToolbar1ButtonClick(main("kEdit"));
    EXPECT_EQ(f.FormStyle, 0);
    // The performance sheet of a debug run shows both to the user.
    f.ChangeFormStyle(12);
    click(main("kObjID"));
    EXPECT_EQ(gCadIdDisplay, 3);
    click(main("kObjID"));
    EXPECT_EQ(gCadIdDisplay, 0);
    // Kept to show that the edit key goes on with this same part: it becomes a page of the forms
    // book, not a copy.
    const int16_t sheet = f.WorkLayer;
    click(main("kEdit"));
    EXPECT_EQ(f.FormStyle, 9);
    EXPECT_EQ(f.WorkLayer, sheet);
    EXPECT_TRUE(IsBookPage(forms, sheet));
    EXPECT_EQ(gCadBook[forms].PageCount, pagesBefore + 1);
    // Back to the sheet for a second edit. The part is already a page of the forms book, so the
    // count stays at one more than before, not two.
    f.ChangeFormStyle(12);
    click(main("kEdit"));
    EXPECT_EQ(gCadBook[forms].PageCount, pagesBefore + 1) << "the page is reused";
}

TEST_F(SheetWindowTest, ExactlyOneStripPaneAfterTwoStyles)
{
    CADForm& f = open(0);
    f.ChangeFormStyle(2);
    // Counted rather than asked with hasPane, which would not tell one pane from two of the same
    // name.
    EXPECT_EQ(f.SSSplitter1->paneNames().count(QStringLiteral("Pane D")), 1);
    EXPECT_TRUE(f.SSPanel9->isVisible());
    EXPECT_FALSE(f.SSPanel7->isVisible());
    // Changing the book by name also brings back the book's own style, here 0, so the strip pane
    // is swapped a second time.
    f.ChangeBook(QStringLiteral("平面図"));
    EXPECT_EQ(f.SSSplitter1->paneNames().count(QStringLiteral("Pane D")), 1);
    EXPECT_EQ(f.FormStyle, 0);
    EXPECT_EQ(f.Caption(), QStringLiteral("印刷プレビュー - ページ1"));
}

TEST_F(SheetWindowTest, TheBookListChangesTheBookInItsStyle)
{
    makeBook(QStringLiteral("敷地図"), 2, 2);
    CADForm& f = open(0);
    // Looked up by text, so the test does not depend on the order of the list. The assert keeps
    // -1, which would clear the choice, from being set.
    const int i = f.Combo3->findText(QStringLiteral("敷地図"));
    ASSERT_GE(i, 0);
    f.Combo3->setListIndex(i);
    EXPECT_EQ(f.FormStyle, 2);
    EXPECT_EQ(f.CurBook, FindBook(QStringLiteral("敷地図")));
    EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("敷地図:ページ1")));
    EXPECT_EQ(f.Caption(), QStringLiteral("敷地図 - ページ1"));
}

TEST_F(SheetWindowTest, TheLibraryButtonTogglesThePaneAndTheViewerButtonChangesNothing)
{
    makeBook(QStringLiteral("平面図"), 1);
    CADForm& f = open(0);
    click(tool("kBox"));
    SelectAllElements(GetCurrentPart());
    click(tool("kLib"));
    EXPECT_TRUE(f.Picture4->isVisible());
    EXPECT_EQ(f.ToolState, 14);
    EXPECT_EQ(CountSelectedElements(), 0) << "going down clears the selection";
    // Selected again so that the second click, which closes the pane, has a selection it could
    // lose.
    SelectAllElements(GetCurrentPart());
    click(tool("kLib"));
    EXPECT_FALSE(f.Picture4->isVisible());
    EXPECT_EQ(CountSelectedElements(), 1) << "coming up keeps it";
    // No viewer program in the data folder: nothing happens.
    click(tool("kDD"));
    // Same tool and same selection as before the click.
    EXPECT_EQ(f.ToolState, 14);
    EXPECT_EQ(CountSelectedElements(), 1);
}

TEST_F(SheetWindowTest, TheLayoutPlanHasNoCurrentBookAndOtherCodesOnlyTheCommonSteps)
{
    CADForm& f = open(3);
    const int16_t book = FindBook(QStringLiteral("配置図"));
    ASSERT_GE(book, 0);
    // The book exists and has a page on show, yet it is not the current one; code that uses
    // CurBook as an index has to allow for -1 here.
    EXPECT_EQ(f.CurBook, -1);
    EXPECT_EQ(gCadBook[book].Style, 3);
    EXPECT_EQ(f.Combo3->Text(), QStringLiteral("配置図"));
    EXPECT_EQ(f.WorkLayer, partNamed(QStringLiteral("配置図:ページ1")));
    EXPECT_TRUE(f.SSPanel8->isVisible());
    const QString caption = f.Caption();
    const int16_t work = f.WorkLayer;
    // The codes follow one another without a reset, so each must leave the caption and the page as
    // the layout plan set them.
    for (int16_t code : {11, 13, -1}) {
        SCOPED_TRACE(code);
        f.ChangeFormStyle(code);
        EXPECT_EQ(f.FormStyle, code);
        EXPECT_EQ(f.CurBook, -1);
        EXPECT_EQ(f.Caption(), caption);
        EXPECT_EQ(f.WorkLayer, work);
        // Style 12 hides this menu; these codes must leave it showing.
        EXPECT_TRUE(f.mnu(QStringLiteral("mnuCADFile")).Visible());
        EXPECT_TRUE(f.Picture1->isVisible()) << "the canvas stays in its pane";
    }
}
