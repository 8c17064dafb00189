// The fitting settings of the editing commands and the fitting element made
// at the end of a fitting input.
#include "app/editing/edit_tategu.h"

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/fittings/tategu_module.h"
#include "estimate/sheet_tategu.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "program/settings_files.h"
#include "platform/io/registry.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

int16_t gTateguWModify = 0;

namespace {
int16_t wholeOrZero(const QString& text)
{
    try {
        return vb::CInt(text.trimmed());
    } catch (const vb::RuntimeError&) {
        // Text that CInt rejects counts as 0, so a bad setting does not stop the caller.
        return 0;
    }
}
} // namespace

void LoadTateguWModify()
{
    gTateguWModify = wholeOrZero(
        CommonModule::GetIniString(QStringLiteral("Tategu"), QStringLiteral("WModify"), QStringLiteral("0"),
                                   DataHeimenIniPath()));
}

bool TateguKosyouOneRoom()
{
    const QString v = vb::GetSetting(QStringLiteral("TAMRIXPRO"), QStringLiteral("Heimen"),
                                     QStringLiteral("TateguKosyou"), QStringLiteral("0"));
    return wholeOrZero(v) == 0;
}

// ---- the fitting element ------------------------------------------------------

QString VozurForm::TateguSheetName(int16_t sheetId, int16_t& width, int16_t& height)
{
    return SheetModule::GetTateguSheetName(sheetId, width, height);
}

// Builds the element from the two input points and gCurTategu, and returns its node, or -1 when no
// link could be added.
int16_t VozurForm::MakeTateguObject()
{
    const int16_t node = CommonETCModule::AddDrawLink(GetTateguType());
    if (node == -1)
        return -1;
    DrawNode& d = gDrawNode[node];
    d.Kind = ObjKind::Tategu;
    d.Points.redim(3);
    // PointCount, not the size of the array, says how many points are in use.
    d.PointCount = 2;
    d.Points[0] = inputPt1;
    d.Points[1] = inputPt2;
    d.Code = tateguPlace;
    const int16_t kindId = CommonVozurModule::GetTateguInfo(gCurTategu);
    int16_t sheet = -1;
    // The estimate database may be missing or unreadable: the fitting then
    // keeps the current settings and gets no sheet.
    try {
        QString h, w, picture;
        SheetModule::GetTateguListSize(kindId, h, w, picture);
        gCurTategu.Name = picture;
        sheet = SheetModule::FindTateguSheet(kindId, gCurTategu.Width, gCurTategu.Height);
        if (sheet != -1) {
            // Width and height go in by reference, so the call can replace the size held in
            // gCurTategu, which is copied into the record below.
            TateguSheetName(sheet, gCurTategu.Width, gCurTategu.Height);
            const QString texture = SheetModule::GetTateguTexture(sheet);
            if (!texture.isEmpty())
                gCurTategu.Name = texture;
        }
    } catch (const vb::RuntimeError&) {
        // The error can come after a sheet was found, from the name or texture call, so the number
        // is put back to -1.
        sheet = -1;
    }
    const int16_t rec = FileIOModule::AllocTateguRec();
    // Looked up again by index, so the write does not rely on the reference d taken before the
    // record was allocated.
    gDrawNode[node].RecIndex = rec;
    if (TateguRec* r = gTateguRec.find(rec)) {
        *r = gCurTategu;
        // These three follow the copy of gCurTategu, which would otherwise overwrite them with the
        // values of the current settings.
        r->Owner = node;
        r->SheetId = sheet;
        r->EstimateFlag = 0;
    }
    // Comes last because the node needs its points and its record in place before its rooms are
    // looked for.
    TateguModule::FindTateguRooms(node, TateguKosyouOneRoom() ? int16_t(-1) : int16_t(0));
    return node;
}
