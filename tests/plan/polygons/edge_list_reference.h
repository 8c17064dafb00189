#pragma once
// Reference (plain) versions of the edge list's cleaning operations.
#include <cstdint>

namespace edge_ref {
bool SplitEdgesAtCrossings();
void CancelSharedEdges();
void RemoveRepeatedEdges();
void RemoveDuplicateEdges(int32_t t);
} // namespace edge_ref
