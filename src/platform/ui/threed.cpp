/*
 * Qt widgets with Visual Basic style properties and events: paint code and state for a panel, thin
 * layers over Qt's buttons and tabs, and a splitter whose panes are addressed by name. The panel's
 * setters store a value and queue a repaint, and paintEvent works the whole picture out of those
 * fields. The toggles send user clicks and code changes through one setter, so the Click callback
 * follows real changes of state. The splitter keeps a list of panes beside a tree of nested
 * QSplitters; adding and removing panes must keep the two in step. Bad tab indexes and pane names
 * raise vb::RuntimeError.
 */
#include "platform/ui/threed.h"
#include "platform/sys/handler_errors.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QPainter>
#include <QSplitter>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include "platform/ui/event_wiring.h"
#include "platform/ui/twips.h"
#include "platform/vb/error.h"

namespace platform {

namespace {
// Raised for a tab index outside the existing tabs and for a tab count below 1.
constexpr int kErrInvalidProperty = 380;
constexpr int kErrElementNotFound = 35601;
constexpr int kErrKeyNotUnique = 35602;

// Draws one-pixel rings from the outside in and shrinks `r` past each, so on return the caller
// holds the area inside the bevel. Inset is raised with the two colours swapped. The loop ends
// early once `r` is down to one pixel in either direction.
void bevel(QPainter& p, QRect& r, int style, int width, const QPalette& pal)
{
    if (style == ssNone || width <= 0)
        return;
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor tl = style == ssRaised ? light : dark;
    const QColor br = style == ssRaised ? dark : light;
    for (int i = 0; i < width && r.width() > 1 && r.height() > 1; ++i) {
        p.setPen(tl);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(br);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

// ---- SSPanel -------------------------------------------------------------------
SSPanel::SSPanel(QWidget* parent, const QString& caption) : QWidget(parent), Control(this), caption_(caption) {}

void SSPanel::setCaption(const QString& caption) { caption_ = caption; update(); }
// The numeric setters clamp here so that paintEvent can use the fields unchecked. update() only
// queues a repaint, so several properties set in a row normally cost one paint.
void SSPanel::setAlignment(int alignment) { alignment_ = std::clamp(alignment, 0, 8); update(); }
void SSPanel::setBevelOuter(int bevel) { bevelOuter_ = std::clamp(bevel, 0, 2); update(); }
void SSPanel::setBevelInner(int bevel) { bevelInner_ = std::clamp(bevel, 0, 2); update(); }
void SSPanel::setBevelWidth(int pixels) { bevelWidth_ = std::clamp(pixels, 0, 30); update(); }
void SSPanel::setBorderWidth(int pixels) { borderWidth_ = std::clamp(pixels, 0, 30); update(); }
void SSPanel::setFloodType(int type) { floodType_ = std::clamp(type, 0, 5); update(); }
void SSPanel::setFloodPercent(int percent) { floodPercent_ = std::clamp(percent, 0, 100); update(); }
void SSPanel::setFloodColor(const QColor& c) { floodColor_ = c; update(); }
void SSPanel::setFloodShowPct(bool on) { floodShowPct_ = on; update(); }
void SSPanel::setBackColor(const QColor& c) { backColor_ = c; update(); }
void SSPanel::setForeColor(const QColor& c) { foreColor_ = c; update(); }

void SSPanel::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    // The old frame number means nothing in a new strip, so the animation begins again at the
    // first frame.
    frame_ = 0;
    update();
}

void SSPanel::setAnimationFrames(int frames)
{
    frames_ = std::clamp(frames, 1, 10000);
    frame_ = 0;
    update();
}

void SSPanel::setAnimationDelay(int ms)
{
    delay_ = std::clamp(ms, 1, 3600000);
    restartAnimation();
}

void SSPanel::setAnimationEnabled(bool on)
{
    animate_ = on;
    restartAnimation();
}

// The only place that starts or stops the timer. The old timer is killed first, so at most one
// runs and a new delay takes effect at once. A timerId_ of 0 means no timer, as Qt never returns 0
// for a started one.
void SSPanel::restartAnimation()
{
    if (timerId_ != 0) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    if (animate_ && frames_ > 1)
        timerId_ = startTimer(delay_);
}

void SSPanel::timerEvent(QTimerEvent* e)
{
    // Timers other than the animation's go to the base class.
    if (e->timerId() != timerId_)
        return QWidget::timerEvent(e);
    // With 4 frames the sequence is 0, 1, 2, 3, 0. The max keeps the divisor from being zero.
    frame_ = (frame_ + 1) % std::max(1, frames_);
    update();
}

void SSPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // An invalid colour means "not set", and the panel then follows the palette, including later
    // palette changes.
    const QColor back = backColor_.isValid() ? backColor_ : palette().color(QPalette::Window);
    const QColor fore = foreColor_.isValid() ? foreColor_ : palette().color(QPalette::WindowText);
    p.fillRect(rect(), back);
    QRect r = rect();
    // From here `r` shrinks step by step: outer bevel, border, inner bevel. With both bevels on, a
    // bevel width of 2 and a border of 3, a 100x40 panel leaves 86x26 for the content.
    bevel(p, r, bevelOuter_, bevelWidth_, palette());
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    bevel(p, r, bevelInner_, bevelWidth_, palette());
    if (r.width() <= 0 || r.height() <= 0)
        return;

    if (!picture_.isNull()) {
        QRect src = picture_.rect();
        if (frames_ > 1) {
            // A square picture counts as a side-by-side strip.
            const bool across = picture_.width() >= picture_.height();
            const int n = frames_;
            const int f = std::clamp(frame_, 0, n - 1);
            if (across) {
                // Integer division drops leftover pixels at the end of the strip. A 64x16 strip of
                // 4 frames gives w = 16, and frame 2 starts at x = 32. With more frames than
                // pixels the size is 0, the source is empty and nothing is drawn.
                const int w = picture_.width() / n;
                src = QRect(f * w, 0, w, picture_.height());
            } else {
                const int h = picture_.height() / n;
                src = QRect(0, f * h, picture_.width(), h);
            }
        }
        if (!src.isEmpty())
            p.drawPixmap(r.topLeft(), picture_, src);
    }

    if (floodType_ != ssFloodNone) {
        // Filled part: a share of the inner area, or a centred ellipse.
        QRect fill = r;
        // Widened to 64 bits so that the product cannot overflow before the division. A width of
        // 200 at 37 percent gives 74.
        const int w = int(int64_t(r.width()) * floodPercent_ / 100);
        const int h = int(int64_t(r.height()) * floodPercent_ / 100);
        QRegion filled;
        switch (floodType_) {
        case ssFloodLeftToRight: fill.setWidth(w); filled = fill; break;
        // QRect::right() is the last pixel inside, hence the + 1. For r covering 0 to 199 and w =
        // 74 the left edge becomes 126, and 126 to 199 is 74 pixels.
        case ssFloodRightToLeft: fill.setLeft(r.right() + 1 - w); filled = fill; break;
        case ssFloodTopToBottom: fill.setHeight(h); filled = fill; break;
        case ssFloodBottomToTop: fill.setTop(r.bottom() + 1 - h); filled = fill; break;
        case ssFloodCircle: {
            // Both axes scale with the percentage, so at 100 the ellipse touches the four sides
            // and the corners stay unfilled.
            QRect c(0, 0, w, h);
            c.moveCenter(r.center());
            filled = QRegion(c, QRegion::Ellipse);
            break;
        }
        default: break;
        }
        if (floodPercent_ > 0 && !filled.isEmpty()) {
            // Filling through a clip region lets rectangles and the ellipse share one fillRect
            // call.
            p.setClipRegion(filled);
            p.fillRect(r, floodColor_);
            p.setClipping(false);
        }
        if (floodShowPct_) {
            // The text reads in both halves: fore colour on the empty part,
            // the background colour on the filled part.
            const QString text = QString::number(floodPercent_) + QLatin1Char('%');
            // The same text is drawn twice at the same place under complementary clips, so a digit
            // crossing the edge of the fill changes colour in the middle.
            p.setClipRegion(QRegion(r).subtracted(filled));
            p.setPen(fore);
            p.drawText(r, Qt::AlignCenter, text);
            p.setClipRegion(filled.intersected(QRegion(r)));
            p.setPen(back);
            p.drawText(r, Qt::AlignCenter, text);
            p.setClipping(false);
        }
        // A flooded panel shows no caption, even with the percentage text switched off.
        return;
    }
    if (caption_.isEmpty())
        return;
    // Alignment 7 gives column 2 and row 1, the centre of the panel; 3 gives column 1 and row 0,
    // the top right.
    const int col = alignment_ / 3; // 0 left, 1 right, 2 centre
    const int row = alignment_ % 3; // 0 top, 1 middle, 2 bottom
    Qt::Alignment a = col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    a |= row == 0 ? Qt::AlignTop : row == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    p.setPen(isEnabled() ? fore : palette().color(QPalette::Disabled, QPalette::WindowText));
    p.drawText(r.adjusted(2, 1, -2, -1), int(a) | Qt::TextWordWrap, caption_);
}

void SSPanel::mousePressEvent(QMouseEvent* e)
{
    // pressed_ carries the press over to mouseReleaseEvent, which needs it to decide whether the
    // pair makes a click.
    ui_detail::notePress(*e, pressed_);
    e->accept();
}

void SSPanel::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = ui_detail::releaseMakesClick(*this, *e, pressed_);
    if (click && Click)
        RunHandler(Click);
}

void SSPanel::mouseDoubleClickEvent(QMouseEvent* e)
{
    // QWidget's own handler would pass a double click on to mousePressEvent. This override does
    // not, so the second press is not noted in pressed_.
    if (e->button() == Qt::LeftButton && DblClick)
        RunHandler(DblClick);
}

// ---- SSCommand ---------------------------------------------------------------------
SSCommand::SSCommand(QWidget* parent, const QString& caption) : QPushButton(caption, parent), Control(this)
{
    // In a QDialog a push button is auto-default, and Enter could then press it merely because it
    // has focus.
    setAutoDefault(false);
    ui_detail::connectClicked(this, Click);
}

void SSCommand::setPicture(const QPixmap& picture)
{
    ui_detail::setButtonPicture(this, picture);
}

// ---- SSRibbon ----------------------------------------------------------------------------
SSRibbon::SSRibbon(QWidget* parent, const QString& caption) : QToolButton(parent), Control(this)
{
    setText(caption);
    setCheckable(true);
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

// Qt calls this when the user clicks. Going through applyValue gives a click the same group
// handling and Click event as a change from code.
void SSRibbon::nextCheckState()
{
    // Only user clicks are held back here. setValue(false) skips this test, so code can leave a
    // group with no ribbon down.
    if (isChecked() && groupNumber_ > 0 && !allowAllUp_)
        return; // the pressed ribbon of a group stays down
    applyValue(!isChecked());
}

void SSRibbon::setValue(bool on) { applyValue(on); }

void SSRibbon::applyValue(bool on)
{
    // Click reports changes only, so setting the present value again must do nothing.
    if (on == isChecked())
        return;
    setChecked(on);
    updateIcon();
    // Releasing a ribbon never enters this loop, so the recursion is one level deep. If A is down
    // and B is pressed, B is checked first, then A reports Click(0), and B reports Click(-1) last.
    // A's handler therefore already sees B down.
    if (on && groupNumber_ > 0 && parentWidget()) {
        for (QObject* o : parentWidget()->children()) {
            // The class has no Q_OBJECT macro, so qobject_cast cannot pick it out. Only direct
            // children of the same parent count as one group.
            auto* r = dynamic_cast<SSRibbon*>(o);
            if (r && r != this && r->groupNumber_ == groupNumber_ && r->isChecked())
                r->applyValue(false);
        }
    }
    if (Click)
        Click(vbBool(on));
}

void SSRibbon::setPictureUp(const QPixmap& p) { up_ = p; updateIcon(); }
void SSRibbon::setPictureDn(const QPixmap& p) { down_ = p; updateIcon(); }

void SSRibbon::updateIcon()
{
    // Without a down picture the up picture serves both states.
    const QPixmap& pic = isChecked() && !down_.isNull() ? down_ : up_;
    if (pic.isNull())
        return;
    setIcon(QIcon(pic));
    setIconSize(pic.size());
    setToolButtonStyle(text().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void SSRibbon::setBackColor(const QColor& c)
{
    backColor_ = c;
    QPalette pal = palette();
    pal.setColor(QPalette::Button, c);
    setPalette(pal);
    setAutoFillBackground(c.isValid());
}

// ---- SSCheck / SSOption ---------------------------------------------------------------------
SSCheck::SSCheck(QWidget* parent, const QString& caption) : QCheckBox(caption, parent), Control(this) {}

// Replaces Qt's own toggling, so that a user click also raises Click through setValue.
void SSCheck::nextCheckState() { setValue(!isChecked()); }

void SSCheck::setValue(bool on)
{
    if (on == isChecked())
        return;
    setChecked(on);
    if (Click)
        Click(vbBool(on));
}

SSOption::SSOption(QWidget* parent, const QString& caption) : QRadioButton(caption, parent), Control(this)
{
    // setChecked does not emit `clicked`, so this covers user clicks and setValue has to call
    // Click itself, with no double report.
    connect(this, &QRadioButton::clicked, this, [this] {
        if (isChecked() && Click)
            Click(vbBool(true));
    });
}

void SSOption::setValue(bool on)
{
    if (on == isChecked())
        return;
    if (!on) {
        // Qt refuses to uncheck the selected button of an auto-exclusive group, so exclusivity is
        // lifted for the moment of the change. Clearing raises no Click.
        setAutoExclusive(false);
        setChecked(false);
        setAutoExclusive(true);
        return;
    }
    setChecked(true);
    if (Click)
        Click(vbBool(true));
}

SSFrame::SSFrame(QWidget* parent, const QString& caption) : QGroupBox(caption, parent), Control(this) {}

// ---- SSTab ------------------------------------------------------------------------------------
SSTab::SSTab(QWidget* parent, int tabs) : QTabWidget(parent), Control(this)
{
    // The first tabs are made before the signal is connected, so building the control raises no
    // Click.
    setTabs(std::max(1, tabs));
    current_ = currentIndex();
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Qt reports only the new index, so current_ remembers the one before it. Moving from tab
        // 0 to 2 calls Click(0) while Tab() already returns 2. current_ is updated before the
        // callback, so a handler that switches tabs again gets the right previous index.
        const int previous = current_;
        current_ = index;
        if (!quiet_ && index != previous && Click)
            Click(previous);
    });
}

// Qt quietly ignores bad indexes; the accessors below call this first to turn them into a run-time
// error.
void SSTab::checkTab(int tab) const
{
    if (tab < 0 || tab >= count())
        throw vb::RuntimeError(kErrInvalidProperty);
}

void SSTab::setTab(int tab)
{
    checkTab(tab);
    setCurrentIndex(tab);
}

void SSTab::setTabs(int tabs)
{
    if (tabs < 1)
        throw vb::RuntimeError(kErrInvalidProperty);
    // Adding the first tab or removing the current one changes the current index. quiet_ keeps
    // those changes from reaching Click.
    quiet_ = true;
    while (count() < tabs)
        addTab(new QWidget, QStringLiteral("Tab %1").arg(count()));
    while (count() > tabs) {
        // removeTab only detaches the page. Deleting it also destroys the controls placed on it.
        QWidget* w = widget(count() - 1);
        removeTab(count() - 1);
        delete w;
    }
    current_ = currentIndex();
    quiet_ = false;
}

QString SSTab::TabCaption(int tab) const { checkTab(tab); return tabText(tab); }
void SSTab::setTabCaption(int tab, const QString& caption) { checkTab(tab); setTabText(tab, caption); }
bool SSTab::TabVisible(int tab) const { checkTab(tab); return isTabVisible(tab); }
// The QTabWidget:: prefix is needed: without it the call would find this method again and recurse.
void SSTab::setTabVisible(int tab, bool on) { checkTab(tab); QTabWidget::setTabVisible(tab, on); }
bool SSTab::TabEnabled(int tab) const { checkTab(tab); return isTabEnabled(tab); }
void SSTab::setTabEnabled(int tab, bool on) { checkTab(tab); QTabWidget::setTabEnabled(tab, on); }
QWidget* SSTab::page(int tab) const { checkTab(tab); return widget(tab); }

// ---- SSSplitter ---------------------------------------------------------------------------------
struct SSSplitter::Pane {
    QString name;
    // The widget that actually sits in a QSplitter. It stays in place while controls come and go,
    // and its parent tells which splitter the pane is in.
    QWidget* holder = nullptr;
    // Becomes null by itself if the control is deleted elsewhere.
    QPointer<QWidget> control;
    bool lockWidth = false;
    bool lockHeight = false;
    // The size code last gave the pane (pixels, -1 none since a drag): a
    // lock keeps that size even before the splitter has laid the pane out.
    int givenWidth = -1;
    int givenHeight = -1;
};

SSSplitter::SSSplitter(QWidget* parent) : QWidget(parent), Control(this)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    root_ = new QSplitter(Qt::Horizontal, this);
    root_->setChildrenCollapsible(false);
    lay->addWidget(root_);
    hookSplitter(root_);
}

// Defined here because destroying the unique_ptrs needs the complete Pane type, which the header
// only declares.
SSSplitter::~SSSplitter() = default;

// Names match without regard to case. Panes are held by unique_ptr, so the returned reference
// stays valid when panes_ grows, but not once that pane is removed.
SSSplitter::Pane& SSSplitter::pane(const QString& name) const
{
    for (auto& p : panes_)
        if (p->name.compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    throw vb::RuntimeError(kErrElementNotFound);
}

bool SSSplitter::hasPane(const QString& name) const
{
    return std::any_of(panes_.begin(), panes_.end(),
                       [&](const auto& p) { return p->name.compare(name, Qt::CaseInsensitive) == 0; });
}

QStringList SSSplitter::paneNames() const
{
    QStringList r;
    for (auto& p : panes_)
        r << p->name;
    return r;
}

void SSSplitter::hookSplitter(QSplitter* s)
{
    connect(s, &QSplitter::splitterMoved, this, [this, s](int, int index) {
        dragging_ = true;
        // A drag overrides sizes set from code, so a later lock takes the size on screen instead.
        for (auto& p : panes_)
            p->givenWidth = p->givenHeight = -1;
        if (!PaneResize)
            return;
        for (auto& p : panes_) {
            // Handle `index` lies between widgets index - 1 and index: in A|B|C, moving handle 1
            // reports A and B. If a neighbour is a nested splitter, the ancestor test reports the
            // panes inside it.
            for (int i : {index - 1, index}) {
                QWidget* w = s->widget(i);
                if (w && (w == p->holder || w->isAncestorOf(p->holder)))
                    PaneResize(p->name);
            }
        }
    });
}

void SSSplitter::AddPane(const QString& name, const QString& relativeTo, int position)
{
    if (hasPane(name))
        throw vb::RuntimeError(kErrKeyNotUnique);
    if (!panes_.empty() && !relativeTo.isEmpty())
        (void)pane(relativeTo); // a missing relative fails before anything is made
    auto p = std::make_unique<Pane>();
    p->name = name;
    p->holder = new QWidget;
    auto* lay = new QVBoxLayout(p->holder);
    lay->setContentsMargins(0, 0, 0, 0);
    if (panes_.empty() || relativeTo.isEmpty()) {
        root_->addWidget(p->holder);
    } else {
        Pane& rel = pane(relativeTo);
        auto* s = qobject_cast<QSplitter*>(rel.holder->parentWidget());
        const Qt::Orientation o = position == ssPaneTop || position == ssPaneBottom ? Qt::Vertical : Qt::Horizontal;
        const bool before = position == ssPaneLeft || position == ssPaneTop;
        int i = s->indexOf(rel.holder);
        // A splitter has one direction. With a single child it can simply be turned, otherwise a
        // nested one is needed. In A|B, adding C below B puts a vertical splitter at B's place,
        // holding B and then C.
        if (s->orientation() != o && s->count() > 1) {
            // Split the relative pane's place with a new splitter.
            QList<int> sizes = s->sizes();
            auto* inner = new QSplitter(o);
            inner->setChildrenCollapsible(false);
            s->replaceWidget(i, inner);
            inner->addWidget(rel.holder);
            // replaceWidget leaves the old widget without a parent, which hides it, so it must be
            // shown again in its new place.
            rel.holder->show();
            s->setSizes(sizes);
            hookSplitter(inner);
            s = inner;
            i = 0;
        } else {
            s->setOrientation(o);
        }
        // Read before the insertion, which redistributes the space. The two panes then share it:
        // 101 pixels become 50 for the new pane and 51 for the relative. Before the first layout
        // the size may be 0, and Qt's own distribution stands.
        const int relSize = s->sizes().value(i);
        s->insertWidget(before ? i : i + 1, p->holder);
        QList<int> sizes = s->sizes();
        const int at = s->indexOf(p->holder);
        const int ri = s->indexOf(rel.holder);
        if (relSize > 1 && at >= 0 && ri >= 0) {
            sizes[at] = relSize / 2;
            sizes[ri] = relSize - relSize / 2;
            s->setSizes(sizes);
        }
    }
    // New panes and nested splitters bring new handles. Installing the same filter on a handle
    // again does not make it run twice.
    for (QSplitter* s : findChildren<QSplitter*>())
        for (int h = 0; h < s->count(); ++h)
            if (QSplitterHandle* handle = s->handle(h))
                handle->installEventFilter(this);
    panes_.push_back(std::move(p));
}

void SSSplitter::RemovePane(const QString& name)
{
    Pane& p = pane(name);
    // Takes the control out first; otherwise deleting the holder would delete it too.
    setPaneControl(name, nullptr);
    auto* s = qobject_cast<QSplitter*>(p.holder->parentWidget());
    delete p.holder;
    // Matched by address, and done last because `p` refers into this entry and dangles afterwards.
    panes_.erase(std::find_if(panes_.begin(), panes_.end(), [&](const auto& q) { return q.get() == &p; }));
    // A nested splitter left with one child gives its place back to it.
    if (s && s != root_ && s->count() == 1) {
        auto* outer = qobject_cast<QSplitter*>(s->parentWidget());
        if (outer) {
            // Saved because swapping the child can disturb the division of the outer splitter.
            // Removing C from A | (B over C) leaves A | B with the same widths.
            const QList<int> sizes = outer->sizes();
            QWidget* only = s->widget(0);
            outer->replaceWidget(outer->indexOf(s), only);
            only->show();
            outer->setSizes(sizes);
            s->deleteLater();
        }
    }
}

QWidget* SSSplitter::PaneControl(const QString& name) const { return pane(name).control.data(); }

void SSSplitter::setPaneControl(const QString& name, QWidget* control)
{
    Pane& p = pane(name);
    if (p.control == control)
        return;
    if (QWidget* old = p.control.data()) {
        p.holder->layout()->removeWidget(old);
        old->hide();
        // Qt parents own their children, so the old control now lives as long as the splitter's
        // parent rather than the pane.
        old->setParent(parentWidget());
    }
    p.control = control;
    if (control) {
        // A control moves out of any other pane first.
        for (auto& q : panes_)
            if (q.get() != &p && q->control == control) {
                q->holder->layout()->removeWidget(control);
                // Without this two panes would claim one control, and emptying the first would
                // pull it out of the second.
                q->control = nullptr;
            }
        control->setParent(p.holder);
        p.holder->layout()->addWidget(control);
        control->show();
    }
}

namespace {
// Sets the size of `w` along the splitter's axis in the nearest splitter of
// that orientation, taking the difference from its neighbour.
void resizeAlong(QWidget* w, Qt::Orientation o, int px)
{
    QWidget* child = w;
    // `child` trails one step behind, so on a match it is the splitter's direct member that
    // contains `w`. Setting the width of a pane in a vertical stack thus resizes the whole stack.
    for (QWidget* p = w->parentWidget(); p; child = p, p = p->parentWidget()) {
        auto* s = qobject_cast<QSplitter*>(p);
        if (!s || s->orientation() != o)
            continue;
        QList<int> sizes = s->sizes();
        const int i = s->indexOf(child);
        if (i < 0 || sizes.size() < 2)
            return;
        // The last member has no next neighbour and trades with the one before it. From {200,
        // 300}, asking 350 for the first gives {350, 150}, and asking 600 is cut to {500, 0}. Qt
        // may still adjust this to the widgets' minimum sizes.
        const int j = i + 1 < sizes.size() ? i + 1 : i - 1;
        const int total = sizes[i] + sizes[j];
        const int v = std::clamp(px, 0, total);
        sizes[i] = v;
        sizes[j] = total - v;
        s->setSizes(sizes);
        return;
    }
}
} // namespace

int SSSplitter::PaneWidth(const QString& name) const { return pixelsToTwips(pane(name).holder->width()); }
int SSSplitter::PaneHeight(const QString& name) const { return pixelsToTwips(pane(name).holder->height()); }

void SSSplitter::setPaneWidth(const QString& name, int twips)
{
    Pane& p = pane(name);
    const int px = std::max(0, twipsToPixels(twips));
    // Remembered for a later setLockWidth, since the holder may not have this width until the next
    // layout.
    p.givenWidth = px;
    // A locked pane has equal minimum and maximum widths, so the lock must move to the new size
    // before the splitter can follow.
    if (p.lockWidth)
        p.holder->setFixedWidth(px);
    resizeAlong(p.holder, Qt::Horizontal, px);
}

void SSSplitter::setPaneHeight(const QString& name, int twips)
{
    Pane& p = pane(name);
    const int px = std::max(0, twipsToPixels(twips));
    p.givenHeight = px;
    if (p.lockHeight)
        p.holder->setFixedHeight(px);
    resizeAlong(p.holder, Qt::Vertical, px);
}

bool SSSplitter::LockWidth(const QString& name) const { return pane(name).lockWidth; }
bool SSSplitter::LockHeight(const QString& name) const { return pane(name).lockHeight; }

void SSSplitter::setLockWidth(const QString& name, bool on)
{
    Pane& p = pane(name);
    p.lockWidth = on;
    if (on)
        p.holder->setFixedWidth(p.givenWidth >= 0 ? p.givenWidth : p.holder->width());
    else {
        // setFixedWidth set both limits, so unlocking has to reset both.
        p.holder->setMinimumWidth(0);
        p.holder->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void SSSplitter::setLockHeight(const QString& name, bool on)
{
    Pane& p = pane(name);
    p.lockHeight = on;
    if (on)
        p.holder->setFixedHeight(p.givenHeight >= 0 ? p.givenHeight : p.holder->height());
    else {
        p.holder->setMinimumHeight(0);
        p.holder->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

int SSSplitter::SplitterBarWidth() const { return root_->handleWidth(); }

int SSSplitter::Position() const
{
    const QList<int> sizes = root_->sizes();
    return sizes.size() >= 2 ? pixelsToTwips(sizes.first()) : 0;
}

void SSSplitter::setPosition(int twips)
{
    // Only the first two top-level members trade space. At 15 twips per pixel, 4500 twips turns
    // {200, 300, 100} into {300, 200, 100}.
    QList<int> sizes = root_->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::clamp(twipsToPixels(twips), 0, total);
    sizes[1] = total - sizes[0];
    root_->setSizes(sizes);
}

bool SSSplitter::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && qobject_cast<QSplitterHandle*>(watched)) {
        // dragging_ is set by splitterMoved, so a press and release on a handle without movement
        // raises no ResizeEnd.
        if (dragging_ && ResizeEnd) {
            // Cleared before the callback, so a release that arrives while the handler runs cannot
            // report the same drag again.
            dragging_ = false;
            ResizeEnd();
        }
        dragging_ = false;
    }
    // The base filter returns false, so the handle still gets the release and can finish its own
    // drag.
    return QWidget::eventFilter(watched, e);
}

} // namespace platform
