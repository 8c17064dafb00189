/*
 * Hands out and takes back record indexes for the element kinds. The Alloc functions share
 * allocFrom, which prefers a released index to a fresh one, and then set the kind's starting
 * values and side entries. The Free functions share freeTo, which runs the kind's clean-up and
 * then links the record into the free list. Since that link overwrites the owning node, clean-up
 * that needs the node has to come first. Dimension records follow the same scheme with code of
 * their own, and FreeKindRecord picks the release by kind.
 */
#include "plan/model/kind_records.h"

#include <algorithm>

#include "plan/model/bihin_catalog.h"
#include "plan/model/sheet_rows.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/naikan_tables.h"
#include "sheets/document/cad_module.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

KindTable<RoomRec> gRoomRec;
KindTable<TateguRec> gTateguRec;
KindTable<KabeRec> gKabeRec;
KindTable<YanePlaneRec> gYaneRec;
KindTable<BihinRec> gBihinRec;
KindTable<DoumaRec> gDoumaRec;
KindTable<NokiRec> gNokiRec;
KindTable<YaneLineRec> gYaneLineRec;
KindTable<EntotuRec> gEntotuRec;
KindTable<RoofWindRec> gRoofWindRec;
KindTable<KaidanRec> gKaidanRec;
KindTable<BuhinRec> gBuhinRec;
KindTable<SiteRec> gSiteRec;

vb::Array<int16_t> gBihinSub(0);
vb::Array<RoofWindTextRec> gRoofWindText(0);
vb::Array<int16_t> gBuhinSub(0);
vb::Array<SiteSubRec> gSiteSub(0);

vb::Array<YaneAttrRec> gYaneAttr(0);
vb::Array<YaneAttrRec> gYaneAttrB(0);
KindTable<SunpouRec> gSunpouRec;

namespace {

void noSideTables(int32_t) {}

// The allocation common to every table: stamp, free list first, otherwise the
// next fresh index, growing the table (and its side tables) by 10.
template <typename T, typename GrowSide = void (*)(int32_t)>
int16_t allocFrom(KindTable<T>& t, int16_t stamp, GrowSide growSide = noSideTables)
{
    CommonModule::BumpChangeStamp(stamp);
    // Released indexes come back last in, first out: after freeing 3 and then 5, Free is 5 and
    // Rec[5].Owner is 3, so the next two calls return 5 and then 3.
    if (t.Free != -1) {
        const int16_t r = t.Free;
        if (r >= 0 && r < t.Count && t.find(r)) {
            t.Free = t.Rec[r].Owner;
            // A reused record keeps its old fields, and Owner still holds the link just followed,
            // so the caller must overwrite whatever matters to it.
            return r;
        }
        // A head that points outside the handed-out records is not followed.
        t.Free = -1;
    }
    // From Count 0 and Max 0 the bound becomes 10. When Count reaches 10 it becomes 20, before
    // index 10 is handed out.
    if (t.Count >= t.Max) {
        const int32_t bound = int32_t(std::max(t.Count, t.Max)) + 10;
        // Indexes are int16_t: from Max 32760 the next bound would be 32770, above 32767. The
        // throw comes before Max or the storage is touched, so the table stays as it was.
        if (bound > INT16_MAX)
            throw vb::RuntimeError(vb::ErrOverflow);
        t.Max = int16_t(bound);
        t.Rec.redimPreserve(bound);
        growSide(bound);
    }
    // Covers a header that promises more slots than the storage holds. Count is below Max at this
    // point, so sizing to Max is enough to make the slot exist.
    if (t.Rec.ubound() < t.Count) {
        t.Rec.redimPreserve(t.Max);
        growSide(t.Max);
    }
    // The reset keeps the storage: a slot handed out for the first time since
    // must not carry the fields of the last drawing's record.
    t.Rec[t.Count] = T{};
    return t.Count++;
}

// The release common to every table: stamp, the kind's work, then the head
// of the free list. Indexes that were never handed out are ignored.
template <typename T, typename Work>
void freeTo(KindTable<T>& t, int16_t stamp, int16_t r, Work&& work)
{
    if (r < 0 || r >= t.Count || !t.find(r))
        return;
    CommonModule::BumpChangeStamp(stamp);
    // The work still sees the owning node in Owner. If an exception leaves it, the record does not
    // reach the free list.
    work(t.Rec[r]);
    t.Rec[r].Owner = t.Free;
    t.Free = r;
}

template <typename T>
void noWork(T&) {}

// The store must stay consistent even when the estimate database cannot be
// reached: the record is released whatever the row deletion answers.
template <typename F>
void deleteSheetRows(F&& f)
{
    // Only vb::RuntimeError stops here; any other exception passes on through freeTo before the
    // record is linked.
    try {
        f();
    } catch (const vb::RuntimeError&) {
    }
}

void deleteFixtureRows(int16_t estimateFlag, int16_t owner)
{
    if (estimateFlag != 0)
        deleteSheetRows([owner] { SheetModule::DeleteBihinSheet(owner); });
}

} // namespace

