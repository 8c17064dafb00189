/*
 * Keeps the interior data of rooms and fixtures in tables indexed like the room and fixture
 * records, and the ceiling polygons of each room with their planes. The Init functions run when a
 * record is allocated and bring the tables to the main table's capacity; the Resize functions set
 * the size directly. Polygons are appended flat by AddCeilingPolygon, may be tilted by
 * SetCeilingPlane and are read back as heights by PlaneHeightAt.
 */
#include "plan/model/naikan_tables.h"

#include <algorithm>
#include <cmath>

#include "plan/geometry/plan_geometry.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"

vb::Array<NaikanBihinRec> gNaikanBihin(0);
vb::Array<NaikanRoomRec> gNaikanRooms(0);
vb::Array<TenjyouList> gTenjyouPolys(0);
int16_t gNaikanRoomsMax = 0;
int16_t gNaikanBihinMax = 0;

namespace NaikanModule {
namespace {
// An empty list with its one spare slot, as a new room gets it.
TenjyouList emptyCeilingList()
{
    TenjyouList l;
    l.Polys.redim(0);
    return l;
}
} // namespace

void EmptyHook(int16_t) {}

void InitRoomInterior(int16_t r)
{
    // Both room tables are tested as well as the remembered bound, since ResetCeilingTable can
    // resize the polygons alone.
    if (gRoomRec.Max != gNaikanRoomsMax || gNaikanRooms.ubound() < r || gTenjyouPolys.ubound() < r) {
        // The tables follow the room table's capacity; an index past it (a
        // caller's fault) still gets its record.
        const int16_t bound = int16_t(std::max<int32_t>(gRoomRec.Max, r));
        gNaikanRoomsMax = bound;
        gNaikanRooms.redimPreserve(bound);
        gTenjyouPolys.redimPreserve(bound);
    }
    // The whole record starts afresh: a released room's flags must not pass
    // to the room that takes its index.
    if (NaikanRoomRec* rec = gNaikanRooms.find(r)) {
        *rec = NaikanRoomRec{};
        rec->MouldingHeight = 35;
        rec->SkirtingHeight = 60;
    }
    if (TenjyouList* c = gTenjyouPolys.find(r))
        *c = emptyCeilingList();
}

void InitFixtureInterior(int16_t r)
{
    if (gBihinRec.Max != gNaikanBihinMax || gNaikanBihin.ubound() < r) {
        const int16_t bound = int16_t(std::max<int32_t>(gBihinRec.Max, r));
        gNaikanBihinMax = bound;
        gNaikanBihin.redimPreserve(bound);
    }
    if (NaikanBihinRec* rec = gNaikanBihin.find(r)) {
        rec->Offset = 0;
        rec->OwnHeight = 0;
    }
}

void ResizeFixtureInteriorTable(int16_t n)
{
    // A negative n is remembered but leaves the storage alone; the next InitFixtureInterior sees
    // the mismatch and resizes.
    gNaikanBihinMax = n;
    if (n >= 0)
        gNaikanBihin.redim(n);
}

void ResizeRoomInteriorTables(int16_t n)
{
    gNaikanRoomsMax = n;
    if (n >= 0) {
        gNaikanRooms.redim(n);
        gTenjyouPolys.redim(n);
    }
}

void ResetCeilingTable(int16_t n)
{
    if (n < 0)
        return;
    gTenjyouPolys.redim(n);
    for (TenjyouList& l : gTenjyouPolys)
        l = emptyCeilingList();
}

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

TenjyouPoly* CeilingPolygon(int16_t room, int16_t polygon)
{
    TenjyouList* l = gTenjyouPolys.find(room);
    // Tests Count and not just the storage, which has spare slots beyond the last polygon.
    if (!l || polygon < 0 || polygon >= l->Count)
        return nullptr;
    return l->Polys.find(polygon);
}

std::optional<int32_t> PlaneHeightAt(PlanPoint p, int16_t room, int16_t polygon)
{
    const TenjyouPoly* t = CeilingPolygon(room, polygon);
    // With b at 0 the plane is vertical and has no single height at a point.
    if (!t || t->PlaneB == 0)
        return std::nullopt;
    const double h = CommonETCModule::PlaneHeightAt(t->PlaneA, t->PlaneB, t->PlaneC, t->PlaneD, p);
    if (!std::isfinite(h))
        return std::nullopt;
    return RoundToLong(h);
}

void AddCeilingPolygon(int16_t room, const PointArray& points, int16_t n, int32_t height)
{
    TenjyouList* l = gTenjyouPolys.find(room);
    if (!l || n < 0 || l->Count < 0)
        return;
    // The upper bound plus one is the number of points present, so n cannot run past the array.
    n = int16_t(std::min<int64_t>(n, points.ubound() + 1));
    // Keeps spare room after the last polygon: at Count 0 the bound becomes 3, Count 1 fits, and
    // at Count 2 the test 3 >= 3 raises it to 5.
    if (l->Count + 1 >= l->Polys.ubound())
        l->Polys.redimPreserve(l->Count + 3);
    TenjyouPoly& t = l->Polys[l->Count];
    t = TenjyouPoly{};
    t.PointCount = n;
    t.Points = points;
    // A negative signed area means the opposite winding; reversing gives the stored outlines one
    // common direction.
    if (CommonETCModule::PolygonArea2(t.Points, n) < 0)
        CommonVozurModule::ReversePoints(t.Points, n);
    // A level plane: in a*x + b*h + c*y + d = 0 these values leave -h + height = 0, so a height of
    // 2400 gives h = 2400 everywhere.
    t.PlaneA = 0;
    t.PlaneB = -1;
    t.PlaneC = 0;
    t.PlaneD = height;
    ++l->Count;
}

bool SetCeilingPlane(int16_t room, int16_t polygon, double a, double b, double c, double d)
{
    TenjyouPoly* t = CeilingPolygon(room, polygon);
    // A rejected plane leaves the polygon's former one in force.
    if (!t || b == 0 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d))
        return false;
    t->PlaneA = a;
    t->PlaneB = b;
    t->PlaneC = c;
    t->PlaneD = d;
    return true;
}
} // namespace NaikanModule
