/*
 * Builds thin upright strips for skirting and moulding and marks them with an owner, a mark number
 * and a serial. The room builder moves the outline to the wall face, projects the room's fittings
 * onto each side and lays strips in the gaps between them. The opening and wall-piece builders
 * take one segment and use the room found at its middle. All three hand a span along a unit
 * direction to trimStrip, which adds the quad through AddTrimStrip unless the room keeps that trim
 * as a solid.
 */
#include "model3d/builders/trim_strips.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model3d/builders/fitting_openings.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/room_lookups.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"
#include "plan/model/room_quantities.h"
#include "plan/polygons/polygon_offset.h"
#include "program/program_globals.h"
#include "platform/vb/numeric.h"

namespace NaikanModule {

namespace {

constexpr int16_t kSkirtingMark = 39;
constexpr int16_t kMouldingMark = 40;
constexpr int16_t kSlidingDoor = 8;

struct TrimRange {
    int32_t start = 0, end = 0;
    int16_t rec = -1;   // the fitting's record
};

int16_t trimMap(int16_t set, int16_t slot)
{
    // A set outside 0 to 6 falls back to set 0, so the table index stays in range. The callers
    // pass slot 4 for skirting and slot 3 for moulding.
    const std::size_t s = set >= 0 && set <= 6 ? std::size_t(set) : 0;
    return TDModule::RegisterTextureMap(gNaikanTexSets[s][std::size_t(slot)], QString(), 0);
}

// One strip with its mark, or, for a trim the room builds as a solid, no
// face; the serial counts either way.
void trimStrip(bool solid, int16_t owner, int16_t mark, int16_t serial, int32_t base, int32_t height, int16_t map,
               PlanPoint o, PlanVec u, int32_t start, int32_t end)
{
    if (solid || height <= 0)
        return;
    const int32_t face = AddTrimStrip(base, height, map, o, u.x, u.y, start, end, false);
    TDMarkModule::ApplyFaceMark(owner, mark, serial, face);
}

int16_t layerOf(int16_t node)
{
    const int16_t* l = gNodeLayer.find(node);
    return l ? *l : 0;
}

// The stretch a sliding fitting's leaves cover along the side beyond its
// opening, by its leaf count and code word.
void widenSliding(int16_t leaves, int16_t code, int32_t& uA, int32_t& uB)
{
    // The ends come in the fitting's own point order, and forward tells whether that runs with the
    // side. The caller must therefore widen the range before it puts the two ends in ascending
    // order.
    const int64_t L = std::llabs(int64_t(uB) - uA);
    const bool forward = uB > uA;
    int64_t d = 0;
    switch (leaves) {
    case 1: d = L; break;
    case 5: case 8: d = vb::CLng(double(L) / 2); break;
    case 6: d = vb::CLng(double(L) / 3); break;
    default: return;
    }
    const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    if (leaves == 8) {
        // With 8 leaves the range grows at both ends or not at all. Codes 0 and 1 need a fitting
        // that runs with the side, 2 and 3 one that runs against it. For uA 1000, uB 2600 and code
        // 0, d is 800 and the range becomes 200 to 3400.
        const bool both = code > 3 || code < 0 || ((code == 0 || code == 1) && forward)
                          || ((code == 2 || code == 3) && !forward);
        if (!both)
            return;
        if (forward) {
            uA = clamp(uA - d);
            uB = clamp(uB + d);
        } else {
            uA = clamp(uA + d);
            uB = clamp(uB - d);
        }
        return;
    }
    // Here one end grows, again only if code and direction agree. With 6 leaves, uA 0, uB 900 and
    // code 0, d is 300 and uB becomes 1200; with the ends the other way round code 0 changes
    // nothing.
    switch (code) {
    case 0: if (forward) uB = clamp(uB + d); break;
    case 1: if (forward) uA = clamp(uA - d); break;
    case 2: if (!forward) uA = clamp(uA + d); break;
    case 3: if (!forward) uB = clamp(uB - d); break;
    default: break;
    }
}

} // namespace

int32_t AddTrimStrip(int32_t base, int32_t height, int16_t map, PlanPoint o, double ux, double uy, int32_t start,
                     int32_t end, bool wide)
{
    // w is both the distance to the left of the line and the length added at each end, so two
    // strips meet exactly at a right-angled corner that juts into the room. From (0, 0) along (1,
    // 0), start 0, end 1000 and not wide, the strip runs from (-5, 5) to (1005, 5).
    const double w = wide ? gKabeAtu[1] + 5.0 : 5.0;
    const auto at = [&](double u, int32_t h) {
        return TDVertex{vb::CLng(u * ux - w * uy + o.x), h, vb::CLng(u * uy + w * ux + o.y)};
    };
    vb::Array<TDVertex> pts(3);
    const int32_t top = int32_t(std::clamp<int64_t>(int64_t(base) + height, INT32_MIN, INT32_MAX));
    pts[0] = at(double(start) - w, base);
    pts[1] = at(double(end) + w, base);
    pts[2] = at(double(end) + w, top);
    pts[3] = at(double(start) - w, top);
    return TDModule::AddQuadFace(pts, 0, 1, 2, 3, map, 0);
}

void MakeHabakiMawaribuchi3D(int16_t storey, int16_t room, int32_t floor, int32_t ceiling, int16_t set, int16_t layer)
{
    const DrawNode* rn = gDrawNode.find(room);
    const NaikanRoomRec* in = rn ? gNaikanRooms.find(rn->RecIndex) : nullptr;
    if (!in)
        return;
    const int32_t n = std::min<int32_t>(rn->PointCount, int32_t(rn->Points.size()));
    if (n < 2)
        return;
    const int16_t skirtingMap = trimMap(set, 4), mouldingMap = trimMap(set, 3);
    const bool skirtingSolid = in->Flags & NaikanRoomRec::kTrimSkirtingSolid;
    const bool mouldingSolid = in->Flags & NaikanRoomRec::kTrimMouldingSolid;
    const int32_t skirting = in->SkirtingHeight, moulding = in->MouldingHeight;
    const int16_t owner = Make3DModule::GetMarkOwner();
    const int32_t T = gKabeAtu[0];

    std::vector<int16_t> fittings;
    // The chain is copied once because each side goes through the whole list again. The guard ends
    // the walk even if the links form a ring.
    for (int16_t f = CommonVozurModule::FindFittingsInObject(room, -1), guard = 0;
         f != -1 && IsNodeIndex(f) && guard <= gDrawNode.ubound(); f = gDrawNode[f].QueryLink, ++guard)
        fittings.push_back(f);

    std::vector<PlanPoint> M(static_cast<std::size_t>(n));
    // The trims follow the moved outline M, not the plan points, and the positions along a side
    // are measured from M's points.
    GaisyuModule::OffsetPolygon({rn->Points.data(), std::size_t(n)}, M, int16_t(n), gKabeAtu[1]);

    int16_t serial = 0;
    // Each side from the previous point, the first from the last.
    for (int32_t i = 0; i < n; ++i) {
        const PlanPoint V = M[std::size_t((i + n - 1) % n)], W = M[std::size_t(i)];
        PlanVec u;
        double len = 0;
        CommonETCModule::VectorAndLength(V, W, u, len);
        if (len == 0)
            continue;
        const int32_t lenR = vb::CLng(len);
        std::vector<TrimRange> ranges;
        for (const int16_t f : fittings) {
            const DrawNode& d = gDrawNode[f];
            const TateguRec* r = gTateguRec.find(d.RecIndex);
            if ((d.Kind & KindFlag::KindMask) != ObjKind::Tategu || !r || d.PointCount < 2 || !d.Points.inRange(1)
                || (layer != -1 && layerOf(f) != layer))
                continue;
            // The ends are adjusted on copies, so the stored plan points stay as they are. A
            // fitting counts for this side when both of its ends lie less than T off the side's
            // line.
            PlanPoint A = d.Points[0], B = d.Points[1];
            Make3D4Module::GetKabeEndOffsets(storey, r->TypeCode, d.Code, r->PanelCount, A, B, true);
            const auto across = [&](PlanPoint p) { return vb::CLng((double(p.y) - V.y) * u.x - (double(p.x) - V.x) * u.y); };
            const auto along = [&](PlanPoint p) { return vb::CLng((double(p.x) - V.x) * u.x + (double(p.y) - V.y) * u.y); };
            if (!(std::abs(int64_t(across(A))) < T && std::abs(int64_t(across(B))) < T))
                continue;
            int32_t uA = along(A), uB = along(B);
            if (r->TypeCode == kSlidingDoor)
                widenSliding(r->PanelCount, d.Code, uA, uB);
            if (uA > uB)
                std::swap(uA, uB);
            // A range may lie up to T past either end of the side. The record index goes along
            // because each trim tests the fitting's heights for itself later.
            if (int64_t(uA) < int64_t(lenR) + T && int64_t(uB) > -int64_t(T))
                ranges.push_back({uA, uB, d.RecIndex});
        }
        if (ranges.empty()) {
            if (skirting > 0)
                trimStrip(skirtingSolid, owner, kSkirtingMark, serial++, floor, skirting, skirtingMap, V, u, 0, lenR);
            if (moulding > 0)
                trimStrip(mouldingSolid, owner, kMouldingMark, serial++, ceiling - moulding, moulding, mouldingMap, V,
                          u, 0, lenR);
            continue;
        }
        // The skipping pass in gapScan needs ascending starts: a range that begins inside an
        // earlier one must be met after it.
        std::stable_sort(ranges.begin(), ranges.end(),
                         [](const TrimRange& a, const TrimRange& b) { return a.start < b.start; });
        const auto gapScan = [&](auto interrupts, bool solid, int16_t mark, int32_t base, int32_t height, int16_t map) {
            std::vector<TrimRange> cut;
            for (const TrimRange& r : ranges)
                if (interrupts(r))
                    cut.push_back(r);
            int64_t p = 0;
            for (;;) {
                // Moves p past the ranges that cover it. On a side of 4000 with ranges 1000 to
                // 1800 and 1500 to 2500, the first strip is 0 to 1000 and p becomes 1800; this
                // pass takes p on to 2500, and the last strip is 2500 to 4000.
                for (const TrimRange& r : cut)
                    if (r.start <= p && p < r.end)
                        p = r.end;
                const TrimRange* next = nullptr;
                for (const TrimRange& r : cut)
                    if (r.start > p && r.start < lenR && (!next || r.start < next->start))
                        next = &r;
                const int64_t gapEnd = next ? next->start : lenR;
                if (p < len && gapEnd - p > 0)
                    trimStrip(solid, owner, mark, serial++, base, height, map, V, u, int32_t(p), int32_t(gapEnd));
                if (!next)
                    break;
                // next starts beyond p and does not end before its start, so p grows in each round
                // and the loop ends.
                p = next->end;
            }
        };
        // Each trim is cut only by fittings that reach its own band. With floor 500 and skirting
        // 60, a fitting breaks the strip when its lower limit is under 560.
        if (skirting >= 1)
            gapScan([&](const TrimRange& r) { return int64_t(Make3D4Module::GetRangeMin(r.rec)) < int64_t(floor) + skirting; },
                    skirtingSolid, kSkirtingMark, floor, skirting, skirtingMap);
        if (moulding > 0)
            gapScan([&](const TrimRange& r) { return int64_t(Make3D4Module::GetRangeMax(r.rec)) > int64_t(ceiling) - moulding; },
                    mouldingSolid, kMouldingMark, ceiling - moulding, moulding, mouldingMap);
    }
}

void MakeOpeningTrim3D(int16_t owner, PlanPoint p, PlanPoint q, int32_t bottom, int32_t top, int16_t serial)
{
    const DrawNode* f = gDrawNode.find(owner);
    if (!f || !gTategu3D.inRange(f->RecIndex))
        return;
    const int16_t room = Make3D4Module::FindRoomAtPoint(Make3D4Module::GetTateguStorey(owner), CommonModule::Midpoint(p, q));
    const DrawNode* rn = gDrawNode.find(room);
    const RoomRec* rr = rn ? gRoomRec.find(rn->RecIndex) : nullptr;
    const NaikanRoomRec* in = rn ? gNaikanRooms.find(rn->RecIndex) : nullptr;
    if (!rr || !in)
        return;
    const int16_t set = GetRoomTextureSet(room);
    const int64_t floor = GetRoomFloorLevel(room);
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(p, q, u, len);
    const int32_t lenR = vb::CLng(len);
    if (bottom < floor + in->SkirtingHeight)
        trimStrip(in->Flags & NaikanRoomRec::kTrimSkirtingSolid, owner, kSkirtingMark, serial, int32_t(floor),
                  in->SkirtingHeight, trimMap(set, 4), p, u, 0, lenR);
    // The moulding hangs down from the wall top: floor 500, wall height 2400 and moulding 40 give
    // a base of 2860, so an opening whose top is 2860 or lower gets none.
    const int64_t mouldingBase = floor + rr->WallHeight - in->MouldingHeight;
    if (mouldingBase < top)
        trimStrip(in->Flags & NaikanRoomRec::kTrimMouldingSolid, owner, kMouldingMark, serial, int32_t(mouldingBase),
                  in->MouldingHeight, trimMap(set, 3), p, u, 0, lenR);
}

void MakeKabeTrim3D(int16_t owner, PlanPoint p, PlanPoint q, int32_t bottom, int32_t top, int16_t& serial)
{
    const DrawNode* w = gDrawNode.find(owner);
    if (!w || w->List < 7 || w->List > 9)
        return;
    const int16_t storey = int16_t(w->List - 6);
    const PlanPoint mid = CommonModule::Midpoint(p, q);
    const int16_t room = Make3D4Module::FindRoomAtPoint(storey, mid);
    const DrawNode* rn = gDrawNode.find(room);
    const RoomRec* rr = rn ? gRoomRec.find(rn->RecIndex) : nullptr;
    const NaikanRoomRec* in = rn ? gNaikanRooms.find(rn->RecIndex) : nullptr;
    if (!rr || !in)
        return;
    const int16_t set = GetRoomTextureSet(room);
    const int64_t floor = GetRoomFloorLevel(room);
    const int64_t roomTop = floor + rr->WallHeight;
    PlanVec u;
    double len = 0;
    CommonETCModule::VectorAndLength(p, q, u, len);
    const int32_t lenR = vb::CLng(len);
    // The wall lookup runs only when the height test has passed. The serial then moves on even if
    // trimStrip makes no face.
    if (bottom < floor + in->SkirtingHeight && Make3D4Module::HasNoKabeAtPoint(storey, mid)) {
        trimStrip(in->Flags & NaikanRoomRec::kTrimSkirtingSolid, owner, kSkirtingMark, serial, int32_t(floor),
                  in->SkirtingHeight, trimMap(set, 4), p, u, 0, lenR);
        ++serial;
    }
    if (roomTop - in->MouldingHeight < top && Make3D4Module::HasNoKabeAtPoint(storey, mid)) {
        trimStrip(in->Flags & NaikanRoomRec::kTrimMouldingSolid, owner, kMouldingMark, serial,
                  int32_t(roomTop - in->MouldingHeight), in->MouldingHeight, trimMap(set, 3), p, u, 0, lenR);
        ++serial;
    }
}

} // namespace NaikanModule
