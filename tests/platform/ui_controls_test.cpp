// Standard controls and control arrays.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/ui/comctl.h"
#include "platform/ui/control_array.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/threed.h"
#include "platform/vb/error.h"
#include "support/face_names.h"
#include "support/test_helpers.h"

using namespace platform;

// Exercises Visual Basic style controls built on Qt widgets, and arrays of such controls. A test
// assigns lambdas that count or log to handler members such as Click or Change, drives the control
// through its properties or synthetic Qt events, then compares the counts, the state read back and
// the error numbers caught by errorOf. Handlers for these direct calls run before the call
// returns, so counts can be read on the next line; timer ticks and deferred deletes need the event
// loop or an explicit flush first.
TEST(UiControlArray, LoadUnloadByIndexWithIndexedEvents)
{
    QWidget panel;
    ControlArray<SSRibbon> KaisuBtn;
    std::vector<std::pair<int, int>> clicks;
    // The hook is registered before any element exists, yet it wires elements passed to add as
    // well as those made by Load. Each handler captures its own index by value, which is how a
    // click can be told apart by element.
    KaisuBtn.onEach([&](int i, SSRibbon& b) { b.Click = [&clicks, i](int v) { clicks.push_back({i, v}); }; });
    SSRibbon* first = new SSRibbon(&panel, QStringLiteral("1F"));
    first->setGeometry(3, 4, 20, 18);
    KaisuBtn.add(0, first);
    EXPECT_EQ(KaisuBtn.ubound(), 0);

    SSRibbon& second = KaisuBtn.Load(1);
    EXPECT_EQ(second.Index(), 1);
    EXPECT_EQ(second.parentWidget(), &panel);
    EXPECT_EQ(second.geometry(), first->geometry());
    EXPECT_TRUE(second.isHidden()) << "a loaded element starts hidden";
    // Indices may have gaps: after 0, 1 and 5 the upper bound is 5 while the count is 3.
    KaisuBtn.Load(5);
    EXPECT_EQ(KaisuBtn.ubound(), 5);
    EXPECT_EQ(KaisuBtn.Count(), 3);

    KaisuBtn(5).click();
    KaisuBtn(0).click();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{5, -1}, {0, -1}}));

    EXPECT_EQ(errorOf([&] { KaisuBtn.Load(1); }), ErrControlArrayElementExists);
    // Calling the array with an index in a gap raises an error; find is the lookup that answers
    // null instead.
    EXPECT_EQ(errorOf([&] { KaisuBtn(3); }), ErrControlArrayElementMissing);
    EXPECT_EQ(KaisuBtn.find(3), nullptr);

    // Unloading from the top down, as the windows do.
    QPointer<SSRibbon> gone(&KaisuBtn(5));
    // The bound is read once, before the first Unload lowers it, and exists() skips the gap at 4,
    // 3 and 2. Element 0 stays because the loop stops at 1.
    for (int i = KaisuBtn.ubound(); i >= 1; --i)
        if (KaisuBtn.exists(i))
            KaisuBtn.Unload(i);
    EXPECT_EQ(KaisuBtn.ubound(), 0);
    EXPECT_EQ(errorOf([&] { KaisuBtn.Unload(5); }), ErrControlArrayElementMissing);
    // Unload takes the element out of the array at once but leaves the widget to a deferred
    // delete. No event loop runs here, so the posted event has to be delivered by hand before the
    // QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The index is free again.
    EXPECT_EQ(KaisuBtn.Load(5).Index(), 5);
}

TEST(UiControlArray, ElementsDestroyedWithTheirContainerDropOut)
{
    ControlArray<Label> labels;
    // On the heap so that the test can delete it early; Qt then deletes the labels as its
    // children, without any Unload call.
    auto* panel = new QWidget;
    labels.add(0, new Label(panel));
    labels.Load(1);
    delete panel;
    EXPECT_EQ(labels.Count(), 0);
    EXPECT_FALSE(labels.exists(1));
    // With element 0 gone there is nothing to model a new element on, so Load reports a missing
    // element.
    EXPECT_EQ(errorOf([&] { labels.Load(2); }), ErrControlArrayElementMissing);
}