namespace FileIOModule {

int16_t AllocRoomRec(int16_t node)
{
    const int16_t r = allocFrom(gRoomRec, StampTag::Room);
    RoomRec& rec = gRoomRec[r];
    rec.EstimateFlag = 0;
    rec.Area = 0;
    rec.Owner = node;
    rec.SheetId = 0;
    // Has to follow allocFrom, because the interior tables are sized from gRoomRec.Max, which may
    // just have grown.
    NaikanModule::InitRoomInterior(r);
    return r;
}

int16_t AllocTateguRec()
{
    // The owning node is left to the caller; on a reused index Owner holds the old free-list link
    // until then.
    const int16_t r = allocFrom(gTateguRec, StampTag::Tategu);
    gTateguRec[r].EstimateFlag = 0;
    gTateguRec[r].SheetId = 0;
    return r;
}

int16_t AllocKabeRec()
{
    const int16_t r = allocFrom(gKabeRec, StampTag::Kabe);
    KabeRec& rec = gKabeRec[r];
    rec.EstimateFlag = 0;
    // Both height arrays get indexes 0 to 2 here, for a fresh record as for a reused one.
    rec.Heights1.redim(2);
    rec.Heights2.redim(2);
    return r;
}

int16_t AllocYaneRec()
{
    const int16_t r = allocFrom(gYaneRec, StampTag::YanePlane);
    // Sizes the plane attributes to gYaneRec.Max, so it must run after the allocation that may
    // have raised it.
    YaneModule::ResetYaneAttrB(r);
    return r;
}

int16_t AllocBihinRec()
{
    // The side table grows to the same bound as the main table, so an index handed out is valid in
    // both.
    const int16_t r = allocFrom(gBihinRec, StampTag::Bihin, [](int32_t b) { gBihinSub.redimPreserve(b); });
    gBihinRec[r].EstimateFlag = 0;
    NaikanModule::InitFixtureInterior(r);
    return r;
}

int16_t AllocDoumaRec() { return allocFrom(gDoumaRec, StampTag::Douma); }

int16_t AllocNokiRec()
{
    const int16_t r = allocFrom(gNokiRec, StampTag::Noki);
    // The eaves outlines use gYaneAttr; its counterpart gYaneAttrB belongs to the roof planes.
    YaneModule::ResetYaneAttr(r);
    return r;
}

int16_t AllocYaneLineRec() { return allocFrom(gYaneLineRec, StampTag::YaneLine); }
int16_t AllocEntotuRec() { return allocFrom(gEntotuRec, StampTag::Entotu); }

int16_t AllocRoofWindRec()
{
    return allocFrom(gRoofWindRec, StampTag::RoofWind, [](int32_t b) { gRoofWindText.redimPreserve(b); });
}

int16_t AllocKaidanRec(int16_t node)
{
    const int16_t r = allocFrom(gKaidanRec, StampTag::Kaidan);
    KaidanRec& rec = gKaidanRec[r];
    rec.EstimateFlag = 0;
    rec.Owner = node;
    rec.SheetId = -1;
    return r;
}

int16_t AllocBuhinRec(int16_t node)
{
    const int16_t r = allocFrom(gBuhinRec, StampTag::Buhin, [](int32_t b) { gBuhinSub.redimPreserve(b); });
    BuhinRec& rec = gBuhinRec[r];
    // -1 marks that no sheet part is held. The zero of a fresh record would make FreeBuhinRec
    // treat part 0 as its own.
    rec.SheetPart = -1;
    rec.Owner = node;
    rec.EstimateFlag = 0;
    // A reused index would otherwise inherit the side value of the released object.
    if (int16_t* s = gBuhinSub.find(r))
        *s = 0;
    return r;
}

int16_t AllocSiteRec(int16_t node)
{
    const int16_t r = allocFrom(gSiteRec, StampTag::Site, [](int32_t b) { gSiteSub.redimPreserve(b); });
    gSiteRec[r].EstimateFlag = 0;
    gSiteRec[r].Owner = node;
    if (SiteSubRec* s = gSiteSub.find(r))
        s->BackColor = vb::RGB(197, 224, 168);
    return r;
}

void FreeRoomRec(int16_t r)
{
    freeTo(gRoomRec, StampTag::Room, r, [](RoomRec& rec) {
        if (rec.EstimateFlag != 0)
            deleteSheetRows([&rec] { SheetModule::DeleteRoomSheet(rec); });
        // EmptyHook has an empty body, so the room's interior record stays in place until
        // InitRoomInterior rewrites it when the index is handed out again.
        NaikanModule::EmptyHook(0);
    });
}

void FreeTateguRec(int16_t r)
{
    freeTo(gTateguRec, StampTag::Tategu, r, [](TateguRec& rec) {
        if (rec.EstimateFlag != 0)
            deleteSheetRows([&rec] { SheetModule::DeleteTateguSheet(rec); });
    });
}

void FreeKabeRec(int16_t r)
{
    freeTo(gKabeRec, StampTag::Kabe, r, [](KabeRec& rec) {
        // A zero flag skips both row sets, whatever the line type.
        if (rec.EstimateFlag == 0)
            return;
        const int16_t owner = rec.Owner;
        deleteSheetRows([owner] { SheetModule::DeleteOtherSheet(owner); });
        // Node 7 gives -8 and node 0 gives -1, so the second number cannot coincide with that of a
        // non-negative node.
        if (rec.LineType == 2) {
            // The second row set of a wall is numbered -(node + 1).
            const int16_t second = int16_t(-(int32_t(owner) + 1));
            deleteSheetRows([second] { SheetModule::DeleteOtherSheet(second); });
        }
    });
}

void FreeYaneRec(int16_t r)
{
    freeTo(gYaneRec, StampTag::YanePlane, r, [](YanePlaneRec&) { NaikanModule::EmptyHook(0); });
}

void FreeBihinRec(int16_t r)
{
    freeTo(gBihinRec, StampTag::Bihin, r, [](BihinRec& rec) {
        deleteFixtureRows(rec.EstimateFlag, rec.Owner);
        NaikanModule::EmptyHook(0);
    });
}

void FreeKind6Rec(int16_t r)
{
    freeTo(gDoumaRec, StampTag::Douma, r, [](DoumaRec& rec) { deleteFixtureRows(rec.EstimateFlag, rec.Owner); });
}

void FreeKind7Rec(int16_t r)
{
    freeTo(gNokiRec, StampTag::Noki, r, [](NokiRec&) { NaikanModule::EmptyHook(0); });
}

void FreeKind9Rec(int16_t r) { freeTo(gYaneLineRec, StampTag::YaneLine, r, noWork<YaneLineRec>); }

void FreeKind13Rec(int16_t r)
{
    freeTo(gEntotuRec, StampTag::Entotu, r, [](EntotuRec& rec) { deleteFixtureRows(rec.EstimateFlag, rec.Owner); });
}

void FreeKind14Rec(int16_t r)
{
    freeTo(gRoofWindRec, StampTag::RoofWind, r,
           [](RoofWindRec& rec) { deleteFixtureRows(rec.EstimateFlag, rec.Owner); });
}

void FreeKaidanRec(int16_t r)
{
    freeTo(gKaidanRec, StampTag::Kaidan, r, [](KaidanRec& rec) { deleteFixtureRows(rec.EstimateFlag, rec.Owner); });
}

void FreeBuhinRec(int16_t r)
{
    freeTo(gBuhinRec, StampTag::Buhin, r, [](BuhinRec& rec) {
        deleteFixtureRows(rec.EstimateFlag, rec.Owner);
        // Several objects may show the same sheet part, so it is released only when the check
        // answers 0 for other users. SheetPart must still be intact at this point.
        if (rec.SheetPart != -1 && BihinModule::IsPartUsedByOtherObject(rec.SheetPart) == 0)
            CADModule::ReleasePart(rec.SheetPart);
    });
}

void ResetKindTables()
{
    // Old records stay in storage behind the empty headers, which is why allocFrom clears a slot
    // before its first use. The dimension table and the roof attribute tables are not reset here.
    gRoomRec.resetHeader();
    gTateguRec.resetHeader();
    gKabeRec.resetHeader();
    gYaneRec.resetHeader();
    gBihinRec.resetHeader();
    gDoumaRec.resetHeader();
    gNokiRec.resetHeader();
    gYaneLineRec.resetHeader();
    gEntotuRec.resetHeader();
    gRoofWindRec.resetHeader();
    gKaidanRec.resetHeader();
    gBuhinRec.resetHeader();
    gSiteRec.resetHeader();
    // The bound 0 leaves index 0 alone. The headers now have Max 0, so the next allocation of the
    // kind grows its side table again along with the main one.
    gBihinSub.redim(0);
    gRoofWindText.redim(0);
    gBuhinSub.redim(0);
    gSiteSub.redim(0);
}

} // namespace FileIOModule

