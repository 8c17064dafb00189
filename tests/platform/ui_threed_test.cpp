// Threed controls: panel progress fill, ribbon groups, tab control, splitter.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTabBar>

#include <gtest/gtest.h>

#include <QSplitter>

#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

using namespace platform;

// The two extreme cases catch a clamp that does arithmetic on its input before comparing, since
// INT_MIN and INT_MAX leave no room for it.
TEST(UiSSPanel, FloodPercentIsClamped)
{
    SSPanel p;
    struct Case { int in, out; };
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{37, 37}, Case{100, 100}, Case{150, 100}, Case{INT_MIN, 0}, Case{INT_MAX, 100}}) {
        p.setFloodPercent(c.in);
        EXPECT_EQ(p.FloodPercent(), c.out) << c.in;
    }
}

TEST(UiSSPanel, PaintsTheFillInItsDirection)
{
    SSPanel p;
    p.resize(200, 20);
    // The bevel and the percent text would paint over the sampled pixels, so both are off and a
    // pixel can hold just the fill or the back colour.
    p.setBevelOuter(ssNone);
    p.setFloodShowPct(false);
    p.setBackColor(QColor(255, 255, 255));
    p.setFloodColor(QColor(0, 0, 255));

    struct Case { int type, percent; QPoint filled, empty; };
    // Each row samples one point on either side of the expected edge. At 25 % from the right, 50
    // of the 200 columns are filled and the edge is at x = 150, so x = 190 is filled and x = 140
    // is not. Half of the 20 rows puts the vertical edge at y = 10, between 3 and 17.
    const Case cases[] = {
        {ssFloodLeftToRight, 50, {40, 10}, {160, 10}},
        {ssFloodLeftToRight, 25, {10, 10}, {60, 10}},
        {ssFloodRightToLeft, 25, {190, 10}, {140, 10}},
        {ssFloodTopToBottom, 50, {100, 3}, {100, 17}},
        {ssFloodBottomToTop, 50, {100, 17}, {100, 3}},
    };
    for (const Case& c : cases) {
        p.setFloodType(c.type);
        p.setFloodPercent(c.percent);
        const QImage img = p.grab().toImage();
        EXPECT_EQ(img.pixelColor(c.filled), QColor(0, 0, 255)) << c.type << " " << c.percent;
        EXPECT_EQ(img.pixelColor(c.empty), QColor(255, 255, 255)) << c.type << " " << c.percent;
    }

    // 0 % leaves everything empty, 100 % fills everything.
    p.setFloodType(ssFloodLeftToRight);
    p.setFloodPercent(0);
    QImage img = p.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 10), QColor(255, 255, 255));
    p.setFloodPercent(100);
    img = p.grab().toImage();
    // The outermost columns, 0 and 199, show that a full fill leaves no gap at either end.
    EXPECT_EQ(img.pixelColor(0, 10), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(199, 10), QColor(0, 0, 255));

    // No flood type: a plain panel whatever the percentage.
    p.setFloodType(ssFloodNone);
    // The percentage is still 100 from the step above, so the missing fill can come from the type
    // alone.
    img = p.grab().toImage();
    EXPECT_EQ(img.pixelColor(100, 10), QColor(255, 255, 255));
}

TEST(UiSSPanel, PercentTextIsDrawnOverTheFill)
{
    SSPanel p;
    p.resize(200, 24);
    p.setBevelOuter(ssNone);
    p.setBackColor(QColor(255, 255, 255));
    p.setForeColor(QColor(0, 0, 0));
    p.setFloodType(ssFloodLeftToRight);
    p.setFloodPercent(50);
    // The text straddles the edge of the fill: dark pixels on the empty half
    // and background-coloured pixels on the filled half.
    const QImage img = p.grab().toImage();
    // The fill ends at x = 100, and the scan covers the 20 columns on either side, where centred
    // text falls. The thresholds leave room for smoothed glyph edges. The flood colour keeps its
    // default here, so the light count says something only while that default has red or green at
    // 150 or below.
    int dark = 0, light = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 80; x < 120; ++x) {
            const QColor c = img.pixelColor(x, y);
            if (x >= 100 && c.red() < 100 && c.green() < 100 && c.blue() < 100)
                ++dark;
            if (x < 100 && c.red() > 150 && c.green() > 150)
                ++light;
        }
    EXPECT_GT(dark, 0);
    EXPECT_GT(light, 0);
}

