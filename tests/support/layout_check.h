#pragma once
// What a user sees wrong in a window's layout: a control cut by the edge of
// what holds it or lying wholly outside it, a text cut by its control's own
// rectangle, sibling controls overlapping, and (asked for) a control a click
// at its centre cannot reach.
#include <algorithm>
#include <set>
#include <typeinfo>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QWidget>

#include "platform/ui/comctl.h"
#include "platform/ui/control.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"

namespace layoutcheck {

inline QString plainText(QString s)
{
    s.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    s.remove(QLatin1Char('&'));
    s.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return s;
}

inline QString nameOf(const QWidget* w)
{
    QString n = QString::fromLatin1(typeid(*w).name());
    if (!w->objectName().isEmpty())
        n += QLatin1Char(' ') + w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    else if (auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty())
        n += QStringLiteral(" \"") + l->text() + QLatin1Char('"');
    else if (auto* g = qobject_cast<const QGroupBox*>(w); g && !g->title().isEmpty())
        n += QStringLiteral(" \"") + g->title() + QLatin1Char('"');
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        n += QStringLiteral(" \"") + c->currentText() + QLatin1Char('"');
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        n += QStringLiteral(" \"") + e->text() + QLatin1Char('"');
    return n;
}

// The rectangle an SSPanel writes its caption in.
inline QRect captionArea(const platform::SSPanel* p)
{
    const int outer = p->BevelOuter() != 0 ? p->BevelWidth() : 0;
    const int inner = p->BevelInner() != 0 ? p->BevelWidth() : 0;
    const int m = outer + p->BorderWidth() + inner;
    return p->rect().adjusted(m + 2, m + 1, -m - 2, -m - 1);
}

inline int captionFlags(const platform::SSPanel* p)
{
    const int col = p->Alignment() / 3, row = p->Alignment() % 3;
    int a = col == 0 ? Qt::AlignLeft : col == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    a |= row == 0 ? Qt::AlignTop : row == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
    return a | Qt::TextWordWrap;
}

// The written parts of a one-line panel caption (the blanks between them
// may hold controls, as designs leave room in a caption for a text box).
inline std::vector<QRect> captionRuns(const platform::SSPanel* p)
{
    std::vector<QRect> runs;
    const QString t = p->Caption();
    if (t.isEmpty() || p->FloodType() != platform::ssFloodNone)
        return runs;
    const QFontMetrics fm(p->font());
    const QRect whole = fm.boundingRect(captionArea(p), captionFlags(p), t);
    if (whole.height() > fm.height() + 2)
        return {whole};
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0x3000); };
    for (int i = 0; i < t.size();) {
        if (blank(t[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < t.size() && !blank(t[j]))
            ++j;
        const int x = whole.left() + fm.horizontalAdvance(t.left(i));
        runs.emplace_back(x, whole.top(), fm.horizontalAdvance(t.mid(i, j - i)), whole.height());
        i = j;
    }
    return runs;
}

// Width and height the widget's text needs beyond the room its style gives
// it; empty when it fits.
inline QString textCut(QWidget* w)
{
    const QFontMetrics fm(w->font());
    auto report = [&](int needW, int haveW, int needH, int haveH) -> QString {
        if (needW <= haveW && needH <= haveH)
            return {};
        return QStringLiteral("text needs %1x%2, has %3x%4").arg(needW).arg(needH).arg(haveW).arg(haveH);
    };
    QStyle* st = w->style();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        const QString t = plainText(b->text());
        if (t.isEmpty())
            return {};
        QStyleOptionButton o;
        o.initFrom(b);
        o.text = b->text();
        o.icon = b->icon();
        o.iconSize = b->iconSize();
        QRect r;
        int extra = 0;
        if (qobject_cast<QCheckBox*>(b)) {
            r = st->subElementRect(QStyle::SE_CheckBoxContents, &o, b);
        } else if (qobject_cast<QRadioButton*>(b)) {
            r = st->subElementRect(QStyle::SE_RadioButtonContents, &o, b);
        } else if (qobject_cast<QPushButton*>(b)) {
            r = st->subElementRect(QStyle::SE_PushButtonContents, &o, b);
            if (!b->icon().isNull())
                extra = b->iconSize().width() + 4;
        } else if (auto* tb = qobject_cast<QToolButton*>(b)) {
            if (tb->toolButtonStyle() == Qt::ToolButtonIconOnly && !tb->icon().isNull())
                return {};
            // The label lies inside the button's frame.
            const int fw = st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, b);
            r = b->rect().adjusted(fw, fw, -fw, -fw);
            if (tb->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !tb->icon().isNull())
                r.setTop(r.top() + tb->iconSize().height());
        } else {
            r = b->rect();
        }
        return report(fm.horizontalAdvance(t) + extra, r.width(), fm.height(), r.height() + 2);
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText)
            return {};
        const QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QString t = plainText(l->text());
        // A caption of one word (no space, no line break) reads on one line:
        // a label too narrow for it breaks it between its characters.
        const bool oneWord = !t.contains(QLatin1Char(' ')) && !t.contains(QLatin1Char('\n'))
                             && !t.contains(QChar(0x3000));
        if (l->wordWrap() && !oneWord) {
            const QRect need = fm.boundingRect(QRect(0, 0, cr.width(), 10000), Qt::TextWordWrap, t);
            // A wrapped word longer than the line still shows cut.
            int longest = 0;
            for (const QString& line : t.split(QLatin1Char('\n')))
                for (const QString& word : line.split(QLatin1Char(' ')))
                    longest = std::max(longest, word.isEmpty() ? 0 : fm.horizontalAdvance(word.left(1)));
            return report(longest, cr.width(), need.height(), cr.height() + 2);
        }
        const QRect need = fm.boundingRect(QRect(0, 0, 10000, 10000), 0, t);
        return report(need.width(), cr.width(), need.height(), cr.height() + 2);
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable() && c->lineEdit())
            return textCut(c->lineEdit());
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = false;
        o.frame = c->hasFrame();
        const QRect r = st->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        return report(fm.horizontalAdvance(c->currentText()), r.width(), fm.height(), r.height() + 2);
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
            return {};
        QStyleOptionFrame o;
        o.initFrom(e);
        o.lineWidth = e->hasFrame() ? st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        QRect r = st->subElementRect(QStyle::SE_LineEditContents, &o, e);
        const QMargins m = e->textMargins();
        r = r.adjusted(m.left() + 2, m.top(), -m.right() - 2, -m.bottom());
        return report(fm.horizontalAdvance(e->text()), r.width(), fm.height(), r.height() + 2);
    }
    if (auto* p = dynamic_cast<platform::SSPanel*>(w); p && !p->Caption().isEmpty()
                                                         && p->FloodType() == platform::ssFloodNone) {
        const QRect area = captionArea(p);
        const QRect need = fm.boundingRect(area, captionFlags(p), p->Caption());
        int longest = 0;
        for (const QString& word : p->Caption().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longest = std::max(longest, fm.horizontalAdvance(word.left(1)));
        return report(longest, area.width(), need.height(), area.height() + 2);
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        const QString t = plainText(g->title());
        if (t.isEmpty())
            return {};
        return report(fm.horizontalAdvance(t) + 12, g->width(), 0, 0);
    }
    return {};
}