namespace YaneModule {

// ---- roof attribute tables -------------------------------------------------
namespace {
// The thickness setting is copied at this moment into the first two fields; a later change of
// gYaneAtumi does not by itself reach existing entries.
YaneAttrRec defaultAttr() { return YaneAttrRec{gYaneAtumi, gYaneAtumi, 0, 0}; }

void initTable(vb::Array<YaneAttrRec>& t, int16_t n)
{
    // A negative n is taken as 0 and the loop then fills nothing.
    t.redim(std::max<int16_t>(n, 0));
    for (int32_t i = 0; i < n; ++i)
        t[i] = defaultAttr();
}

void resetEntry(vb::Array<YaneAttrRec>& t, int16_t bound, int16_t r)
{
    // Follows the main table in both directions: when Max goes from 10 to 20 the bound does too,
    // and after a header reset it can come down again.
    if (t.ubound() != bound)
        t.redimPreserve(bound);
    if (YaneAttrRec* e = t.find(r))
        *e = defaultAttr();
}

void copyEntry(vb::Array<YaneAttrRec>& t, int16_t src, int16_t dst)
{
    const YaneAttrRec* s = t.find(src);
    YaneAttrRec* d = t.find(dst);
    // An index outside the table on either side turns the copy into a no-op.
    if (s && d)
        *d = *s;
}
} // namespace

void InitYaneAttrTable(int16_t n) { initTable(gYaneAttr, n); }
void InitYaneAttrTableB(int16_t n) { initTable(gYaneAttrB, n); }
void ResetYaneAttr(int16_t r) { resetEntry(gYaneAttr, gNokiRec.Max, r); }
void ResetYaneAttrB(int16_t r) { resetEntry(gYaneAttrB, gYaneRec.Max, r); }
void CopyYaneAttr(int16_t src, int16_t dst) { copyEntry(gYaneAttr, src, dst); }
void CopyYaneAttrB(int16_t src, int16_t dst) { copyEntry(gYaneAttrB, src, dst); }

} // namespace YaneModule