// A group is made of ribbons that share both a parent widget and a group number. Click receives -1
// when a ribbon goes down and 0 when it comes up.
TEST(UiSSRibbon, GroupActsAsRadioAndReportsEveryChange)
{
    // The parents are declared before the ribbons so that the ribbons are destroyed first. A
    // QWidget deletes the children it still has, which would be fatal for objects on the stack.
    QWidget panel, other;
    SSRibbon a(&panel), b(&panel), c(&panel), loose(&panel), elsewhere(&other);
    for (SSRibbon* r : {&a, &b, &c, &elsewhere})
        r->setGroupNumber(1);
    std::vector<std::pair<char, int>> log;
    a.Click = [&](int v) { log.push_back({'a', v}); };
    b.Click = [&](int v) { log.push_back({'b', v}); };
    c.Click = [&](int v) { log.push_back({'c', v}); };
    // This ribbon has no Click handler, so setting its value must also work with an empty one.
    elsewhere.setValue(true);

    a.click();
    EXPECT_TRUE(a.Value());
    b.click();
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(elsewhere.Value()) << "another container is another group";
    using L = std::vector<std::pair<char, int>>;
    // Order matters: pressing b first releases a, which reports 0, and then b reports -1. A
    // handler for the new ribbon therefore finds the old one already up.
    EXPECT_EQ(log, (L{{'a', -1}, {'a', 0}, {'b', -1}}));

    // The pressed ribbon of a group stays down when clicked again.
    log.clear();
    b.click();
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(log.empty());

    // From code the same rules apply.
    c.setValue(true);
    EXPECT_FALSE(b.Value());
    EXPECT_EQ(log, (L{{'b', 0}, {'c', -1}}));

    // With all-up allowed, the pressed one can be released.
    c.setGroupAllowAllUp(true);
    c.click();
    EXPECT_FALSE(c.Value());

    // Group 0 is a plain toggle.
    loose.click();
    EXPECT_TRUE(loose.Value());
    loose.click();
    EXPECT_FALSE(loose.Value());
}

// A change of value raises Click whether it comes from the user or from code, and setting the
// present value raises nothing. The second half is what ends the mutual calls.
TEST(UiSSCheck, ValueFromCodeRaisesClickSoMirroredChecksSettle)
{
    // Two checks that mirror each other through their Click handlers, the
    // second disabled while it is being set, end in one consistent state.
    SSCheck check1, check2;
    int clicks1 = 0, clicks2 = 0;
    check1.Click = [&](int v) {
        ++clicks1;
        check2.setEnabled(false);
        check2.setValue(v != 0);
        check2.setEnabled(true);
    };
    check2.Click = [&](int v) {
        ++clicks2;
        // The enabled state tells a user's click from a mirrored update: check1's handler disables
        // check2 around setValue, so a Click raised in between does not go back to check1.
        if (check2.isEnabled())
            check1.setValue(v != 0);
    };
    // Trace: check2 turns on and its handler sets check1; check1's handler sets check2 to the
    // value it already has, which raises nothing. That makes one click on either side.
    check2.click();
    EXPECT_TRUE(check1.Value());
    EXPECT_TRUE(check2.Value());
    EXPECT_EQ(clicks1, 1);
    EXPECT_EQ(clicks2, 1);
    // Here check2 does change while disabled, so its Click runs but leaves check1 alone.
    check1.setValue(false);
    EXPECT_FALSE(check2.Value());
}

