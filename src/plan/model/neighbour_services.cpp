/*
 * Holds shared settings and the side tables beside the drawing's nodes and records, with the
 * operations that keep them in step. Entry r of a roof or interior table belongs to record r of
 * its kind, so a reset first fits the table to the record table's Max and then writes defaults
 * into r. Dimension records come from a free list threaded through Owner, and freed ones are
 * handed out again first. Look-ups along the draw lists carry a step cap, so a damaged chain ends
 * the search instead of hanging it.
 */
#include "plan/model/neighbour_services.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"

int16_t gDebug = 0;
QString gDataFolder;
QString gTextFolder;
QString gTempFolder;
QString gVozurFolder;
QString gRoomFont;
std::array<int16_t, 2> gKabeAtu{120, 60};

GaiyouRec gGaiyou;
int16_t gGaiyouFlag = 0;
// Array bounds are upper indices: 10 gives eleven texts, and the bound 0 used for the tables below
// gives one entry.
vb::Array<QString> gAreaTexts(10);
QString gMasterDBPath;
InitSettingRec gInitSettingRec;

int32_t gTDFaceCount = 0;
int16_t gTDModelFlag = 0;
int16_t gTDViewFlag = 0;
int16_t gSheetViewFlag = 0;
std::array<int32_t, 16> gModelStampCopy{};

vb::Array<YaneAttrRec> gYaneAttr(0);
vb::Array<YaneAttrRec> gYaneAttrB(0);
KindTable<SunpouRec> gSunpouRec;
vb::Array<BihinDef> gBihinDef;
vb::Array<NaikanBihinRec> gNaikanBihin(0);
vb::Array<NaikanRoomRec> gNaikanRooms(0);
vb::Array<CeilingEntry> gNaikanCeilings(0);

float& gFloorLevel(int k)
{
    if (k < 0 || k > 3)
        throw vb::RuntimeError(vb::ErrSubscript);
    // With the default outline, k = 0 reads Siyou[5] = 400 and k = 3 reads Siyou[2] = 9000. The
    // result is a reference, so assigning to it changes gGaiyou itself.
    return gGaiyou.Siyou[std::size_t(5 - k)];
}

// ---- estimate-sheet rows ------------------------------------------------------
namespace SheetModule {
namespace {
// Opens the database for this one statement and binds both values as parameters. A normal return
// means the statement ran, not that a row matched.
void deleteRows(int kind, int16_t sheetNo)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-sheet-rows")))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    if (!db.execute(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"),
                    {kind, int(sheetNo)}))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}
} // namespace

// Owner must still hold the node number here. Released room and fitting records use the same field
// as their free-list link, so the rows have to go before the record is freed.
void DeleteRoomSheet(const RoomRec& rec) { deleteRows(2, rec.Owner); }
void DeleteTateguSheet(const TateguRec& rec) { deleteRows(3, rec.Owner); }
void DeleteBihinSheet(int16_t ownerNode) { deleteRows(4, ownerNode); }
void DeleteOtherSheet(int16_t sheetNo) { deleteRows(5, sheetNo); }
} // namespace SheetModule

// ---- 3D model, sheets, auxiliary lines ------------------------------------------
namespace TDMarkModule {
void DeleteElementMarks(int16_t) {}
void ClearMarks() {}
} // namespace TDMarkModule

namespace TDModule {
void InitMaterialCategories() {}
} // namespace TDModule

namespace PersViewModule {
void InitPersViews() {}
} // namespace PersViewModule

namespace PrinterModule {
int16_t CheckModelChanged(int16_t setFlag)
{
    if (setFlag != 0) {
        gModelStampCopy.fill(-1);
        return 0;
    }
    // Stamp and copy are paired by position, not by tag: tag 25 stands at positions 1 and 7 and is
    // compared with two separate copies.
    for (std::size_t i = 0; i < kWatchedStampTags.size(); ++i)
        if (gChangeStamp[kWatchedStampTags[i]] != gModelStampCopy[i])
            return -1;
    return 0;
}
} // namespace PrinterModule

