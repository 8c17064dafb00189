// Deletion, the one-level undo snapshot and the draw-order commands of the
// current part.
#include <algorithm>

#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// The snapshot's role is tied to its part name, so renaming a part is enough to make it, or stop
// it being, the undo state.
const QString kUndoName = QStringLiteral("$$undo$$");
const QString kUndoWorkName = QStringLiteral("$$undo_w$$");
const QString kUndoHeldName = QStringLiteral("$$undo_h$$");

CadElemRef* entryAt(int16_t part, int32_t i)
{
    CadPartRec* pr = part < 0 ? nullptr : gCadPart.find(part);
    if (!pr || i < 0 || i >= pr->Count)
        return nullptr;
    return pr->Elems.find(i);
}

void markDeleted(CadElemRef* e)
{
    if (e)
        e->Type = int16_t(e->Type | kCadDeleted);
}

// Moves the selection of the current part to its end (front) or start (back).
void moveSelection(bool toFront)
{
    if (CountSelectedElements() == 0)
        return;
    // The selection is parked in a temporary part, because deleting it from the current part packs
    // the entries there.
    const int16_t c = gCadCurPart;
    const int16_t t = CreateTempPart();
    CopyPartElements(c, t, 0);
    const int16_t a = gCadPart[t].Count;
    int16_t part = c;
    DeleteSelectedElements(part);
    CadPartRec& cp = gCadPart[c];
    const CadPartRec& tp = gCadPart[t];
    const int32_t count = cp.Count;
    if (count + a > INT16_MAX) {
        ReleasePart(t);
        return;
    }
    if (cp.Max < count + a) {
        cp.Max = int16_t(count + a);
        cp.Elems.redimPreserve(cp.Max);
    }
    if (toFront) {
        for (int32_t k = 0; k < a; ++k)
            cp.Elems[count + k] = tp.Elems[k];
    } else {
        // Runs from the top down so no entry is overwritten before it has moved: with count 3 and
        // a 2, entry 2 goes to 4, 1 to 3 and 0 to 2, freeing slots 0 and 1.
        for (int32_t k = count - 1; k >= 0; --k)
            cp.Elems[k + a] = cp.Elems[k];
        for (int32_t k = 0; k < a; ++k)
            cp.Elems[k] = tp.Elems[k];
    }
    cp.Count = int16_t(count + a);
    ReleasePart(t);
}

} // namespace

// Only sets the deleted bit, so indexes stay valid until the part is packed. A part of -1 is
// replaced by the current part in the caller's variable too.
void MarkElementDeleted(int16_t entry, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    CadElemRef* e = entryAt(part, entry);
    if (!e)
        return;
    if (IsGroupStart(entry, part)) {
        int16_t first = 0, size = 0;
        GetGroupRange(entry, first, size, part);
        for (int32_t i = first; i < first + size; ++i)
            markDeleted(entryAt(part, i));
        return;
    }
    markDeleted(e);
    // A chained entry takes its successor with it; at the end of the part entryAt gives null,
    // which markDeleted ignores.
    if (e->Flags & kCadChained)
        markDeleted(entryAt(part, entry + 1));
}

void DeleteSelectedElements(int16_t& part)
{
    if (CountSelectedElements() == 0)
        return;
    if (part == -1)
        part = gCadCurPart;
    CadPartRec* pr = part < 0 ? nullptr : gCadPart.find(part);
    if (!pr)
        return;
    int32_t i = 0;
    while (i < pr->Count) {
        CadElemRef* e = entryAt(part, i);
        if (!e)
            break;
        // The step is settled before marking, since the deleted bit would make the comparison with
        // kCadEntryGroup fail. A group at 4 with Record 3 continues at 7.
        int32_t step = 1;
        if (!(e->Type & kCadDeleted) && (e->Flags & kCadSelected)) {
            // The group's range is marked whole; a group entry steps past it.
            if (e->Type == kCadEntryGroup)
                step = std::max<int32_t>(e->Record, 1);
            MarkElementDeleted(int16_t(i), part);
        }
        i += step;
    }
    PackPartEntries(part, true);
}

void SaveUndo()
{
    const int16_t u = FindOrAddPart(kUndoName, 1.0f);
    CopyPart(gCadCurPart, u, -1);
    CompactElementArrays();
}

// Swaps the drawing with the snapshot: the state being left becomes the new snapshot, so a second
// call undoes the undo.
void RestoreUndo()
{
    if (!HasUndoPart())
        return;
    const int16_t u = FindPart(kUndoName);
    const int16_t w = FindOrAddPart(kUndoWorkName, 1.0f);
    CopyPart(gCadCurPart, w, -1);
    CopyPart(u, gCadCurPart, 0);
    ReleasePart(u);
    gCadPart[w].Name = kUndoName;
}

bool HasUndoPart() { return FindPart(kUndoName) != -1; }

void ResetUndoPart()
{
    const int16_t u = FindOrAddPart(kUndoName, 1.0f);
    ReleasePart(u);
    CompactElementArrays();
}

// While renamed, the snapshot is invisible to HasUndoPart, and SaveUndo works on a different part.
// Returns -1 if there was none.
int16_t SetUndoPartAside()
{
    const int16_t u = FindPart(kUndoName);
    if (u != -1)
        gCadPart[u].Name = kUndoHeldName;
    return u;
}

// Drops any snapshot made in the meantime before the held one gets its name back.
void PutUndoPartBack(int16_t held)
{
    const int16_t u = FindPart(kUndoName);
    if (u != -1 && u != held)
        ReleasePart(u);
    if (held != -1 && gCadPart.find(held) && gCadPart[held].UseCount > 0)
        gCadPart[held].Name = kUndoName;
    CompactElementArrays();
}

void ReleaseHeldUndoPart(int16_t held)
{
    // The name check keeps a part that was already put back, or a reused index, from being
    // released.
    if (held != -1 && gCadPart.find(held) && gCadPart[held].UseCount > 0 && gCadPart[held].Name == kUndoHeldName)
        ReleasePart(held);
}

void BringSelectionToFront() { moveSelection(true); }
void SendSelectionToBack() { moveSelection(false); }

} // namespace CADModule
