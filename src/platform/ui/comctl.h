#pragma once
// The common controls: image list, toolbar, status bar, tree view, list view,
// slider, up-down and tab strip. Collections count from 1 as in the original
// and find items by key without regard to letter case; a missing item raises
// run-time error 35601 ("element not found"), a key in use 35602. Every
// collection also has a find...() that returns nullptr instead.
#include <functional>
#include <memory>
#include <vector>

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include "platform/ui/control.h"

class QAbstractItemView;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QStandardItemModel;
class QListView;
class QTreeView;

namespace platform {

enum CommonControlErrors { ErrElementNotFound = 35601, ErrKeyNotUnique = 35602,
                           ErrInvalidPropertyValue = 380, ErrInvalidListIndex = 381 };

// ---- image list -----------------------------------------------------------
class ImageList : public QObject {
public:
    explicit ImageList(QObject* parent = nullptr);
    // ListImages.Add: index 0 appends; returns the 1-based index.
    int Add(const QPixmap& picture, const QString& key = {}, int index = 0);
    void Remove(int index);
    void Remove(const QString& key);
    void Clear();
    int Count() const { return int(images_.size()); }
    QPixmap Picture(int index) const;     // error 35601 when missing
    QPixmap Picture(const QString& key) const;
    const QPixmap* findPicture(int index) const;
    const QPixmap* findPicture(const QString& key) const;
    QString Key(int index) const;
    // Pixels of MaskColor become transparent in pictures added afterwards.
    QColor MaskColor() const { return maskColor_; }
    void setMaskColor(const QColor& c) { maskColor_ = c; }
    bool UseMaskColor() const { return useMask_; }
    void setUseMaskColor(bool on) { useMask_ = on; }
    QString Tag;
    // Called after every change, so the controls using the list can refresh.
    std::function<void()> changed;

private:
    struct Entry { QString key; QPixmap picture; };
    int indexOf(const QString& key) const;
    std::vector<Entry> images_;
    QColor maskColor_ = QColor(192, 192, 192);
    bool useMask_ = false;
};

// ---- toolbar ----------------------------------------------------------------
enum ButtonStyleConstants { tbrDefault = 0, tbrCheck = 1, tbrButtonGroup = 2,
                            tbrSeparator = 3, tbrPlaceholder = 4, tbrDropdown = 5 };
enum ValueConstants { tbrUnpressed = 0, tbrPressed = 1 };

class Toolbar;

class ToolbarButton {
public:
    QString Key() const { return key_; }
    void setKey(const QString& key);
    int Index() const;
    int Style() const { return style_; }
    QString Caption() const;
    void setCaption(const QString& caption);
    QString ToolTipText() const;
    void setToolTipText(const QString& text);
    // tbrPressed / tbrUnpressed. Pressing a button of a group from code
    // releases the others of the group; no ButtonClick is raised.
    int Value() const { return value_; }
    void setValue(int value);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    // Picture by key or 1-based index into the toolbar's image list; an empty
    // key or 0 shows none, a key the list lacks shows none.
    void setImage(const QString& key);
    void setImage(int index);
    // The key of the picture set by key; empty when none or set by index.
    QString ImageKey() const { return imageKey_; }
    // Position and size in twips, in the toolbar's coordinates, as laid out.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    // Only a placeholder takes a width: it holds that much empty space.
    void setWidth(int twips);
    QString Tag;
    QWidget* widget() const;

private:
    friend class Toolbar;
    ToolbarButton(Toolbar* bar, const QString& key, int style);
    void sync();
    Toolbar* bar_;
    QString key_;
    int style_;
    int value_ = tbrUnpressed;
    bool enabled_ = true;
    bool visible_ = true;
    QString imageKey_;
    int imageIndex_ = 0;
    QToolButton* button_ = nullptr; // null for separators
    QWidget* separator_ = nullptr;
};

class Toolbar : public QWidget, public Control {
public:
    explicit Toolbar(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    ~Toolbar() override;

    // Buttons.Add: index 0 appends, otherwise inserts before that position.
    ToolbarButton& AddButton(const QString& key = {}, const QString& caption = {},
                             int style = tbrDefault, int index = 0);
    void RemoveButton(int index);
    void RemoveButton(const QString& key);
    void ClearButtons();
    int ButtonCount() const { return int(buttons_.size()); }
    ToolbarButton& Buttons(int index) const;
    ToolbarButton& Buttons(const QString& key) const;
    ToolbarButton* findButton(const QString& key) const;
    ToolbarButton* findButton(int index) const;

    ImageList* imageList() const { return images_; }
    void setImageList(ImageList* images);

    // Clicks a button as the user would (tests, keyboard shortcuts): nothing
    // when the toolbar or the button is disabled or hidden.
    void clickButton(ToolbarButton& button);

    std::function<void(ToolbarButton& button)> ButtonClick;

private:
    friend class ToolbarButton;
    void relayout();
    void refreshImages();
    void releaseGroupOf(ToolbarButton& button);
    int indexOf(const ToolbarButton* b) const;
    std::vector<std::unique_ptr<ToolbarButton>> buttons_;
    QPointer<ImageList> images_;
    QBoxLayout* layout_;
    Qt::Orientation orientation_;
};

// ---- status bar -------------------------------------------------------------
enum PanelAutoSizeConstants { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };
enum SbarStyleConstants { sbrNormal = 0, sbrSimple = 1 };

class StatusBar;

class StatusPanel {
public:
    QString Text() const { return text_; }
    void setText(const QString& text);
    QString Key() const { return key_; }
    int Index() const;
    // Width in twips (a minimum for spring and contents panels).
    int Width() const;
    void setWidth(int twips);
    int AutoSize() const { return autoSize_; }
    void setAutoSize(int mode);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    void setPicture(const QPixmap& picture);
    QString ToolTipText() const;
    void setToolTipText(const QString& text);
    QString Tag;
    QWidget* widget() const;

private:
    friend class StatusBar;
    StatusPanel(StatusBar* bar, const QString& key);
    void sync();
    StatusBar* bar_;
    QLabel* label_;
    QString key_;
    QString text_;
    int widthPx_ = 96;
    int autoSize_ = sbrNoAutoSize;
    int alignment_ = 0;
    bool visible_ = true;
};

class StatusBar : public QWidget, public Control {
public:
    // A new status bar has one panel, as the original's.
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;
    StatusPanel& AddPanel(const QString& key = {}, const QString& text = {}, int index = 0);
    void RemovePanel(int index);
    void ClearPanels();
    int PanelCount() const { return int(panels_.size()); }
    StatusPanel& Panels(int index) const;
    StatusPanel& Panels(const QString& key) const;
    StatusPanel* findPanel(int index) const;
    // Style sbrSimple shows SimpleText across the whole bar instead of panels.
    int Style() const { return style_; }
    void setStyle(int style);
    QString SimpleText() const;
    void setSimpleText(const QString& text);
    std::function<void(StatusPanel& panel)> PanelClick, PanelDblClick;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class StatusPanel;
    void relayout();
    std::vector<std::unique_ptr<StatusPanel>> panels_;
    QHBoxLayout* layout_;
    QLabel* simple_;
    int style_ = sbrNormal;
};

// ---- tree view --------------------------------------------------------------
enum TreeRelationshipConstants { tvwFirst = 0, tvwLast = 1, tvwNext = 2, tvwPrevious = 3, tvwChild = 4 };

class TreeView;

class Node {
public:
    QString Key() const { return key_; }
    QString Text() const;
    void setText(const QString& text);
    QString Tag;
    int Index() const;
    bool Expanded() const;
    void setExpanded(bool on);
    bool Checked() const;
    void setChecked(bool on);
    bool Selected() const;
    void setSelected(bool on);
    void setImage(const QString& key);
    void setImage(int index);
    int Children() const;
    Node* Parent() const;
    Node* Child() const;     // first child
    Node* Next() const;      // next sibling
    Node* Previous() const;  // previous sibling
    Node* Root() const;      // top-level ancestor
    // Texts from the root down, joined by the tree's PathSeparator.
    QString FullPath() const;
    void EnsureVisible();
    // Keeps this node's children in text order (letter case ignored),
    // including children added later.
    bool Sorted() const;
    void setSorted(bool on);
    QTreeWidgetItem* item() const { return item_; }

private:
    friend class TreeView;
    Node(TreeView* tree, QTreeWidgetItem* item, const QString& key)
        : tree_(tree), item_(item), key_(key) {}
    TreeView* tree_;
    QTreeWidgetItem* item_;
    QString key_;
};

class TreeView : public QWidget, public Control {
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Nodes.Add(relative, relationship, key, text, image). An empty relative
    // adds at the top level. Errors 35601 (relative missing), 35602 (key used).
    Node& AddNode(const QString& relative, int relationship, const QString& key,
                  const QString& text, const QString& image = {});
    Node& AddNode(const QString& text) { return AddNode({}, tvwLast, {}, text); }
    Node& AddNode(Node* relative, int relationship, const QString& key,
                  const QString& text, const QString& image = {});
    void RemoveNode(const QString& key);
    void RemoveNode(Node& node);
    void ClearNodes();
    int NodeCount() const { return int(nodes_.size()); }
    Node& Nodes(const QString& key) const;
    Node& Nodes(int index) const;
    Node* findNode(const QString& key) const;
    Node* nodeOf(const QTreeWidgetItem* item) const;
    // Gives the node another key (error 35602 when another node has it).
    void setNodeKey(Node& node, const QString& key);

