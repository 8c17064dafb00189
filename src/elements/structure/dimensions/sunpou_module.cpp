#include "elements/structure/dimensions/sunpou_module.h"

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

KindTable<SunpouRec> gSunpouRec;

namespace SunpouModule {

void DrawSunpouElement(platform::Canvas& canvas, int16_t)
{
    NotifySymbolHandOver("SunpouModule::DrawSunpouElement", canvas, 0);
}

} // namespace SunpouModule

// ---- dimension records ----
namespace SunpouModule {
int16_t AllocSunpou(int16_t node)
{
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    KindTable<SunpouRec>& t = gSunpouRec;
    int16_t r = -1;
    if (t.Free >= 0 && t.Free < t.Count && t.find(t.Free)) {
        r = t.Free;
        t.Free = t.Rec[r].Owner;
    } else {
        t.Free = -1;
        if (t.Count >= t.Max) {
            const int32_t bound = int32_t(std::max(t.Count, t.Max)) + 10;
            if (bound > INT16_MAX)
                throw vb::RuntimeError(vb::ErrOverflow);
            t.Max = int16_t(bound);
        }
        if (t.Rec.ubound() < t.Max)
            t.Rec.redimPreserve(t.Max);
        r = t.Count++;
    }
    t.Rec[r].Owner = node;
    return r;
}

void FreeSunpou(int16_t r)
{
    KindTable<SunpouRec>& t = gSunpouRec;
    if (r < 0 || r >= t.Count || !t.find(r))
        return;
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    t.Rec[r].Owner = t.Free;
    t.Free = r;
}

void InitSunpouTable()
{
    gSunpouRec.resetHeader();
    gSunpouRec.Rec.redim(0);
}
} // namespace SunpouModule
