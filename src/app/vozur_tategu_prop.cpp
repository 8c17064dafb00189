// The fitting attribute command of the plan window.
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_set_dlg.h"
#include "plan/model/object_store.h"
#include "platform/io/registry.h"
#include "platform/vb/numeric.h"

namespace {
// Runs the fitting attribute dialog and compares the TateguKosyou setting before and after it; if
// it changed, the fittings on lists 4 to 6 are updated and the plan is redrawn.
int16_t readTateguKosyou()
{
    const QString v = vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"),
                                     QStringLiteral("TateguKosyou"), QStringLiteral("0"));
    // Text that is not a number counts as 0, the same as a missing setting.
    return vb::IsNumeric(v) ? int16_t(vb::Val(v)) : int16_t(0);
}
} // namespace

void VozurForm::OnMnuTateguPropClick()
{
    const int16_t before = readTateguKosyou();
    TateguSetDlg& dlg = TateguSetDlg::instance();
    dlg.showModal();
    if (!dlg.Cancel()) {
        const int16_t after = readTateguKosyou();
        if (after != before) {
            for (int16_t list = 4; list <= 6; ++list)
                ForEachOnList(list, [after](int16_t n) {
                    // The flag is inverted on the way: a setting of 0 passes -1, and anything else
                    // passes 0.
                    if (IsKindOf(gDrawNode[n], 2))
                        TateguModule::FindTateguRooms(n, after == 0 ? int16_t(-1) : int16_t(0));
                });
            DrawVozur();
        }
    }
    TateguSetDlg::unload();
}
