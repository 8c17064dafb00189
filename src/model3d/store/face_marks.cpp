/*
 * Stores face marks in a flat table and finds them by owner, type and serial. Records with the
 * same hash form a circular doubly linked ring, and a KeyIndex beside the rings answers lookups
 * without walking them. The live table and the snapshot each have their own records, rings and
 * index, and share the same functions through Rings. A record's key may change only between
 * UnlinkMark and LinkMark; whatever moves or loads records in bulk ends by rebuilding rings and
 * index from the records. Deleted records stay in place as holes until CompactMarks fills them.
 */
#include "model3d/store/face_marks.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "platform/io/binstream.h"

vb::Array<FaceMarkRec> gFaceMarks(0);
// The count is the next index AllocMark hands out; the capacity is the upper bound the table was
// last dimensioned to, so the table has one slot more than the capacity.
int32_t gFaceMarkCount = 0;
int32_t gFaceMarkCapacity = 0;
// Filled with -1 because 0 is a valid record index and would look like a ring head.
std::array<int32_t, kMarkHashSize> gFaceMarkHash = [] {
    std::array<int32_t, kMarkHashSize> h{};
    h.fill(-1);
    return h;
}();
vb::Array<MarkLink> gFaceMarkLinks(0);
// Head of a chain through nextFree that ends at -1. AllocMark appends and does not draw from it.
int32_t gFaceMarkFree = -1;

vb::Array<FaceMarkRec> gFaceMarkSnapshot;
// Copying is sound because variables of one source file are initialised in the order they are
// defined, so the live heads are already -1.
std::array<int32_t, kMarkHashSize> gFaceMarkSnapshotHash = gFaceMarkHash;
vb::Array<MarkLink> gFaceMarkSnapshotLinks;

int16_t gLegacyFaceMarks = 0;

namespace {

// Packs the key without overlap: owner in the upper 32 bits, type in the next 16, serial in the
// lowest 16. Owner 2, type 3, serial 5 give 0x0000000200030005. The unsigned casts keep the sign
// bits of a negative type or serial out of the fields above.
uint64_t keyOf(int16_t owner, int16_t markType, int16_t serial)
{
    return uint64_t(uint32_t(int32_t(owner))) << 32 | uint64_t(uint16_t(markType)) << 16 | uint16_t(serial);
}
uint64_t keyOf(const FaceMarkRec& r) { return keyOf(r.owner, r.markType, r.serial); }

// Every owner above 4681 hashes to bucket 0, so a large house makes one ring
// of thousands of marks. Beside the rings this index maps a key to its linked
// records in the order they were linked (the ring's order reversed), so a
// lookup costs the same for every bucket. The rings stay the table's truth.
struct KeyIndex {
    // An open table (linear probing, a power of two long) from a key to the
    // record linked last under it; each record names the one linked before
    // it under the same key. No allocation per record, one probe per lookup.
    struct Slot {
        uint64_t key = 0;
        int32_t last = -1; // -1: an empty slot
    };
    // Differs from -1, which means linked with no earlier record under the key.
    static constexpr int32_t kUnlinked = -2;
    std::vector<Slot> table;
    // Counts occupied slots, that is distinct keys; several records under one key count once.
    std::size_t used = 0;
    std::vector<uint64_t> linkedKey;   // per record: the key it was linked under
    std::vector<int16_t> linkedBucket; // and the bucket whose ring holds it
    std::vector<int32_t> before;       // and the record linked before it (-1 none), or kUnlinked

