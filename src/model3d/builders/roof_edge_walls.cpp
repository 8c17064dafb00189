/*
 * Builds the wall face under one roof-edge line of a storey, closes its free ends and puts a
 * textured ornament at a pointed top. The line is first widened into a four-corner box, whose long
 * side 0-1 becomes the wall and whose short sides become the ends. Each side is split into a
 * profile, which is turned into faces. The long side's profile also yields the ornament, so that
 * step has to run before the ends refill the same array.
 */
#include "model3d/builders/roof_edge_walls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model3d/builders/build_regions.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/plan_index.h"
#include "model3d/builders/wall_faces.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/builders/wall_profile.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/derived/perimeter.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/hit/hit_test.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kYaneList = 10;
constexpr int16_t kSlotOrnament = 12;
constexpr int32_t kMarkWall = 12, kMarkOrnament = 11;
constexpr uint32_t kRed = 255;

// Heights and both plan axes each get a tolerance of 4: vertices 4 apart count as one, 5 apart as
// two. The 64-bit subtraction keeps distant coordinates from overflowing.
bool differs(const TDVertex& a, const TDVertex& b)
{
    return std::abs(int64_t(a.X) - b.X) > 4 || std::abs(int64_t(a.Height) - b.Height) > 4 ||
           std::abs(int64_t(a.Y) - b.Y) > 4;
}

bool samePlan(const TDVertex& a, const TDVertex& b) { return a.X == b.X && a.Y == b.Y; }

} // namespace

namespace Make3DModule {

// Corners run 0 and 1 along one long side from a to b, then 2 and 3 back along the other. With a
// (1000, 1000), b (2000, 1000) and halfWidth 60 they are (940, 1060), (2060, 1060), (2060, 940)
// and (940, 940).
bool SegmentToBox(PlanPoint a, PlanPoint b, PointArray& box, int16_t halfWidth)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Must come before the division by len, which is zero when both ends coincide.
    if (len < 0.1)
        return false;
    const double w = halfWidth, ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    auto corner = [](double x, double y) {
        // Half added, then truncated towards zero.
        return PlanPoint{int32_t(std::trunc(x + 0.5)), int32_t(std::trunc(y + 0.5))};
    };
    // Only a too small array is resized; a larger one keeps its size and its further entries.
    if (box.ubound() < 3)
        box.redimPreserve(3);
    box[0] = corner(a.x - w * ux + w * nx, a.y - w * uy + w * ny);
    box[1] = corner(b.x + w * ux + w * nx, b.y + w * uy + w * ny);
    box[2] = corner(b.x + w * ux - w * nx, b.y + w * uy - w * ny);
    box[3] = corner(a.x - w * ux - w * nx, a.y - w * uy - w * ny);
    return true;
}

void MakeYaneEdgeLine3D(int16_t storey, PlanPoint a, PlanPoint b)
{
    // Ends inside the storey's outline (grown to past the wall face) stay open.
    const int16_t perimeter = Make3DModule::StoreyPerimeter(storey);
    const PlanRegion* inside =
        IsNodeIndex(perimeter) ? &OutlineRegion(perimeter, int16_t(5 - gKabeAtuHalf)) : nullptr;

    // The wall starts at the lowest eaves of the storey.
    int32_t H = CommonETCModule::GetFloorLevel(storey);
    int16_t e = CommonVozurModule::FindObjectOfKindAndCode(kYaneList, ObjKind::Noki, storey);
    // e moves on before the record is read, so a node without an eaves record is passed over. The
    // step limit ends the walk on a list whose links run in a circle.
    for (int32_t steps = 0; e != -1 && steps < int32_t(gDrawNode.size()); ++steps) {
        const DrawNode* d = gDrawNode.find(e);
        e = d ? CommonVozurModule::FindNextObjectOfKindAndCode(d->Next, ObjKind::Noki, storey) : int16_t(-1);
        const NokiRec* r = d && d->RecIndex >= 0 ? gNokiRec.find(d->RecIndex) : nullptr;
        if (r && r->NokiHeight < H)
            H = r->NokiHeight;
    }

    PointArray box(3);
    if (!SegmentToBox(a, b, box, gKabeAtuHalf))
        return;
    platform::PictureBox* canvas = nullptr;
    GaisyuModule::DebugDrawSegment(a.x, a.y, b.x, b.y, kRed, canvas);

    const PlanPoint M = CommonModule::Midpoint(a, b);
    const int16_t roof = FindYaneAbovePoint(M, storey, 0);
    // The roof over the midpoint can only lower the start: with H 2800 and roof heights of 2650 at
    // a and 4000 at b, the wall starts at 2650.
    if (roof != -1)
        H = std::min({H, CommonETCModule::GetRoofHeightAt(a, roof), CommonETCModule::GetRoofHeightAt(b, roof)});

    vb::Array<TDVertex> profile;
    int16_t n = 0;
    SplitWallSegment(storey, box[0], box[1], H, profile, n, true, 0, 0, false);
    const int32_t W = MakeWallFaces(storey, profile, n, kMarkWall, true);
    const int32_t G = MakeGableOrnament(storey, profile, n);
    // The ornament is marked even when no wall face came out; it is attached only if there is one
    // to carry it.
    if (G != -1) {
        TDMarkModule::ApplyFaceMark(GetMarkOwner(), kMarkOrnament, NextMarkSerial(), G);
        if (W != -1)
            TDModule::AttachSubFace(W, G);
    }
    if (W != -1)
        MakeKabeKaikou3D(int16_t(storey + 1), box[0], box[1], W, -1);

    // The end at B, then the end at A, where they stand free.
    const int ends[2][2] = {{1, 2}, {3, 0}};
    for (const auto& e : ends) {
        const PlanPoint p = box[e[0]], q = box[e[1]];
        // This point lies on the line's own axis, half a wall thickness beyond A or B. Without a
        // storey perimeter there is nothing to test against, and both ends are closed.
        const PlanPoint mid = CommonModule::Midpoint(p, q);
        if (inside && inside->contains(mid))
            continue;
        SplitWallSegment(storey, p, q, H, profile, n, true, 0, 0, false);
        MakeWallFaces(storey, profile, n, kMarkWall, true);
    }
}