TEST(UiSSTab, SwitchingRaisesClickWithThePreviousTab)
{
    SSTab tab(nullptr, 3);
    std::vector<int> previous;
    tab.Click = [&](int prev) { previous.push_back(prev); };
    EXPECT_EQ(tab.Tab(), 0);
    tab.setTab(2);
    tab.setTab(2); // no change, no event
    // This goes past setTab, so Click has to follow the tab bar's own change of index as well.
    tab.tabBar()->setCurrentIndex(1); // as a user click does
    // The moves are 0 to 2, 2 to 2 and 2 to 1. The middle one is silent, which leaves the previous
    // tabs 0 and 2.
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    EXPECT_EQ(tab.Tab(), 1);

    // Three tabs give the indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(errorOf([&] { tab.setTab(3); }), 380);
    EXPECT_EQ(errorOf([&] { tab.setTab(-1); }), 380);
    EXPECT_EQ(errorOf([&] { tab.setTabCaption(7, QStringLiteral("x")); }), 380);

    tab.setTabCaption(0, QStringLiteral("設 計 概 要"));
    EXPECT_EQ(tab.TabCaption(0), QStringLiteral("設 計 概 要"));
    tab.setTabEnabled(2, false);
    EXPECT_FALSE(tab.TabEnabled(2));
    tab.setTabVisible(0, false);
    EXPECT_FALSE(tab.TabVisible(0));

    // Controls live on the pages.
    QLabel onPage(tab.page(1));
    EXPECT_EQ(onPage.parentWidget(), tab.page(1));
}

TEST(UiSSSplitter, NamedPanesSplitRemoveAndHoldControls)
{
    QWidget host;
    host.resize(400, 300);
    SSSplitter s(&host);
    s.resize(400, 300);
    s.AddPane(QStringLiteral("Pane A"));
    s.AddPane(QStringLiteral("Pane C"), QStringLiteral("Pane A"), ssPaneRight);
    s.AddPane(QStringLiteral("Pane D"), QStringLiteral("Pane C"), ssPaneBottom);
    EXPECT_EQ(s.paneNames(), (QStringList{"Pane A", "Pane C", "Pane D"}));
    // Pane names are compared without regard to case, so "pane a" collides with "Pane A". A taken
    // name and an unknown one raise different errors.
    EXPECT_EQ(errorOf([&] { s.AddPane(QStringLiteral("pane a")); }), 35602);
    EXPECT_EQ(errorOf([&] { s.AddPane(QStringLiteral("X"), QStringLiteral("nowhere")); }), 35601);
    EXPECT_EQ(errorOf([&] { (void)s.PaneWidth(QStringLiteral("nowhere")); }), 35601);

    auto* canvas = new QLabel(QStringLiteral("canvas"), &host);
    s.setPaneControl(QStringLiteral("Pane C"), canvas);
    EXPECT_EQ(s.PaneControl(QStringLiteral("pane c")), canvas);
    // Moving a control to another pane takes it out of the first.
    s.setPaneControl(QStringLiteral("Pane D"), canvas);
    EXPECT_EQ(s.PaneControl(QStringLiteral("Pane C")), nullptr);
    EXPECT_EQ(s.PaneControl(QStringLiteral("Pane D")), canvas);

    // Pane sizes are settled by the layout, so the window is shown and its events are processed
    // before anything is measured.
    host.show();
    QApplication::processEvents();
    // Pane sizes are given in units of 15 to the pixel, so 1500 is 100 pixels. Position is the
    // place of the first divider and so equals the width of the left pane.
    s.setPaneWidth(QStringLiteral("Pane A"), 1500);
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane A")), 1500);
    EXPECT_EQ(s.Position(), 1500);
    s.setPosition(3000);
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane A")), 3000);
    s.setPosition(1000000); // beyond the splitter: the other pane keeps its minimum
    EXPECT_LE(s.PaneWidth(QStringLiteral("Pane A")), 400 * 15);

    // QPointer becomes null when its object is deleted, so it must be taken before the pane goes.
    // The ASSERT below then stops the test before a dead canvas is touched.
    QPointer<QLabel> keep(canvas);
    s.RemovePane(QStringLiteral("Pane D"));
    EXPECT_FALSE(s.hasPane(QStringLiteral("Pane D")));
    ASSERT_FALSE(keep.isNull()) << "the control outlives its pane";
    EXPECT_TRUE(canvas->isHidden());
    // Removing a pane frees its name for a new one.
    s.AddPane(QStringLiteral("Pane D"), QStringLiteral("Pane C"), ssPaneRight);
    EXPECT_TRUE(s.hasPane(QStringLiteral("Pane D")));
}

