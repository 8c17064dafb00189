#pragma once
// One-level undo of the plan.
#include <cstdint>

namespace UndoModule {
// Records a node just added, so that undo can remove it. Pending: the undo
// record is not built yet, so nothing is recorded and nothing can be undone.
void RecordNewAdded(int16_t node);
} // namespace UndoModule
