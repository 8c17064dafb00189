// Common controls: toolbar dispatch and button states, image list, status
// bar, tree view, list view, slider, up-down and tab strip.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"
#include "support/test_helpers.h"

using namespace platform;

namespace {

// Each picture is one flat colour, so reading a single pixel is enough to tell which picture a
// control handed back.
QPixmap solid(QColor c)
{
    QPixmap p(16, 16);
    p.fill(c);
    return p;
}

// The plan window's toolbar in small: file buttons, a separator, one group of
// input modes, a check button and a second group after a separator.
struct UiToolbar : ::testing::Test {
    Toolbar bar;
    // Keys in the order the handler ran, repeats included. Tests compare the whole list, so a
    // missing, extra or misplaced event fails too.
    std::vector<QString> clicked;

    // The order of the calls sets both the groups and the indexes. Counting from 1 and including
    // separators, kDummy is 4, kInputTategu 7, the separator after it 8 and kGrid 9. Moving a
    // button changes which group it belongs to.
    void SetUp() override
    {
        bar.AddButton(QStringLiteral("kNewFile"));
        bar.AddButton(QStringLiteral("kOpenFile"));
        bar.AddButton({}, {}, tbrSeparator);
        // Hidden, but a full member of the input mode group: pressing it from code is how every
        // visible mode can be up at once.
        bar.AddButton(QStringLiteral("kDummy"), {}, tbrButtonGroup).setVisible(false);
        bar.AddButton(QStringLiteral("kSelect"), {}, tbrButtonGroup);
        bar.AddButton(QStringLiteral("kInputRoom"), {}, tbrButtonGroup);
        bar.AddButton(QStringLiteral("kInputTategu"), {}, tbrButtonGroup);
        bar.AddButton({}, {}, tbrSeparator);
        bar.AddButton(QStringLiteral("kGrid"), {}, tbrCheck);
        bar.AddButton({}, {}, tbrSeparator);
        bar.AddButton(QStringLiteral("k1F"), {}, tbrButtonGroup);
        bar.AddButton(QStringLiteral("k2F"), {}, tbrButtonGroup);
        bar.ButtonClick = [this](ToolbarButton& b) { clicked.push_back(b.Key()); };
    }
    // A user click on the button's widget.
    void press(const char* key) { static_cast<QToolButton*>(bar.Buttons(QString::fromLatin1(key)).widget())->click(); }
    // Goes through Buttons(), which raises an error for an unknown key, so a mistyped key cannot
    // pass for an unpressed button.
    int value(const char* key) { return bar.Buttons(QString::fromLatin1(key)).Value(); }
};

} // namespace

TEST_F(UiToolbar, ClicksDispatchTheKeyAndGroupsStayExclusive)
{
    press("kSelect");
    press("kInputRoom");
    EXPECT_EQ(value("kSelect"), tbrUnpressed);
    EXPECT_EQ(value("kInputRoom"), tbrPressed);

    // k1F has the same style as the input modes but stands behind separators, so kInputRoom must
    // stay down while k1F goes down as well.
    press("k1F");
    EXPECT_EQ(value("kInputRoom"), tbrPressed) << "a separator ends the group";
    EXPECT_EQ(value("k1F"), tbrPressed);

    // A pressed group button stays down and still reports the click.
    press("kInputRoom");
    EXPECT_EQ(value("kInputRoom"), tbrPressed);

    // A check button belongs to no group and toggles by itself: the first click puts it down, the
    // second lifts it, and both are reported.
    press("kGrid");
    EXPECT_EQ(value("kGrid"), tbrPressed);
    press("kGrid");
    EXPECT_EQ(value("kGrid"), tbrUnpressed);

    press("kNewFile");
    EXPECT_EQ(value("kNewFile"), tbrUnpressed) << "plain buttons do not stay down";
    // Seven presses, seven entries. The second kInputRoom is the press that changed no state.
    EXPECT_EQ(clicked, (std::vector<QString>{"kSelect", "kInputRoom", "k1F", "kInputRoom", "kGrid", "kGrid", "kNewFile"}));
}

