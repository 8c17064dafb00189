#include "plan/model/naikan_tables.h"

#include "program/pending.h"

#include <climits>
#include <cmath>

#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "platform/vb/error.h"

#include <algorithm>

#include "plan/model/kind_records.h"

vb::Array<NaikanBihinRec> gNaikanBihin(0);
vb::Array<NaikanRoomRec> gNaikanRooms(0);
vb::Array<CeilingEntry> gNaikanCeilings(0);

namespace NaikanModule {
namespace {
int16_t gRoomInteriorSize = 0;
int16_t gFixtureInteriorSize = 0;
} // namespace

void EmptyHook(int16_t) {}

void InitRoomInterior(int16_t r)
{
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
    gRoomInteriorSize = n;
    if (n >= 0) {
        gNaikanRooms.redim(n);
        gNaikanCeilings.redim(n);
    }
}

void ResetCeilingTable(int16_t n) { gNaikanCeilings.redim(std::max<int16_t>(n, 0)); }

void CopyRoomInterior(int16_t source, int16_t target)
{
    const NaikanRoomRec* s = gNaikanRooms.find(source);
    NaikanRoomRec* t = gNaikanRooms.find(target);
    if (s && t && s != t)
        *t = *s;
}

void CopyFixtureInterior(int16_t source, int16_t target)
{
    const NaikanBihinRec* s = gNaikanBihin.find(source);
    NaikanBihinRec* t = gNaikanBihin.find(target);
    if (s && t && s != t)
        *t = *s;
}

std::optional<int32_t> PlaneHeightAt(PlanPoint p, int16_t room, int16_t polygon)
{
    (void)p, (void)room, (void)polygon;
    // pending: NaikanModule::PlaneHeightAt. The ceiling table keeps the
    // polygons only; their planes come with the interior model builder, and
    // until then no ceiling has a height of its own.
    return std::nullopt;
}

bool SetCeilingPlane(int16_t room, int16_t polygon, double a, double b, double c, double d)
{
    (void)room, (void)polygon, (void)a, (void)b, (void)c, (void)d;
    NotePendingService("NaikanModule::SetCeilingPlane");
    return false;
}
} // namespace NaikanModule
