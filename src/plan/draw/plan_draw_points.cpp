/*
 * Answers two questions from the shared node store: how many nodes of a kind a draw list holds,
 * and which way a roof plane is hatched. Both return 0 when the list, node or record cannot be
 * found.
 */
#include "plan/draw/plan_draw_points.h"

#include <cstdlib>

#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

namespace CommonVozurModule {

int16_t CountObjectsInList(int16_t list, int16_t kind)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return 0;
    int16_t count = 0;
    // Limits the walk to the store's size, so links that form a loop still end.
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t n = head->First; IsNodeIndex(n) && guard-- > 0; n = gDrawNode[n].Next)
        if (IsKindOf(gDrawNode[n], kind) && count < INT16_MAX)
            ++count;
    return count;
}

int16_t GetRoofHatchStyle(int16_t node)
{
    if (!IsNodeIndex(node))
        return 0;
    int16_t n = node;
    // A node in list 13 has its record looked up through the node it links to.
    if (gDrawNode[n].List == 13)
        n = gDrawNode[n].QueryLink;
    if (!IsNodeIndex(n))
        return 0;
    const YanePlaneRec* r = gYaneRec.find(gDrawNode[n].RecIndex);
    if (!r || gDrawNode[n].RecIndex < 0)
        return 0;
    // Widened to 64 bits so that the difference of two far-apart coordinates cannot overflow.
    const int64_t ax = std::llabs(int64_t(r->EaveEnd.x) - r->EaveStart.x);
    const int64_t ay = std::llabs(int64_t(r->EaveEnd.y) - r->EaveStart.y);
    return ax >= ay ? 1 : 0;
}

} // namespace CommonVozurModule