    // Slots are chosen by the low bits, where unmixed keys hold just the serial. Mixing lets owner
    // and type decide too, so equal serials of many owners do not pile up in one run.
    static std::size_t mix(uint64_t k)
    {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return std::size_t(k);
    }
    // The key's slot, or the empty slot it would take.
    std::size_t slotOf(uint64_t key) const
    {
        // The mask works because the length is a power of two. The table must not be empty here,
        // and link keeps it at most half full, so the probe meets an empty slot and ends.
        const std::size_t mask = table.size() - 1;
        std::size_t i = mix(key) & mask;
        while (table[i].last != -1 && table[i].key != key)
            i = (i + 1) & mask;
        return i;
    }
    void grow()
    {
        // Slots must be placed anew because their home depends on the length. The keys are
        // distinct, so slotOf finds an empty slot for each.
        std::vector<Slot> old = std::move(table);
        table.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
        for (const Slot& s : old)
            if (s.last != -1)
                table[slotOf(s.key)] = s;
    }
    void erase(std::size_t i)
    {
        // Backward shift: later entries of the run move up so every probe
        // still reaches its key.
        const std::size_t mask = table.size() - 1;
        std::size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (table[j].last == -1)
                break;
            const std::size_t home = mix(table[j].key) & mask;
            // An entry stays if its home lies after the hole and up to its own place, counted
            // around the end. With the hole at 5, an entry at 6 whose home is 6 stays; one whose
            // home is 5 moves into the hole, and its old place becomes the hole.
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays)
                continue;
            table[i] = table[j];
            i = j;
        }
        table[i] = Slot{};
        --used;
    }

    void clear()
    {
        table.clear();
        used = 0;
        linkedKey.clear();
        linkedBucket.clear();
        before.clear();
    }
    void link(int32_t r, uint64_t key, int16_t bucket)
    {
        if (r < 0)
            return;
        if (std::size_t(r) >= linkedKey.size()) {
            linkedKey.resize(std::size_t(r) + 1, 0);
            linkedBucket.resize(std::size_t(r) + 1, -1);
            before.resize(std::size_t(r) + 1, kUnlinked);
        }
        // A record is listed under one key at a time, so linking it again first removes it from
        // the old one.
        if (before[std::size_t(r)] != kUnlinked) {
            int16_t old = 0;
            unlink(r, old);
        }
        linkedKey[std::size_t(r)] = key;
        linkedBucket[std::size_t(r)] = bucket;
        // Also creates the table on the first link. With 64 slots and 32 keys, 33 x 2 exceeds 64
        // and the table doubles to 128. The slot is looked up afterwards, since growing moves the
        // slots.
        if ((used + 1) * 2 > table.size())
            grow();
        Slot& s = table[slotOf(key)];
        if (s.last == -1) {
            s.key = key;
            ++used;
        }
        // The record goes in front of its key's chain, so find returns the one linked last.
        before[std::size_t(r)] = s.last;
        s.last = r;
    }
    // The bucket r was linked into; false when r is not indexed.
    bool unlink(int32_t r, int16_t& bucket)
    {
        if (r < 0 || std::size_t(r) >= before.size() || before[std::size_t(r)] == kUnlinked || table.empty())
            return false;
        // The key stored at linking is used, so the record is found even if its fields have
        // changed since.
        const uint64_t key = linkedKey[std::size_t(r)];
        bucket = linkedBucket[std::size_t(r)];
        const std::size_t i = slotOf(key);
        if (table[i].last == -1)
            return false;
        // Walk from the last linked back to r; after is the one linked after it.
        int32_t cur = table[i].last, after = -1;
        // The step limit ends the walk even if the chain were to run in a circle.
        for (std::size_t steps = 0; cur != r && cur >= 0 && steps < before.size(); ++steps) {
            after = cur;
            cur = before[std::size_t(cur)];
        }
        if (cur != r)
            return false;
        // Without a later record the slot itself points at r, so the slot steps back to the
        // earlier record, or is erased if there is none. Otherwise the later record is joined to
        // the earlier one.
        if (after == -1) {
            table[i].last = before[std::size_t(r)];
            if (table[i].last == -1)
                erase(i);
        } else {
            before[std::size_t(after)] = before[std::size_t(r)];
        }
        before[std::size_t(r)] = kUnlinked;
        return true;
    }
    int32_t find(uint64_t key) const
    {
        if (table.empty())
            return -1;
        return table[slotOf(key)].last;
    }
};

