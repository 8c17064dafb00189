/*
 * Adds plain solids to the global model: a ground plane around everything built, upright boxes and
 * columns, outlines extruded into slabs, and foundation walls. The builders turn plan points into
 * vertices, write a face at gTDFaceCount, set its texture scale, and then mark and count it, in
 * that order, because the slot is reused until the count moves. AddGroundPlane takes its size from
 * gTDBounds, so it belongs after the solids it has to surround. A non-zero gNoTateguModel flattens
 * the slabs and changes the foundation offset.
 */
#include "model3d/builders/solids.h"

#include <vector>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/roof_edge_walls.h"
#include "model3d/builders/roof_faces.h"
#include "model3d/builders/wall_outline.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/outline_loops.h"
#include "plan/geometry/point_lists.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_offset.h"
#include "program/program_globals.h"

namespace {

constexpr int32_t kSlabScale = 491520;   // 15 mm per texel
constexpr int16_t kSlotOuterWall1 = 3, kSlotGround = 4, kSlotFoundation = 8, kSlotOuterWall2 = 10;

int16_t mapNamed(const QString& name) { return TDModule::RegisterTextureMap(name, QString(), 0); }

int16_t slotMap(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return mapNamed(name ? *name : QString());
}

int32_t vertexAt(int32_t x, int32_t height, int32_t y) { return TDModule::AddVertexWithBounds({x, height, y}); }

// A four-sided face a, b, c, d reserved at the count, plane and texture set;
// the caller places the texture, marks it and commits it.
int32_t sideFace(int32_t a, int32_t b, int32_t c, int32_t d, int16_t map)
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    TDFace& face = gTDFace[f];
    face.ParentIndex = f;
    face.NextSub = -1;
    face.Flags = 0;
    face.VertexMax = 4;
    face.Vertex.redim(4);
    face.Vertex[0] = a;
    face.Vertex[1] = b;
    face.Vertex[2] = c;
    face.Vertex[3] = d;
    face.TextureSp = a;
    face.TextureEp = b;
    int16_t n = 4;
    TDModule::CalcFacePlane(face.Vertex, n, face.Plane);
    face.Texture = map;
    return f;
}

// A face over the ring, its plane formed on n itself (0 without area).
int32_t ringFace(const std::vector<int32_t>& ring, int16_t map)
{
    TDModule::ReserveFaces(1);
    const int32_t f = gTDFaceCount;
    TDFace& face = gTDFace[f];
    face.ParentIndex = f;
    face.NextSub = -1;
    face.Flags = 0;
    int16_t n = int16_t(ring.size());
    face.Vertex.redim(n);
    for (int16_t i = 0; i < n; ++i)
        face.Vertex[i] = ring[std::size_t(i)];
    face.TextureSp = n > 0 ? ring[0] : 0;
    face.TextureEp = n > 1 ? ring[1] : face.TextureSp;
    // Has to run before VertexMax is stored, because a ring without area sets n to 0 and the face
    // must then carry no vertices.
    TDModule::CalcFacePlane(face.Vertex, n, face.Plane);
    face.VertexMax = n;
    face.Texture = map;
    return f;
}

void markAndCommit(int32_t f, int16_t markType)
{
    TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), markType, Make3DModule::NextMarkSerial(), f);
    ++gTDFaceCount;
}

// Copies no further than src reaches, so a count larger than the array does not read past its end.
PointArray pointsOf(const PointArray& src, int16_t n)
{
    PointArray out(n > 0 ? n - 1 : 0);
    for (int16_t i = 0; i < n && i <= src.ubound(); ++i)
        out[i] = src[i];
    return out;
}

} // namespace

