// The preview as the user sees and prints it: the storey title clear of the
// dimension chains, the list pages' tabs, the title fonts under a Japanese
// locale, and scrolling the page.
#include <QStyle>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>

#include "preview_fixture.h"
#include "support/japanese_locale.h"
#include "support/outside_tool.h"
#include "support/wheel_input.h"

namespace {

// The page of the last print, as grey pixels at `dpi`.
QImage printedPage(const QString& pdf, const QString& png, int dpi)
{
    if (!outsidetool::runTool(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}))
        return {};
    return QImage(png + QStringLiteral(".png"));
}

// The box of the pixels that differ between two pictures of one size.
QRect difference(const QImage& a, const QImage& b)
{
    QRect box;
    if (a.size() != b.size())
        return box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

TEST_F(PreviewTest, APrintedStoreyTitleStandsBelowTheDimensionChains)
{
    PreviewVozurForm& f = open();
    click(f, "k1F");
    ASSERT_TRUE(gDispSunpou && gDispKai) << "dimension chains and storey titles are shown by default";
    const QString pdf = data.filePath(QStringLiteral("out.pdf"));
    auto print = [&](const char* name) {
        click(f, "kInsatu");
        return printedPage(pdf, data.filePath(QString::fromLatin1(name)), 100);
    };
    const QImage both = print("both");
    // The same page without the title, and then without the chains too: what
    // changes is the title, and then the chains.
    gDispKai = 0;
    const QImage chains = print("chains");
    gDispSunpou = 0;
    const QImage plan = print("plan");
    ASSERT_FALSE(both.isNull() || chains.isNull() || plan.isNull());
    const QRect title = difference(both, chains);
    const QRect dims = difference(chains, plan);
    ASSERT_FALSE(title.isEmpty()) << "no title printed";
    ASSERT_FALSE(dims.isEmpty()) << "no dimension chains printed";
    EXPECT_GT(title.top(), dims.bottom()) << "title rows " << title.top() << "-" << title.bottom()
                                          << ", chains down to row " << dims.bottom();
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0);
}

TEST_F(PreviewTest, TheListPagesTabsLieWholeInTheWindowAndTurnThePage)
{
    PreviewVozurForm& f = openFittingList(60);
    ASSERT_GE(f.TabStrip1->TabCount(), 3);
    QCoreApplication::processEvents();
    QTabBar* tabs = f.TabStrip1->tabBar();
    // Each tab whole: inside the strip that holds the tabs, the panel that
    // holds the strip, and the window.
    const auto whole = [](QWidget* inner, QRect r, QWidget* outer) {
        const QRect in(inner->mapTo(outer, r.topLeft()), r.size());
        return outer->rect().contains(in);
    };
    for (int i = 0; i < tabs->count(); ++i) {
        const QRect r = tabs->tabRect(i);
        if (!tabs->rect().intersects(r))
            continue;   // scrolled out of the strip, reached by its arrows
        EXPECT_TRUE(whole(tabs, r.intersected(tabs->rect()), f.TabStrip1)) << "tab " << i + 1 << " cut by its strip";
        EXPECT_TRUE(whole(tabs, r.intersected(tabs->rect()), f.SSPanel1)) << "tab " << i + 1 << " cut by the panel";
        EXPECT_TRUE(whole(tabs, r.intersected(tabs->rect()), &f)) << "tab " << i + 1 << " cut by the window";
    }
    EXPECT_TRUE(f.rect().contains(QRect(f.HScroll1->mapTo(&f, QPoint(0, 0)), f.HScroll1->size())));
    EXPECT_FALSE(f.TabStrip1->geometry().intersects(f.Picture1->geometry())) << "the tabs cover the page";
    // The second tab turns to the list's first page.
    EXPECT_EQ(userinput::click(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()).toStdString(), "");
    ASSERT_TRUE(f.TabStrip1->SelectedItem());
    EXPECT_EQ(f.TabStrip1->SelectedItem()->Index(), 2);
}

TEST_F(PreviewTest, UnderTheJapaneseLocaleTheTitleFontsStayTheWindowsFonts)
{
    if (japanese::ranInChild())
        return;
    PreviewVozurForm& f = open();
    QStringList shown;
    PreviewOptionForm& o = PreviewOptionForm::instance();
    QTimer::singleShot(0, &o, [&] {
        shown << o.Combo1->Text() << o.Combo3->Text() << o.Combo5->Text();
        EXPECT_USER_CLICK(&o.SSCommand1(0));
    });
    click(f, "kOption");
    const QString font = QStringLiteral("ＭＳ Ｐゴシック");
    EXPECT_EQ(shown, (QStringList{font, font, font}));
    EXPECT_EQ(f.Titles[0].FontName, font);
    EXPECT_EQ(f.Titles[3].FontName, font);
    EXPECT_EQ(f.Titles[7].FontName, font);
}