KeyIndex gIndex;
KeyIndex gSnapshotIndex;

// Holds references, so passing it by value still changes the global tables.
struct Rings {
    vb::Array<FaceMarkRec>& marks;
    std::array<int32_t, kMarkHashSize>& hash;
    vb::Array<MarkLink>& links;
    KeyIndex& index;
};
Rings mainRings() { return {gFaceMarks, gFaceMarkHash, gFaceMarkLinks, gIndex}; }
Rings snapshotRings() { return {gFaceMarkSnapshot, gFaceMarkSnapshotHash, gFaceMarkSnapshotLinks, gSnapshotIndex}; }

void clearHash(Rings t)
{
    t.hash.fill(-1);
    t.index.clear();
}

// Puts the record at the head of its bucket's ring. It must not be in a ring already, as its old
// neighbours would keep pointing at it.
void linkInto(Rings t, int32_t r, int16_t bucket)
{
    MarkLink* lr = t.links.find(r);
    if (!lr || bucket < 0 || bucket >= kMarkHashSize)
        return;
    const int32_t h = t.hash[std::size_t(bucket)];
    MarkLink* lh = t.links.find(h);
    MarkLink* lp = lh ? t.links.find(lh->Prev) : nullptr;
    // An empty bucket gets a ring of one, the record pointing at itself both ways.
    if (!lh || !lp) {
        lr->Prev = r;
        lr->Next = r;
    } else {
        // The record goes between the last and the first. Linking 7 into the ring 4, 2 gives 7, 4,
        // 2: 2 points on to 7, 4 points back to 7, and 7 becomes the head.
        lr->Next = h;
        lr->Prev = lh->Prev;
        lp->Next = r;
        lh->Prev = r;
    }
    t.hash[std::size_t(bucket)] = r;
    if (const FaceMarkRec* rec = t.marks.find(r))
        t.index.link(r, keyOf(*rec), bucket);
}

void unlinkFrom(Rings t, int32_t r)
{
    MarkLink* lr = t.links.find(r);
    // Next is -1 outside a ring, so unlinking twice does nothing the second time.
    if (!lr || lr->Next == -1)
        return;
    int16_t bucket = 0;
    // The index knows the bucket used at linking. The hash of the present fields is the fallback
    // and is right only while the key is unchanged.
    if (!t.index.unlink(r, bucket) || bucket < 0 || bucket >= kMarkHashSize) {
        const FaceMarkRec& m = t.marks[r];
        bucket = TDMarkModule::MarkHash(m.owner, m.markType, m.serial);
    }
    int32_t& head = t.hash[std::size_t(bucket)];
    // A ring of one leaves the bucket empty; otherwise the next record becomes the head.
    if (head == r)
        head = lr->Next == r ? -1 : lr->Next;
    if (MarkLink* ln = t.links.find(lr->Next))
        ln->Prev = lr->Prev;
    if (MarkLink* lp = t.links.find(lr->Prev))
        lp->Next = lr->Next;
    // Must come last: in a ring of one both neighbours are this same link.
    lr->Prev = -1;
    lr->Next = -1;
}

// The ring walk itself, bounded so a damaged ring cannot loop.
int32_t walkRing(Rings t, int16_t owner, int16_t markType, int16_t serial, int32_t limit)
{
    const int32_t head = t.hash[std::size_t(TDMarkModule::MarkHash(owner, markType, serial))];
    // An empty bucket has head -1, for which no record is found, so the walk ends at once.
    int32_t r = head;
    for (int32_t steps = 0; steps < limit; ++steps) {
        const FaceMarkRec* m = t.marks.find(r);
        const MarkLink* l = t.links.find(r);
        if (!m || !l)
            return -1;
        if (m->owner == owner && m->markType == markType && m->serial == serial)
            return r;
        r = l->Next;
        if (r == head)
            return -1;
    }
    return -1;
}