TEST(UiCheckBox, ValueChangesRaiseClickAndUserClickCycles)
{
    CheckBox c;
    int clicks = 0;
    c.Click = [&] { ++clicks; };
    c.setValue(vbChecked);
    // Assigning the value it already has raises no Click, so the count stays at 1.
    c.setValue(vbChecked);
    EXPECT_EQ(clicks, 1);
    c.setValue(vbGrayed);
    EXPECT_EQ(c.Value(), vbGrayed);
    c.click(); // grayed -> checked
    EXPECT_EQ(c.Value(), vbChecked);
    c.click(); // checked -> clear, never back to grayed
    EXPECT_EQ(c.Value(), vbUnchecked);
    // One click each for checked, grayed, checked again and clear; the repeated assignment adds
    // none.
    EXPECT_EQ(clicks, 4);
    // The values run from 0 to 2 (grayed), so 3 is refused with error 380, invalid property value.
    EXPECT_EQ(errorOf([&] { c.setValue(3); }), 380);
}

TEST(UiOptionButton, OptionsOfOneContainerExcludeEachOther)
{
    // The frames are declared before the buttons so that they are destroyed after them. A parent
    // that went first would try to delete children living on the stack.
    QWidget frame, otherFrame;
    OptionButton a(&frame, QStringLiteral("画面")), b(&frame), c(&otherFrame);
    int clicksA = 0, clicksB = 0;
    a.Click = [&] { ++clicksA; };
    b.Click = [&] { ++clicksB; };
    a.setValue(true);
    // This button has another parent, so selecting it leaves a alone, and the later click on b
    // leaves it selected.
    c.setValue(true);
    b.click();
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(c.Value());
    b.click(); // already selected: still a click, as the original
    // The single click comes from a.setValue(true); being deselected by b raises none.
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 2);
    // Code may clear the selected option, which leaves the group with nothing selected.
    b.setValue(false);
    EXPECT_FALSE(b.Value());
}