namespace TDModule {

void AddGroundPlane()
{
    // A copy taken before the corners are made, since they too are added through
    // AddVertexWithBounds and must not change the extent halfway.
    const TDBounds b = gTDBounds;
    // A maximum below its minimum means no extent on that axis, so there is nothing to lay ground
    // under.
    if (b.MaxX < b.MinX || b.MaxY < b.MinY)
        return;
    ReserveFaces(3);
    const int32_t f = gTDFaceCount;
    {
        TDFace& face = gTDFace[f];
        face.NextSub = -1;
        face.ParentIndex = f;
        face.TextureOffsetU = 0;
        face.TextureOffsetV = 10000;
        face.TextureScaleU = face.TextureScaleV = kSlabScale;
        face.Texture = slotMap(kSlotGround);
    }
    SetFaceTextureScaleRaw(f, kSlabScale, kSlabScale);
    // The plane reaches 1500 past the model on each side. Bounds of 0 to 8000 by 0 to 6000 give
    // -1500 to 9500 by -1500 to 7500.
    const int32_t v0 = vertexAt(b.MinX - 1500, 0, b.MinY - 1500), v1 = vertexAt(b.MinX - 1500, 0, b.MaxY + 1500),
                  v2 = vertexAt(b.MaxX + 1500, 0, b.MaxY + 1500), v3 = vertexAt(b.MaxX + 1500, 0, b.MinY - 1500);
    TDFace& face = gTDFace[f];
    face.Flags = 0;
    face.VertexMax = 4;
    face.Vertex.redim(4);
    face.Vertex[0] = v0;
    face.Vertex[1] = v1;
    face.Vertex[2] = v2;
    face.Vertex[3] = v3;
    face.TextureSp = v0;
    face.TextureEp = v1;
    CalcFacePlane(face.Vertex, face.VertexMax, face.Plane);
    // Leaving before the count is raised drops the face, and the next one takes over its slot.
    if (face.VertexMax == 0)
        return;
    TDMarkModule::ApplyFaceMark(-1, 0, 0, f);
    ++gTDFaceCount;
}

// Makes the four sides only, with no lid or bottom. Both corner rings use the same order, so side
// i joins corners i and i + 1, and the last returns to corner 0.
void AddBoxAt(PlanPoint p, int16_t width, int16_t depth, int32_t base, int32_t top, int16_t slot)
{
    // Integer halves: 110 gives 55 each way, while an odd 105 gives 52 and so a box 104 wide.
    const int32_t hw = width / 2, hd = depth / 2;
    const PlanPoint c[4] = {{p.x - hw, p.y - hd}, {p.x - hw, p.y + hd}, {p.x + hw, p.y + hd}, {p.x + hw, p.y - hd}};
    int32_t bottom[4], upper[4];
    for (int i = 0; i < 4; ++i)
        bottom[i] = vertexAt(c[i].x, base, c[i].y);
    for (int i = 0; i < 4; ++i)
        upper[i] = vertexAt(c[i].x, top, c[i].y);
    const int16_t map = slotMap(slot);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const int32_t f = sideFace(bottom[i], bottom[j], upper[j], upper[i], map);
        // A map of unknown size gets the slabs' 15 mm per texel.
        SetFaceTextureScaleRaw(f, kSlabScale, kSlabScale);
        markAndCommit(f, 1);
    }
}

void AddColumnAt(PlanPoint p)
{
    // A negative result means no roof over the point, and the column then ends relative to floor
    // level 1. In both cases it goes 20 beyond the level found.
    const int16_t roof = Make3DModule::FindYaneAbovePoint(p, 1, 0);
    const int32_t top = roof >= 0 ? CommonETCModule::GetRoofHeightAt(p, roof) + 20
                                  : CommonETCModule::GetFloorLevel(1) + 20;
    const int32_t pier = CommonETCModule::GetStoreyHeight(0);
    // Two boxes stand on each other at pier, so the foundation part and the part above can have
    // different materials.
    AddBoxAt(p, 110, 110, 0, pier, kSlotFoundation);
    // Every storey takes the second outer-wall material (no split storey).
    AddBoxAt(p, 110, 110, pier, top, kSlotOuterWall2);
}

// Makes sides, top and underside with mark types 2, 3 and 4. Nothing is built if the owner's Code
// has bit 0x200 or no points remain after simplifying. With gNoTateguModel set the sides are left
// out and both remaining faces lie at base.
void AddExtrudedOutline(const PointArray& outline, int16_t n, int32_t base, int16_t height, const QString& texture,
                        int16_t, int16_t flag2)
{
    const DrawNode* owner = gDrawNode.find(Make3DModule::GetMarkOwner());
    if (owner && (owner->Code & 0x200) != 0)
        return;
    if (n <= 0)
        return;
    PointArray work = pointsOf(outline, n);
    if (gNoTateguModel != 0)
        height = 0;
    n = CommonVozurModule::SimplifyPolyline(work, n);
    if (n <= 0)
        return;
    PointArray moved(n - 1);
    const int16_t half = gKabeAtu[1];
    // A positive distance moves the outline to the side MakeRoomShell3D uses for its inner
    // outline, given the same winding. With gKabeAtu[1] at 60, flag2 set gives 30 that way, and
    // flag2 clear gives 60 the other way.
    GaisyuModule::OffsetPolygon({work.data(), std::size_t(n)}, {moved.data(), std::size_t(n)}, n,
                                flag2 != 0 ? int16_t(half / 2) : int16_t(-half));
    std::vector<int32_t> bottom(static_cast<std::size_t>(n)), top(static_cast<std::size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        // Read backwards, so both rings run against the outline, and the sides and the top take
        // their facing from that.
        const PlanPoint P = moved[n - 1 - i];
        bottom[std::size_t(i)] = vertexAt(P.x, base, P.y);
        top[std::size_t(i)] = vertexAt(P.x, base + height, P.y);
    }
    const int16_t map = mapNamed(texture);
    if (gNoTateguModel == 0) {
        for (int16_t i = 0; i < n; ++i) {
            const std::size_t a = std::size_t(i), b = std::size_t((i + 1) % n);
            const int32_t f = sideFace(bottom[a], bottom[b], top[b], top[a], map);
            SetFaceTextureScaleRaw(f, kSlabScale, kSlabScale);
            markAndCommit(f, 2);
        }
    }
    const int32_t ft = ringFace(top, map);
    SetFaceTextureScaleRaw(ft, kSlabScale, kSlabScale);
    const int16_t kept = gTDFace[ft].VertexMax;
    markAndCommit(ft, 3);
    std::vector<int32_t> under;
    // The underside is the bottom ring turned round, so it faces away from the top. If the top
    // lost its vertices for want of area, the underside stays empty too, yet both faces are still
    // counted.
    if (kept > 0)
        under.assign(bottom.rbegin(), bottom.rend());
    const int32_t fb = ringFace(under, slotMap(kSlotOuterWall1));
    SetFaceTextureScaleRaw(fb, kSlabScale, kSlabScale);
    markAndCommit(fb, 4);
}