    Node* SelectedItem() const;
    void setSelectedItem(Node* node);
    // x, y in twips, as the mouse events give them; nullptr off the nodes.
    Node* HitTest(float x, float y) const;

    ImageList* imageList() const { return images_; }
    void setImageList(ImageList* images);
    QString PathSeparator() const { return separator_; }
    void setPathSeparator(const QString& s) { separator_ = s; }
    // Keeps the top-level nodes in text order (letter case ignored).
    bool Sorted() const { return sorted_; }
    void setSorted(bool on);
    bool Checkboxes() const { return checkboxes_; }
    void setCheckboxes(bool on);
    // LabelEdit 0 automatic, 1 manual (StartLabelEdit only).
    void setLabelEdit(int mode);
    void StartLabelEdit();
    QTreeWidget* treeWidget() const { return tree_; }

    std::function<void(Node& node)> NodeClick, NodeCheck, Expand, Collapse;
    std::function<void()> Click, DblClick;
    std::function<void(int& cancel)> BeforeLabelEdit;
    std::function<void(int& cancel, QString& newString)> AfterLabelEdit;

private:
    friend class Node;
    void applyIcon(Node& node, const QString& key, int index);
    void forget(QTreeWidgetItem* item);
    Node& insert(QTreeWidgetItem* parent, int at, const QString& key, const QString& text, const QString& image);
    QTreeWidget* tree_;
    std::vector<std::unique_ptr<Node>> nodes_;
    QHash<QString, Node*> byKey_;
    QHash<const QTreeWidgetItem*, Node*> byItem_;
    QPointer<ImageList> images_;
    QString separator_ = QStringLiteral("\\");
    bool sorted_ = false;
    bool checkboxes_ = false;
    int labelEdit_ = 0;
    bool quiet_ = false;
};

// ---- list view --------------------------------------------------------------
enum ListViewConstants { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };

class ListView;

class ListItem {
public:
    QString Key() const { return key_; }
    int Index() const;
    QString Text() const;
    void setText(const QString& text);
    // SubItems(1..) are the report columns after the first.
    QString SubItems(int index) const;
    void setSubItems(int index, const QString& text);
    bool Selected() const;
    void setSelected(bool on);
    void setIcon(const QString& key);
    void setSmallIcon(const QString& key);
    QString IconKey() const { return icon_; }
    void EnsureVisible();
    QString Tag;

private:
    friend class ListView;
    ListItem(ListView* view, const QString& key) : view_(view), key_(key) {}
    ListView* view_;
    QString key_;
    QString icon_, smallIcon_;
};

class ListView : public QWidget, public Control {
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListItem& AddItem(const QString& key, const QString& text, const QString& icon = {},
                      const QString& smallIcon = {}, int index = 0);
    void RemoveItem(int index);
    void ClearItems();
    int ItemCount() const { return int(items_.size()); }
    ListItem& ListItems(int index) const;
    ListItem& ListItems(const QString& key) const;
    ListItem* findItem(const QString& key) const;
    // FindItem by text (exact, letter case ignored); nullptr when none.
    ListItem* FindItem(const QString& text) const;