// The widgets a user sees as controls of their own: what the form's design
// names, and the buttons that tool bars lay out.
inline bool isControl(QWidget* w)
{
    return dynamic_cast<platform::Control*>(w) || qobject_cast<QToolButton*>(w);
}

// What the user sees of a control, in its parent: a transparent label
// without a border shows only its text.
inline QRect seenRect(QWidget* w)
{
    // A tool bar draws nothing of its own: what shows is its buttons.
    if (dynamic_cast<platform::Toolbar*>(w) && !w->autoFillBackground()) {
        QRect r;
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisibleTo(w))
                r |= c->geometry();
        return r.translated(w->pos());
    }
    auto* l = qobject_cast<QLabel*>(w);
    if (!l || l->autoFillBackground() || l->frameShape() != QFrame::NoFrame || !l->pixmap().isNull())
        return w->geometry();
    if (l->text().isEmpty())
        return QRect(w->pos(), QSize(0, 0));
    const QFontMetrics fm(l->font());
    int flags = int(l->alignment());
    if (l->wordWrap())
        flags |= Qt::TextWordWrap;
    return fm.boundingRect(l->contentsRect(), flags, plainText(l->text())).intersected(l->rect()).translated(w->pos());
}

struct Fault {
    QString where;
    QString what;
};

// Controls a window keeps out of sight on purpose, each named by its test
// with the reason.
using Parked = std::set<const QWidget*>;

// Placed so far outside what holds it that no layout slip put it there:
// before its top left corner, or beyond twice its size.
inline bool farOutside(const QWidget* parent, const QRect& g)
{
    return g.right() < 0 || g.bottom() < 0 || g.left() >= 2 * parent->width() || g.top() >= 2 * parent->height();
}