TEST(UiSSSplitter, ALockKeepsTheSizeCodeGaveBeforeTheSplitterLaidItOut)
{
    // As a window sets up its strip while it is still hidden: size, then lock.
    QWidget host;
    SSSplitter s(&host);
    s.AddPane(QStringLiteral("Pane A"));
    s.AddPane(QStringLiteral("Pane C"), QStringLiteral("Pane A"), ssPaneRight);
    s.AddPane(QStringLiteral("Pane D"), QStringLiteral("Pane C"), ssPaneTop);
    // 765 and 435 are 51 and 29 whole pixels, so they come back exactly, without a rounding loss.
    s.setPaneWidth(QStringLiteral("Pane A"), 765);
    s.setLockWidth(QStringLiteral("Pane A"), true);
    s.setPaneHeight(QStringLiteral("Pane D"), 435);
    s.setLockHeight(QStringLiteral("Pane D"), true);
    host.resize(800, 600);
    // The splitter is in no layout of the host, so it is resized by hand along with it.
    s.resize(800, 600);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane A")), 765);
    EXPECT_EQ(s.PaneHeight(QStringLiteral("Pane D")), 435);
    // A lock without a size from code keeps the pane's present size.
    s.setLockHeight(QStringLiteral("Pane D"), false);
    // Pane A is still locked, and now Pane C is too, so the 100 pixels added below must not go to
    // Pane C.
    s.setLockWidth(QStringLiteral("Pane C"), true);
    EXPECT_EQ(s.LockWidth(QStringLiteral("Pane C")), true);
    const int c = s.PaneWidth(QStringLiteral("Pane C"));
    host.resize(900, 600);
    s.resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(s.PaneWidth(QStringLiteral("Pane C")), c);
}

TEST(UiSSSplitter, BarWidthIsTheDividersWidth)
{
    QWidget host;
    host.resize(400, 300);
    SSSplitter s(&host);
    s.resize(400, 300);
    // Read before there is any pane; the sum at the end relies on this value still holding once
    // the dividers exist.
    const int bar = s.SplitterBarWidth();
    EXPECT_GT(bar, 0) << "the style's divider before the first pane";
    s.AddPane(QStringLiteral("A"));
    s.AddPane(QStringLiteral("B"), QStringLiteral("A"), ssPaneRight);
    s.AddPane(QStringLiteral("C"), QStringLiteral("B"), ssPaneRight);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(s.SplitterBarWidth(), s.findChild<QSplitter*>()->handleWidth());
    const int panes = s.PaneWidth(QStringLiteral("A")) + s.PaneWidth(QStringLiteral("B")) + s.PaneWidth(QStringLiteral("C"));
    // Pane widths are in fifteenths of a pixel while the bar and the splitter are in pixels, hence
    // the division. Three panes side by side have two dividers between them.
    EXPECT_EQ(panes / 15 + 2 * bar, s.width());
}

TEST(UiSSPanel, BannerAnimationShowsOneFrameAtATime)
{
    // A strip of three frames: red, green, blue, each 10 x 8.
    QPixmap strip(30, 8);
    {
        // The inner block ends the painter before the pixmap is handed to the panel.
        QPainter g(&strip);
        g.fillRect(0, 0, 10, 8, Qt::red);
        g.fillRect(10, 0, 10, 8, Qt::green);
        g.fillRect(20, 0, 10, 8, Qt::blue);
    }
    SSPanel p;
    p.resize(40, 12);
    p.setBevelOuter(ssNone);
    p.setPicture(strip);
    p.setAnimationFrames(3);
    p.setAnimationDelay(5);
    EXPECT_EQ(p.grab().toImage().pixelColor(5, 4), QColor(Qt::red));
    // x = 15 would be green if the whole strip were drawn. x = 35 lies beyond the 30 pixel strip,
    // so equal colours mean that both show the bare panel.
    EXPECT_EQ(p.grab().toImage().pixelColor(15, 4), p.grab().toImage().pixelColor(35, 4)) << "one frame only";

    p.setAnimationEnabled(true);
    QElapsedTimer clock;
    clock.start();
    // The time limit turns an animation that never reaches the last frame into a failed check
    // instead of a hang. No events are processed between leaving the loop and the grab, so the
    // frame cannot move on.
    while (p.currentFrame() != 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(p.grab().toImage().pixelColor(5, 4), QColor(Qt::blue));
    p.setAnimationEnabled(false);
    const int stopped = p.currentFrame();
    // A running event loop gives a timer that was left active the chance to fire, which a plain
    // sleep would not.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(p.currentFrame(), stopped);
}