namespace CADModule {
void ResetSheetDocumentGlobals() {}
void ReleasePart(int16_t) {}
} // namespace CADModule

namespace HojyoModule {
void ResetHojyoLines() {}
} // namespace HojyoModule

// ---- roof attribute tables ----------------------------------------------------
namespace YaneModule {
namespace {
YaneAttrRec defaultAttr() { return YaneAttrRec{gYaneAtumi, gYaneAtumi, 0, 0}; }

void initTable(vb::Array<YaneAttrRec>& t, int16_t n)
{
    t.redim(std::max<int16_t>(n, 0));
    for (int32_t i = 0; i < n; ++i)
        t[i] = defaultAttr();
}

void resetEntry(vb::Array<YaneAttrRec>& t, int16_t bound, int16_t r)
{
    // Fitting to the record table's Max first makes sure that a record added since the last resize
    // has an entry to write. An r outside the bound is skipped.
    if (t.ubound() != bound)
        t.redimPreserve(bound);
    if (YaneAttrRec* e = t.find(r))
        *e = defaultAttr();
}
} // namespace

void InitYaneAttrTable(int16_t n) { initTable(gYaneAttr, n); }
void InitYaneAttrTableB(int16_t n) { initTable(gYaneAttrB, n); }
void ResetYaneAttr(int16_t r) { resetEntry(gYaneAttr, gNokiRec.Max, r); }
void ResetYaneAttrB(int16_t r) { resetEntry(gYaneAttrB, gYaneRec.Max, r); }
} // namespace YaneModule

// ---- dimension records ----------------------------------------------------------
namespace SunpouModule {
// Reuses the record freed last, otherwise takes the next unused one at Count. A free record's
// Owner holds the index of the next free one, so Free has to move on before Owner is overwritten
// with the node.
int16_t AllocSunpou(int16_t node)
{
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    KindTable<SunpouRec>& t = gSunpouRec;
    int16_t r = -1;
    if (t.Free >= 0 && t.Free < t.Count && t.find(t.Free)) {
        r = t.Free;
        t.Free = t.Rec[r].Owner;
    } else {
        t.Free = -1;
        if (t.Count >= t.Max) {
            // Grows in steps of ten: Count = Max = 20 gives the bound 30. The sum is formed in 32
            // bits, so passing 32767 raises the overflow error instead of wrapping.
            const int32_t bound = int32_t(std::max(t.Count, t.Max)) + 10;
            if (bound > INT16_MAX)
                throw vb::RuntimeError(vb::ErrOverflow);
            t.Max = int16_t(bound);
        }
        // Tested apart from Max, since InitSunpouTable leaves the array at bound 0 whatever Max
        // the header holds.
        if (t.Rec.ubound() < t.Max)
            t.Rec.redimPreserve(t.Max);
        r = t.Count++;
    }
    t.Rec[r].Owner = node;
    return r;
}

void FreeSunpou(int16_t r)
{
    KindTable<SunpouRec>& t = gSunpouRec;
    // An index that was not handed out is ignored. A live record must be freed just once: freeing
    // the head of the chain again would make it its own successor.
    if (r < 0 || r >= t.Count || !t.find(r))
        return;
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    t.Rec[r].Owner = t.Free;
    t.Free = r;
}

void InitSunpouTable()
{
    gSunpouRec.resetHeader();
    gSunpouRec.Rec.redim(0);
}
} // namespace SunpouModule

