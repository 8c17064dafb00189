// Column input (command 30): every left click places one column of the
// palette's kind, first removing the columns standing at that point in every
// storey the new one occupies, so a click on a column replaces it.
#include "program/program_globals.h"
#include "app/vozur_form.h"
#include "estimate/sheet_module.h"
#include "plan/geometry/layer_codes.h"
#include "plan/hit/hit_test.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"
#include "platform/draw/picturebox.h"
#include "platform/draw/vb_units.h"

namespace {
// Removes at most one column at p seen from the wall list of the storey
// (a through column of a lower storey included).
void removeColumnAt(PlanPoint p, int16_t storey, int16_t tolerance)
{
    const int16_t list = CommonETCModule::GetKabeListOfStorey(storey);
    CommonETCModule::DeleteDrawObject(CommonVozurModule::PickObjectInList(p, list, tolerance));
}
} // namespace

void VozurForm::HasiraInputMouseMove(int button, int shift, float x, float y)
{
    (void)button;
    SnapToGridOrAux(x, y, inputPt1, shift);
    DrawPointMark(inputPt1);
}

void VozurForm::HasiraInputMouseDown(int button, int shift, float x, float y)
{
    if (button != platform::vbLeftButton)
        return;
    if (mainCanvas->hasOverlay(QStringLiteral("LineShape"), 0))
        mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible = false;
    SnapToGridOrAux(x, y, inputPt1, shift);
    inputPt2 = {inputPt1.x < INT32_MAX - 10 ? inputPt1.x + 10 : inputPt1.x - 10, inputPt1.y};
    const int16_t t = KabeSelectForm.get().GetHasiraType();
    // No column kind chosen: neither a removal nor a stray element.
    if (t == 0)
        return;
    const int16_t kai = KabeSelectForm.get().GetHasiraKai(curKai);
    // The new column's node is taken first, so a full table keeps the old
    // column instead of losing it.
    const int16_t node = CommonETCModule::AddDrawLink(CommonETCModule::GetKabeListOfStorey(kai));
    if (node == -1)
        return;
    const int16_t tol = gKabeAtu[0];
    if (t == 5) {
        removeColumnAt(inputPt1, kai, tol);
        removeColumnAt(inputPt1, int16_t(kai + 1), tol);
    } else if (t == 9) {
        for (int16_t k = 1; k <= 3; ++k)
            removeColumnAt(inputPt1, k, tol);
    } else {
        CommonETCModule::DeleteDrawObject(CommonVozurModule::PickObjectInList(inputPt1, GetGaisyuType(), tol));
    }
    FillHasiraData(node, t);
    DrawVozur();
}

void VozurForm::MakeHasiraData(int16_t typ, int16_t kai)
{
    const int16_t node = CommonETCModule::AddDrawLink(CommonETCModule::GetKabeListOfStorey(kai));
    if (node == -1)
        return;
    FillHasiraData(node, typ);
}

void VozurForm::FillHasiraData(int16_t node, int16_t typ)
{
    DrawNode& d = gDrawNode[node];
    d.Kind = ObjKind::Kabe;
    d.Code = 0;
    d.PointCount = 2;
    d.Points.redim(2);
    d.Points[0] = inputPt1;
    d.Points[1] = inputPt2;
    const int16_t r = FileIOModule::AllocKabeRec();
    d.RecIndex = r;
    KabeRec& rec = gKabeRec[r];
    rec.Owner = node;
    rec.LineType = typ;
    rec.Heights1[0] = 0;
    rec.Heights1[1] = 0;
    rec.EstimateFlag = 0;
    rec.SheetId = typ == 3 ? SheetModule::GetOtherDefaultSheet(6) : int16_t(0);
}
