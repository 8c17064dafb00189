#include "plan/polygons/floorless.h"

#include "plan/model/object_store.h"

namespace CommonVozurModule {

bool IsFloorlessRoom(int16_t node)
{
    const DrawNode* d = gDrawNode.find(node);
    if (!d || !IsKindOf(*d, ObjKind::Room))
        return false;
    const int16_t type = d->Code & 0xF;
    if (type == 2 || type == 3)
        return true;
    return (d->Code & 0x80) == 0 && (d->Code & 0x200) != 0;
}

} // namespace CommonVozurModule
