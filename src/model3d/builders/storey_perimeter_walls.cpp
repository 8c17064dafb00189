/*
 * Builds the outside walls of one storey, then closes off the rooms that stick out beyond its
 * perimeter with hanging walls and soffits. Both passes go through the same helper, which splits
 * an edge into the shared gWallPiece arrays, moves the pieces out to the wall face and turns them
 * into a side profile. The perimeter pass makes faces from the whole profile, while the room pass
 * cuts it at the room's height and keeps the upper part. Marks go under the current mark owner, so
 * that owner has to be set before the call.
 */
#include "model3d/builders/storey_perimeter_walls.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "estimate/fields/form_string_module.h"
#include "model3d/builders/build_regions.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/roof_edge_walls.h"
#include "model3d/builders/wall_faces.h"
#include "model3d/builders/wall_profile.h"
#include "model3d/builders/wall_split.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "plan/polygons/polygon_debug.h"
#include "plan/polygons/polygon_offset.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

constexpr int16_t kSlotSoffit = 2;
constexpr int32_t kMarkWall = 12, kMarkOrnament = 11, kMarkSoffit = 14;
constexpr int16_t kNoCeiling = 0x100, kNoFloor = 0x200;
constexpr int16_t kTypeLayerHeight = 12, kTypeSkipped = 13;
constexpr uint32_t kGreen = 65280;

int32_t mark(int32_t markType, int32_t face)
{
    return TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), int16_t(markType),
                                       Make3DModule::NextMarkSerial(), face);
}

// The side profile of outline segment S-T moved out onto the wall face, its
// corners mitred with the neighbours S' (beyond S) and T' (beyond T); false
// for a segment without length.
bool setOut(int16_t storey, PlanPoint S, PlanPoint T, PlanPoint Sn, PlanPoint Tn, int32_t bottom,
            vb::Array<TDVertex>& profile, int16_t& count)
{
    count = 0;
    const double dx = double(S.x) - T.x, dy = double(S.y) - T.y, len = std::hypot(dx, dy);
    if (len == 0)
        return false;
    // Storey 3 has no storey above it, so -1 is passed as the perimeter to split against.
    const int16_t above = storey < 3 ? Make3DModule::StoreyPerimeter(int16_t(storey + 1)) : int16_t(-1);
    // The pieces sit in shared global arrays and are emptied before each split, which keeps the
    // previous edge's pieces out of this profile.
    Make3DModule::ClearWallPieces();
    Make3DModule::SplitSegmentAtPerimeter(above, storey, S.x, S.y, T.x, T.y);
    // (mx, my) is the unit normal towards the side the face moves to. For S (1000, 0) and T (0, 0)
    // it is (0, 1), so with h = 60 a square move takes both ends to y = 60.
    const double mx = -dy / len, my = dx / len;
    const double h = gKabeAtuHalf;
    PlanPoint cornerS = S, cornerT = T;
    try {
        FormStringModule::OffsetVertexPoint(T, S, Sn, -h, cornerS);
        FormStringModule::OffsetVertexPoint(Tn, T, S, -h, cornerT);
    } catch (const vb::RuntimeError&) {
        // a neighbour on the corner itself: the corner moves square
        cornerS = {vb::CLng(S.x + h * mx), vb::CLng(S.y + h * my)};
        // Both corners are reset together, because the failure may come from the second call,
        // after cornerS has already been mitred.
        cornerT = {vb::CLng(T.x + h * mx), vb::CLng(T.y + h * my)};
    }
    // Piece ends equal to S or T must take the mitred corners so that neighbouring walls meet;
    // split points between them move straight out by h.
    auto moved = [&](PlanPoint p) {
        if (p == S)
            return cornerS;
        if (p == T)
            return cornerT;
        return PlanPoint{vb::CLng(p.x + h * mx), vb::CLng(p.y + h * my)};
    };
    for (int16_t k = 0; k < gWallPieceCount; ++k) {
        gWallPieceStart[k] = moved(gWallPieceStart[k]);
        gWallPieceEnd[k] = moved(gWallPieceEnd[k]);
    }
    Make3DModule::BuildWallSideProfile(storey, cornerT, cornerS, bottom, profile, count, false, 0, 0, false);
    return true;
}

} // namespace

