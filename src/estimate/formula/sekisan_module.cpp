/*
 * Answers numbered estimating variables from the drawing's nodes and records. SetCurrentElement
 * stores a node and its record index in two file-level values, and GetSekisanVariable reads the
 * area table, the module or the records of that element, passing the stair numbers on to
 * GetKaidanVariable. EvalFormulaForElement sets the element before it evaluates an expression. The
 * node stays current afterwards, so code that reads a variable directly must first set the element
 * it means.
 */
#include "estimate/formula/sekisan_module.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/fixture_levels.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "estimate/areas/area_table.h"
#include "estimate/formula/expr_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/edge_list.h"
#include "plan/derived/perimeter.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

std::vector<KaidanCoef> gKaidanCoef;

namespace {

// Both values are written together by SetCurrentElement, with -1 for none. The record index is a
// copy, so a node that gets another record must be set again.
int16_t gCurNode = -1;
int16_t gCurRec = -1;

const DrawNode* currentNode()
{
    return IsNodeIndex(gCurNode) ? &gDrawNode[gCurNode] : nullptr;
}

// The record index counts within the table of the node's own kind. The kind must therefore be
// tested first, or the same number would pick an unrelated room.
const RoomRec* currentRoom()
{
    const DrawNode* n = currentNode();
    if (!n || !IsKindOf(*n, ObjKind::Room) || gCurRec < 0)
        return nullptr;
    return gRoomRec.find(gCurRec);
}

int32_t firstSegmentLength(const DrawNode& n)
{
    // The second test covers a point array that is shorter than PointCount says.
    if (n.PointCount < 2 || !n.Points.inRange(1))
        return 0;
    return CommonModule::Distance(n.Points[0], n.Points[1]);
}

// Runs with treads (landings are not counted here).
bool isStraightPart(int16_t code)
{
    // Only the low four bits decide: 0x13 gives 3 and is straight, 0x11 gives 1 and is not.
    const int s = code & 0xF;
    return s == 0 || s == 3 || s == 7;
}

KaidanCoef coefOf(int16_t rec)
{
    return rec >= 0 && size_t(rec) < gKaidanCoef.size() ? gKaidanCoef[size_t(rec)] : KaidanCoef{};
}

// The current stair part, then the ring from it back to it.
template <typename F>
void forEachStairPart(F&& visit)
{
    if (!currentNode())
        return;
    int32_t n = gCurNode;
    // The walk ends at a negative link or back at the start. The step limit ends it too if the
    // links form a loop that does not pass the start. Nodes without a stair record are skipped,
    // but their links are still followed.
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode& d = gDrawNode[n];
        if (const KaidanRec* r = gKaidanRec.find(d.RecIndex); r && d.RecIndex >= 0)
            visit(d, *r);
        n = d.GroupNext;
        if (n < 0 || n == gCurNode)
            return;
    }
}

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : int16_t(-1);
}

} // namespace

