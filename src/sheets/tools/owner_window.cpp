/*
 * Ties a dialog to the active form and centres it there.
 */
#include "sheets/tools/owner_window.h"

#include <QWindow>

#include "platform/ui/form.h"

namespace SheetDialogs {

void CentreOnOwner(platform::Form& dialog)
{
    platform::Form* owner = platform::activeForm();
    if (owner && owner != &dialog) {
        // Asking for winId creates the native window; before that windowHandle can be null.
        dialog.winId();
        if (QWindow* w = dialog.windowHandle(); w && owner->windowHandle())
            w->setTransientParent(owner->windowHandle());
    }
    dialog.centerOnOwner(owner);
}

} // namespace SheetDialogs
