/*
 * Wraps a tree of menu items around Qt actions and menus, with each item owning its action, its
 * sub-items and a sub-menu built on demand. Changes to the sub-items go through rebuild(), which
 * refills the sub-menu in their order, and a choice reaches Click through the action's triggered
 * signal. Constructed items also enter a shared list, which an application-wide event filter
 * searches on a key press so that the open handlers above a matching item run before Qt looks the
 * shortcut up.
 */
#include "platform/ui/menu.h"
#include "platform/sys/handler_errors.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include "platform/vb/error.h"

namespace platform {

namespace {

std::vector<MenuItem*>& liveItems()
{
    static std::vector<MenuItem*> items;
    return items;
}

// Without an active window no item matches, so a shortcut opens nothing then.
bool inActiveWindow(const QAction* a)
{
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return false;
    for (const QObject* o : a->associatedObjects())
        if (auto* w = qobject_cast<const QWidget*>(o); w && w->window() == active)
            return true;
    return false;
}

// A key that is an item's shortcut opens the menus above that item first,
// as Windows does before it runs a menu's accelerator: their open handlers
// may enable (or disable) the item. Qt asks the focus widget whether it
// overrides a shortcut before it looks the key up among the enabled ones,
// so the handlers run then.
class ShortcutOpensMenus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::ShortcutOverride)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // The keypad flag is dropped so that a digit on the keypad equals the same digit in a
        // shortcut.
        const QKeySequence pressed(QKeyCombination(k->modifiers() & ~Qt::KeypadModifier, Qt::Key(k->key())));
        // Matches are gathered first and run afterwards, because an open handler may add or remove
        // items and so change the list being walked.
        std::vector<MenuItem*> hits;
        for (MenuItem* m : liveItems()) {
            QAction* a = m->action();
            if (a->isSeparator() || a->shortcut() != pressed || !inActiveWindow(a))
                continue;
            // Each chain of menus opens once for the key.
            if (std::find_if(hits.begin(), hits.end(), [&](MenuItem* h) { return h->Parent() == m->Parent(); })
                == hits.end())
                hits.push_back(m);
        }
        for (MenuItem* m : hits)
            if (std::find(liveItems().begin(), liveItems().end(), m) != liveItems().end())
                m->openParents();
        // The event goes on to the focus widget, which can still claim the key for itself.
        return false;
    }
};

void watchShortcuts()
{
    // The filter belongs to the application and dies with it; the QPointer then turns null, and a
    // later item can install a new one. Without an application the next item constructed tries
    // again.
    static QPointer<ShortcutOpensMenus> filter;
    if (!filter && qApp) {
        filter = new ShortcutOpensMenus(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace

MenuItem::MenuItem(const QString& caption) : action_(new QAction)
{
    setCaption(caption);
    liveItems().push_back(this);
    watchShortcuts();
    QObject::connect(action_, &QAction::triggered, [this](bool checked) {
        // A menu item's check mark is the program's to set: a click does not
        // flip it (Qt has flipped a checkable action already; undo that).
        if (action_->isCheckable()) {
            // Signals are blocked so that putting the mark back is not reported as a second
            // change.
            const QSignalBlocker block(action_);
            action_->setChecked(!checked);
        }
        RunHandler(Click);
    });
}

MenuItem::~MenuItem()
{
    auto& live = liveItems();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Sub-items go while this item's action and menu still exist; each takes its own action along.
    children_.clear();
    delete action_;
}

QString MenuItem::Caption() const { return action_->isSeparator() ? QStringLiteral("-") : action_->text(); }

void MenuItem::setCaption(const QString& caption)
{
    // The separator flag is set both ways, so a separator given a real caption becomes an ordinary
    // item again.
    action_->setSeparator(caption == QStringLiteral("-"));
    action_->setText(caption == QStringLiteral("-") ? QString() : caption);
    if (menu_)
        menu_->setTitle(action_->text());
}

bool MenuItem::Checked() const { return action_->isChecked(); }

void MenuItem::setChecked(bool on)
{
    // An item turns checkable at its first check and stays so; clearing one that was never checked
    // leaves it plain.
    action_->setCheckable(on || action_->isCheckable());
    action_->setChecked(on);
}

bool MenuItem::Enabled() const { return action_->isEnabled(); }
void MenuItem::setEnabled(bool on) { action_->setEnabled(on); }
bool MenuItem::Visible() const { return visible_; }

void MenuItem::setVisible(bool on)
{
    visible_ = on;
    action_->setVisible(on);
}

QMenu* MenuItem::menu()
{
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setTitle(action_->text());
        action_->setMenu(menu_.get());
    }
    return menu_.get();
}

MenuItem& MenuItem::AddItem(const QString& caption, int index)
{
    // With three sub-items, 0 to 3 insert, 3 and -1 both append, and 4 raises the error.
    if (index < -1 || index > ItemCount())
        throw vb::RuntimeError(vb::ErrSubscript);
    auto item = std::make_unique<MenuItem>(caption);
    item->parent_ = this;
    MenuItem& ref = *item;
    children_.insert(index < 0 ? children_.end() : children_.begin() + index, std::move(item));
    rebuild();
    return ref;
}

void MenuItem::RemoveItem(int position)
{
    if (position < 0 || position >= ItemCount())
        throw vb::RuntimeError(vb::ErrSubscript);
    children_.erase(children_.begin() + position);
    rebuild();
}

void MenuItem::ClearItems()
{
    children_.clear();
    rebuild();
}

MenuItem& MenuItem::Item(int position) const
{
    if (position < 0 || position >= ItemCount())
        throw vb::RuntimeError(vb::ErrSubscript);
    return *children_[std::size_t(position)];
}

void MenuItem::rebuild()
{
    QMenu* m = menu();
    // QMenu::clear() deletes only actions the menu owns; these were made without a parent, so they
    // survive and can be added again.
    m->clear();
    for (auto& c : children_)
        m->addAction(c->action_);
}

void MenuItem::trigger()
{
    if (action_->isEnabled() && !action_->isSeparator())
        action_->trigger();
}

void MenuItem::openParents()
{
    // For File > Recent > an entry the chain is gathered as Recent, File and run backwards, so
    // File's handler comes first. The signal is emitted without showing a menu.
    std::vector<MenuItem*> chain;
    for (MenuItem* p = parent_; p; p = p->parent_)
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->menu_)
            emit (*it)->menu_->aboutToShow();
}

void MenuItem::attachTo(QMenuBar* bar)
{
    if (!children_.empty())
        menu()->setTitle(action_->text());
    bar->addAction(action_);
}

void PopupMenu(MenuItem& menu, const QPoint* globalPos)
{
    if (menu.ItemCount() == 0)
        return;
    menu.menu()->exec(globalPos ? *globalPos : QCursor::pos());
}

} // namespace platform