// A control, or a container with a control the user would see in it.
inline bool holdsControl(QWidget* w)
{
    if (isControl(w))
        return true;
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisibleTo(w) && holdsControl(c))
            return true;
    return false;
}

inline void checkChildren(QWidget* parent, const QString& path, std::vector<Fault>& out, bool reach = false,
                          const Parked& parked = {})
{
    std::vector<QWidget*> shown;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(parent))
            continue;
        const QString here = path + QStringLiteral(" / ") + nameOf(w);
        // Kept out of sight on purpose: nothing of it is read or clicked.
        if (parked.count(w))
            continue;
        // Wholly outside what holds it: parked on purpose, or misplaced where
        // the user never sees it (buttons below a dialog's bottom edge).
        if (!parent->rect().intersects(w->geometry())) {
            if (!farOutside(parent, w->geometry()) && holdsControl(w))
                out.push_back({here, QStringLiteral("lies outside its container (%1,%2 %3x%4 in %5x%6)")
                                         .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                         .arg(parent->width()).arg(parent->height())});
            continue;
        }
        if (isControl(w)) {
            // A control over the whole of what holds it is a background or a
            // click catcher, not a control the user reads.
            if (w->geometry().contains(parent->rect()))
                continue;
            shown.push_back(w);
            if (!parent->rect().contains(w->geometry()))
                out.push_back({here, QStringLiteral("cut by its container (%1,%2 %3x%4 in %5x%6)")
                                         .arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())
                                         .arg(parent->width()).arg(parent->height())});
            const QString cut = textCut(w);
            if (!cut.isEmpty())
                out.push_back({here, cut});
            // Where the user points at it, it is the control that answers
            // (a disabled one is read, not clicked: its place still counts).
            // A label without text or picture is a border or a backdrop
            // (a frame drawn round a picture): nothing to read or click.
            // A panel that holds controls is their backdrop: what the user
            // clicks is the controls on it, each checked in turn.
            auto* bare = qobject_cast<QLabel*>(w);
            bool backdrop = false;
            if (dynamic_cast<platform::SSPanel*>(w))
                for (QObject* o : w->children())
                    if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisibleTo(w) && isControl(c))
                        backdrop = true;
            if (reach && !backdrop && !(bare && bare->text().isEmpty() && bare->pixmap().isNull())) {
                // A tab strip is a background the pages' frames lie on: what
                // the user clicks of it is its row of tabs.
                QWidget* target = w;
                if (auto* t = dynamic_cast<platform::TabStrip*>(w))
                    target = t->tabBar();
                QString why = userinput::whyNotClickable(target);
                // The strip's own inner widgets are part of it.
                if (target != w && why.contains(QStringLiteral(" is covered by "))) {
                    QWidget* top = w->window();
                    QWidget* hit = top->childAt(target->mapTo(top, target->rect().center()));
                    if (hit && w->isAncestorOf(hit))
                        why.clear();
                }
                if (!why.isEmpty() && !why.endsWith(QStringLiteral(" is disabled")))
                    out.push_back({here, why});
            }
        }
        // The inner widgets of a compound control are its own business.
        if (!qobject_cast<QComboBox*>(w))
            checkChildren(w, here, out, reach, parked);
    }
    // Controls on a panel leave its caption readable.
    if (auto* p = dynamic_cast<platform::SSPanel*>(parent))
        for (const QRect& run : captionRuns(p))
            for (QWidget* w : shown)
                if (w->geometry().intersects(run))
                    out.push_back({path + QStringLiteral(" / ") + nameOf(w),
                                   QStringLiteral("covers the caption \"") + p->Caption() + QLatin1Char('"')});
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const QRect a = seenRect(shown[i]), b = seenRect(shown[j]);
            // One inside the other is a design's layering (a frame behind a
            // picture); a partial overlap hides part of one of them.
            if (!a.intersects(b) || a.contains(b) || b.contains(a))
                continue;
            // Frames stand on a tab strip as its pages.
            if (dynamic_cast<platform::TabStrip*>(shown[i]) || dynamic_cast<platform::TabStrip*>(shown[j]))
                continue;
            // A label under a copy of itself is its shadow.
            auto* la = qobject_cast<QLabel*>(shown[i]);
            auto* lb = qobject_cast<QLabel*>(shown[j]);
            if (la && lb && la->text() == lb->text())
                continue;
            out.push_back({path + QStringLiteral(" / ") + nameOf(shown[i]),
                           QStringLiteral("overlaps ") + nameOf(shown[j])});
        }
}

} // namespace layoutcheck
