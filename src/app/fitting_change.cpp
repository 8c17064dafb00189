// Fittings from the menus: the change in place of the selected fitting.
#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_set_dlg.h"
#include "plan/model/object_store.h"
#include "platform/io/registry.h"
#include "platform/ui/menu.h"

void VozurForm::buildFittingCommands()
{
    mnu(QStringLiteral("mnuTateguChange")).Click = [this] { StartTateguChange(); };
}

