#pragma once
// plan/model holds the drawing: this store, the kind records and every table the drawing file keeps.
#include <vector>
// The object store of a drawing: one global node table, sixteen draw lists,
// the selection chains, the mark bits of the kind word and the change stamps.
// Every plan-side module reads and writes these tables directly.
#include <cstdint>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"
#include "program/change_stamps.h"

// One drawn element. Links are node indexes, -1 for none.
struct DrawNode {
    PointArray Points;        // outline, zero-based
    int16_t PointCount = 0;   // points in use
    int16_t QueryLink = 0;    // temporary query-result chain
    int16_t GroupNext = 0;    // next node of the group ring
    int16_t GroupHead = 0;    // head of the group; -1 for the head and for no group
    int16_t Next = 0;         // next node of the draw list (or of the free chain)
    int16_t Prev = 0;         // previous node of the draw list
    int16_t SelectNext = 0;   // next node of the list's selection chain
    int16_t List = 0;         // draw list 0-15
    int16_t Kind = 0;         // kind in the low five bits + flag bits (KindFlag)
    int16_t Code = 0;         // kind-specific code
    int16_t Generated = 0;    // -1 for automatically made elements
    int16_t RecIndex = 0;     // index into the kind's record table, -1 none
    int32_t TempLink = 0;     // scratch link of one command
    int16_t Source = 0;       // kind-specific mark (eaves outline of a roof plane...)
    bool operator==(const DrawNode&) const = default;
};

// Head of a draw list or of a selection chain.
struct DrawLink {
    int16_t First = -1;
    int16_t Count = 0;
    bool operator==(const DrawLink&) const = default;
};

// Flag bits of DrawNode::Kind.
namespace KindFlag {
constexpr int16_t KindMask = 0x1F;
constexpr int16_t Selected = 0x20;
constexpr int16_t Hidden = 0x40;
constexpr int16_t Mark1 = 0x80;
constexpr int16_t Mark2 = 0x100;
// Kind tests mask with this, so a hidden node matches no kind.
constexpr int16_t TestMask = 0x5F;
} // namespace KindFlag

// Element kinds (low five bits of the kind word).
namespace ObjKind {
constexpr int16_t Room = 1;
constexpr int16_t Tategu = 2;      // fitting: door, window, opening
constexpr int16_t Kabe = 3;        // wall, handrail, column
constexpr int16_t YanePlane = 4;   // roof plane
constexpr int16_t Bihin = 5;       // fixture
constexpr int16_t Douma = 6;       // dormer
constexpr int16_t Noki = 7;        // eaves outline
constexpr int16_t AutoNoki = 8;    // automatic eaves outline
constexpr int16_t YaneLine = 9;    // roof line
constexpr int16_t YaneEdge = 10;   // roof edge line
constexpr int16_t Gaisyu = 12;     // storey perimeter
constexpr int16_t Entotu = 13;     // chimney
constexpr int16_t RoofWind = 14;   // roof window
constexpr int16_t Kiso = 15;       // foundation line
constexpr int16_t YaneJoin = 16;   // roof join line
constexpr int16_t Kaidan = 17;     // stair piece
constexpr int16_t Buhin = 20;      // part object
constexpr int16_t Site = 23;       // site object
constexpr int16_t Polygon = 24;    // polygon element
constexpr int16_t Sunpou = 26;     // dimension line
} // namespace ObjKind

constexpr int kDrawListCount = 16;      // lists 0-15
constexpr int16_t kNodeLimit = 30000;   // no new slot once the bound is above it


extern vb::Array<DrawNode> gDrawNode;   // node table, indexes 0..gDrawNodeMax
extern int16_t gDrawNodeMax;            // its upper bound
extern vb::Array<int16_t> gNodeLayer;   // layer code of each node when it was linked
extern vb::Array<DrawLink> Drawlinks;   // lists 0-15; list 0 is the free chain
extern vb::Array<DrawLink> gSelectChain; // one selection chain per list


