/*
 * Copies selected drawing elements into a buffer and pastes them back as new elements.
 * CopySelection empties the buffer and walks the selection chains; each element or group then goes
 * in node by node, with its record moved into a table of the buffer. Inside the buffer RecIndex,
 * GroupNext and GroupHead are buffer indexes, not drawing indexes, and PasteCopyBuffer translates
 * them into new records and new nodes. The buffer is only read while pasting, so the same copy can
 * be pasted repeatedly.
 */
#include "plan/model/copy_buffer.h"
#include "plan/model/sheet_rows.h"

#include "plan/model/bihin_catalog.h"
#include "plan/model/storeys.h"
#include "plan/model/undo.h"
#include "platform/sys/uihooks.h"

namespace VozurModule {

CopyBuffer gCopyBuffer;

namespace {

template <typename T>
T* findIn(vb::Array<T>& a, int16_t i)
{
    return a.find(i);
}

// Must agree with the switches in CopyElementToBuffer and PasteCopyBuffer. A kind added here alone
// would pass the test but be copied with RecIndex -1, without its record.
bool hasBufferTable(int16_t kind)
{
    switch (kind) {
    case ObjKind::Room: case ObjKind::Tategu: case ObjKind::Kabe: case ObjKind::Bihin:
    case ObjKind::Kaidan: case ObjKind::Site: case ObjKind::Sunpou:
        return true;
    default:
        return false;
    }
}

template <typename T>
int16_t push(std::vector<T>& v, T item)
{
    v.push_back(std::move(item));
    return int16_t(v.size() - 1);
}

// Selects a pasted element, or its whole group through the head.
void selectPasted(int16_t n)
{
    ForEachGroupMember(n, [](int16_t m) {
        DrawNode& d = gDrawNode[m];
        // A node that is already selected is passed over, so it does not enter the selection
        // twice.
        if (d.Kind & KindFlag::Selected)
            return;
        d.Kind = int16_t(d.Kind | KindFlag::Selected);
        CommonETCModule::AddToSelection(m);
    });
}

} // namespace

// Nodes and record tables are dropped together, since a node's RecIndex has a meaning only beside
// the tables it was copied with.
void ClearCopyBuffer() { gCopyBuffer = CopyBuffer{}; }

int16_t HasCopyData() { return gCopyBuffer.Nodes.empty() ? int16_t(0) : int16_t(-1); }

int16_t CopyElementToBuffer(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    const DrawNode& src = gDrawNode[node];
    const int16_t kind = int16_t(src.Kind & KindFlag::TestMask);
    // Only an element that has a record needs a table, so one with RecIndex -1 is copied whatever
    // its kind.
    if (src.RecIndex != -1 && !hasBufferTable(kind)) {
        vb::MsgBox(QStringLiteral("コピーできないデータです"), vb::vbOKOnly);
        return -1;
    }
    // The buffer cannot hold more nodes than a drawing can.
    if (gCopyBuffer.Nodes.size() > std::size_t(kNodeLimit))
        return -1;
    DrawNode copy = src;
    const int16_t r = src.RecIndex;
    if (r != -1) {
        int16_t b = -1;
        switch (kind) {
        case ObjKind::Room:
            // The interior and ceiling tables are read with the same index as gRoomRec. Where one
            // of them does not reach r, the buffer entry keeps an empty value for that part.
            if (const RoomRec* rec = gRoomRec.find(r)) {
                CopyBuffer::Room e{*rec, {}, {}};
                if (const NaikanRoomRec* i = gNaikanRooms.find(r))
                    e.Interior = *i;
                if (const TenjyouList* c = gTenjyouPolys.find(r))
                    e.Ceiling = *c;
                b = push(gCopyBuffer.Rooms, std::move(e));
            }
            break;
        case ObjKind::Tategu:
            if (const TateguRec* rec = gTateguRec.find(r))
                b = push(gCopyBuffer.Tategu, *rec);
            break;
        case ObjKind::Kabe:
            if (const KabeRec* rec = gKabeRec.find(r))
                b = push(gCopyBuffer.Kabe, *rec);
            break;
        case ObjKind::Bihin:
            if (const BihinRec* rec = gBihinRec.find(r)) {
                CopyBuffer::Bihin e{*rec, {}, 0};
                if (const NaikanBihinRec* i = gNaikanBihin.find(r))
                    e.Interior = *i;
                if (const int16_t* s = gBihinSub.find(r))
                    e.Side = *s;
                b = push(gCopyBuffer.Bihins, std::move(e));
            }
            break;
        case ObjKind::Kaidan:
            if (const KaidanRec* rec = gKaidanRec.find(r))
                b = push(gCopyBuffer.Kaidan, *rec);
            break;
        case ObjKind::Site:
            if (const SiteRec* rec = gSiteRec.find(r)) {
                CopyBuffer::Site e{*rec, {}};
                if (const SiteSubRec* s = gSiteSub.find(r))
                    e.Sub = *s;
                b = push(gCopyBuffer.Sites, std::move(e));
            }
            break;
        case ObjKind::Sunpou:
            if (const SunpouRec* rec = gSunpouRec.find(r))
                b = push(gCopyBuffer.Sunpou, *rec);
            break;
        default:
            break;
        }
        // A record index outside its table: the element goes without one.
        copy.RecIndex = b;
    }
    return push(gCopyBuffer.Nodes, std::move(copy));
}

void CopyGroupToBuffer(int16_t node)
{
    if (!IsNodeIndex(node) || (gDrawNode[node].Kind & KindFlag::Hidden))
        return;
    const DrawNode& d = gDrawNode[node];
    if (d.GroupNext == -1) {
        CopyElementToBuffer(node);
        return;
    }
    if (d.GroupHead != -1)
        return;   // copied through its head
    // A head that cannot be copied leaves the whole group out.
    const int16_t h = CopyElementToBuffer(node);
    if (h == -1)
        return;
    // The copied links still name drawing nodes, so they are cleared and rebuilt as buffer
    // indexes. The ring is chained backwards: with head 0 and members 1 and 2, node 1 points to 0,
    // node 2 to 1, and the head is set last, to 2.
    gCopyBuffer.Nodes[std::size_t(h)].GroupNext = -1;
    gCopyBuffer.Nodes[std::size_t(h)].GroupHead = -1;
    int16_t prev = h;
    ForEachGroupMember(node, [&](int16_t m) {
        if (m == node)
            return;
        const int16_t b = CopyElementToBuffer(m);
        if (b == -1)
            return;   // an uncopyable member leaves the ring
        // Nodes are reached by index and not through a kept reference, because each push may move
        // the vector's contents.
        gCopyBuffer.Nodes[std::size_t(b)].GroupNext = prev;
        gCopyBuffer.Nodes[std::size_t(b)].GroupHead = h;
        prev = b;
    });
    gCopyBuffer.Nodes[std::size_t(h)].GroupNext = prev;
}

void CopySelection()
{
    ClearCopyBuffer();
    for (int16_t list = 1; list <= 14; ++list) {
        if (gSelectChain[list].Count <= 0)
            continue;
        int32_t n = gSelectChain[list].First;
        // The step limit ends the walk even if the chain runs into a loop.
        for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
            const int32_t next = gDrawNode[n].SelectNext;
            // A group member is left to its head, so a group whose nodes are all selected still
            // enters the buffer once.
            CopyGroupToBuffer(int16_t(n));
            n = next;
        }
    }
}