int32_t lookup(Rings t, int16_t owner, int16_t markType, int16_t serial, int32_t limit)
{
    // A key unknown to the index ends the search without a ring walk, so a record whose fields
    // were changed to this key without relinking is not found.
    const int32_t r = t.index.find(keyOf(owner, markType, serial));
    if (const FaceMarkRec* m = t.marks.find(r))
        if (m->owner == owner && m->markType == markType && m->serial == serial)
            return r;
    if (r == -1)
        return -1;
    // The record's key changed after it was linked: ask the ring.
    return walkRing(t, owner, markType, serial, limit);
}

// Links records in ascending order, so of two with the same key, say 3 and 9, a lookup returns 9.
// With freeHead, unused records are chained and the highest index comes first; null leaves
// nextFree alone.
void rebuild(Rings t, int32_t count, int32_t* freeHead)
{
    clearHash(t);
    t.links.redim(t.marks.ubound());
    const int32_t n = std::min<int32_t>(count, int32_t(t.marks.size()));
    for (int32_t i = 0; i < n; ++i) {
        FaceMarkRec& m = t.marks[i];
        if (m.inUse != 0) {
            linkInto(t, i, TDMarkModule::MarkHash(m.owner, m.markType, m.serial));
        } else if (freeHead) {
            m.nextFree = *freeHead;
            *freeHead = i;
        }
    }
}

// The order and widths of the fields are the file format; readRecord must read them in exactly the
// same sequence.
void writeRecord(platform::BinaryWriter& out, const FaceMarkRec& m)
{
    out.writeInteger(m.inUse);
    out.writeInteger(m.owner);
    out.writeInteger(m.serial);
    out.writeInteger(m.markType);
    out.writeLong(m.face);
    out.writeInteger(m.faceFlags);
    out.writeInteger(m.map);
    for (int32_t v : m.axisStart)
        out.writeLong(v);
    for (int32_t v : m.axisEnd)
        out.writeLong(v);
    out.writeInteger(m.offsetU);
    out.writeInteger(m.offsetV);
    out.writeLong(m.scaleU);
    out.writeLong(m.scaleV);
    out.writeInteger(m.fit);
    out.writeInteger(m.markState);
    for (uint8_t b : m.reserved)
        out.writeByte(b);
    out.writeLong(m.nextFree);
}

FaceMarkRec readRecord(platform::BinaryReader& in)
{
    FaceMarkRec m;
    m.inUse = in.readInteger();
    m.owner = in.readInteger();
    m.serial = in.readInteger();
    m.markType = in.readInteger();
    m.face = in.readLong();
    m.faceFlags = in.readInteger();
    m.map = in.readInteger();
    for (int32_t& v : m.axisStart)
        v = in.readLong();
    for (int32_t& v : m.axisEnd)
        v = in.readLong();
    m.offsetU = in.readInteger();
    m.offsetV = in.readInteger();
    m.scaleU = in.readLong();
    m.scaleV = in.readLong();
    m.fit = in.readInteger();
    m.markState = in.readInteger();
    for (uint8_t& b : m.reserved)
        b = in.readByte();
    m.nextFree = in.readLong();
    return m;
}

TDMarkModule::OldFaceMarkRec readOldRecord(platform::BinaryReader& in)
{
    TDMarkModule::OldFaceMarkRec m;
    m.inUse = in.readInteger();
    m.owner = in.readInteger();
    m.serial = in.readInteger();
    m.markType = in.readInteger();
    m.face = in.readInteger();
    m.map = in.readInteger();
    // These four bytes are passed over but count towards the record: with them the fields add up
    // to the 32 bytes ReadMarks expects for tag 30.
    in.skip(4);
    m.offsetU = in.readInteger();
    m.offsetV = in.readInteger();
    m.scaleU = in.readLong();
    m.scaleV = in.readLong();
    m.fit = in.readInteger();
    m.markState = in.readInteger();
    return m;
}

} // namespace

