#include "elements/structure/stairs/kaidan_module.h"

#include "plan/draw/draw_handover.h"
#include "plan/model/object_store.h"

namespace KaidanModule {

void DrawKaidan(platform::Canvas& canvas, PointArray&, int16_t&, int16_t&, int16_t&, int32_t& colour, int16_t&,
                int16_t&, int16_t&, int16_t&)
{
    NotifySymbolHandOver("KaidanModule::DrawKaidan", canvas, colour);
}

int16_t GetNextKaidanPartShape(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    const int16_t next = gDrawNode[node].GroupNext;
    if (!IsNodeIndex(next))
        return -1;
    return int16_t(gDrawNode[next].Code & 0xF);
}

} // namespace KaidanModule