// Builds upright sides only, from 0 to the height of storey 0. Two points stand for a single wall,
// three or more for a closed outline; fewer give nothing.
void AddFoundation(const PointArray& outline, int16_t n, int16_t wall)
{
    if (n >= 3) {
        // An outline of several loops (a storey perimeter with separate
        // buildings or a courtyard): a foundation along each.
        const std::size_t cnt = std::min<std::size_t>(outline.size(), std::size_t(n));
        const auto loops = OutlineLoops::Split({outline.data(), cnt});
        if (loops.size() > 1) {
            for (const auto& loop : loops) {
                if (loop.size() < 3 || loop.size() > std::size_t(INT16_MAX))
                    continue;
                PointArray one(int32_t(loop.size()) - 1);
                std::copy(loop.begin(), loop.end(), one.data());
                // The recursion gets one loop at a time, which passes the test above and goes on
                // to be built.
                AddFoundation(one, int16_t(loop.size()), wall);
            }
            return;
        }
    }
    // With gKabeAtuHalf at 60, a closed outline is offset by -55, or by -60 when gNoTateguModel is
    // set.
    const int16_t k = gNoTateguModel != 0 ? 0 : 5;
    PointArray pts;
    if (n == 2) {
        if (outline.ubound() < 1)
            return;
        pts.redim(3);
        // A wall of -1 means there is no wall object to ask, so the box is formed from the segment
        // and a thickness alone.
        const bool ok = wall == -1 ? Make3DModule::SegmentToBox(outline[0], outline[1], pts, int16_t(gKabeAtu[1] - k))
                                   : Make3D4Module::CalcWallOutline(1, wall, pts, -1);
        if (!ok || pts.ubound() < 3)
            return;
        // The rings below read pts backwards; turning the four corners round first cancels that
        // for a single wall.
        CommonVozurModule::ReversePoints(pts, 4);
        n = 4;
    } else if (n >= 3) {
        const PointArray src = pointsOf(outline, n);
        pts.redim(n - 1);
        GaisyuModule::OffsetPolygon({src.data(), std::size_t(n)}, {pts.data(), std::size_t(n)}, n,
                                    int16_t(-(gKabeAtuHalf - k)));
    } else {
        return;
    }
    const int32_t height = CommonETCModule::GetStoreyHeight(0);
    std::vector<int32_t> bottom(static_cast<std::size_t>(n)), top(static_cast<std::size_t>(n));
    for (int16_t i = 0; i < n; ++i) {
        const PlanPoint P = pts[n - 1 - i];
        bottom[std::size_t(i)] = vertexAt(P.x, 0, P.y);
        top[std::size_t(i)] = vertexAt(P.x, height, P.y);
    }
    const int16_t map = slotMap(kSlotFoundation);
    for (int16_t i = 0; i < n; ++i) {
        const std::size_t a = std::size_t(i), b = std::size_t((i + 1) % n);
        const int32_t f = sideFace(bottom[a], bottom[b], top[b], top[a], map);
        FitFaceTextureY(f, height);
        // Set after the fit, so it replaces whatever horizontal offset that call leaves.
        gTDFace[f].TextureOffsetU = 0;
        markAndCommit(f, 5);
    }
}

} // namespace TDModule
