#pragma once
// Internal helpers shared by the hit tests.
#include <cstdint>

#include "plan/model/object_store.h"

namespace HitTestDetail {
// GDI polygon-region answer (winding rule, right and bottom borders outside)
// for the first n points, without building a region.
bool PointInOutline(const PointArray& pts, int32_t n, int32_t x, int32_t y);
bool PassesLayer(int16_t node, int16_t layer);
// Pixels to millimetres at the plan view scale, rounded halves to even.
int32_t PixelsToMm(double pixels);

// Walks a list from a node along Next; fn(node, DrawNode) returns true to
// stop. A chain that never ends is cut at the table size.
template <typename Fn>
void WalkFrom(int16_t n, Fn fn)
{
    int32_t guard = int32_t(gDrawNode.size());
    while (IsNodeIndex(n) && guard-- > 0) {
        const int16_t next = gDrawNode[n].Next;
        if (fn(n, gDrawNode[n]))
            return;
        n = next;
    }
}

inline int16_t FirstOf(int16_t list)
{
    const DrawLink* h = Drawlinks.find(list);
    return h ? h->First : int16_t(-1);
}
} // namespace HitTestDetail