namespace SunpouModule {

// ---- records -------------------------------------------------------------------

int16_t AllocSunpou(int16_t node)
{
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    KindTable<SunpouRec>& t = gSunpouRec;
    int16_t r = -1;
    if (t.Free >= 0 && t.Free < t.Count && t.find(t.Free)) {
        r = t.Free;
        // The link must be read now, since Owner is overwritten with the node below.
        t.Free = t.Rec[r].Owner;
    } else {
        // Reached with an empty list or with a head outside the handed-out records; either way the
        // list is dropped and a fresh index is taken.
        t.Free = -1;
        if (t.Count >= t.Max) {
            const int32_t bound = int32_t(std::max(t.Count, t.Max)) + 10;
            if (bound > INT16_MAX)
                throw vb::RuntimeError(vb::ErrOverflow);
            t.Max = int16_t(bound);
        }
        // Also restores the storage when it is smaller than the header's bound although Count is
        // still below Max.
        if (t.Rec.ubound() < t.Max)
            t.Rec.redimPreserve(t.Max);
        r = t.Count++;
    }
    // Owner is the only field set; a reused record keeps its former text and size values until the
    // caller fills them.
    t.Rec[r].Owner = node;
    return r;
}

void FreeSunpou(int16_t r)
{
    KindTable<SunpouRec>& t = gSunpouRec;
    if (r < 0 || r >= t.Count || !t.find(r))
        return;
    CommonModule::BumpChangeStamp(StampTag::Sunpou);
    // Dimension records have no estimate rows to delete, so linking is the whole release.
    t.Rec[r].Owner = t.Free;
    t.Free = r;
}

void InitSunpouTable()
{
    gSunpouRec.resetHeader();
    gSunpouRec.Rec.redim(0);
}

} // namespace SunpouModule

