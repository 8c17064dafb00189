/*
 * Copies one plan element in two stages: first a new node in the wanted list, then, chosen by
 * kind, a new record and the data attached to it. The small templates above the main function do
 * the steps the kinds share: record, estimate rows, side-table slot. Adding a node or a record can
 * grow its table, so references and values are taken with that in mind. The new record number goes
 * into the node before any attached data is copied.
 */
#include "plan/model/duplicate.h"

#include <algorithm>

#include "plan/model/bihin_catalog.h"
#include "plan/model/sheet_rows.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/vb/error.h"

namespace CommonETCModule {
namespace {

// The estimate rows follow the copy only when they could be copied: a copy
// whose rows are missing says so with its flag, so nothing counts rows it
// does not have.
template <typename Rec, typename Copy>
void copyRows(const Rec& source, Rec& target, int16_t from, int16_t to, Copy&& copy)
{
    // The record was copied whole, so the target already carries the same unset flag.
    if (!source.EstimateFlag)
        return;
    // source and target refer into one record table, so copy must not resize that table; the
    // handler still writes through target.
    try {
        copy(from, to);
    } catch (const vb::RuntimeError&) {
        target.EstimateFlag = 0;
    }
}

// Returns the new record number, or -1 when the source has no record; a failed allocation passes
// its own result on. alloc is a callable because some allocators take the node number and others
// take nothing.
template <typename T, typename Alloc>
int16_t copyRecord(KindTable<T>& table, int16_t srcRec, int16_t n, Alloc&& alloc)
{
    if (!table.find(srcRec))
        return -1;
    const T copy = table[srcRec];   // taken first: the allocation may grow the table
    const int16_t r = alloc();
    if (T* t = table.find(r)) {
        *t = copy;
        // The copied Owner still names the source node and has to be turned to the new one.
        t->Owner = n;
    }
    return r;
}

template <typename T>
void copySide(vb::Array<T>& side, int16_t from, int16_t to)
{
    const T* s = side.find(from);
    T* t = side.find(to);
    // A missing slot on either side means no copy; the table is not grown here, which is why
    // copyAttr does that first.
    if (s && t && s != t)
        *t = *s;
}

// The roof attribute tables follow their record tables' bounds.
void copyAttr(vb::Array<YaneAttrRec>& attr, int16_t from, int16_t to, int16_t bound)
{
    // Grows only when the source has a value to copy. With slots up to 8, from 3, to 9 and bound
    // 12, the table grows to 12 and slot 3 is copied into 9; the maximum covers a bound below to.
    if (!attr.inRange(to) && attr.inRange(from))
        attr.redimPreserve(std::max<int32_t>(bound, to));
    copySide(attr, from, to);
}

} // namespace

int16_t DuplicateDrawObject(int16_t source, int16_t targetList)
{
    if (!IsNodeIndex(source))
        return -1;
    const int16_t list = targetList == -1 ? gDrawNode[source].List : targetList;
    const int16_t n = AddDrawLink(list);
    if (n == -1)
        return -1;
    // References taken after the link: it may grow the node table.
    const DrawNode& s = gDrawNode[source];
    DrawNode& d = gDrawNode[n];
    CopyNodeFields(s, d);
    // Layers sit in a table parallel to the nodes, so both numbers are checked against its own
    // bounds.
    if (gNodeLayer.inRange(source) && gNodeLayer.inRange(n))
        gNodeLayer[n] = gNodeLayer[source];

    const int16_t sr = s.RecIndex;
    // An element without a record is complete once its node is copied.
    if (sr == -1)
        return n;
    int16_t r = -1;
    switch (s.Kind & KindFlag::TestMask) {
    case ObjKind::Room:
        r = copyRecord(gRoomRec, sr, n, [n] { return FileIOModule::AllocRoomRec(n); });
        // Stored even when r is -1, so the copy then shows no record instead of pointing at the
        // source's. The node is still returned in that case.
        gDrawNode[n].RecIndex = r;
        if (r != -1) {
            // Estimate rows go by node numbers (source, n), interior values by record numbers (sr,
            // r). All are int16_t, so a mix-up would compile unnoticed.
            copyRows(gRoomRec[sr], gRoomRec[r], source, n, SheetModule::CopyRoomSheet);
            NaikanModule::CopyRoomInterior(sr, r);
        }
        break;
    case ObjKind::Tategu:
        r = copyRecord(gTateguRec, sr, n, [] { return FileIOModule::AllocTateguRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1)
            copyRows(gTateguRec[sr], gTateguRec[r], source, n, SheetModule::CopyTateguSheet);
        break;
    case ObjKind::Kabe:
        r = copyRecord(gKabeRec, sr, n, [] { return FileIOModule::AllocKabeRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1)
            copyRows(gKabeRec[sr], gKabeRec[r], source, n, SheetModule::CopyOtherSheet);
        break;
    case ObjKind::YanePlane:
        r = copyRecord(gYaneRec, sr, n, [] { return FileIOModule::AllocYaneRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1)
            copyAttr(gYaneAttrB, sr, r, gYaneRec.Max);
        break;
    case ObjKind::Bihin:
        r = copyRecord(gBihinRec, sr, n, [] { return FileIOModule::AllocBihinRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1) {
            copyRows(gBihinRec[sr], gBihinRec[r], source, n, SheetModule::CopyBihinSheet);
            // A figure fixture's copy gets a figure of its own.
            if (const int16_t def = BihinModule::FindBihinDef(gDrawNode[n].Code);
                def >= 0 && gBihinDef[def].Category == 1004)
                gDrawNode[n].Code = TextModule::DuplicateBihinLink(gDrawNode[n].Code);
            // Counted after the code may have been replaced above, so the use goes to the code the
            // copy ends up with.
            BihinModule::ChangeBihinUseCount(gDrawNode[n].Code, 1);
            copySide(gBihinSub, sr, r);
            NaikanModule::CopyFixtureInterior(sr, r);
        }
        break;
    case ObjKind::Douma:
        r = copyRecord(gDoumaRec, sr, n, [] { return FileIOModule::AllocDoumaRec(); });
        gDrawNode[n].RecIndex = r;
        // Douma, Entotu, RoofWind, Kaidan, Buhin and Site records use the same row copier as
        // fixtures.
        if (r != -1)
            copyRows(gDoumaRec[sr], gDoumaRec[r], source, n, SheetModule::CopyBihinSheet);
        break;
    case ObjKind::Noki:
        r = copyRecord(gNokiRec, sr, n, [] { return FileIOModule::AllocNokiRec(); });
        gDrawNode[n].RecIndex = r;
        // Noki attributes are in gYaneAttr, those of roof planes in gYaneAttrB; each is grown to
        // the bound of its own record table.
        if (r != -1)
            copyAttr(gYaneAttr, sr, r, gNokiRec.Max);
        break;
    case ObjKind::YaneLine:
        r = copyRecord(gYaneLineRec, sr, n, [] { return FileIOModule::AllocYaneLineRec(); });
        gDrawNode[n].RecIndex = r;
        break;
    case ObjKind::Entotu:
        r = copyRecord(gEntotuRec, sr, n, [] { return FileIOModule::AllocEntotuRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1)
            copyRows(gEntotuRec[sr], gEntotuRec[r], source, n, SheetModule::CopyBihinSheet);
        break;
    case ObjKind::RoofWind:
        r = copyRecord(gRoofWindRec, sr, n, [] { return FileIOModule::AllocRoofWindRec(); });
        gDrawNode[n].RecIndex = r;
        if (r != -1) {
            copyRows(gRoofWindRec[sr], gRoofWindRec[r], source, n, SheetModule::CopyBihinSheet);
            copySide(gRoofWindText, sr, r);
        }
        break;
    case ObjKind::Kaidan:
        r = copyRecord(gKaidanRec, sr, n, [n] { return FileIOModule::AllocKaidanRec(n); });
        gDrawNode[n].RecIndex = r;
        if (r != -1)
            copyRows(gKaidanRec[sr], gKaidanRec[r], source, n, SheetModule::CopyBihinSheet);
        break;
    case ObjKind::Buhin:
        r = copyRecord(gBuhinRec, sr, n, [n] { return FileIOModule::AllocBuhinRec(n); });
        gDrawNode[n].RecIndex = r;
        if (r != -1) {
            copyRows(gBuhinRec[sr], gBuhinRec[r], source, n, SheetModule::CopyBihinSheet);
            copySide(gBuhinSub, sr, r);
        }
        break;
    case ObjKind::Site:
        r = copyRecord(gSiteRec, sr, n, [n] { return FileIOModule::AllocSiteRec(n); });
        gDrawNode[n].RecIndex = r;
        if (r != -1) {
            copyRows(gSiteRec[sr], gSiteRec[r], source, n, SheetModule::CopyBihinSheet);
            copySide(gSiteSub, sr, r);
        }
        break;
    case ObjKind::Sunpou:
        r = copyRecord(gSunpouRec, sr, n, [n] { return SunpouModule::AllocSunpou(n); });
        gDrawNode[n].RecIndex = r;
        break;
    // A new kind that owns records needs a case above, otherwise its copy is given no record of
    // its own.
    default:
        break;
    }
    return n;
}

} // namespace CommonETCModule
