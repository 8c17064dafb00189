/*
 * Supplies an empty body: the node number is accepted and dropped.
 */
#include "plan/model/undo_module.h"

namespace UndoModule {
void RecordNewAdded(int16_t) {}
} // namespace UndoModule