namespace CommonETCModule {

void FreeKindRecord(int16_t, int16_t recIndex, int16_t kind)
{
    // The index must belong to the table of the given kind, because the same number can be in use
    // in several tables.
    switch (kind) {
    case ObjKind::Room: FileIOModule::FreeRoomRec(recIndex); break;
    case ObjKind::Tategu: FileIOModule::FreeTateguRec(recIndex); break;
    case ObjKind::Kabe: FileIOModule::FreeKabeRec(recIndex); break;
    case ObjKind::YanePlane: FileIOModule::FreeYaneRec(recIndex); break;
    case ObjKind::Bihin: FileIOModule::FreeBihinRec(recIndex); break;
    case ObjKind::Douma: FileIOModule::FreeKind6Rec(recIndex); break;
    case ObjKind::Noki: FileIOModule::FreeKind7Rec(recIndex); break;
    case ObjKind::YaneLine: FileIOModule::FreeKind9Rec(recIndex); break;
    case ObjKind::Entotu: FileIOModule::FreeKind13Rec(recIndex); break;
    case ObjKind::RoofWind: FileIOModule::FreeKind14Rec(recIndex); break;
    case ObjKind::Kaidan: FileIOModule::FreeKaidanRec(recIndex); break;
    case ObjKind::Buhin: FileIOModule::FreeBuhinRec(recIndex); break;
    case ObjKind::Sunpou: SunpouModule::FreeSunpou(recIndex); break;
    default: break;   // site objects keep their record until the reset
    }
}

} // namespace CommonETCModule
