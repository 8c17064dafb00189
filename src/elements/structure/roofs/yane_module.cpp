#include "elements/structure/roofs/yane_module.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/vb/error.h"

#include "plan/draw/draw_handover.h"

vb::Array<YaneAttrRec> gYaneAttr(0);
vb::Array<YaneAttrRec> gYaneAttrB(0);

namespace YaneModule {

void DrawDouma(platform::Canvas& canvas, PlanPoint&, PlanPoint&, DoumaRec&, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawDouma", canvas, colour);
}

void DrawEntotu(platform::Canvas& canvas, PlanPoint&, PlanPoint&, EntotuRec&, int32_t& colour)
{
    NotifySymbolHandOver("YaneModule::DrawEntotu", canvas, colour);
}

void DrawRoofWindow(platform::Canvas& canvas, PlanPoint&, PlanPoint&, RoofWindRec&, int32_t& colour,
                    RoofWindTextRec&)
{
    NotifySymbolHandOver("YaneModule::DrawRoofWindow", canvas, colour);
}

int16_t GetYaneFloorNo(int16_t) { return 0; }

} // namespace YaneModule

// ---- roof attribute tables ----
namespace YaneModule {
namespace {
YaneAttrRec defaultAttr() { return YaneAttrRec{gYaneAtumi, gYaneAtumi, 0, 0}; }

void initTable(vb::Array<YaneAttrRec>& t, int16_t n)
{
    t.redim(std::max<int16_t>(n, 0));
    for (int32_t i = 0; i < n; ++i)
        t[i] = defaultAttr();
}

void resetEntry(vb::Array<YaneAttrRec>& t, int16_t bound, int16_t r)
{
    if (t.ubound() != bound)
        t.redimPreserve(bound);
    if (YaneAttrRec* e = t.find(r))
        *e = defaultAttr();
}
} // namespace

void InitYaneAttrTable(int16_t n) { initTable(gYaneAttr, n); }
void InitYaneAttrTableB(int16_t n) { initTable(gYaneAttrB, n); }
void ResetYaneAttr(int16_t r) { resetEntry(gYaneAttr, gNokiRec.Max, r); }
void ResetYaneAttrB(int16_t r) { resetEntry(gYaneAttrB, gYaneRec.Max, r); }
} // namespace YaneModule
