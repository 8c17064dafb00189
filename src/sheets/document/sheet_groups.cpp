// Element groups (a type 6 entry followed by its members) and chained runs
// (consecutive entries joined by the chain bit) of a part's entry list.
#include <algorithm>

#include "sheets/document/cad_module.h"

namespace CADModule {

namespace {

// Treats a part's flat entry list as nested groups and chained runs. A group entry's Record tells
// how many of the entries after it belong to it, kCadInGroup marks those members, and kCadChained
// links an entry to the next one. The range functions walk back from an entry and hand out a first
// index and a size, over which ungrouping, counting and searching then run. Entries are deleted by
// setting kCadDeleted in Type, so indexes stay put until GroupSelected calls PackPartEntries as
// its last step.
CadPartRec* partAt(int16_t p)
{
    CadPartRec* pr = p < 0 ? nullptr : gCadPart.find(p);
    return pr;
}

// The entry when it lies inside the part's count and its list.
CadElemRef* entryAt(CadPartRec* pr, int32_t i)
{
    if (!pr || i < 0 || i >= pr->Count)
        return nullptr;
    return pr->Elems.find(i);
}

bool isGroupWord(const CadElemRef& e) { return (e.Type & ~kCadDeleted) == kCadEntryGroup; }
bool isLive(const CadElemRef& e) { return (e.Type & kCadDeleted) == 0; }

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

} // namespace

// Holds for members as well as for the group entry itself, in spite of the name. A deleted entry
// or an index outside the part gives false. A part of -1 is replaced by the current part, and the
// caller gets that number back.
bool IsGroupStart(int16_t entry, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    const CadElemRef* e = entryAt(partAt(part), entry);
    if (!e || !isLive(*e))
        return false;
    return e->Type == kCadEntryGroup || (e->Flags & kCadInGroup) != 0;
}

bool IsGroupStart(int16_t entry)
{
    int16_t p = -1;
    return IsGroupStart(entry, p);
}

void GetGroupRange(int16_t entry, int16_t& first, int16_t& size, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    first = entry;
    size = 1;
    if (!IsGroupStart(entry, part))
        return;
    CadPartRec* pr = partAt(part);
    // A member without a group entry before it (a broken part) stops at entry 0.
    for (int32_t f = entry; f >= 0; --f) {
        const CadElemRef* e = entryAt(pr, f);
        if (!e)
            break;
        if (!isGroupWord(*e))
            continue;
        // Overwritten at each group entry met on the way back, so the outermost group wins. With a
        // group at 3 (Record 6) and a nested one at 5 (Record 2), entry 7 first gives 5 and size
        // 3, then 3 and size 7.
        first = int16_t(f);
        size = clamp16(int64_t(e->Record) + 1);
        if (!(e->Flags & kCadInGroup))
            break;
    }
}

void GetGroupRange(int16_t entry, int16_t& first, int16_t& size)
{
    int16_t p = -1;
    GetGroupRange(entry, first, size, p);
}

// Like GetGroupRange, but able to stop at an inner group. Each group entry met takes one off
// levels, and the walk ends at a group whose size reaches entry, when levels is used up, or at a
// group entry without kCadInGroup. An entry outside a group leaves levels as it was.
void GetGroupRangeInPart(int16_t entry, int16_t& first, int16_t& size, int16_t& levels, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    first = entry;
    size = 1;
    if (!IsGroupStart(entry, part))
        return;
    CadPartRec* pr = partAt(part);
    for (int32_t f = entry; f >= 0; --f) {
        const CadElemRef* e = entryAt(pr, f);
        if (!e)
            break;
        if (!isGroupWord(*e))
            continue;
        first = int16_t(f);
        size = clamp16(int64_t(e->Record) + 1);
        levels = int16_t(levels - 1);
        if (entry - f < size || levels <= 0 || !(e->Flags & kCadInGroup))
            break;
    }
}

void UngroupElement(int16_t entry)
{
    if (!IsGroupStart(entry))
        return;
    int16_t first = 0, size = 0;
    GetGroupRange(entry, first, size);
    CadPartRec* pr = partAt(gCadCurPart);
    CadElemRef* g = entryAt(pr, first);
    if (!g)
        return;
    // Only marked, not removed: the member indexes used below stay valid, and UngroupSelected can
    // still read Record from this entry.
    g->Type = int16_t(g->Type | kCadDeleted);
    for (int32_t k = 1; k < size; ++k) {
        CadElemRef* m = entryAt(pr, first + k);
        if (!m)
            break;
        m->Flags = int16_t(m->Flags & ~kCadInGroup);
        // With a nested group at k = 2 whose Record is 2, k moves on to 4 and the loop goes on at
        // 5, so 3 and 4 keep kCadInGroup.
        if (m->Type == kCadEntryGroup)
            k += std::max<int32_t>(m->Record, 0);   // its members stay in the nested group
    }
}

void UngroupSelected()
{
    CadPartRec* pr = partAt(gCadCurPart);
    for (int32_t i = 0; pr && i < pr->Count; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e || e->Type != kCadEntryGroup || !(e->Flags & kCadSelected))
            continue;
        UngroupElement(int16_t(i));
        // Jumps over the members, so a selected group nested in this one is not dissolved in the
        // same pass.
        i += std::max<int32_t>(pr->Elems[i].Record, 0);
    }
}