TEST_F(UiToolbar, ValueFromCodeReleasesTheGroupWithoutAClick)
{
    press("kInputTategu");
    // Drops the entry made by the press above, so the emptiness check below sees only what
    // setValue() might raise.
    clicked.clear();
    // A menu item presses the hidden button to release the whole group.
    bar.Buttons(QStringLiteral("kDummy")).setValue(tbrPressed);
    EXPECT_EQ(value("kInputTategu"), tbrUnpressed);
    EXPECT_EQ(value("kDummy"), tbrPressed);
    EXPECT_TRUE(clicked.empty());
    // The handler may then be called with the button, as the menus do.
    bar.ButtonClick(bar.Buttons(QStringLiteral("kDummy")));
    // Exactly one entry, from the direct call: setting the value added nothing before it.
    EXPECT_EQ(clicked, std::vector<QString>{"kDummy"});
}

// A disabled QToolButton ignores click() by itself, so these calls go through clickButton(), where
// the toolbar has to refuse on its own.
TEST_F(UiToolbar, DisabledToolbarOrButtonRaisesNothing)
{
    bar.Buttons(QStringLiteral("kSelect")).setEnabled(false);
    bar.clickButton(bar.Buttons(QStringLiteral("kSelect")));
    EXPECT_EQ(value("kSelect"), tbrUnpressed);
    bar.setEnabled(false);
    // kInputRoom itself is still enabled here; only the state of the whole bar holds the click
    // back.
    bar.clickButton(bar.Buttons(QStringLiteral("kInputRoom")));
    EXPECT_EQ(value("kInputRoom"), tbrUnpressed);
    EXPECT_TRUE(clicked.empty());
    bar.setEnabled(true);
    bar.clickButton(bar.Buttons(QStringLiteral("kInputRoom")));
    // One entry, not two: the click made while the bar was disabled is dropped, not kept for
    // later.
    EXPECT_EQ(clicked, std::vector<QString>{"kInputRoom"});
}

TEST_F(UiToolbar, ButtonsByKeyIndexAndInsertion)
{
    // Two ways to look up a key: Buttons() raises an error when it is missing, findButton()
    // returns null.
    EXPECT_EQ(errorOf([&] { bar.Buttons(QStringLiteral("kMissing")); }), ErrElementNotFound);
    EXPECT_EQ(bar.findButton(QStringLiteral("kMissing")), nullptr);
    EXPECT_EQ(errorOf([&] { bar.Buttons(0); }), ErrElementNotFound);
    // Keys are unique without regard to letter case, so KSELECT clashes with kSelect. The lookup
    // below ignores case as well and still returns the key as first spelled.
    EXPECT_EQ(errorOf([&] { bar.AddButton(QStringLiteral("KSELECT")); }), ErrKeyNotUnique);
    EXPECT_EQ(bar.Buttons(QStringLiteral("kselect")).Key(), QStringLiteral("kSelect"));

    // Inserted right after "kInputTategu": it joins that group.
    const int at = bar.Buttons(QStringLiteral("kInputTategu")).Index() + 1;
    // kInputTategu is 7, so the new button takes 8, where the separator stood, and the separator
    // moves to 9. Inserted one place later it would fall outside the group.
    ToolbarButton& sunpou = bar.AddButton(QStringLiteral("kSunpou"), {}, tbrButtonGroup, at);
    EXPECT_EQ(sunpou.Index(), at);
    EXPECT_EQ(bar.Buttons(at + 1).Style(), tbrSeparator);
    press("kSelect");
    press("kSunpou");
    // kSelect is released by the press on kSunpou, which shows that the inserted button really
    // joined the group.
    EXPECT_EQ(value("kSelect"), tbrUnpressed);

    bar.RemoveButton(QStringLiteral("kSunpou"));
    EXPECT_EQ(bar.findButton(QStringLiteral("kSunpou")), nullptr);
    // With the button gone the separator is back at 8: indexes close up after a removal.
    EXPECT_EQ(bar.Buttons(at).Style(), tbrSeparator);
}

