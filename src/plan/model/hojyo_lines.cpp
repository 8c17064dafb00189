/*
 * Keeps auxiliary and grid lines in one growing table, hands out its slots and moves the table to
 * and from the drawing file. Two chains of indexes run through the records: freed slots link
 * through Kind, selected lines through SelNext, so a record must keep its index. Loading reads
 * into a separate array, replaces the table once that has succeeded, and then repairs the free
 * list and works out the selection head, which the file does not hold.
 */
#include "plan/model/hojyo_lines.h"

#include <algorithm>
#include <vector>

#include "platform/io/binstream.h"
#include "platform/vb/error.h"

vb::Array<HojyoLine> gHojyoLines;
int16_t gHojyoCount = 0;
int16_t gHojyoMax = 0;
int16_t gHojyoFree = -1;
int16_t gHojyoSelHead = -1;

namespace HojyoModule {

namespace {

// Highest upper bound of the table; it keeps the 16-bit indexes and the growth by 10 from
// overflowing.
constexpr int32_t kMaxUpper = 32760;

// A file's selected lines form a chain whose head was not saved: take the
// selected line no other one points to, if the chain from it holds exactly
// the selected lines. Otherwise the selection is dropped.
void recoverSelection()
{
    gHojyoSelHead = -1;
    std::vector<int16_t> selected;
    std::vector<uint8_t> pointedTo(std::size_t(std::max<int16_t>(gHojyoCount, 0)), 0);
    for (int16_t i = 0; i < gHojyoCount; ++i) {
        const HojyoLine& l = gHojyoLines[i];
        if (l.Storey != -1 && (l.Flags & kFlagSelected)) {
            selected.push_back(i);
            if (l.SelNext >= 0 && l.SelNext < gHojyoCount)
                pointedTo[std::size_t(l.SelNext)] = 1;
        }
    }
    if (selected.empty())
        return;
    int16_t head = -1;
    // Exactly one unpointed line can be the head. Two of them give -2 and none, as in a closed
    // ring, leaves -1; either way the walk below is skipped.
    for (int16_t i : selected)
        if (!pointedTo[std::size_t(i)]) {
            if (head != -1) {
                head = -2;
                break;
            }
            head = i;
        }
    std::size_t walked = 0;
    bool ok = head >= 0;
    if (ok) {
        std::vector<uint8_t> seen(pointedTo.size(), 0);
        for (int16_t cur = head; cur != -1;) {
            const HojyoLine* c = FindHojyoLine(cur);
            // The null test comes first because it also proves that cur lies inside the seen
            // table.
            if (!c || seen[std::size_t(cur)] || c->Storey == -1 || !(c->Flags & kFlagSelected)) {
                ok = false;
                break;
            }
            seen[std::size_t(cur)] = 1;
            ++walked;
            cur = c->SelNext;
        }
    }
    // The count exposes lines outside the chain. With 1 to 4 as the chain and 6 and 7 pointing at
    // each other, the walk finds 2 of 4 selected lines, so the selection is dropped.
    if (ok && walked == selected.size()) {
        gHojyoSelHead = head;
        return;
    }
    for (int16_t i : selected) {
        gHojyoLines[i].Flags = int16_t(gHojyoLines[i].Flags & ~kFlagSelected);
        gHojyoLines[i].SelNext = -1;
    }
}

// A free list must stay inside the table, on freed records, without cycles;
// a damaged one is cut where it leaves them.
void checkFreeList()
{
    std::vector<uint8_t> seen(std::size_t(std::max<int16_t>(gHojyoCount, 0)), 0);
    // Points at the field holding the next index, first the list head and then the Kind of each
    // freed record. Cutting the list is thus one write: if slot 3 leads to a slot in use, slot 3's
    // Kind becomes -1.
    int16_t* link = &gHojyoFree;
    while (*link != -1) {
        HojyoLine* l = FindHojyoLine(*link);
        if (!l || l->Storey != -1 || seen[std::size_t(*link)]) {
            *link = -1;
            break;
        }
        seen[std::size_t(*link)] = 1;
        link = &l->Kind;
    }
}

} // namespace

HojyoLine* FindHojyoLine(int16_t i)
{
    if (i < 0 || i >= gHojyoCount)
        return nullptr;
    return gHojyoLines.find(i);
}

void ResetHojyoLines()
{
    gHojyoSelHead = -1;
    gHojyoFree = -1;
    gHojyoCount = 0;
    gHojyoMax = 10;
    gHojyoLines.redim(gHojyoMax);
}

// Takes a freed slot first and otherwise the next unused one. Just SelNext is set; a reused record
// still holds its old contents, including Storey -1 and the old link in Kind, so the caller must
// fill in the rest.
int16_t AllocHojyoLine()
{
    int16_t i;
    if (gHojyoFree == -1 || !FindHojyoLine(gHojyoFree)) {
        gHojyoFree = -1;
        if (gHojyoCount >= gHojyoMax) {
            if (int32_t(gHojyoMax) + 10 > kMaxUpper)
                return -1;
            gHojyoMax = int16_t(gHojyoMax + 10);
        }
        // Tested apart from the counter, since the array may be smaller than gHojyoMax says.
        if (gHojyoLines.ubound() < gHojyoMax)
            gHojyoLines.redimPreserve(gHojyoMax);
        i = gHojyoCount++;
    } else {
        i = gHojyoFree;
        gHojyoFree = gHojyoLines[i].Kind;
    }
    gHojyoLines[i].SelNext = -1;
    return i;
}

void SaveHojyoLines(platform::BinaryWriter& out)
{
    out.writeInteger(gHojyoCount);
    out.writeInteger(gHojyoMax);
    out.writeInteger(gHojyoFree);
    if (gHojyoMax == 0)
        return;
    // Writes the whole capacity, unused slots included, because the loader expects gHojyoMax + 1
    // records. The order of the fields must match LoadHojyoLines.
    for (int32_t i = 0; i <= gHojyoMax; ++i) {
        static const HojyoLine empty;
        const HojyoLine* l = gHojyoLines.find(i);
        const HojyoLine& r = l ? *l : empty;
        out.writeInteger(r.Flags);
        out.writeLong(r.X1);
        out.writeLong(r.Y1);
        out.writeLong(r.X2);
        out.writeLong(r.Y2);
        out.writeText(r.Label);
        out.writeInteger(r.Kind);
        out.writeInteger(r.SelNext);
        out.writeInteger(r.Storey);
    }
}

void LoadHojyoLines(platform::BinaryReader& in)
{
    const int16_t count = in.readInteger();
    const int16_t max = in.readInteger();
    const int16_t freeHead = in.readInteger();
    // Refuses impossible counters before the current table is touched. A free head must name a
    // slot handed out, so with a count of 0 only -1 passes.
    if (max < 0 || max > kMaxUpper || count < 0 || count > max || freeHead < -1 || freeHead >= count)
        throw vb::RuntimeError(vb::ErrInputPastEnd);
    vb::Array<HojyoLine> lines;
    lines.redim(max);
    if (max != 0) {
        // Each record takes at least 26 bytes.
        in.requireCount(int64_t(max) + 1, 26);
        for (HojyoLine& l : lines) {
            l.Flags = in.readInteger();
            l.X1 = in.readLong();
            l.Y1 = in.readLong();
            l.X2 = in.readLong();
            l.Y2 = in.readLong();
            l.Label = in.readText();
            l.Kind = in.readInteger();
            l.SelNext = in.readInteger();
            l.Storey = in.readInteger();
        }
    }
    // Reached after every record has been read; a read error before this leaves the old table in
    // place. The two checks below work on these globals and so must follow.
    gHojyoLines = std::move(lines);
    gHojyoCount = count;
    gHojyoMax = max;
    gHojyoFree = freeHead;
    checkFreeList();
    recoverSelection();
}

} // namespace HojyoModule