void GroupSelected()
{
    if (!partAt(gCadCurPart))
        return;
    const int16_t g = PushElementGroup();
    CadPartRec& p = gCadPart[gCadCurPart];
    p.Elems[g].Flags = int16_t(p.Elems[g].Flags | kCadSelected);
    // Fixed before the loop appends copies, so the copies are not visited and copied again.
    const int32_t last = p.Count - 2;
    for (int32_t i = 0; i <= last; ++i) {
        // Taken by value, and the part is looked up again after AddElementRef, so no reference
        // into the list is held while it grows.
        const CadElemRef src = gCadPart[gCadCurPart].Elems[i];
        if (!(src.Flags & kCadSelected))
            continue;
        switch (src.Type) {
        case kCadEntryLine: case kCadEntryText: case kCadEntryPolyline: case kCadEntryGroup:
        case kCadEntryRect: case kCadEntryImage: case kCadEntryDim: case kCadEntryObject: {
            int16_t part = -1;
            const int16_t n = AddElementRef(src.Type, src.Record, part);
            CadPartRec& q = gCadPart[gCadCurPart];
            // The original is only marked, which keeps i valid for the rest of the loop. Deleted
            // entries match no case above and are passed over.
            q.Elems[i].Type = int16_t(q.Elems[i].Type | kCadDeleted);
            q.Elems[n].Group = src.Group;
            q.Elems[n].Flags = int16_t(src.Flags | kCadSelected | kCadInGroup);
            break;
        }
        default:
            break;
        }
    }
    PopElementGroup();
    PackPartEntries(gCadCurPart, true);
}

// Returns how many groups have a selected entry, not just whether there are some. After a hit the
// search goes on behind the outermost group: a selected entry 4 in a group at 3 with size 5
// continues at 8, so that group counts once.
int16_t SelectionHasGroups()
{
    CadPartRec* pr = partAt(gCadCurPart);
    int16_t n = 0;
    int32_t i = 0;
    while (pr && i < pr->Count) {
        const CadElemRef* e = entryAt(pr, i);
        if (e && (e->Flags & kCadSelected) && IsGroupStart(int16_t(i))) {
            ++n;
            int16_t first = 0, size = 0;
            GetGroupRange(int16_t(i), first, size);
            i = std::max<int32_t>(first + size, i + 1);
        } else {
            ++i;
        }
    }
    return n;
}

// An entry matches when its flags under mask equal value, so mask 0 with value 0 ignores the
// flags. Deleted groups fail the type test, and a negative start begins at 0.
int16_t FindGroupById(int16_t id, int16_t mask, int16_t value, int16_t start, int16_t& part)
{
    if (part == -1)
        part = gCadCurPart;
    CadPartRec* pr = partAt(part);
    for (int32_t i = std::max<int32_t>(start, 0); pr && i < pr->Count; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (e && (e->Flags & mask) == value && e->Type == kCadEntryGroup && e->Group == id)
            return int16_t(i);
    }
    return -1;
}