int32_t MakeGableOrnament(int16_t storey, const vb::Array<TDVertex>& profile, int16_t count)
{
    const int32_t n = std::clamp<int32_t>(count, 0, int32_t(profile.size()));
    if (n == 0)
        return -1;
    int32_t apex = 0;
    // The strict comparison keeps the first of several equally high vertices.
    for (int32_t i = 1; i < n; ++i)
        if (profile[i].Height > profile[apex].Height)
            apex = i;
    const TDVertex A = profile[apex];
    const int32_t T = A.Height;
    int32_t l = -1, r = -1;
    // Walks backwards round the ring, past vertices that nearly coincide with the apex. Adding n
    // keeps the index from going negative: apex 0 with n 5 looks at 4 first.
    for (int32_t k = 1; k < n && l == -1; ++k)
        if (differs(profile[(apex - k + n) % n], A))
            l = (apex - k + n) % n;
    for (int32_t k = 1; k < n && r == -1; ++k)
        if (differs(profile[(apex + k) % n], A))
            r = (apex + k) % n;
    if (l == -1 || r == -1)
        return -1;
    const TDVertex L = profile[l], R = profile[r];
    // Rejects a top that drops vertically beside the apex. Distinct L and R also guarantee a
    // length above zero for the division below.
    if (samePlan(L, A) || samePlan(R, A) || samePlan(L, R))
        return -1;
    if (int64_t(T) - L.Height <= 50 || int64_t(T) - R.Height <= 50)
        return -1;

    const QString* name = gTextureTable.find(kSlotOrnament);
    const int16_t map = TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
    const TextureMapRec* m = gTDTextureMap.find(map);
    // Only a real size from the picture's material file counts.
    const bool sized = m && m->sizeFromMaterial != 0;
    const int32_t W = sized && m->sizeX != 0 ? m->sizeX : 1000;
    const int32_t K = sized && m->sizeY != 0 ? m->sizeY : 500;
    const int32_t h = vb::CLng(W / 2.0);

    const double dx = double(L.X) - R.X, dy = double(L.Y) - R.Y, len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // Shifts the ornament 1 mm sideways so that it does not coincide with the wall face; with
    // gNoTateguModel set it stays in the wall's plane.
    const double g = gNoTateguModel != 0 ? 0 : 1;
    const int32_t low = T - K;
    auto at = [&](double along) {
        return PlanPoint{vb::CLng(A.X + along * ux + g * nx), vb::CLng(A.Y + along * uy + g * ny)};
    };
    // On the highest roof there, never below the ornament's foot.
    auto roofHeight = [&](PlanPoint p) {
        const int16_t roof = FindHighestYaneAtPoint(p, storey);
        return std::max(roof != -1 ? CommonETCModule::GetRoofHeightAt(p, roof) : low, low);
    };
    const PlanPoint p0 = at(h), p1 = at(-h), p3 = at(0);
    // The array's argument is its upper bound, so this holds five vertices: two at the foot, then
    // the R side, the apex and the L side. At the default size with the apex at 3000, the foot is
    // at 2500 and the sides stand 500 out. A roof falling 250 over that distance puts the side
    // tops at 2750; one falling 600 would give 2400, which is raised to 2500.
    vb::Array<TDVertex> q(4);
    q[0] = {p0.x, low, p0.y};
    q[1] = {p1.x, low, p1.y};
    q[2] = {p1.x, roofHeight(p1), p1.y};
    q[3] = {p3.x, T, p3.y};
    q[4] = {p0.x, roofHeight(p0), p0.y};
    const int32_t face = TDModule::AddPentagonFace(q, 1, 0, 4, 3, 2, map);
    // Uses 2 * h, the width actually built, which can differ from W when W is odd.
    TDModule::SetFaceTextureSize(face, 2 * h, K);
    return face;
}

} // namespace Make3DModule
