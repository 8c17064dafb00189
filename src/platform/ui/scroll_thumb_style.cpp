/*
 * Lets a base style draw the scroll bar and then paints a darker rounded thumb over the one it
 * drew. ensureScrollThumbStyle() installs this proxy on the application once.
 */
#include "platform/ui/scroll_thumb_style.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace platform {

namespace {

class ScrollThumbStyle : public QProxyStyle {
public:
    explicit ScrollThumbStyle(QStyle* base) : QProxyStyle(base) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        // A bar with nothing to scroll, or one drawn without its slider, keeps the base style's
        // look.
        if (control != CC_ScrollBar || !bar || bar->minimum == bar->maximum || !(bar->subControls & SC_ScrollBarSlider))
            return;
        // The rectangle comes from the style itself, so the painted thumb covers the place where
        // the base puts it.
        const QRect r = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (r.isEmpty())
            return;
        // A mid grey the groove's light grey sets off, darker while it is
        // held or pointed at.
        const bool enabled = bar->state & State_Enabled;
        const bool held = (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_Sunken | State_MouseOver));
        QColor fill = enabled ? QColor(0xA6, 0xA6, 0xA6) : QColor(0xC8, 0xC8, 0xC8);
        // darker(115) divides the brightness by 1.15, taking 166 to about 144.
        if (enabled && held)
            fill = fill.darker(115);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(fill.darker(130), 1));
        painter->setBrush(fill);
        const bool vertical = bar->orientation == Qt::Vertical;
        // The thumb is inset 2.5 pixels on each side across the bar and 0.5 along it: 16 by 100
        // becomes 11 by 99. The half pixels centre the one-pixel outline on whole pixels.
        const QRectF body = QRectF(r).adjusted(vertical ? 2.5 : 0.5, vertical ? 0.5 : 2.5, vertical ? -2.5 : -0.5,
                                               vertical ? -0.5 : -2.5);
        painter->drawRoundedRect(body, 2, 2);
        painter->restore();
    }
};

} // namespace

QStyle* makeScrollThumbStyle(QStyle* base) { return new ScrollThumbStyle(base); }

void ensureScrollThumbStyle()
{
    static bool done = false;
    // Before the application exists the flag stays unset, so a later call can still do the work.
    if (done || !qApp)
        return;
    done = true;
    // A fresh instance is made by name because the proxy takes ownership of its base, while the
    // style in use belongs to the application. If the factory does not know the name, the current
    // style stays.
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    if (!base)
        return;
    QApplication::setStyle(makeScrollThumbStyle(base));
}

} // namespace platform