int16_t FindSelectedGroupById(int16_t id)
{
    int16_t p = -1;
    return FindGroupById(id, kCadSelected, kCadSelected, 0, p);
}

// Searches the members of the group around entry for a nested group with this id and returns its
// index. The enclosing group entry itself is not compared.
int16_t GetGroupMemberInfo(int16_t entry, int16_t id)
{
    if (!IsGroupStart(entry))
        return -1;
    int16_t first = 0, size = 0, levels = 1, p = -1;
    GetGroupRangeInPart(entry, first, size, levels, p);
    CadPartRec* pr = partAt(p);
    for (int32_t i = first + 1; i < first + size; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (e->Type == kCadEntryGroup && e->Group == id)
            return int16_t(i);
    }
    return -1;
}

void GetGroupLinePoints(int16_t entry, vb::Array<PlanPoint>& points, int16_t& count)
{
    int16_t first = 0, size = 0, levels = 1, p = -1;
    GetGroupRangeInPart(entry, first, size, levels, p);
    // Room for the whole range; only the first count points are filled, one start point per line.
    points.redim(size);
    count = 0;
    CadPartRec* pr = partAt(p);
    for (int32_t i = first + 1; i < first + size; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (e->Type != kCadEntryLine)
            continue;
        if (const CadLineRec* l = gCadLine.find(e->Record)) {
            points[count] = PlanPoint{l->x1, l->y1};
            ++count;
        }
    }
}

void SetElementChained(int16_t entry)
{
    CadElemRef& e = gCadPart[gCadCurPart].Elems[entry];
    e.Flags = int16_t(e.Flags | kCadChained);
}

// The chain bit links an entry to the one after it, so the last entry of a run lacks the bit and
// is recognised by the entry before it.
bool IsChainMember(int16_t entry)
{
    CadPartRec* pr = partAt(gCadCurPart);
    const CadElemRef* e = entryAt(pr, entry);
    if (!e)
        return false;
    if (isLive(*e) && (e->Flags & kCadChained))
        return true;
    if (entry <= 0)
        return false;
    const CadElemRef* before = entryAt(pr, entry - 1);
    return before && isLive(*before) && (before->Flags & kCadChained);
}

void FindChainOfElement(int16_t entry, int16_t& first, int16_t& size)
{
    size = 0;
    if (!IsChainMember(entry)) {
        first = entry;
        size = 1;
        return;
    }
    CadPartRec* pr = partAt(gCadCurPart);
    int32_t f = entry - 1;
    int32_t n = 0;
    for (const CadElemRef* e; (e = entryAt(pr, f)) && isLive(*e) && (e->Flags & kCadChained); --f)
        ++n;
    first = int16_t(f + 1);
    // Runs up to and including the first entry without the bit. With bits on 4 and 5 but not on 3
    // or 6, entry 5 counts 4 going back, then 5 and 6, giving first 4 and size 3.
    for (int32_t d = entry; d < pr->Count; ++d) {
        ++n;
        const CadElemRef* e = entryAt(pr, d);
        if (!e || !(e->Flags & kCadChained))
            break;
    }
    size = clamp16(n);
}

// Adds to lines and texts without clearing them, so the caller sets the starting values and can
// sum over several chains.
void CountChainLinesAndTexts(int16_t entry, int32_t& lines, int32_t& texts)
{
    if (!IsChainMember(entry))
        return;
    int16_t first = 0, size = 0;
    FindChainOfElement(entry, first, size);
    CadPartRec* pr = partAt(gCadCurPart);
    for (int32_t i = first; i < first + size; ++i) {
        const CadElemRef* e = entryAt(pr, i);
        if (!e)
            break;
        if (e->Type == kCadEntryLine)
            ++lines;
        else if (e->Type == kCadEntryText)
            ++texts;
    }
}

} // namespace CADModule
