#include "print/printer_module.h"

#include <QCoreApplication>

#include "model3d/store/model_tables.h"
#include "platform/ui/form.h"
#include "print/model_views.h"

namespace PrinterModule {

void EnsureModel3D(int16_t& all)
{
    // Every model check makes the cached view pictures stale.
    gViewCacheValid = 0;
    if (TDClass::Building() != 0)
        return;
    const bool changed = CheckModelChanged(0) != 0;
    if (!changed && gTDFaceCount > gTDRenderFirst)
        return;
    const std::shared_ptr<TDClass> driver = GetTDClass();
    if (!driver) {
        CheckModelChanged(-1);
        return;
    }
    platform::setScreenMousePointer(11);
    QCoreApplication::processEvents();
    driver->Make3DAllData(all);
    platform::setScreenMousePointer(0);
    // The build itself adds parapets and rebuilds the derived elements: the
    // model answers the plan as the build left it. A build that did not
    // finish leaves the change reported.
    if (gModelBuilt != 0)
        CheckModelChanged(0);
    else
        CheckModelChanged(-1);
    // The frames follow whatever the model now holds.
    ComputeViewFrames();
}

} // namespace PrinterModule
