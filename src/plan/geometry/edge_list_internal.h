#pragma once
// Slot primitives of the edge list shared by its operations.
#include <cstdint>

#include "plan/geometry/edge_list.h"

namespace GaisyuModule::detail {

// Append at slot count (grows by 20 slots; error 6 beyond 32767 edges).
void appendEdge(const GaisyuEdge& e);
// Remove slot i: the last edge of the list moves into it.
void removeEdge(int i);
// Remove slots i and j at once (i examined, j its partner): the former
// second-to-last edge goes to j and the former last to i where they fill a
// freed slot below the new count.
void removePair(int i, int j);
// |dx| < t and |dy| < t.
inline bool near(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t t)
{
    const int64_t dx = int64_t(ax) - bx, dy = int64_t(ay) - by;
    return dx < t && -dx < t && dy < t && -dy < t;
}

} // namespace GaisyuModule::detail