TEST_F(UiToolbar, PicturesComeFromTheImageListByKey)
{
    ImageList images;
    images.Add(solid(Qt::red), QStringLiteral("kSelect"));
    images.Add(solid(Qt::blue), QStringLiteral("kService"));
    bar.setImageList(&images);
    bar.Buttons(QStringLiteral("kSelect")).setImage(QStringLiteral("kSelect"));
    // A key the list does not hold raises no error here; the button just has no icon.
    bar.Buttons(QStringLiteral("kInputRoom")).setImage(QStringLiteral("kNoSuchPicture"));
    // Asks the widget again on each call, because icon() returns a copy that would not follow a
    // later change of the image list.
    auto icon = [&](const char* key) { return static_cast<QToolButton*>(bar.Buttons(QString::fromLatin1(key)).widget())->icon(); };
    ASSERT_FALSE(icon("kSelect").isNull());
    EXPECT_EQ(icon("kSelect").pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_TRUE(icon("kInputRoom").isNull());
    // Detaching the list takes the pictures away; attaching brings them back.
    bar.setImageList(nullptr);
    EXPECT_TRUE(icon("kSelect").isNull());
    bar.setImageList(&images);
    EXPECT_FALSE(icon("kSelect").isNull());
}

TEST(UiImageList, KeysIndexesAndMask)
{
    ImageList list;
    EXPECT_EQ(list.Add(solid(Qt::red), QStringLiteral("a")), 1);
    EXPECT_EQ(list.Add(solid(Qt::green), QStringLiteral("b")), 2);
    // Inserting at 1 pushes the others back: "a" goes from 1 to 2 and "b" from 2 to 3.
    EXPECT_EQ(list.Add(solid(Qt::blue), QStringLiteral("first"), 1), 1);
    EXPECT_EQ(list.Key(2), QStringLiteral("a"));
    EXPECT_EQ(list.Picture(QStringLiteral("B")).toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(errorOf([&] { list.Add(solid(Qt::red), QStringLiteral("A")); }), ErrKeyNotUnique);
    // Three pictures are in the list, so 4 is the first index past the end. The refused "A" above
    // did not take a place.
    EXPECT_EQ(errorOf([&] { list.Picture(4); }), ErrElementNotFound);
    EXPECT_EQ(list.findPicture(QStringLiteral("none")), nullptr);
    list.Remove(QStringLiteral("a"));
    EXPECT_EQ(list.Count(), 2);

    // With the mask colour on, that colour turns transparent.
    list.setMaskColor(QColor(255, 0, 255));
    list.setUseMaskColor(true);
    // The left two columns become black and the right two keep the mask colour, so pixel (3, 0)
    // must turn transparent and pixel (0, 0) must stay opaque.
    QPixmap p(4, 4);
    p.fill(QColor(255, 0, 255));
    { QPainter g(&p); g.fillRect(0, 0, 2, 4, Qt::black); }
    list.Add(p, QStringLiteral("masked"));
    // In ARGB32 each pixel carries its own alpha value, which qAlpha() reads as 0 to 255.
    const QImage img = list.Picture(QStringLiteral("masked")).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(img.pixel(3, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 255);
}

TEST(UiStatusBar, PanelsCountFromOneAndReportClicks)
{
    StatusBar sb;
    // A new bar already has one panel, so the one added next is number 2. The indexes below depend
    // on this, hence the ASSERT.
    ASSERT_EQ(sb.PanelCount(), 1);
    sb.AddPanel(QStringLiteral("guide"), QStringLiteral("部屋の始点を指示して下さい"));
    sb.Panels(2).setAutoSize(sbrSpring);
    sb.Panels(1).setWidth(1500);
    EXPECT_EQ(sb.Panels(1).Width(), 1500);
    EXPECT_EQ(sb.Panels(QStringLiteral("GUIDE")).Text(), QStringLiteral("部屋の始点を指示して下さい"));
    EXPECT_EQ(errorOf([&] { sb.Panels(3); }), ErrElementNotFound);
    EXPECT_EQ(sb.findPanel(0), nullptr);

    int clickedIndex = 0;
    sb.PanelClick = [&](StatusPanel& p) { clickedIndex = p.Index(); };
    // The release alone counts as the click. It is sent straight to the panel's widget, so the bar
    // need not be shown.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sb.Panels(2).widget(), &release);
    EXPECT_EQ(clickedIndex, 2);

    sb.RemovePanel(1);
    // The panels behind a removed one move up: "guide" was 2 and is now 1.
    EXPECT_EQ(sb.Panels(1).Key(), QStringLiteral("guide"));
}

TEST(UiTreeView, NodesByRelationshipKeyAndPath)
{
    TreeView tv;
    tv.AddNode({}, tvwLast, QStringLiteral("root"), QStringLiteral("備品"));
    tv.AddNode(QStringLiteral("root"), tvwChild, QStringLiteral("k"), QStringLiteral("キッチン"));
    tv.AddNode(QStringLiteral("root"), tvwChild, QStringLiteral("t"), QStringLiteral("トイレ"));
    // tvwPrevious makes "b" a sibling placed just before "t", not a child of it.
    tv.AddNode(QStringLiteral("t"), tvwPrevious, QStringLiteral("b"), QStringLiteral("浴室"));
    // tvwFirst puts the node at the head of the level "k" is on, so it too becomes a child of
    // root.
    tv.AddNode(QStringLiteral("k"), tvwFirst, QStringLiteral("first"), QStringLiteral("最初"));
    tv.AddNode(QStringLiteral("b"), tvwChild, QStringLiteral("b1"), QStringLiteral("ユニットバス"));
    tv.AddNode({}, tvwFirst, QStringLiteral("top"), QStringLiteral("先頭"));

    Node& root = tv.Nodes(QStringLiteral("root"));
    // Only direct children count: first, k, b and t. "b1" lies one level deeper, under "b".
    EXPECT_EQ(root.Children(), 4);
    QStringList order;
    for (Node* n = root.Child(); n; n = n->Next())
        order << n->Key();
    EXPECT_EQ(order, (QStringList{"first", "k", "b", "t"}));
    EXPECT_EQ(tv.Nodes(QStringLiteral("B1")).FullPath(), QStringLiteral("備品\\浴室\\ユニットバス"));
    EXPECT_EQ(tv.Nodes(QStringLiteral("b1")).Root(), &root);
    EXPECT_EQ(tv.Nodes(QStringLiteral("top")).Next(), &root);
    EXPECT_EQ(root.Previous()->Key(), QStringLiteral("top"));

    EXPECT_EQ(errorOf([&] { tv.AddNode(QStringLiteral("nowhere"), tvwChild, QStringLiteral("x"), QStringLiteral("x")); }), ErrElementNotFound);
    EXPECT_EQ(errorOf([&] { tv.AddNode(QStringLiteral("root"), tvwChild, QStringLiteral("K"), QStringLiteral("x")); }), ErrKeyNotUnique);
    // The seven successful adds; the two that raised an error left no node behind.
    EXPECT_EQ(tv.NodeCount(), 7);

    // Removing a node removes its descendants and frees their keys.
    tv.RemoveNode(QStringLiteral("b"));
    // Two fewer than before: "b" and its child "b1".
    EXPECT_EQ(tv.NodeCount(), 5);
    EXPECT_EQ(tv.findNode(QStringLiteral("b1")), nullptr);
    // Would raise ErrKeyNotUnique if the removed child's key were still registered.
    tv.AddNode(QStringLiteral("root"), tvwChild, QStringLiteral("b1"), QStringLiteral("again"));
    tv.ClearNodes();
    EXPECT_EQ(tv.NodeCount(), 0);
    EXPECT_EQ(tv.findNode(QStringLiteral("root")), nullptr);
}

TEST(UiTreeView, ANodeTakesANewKeyUnlessAnotherNodeHasIt)
{
    TreeView tv;
    tv.AddNode({}, tvwLast, QStringLiteral("k00000"), QStringLiteral("a"));
    Node& moved = tv.AddNode({}, tvwLast, QStringLiteral("k00002"), QStringLiteral("c"));
    tv.setNodeKey(moved, QStringLiteral("k00001"));
    // Compares addresses: the node stays the same object under its new key, so references to it
    // hold through the change.
    EXPECT_EQ(&tv.Nodes(QStringLiteral("K00001")), &moved);
    EXPECT_EQ(moved.Key(), QStringLiteral("k00001"));
    EXPECT_EQ(tv.findNode(QStringLiteral("k00002")), nullptr);
    tv.AddNode({}, tvwLast, QStringLiteral("k00002"), QStringLiteral("new"));   // the old key is free again

    EXPECT_EQ(errorOf([&] { tv.setNodeKey(moved, QStringLiteral("K00000")); }), ErrKeyNotUnique);
    EXPECT_EQ(moved.Key(), QStringLiteral("k00001")) << "a clash changes nothing";
    EXPECT_EQ(&tv.Nodes(QStringLiteral("k00001")), &moved);
    // The uniqueness check must leave out the node itself, or setting its present key would count
    // as a clash.
    tv.setNodeKey(moved, QStringLiteral("k00001"));
    EXPECT_EQ(&tv.Nodes(QStringLiteral("k00001")), &moved) << "its own key again is no change";
    tv.RemoveNode(moved);
    EXPECT_EQ(tv.findNode(QStringLiteral("k00001")), nullptr);
}

TEST(UiTreeView, NodeClickAndCheckEvents)
{
    TreeView tv;
    tv.setCheckboxes(true);
    Node& a = tv.AddNode({}, tvwLast, QStringLiteral("a"), QStringLiteral("A"));
    Node& b = tv.AddNode(QStringLiteral("a"), tvwChild, QStringLiteral("b"), QStringLiteral("B"));
    QStringList log;
    tv.NodeClick = [&](Node& n) { log << "click " + n.Key(); };
    // arg() writes the bool as a number, so a tick is logged as 1 and an untick as 0.
    tv.NodeCheck = [&](Node& n) { log << QStringLiteral("check %1 %2").arg(n.Key()).arg(n.Checked()); };
    // Emits the tree widget's own signal in place of a mouse click, so nothing has to be shown or
    // hit on screen.
    emit tv.treeWidget()->itemClicked(b.item(), 0);
    b.item()->setCheckState(0, Qt::Checked); // as the user ticks it
    a.setChecked(true);                      // from code: no event
    EXPECT_EQ(log, (QStringList{"click b", "check b 1"}));
    EXPECT_TRUE(a.Checked());
    // The user's first untick of a node ticked from code is an event.
    a.item()->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(log, (QStringList{"click b", "check b 1", "check a 0"}));
    // Brings the log back to two entries, the number the size check after the selection expects.
    log.removeLast();

    // Selecting from code raises no NodeClick.
    tv.setSelectedItem(&a);
    EXPECT_EQ(tv.SelectedItem(), &a);
    EXPECT_TRUE(a.Selected());
    EXPECT_EQ(log.size(), 2);
    // "b" is a child of the collapsed "a", so bringing it into view has to expand "a".
    b.EnsureVisible();
    EXPECT_TRUE(a.Expanded());
}

TEST(UiListView, ItemsSubItemsSelectionAndViews)
{
    ListView lv;
    lv.AddColumnHeader(QStringLiteral("name"), QStringLiteral("名前"), 2400);
    lv.AddColumnHeader(QStringLiteral("kind"), QStringLiteral("種類"), 1200);
    EXPECT_EQ(lv.ColumnHeaderCount(), 2);
    ListItem& a = lv.AddItem(QStringLiteral("a"), QStringLiteral("平面図"));
    ListItem& b = lv.AddItem({}, QStringLiteral("パース"));
    // Inserted at 1, so "a" moves to 2 and "b" to 3; the references taken before still name the
    // same items.
    lv.AddItem(QStringLiteral("first"), QStringLiteral("先頭"), {}, {}, 1);
    a.setSubItems(1, QStringLiteral("図面"));
    EXPECT_EQ(a.SubItems(1), QStringLiteral("図面"));
    EXPECT_EQ(b.SubItems(1), QString());
    // The item's text fills the first column, so with two headers 1 is the only sub-item and 2 is
    // out of range.
    EXPECT_EQ(errorOf([&] { a.SubItems(2); }), ErrInvalidPropertyValue);
    EXPECT_EQ(a.Index(), 2);
    EXPECT_EQ(lv.ListItems(3).Text(), QStringLiteral("パース"));
    // FindItem() searches by text, while findItem() in the next line searches by key and returns
    // null when there is none. Only the first letter tells them apart.
    EXPECT_EQ(lv.FindItem(QStringLiteral("パース")), &b);
    EXPECT_EQ(lv.findItem(QStringLiteral("A")), &a);
    EXPECT_EQ(errorOf([&] { lv.ListItems(4); }), ErrElementNotFound);

    // Each pass ends with "a" selected, so selecting "b" in the next view is a real change and not
    // a leftover of the last one.
    for (int view : {lvwIcon, lvwReport, lvwList}) {
        lv.setView(view);
        b.setSelected(true);
        EXPECT_EQ(lv.SelectedItem(), &b) << view;
        a.setSelected(true);
        EXPECT_FALSE(b.Selected()) << "single selection";
    }
    lv.setMultiSelect(true);
    b.setSelected(true);
    // "a" is still selected from the last pass of the loop, and adding "b" must not release it.
    EXPECT_TRUE(a.Selected());
    EXPECT_TRUE(b.Selected());

    lv.RemoveItem(1);
    EXPECT_EQ(a.Index(), 1);
    lv.ClearItems();
    EXPECT_EQ(lv.ItemCount(), 0);
    EXPECT_EQ(lv.SelectedItem(), nullptr);
}

TEST(UiSlider, ChangeFollowsValueAndRangeIsChecked)
{
    Slider s;
    s.setMin(3000);
    s.setMax(7000);
    int changes = 0;
    // Attached after the range is set, so only the setValue() calls are counted.
    s.Change = [&] { ++changes; };
    s.setValue(5000);
    s.setValue(5000);
    EXPECT_EQ(changes, 1);
    // One past Max raises an error and leaves the value at 5000; the slider does not clamp.
    EXPECT_EQ(errorOf([&] { s.setValue(7001); }), ErrInvalidPropertyValue);
    EXPECT_EQ(s.Value(), 5000);
}

TEST(UiUpDown, StepsWithinRangeWrapsAndSyncsItsBuddy)
{
    UpDown ud;
    Label buddy;
    ud.setMin(0);
    ud.setMax(10);
    ud.setIncrement(4);
    ud.setBuddyControl(&buddy);
    QStringList log;
    ud.Change = [&] { log << QString::number(ud.Value()); };
    ud.UpClick = [&] { log << "up"; };
    ud.DownClick = [&] { log << "down"; };
    ud.clickUp();
    ud.clickUp();
    ud.clickUp(); // 12 is beyond Max: stops at 10
    ud.clickUp(); // at the end: only the click
    // Change comes before the click event. From 0 in steps of 4 the value goes 4, 8, then 10
    // instead of 12; the fourth click moves nothing, so "up" stands alone.
    EXPECT_EQ(log, (QStringList{"4", "up", "8", "up", "10", "up", "up"}));
    EXPECT_EQ(buddy.Caption(), QStringLiteral("10"));
    ud.setWrap(true);
    // Wrapping jumps to the other end and does not carry the rest of the step: from 10 up gives 0,
    // not 3 or 4.
    ud.clickUp();
    EXPECT_EQ(ud.Value(), 0);
    ud.clickDown();
    EXPECT_EQ(ud.Value(), 10);
}

TEST(UiTabStrip, SelectionRaisesClickAndTabsHaveKeys)
{
    QWidget host;
    TabStrip ts(&host);
    ts.setGeometry(6, 2, 300, 200);
    int clicks = 0;
    ts.Click = [&] { ++clicks; };
    ts.AddTab(QStringLiteral("heimen"), QStringLiteral("平面図")).Tag = QStringLiteral("1");
    ts.AddTab(QStringLiteral("menseki"), QStringLiteral("面積表")).Tag = QStringLiteral("3");
    EXPECT_EQ(clicks, 0) << "adding tabs is not a click";
    // The first tab added becomes the selected one without raising Click.
    EXPECT_EQ(ts.SelectedItem()->Key(), QStringLiteral("heimen"));
    ts.Tabs(QStringLiteral("MENSEKI")).setSelected(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ts.SelectedItem()->Tag, QStringLiteral("3"));
    // The Qt tab bar counts from 0 and Index() from 1, so position 0 is the tab with Index 1.
    ts.tabBar()->setCurrentIndex(0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ts.SelectedItem()->Index(), 1);
    EXPECT_EQ(errorOf([&] { ts.Tabs(3); }), ErrElementNotFound);
    // The client area lies inside the strip, below its tabs.
    EXPECT_GT(ts.ClientTop(), ts.Top());
    EXPECT_LT(ts.ClientTop() + ts.ClientHeight(), ts.Top() + ts.Height());
    ts.ClearTabs();
    EXPECT_EQ(ts.TabCount(), 0);
    EXPECT_EQ(ts.SelectedItem(), nullptr);
    // Clearing takes the selection away without raising Click.
    EXPECT_EQ(clicks, 2);
}

TEST(UiTreeView, SortedLevelsIgnoreLetterCaseAndKeepOrderOnAdd)
{
    TreeView tv;
    tv.setSorted(true);
    for (const char* t : {"b", "C", "a"})
        tv.AddNode(QString::fromLatin1(t));
    Node& folder = tv.AddNode(QStringLiteral("Folder"));
    // Expanded before the level is sorted, so the last check can tell whether sorting closes the
    // folder.
    folder.setExpanded(true);
    tv.AddNode(&folder, tvwChild, {}, QStringLiteral("z"));
    tv.AddNode(&folder, tvwChild, {}, QStringLiteral("y"));
    auto texts = [](Node* n) {
        QStringList r;
        for (; n; n = n->Next())
            r << n->Text();
        return r;
    };
    Node* first = tv.nodeOf(tv.treeWidget()->topLevelItem(0));
    // In plain character order "C" and "Folder" would come before "a"; here they fall in by letter
    // alone.
    EXPECT_EQ(texts(first), (QStringList{"a", "b", "C", "Folder"}));
    EXPECT_EQ(texts(folder.Child()), (QStringList{"z", "y"})) << "only the top level is sorted";
    folder.setSorted(true);
    tv.AddNode(&folder, tvwChild, {}, QStringLiteral("X"));
    EXPECT_EQ(texts(folder.Child()), (QStringList{"X", "y", "z"}));
    EXPECT_TRUE(folder.Expanded());
}

TEST(UiStatusBar, HeightCanBeSetByTheWindow)
{
    StatusBar sb;
    // setHeight() takes twips, 15 to a pixel here, while Qt's height() is in pixels: 375 gives 25.
    sb.setHeight(25 * 15);
    EXPECT_EQ(sb.height(), 25);
    Toolbar bar;
    bar.AddButton(QStringLiteral("kSelect"), QStringLiteral("選択"));
    EXPECT_GE(bar.height(), bar.Buttons(1).widget()->sizeHint().height());
}

TEST(UiListView, LabelEditEventsCanRefuseOrRewriteTheText)
{
    ListView lv;
    lv.setView(lvwReport);
    lv.setLabelEdit(1); // manual: only StartLabelEdit opens the editor
    ListItem& item = lv.AddItem({}, QStringLiteral("新規物件"));
    lv.resize(300, 200);
    lv.show();
    int before = 0;
    bool refuse = false;
    // A non-zero `cancel` refuses the edit. The counter goes up first, so refused attempts are
    // counted too.
    lv.BeforeLabelEdit = [&](int& cancel) { ++before; if (refuse) cancel = -1; };
    // `text` is a reference: what the handler leaves in it becomes the item's text, unless
    // `cancel` is set.
    lv.AfterLabelEdit = [&](int& cancel, QString& text) {
        if (text.isEmpty())
            cancel = -1;
        else
            text = text.trimmed() + QStringLiteral("邸");
    };
    // Plays one whole edit: opens the editor, types, presses Return and lets the commit run.
    // Returns false when no editor opened.
    auto edit = [&](const QString& typed) -> bool {
        item.setSelected(true);
        lv.StartLabelEdit();
        QLineEdit* editor = lv.findChild<QLineEdit*>();
        if (!editor)
            return false;
        editor->setText(typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QCoreApplication::processEvents(); // the commit is queued
        // processEvents() does not carry out deferred deletes here. Without this call the closed
        // editor could stay a child of the list, and the later findChild() would find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    ASSERT_TRUE(edit(QStringLiteral(" 山田 ")));
    // The blanks around the typed name are trimmed before the suffix is added.
    EXPECT_EQ(item.Text(), QStringLiteral("山田邸"));
    ASSERT_TRUE(edit(QString()));
    EXPECT_EQ(item.Text(), QStringLiteral("山田邸")) << "cancelled in AfterLabelEdit";
    refuse = true;
    item.setSelected(true);
    lv.StartLabelEdit();
    EXPECT_EQ(lv.findChild<QLineEdit*>(), nullptr) << "refused in BeforeLabelEdit";
    // Two edits that opened and one that was refused.
    EXPECT_EQ(before, 3);
}

TEST(UiToolbarGeometry, ImageKeyRoundTripsAndPlaceholdersTakeTheirWidth)
{
    ImageList images;
    images.Add(solid(Qt::red), QStringLiteral("kRitu"));
    Toolbar bar;
    bar.setImageList(&images);
    bar.resize(800, 40);
    ToolbarButton& first = bar.AddButton(QStringLiteral("kA"), QStringLiteral("A"));
    ToolbarButton& slot = bar.AddButton(QStringLiteral("kSlot"), {}, tbrPlaceholder);
    ToolbarButton& next = bar.AddButton(QStringLiteral("kB"), QStringLiteral("B"));
    EXPECT_EQ(first.ImageKey(), QString());
    first.setImage(QStringLiteral("kRitu"));
    EXPECT_EQ(first.ImageKey(), QStringLiteral("kRitu"));
    // A key the list lacks is still the button's key; an index clears it.
    first.setImage(QStringLiteral("kDan"));
    EXPECT_EQ(first.ImageKey(), QStringLiteral("kDan"));
    // Picture 1 is the one keyed "kRitu", yet setting it by index leaves ImageKey() empty: the key
    // is not looked up from the index.
    first.setImage(1);
    EXPECT_EQ(first.ImageKey(), QString());

    // Widths are rounded to whole pixels: 1000 / 15 is 66.7, so 67 pixels, read back as 67 * 15 =
    // 1005.
    slot.setWidth(1000);
    next.setWidth(3000);   // not a placeholder: no effect
    EXPECT_EQ(slot.Width(), 1005);   // 67 pixels
    // Each button starts exactly where the one before it ends, with no gap between them.
    EXPECT_EQ(next.Left(), slot.Left() + slot.Width());
    EXPECT_EQ(slot.Left(), first.Left() + first.Width());
    EXPECT_GT(next.Width(), 0);
    EXPECT_LT(next.Width(), 3000);
    EXPECT_GT(next.Height(), 0);
}

TEST(UiToolbarGeometry, AFreeBarTakesItsButtonsSizeBothWaysAndAnAlignedOneKeepsItsLength)
{
    QWidget host;
    host.resize(600, 400);
    Toolbar bar(&host);
    bar.resize(100, 30);   // a size the buttons do not fit
    for (const char* caption : {"用紙", "印刷", "全体表示", "範囲拡大", "終了"})
        bar.AddButton({}, QString::fromUtf8(caption));
    const int wide = bar.width();
    EXPECT_GE(wide, bar.sizeHint().width());
    EXPECT_GT(wide, 100);
    const QWidget* last = bar.Buttons(5).widget();
    EXPECT_LE(last->x() + last->width(), bar.width()) << "the last button is inside the bar";
    EXPECT_LE(last->y() + last->height(), bar.height());
    // Hiding a button closes the gap at once, shown or not.
    bar.Buttons(3).setVisible(false);
    // The host is never shown, so the bar has to go by which buttons are hidden, not by what is on
    // screen.
    EXPECT_LT(bar.width(), wide);
    EXPECT_LE(last->x() + last->width(), bar.width());

    // Standing: as wide as a button, as tall as all of them.
    Toolbar column(&host, Qt::Vertical);
    column.resize(50, 30);
    for (int i = 0; i < 9; ++i)
        column.AddButton({}, QStringLiteral("%1").arg(i));
    const QWidget* bottom = column.Buttons(9).widget();
    EXPECT_GE(bottom->height(), bottom->sizeHint().height());
    EXPECT_LE(bottom->y() + bottom->height(), column.height());
    // Nine buttons stand one below the other, so the column must have grown from 30 pixels to at
    // least nine button heights.
    EXPECT_LE(column.Buttons(1).widget()->height() * 9, column.height());

    Toolbar top(&host);
    top.setAlign(vbAlignTop);
    top.resize(600, 10);
    top.AddButton({}, QStringLiteral("A"));
    // An aligned bar keeps the length it was given and adapts only its height, which must grow
    // from 10 to hold the button.
    EXPECT_EQ(top.width(), 600);
    EXPECT_GE(top.height(), top.Buttons(1).widget()->height());
}
