#pragma once
// Menu items as the windows use them: Caption ("-" is a separator, "&" marks
// the access key), Checked, Enabled, Visible, Tag, Index and a Click event.
// Only code changes Checked: a click leaves it to the Click handler.
// An item with sub-items opens a sub-menu; top items go on a QMenuBar with
// attachTo(); PopupMenu shows an item's sub-menu at the mouse and returns
// after the chosen item's Click has run, as the original did.
#include <functional>
#include <memory>
#include <vector>

#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QPoint;

namespace platform {

class MenuItem {
public:
    explicit MenuItem(const QString& caption = {});
    ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    QString Caption() const;
    void setCaption(const QString& caption);
    bool Checked() const;
    void setChecked(bool on);
    bool Enabled() const;
    void setEnabled(bool on);
    bool Visible() const;
    void setVisible(bool on);
    int Index() const { return index_; }
    void setIndex(int index) { index_ = index; }
    QString Tag;
    std::function<void()> Click;

    // Sub-items, 0-based. index -1 appends.
    MenuItem& AddItem(const QString& caption, int index = -1);
    void RemoveItem(int position);
    void ClearItems();
    int ItemCount() const { return int(children_.size()); }
    MenuItem& Item(int position) const; // error 9 when outside
    MenuItem* Parent() const { return parent_; }

    // Runs Click as a user's choice would (nothing when disabled).
    void trigger();
    // Runs the open handlers (aboutToShow) of the menus above this item, top
    // first, as opening them would. The item's shortcut key does this before
    // it chooses the item, so an item a handler enables works by its key too.
    void openParents();

    QAction* action() const { return action_; }
    QMenu* menu();
    void attachTo(QMenuBar* bar);

private:
    void rebuild();
    MenuItem* parent_ = nullptr;
    QAction* action_;
    std::unique_ptr<QMenu> menu_;
    std::vector<std::unique_ptr<MenuItem>> children_;
    int index_ = -1;
    bool visible_ = true;
};

// Shows the sub-menu of `menu` at `globalPos` (the mouse when null) and
// waits for the choice. Nothing happens for an item without visible sub-items.
void PopupMenu(MenuItem& menu, const QPoint* globalPos = nullptr);

} // namespace platform
