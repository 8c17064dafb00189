// A new room whose type names a fixture gets that fixture on its first edge.
#include <array>

#include "app/vozur_form.h"
#include "elements/fixtures/bihin_module.h"
#include "estimate/sheet_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"

// Puts a fixture on the edge between the first two points of a node. A new node joins the room
// list and is tied to its record both ways, by RecIndex and Owner, before sheet, size, height and
// flags are filled in from the code. Fewer than two points, or no free node, makes nothing.
void VozurForm::MakeBihinObject(int16_t& code, const DrawNode& ref, int16_t unused)
{
    (void)unused;
    if (ref.PointCount < 2 || ref.Points.ubound() < 1)
        return;
    std::array<int32_t, 4> rect{};
    int32_t height = 0;
    BihinModule::GetBihinRect(code, rect, height);
    // Copied before AddDrawLink, since ref may itself be a node of the table that call changes.
    const PlanPoint p0 = ref.Points[0], p1 = ref.Points[1];
    const int16_t n = CommonETCModule::AddDrawLink(GetRoomType());
    if (n == -1)
        return;
    const int16_t r = FileIOModule::AllocBihinRec();
    {
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Bihin;
        d.PointCount = 2;
        d.Code = code;
        d.Points.redim(1);
        d.Points[0] = p0;
        d.Points[1] = p1;
        d.RecIndex = r;
    }
    BihinRec* rec = gBihinRec.find(r);
    if (!rec)
        return;
    rec->Owner = n;
    rec->SheetId = -1;
    try {
        SheetModule::GetBihinDefaultSheet(code, rec->SheetId);
    } catch (const vb::RuntimeError&) {
        // The fixture is made all the same, without an estimate sheet.
        rec->SheetId = 0;
    }
    if (BihinModule::GetBihinKindName(code).left(2) == QStringLiteral("汎用")) {
        // Generic fixtures get a fixed 1000 by 1000; others take the rectangle's sides, so 0, 0,
        // 1800, 900 gives 1800 by 900.
        rec->Width = 1000;
        rec->Depth = 1000;
    } else {
        BihinModule::GetBihinRect(code, rect, height);
        rec->Width = rect[2] - rect[0];
        rec->Depth = rect[3] - rect[1];
    }
    if (NaikanBihinRec* in = gNaikanBihin.find(r))
        in->OwnHeight = height;
    if (int16_t* sub = gBihinSub.find(r))
        *sub = BihinModule::GetBihinDefFlags(code);
    BihinModule::ChangeBihinUseCount(code, 1);
}