namespace TDMarkModule {

// Leaves the links as they are; ClearMarks and rebuild dimension them anew.
void ClearMarkHash() { clearHash(mainRings()); }

int16_t MarkHash(int16_t owner, int16_t markType, int16_t serial)
{
    // 16-bit arithmetic as the file's keys were hashed: an overflow gives 0.
    const int32_t a = int32_t(owner) * 7, b = int32_t(markType) * 3;
    if (a < INT16_MIN || a > INT16_MAX || b < INT16_MIN || b > INT16_MAX)
        return 0;
    const int32_t sum = a + b;
    if (sum < INT16_MIN || sum > INT16_MAX)
        return 0;
    // Widened again before the sign is dropped, because 32768 does not fit in 16 bits.
    const int32_t x = int32_t(int16_t(int16_t(sum) ^ serial));
    return int16_t((x < 0 ? -x : x) % 1021);
}

// The bucket must be the MarkHash of the record's present key, since the ring walk searches that
// bucket.
void LinkMark(int32_t record, int16_t bucket) { linkInto(mainRings(), record, bucket); }
void UnlinkMark(int32_t record) { unlinkFrom(mainRings(), record); }

int32_t LookupMark(int16_t owner, int16_t markType, int16_t serial)
{
    return lookup(mainRings(), owner, markType, serial, std::max<int32_t>(gFaceMarkCount, 1));
}

int32_t FindMark(int16_t owner, int16_t markType, int16_t serial, int32_t)
{
    return LookupMark(owner, markType, serial);
}

void RebuildMarkHash()
{
    // Reset first, or the new chain would run on into the old one.
    gFaceMarkFree = -1;
    rebuild(mainRings(), gFaceMarkCount, &gFaceMarkFree);
}

void ClearMarks()
{
    gFaceMarkCount = 0;
    gFaceMarkCapacity = 0;
    gFaceMarks.redim(0);
    ClearMarkHash();
    gFaceMarkLinks.redim(0);
    gFaceMarkFree = -1;
}

// Appends a blank record that is not linked yet: the caller fills in the key and then calls
// LinkMark. References into gFaceMarks must not be held across the call, since the table may be
// resized.
int32_t AllocMark()
{
    // Grows as soon as the count reaches the capacity: at 10 and 10 the capacity becomes 20.
    if (gFaceMarkCount >= gFaceMarkCapacity || gFaceMarkCount > gFaceMarks.ubound()) {
        gFaceMarkCapacity = std::max(gFaceMarkCapacity, gFaceMarkCount) + 10;
        gFaceMarks.redimPreserve(gFaceMarkCapacity);
        const int32_t old = gFaceMarkLinks.ubound();
        gFaceMarkLinks.redimPreserve(gFaceMarkCapacity);
        // Just the added links are reset; the existing ones carry the rings.
        for (int32_t i = std::max(old + 1, 0); i <= gFaceMarkCapacity; ++i)
            gFaceMarkLinks[i] = MarkLink{};
    }
    const int32_t m = gFaceMarkCount++;
    gFaceMarks[m] = FaceMarkRec{};
    return m;
}

void DeleteElementMarks(int16_t element)
{
    const int32_t n = std::min<int32_t>(gFaceMarkCount, int32_t(gFaceMarks.size()));
    for (int32_t i = 0; i < n; ++i) {
        FaceMarkRec& m = gFaceMarks[i];
        if (m.owner != element || m.inUse != -1)
            continue;
        // Unlinked while the key is still in the record. The slot is not closed up, so the indexes
        // of other marks stay valid.
        UnlinkMark(i);
        m.inUse = 0;
        m.nextFree = gFaceMarkFree;
        gFaceMarkFree = i;
    }
}

void DeleteElementsMarks(const std::vector<int16_t>& elements)
{
    if (elements.empty())
        return;
    if (elements.size() == 1) {
        DeleteElementMarks(elements.front());
        return;
    }
    // One pass over the table for the whole batch; marks are then freed in the
    // order one call per element would free them, so reused slots match.
    std::vector<std::pair<int16_t, std::size_t>> byOwner;
    byOwner.reserve(elements.size());
    for (std::size_t k = 0; k < elements.size(); ++k)
        byOwner.emplace_back(elements[k], k);
    // The stable sort keeps equal owners in call order, so lower_bound finds the first mention.
    // For {5, 2, 5} the marks of owner 5 go to hits[0] and hits[2] stays empty.
    std::stable_sort(byOwner.begin(), byOwner.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<int32_t>> hits(elements.size());
    const int32_t n = std::min<int32_t>(gFaceMarkCount, int32_t(gFaceMarks.size()));
    for (int32_t i = 0; i < n; ++i) {
        const FaceMarkRec& m = gFaceMarks[i];
        if (m.inUse != -1)
            continue;
        const auto it = std::lower_bound(byOwner.begin(), byOwner.end(), m.owner,
                                         [](const auto& e, int16_t owner) { return e.first < owner; });
        if (it != byOwner.end() && it->first == m.owner)
            hits[it->second].push_back(i);   // a repeated element finds nothing the second time
    }
    // Going through hits in call order, with ascending indexes inside, gives the same free chain
    // as separate calls.
    for (const std::vector<int32_t>& marks : hits)
        for (int32_t i : marks) {
            UnlinkMark(i);
            gFaceMarks[i].inUse = 0;
            gFaceMarks[i].nextFree = gFaceMarkFree;
            gFaceMarkFree = i;
        }
}

// ApplyFaceMark sets the flag again, so after a build it tells the marks that were applied from
// those that were not.
void ResetMarkUsedFlags()
{
    const int32_t n = std::min<int32_t>(gFaceMarkCapacity, int32_t(gFaceMarks.size()));
    for (int32_t i = 0; i < n; ++i)
        gFaceMarks[i].markState &= int16_t(~MARK_USED);
}

// Drops unused marks and marks without a face. Surviving records can change index, so an index
// taken earlier, such as TDFace::Mark, may name another record afterwards.
void CompactMarks()
{
    int32_t count = std::min<int32_t>(gFaceMarkCount, int32_t(gFaceMarks.size()));
    int32_t i = 0;
    while (i < count) {
        FaceMarkRec& m = gFaceMarks[i];
        if (m.inUse == 0 || m.face == -1) {
            --count;
            // i does not advance, because the record moved in must be tested too. From A, hole, C,
            // D the D moves to slot 1, is tested there, and A, D, C remain.
            m = gFaceMarks[count];   // holes are filled from the end
        } else {
            // With the face cleared, a mark that is not given a face again is dropped by the next
            // call.
            if (gNaikanExists)
                m.face = -1;
            ++i;
        }
    }
    gFaceMarkCount = count;
    gFaceMarkCapacity = count;
    gFaceMarks.redimPreserve(count);
    gFaceMarkFree = -1;
    RebuildMarkHash();
}

int32_t GetFaceMarkId(int32_t face)
{
    const TDFace* f = gTDFace.find(face);
    return f ? f->Mark : -1;
}

void LoadMarks(const vb::Array<OldFaceMarkRec>& records, int32_t count)
{
    const int32_t capacity = std::max(records.ubound(), 0);
    gFaceMarks.redim(capacity);
    gFaceMarkCapacity = capacity;
    // The count is limited to the records at hand, so the loop stays inside both tables.
    gFaceMarkCount = std::clamp(count, 0, int32_t(records.size()));
    for (int32_t i = 0; i < gFaceMarkCount; ++i) {
        const OldFaceMarkRec& o = records[i];
        FaceMarkRec& m = gFaceMarks[i];
        m.inUse = o.inUse;
        m.owner = o.owner;
        m.serial = o.serial;
        m.markType = o.markType;
        m.face = o.face;
        m.map = o.map;
        m.offsetU = o.offsetU;
        m.offsetV = o.offsetV;
        m.scaleU = o.scaleU;
        m.scaleV = o.scaleV;
        m.fit = o.fit;
        // The old layout brings no axis to this record; ApplyFaceMark takes it from the built face
        // when it lays a user setting on it.
        m.markState = int16_t(o.markState | MARK_AXIS_PENDING);
    }
    RebuildMarkHash();
}

void IndexMarkSnapshot()
{
    gFaceMarkSnapshot = gFaceMarks;
    // The snapshot gets rings of its own. Null is passed for the free chain, because that belongs
    // to the live table.
    rebuild(snapshotRings(), gFaceMarkCount, nullptr);
}

// With the index emptied, LookupSnapshotMark returns -1 and ApplySnapshotMark falls back to a
// plain ApplyFaceMark.
void FreeMarkSnapshot()
{
    gFaceMarkSnapshot.erase();
    gFaceMarkSnapshotLinks.erase();
    clearHash(snapshotRings());
}

int32_t LookupSnapshotMark(int16_t owner, int16_t markType, int16_t serial)
{
    // The limit comes from the snapshot's own size, as the live count may have changed since.
    return lookup(snapshotRings(), owner, markType, serial, std::max<int32_t>(int32_t(gFaceMarkSnapshot.size()), 1));
}

void WriteMarks(platform::BinaryWriter& out)
{
    out.writeLong(gFaceMarkCapacity);
    out.writeLong(gFaceMarkCount);
    // The capacity is an upper bound, so 20 means 21 records, including slots past the count. A
    // slot missing from the table is written blank to keep that number exact.
    if (gFaceMarkCapacity > 0)
        for (int32_t i = 0; i <= gFaceMarkCapacity; ++i) {
            const FaceMarkRec* m = gFaceMarks.find(i);
            writeRecord(out, m ? *m : FaceMarkRec{});
        }
}

// The table is emptied first, and every false return leaves it empty.
bool ReadMarks(platform::BinaryReader& in, int16_t tag)
{
    ClearMarks();
    int32_t capacity = 0, count = 0;
    // Tag 67 has two 4-byte numbers, capacity first; other tags have three 2-byte ones, count
    // first, and the third is dropped.
    if (!in.canHold(1, tag == 67 ? 8 : 6))
        return false;
    if (tag == 67) {
        capacity = in.readLong();
        count = in.readLong();
    } else {
        count = in.readInteger();
        capacity = in.readInteger();
        in.readInteger();
    }
    if (in.failed() || capacity < 0 || count < 0 || count > capacity)
        return false;
    if (capacity == 0)
        return true;
    const qint64 size = tag == 30 ? 32 : kFaceMarkBytes;
    // Tested before the tables are dimensioned, so a damaged capacity fails here instead of asking
    // for a huge array. The sum is made in 64 bits to avoid overflow at the largest capacity.
    if (!in.canHold(int64_t(capacity) + 1, size))
        return false;
    if (tag == 30) {
        vb::Array<OldFaceMarkRec> old(capacity);
        for (int32_t i = 0; i <= capacity; ++i)
            old[i] = readOldRecord(in);
        if (in.failed())
            return false;
        LoadMarks(old, count);
        return true;
    }
    gFaceMarks.redim(capacity);
    for (int32_t i = 0; i <= capacity; ++i)
        gFaceMarks[i] = readRecord(in);
    if (in.failed()) {
        ClearMarks();
        return false;
    }
    gFaceMarkCapacity = capacity;
    gFaceMarkCount = count;
    // Rings are not stored in the file, and the free chain is built afresh from inUse.
    RebuildMarkHash();
    return true;
}

} // namespace TDMarkModule