    // ColumnHeaders.Add: width in twips; alignment 0 left, 1 right, 2 centre.
    void AddColumnHeader(const QString& key, const QString& text, int width = 1440, int alignment = 0);
    void ClearColumnHeaders();
    int ColumnHeaderCount() const;

    int View() const { return view_; }
    void setView(int view);
    bool MultiSelect() const { return multiSelect_; }
    void setMultiSelect(bool on);
    ListItem* SelectedItem() const;
    void setSelectedItem(ListItem* item);
    ListItem* HitTest(float x, float y) const;
    void setIcons(ImageList* images);
    void setSmallIcons(ImageList* images);
    void setLabelEdit(int mode);
    void StartLabelEdit();

    std::function<void(ListItem& item)> ItemClick;
    std::function<void(int column)> ColumnClick;
    std::function<void()> Click, DblClick;
    std::function<void(int& cancel)> BeforeLabelEdit;
    std::function<void(int& cancel, QString& newString)> AfterLabelEdit;

private:
    friend class ListItem;
    int rowOf(const ListItem* item) const;
    ListItem* itemAtRow(int row) const;
    void applyIcons(int row);
    QAbstractItemView* current() const;
    QStandardItemModel* model_;
    QStackedWidget* stack_;
    QListView* iconView_;
    QTreeView* reportView_;
    std::vector<std::unique_ptr<ListItem>> items_;
    QPointer<ImageList> icons_;
    QPointer<ImageList> smallIcons_;
    int view_ = lvwIcon;
    bool multiSelect_ = false;
    int labelEdit_ = 0;
};

// ---- slider -----------------------------------------------------------------
// Change follows a finished change of Value (code, keys, click, end of a drag),
// Scroll every step of a drag.
class Slider : public QSlider, public Control {
public:
    explicit Slider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    int Min() const { return minimum(); }
    void setMin(int v) { setMinimum(v); }
    int Max() const { return maximum(); }
    void setMax(int v) { setMaximum(v); }
    int Value() const { return value(); }
    void setValue(int v);
    int SmallChange() const { return singleStep(); }
    void setSmallChange(int v) { setSingleStep(v); }
    int LargeChange() const { return pageStep(); }
    void setLargeChange(int v) { setPageStep(v); }
    int TickFrequency() const { return tickInterval(); }
    void setTickFrequency(int v) { setTickInterval(v); }
    // TickStyle 3: no ticks.
    void setTickStyle(int style);
    std::function<void()> Change, Scroll;

private:
    bool quiet_ = false;
};

// ---- up-down ----------------------------------------------------------------
// Value moves by Increment within Min..Max (wrapping when Wrap). UpClick and
// DownClick follow the arrows even at the ends; Change follows a new Value.
// With a buddy text box (or label) and SyncBuddy its text shows the value.
class UpDown : public QWidget, public Control {
public:
    explicit UpDown(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    void setValue(int v);
    int Increment() const { return increment_; }
    void setIncrement(int v) { increment_ = v; }
    bool Wrap() const { return wrap_; }
    void setWrap(bool on) { wrap_ = on; }
    QWidget* BuddyControl() const { return buddy_; }
    void setBuddyControl(QWidget* buddy, bool syncBuddy = true);
    // Presses an arrow as the user would.
    void clickUp();
    void clickDown();
    std::function<void()> Change, UpClick, DownClick;

private:
    void step(int direction);
    void syncBuddy();
    QToolButton* up_;
    QToolButton* down_;
    QWidget* buddy_ = nullptr;
    bool sync_ = false;
    int min_ = 0, max_ = 10, value_ = 0, increment_ = 1;
    bool wrap_ = false;
};

// ---- tab strip --------------------------------------------------------------
// Not a container: the pages are placed by the window into the client area
// (ClientLeft/Top/Width/Height, twips in the container's coordinates).
class TabStrip;

class Tab {
public:
    QString Key() const { return key_; }
    int Index() const;
    QString Caption() const;
    void setCaption(const QString& caption);
    QString ToolTipText() const;
    void setToolTipText(const QString& text);
    bool Selected() const;
    void setSelected(bool on);
    QString Tag;

private:
    friend class TabStrip;
    Tab(TabStrip* strip, const QString& key) : strip_(strip), key_(key) {}
    TabStrip* strip_;
    QString key_;
};

class TabStrip : public QWidget, public Control {
public:
    explicit TabStrip(QWidget* parent = nullptr);
    ~TabStrip() override;
    Tab& AddTab(const QString& key = {}, const QString& caption = {}, int index = 0);
    void RemoveTab(int index);
    void ClearTabs();
    int TabCount() const { return int(tabs_.size()); }
    Tab& Tabs(int index) const;
    Tab& Tabs(const QString& key) const;
    Tab* findTab(const QString& key) const;
    Tab* SelectedItem() const;
    void setSelectedItem(Tab* tab);
    int ClientLeft() const;
    int ClientTop() const;
    int ClientWidth() const;
    int ClientHeight() const;
    QTabBar* tabBar() const { return bar_; }
    // Follows every change of the selected tab, by the user or from code.
    std::function<void()> Click;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class Tab;
    int indexOf(const Tab* t) const;
    QTabBar* bar_;
    std::vector<std::unique_ptr<Tab>> tabs_;
    bool quiet_ = false;
};

} // namespace platform