namespace SekisanModule {

int16_t CurrentElement() { return gCurNode; }

void SetCurrentElement(int16_t node)
{
    // An invalid node is stored as it is, with record -1; currentNode then reports no element.
    gCurNode = node;
    gCurRec = IsNodeIndex(node) ? gDrawNode[node].RecIndex : int16_t(-1);
}

float EvalFormulaForElement(const QString& expression, int16_t node)
{
    SetCurrentElement(node);
    const int16_t tree = ExprModule::ParseExpression(expression);
    if (tree < 0)
        return 0;
    // The destructor frees the tree on the normal return and also when the evaluation throws.
    struct Release {
        int16_t t;
        ~Release() { ExprModule::FreeParseTree(t); }
    } release{tree};
    return vb::CSng(ExprModule::EvaluateParseTree(tree));
}

double GetSekisanVariable(int16_t number)
{
    // These numbers index the area table directly, so it needs at least 263 entries.
    if (number >= 0 && number <= 262)
        return gAreaTable[size_t(number)];
    if (number == 500)
        return gModule / 1000.0;
    switch (number) {
    // The length comes back in metres already, unlike the fitting sums below, which are divided
    // here.
    case 1007: return RoomModule::CalcRoomExteriorWallLength(gCurNode);
    case 1008: return GetElementStorey(gCurNode);
    case 1009: return CountCorners(gCurNode, 1);
    case 1010: return CountCorners(gCurNode, 2);
    case 1018: return SumFittingHeights(gCurNode) / 1000.0;
    case 1019: return SumFittingWidths(gCurNode) / 1000.0;
    default: break;
    }
    if (number >= 1000 && number <= 1006) {
        const RoomRec* r = currentRoom();
        if (!r)
            return 0;
        switch (number) {
        // The cast makes the subtraction run in double. A CeilingArea of 12500000 with an
        // AreaUnderUpper of 500000 gives 12.0 square metres.
        case 1000: return (double(r->CeilingArea) - r->AreaUnderUpper) / 1000000.0;
        case 1001: return double(r->WallArea) / 1000000.0;
        case 1002: return (double(r->FloorArea) - r->FloorAreaDeduction) / 1000000.0;
        case 1003: return double(r->DeductedArea) / 1000000.0;
        case 1004: return r->Perimeter / 1000.0;
        case 1005: return double(r->DeductedLength) / 1000.0;
        default: return r->Module / 1000.0;
        }
    }
    const DrawNode* n = currentNode();
    switch (number) {
    case 1100:
    case 1101: {
        const TateguRec* t = n && IsKindOf(*n, ObjKind::Tategu) ? gTateguRec.find(gCurRec) : nullptr;
        if (!t || gCurRec < 0)
            return 0;
        // A Width of 0 means that the size comes from the drawn line: points 1650 apart give 1.65.
        if (number == 1100)
            return (t->Width != 0 ? t->Width : firstSegmentLength(*n)) / 1000.0;
        // The width, not the height, decides here as well, so both variables take their values
        // from the same source.
        return (t->Width != 0 ? double(t->Height) : double(t->TopHeight)) / 1000.0;
    }
    case 1200: return n ? firstSegmentLength(*n) / 1000.0 : 0;
    case 1210: return GetWallHeight(gCurNode, 0) / 1000.0;
    case 1220: {
        if (!n)
            return 0;
        // Walls with code 1 take their area from the difference of two stored values; other
        // elements use length times height.
        if (IsKindOf(*n, ObjKind::Kabe) && n->Code == 1) {
            const KabeRec* k = gKabeRec.find(gCurRec);
            return k && gCurRec >= 0 ? (double(k->Single2) - k->Single1) / 1000000.0 : 0;
        }
        // A length of 3000 and a height of 2400 give 7.2. The cast comes first because a 32-bit
        // product would overflow at a length of 900000 with that height.
        return double(firstSegmentLength(*n)) * GetWallHeight(gCurNode, 0) / 1000000.0;
    }
    case 1400: return GetElementStorey(gCurNode);
    case 1401:
    case 1402:
    case 1403: {
        const BihinRec* b = n && IsKindOf(*n, ObjKind::Bihin) ? gBihinRec.find(gCurRec) : nullptr;
        if (!b || gCurRec < 0)
            return 0;
        std::array<int32_t, 4> rect{};
        int32_t height = 0;
        // Called only when the record has no size of its own. In the rectangle, entries 0 and 2
        // bound the width, 1 and 3 the depth.
        auto catalogue = [&] { BihinModule::GetBihinRect(n->Code, rect, height); };
        if (number == 1401) {
            if (b->Width != 0)
                return b->Width / 1000.0;
            catalogue();
            return (double(rect[2]) - rect[0]) / 1000.0;
        }
        if (number == 1402) {
            if (b->Depth != 0)
                return b->Depth / 1000.0;
            catalogue();
            return (double(rect[3]) - rect[1]) / 1000.0;
        }
        // The height of its own sits in a second table that is read with the same record index.
        if (const NaikanBihinRec* nb = gNaikanBihin.find(gCurRec); nb && nb->OwnHeight != 0)
            return nb->OwnHeight / 1000.0;
        catalogue();
        return height / 1000.0;
    }
    case 1404:
    case 1405:
    case 1406: {
        if (!n || !IsKindOf(*n, ObjKind::Site) || n->Code != 64)
            return 0;
        if (number == 1404) {
            // Two points form a single line and are measured once, not as a closed outline.
            if (n->PointCount == 2 && n->Points.inRange(1))
                return CommonModule::Distance(n->Points[0], n->Points[1]) / 1000.0;
            return CommonModule::ObjectPerimeter(n->Points, n->PointCount) / 1000.0;
        }
        // The result of PolygonArea2 is halved before the change of unit, so 24000000 becomes
        // 12.0.
        if (number == 1405)
            return CommonETCModule::PolygonArea2(n->Points, n->PointCount) / 2.0 / 1000000.0;
        const SiteRec* s = gSiteRec.find(gCurRec);
        return s && gCurRec >= 0 ? s->Pos.x / 1000.0 : 0;
    }
    default: break;
    }
    if (number >= 1300 && number <= 1317)
        return GetKaidanVariable(number);
    return 0;
}

// Numbers 1300 and 1308 are answered from the current part alone. The others walk the whole ring
// once, adding to sum whatever the number asks for, while total gathers the steps that the riser
// height needs.
double GetKaidanVariable(int16_t number)
{
    const DrawNode* cur = currentNode();
    if (!cur)
        return 0;
    if (number == 1300) {
        const KaidanRec* r = gKaidanRec.find(gCurRec);
        return r && gCurRec >= 0 ? r->Width : 0;
    }
    if (number == 1308)
        return GetElementStorey(gCurNode);
    double sum = 0;
    int32_t total = 0;
    bool flag = false;
    forEachStairPart([&](const DrawNode& d, const KaidanRec& r) {
        const bool straight = isStraightPart(d.Code);
        const bool turn = KaidanModule::IsKaidanTurnPart(d.Code);
        // Bits 8 and 9 of the flags hold the mode, so 0x0200 gives 2.
        const int mode = (r.Flags >> 8) & 3;
        total += r.Steps;
        switch (number) {
        case 1301: sum += r.Steps; break;
        case 1302:
            if (straight && r.Steps > 1)
                sum += r.Steps;
            break;
        case 1303:
            if (!straight && r.Steps > 1)
                sum += r.Steps;
            break;
        case 1304:
            // Counts groups of successive non-straight parts with at most one step. Straight parts
            // are passed over without ending a group, while a non-straight part with more steps
            // ends it: step counts 1, 1, 3, 1 give 2.
            if (straight)
                break;
            if (r.Steps > 1) {
                flag = false;
            } else {
                if (!flag)
                    sum += 1;
                flag = true;
            }
            break;
        case 1305:
        case 1306:
        case 1307:
            // 1305, 1306 and 1307 stand for parts with exactly 1, 2 and 3 steps.
            if (!straight && r.Steps == number - 1304)
                sum += 1;
            break;
        case 1309:
        case 1310:
        case 1311: {
            // The modes do not follow the order of the numbers: 1310 asks for mode 2 and 1311 for
            // mode 1. 1312 to 1314 below use the same mapping.
            const int want = number == 1309 ? 0 : number == 1310 ? 2 : 1;
            if (!turn && mode == want)
                sum += r.Steps;
            break;
        }
        case 1312:
        case 1313:
        case 1314: {
            const int want = number == 1312 ? 0 : number == 1313 ? 2 : 1;
            // The coefficient applies per metre of the part's first segment: 2 with a length of
            // 1500 adds 3.0.
            if (!turn && mode == want)
                sum += double(coefOf(d.RecIndex).Second) * firstSegmentLength(d) / 1000.0;
            break;
        }
        case 1315:
            if (!turn)
                sum += coefOf(d.RecIndex).First;
            break;
        case 1317:
            if (turn)
                sum += coefOf(d.RecIndex).First;
            break;
        default: break;
        }
    });
    if (number != 1316)
        return sum;
    // Riser height: the levels of the group's head part on its storey.
    const int16_t head = cur->GroupHead >= 0 && IsNodeIndex(cur->GroupHead) ? cur->GroupHead : gCurNode;
    const DrawNode& h = gDrawNode[head];
    const KaidanRec* hr = gKaidanRec.find(h.RecIndex);
    if (!hr || h.RecIndex < 0)
        return 0;
    const int16_t storey = CommonETCModule::GetObjectStorey(head);
    const int32_t bottom = KaidanModule::GetKaidanBottomLevel(storey, head);
    const double top = KaidanModule::GetKaidanTopLevel(storey, head, bottom);
    // There is one riser more than there are steps: a rise of 2800 with 13 steps gives 2800 / 14 =
    // 200.
    return (top - bottom) / (double(total) + 1);
}

// Tries three sources in turn: the wall's own height at the index if it is not 0, the wall height
// of the room found at the middle of the first segment, and the storey height. The result is in
// drawing units, and callers divide it by 1000.
int32_t GetWallHeight(int16_t node, int16_t index)
{
    if (!IsNodeIndex(node))
        return 0;
    const DrawNode& d = gDrawNode[node];
    if (const KabeRec* k = gKabeRec.find(d.RecIndex); k && d.RecIndex >= 0 && IsKindOf(d, ObjKind::Kabe)) {
        if (const int32_t* h = k->Heights1.find(index); h && *h != 0)
            return *h;
    }
    const int16_t storey = CommonETCModule::GetObjectStorey(node);
    if (d.PointCount < 2 || !d.Points.inRange(1))
        return CommonETCModule::GetStoreyHeight(storey);
    // Starts at -1, so that a lookup which sets no room falls through to the storey height.
    int16_t room = -1;
    KaidanModule::GetFloorLevelAt(CommonModule::Midpoint(d.Points[0], d.Points[1]), storey, storey, room,
                                  layerOf(node), 0x200, -1);
    if (IsNodeIndex(room))
        if (const RoomRec* r = gRoomRec.find(gDrawNode[room].RecIndex))
            return r->WallHeight;
    return CommonETCModule::GetStoreyHeight(storey);
}

// Follows Prev back to the first node of the list and compares that node with the heads of lists 1
// to 3. The result is -1 for an invalid node or a list that is none of these. The step limit ends
// the walk if the links are circular.
int16_t GetElementStorey(int16_t node)
{
    if (!IsNodeIndex(node))
        return -1;
    int32_t n = node;
    for (int32_t steps = 0; steps < int32_t(gDrawNode.size()); ++steps) {
        const int16_t prev = gDrawNode[n].Prev;
        if (!IsNodeIndex(prev))
            break;
        n = prev;
    }
    for (int16_t s = 1; s <= 3; ++s)
        if (Drawlinks.inRange(s) && Drawlinks[s].First == n)
            return s;
    return -1;
}

// Takes the directions from each corner to its two neighbours and sorts the corners by the sign of
// their cross product. Mode 1 counts negative turns, mode 2 the rest, including points on a
// straight line, where the product is 0. Reversing the point order swaps the sign, so the result
// depends on the direction in which the outline is drawn.
int16_t CountCorners(int16_t node, int16_t mode)
{
    if (mode != 1 && mode != 2)
        return -1;
    if (!IsNodeIndex(node))
        return 0;
    const DrawNode& d = gDrawNode[node];
    const int n = std::min<int>(d.PointCount, int(d.Points.size()));
    int16_t count = 0;
    for (int i = 0; i < n; ++i) {
        PlanVec a, b;
        // Adding n before the remainder keeps the index from going negative: with n = 4, corner 0
        // gets neighbour 3.
        CommonETCModule::UnitDirection(d.Points[i], d.Points[(i + n - 1) % n], a);
        CommonETCModule::UnitDirection(d.Points[i], d.Points[(i + 1) % n], b);
        const double turn = CommonModule::Cross2D(a, b);
        if ((mode == 1 && turn < 0) || (mode == 2 && turn >= 0))
            ++count;
    }
    return count;
}

static int32_t sumFittings(int16_t node, bool heights)
{
    int64_t sum = 0;
    // Limits the walk to the number of nodes, in case the query links run in a circle.
    int32_t guard = int32_t(gDrawNode.size());
    for (int16_t f = CommonVozurModule::FindFittingsInObject(node, -1); IsNodeIndex(f) && guard-- > 0;
         f = gDrawNode[f].QueryLink) {
        const DrawNode& d = gDrawNode[f];
        if (!IsKindOf(d, ObjKind::Tategu))
            continue;
        if (const TateguRec* t = gTateguRec.find(d.RecIndex); t && d.RecIndex >= 0)
            sum += heights ? t->Height : t->Width;
    }
    // The sum is kept in 64 bits and clamped, so a huge total stops at the 32-bit limit and does
    // not wrap.
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t SumFittingHeights(int16_t node) { return sumFittings(node, true); }
int32_t SumFittingWidths(int16_t node) { return sumFittings(node, false); }

} // namespace SekisanModule

namespace RoomModule {

// Cuts the room's edges where they cross the storey perimeter, then adds up the pieces whose
// midpoint lies on the wanted side of an offset perimeter region. An invalid node, a list outside
// 1 to 3, or too few points gives 0.
double CalcRoomExteriorWallLength(int16_t node)
{
    if (!IsNodeIndex(node))
        return 0;
    const DrawNode& room = gDrawNode[node];
    if (room.List < 1 || room.List > 3)
        return 0;
    const int16_t per = GaisyuModule::FindStoreyPerimeter(room.List);
    if (!IsNodeIndex(per))
        return 0;
    const DrawNode& p = gDrawNode[per];
    const int16_t pn = std::min<int16_t>(p.PointCount, int16_t(p.Points.size()));
    const int16_t rn = std::min<int16_t>(room.PointCount, int16_t(room.Points.size()));
    if (pn < 3 || rn < 2)
        return 0;
    const bool noWalls = (room.Code & 0x80) != 0;
    // The offset of 5 moves the region's border off the perimeter, so an edge lying exactly on the
    // perimeter gets a clear answer from the midpoint test. The sign changes with the kind of
    // room, as does the side counted below.
    const PlanRegion rgn = GaisyuModule::CreateOffsetPolygonRgn(std::span<const PlanPoint>(p.Points.data(), size_t(pn)),
                                                                pn, int16_t(noWalls ? -5 : 5));
    GaisyuModule::InitEdgeList();
    // The edge list is shared module state, so it is freed on leaving the function by any path.
    struct Free {
        ~Free() { GaisyuModule::FreeEdgeList(); }
    } freeList;
    GaisyuModule::AddPolygonEdges(std::span<const PlanPoint>(room.Points.data(), size_t(rn)), rn, node);
    // The perimeter's edges are added only to cut the room's edges. They must be present for the
    // split and be removed by their tag afterwards, or their own length would enter the sum.
    GaisyuModule::AddPolygonEdges(std::span<const PlanPoint>(p.Points.data(), size_t(pn)), pn, per);
    GaisyuModule::SplitEdgesAtCrossings();
    GaisyuModule::RemoveEdgesWithTag(per);
    int64_t sum = 0;
    PlanPoint a, b;
    while (GaisyuModule::PopEdge(a, b)) {
        // After the split the midpoint stands for the whole piece. The coordinates are added in 64
        // bits so that large values cannot overflow.
        const PlanPoint mid{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
        const bool inside = !rgn.isNull() && rgn.contains(mid);
        // Walled rooms count the pieces outside the region, rooms without walls those inside. With
        // a null region nothing is inside, so a walled room counts all its edges and the other
        // kind none.
        if (noWalls ? inside : !inside)
            sum += CommonModule::Distance(a, b);
    }
    return double(sum) / 1000.0;
}

} // namespace RoomModule