// ---- floor level under a point ----------------------------------------------------
namespace {
// Non-zero winding test of a closed outline (boundary points count as inside).
bool outlineHolds(const DrawNode& d, PlanPoint p)
{
    const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    if (n < 3)
        return false;
    int winding = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint& a = d.Points[i];
        const PlanPoint& b = d.Points[(i + 1) % n];
        const double cross = double(b.x - a.x) * double(p.y - a.y) - double(p.x - a.x) * double(b.y - a.y);
        // A zero cross product puts p on the line through a and b; the range tests then narrow
        // that to the segment itself.
        const bool onSegment = cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x)
                               && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
        if (onSegment)
            return true;
        // Counts edges crossing p's height on its right, +1 upward and -1 downward. Taking in one
        // end of the edge but not the other keeps a corner at p's height from counting twice. In
        // the square (0,0), (1000,0), (1000,1000), (0,1000) with p = (500,500), the edge from
        // (1000,0) gives +1 and the edge from (0,1000) gives nothing, so winding ends at 1.
        if (a.y <= p.y) {
            if (b.y > p.y && cross > 0)
                ++winding;
        } else if (b.y <= p.y && cross < 0) {
            --winding;
        }
    }
    return winding != 0;
}
} // namespace

namespace KaidanModule {
int32_t GetFloorLevelAt(PlanPoint p, int16_t roomList, int16_t storey, int16_t& roomOut, int16_t layer,
                        int16_t excludeMask, int16_t givenRoom)
{
    int16_t room = givenRoom;
    // Searches when no room is given and the list is 1 to 3. The first match wins, so list order
    // decides between overlapping rooms.
    if (room == -1 && roomList >= 1 && roomList <= 3) {
        int32_t n = Drawlinks[roomList].First;
        for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
            const DrawNode& d = gDrawNode[n];
            const int16_t* nodeLayer = gNodeLayer.find(n);
            if (IsKindOf(d, ObjKind::Room) && nodeLayer && *nodeLayer == layer && (d.Code & excludeMask) == 0
                && outlineHolds(d, p)) {
                room = int16_t(n);
                break;
            }
            n = d.Next;
        }
    }
    roomOut = IsNodeIndex(room) ? room : -1;
    if (roomOut == -1)
        return storey == 1 ? 0 : CommonETCModule::GetStoreyBaseLevel(storey);

    const DrawNode& d = gDrawNode[roomOut];
    // Added up in 64 bits so that the sum cannot wrap before the clamp. A storey base of 3000, a
    // FloorHeight of 50 and a layer value of -20 give 3030.
    int64_t level = 0;
    // On storey 1 a room with Code bit 0x80 counts from 0 instead of the storey's base level.
    if (!(storey == 1 && (d.Code & 0x80)))
        level = CommonETCModule::GetStoreyBaseLevel(storey);
    if (const RoomRec* rec = gRoomRec.find(d.RecIndex))
        level += rec->FloorHeight;
    const int16_t* nodeLayer = gNodeLayer.find(roomOut);
    if (nodeLayer) {
        const int16_t s = storey;
        level += FileIOModule::GetStoreyTableValue(s, *nodeLayer);
    }
    return int32_t(std::clamp<int64_t>(level, INT32_MIN, INT32_MAX));
}
} // namespace KaidanModule

