#include "sheets/tools/owner_window.h"

#include <QWindow>

#include "platform/ui/form.h"

namespace SheetDialogs {

void CentreOnOwner(platform::Form& dialog)
{
    platform::Form* owner = platform::activeForm();
    if (!owner || owner == &dialog) {
        dialog.centerOnScreen();
        return;
    }
    dialog.winId();
    if (QWindow* w = dialog.windowHandle(); w && owner->windowHandle())
        w->setTransientParent(owner->windowHandle());
    const QRect o = owner->frameGeometry();
    const QRect me = dialog.frameGeometry();
    dialog.move(o.x() + (o.width() - me.width()) / 2, o.y() + (o.height() - me.height()) / 2);
}

} // namespace SheetDialogs