namespace Make3DModule {

void MakeGaisyu3D(int16_t storey, int16_t perimeter)
{
    if (!IsNodeIndex(perimeter))
        return;
    const DrawNode& E = gDrawNode[perimeter];
    // The stored count is held to the size of the point array, so a damaged count cannot read past
    // its end.
    const int16_t total = int16_t(std::clamp<int32_t>(E.PointCount, 0, int32_t(E.Points.size())));
    if (total < 3)
        return;
    vb::Array<TDVertex> profile;
    int16_t count = 0;
    platform::PictureBox* canvas = nullptr;
    const int32_t below = CommonETCModule::GetFloorLevel(int16_t(storey - 1));
    // Every loop gets its walls: each separate building its own, and a
    // courtyard, whose loop runs the other way, walls facing into it.
    const std::vector<PlanPoint> all(E.Points.data(), E.Points.data() + total);
    for (const auto& loop : OutlineLoops::Split(all)) {
        const int16_t n = int16_t(loop.size());
        if (n < 3)
            continue;
        // The loop walked backwards.
        PointArray O(n - 1);
        for (int16_t i = 0; i < n; ++i)
            O[i] = loop[std::size_t(n - 1 - i)];
        for (int16_t k = 0; k < n; ++k) {
            // With the backward walk S is the point before T in stored order. The room pass below
            // pairs its points the same way, so setOut moves the face to the same side of the edge
            // in both.
            const PlanPoint S = O[(k + 1) % n], T = O[k], Sn = O[(k + 2) % n], Tn = O[k == 0 ? n - 1 : k - 1];
            GaisyuModule::DebugDrawSegment(T.x, T.y, S.x, S.y, kGreen, canvas);
            if (!setOut(storey, S, T, Sn, Tn, below, profile, count))
                continue;
            MakeWallFaces(storey, profile, count, kMarkWall, true);
            const int32_t G = MakeGableOrnament(storey, profile, count);
            if (G != -1)
                mark(kMarkOrnament, G);
        }
    }

    // Rooms reaching outside the perimeter (its edges shared with the
    // perimeter stay inside the outline grown by 5).
    const PlanRegion& R = OutlineRegion(perimeter, -5);
    const int32_t base = CommonETCModule::GetStoreyBaseLevel(storey);
    const int16_t list = CommonETCModule::ClampStorey(storey);
    ForEachOnList(list, [&](int16_t room) {
        const DrawNode& d = gDrawNode[room];
        if (!IsKindOf(d, ObjKind::Room) || (d.Code & kNoCeiling) != 0 || (d.Code & 0xF) == kTypeSkipped)
            return;
        const RoomRec* rec = d.RecIndex >= 0 ? gRoomRec.find(d.RecIndex) : nullptr;
        int32_t c = 0;
        // c is the height above the storey base at which the hanging wall begins. Type 12 takes it
        // from the storey table for the room's layer plus the floor height, other types from the
        // wall height; without a record the wall height counts as 0.
        if ((d.Code & 0xF) == kTypeLayerHeight) {
            const int16_t* layer = gNodeLayer.find(room);
            c = FileIOModule::GetStoreyTableValue(storey, layer ? *layer : 0) + (rec ? rec->FloorHeight : 0);
        } else {
            c = rec ? rec->WallHeight : 0;
        }
        const int16_t m0 = int16_t(std::clamp<int32_t>(d.PointCount, 0, int32_t(d.Points.size())));
        if (m0 < 3)
            return;
        PointArray P(m0 - 1);
        for (int16_t i = 0; i < m0; ++i)
            P[i] = d.Points[i];
        // Simplifying can leave fewer points than the array holds, so from here on k is the valid
        // count, not the array's size.
        const int16_t k = CommonVozurModule::SimplifyPolyline(P, m0);
        if (k < 3)
            return;
        const int32_t cut = base + c;
        bool outside = false;
        for (int16_t a = 0; a < k; ++a) {
            const PlanPoint S = P[a], T = P[(a + 1) % k], Sn = P[a == 0 ? k - 1 : a - 1], Tn = P[(a + 2) % k];
            const PlanPoint mid{int32_t((int64_t(S.x) + T.x) / 2), int32_t((int64_t(S.y) + T.y) / 2)};
            // The midpoint is tested too, because an edge may have both ends inside and still
            // cross a recess of the perimeter. If R tests false, each edge counts as outside.
            if (R && R.contains(S) && R.contains(T) && R.contains(mid))
                continue;
            // Set before setOut, so an outside edge without length still lets the room have its
            // soffit.
            outside = true;
            if (!setOut(storey, S, T, Sn, Tn, base, profile, count))
                continue;
            vb::Array<TDVertex> lower, upper;
            int16_t nLower = 0, nUpper = 0;
            // The profile starts at the storey base, but the part below cut is dropped: under the
            // room's height the porch or recess stays open.
            SplitPolygonAtHeight(profile, count, cut, lower, nLower, upper, nUpper);
            if (nUpper > 0)
                MakeWallFaces(storey, upper, nUpper, kMarkWall, true);
        }
        if (!outside || (d.Code & kNoFloor) != 0)
            return;
        // The soffit reaches to the outer wall faces.
        PointArray grown(k - 1);
        GaisyuModule::OffsetPolygon(std::span<const PlanPoint>(P.data(), std::size_t(k)),
                                    std::span<PlanPoint>(grown.data(), std::size_t(k)), k, int16_t(-gKabeAtuHalf));
        vb::Array<TDVertex> soffit(k - 1);
        vb::Array<int16_t> idx(k - 1);
        for (int16_t i = 0; i < k; ++i) {
            // The middle coordinate of a TDVertex is the height, so the plan's y goes third.
            soffit[i] = {grown[i].x, cut, grown[i].y};
            idx[i] = i;
        }
        // The count shows whether AddPolygonFace really added a face; without a new one there is
        // nothing to mark.
        const int32_t before = gTDFaceCount;
        const QString* name = gTextureTable.find(kSlotSoffit);
        const int32_t f = TDModule::AddPolygonFace(soffit, idx, k, TDModule::RegisterTextureMap(
                                                                           name ? *name : QString(), QString(), 0));
        if (gTDFaceCount > before)
            mark(kMarkSoffit, f);
    });
}

} // namespace Make3DModule
