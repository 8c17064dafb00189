// The view bar's options key: the sheet options dialog, and what a
// confirmed change means for the placed views.
#include "plan/draw/plan_draw_part_attr.h"
#include "print/model_views.h"
#include "sheets/document/cad_module.h"
#include "sheets/editor/cad_form.h"
#include "sheets/tools/cad_option_form.h"

void CADForm::RunViewBarOptions()
{
    CADOptionForm& d = CADOptionForm::instance();
    d.showModal();
    if (d.GetOK()) {
        CADModule::ResetUndoPart();
        if (d.IsRitumenModified()) {
            // The four cached elevation pictures are drawn anew with or
            // without the exterior works.
            gViewCacheBits = int16_t(gViewCacheBits & ~0xF);
            CommonVozurModule::ShowWallPartFaces(d.GetGaikou3D() ? -1 : 0);
        }
        AllDraw();
    }
    CADOptionForm::unload();
}