TEST(UiOptionButton, LeftDoubleClickRaisesDblClick)
{
    QWidget frame;
    OptionButton a(&frame, QStringLiteral("２X４工法"));
    a.resize(120, 20);
    int dbl = 0;
    a.DblClick = [&] { ++dbl; };
    QTest::mouseDClick(&a, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(dbl, 0);
    QTest::mouseDClick(&a, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(dbl, 1);
}

TEST(UiTextBox, SelectionAndMaxLength)
{
    // The single-line and multi-line boxes wrap different Qt editors, so the same steps run on
    // both; the streamed flag tells which one failed.
    for (bool multi : {false, true}) {
        TextBox t(nullptr, multi);
        t.setText(QStringLiteral("移動量 910 mm"));
        // Positions count characters from 0: three kanji and a space fill 0 to 3, so the digits
        // 910 start at 4.
        t.setSelStart(4);
        t.setSelLength(3);
        EXPECT_EQ(t.SelText(), QStringLiteral("910")) << multi;
        t.setSelText(QStringLiteral("1820"));
        EXPECT_EQ(t.Text(), QStringLiteral("移動量 1820 mm")) << multi;
        // Out-of-range selections are clamped, never an error.
        t.setSelStart(1000);
        EXPECT_EQ(t.SelStart(), t.Text().size()) << multi;
        // The caret is already at the end of the text, so no characters are left to select and the
        // length becomes 0.
        t.setSelLength(50);
        EXPECT_EQ(t.SelLength(), 0) << multi;
        // Setting the limit cuts text already in the box, and later assignments are cut to the
        // same length.
        t.setMaxLength(3);
        EXPECT_EQ(t.Text(), QStringLiteral("移動量")) << multi;
        t.setText(QStringLiteral("12345"));
        EXPECT_EQ(t.Text(), QStringLiteral("123")) << multi;
    }
}

TEST(UiTextBox, LockedRefusesTyping)
{
    TextBox t;
    t.setText(QStringLiteral("0.00"));
    t.setLocked(true);
    QKeyEvent k(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    // The key goes to the inner line edit, since that is the widget that receives typing, not the
    // TextBox around it.
    QCoreApplication::sendEvent(t.lineEdit(), &k);
    EXPECT_EQ(t.Text(), QStringLiteral("0.00"));
}

TEST(UiComboBox, ListOperationsAndErrors)
{
    ComboBox c(nullptr, vbComboDropdownList);
    int clicks = 0;
    c.Click = [&] { ++clicks; };
    c.AddItem(QStringLiteral("910"));
    c.AddItem(QStringLiteral("1000"));
    c.setItemData(c.NewIndex(), 1000);
    // Inserting at 0 moves the others down, giving 455, 910, 1000. The item data travels with its
    // row, so the 1000 set at index 1 is found at index 2.
    c.AddItem(QStringLiteral("455"), 0);
    EXPECT_EQ(c.ListCount(), 3);
    EXPECT_EQ(c.List(0), QStringLiteral("455"));
    EXPECT_EQ(c.ItemData(2), 1000);
    EXPECT_EQ(c.List(7), QString()) << "reading past the end gives empty text";
    EXPECT_EQ(clicks, 0) << "adding items is not a click";

    c.setListIndex(1);
    EXPECT_EQ(c.Text(), QStringLiteral("910"));
    // In a drop-down list, assigning text selects the matching row and raises Click like
    // setListIndex does; text that matches no row is error 383.
    c.setText(QStringLiteral("1000"));
    EXPECT_EQ(c.ListIndex(), 2);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(errorOf([&] { c.setText(QStringLiteral("1234")); }), 383);
    // Three rows make 3 the first invalid index. Selecting it is a bad value (380), while removing
    // it or reading its data is a bad array index (381).
    EXPECT_EQ(errorOf([&] { c.setListIndex(3); }), 380);
    EXPECT_EQ(errorOf([&] { c.RemoveItem(3); }), 381);
    EXPECT_EQ(errorOf([&] { c.ItemData(-1); }), 381);
    c.setListIndex(-1);
    EXPECT_EQ(c.ListIndex(), -1);
    c.Clear();
    EXPECT_EQ(c.ListCount(), 0);

    ComboBox sorted;
    sorted.setSorted(true);
    for (const char* s : {"b", "C", "a"})
        sorted.AddItem(QString::fromLatin1(s));
    // Sorting ignores case: by character code the capital C would come first. The last item added,
    // a, went to the top, hence NewIndex 0.
    EXPECT_EQ(sorted.List(0) + sorted.List(1) + sorted.List(2), QStringLiteral("abC"));
    EXPECT_EQ(sorted.NewIndex(), 0);
    sorted.setText(QStringLiteral("自由入力"));
    EXPECT_EQ(sorted.Text(), QStringLiteral("自由入力"));
}

TEST(UiListBox, SelectionAndItemData)
{
    ListBox l(nullptr, 2);
    for (int i = 0; i < 5; ++i) {
        l.AddItem(QStringLiteral("item%1").arg(i));
        l.setItemData(l.NewIndex(), i * 10);
    }
    l.setSelected(1, true);
    l.setSelected(3, true);
    EXPECT_EQ(l.SelCount(), 2);
    EXPECT_TRUE(l.Selected(3));
    EXPECT_EQ(l.ItemData(4), 40);
    l.RemoveItem(0);
    // Data moves up with its row: item1, carrying 10, is now first. Four rows remain, so index 4
    // is out of range.
    EXPECT_EQ(l.ItemData(0), 10);
    EXPECT_EQ(errorOf([&] { l.Selected(4); }), 381);
    int clicks = 0;
    l.Click = [&] { ++clicks; };
    l.setListIndex(2);
    EXPECT_EQ(l.Text(), QStringLiteral("item3"));
    l.setListIndex(-1);
    EXPECT_EQ(l.ListIndex(), -1);
    // Clearing the selection with -1 counts as a click too, not only choosing a row.
    EXPECT_EQ(clicks, 2);
}

TEST(UiScrollBar, InvertedRangeAndChecks)
{
    VScrollBar v;
    v.setMin(100);
    v.setMax(0);
    int changes = 0;
    // Attached after the range is set, so only the assignment of the value is counted.
    v.Change = [&] { ++changes; };
    v.setValue(30);
    EXPECT_EQ(v.Value(), 30);
    EXPECT_EQ(changes, 1);
    // With Min above Max the valid values still lie between the two, 0 to 100 here.
    EXPECT_EQ(errorOf([&] { v.setValue(101); }), 380);
    // A page step larger than the whole range is kept as given, not clamped.
    v.setLargeChange(200);
    EXPECT_EQ(v.LargeChange(), 200);
}

// The wheel moves the box the way it turns: towards the user it goes down
// (right), whichever end of the bar Min is at.
TEST(UiScrollBar, TheWheelMovesTheBoxTheWayItTurns)
{
    struct Case {
        Qt::Orientation orientation;
        int min, max;
        int afterTowardsUser;   // from 50, one notch towards the user: three small changes
    } cases[] = {
        {Qt::Vertical, 0, 100, 53},
        {Qt::Horizontal, 0, 100, 53},
        {Qt::Vertical, 100, 0, 47},   // Min at the bottom: down is less
        {Qt::Horizontal, 100, 0, 47},
    };
    for (const Case& c : cases) {
        ScrollBar bar(c.orientation);
        bar.setMin(c.min);
        bar.setMax(c.max);
        bar.setSmallChange(1);
        // Different from three small changes, so a wheel that paged would land on 60 or 40 and
        // fail.
        bar.setLargeChange(10);
        bar.setValue(50);
        // An angle delta of 120 is one notch in Qt, negative towards the user. It is a vertical
        // delta for the horizontal bars as well.
        QWheelEvent towardsUser(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                                Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&bar, &towardsUser);
        EXPECT_EQ(bar.Value(), c.afterTowardsUser) << c.orientation << " " << c.min << ".." << c.max;
    }
}

TEST(UiTimer, TicksWhileEnabledWithAnInterval)
{
    Timer t;
    int ticks = 0;
    t.TimerEvent = [&] { ++ticks; };
    EXPECT_EQ(errorOf([&] { t.setInterval(-1); }), 380);
    t.setEnabled(true); // interval 0: stays idle
    QEventLoop loop;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, 0);

    // The timer is already enabled, so giving it an interval is enough to start it.
    t.setInterval(5);
    QElapsedTimer clock;
    clock.start();
    // Ends at the second tick; the five-second limit makes a dead timer fail the check below
    // instead of hanging the run.
    while (ticks < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 2);
    t.setEnabled(false);
    // More than two ticks may have arrived by now, so the count is saved rather than assumed to be
    // 2.
    const int stopped = ticks;
    QTimer::singleShot(40, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, stopped);
}

TEST(UiEvents, MouseAndKeysGoToTheControlNotItsContainer)
{
    Form f;
    f.load();
    f.resize(300, 200);
    SSPanel panel(&f);
    panel.setGeometry(0, 0, 300, 200);
    Label label(&panel, QStringLiteral("縮尺"));
    label.setGeometry(10, 10, 100, 20);
    TextBox text(&panel);
    text.setGeometry(10, 50, 100, 24);
    f.show();
    // Qt reports a focus widget only in an active window, which the keyboard half of this test
    // depends on.
    QApplication::setActiveWindow(&f);

    int panelClicks = 0, panelDowns = 0, panelKeys = 0, labelClicks = 0, textKeys = 0;
    std::vector<float> labelDown;
    panel.Click = [&] { ++panelClicks; };
    panel.MouseDown = [&](int, int, float, float) { ++panelDowns; };
    panel.KeyDown = [&](int&, int) { ++panelKeys; };
    label.Click = [&] { ++labelClicks; };
    label.MouseDown = [&](int button, int, float x, float y) { labelDown = {float(button), x, y}; };
    text.KeyDown = [&](int&, int) { ++textKeys; };

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 6), label.mapToGlobal(QPointF(4, 6)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 6), label.mapToGlobal(QPointF(4, 6)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &press);
    QApplication::sendEvent(&label, &release);
    EXPECT_EQ(labelClicks, 1);
    // At 15 twips per pixel, the point (4, 6) arrives as 60 and 90.
    EXPECT_EQ(labelDown, (std::vector<float>{1, 60, 90})) << "button 1, x and y in twips";
    // Qt passes a mouse event that a widget ignores on to its parent, so zero here means the label
    // consumed both press and release.
    EXPECT_EQ(panelClicks, 0);
    EXPECT_EQ(panelDowns, 0);

    text.SetFocus();
    if (QApplication::focusWidget() != text.lineEdit())
        GTEST_SKIP() << "no keyboard focus on this platform";
    // F5 is of no use to a text box; it still is the text box's key only.
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(text.lineEdit(), &f5);
    EXPECT_EQ(textKeys, 1);
    EXPECT_EQ(panelKeys, 0);
}

TEST(UiFonts, WindowsFaceNamesShowWithTheirSubstitutes)
{
    Label l(nullptr, QStringLiteral("ﾃｷｽﾄ"));
    l.setFontName(QStringLiteral("ＭＳ Ｐゴシック"));
    l.setFontSize(9.75);
    l.setFontBold(true);
    EXPECT_EQ(l.FontName(), QStringLiteral("ＭＳ Ｐゴシック"));
    // QFontInfo describes the font really used for drawing, whereas FontName gives back the name
    // that was asked for.
    EXPECT_TRUE(facenames::isFace(QFontInfo(l.font()).family(), QStringLiteral("IPAPGothic")));
    EXPECT_TRUE(QFontInfo(l.font()).bold());
    l.setFontSize(-3); // ignored
    EXPECT_DOUBLE_EQ(l.FontSize(), 9.75);
}

TEST(UiLifetime, DestroyingAControlRaisesNoEvents)
{
    int events = 0;
    auto* combo = new ComboBox;
    combo->AddItem(QStringLiteral("a"));
    combo->AddItem(QStringLiteral("b"));
    combo->Click = [&] { ++events; };
    combo->setListIndex(1);
    auto* list = new ListBox;
    list->AddItem(QStringLiteral("a"));
    list->Click = [&] { ++events; };
    list->setListIndex(0);
    auto* text = new TextBox;
    text->Change = [&] { ++events; };
    text->LostFocus = [&] { ++events; };
    // One event from each list selection; this is the baseline that the three deletions must not
    // change.
    EXPECT_EQ(events, 2);
    delete combo;
    delete list;
    delete text;
    EXPECT_EQ(events, 2);
}

TEST(UiTextBox, MultiLineTextUsesCrLf)
{
    TextBox t(nullptr, true);
    t.setText(QStringLiteral("一行目\r\n二行目"));
    // CR LF counts as one line break; treating the two characters separately would give three
    // blocks.
    EXPECT_EQ(t.plainTextEdit()->document()->blockCount(), 2);
    EXPECT_EQ(t.Text(), QStringLiteral("一行目\r\n二行目"));
    t.setSelStart(0);
    t.setSelLength(100);
    EXPECT_EQ(t.SelText(), QStringLiteral("一行目\r\n二行目"));
    t.setSelText(QStringLiteral("a\r\nb"));
    EXPECT_EQ(t.Text(), QStringLiteral("a\r\nb"));
}

TEST(UiScrolling, ScrollWhileDraggingChangeAtTheEnd)
{
    HScrollBar h;
    Slider s;
    h.setMax(100);
    s.setMax(100);
    for (QAbstractSlider* w : {static_cast<QAbstractSlider*>(&h), static_cast<QAbstractSlider*>(&s)}) {
        QStringList log;
        std::function<void()> change = [&] { log << "change"; };
        std::function<void()> scroll = [&] { log << "scroll"; };
        // Change and Scroll belong to the two classes, not to QAbstractSlider, so the handlers are
        // assigned through the concrete objects.
        if (w == &h) { h.Change = change; h.Scroll = scroll; } else { s.Change = change; s.Scroll = scroll; }
        w->setSliderDown(true);
        w->setSliderPosition(10);
        w->setSliderPosition(20);
        w->setSliderDown(false);
        w->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Each move while the slider is held logs a scroll, and letting go logs one change. The
        // single step afterwards is no drag, so it adds a change alone.
        EXPECT_EQ(log, (QStringList{"scroll", "scroll", "change", "change"}));
    }
}

TEST(UiControl, ContainerMovesKeepingPlaceAndVisibility)
{
    QWidget tabArea, page;
    Frame frame(&page);
    frame.Move(1500, 300, 3000, 1500);
    Label hidden(&page);
    hidden.hide();
    // Qt hides a widget when its parent changes, so setContainer has to restore the visibility,
    // and must not reveal a control that was hidden on purpose.
    frame.setContainer(&tabArea);
    hidden.setContainer(&tabArea);
    EXPECT_EQ(frame.Container(), &tabArea);
    EXPECT_EQ(frame.Left(), 1500);
    EXPECT_EQ(frame.Top(), 300);
    // Neither container has been shown, so Visible reports the control's own setting, not whether
    // it is on the screen.
    EXPECT_TRUE(frame.Visible());
    EXPECT_FALSE(hidden.Visible());
}
