#pragma once
// The one-level undo of the plan: one record of the last input (the nodes it
// added or deleted). Undo hides the added nodes or shows the deleted ones;
// undoing again reverses that. Committing the record (a command starts or
// ends, the next input is recorded) deletes for good the nodes hidden then.
#include <cstdint>

#include "platform/vb/array.h"

namespace UndoModule {

constexpr int16_t UndoNone = 0;
constexpr int16_t UndoAdded = 1;
constexpr int16_t UndoAddedUndone = 4;
constexpr int16_t UndoDeleted = 5;

extern int16_t gUndoState;
extern vb::Array<int16_t> gUndoNodes;
extern int16_t gUndoCount;
extern int16_t gUndoMax;

int16_t CanUndo();   // -1 / 0
void CommitUndo();
void BeginAddRecord();
void RecordAdded(int16_t node);
void RecordNewAdded(int16_t node);
void RecordDeleted(int16_t list, bool append);
// Undoes or redoes the record and leaves nothing selected on lists 1-15; the
// window then removes its handle marks and refreshes the palettes.
void Undo();

// The store deletes a node for good: it leaves the record, so no commit or
// undo touches its slot again.
void ForgetNode(int16_t node);
// The drawing is emptied or replaced: the record goes without deleting
// anything (its nodes are gone with the drawing).
void DropRecord();

// The element an in-place change hides while it runs (-1 for none). Commits
// and undo leave it alone whatever starts meanwhile: the change itself shows
// it again or replaces it when it ends.
void HoldNode(int16_t node);
int16_t HeldNode();

} // namespace UndoModule