// ---- fixture catalogue -------------------------------------------------------------
namespace BihinModule {
int16_t FindBihinDef(int16_t code)
{
    // Code -1 is the default of an unfilled definition and is refused as a key. With duplicate
    // codes the lowest index is returned.
    for (int32_t i = 0; i < int32_t(gBihinDef.size()); ++i)
        if (gBihinDef[i].Code == code && code != -1)
            return int16_t(i);
    return -1;
}

int16_t GetBihinDefCategory(int16_t code)
{
    if (code < 200)
        return 0;
    const int16_t i = FindBihinDef(code);
    return i < 0 ? int16_t(-1) : gBihinDef[i].Category;
}

void ChangeBihinUseCount(int16_t code, int16_t add)
{
    if (code == -1 || code < 200)
        return;
    const int16_t i = FindBihinDef(code);
    if (i < 0)
        return;
    BihinDef& def = gBihinDef[i];
    // add is a switch, not an amount: a non-zero value counts one up, 0 counts one down. The count
    // stops at 32767 and at 0.
    if (add != 0) {
        if (def.UseCount < INT16_MAX)
            ++def.UseCount;
    } else if (def.UseCount > 0) {
        --def.UseCount;
    }
    // At 0 uses the sheet part ":b<code>" goes; the sheet document does not
    // exist yet, so there is no part to release.
}

int16_t IsPartUsedByOtherObject(int16_t sheetPart)
{
    int32_t n = Drawlinks[11].First;
    for (int32_t steps = 0; IsNodeIndex(n) && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode& d = gDrawNode[n];
        if (IsKindOf(d, ObjKind::Buhin))
            if (const BuhinRec* rec = gBuhinRec.find(d.RecIndex); rec && rec->SheetPart == sheetPart)
                return -1;
        n = d.Next;
    }
    return 0;
}

bool GetObjectCenter(int16_t node, PlanPoint& out)
{
    if (!IsNodeIndex(node))
        return false;
    const DrawNode& d = gDrawNode[node];
    const int32_t n = std::min<int32_t>(d.PointCount, int32_t(d.Points.size()));
    if (n < 2)
        return false;
    // With the placed rectangle stored, its diagonal from corner 0 to 2; with
    // only the two placement points, their middle.
    const PlanPoint& a = d.Points[0];
    const PlanPoint& b = d.Points[n >= 3 ? 2 : 1];
    // Summed as doubles because two large coordinates could overflow int32. In the default
    // rounding mode halves go to the even number: 0 and 5 give 2, 1 and 6 give 4.
    out.x = int32_t(std::nearbyint((double(a.x) + b.x) / 2));
    out.y = int32_t(std::nearbyint((double(a.y) + b.y) / 2));
    return true;
}
} // namespace BihinModule

// ---- interior tables -----------------------------------------------------------------
namespace NaikanModule {
namespace {
int16_t gRoomInteriorSize = 0;
int16_t gFixtureInteriorSize = 0;
} // namespace

void EmptyHook(int16_t) {}

void InitRoomInterior(int16_t r)
{
    // Both bounds are tested besides the remembered size, because ResetCeilingTable can shorten
    // the ceilings alone. Max = 20 with r = 25 gives the bound 25, and the preserving resize keeps
    // the other rooms' values.
    if (gRoomRec.Max != gRoomInteriorSize || gNaikanRooms.ubound() < r || gNaikanCeilings.ubound() < r) {
        const int32_t bound = std::max<int32_t>(gRoomRec.Max, r);
        gNaikanRooms.redimPreserve(bound);
        gNaikanCeilings.redimPreserve(bound);
        gRoomInteriorSize = gRoomRec.Max;
    }
    if (NaikanRoomRec* rec = gNaikanRooms.find(r)) {
        *rec = NaikanRoomRec{};
        rec->Value1 = 35;
        rec->Value2 = 60;
    }
    if (CeilingEntry* c = gNaikanCeilings.find(r))
        *c = CeilingEntry{};
}

void InitFixtureInterior(int16_t r)
{
    if (gNaikanBihin.ubound() != gBihinRec.Max || gNaikanBihin.ubound() < r)
        gNaikanBihin.redimPreserve(std::max<int32_t>(gBihinRec.Max, r));
    // HeightMode and Text keep what the record held.
    if (NaikanBihinRec* rec = gNaikanBihin.find(r)) {
        rec->Offset = 0;
        rec->OwnHeight = 0;
    }
}

void ResizeFixtureInteriorTable(int16_t n)
{
    gFixtureInteriorSize = n;
    if (n >= 0)
        gNaikanBihin.redim(n);
}

void ResizeRoomInteriorTables(int16_t n)
{
    // Remembered even when n is negative, though the tables then stay as they are;
    // InitRoomInterior compares this value with gRoomRec.Max.
    gRoomInteriorSize = n;
    if (n >= 0) {
        gNaikanRooms.redim(n);
        gNaikanCeilings.redim(n);
    }
}

void ResetCeilingTable(int16_t n) { gNaikanCeilings.redim(std::max<int16_t>(n, 0)); }
} // namespace NaikanModule