// True when n indexes an existing slot of the node table.
inline bool IsNodeIndex(int32_t n) noexcept { return n >= 0 && n <= gDrawNode.ubound(); }
// Kind test of the system: Kind AND &H5F, so hidden nodes match nothing.
inline bool IsKindOf(const DrawNode& node, int16_t kind) noexcept
{
    return (node.Kind & KindFlag::TestMask) == kind;
}

// Visits the nodes of a draw list from its head. The next link is read
// before the visit, so the visitor may delete the node it is given; a link
// outside the table or a walk longer than the table (a cycle) ends it.
template <typename F>
void ForEachOnList(int16_t list, F&& visit)
{
    const DrawLink* head = Drawlinks.find(list);
    if (!head)
        return;
    int32_t n = head->First;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const int32_t next = gDrawNode[n].Next;
        visit(int16_t(n));
        n = next;
    }
}

// The nodes on a list's selection chain, in chain order; a link outside the
// table or a chain longer than the table ends it.
inline std::vector<int16_t> SelectedNodesOf(int16_t list)
{
    std::vector<int16_t> out;
    const DrawLink* chain = gSelectChain.find(list);
    if (!chain)
        return out;
    int32_t n = chain->First;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        out.push_back(int16_t(n));
        n = gDrawNode[n].SelectNext;
    }
    return out;
}

// Visits a group ring from its head: the head, then GroupNext until the walk
// comes back to the head or meets a negative link. A link outside the table
// or a ring that never returns to the head (longer than the table) ends the
// walk instead of looping.
template <typename F>
void ForEachGroupMember(int16_t head, F&& visit)
{
    int32_t n = head;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const int16_t next = gDrawNode[n].GroupNext;
        visit(int16_t(n));
        if (next < 0 || next == head)
            return;
        n = next;
    }
}

namespace FileIOModule {
// Hands out a node slot (free chain first); -1 when the table is full.
int16_t AllocObjectNode();
// Consistency check of the draw lists: only active in debug mode, where it
// reports through the message handler.
void CheckDrawLinks();
} // namespace FileIOModule

namespace CommonETCModule {
// Links a fresh hidden node at the head of a list (1-15); -1 when the table
// is full or the list number is not one of the element lists.
int16_t AddDrawLink(int16_t list);
// Releases the node's kind record and what hangs on it, unlinks the node and
// puts it on the free chain. -1 (or any index outside the table) does nothing.
// dropMarks false: the caller has already dropped the node's face marks
// (TDMarkModule::DeleteElementsMarks for a batch).
void DeleteDrawObject(int16_t node, bool dropMarks = true);

void AddToSelection(int16_t node);
// Gives d the outline, links, kind (unselected), code and flags of s; the
// list links, record and layer are the caller's.
void CopyNodeFields(const DrawNode& s, DrawNode& d);
// Takes the node off its list's selection chain (its selected bit is the
// caller's); a node not on the chain changes nothing.
void RemoveFromSelection(int16_t node);
void SelectObjectsOfKind(int16_t list, int16_t kind);
void SelectObjectsOfKindAndCode(int16_t list, int16_t kind, int16_t code);
void SelectFlaggedObjects(int16_t list);
void SelectFlaggedObjectsOfKind(int16_t list, int16_t kind);
void SelectFlaggedObjectsOfKindAndCode(int16_t list, int16_t kind, int16_t code);
void DeleteSelectedObjects(int16_t list);
void DeleteSelectedObjectsOfKind(int16_t list, int16_t kind);
} // namespace CommonETCModule

namespace CommonModule {
void ClearSelectionChain(int16_t list);
void ClearMarkBits(int16_t list);
void RemoveMarkedObjects(int16_t list);

void BumpStampsForList(int16_t list);
} // namespace CommonModule

// Empties the node table, the lists, the chains and the stamps as the drawing
// reset does (slots 0-100, every list {-1, 0}, stamps and copies 0).
void ResetObjectStore();