TEST_F(PreviewTest, AfterZoomingOutTheWheelOnTheVerticalBarScrollsThePageTheWayItTurns)
{
    PreviewVozurForm& f = open();
    click(f, "k1F");
    click(f, "kZoomDown");
    ASSERT_GT(f.VScroll1->Max(), 0) << "the zoomed-out page is still taller than the canvas";
    ASSERT_EQ(f.VScroll1->Value(), 0);
    const double top = f.Picture1->ScaleTop();
    // Towards the user: the page goes down, its lower part comes into view.
    EXPECT_EQ(userinput::wheel(f.VScroll1, -1).toStdString(), "");
    EXPECT_GT(f.VScroll1->Value(), 0);
    EXPECT_GT(f.Picture1->ScaleTop(), top);
    // And back.
    EXPECT_EQ(userinput::wheel(f.VScroll1, 1).toStdString(), "");
    EXPECT_EQ(f.VScroll1->Value(), 0);
    EXPECT_DOUBLE_EQ(f.Picture1->ScaleTop(), top);
}

namespace {

// The vertical bar's thumb as the window shows it, in the bar's pixels.
QRect thumbOf(platform::VScrollBar* bar)
{
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.subControls = QStyle::SC_None;
    o.activeSubControls = QStyle::SC_None;
    o.orientation = bar->orientation();
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = bar->sliderPosition();
    o.sliderValue = bar->value();
    o.singleStep = bar->singleStep();
    o.pageStep = bar->pageStep();
    o.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SC_ScrollBarSlider, bar);
}

// The thumb as the user sees it: drawn darker than the groove round it.
// Mean grey of the thumb's middle against the groove's part farthest from it.
void expectTheThumbStandsOut(QScrollBar* bar, const QRect& thumb)
{
    const QImage shot = bar->grab().toImage();
    const auto meanGrey = [&shot](const QRect& r) {
        double sum = 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.rect().contains(x, y)) {
                    sum += qGray(shot.pixel(x, y));
                    ++n;
                }
        return n ? sum / n : -1.0;
    };
    const int arrow = bar->width();   // the arrow buttons are square
    const int x0 = bar->width() / 2 - 2, x1 = bar->width() / 2 + 2;
    const QRect inThumb(QPoint(x0, thumb.top() + 4), QPoint(x1, thumb.bottom() - 4));
    const bool thumbAtTop = thumb.center().y() < bar->height() / 2;
    const QRect inGroove = thumbAtTop ? QRect(QPoint(x0, thumb.bottom() + 4), QPoint(x1, bar->height() - arrow - 4))
                                      : QRect(QPoint(x0, arrow + 4), QPoint(x1, thumb.top() - 4));
    ASSERT_GT(inGroove.height(), 4);
    EXPECT_LT(meanGrey(inThumb) + 20, meanGrey(inGroove)) << "the thumb is drawn darker than its groove";
}

} // namespace

TEST_F(PreviewTest, AfterZoomingOutThreeTimesTheVerticalThumbStandsWhereThePageIsShownAndDragsThatWay)
{
    PreviewVozurForm& f = open();
    f.resize(1000, 520);   // a window lower than the zoomed-out page
    QCoreApplication::processEvents();
    click(f, "k1F");
    for (int i = 0; i < 3; ++i)
        click(f, "kZoomDown");
    platform::VScrollBar* bar = f.VScroll1;
    ASSERT_GT(bar->Max(), 0) << "the zoomed-out page is still taller than the canvas";
    const QRect groove = bar->rect();
    // The page's top shown, the thumb at the bar's top.
    EXPECT_LE(f.Picture1->ScaleTop(), 0.0) << "the page's top edge is in view";
    QRect thumb = thumbOf(bar);
    EXPECT_LT(thumb.center().y(), groove.center().y()) << "thumb " << thumb.top() << "-" << thumb.bottom();
    expectTheThumbStandsOut(bar, thumb);
    // Dragged to the bar's bottom: the page's bottom comes into view.
    const QPoint from = thumb.center(), to(from.x(), groove.bottom() - 2);
    EXPECT_EQ(userinput::move(bar, from).toStdString(), "");
    EXPECT_EQ(userinput::press(bar, Qt::LeftButton, {}, from).toStdString(), "");
    EXPECT_EQ(userinput::move(bar, (from + to) / 2).toStdString(), "");
    EXPECT_EQ(userinput::move(bar, to).toStdString(), "");
    EXPECT_EQ(userinput::release(bar, Qt::LeftButton, {}, to).toStdString(), "");
    EXPECT_EQ(bar->Value(), bar->Max());
    const double bottomShown = f.Picture1->ScaleTop() + f.Picture1->ScaleHeight();
    // Within a screen pixel of the page's bottom edge.
    EXPECT_GE(bottomShown, f.PrintHeight - platform::screenTwipsPerPixelY() * f.Bairitu);
    thumb = thumbOf(bar);
    EXPECT_GT(thumb.center().y(), groove.center().y()) << "thumb " << thumb.top() << "-" << thumb.bottom();
    expectTheThumbStandsOut(bar, thumb);
    // And back up to the top.
    const QPoint back(from.x(), groove.top() + 2);
    EXPECT_EQ(userinput::press(bar, Qt::LeftButton, {}, thumb.center()).toStdString(), "");
    EXPECT_EQ(userinput::move(bar, back).toStdString(), "");
    EXPECT_EQ(userinput::release(bar, Qt::LeftButton, {}, back).toStdString(), "");
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_LE(f.Picture1->ScaleTop(), 0.0);
}