int32_t FreeNodeCapacity()
{
    int32_t free = 0;
    // Counts the nodes chained on list 0, and stops at the table's size should the chain loop.
    for (int32_t n = Drawlinks[0].First; IsNodeIndex(n) && free < int32_t(gDrawNode.size()); n = gDrawNode[n].Next)
        ++free;
    int32_t fresh = 0;
    // Indexes run from 0 to kNodeLimit, which makes kNodeLimit + 1 slots. With Count 0 all of them
    // are still to be had, with Count 10 ten fewer.
    if (gDrawNodeMax <= kNodeLimit && Drawlinks[0].Count >= 0 && Drawlinks[0].Count <= kNodeLimit)
        fresh = kNodeLimit + 1 - Drawlinks[0].Count;
    return free + fresh;
}

// Works in three passes: create the nodes with their records, translate the group links, select
// the result. The order matters, because a link can point to a node made later and a group is
// selected through its links.
void PasteCopyBuffer(int16_t storey)
{
    const CopyBuffer& buf = gCopyBuffer;
    const std::size_t count = buf.Nodes.size();
    if (count == 0)
        return;
    // Checked before BeginAddRecord, so a refused paste starts no undo step.
    if (FreeNodeCapacity() < int32_t(count))
        return;
    UndoModule::BeginAddRecord();
    // Maps a buffer index to the new node; -1 stands for a node that was not made.
    std::vector<int16_t> made(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        const DrawNode& b = buf.Nodes[i];
        const int16_t kind = int16_t(b.Kind & KindFlag::TestMask);
        int16_t list;
        // Tategu and Kabe nodes go to the lists their own functions give for the storey; other
        // kinds use the clamped storey number itself as the list.
        if (kind == ObjKind::Tategu)
            list = CommonETCModule::GetTateguListOfStorey(storey);
        else if (kind == ObjKind::Kabe)
            list = CommonETCModule::GetKabeListOfStorey(storey);
        else
            list = CommonETCModule::ClampStorey(storey);
        const int16_t n = CommonETCModule::AddDrawLink(list);
        if (n == -1)
            break;   // cannot happen after the capacity check
        made[i] = n;
        DrawNode& d = gDrawNode[n];
        CommonETCModule::CopyNodeFields(b, d);

        // A RecIndex of -1 turns into a huge number here, which the test on -1 keeps from being
        // used. Other indexes are checked against the size of their table below.
        const auto r = std::size_t(b.RecIndex);
        if (b.RecIndex != -1) {
            int16_t nr = -1;
            switch (kind) {
            case ObjKind::Room:
                if (r < buf.Rooms.size()) {
                    nr = FileIOModule::AllocRoomRec(n);
                    gRoomRec[nr] = buf.Rooms[r].Rec;
                    // The copied record brings along the Owner of the element it was taken from,
                    // so Owner has to be set after the copy. The estimate flag starts again at 0.
                    gRoomRec[nr].Owner = n;
                    gRoomRec[nr].EstimateFlag = 0;
                    if (NaikanRoomRec* x = gNaikanRooms.find(nr))
                        *x = buf.Rooms[r].Interior;
                    if (TenjyouList* c = gTenjyouPolys.find(nr))
                        *c = buf.Rooms[r].Ceiling;
                }
                break;
            case ObjKind::Tategu:
                if (r < buf.Tategu.size()) {
                    nr = FileIOModule::AllocTateguRec();
                    gTateguRec[nr] = buf.Tategu[r];
                    gTateguRec[nr].Owner = n;
                    gTateguRec[nr].EstimateFlag = 0;
                }
                break;
            case ObjKind::Kabe:
                if (r < buf.Kabe.size()) {
                    nr = FileIOModule::AllocKabeRec();
                    gKabeRec[nr] = buf.Kabe[r];
                    gKabeRec[nr].Owner = n;
                    gKabeRec[nr].EstimateFlag = 0;
                }
                break;
            case ObjKind::Bihin:
                if (r < buf.Bihins.size()) {
                    nr = FileIOModule::AllocBihinRec();
                    gBihinRec[nr] = buf.Bihins[r].Rec;
                    gBihinRec[nr].Owner = n;
                    gBihinRec[nr].EstimateFlag = 0;
                    if (NaikanBihinRec* x = gNaikanBihin.find(nr))
                        *x = buf.Bihins[r].Interior;
                    if (int16_t* s = gBihinSub.find(nr))
                        *s = buf.Bihins[r].Side;
                    // The code is replaced first and the use count is then raised for the new
                    // code, so these two lines must keep their order.
                    gDrawNode[n].Code = TextModule::DuplicateBihinLink(gDrawNode[n].Code);
                    BihinModule::ChangeBihinUseCount(gDrawNode[n].Code, 1);
                }
                break;
            case ObjKind::Kaidan:
                if (r < buf.Kaidan.size()) {
                    nr = FileIOModule::AllocKaidanRec(n);
                    gKaidanRec[nr] = buf.Kaidan[r];
                    gKaidanRec[nr].Owner = n;
                    gKaidanRec[nr].EstimateFlag = 0;
                }
                break;
            case ObjKind::Site:
                if (r < buf.Sites.size()) {
                    nr = FileIOModule::AllocSiteRec(n);
                    gSiteRec[nr] = buf.Sites[r].Rec;
                    gSiteRec[nr].Owner = n;
                    gSiteRec[nr].EstimateFlag = 0;
                    if (SiteSubRec* s = gSiteSub.find(nr))
                        *s = buf.Sites[r].Sub;
                }
                break;
            case ObjKind::Sunpou:
                if (r < buf.Sunpou.size()) {
                    nr = SunpouModule::AllocSunpou(n);
                    gSunpouRec[nr] = buf.Sunpou[r];
                    gSunpouRec[nr].Owner = n;
                }
                break;
            default:
                break;
            }
            // Stays -1 when the buffer had no such record, so a buffer index never remains in the
            // drawing as if it were a record index.
            gDrawNode[n].RecIndex = nr;
        }
        UndoModule::RecordAdded(n);
    }
    // The buffer's group links become links between the new nodes.
    const auto mapped = [&](int16_t b) -> int16_t {
        return b >= 0 && std::size_t(b) < count ? made[std::size_t(b)] : int16_t(-1);
    };
    // Needs the complete made table. If buffer nodes 0, 1 and 2 link to 2, 0 and 1 and became
    // nodes 40, 41 and 57, then 40 links to 57, 41 to 40 and 57 to 41.
    for (std::size_t i = 0; i < count; ++i) {
        if (made[i] == -1)
            continue;
        DrawNode& d = gDrawNode[made[i]];
        d.GroupNext = buf.Nodes[i].GroupNext != -1 ? mapped(buf.Nodes[i].GroupNext) : int16_t(-1);
        d.GroupHead = buf.Nodes[i].GroupHead != -1 ? mapped(buf.Nodes[i].GroupHead) : int16_t(-1);
    }
    // Only heads and single elements start a selection here; the members follow through
    // selectPasted.
    for (std::size_t i = 0; i < count; ++i)
        if (made[i] != -1 && buf.Nodes[i].GroupHead == -1)
            selectPasted(made[i]);
}

} // namespace VozurModule
