/*
 * Gives the palettes their common window behaviour: ownership by the plan window, placement at the
 * canvas corner, key filtering, dragging by a top band and drawn toolbar icons. Loading sets the
 * owner and flags, places the window and then hands over to OnPaletteLoad, which may place it
 * again. The size wanted at placement is kept until the first show, when the real frame is known
 * and the size can be applied once more.
 */
#include "app/palettes/input_palette.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "app/vozur_form.h"
#include "plan/draw/plan_draw_palette.h"
#include "platform/ui/comctl.h"
#include "platform/ui/control.h"

PaletteForm::PaletteForm(Traits traits) : traits_(traits)
{
    setKeyPreview(traits_.altFilter);
}

std::function<void(QWidget&)>& PaletteForm::SystemMoveHook()
{
    static std::function<void(QWidget&)> hook = [](QWidget& w) {
        if (QWindow* h = w.windowHandle())
            h->startSystemMove();
    };
    return hook;
}

// Buttons count from 1 and the first pressed one wins, so a pressed check button is reported only
// if no earlier button is down.
QString PaletteForm::PressedKey(const platform::Toolbar& bar)
{
    for (int i = 1; i <= bar.ButtonCount(); ++i)
        if (bar.Buttons(i).Value() == platform::tbrPressed)
            return bar.Buttons(i).Key();
    return QString();
}

QPixmap PaletteForm::ToolIcon(const QString& name)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    // The outline reaches one pixel past the given size, so 15 fills the 16-pixel square.
    p.drawRect(0, 0, 15, 15);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.left(1));
    return pm;
}

void PaletteForm::UseToolIcons(platform::Toolbar& bar)
{
    platform::ImageList* images = bar.imageList();
    if (!images)
        images = new platform::ImageList(&bar);
    // Two passes: every image is in the list before the list is attached and buttons refer to it
    // by key. Captions survive until the second pass because both passes test them.
    for (int i = 1; i <= bar.ButtonCount(); ++i) {
        platform::ToolbarButton& b = bar.Buttons(i);
        if (b.Caption().isEmpty() || b.Key().isEmpty())
            continue;
        images->Add(ToolIcon(b.Caption()), b.Key());
    }
    bar.setImageList(images);
    for (int i = 1; i <= bar.ButtonCount(); ++i) {
        platform::ToolbarButton& b = bar.Buttons(i);
        if (b.Caption().isEmpty() || b.Key().isEmpty())
            continue;
        b.setImage(b.Key());
        b.setCaption(QString());
    }
}

void PaletteForm::setOnTop(bool on)
{
    onTop_ = on;
    const QRect g = geometry();
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    // Changing a window flag hides the window and may forget its place.
    setGeometry(g);
    if (shown)
        show();
}

void PaletteForm::OnFormLoad()
{
    // Owned by the plan window: above it, minimised with it, no taskbar entry.
    if (VozurForm* owner = VozurForm::existing())
        setParent(owner, Qt::Tool);
    else
        setWindowFlag(Qt::Tool, true);
    // Cleared after the parent is set, since that call replaces the window flags.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    placeAtCanvasCorner();
    OnPaletteLoad();
}

void PaletteForm::OnFormUnload(int&)
{
    // The owner link goes before the window does.
    if (parentWidget())
        setParent(nullptr, windowFlags() & ~Qt::WindowType_Mask);
}

void PaletteForm::OnFormQueryUnload(int& cancel, int unloadMode)
{
    // Only closing from the window's own menu is refused; an unload from code goes through.
    if (unloadMode == platform::vbFormControlMenu)
        cancel = 1;
}

void PaletteForm::OnFormKeyDown(int& keyCode, int shift)
{
    if (!traits_.altFilter || !(shift & platform::vbAltMask))
        return;
    // Alt+Space lets pending events run first; Alt+F4 (F1 + 3) is swallowed by zeroing the code.
    if (keyCode == platform::vbKeySpace)
        QCoreApplication::processEvents();
    else if (keyCode == platform::vbKeyF1 + 3)
        keyCode = 0;
}

void PaletteForm::mousePressEvent(QMouseEvent* e)
{
    const QPointF p = e->position();
    // A left press at (10, 7) starts a move, while (9, 7) or (10, 8) goes to the base form.
    if (traits_.topBand && e->button() == Qt::LeftButton && p.y() < 8 && p.x() >= 10) {
        if (SystemMoveHook())
            SystemMoveHook()(*this);
        return;
    }
    platform::Form::mousePressEvent(e);
}

void PaletteForm::placeAtCanvasCorner(int widthTwips, int heightTwips, bool refit)
{
    float x = 0, y = 0;
    const PlanPoint corner = CommonVozurModule::GetCanvasScreenPos(nullptr, x, y);
    Move(corner.x, corner.y, widthTwips, heightTwips);
    // -1 means no refit, so a later call without refit cancels an earlier request.
    wantW_ = refit ? widthTwips : -1;
    wantH_ = refit ? heightTwips : -1;
}

void PaletteForm::showEvent(QShowEvent* e)
{
    platform::Form::showEvent(e);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if ((wantW_ >= 0 || wantH_ >= 0) && frameGeometry().size() != size())
        Move(Left(), Top(), wantW_, wantH_);
}

void PaletteForm::setClientSizePixels(int w, int h)
{
    const QPoint at = frameGeometry().topLeft();
    // Old limits would clamp the resize, so they are lifted first and stay lifted.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(std::max(0, w), std::max(0, h));
    move(at);
}
