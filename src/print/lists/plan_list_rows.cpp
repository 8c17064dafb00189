/*
 * Turns the fittings and fixtures placed on one storey into the groups that the print lists show.
 * Each function walks the storey's object list in placing order, looks up the record of a node and
 * builds one group with its sub-rows. Nothing in the drawing is changed and the result is returned
 * by value, so it must be made again after the drawing changes.
 */
#include "print/lists/plan_list_rows.h"

#include <algorithm>

#include "elements/fittings/tategu_list_module.h"
#include "elements/fittings/tategu_module.h"
#include "elements/fittings/tategu_select_form.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storeys.h"

namespace ListPrintModule {
namespace {

// Holds a value at the 16-bit bounds instead of letting it wrap: 40000 becomes 32767.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); }

QString one() { return QStringLiteral("1"); }

// The kind of the fitting itself: its shutter or grille decides.
int16_t bodyKind(int16_t options)
{
    // The shutter is tested first, so a fitting with both a shutter and a grille counts as a
    // shutter fitting.
    if (options & TateguModule::kFlagAmado)
        return (options & TateguModule::kFlagAmadoType) ? 30 : 20;
    if (options & TateguModule::kFlagKousi)
        return 40;
    return 10;
}

// The nodes of a kind on a list in the order they were placed (a list
// holds its newest node first).
std::vector<int16_t> placedOrder(int16_t list, int16_t kind)
{
    std::vector<int16_t> out;
    ForEachOnList(list, [&](int16_t n) {
        if (IsKindOf(gDrawNode[n], kind))
            out.push_back(n);
    });
    // Without the reversal the latest placed object would head the list, and fixtures would get
    // their numbers backwards.
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<TateguListGroup> MakeTateguListRows(int16_t storey)
{
    std::vector<TateguListGroup> out;
    for (const int16_t n : placedOrder(CommonETCModule::GetTateguListOfStorey(storey), ObjKind::Tategu)) {
        const TateguRec* r = gTateguRec.find(gDrawNode[n].RecIndex);
        // A node whose record is not found is passed over like an opening, so the fields below can
        // be read without further tests.
        if (!r || r->TypeCode == TateguModule::Kaikou)
            continue;
        TateguListGroup g;
        g.symbol = TateguListModule::GetListSymbol(*r);
        g.name = TateguKindName(r->TypeCode);
        g.width = r->Width;
        g.height = r->Height;
        g.mountingHeight = clamp16(r->TopHeight);
        g.subRows.push_back({bodyKind(r->Options), r->MetalFlag ? QStringLiteral("金属製建具") : QStringLiteral("木製建具"),
                             QString(), one(), QStringLiteral("ヶ所")});
        // Body and frame are added to every group, so a fitting has at least two sub-rows.
        g.subRows.push_back({int16_t((r->Options & TateguModule::kFlagKenzai) ? 50 : 60), QStringLiteral("建具枠"),
                             QString(), one(), QStringLiteral("組")});
        if (r->Options & TateguModule::kFlagAmido)
            g.subRows.push_back({70, QStringLiteral("網戸"), QString(), one(), QStringLiteral("枚")});
        // The eave is counted in metres of the fitting's width: 1650 gives "1.65". A negative
        // width counts as 0.
        if (r->Options & TateguModule::kFlagHisashi)
            g.subRows.push_back({80, QStringLiteral("庇"), QString(),
                                 QString::number(double(std::max<int16_t>(r->Width, 0)) / 1000.0, 'f', 2),
                                 QStringLiteral("m")});
        out.push_back(std::move(g));
    }
    return out;
}

std::vector<BihinListGroup> MakeBihinListRows(int16_t storey)
{
    std::vector<BihinListGroup> out;
    const int16_t northMark = BihinModule::GetNorthMarkDef();
    for (const int16_t n : placedOrder(CommonETCModule::ClampStorey(storey), ObjKind::Bihin)) {
        const DrawNode& node = gDrawNode[n];
        // A negative definition code means there is no north mark to leave out.
        if (northMark >= 0 && node.Code == northMark)
            continue;
        BihinListGroup g;
        // Numbered by the rows already made, so a skipped north mark leaves no gap.
        g.number = QString::number(out.size() + 1);
        g.name = BihinModule::GetBihinKindName(node.Code);
        QString size;
        // A fixture without a record, or with a zero size, keeps its row and only lacks the size
        // text, for example "W1800×D600".
        if (const BihinRec* r = gBihinRec.find(node.RecIndex); r && r->Width > 0 && r->Depth > 0)
            size = QStringLiteral("W%1×D%2").arg(r->Width).arg(r->Depth);
        g.subRows.push_back({10, g.name, size, one(), QStringLiteral("台")});
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace ListPrintModule
