/*
 * Splits a vertical wall side by height, adds a marked face for each part that has an area, and
 * then has the fittings along the side cut into those faces. MakeWallFaces works from the bottom
 * up while adding and from the top down while cutting, and the cutting needs the faces to be in
 * the table already. Serials come from the shared mark counter, so the order in which faces are
 * marked decides their numbers. The two-sided panel at the end is independent of the splitting.
 */
#include "model3d/builders/wall_faces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/frames.h"
#include "plan/model/design_outline.h"
#include "plan/model/storey_levels.h"
#include "plan/polygons/polygon_debug.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

constexpr int16_t kSlotOuterWall1 = 3, kSlotHandrail = 9, kSlotOuterWall2 = 10, kSlotBand = 11;
constexpr int32_t kMarkBand = 13, kMarkPanel = 25;
constexpr uint32_t kCyan = 16776960;

int16_t slotMap(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
}

bool hasNormal(int32_t face)
{
    const TDFace& f = gTDFace[face];
    return std::fabs(f.Plane[0]) + std::fabs(f.Plane[1]) + std::fabs(f.Plane[2]) > 0.00001;
}

// One face of a wall part, v length sizeV; the face's index.
int32_t addPart(const vb::Array<TDVertex>& part, int16_t n, int16_t slot, int32_t sizeV)
{
    int16_t count = n;
    return TDModule::AddPointListFace(part, count, -1, slotMap(slot), 0, sizeV, 0);
}

// Half the length of Newell's vector: the part's area. A part under 1 mm²
// (its points on one line, as under a roof without a plane) makes no face.
int16_t withArea(const vb::Array<TDVertex>& part, int16_t n)
{
    // An empty part skips the loop, has area 0 and keeps count 0, so the results of the split can
    // be passed in unchecked.
    double x = 0, h = 0, y = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TDVertex& p = part[i];
        const TDVertex& q = part[(i + 1) % n];
        x += (double(p.Height) - q.Height) * (double(p.Y) + q.Y);
        h += (double(p.Y) - q.Y) * (double(p.X) + q.X);
        y += (double(p.X) - q.X) * (double(p.Height) + q.Height);
    }
    return std::sqrt(x * x + h * h + y * y) / 2 < 1 ? int16_t(0) : n;
}

int32_t markFace(int32_t markType, int32_t face)
{
    return TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), int16_t(markType),
                                       Make3DModule::NextMarkSerial(), face);
}

// Appends p unless it repeats the part's last point (a point at the height
// is reached both as a crossing and as the next edge's start).
void append(vb::Array<TDVertex>& part, int32_t& count, const TDVertex& p)
{
    if (count > 0 && part[count - 1] == p)
        return;
    if (count > part.ubound())
        part.redimPreserve(std::max<int32_t>(2 * count, 4));
    part[count++] = p;
}

int32_t lerp(int32_t a, int32_t b, double t) { return int32_t(std::nearbyint(a + (double(b) - a) * t)); }

int16_t finish(vb::Array<TDVertex>& part, int32_t count)
{
    // The walk can end on the point it began with. append does not notice this, as it compares a
    // point only with the one before it.
    if (count > 1 && part[count - 1] == part[0])
        --count;
    return count < 3 ? 0 : int16_t(std::min<int32_t>(count, INT16_MAX));
}

} // namespace

namespace Make3DModule {

// Goes round the edges and emits each edge's start and then its crossing, so both parts keep the
// outline's order. A side 1000 long and 3000 high cut at 2000 is crossed at t 2/3 going up and t
// 1/3 going down, and gives two parts of four points that share the two points at 2000.
void SplitPolygonAtHeight(const vb::Array<TDVertex>& poly, int16_t n, int32_t h, vb::Array<TDVertex>& lower,
                          int16_t& nLower, vb::Array<TDVertex>& upper, int16_t& nUpper)
{
    const int32_t count = std::clamp<int32_t>(n, 0, int32_t(poly.size()));
    lower.redim(std::max<int32_t>(count + 2, 3));
    upper.redim(std::max<int32_t>(count + 2, 3));
    int32_t lo = 0, up = 0;
    for (int32_t i = 0; i < count; ++i) {
        const TDVertex& prev = poly[(i + count - 1) % count];
        const TDVertex& cur = poly[i];
        // A point at h goes to the lower part in any case. The upper part needs it here only when
        // the outline climbs from it; if the outline came down to it, the edge before has already
        // put it in both parts.
        if (prev.Height == h) {
            append(lower, lo, prev);
            if (cur.Height > h)
                append(upper, up, prev);
            continue;
        }
        if (prev.Height <= h)
            append(lower, lo, prev);
        else
            append(upper, up, prev);
        const bool crosses = (prev.Height <= h && cur.Height > h) || (prev.Height > h && cur.Height <= h);
        if (!crosses)
            continue;
        TDVertex x = cur;
        if (cur.Height != h) {
            // The ends of a crossing edge have different heights, so the divisor is not zero.
            const double t = (double(h) - prev.Height) / (double(cur.Height) - prev.Height);
            x = {lerp(prev.X, cur.X, t), lerp(prev.Height, cur.Height, t), lerp(prev.Y, cur.Y, t)};
        }
        append(lower, lo, x);
        append(upper, up, x);
    }
    nLower = finish(lower, lo);
    nUpper = finish(upper, up);
}

int32_t MakeWallFaces(int16_t storey, const vb::Array<TDVertex>& poly, int16_t n, int32_t markType,
                      bool cutOpenings)
{
    const int32_t count = std::clamp<int32_t>(n, 0, int32_t(poly.size()));
    // The wall's direction: the first two vertices at different plan points.
    bool haveDirection = false;
    PlanPoint p0{}, p1{};
    if (count >= 2) {
        p0 = {poly[0].X, poly[0].Y};
        for (int32_t i = 1; i < count; ++i) {
            p1 = {poly[i].X, poly[i].Y};
            if (std::nearbyint(std::hypot(double(p1.x) - p0.x, double(p1.y) - p0.y)) != 0) {
                haveDirection = true;
                break;
            }
            // The two ends of a vertical edge share a plan point, so the search moves on pair by
            // pair. The p0 it stops at is the origin of the projections below and need not be an
            // end of the wall.
            p0 = p1;
        }
    }

    vb::Array<TDVertex> lower, upper;
    int16_t nLower = 0, nUpper = 0;
    SplitPolygonAtHeight(poly, int16_t(count), gDouHeight, lower, nLower, upper, nUpper);
    nLower = withArea(lower, nLower);
    nUpper = withArea(upper, nUpper);

    int32_t result = -1;
    int32_t noted[3];
    int noteCount = 0;
    auto note = [&](int32_t f) {
        if (noteCount < 3)
            noted[noteCount++] = f;
    };
    if (nLower > 0) {
        // The lower part takes its texture size from storey 1, whatever storey is being built.
        const int32_t f = addPart(lower, nLower, kSlotOuterWall1, CommonETCModule::GetStoreyHeight(1));
        if (hasNormal(f))
            result = f;
        FitWallTextureToStorey(storey, f, markFace(markType, f));
        note(f);
    }
    if (nUpper > 0) {
        if (gDouWidth != 0) {
            vb::Array<TDVertex> band, above;
            int16_t nBand = 0, nAbove = 0;
            // With gDouHeight 3000 and gDouWidth 200, a side from 0 to 6000 is cut into 0 to 3000,
            // 3000 to 3200 and 3200 to 6000.
            SplitPolygonAtHeight(upper, nUpper, int32_t(gDouHeight) + gDouWidth, band, nBand, above, nAbove);
            nBand = withArea(band, nBand);
            nAbove = withArea(above, nAbove);
            int32_t last = -1;
            if (nBand > 0) {
                last = addPart(band, nBand, kSlotBand, gDouWidth);
                markFace(kMarkBand, last);
                note(last);
            }
            if (nAbove == 0) {
                if (result == -1)
                    result = last;
            } else {
                const int32_t f = addPart(above, nAbove, kSlotOuterWall2, CommonETCModule::GetStoreyHeight(storey));
                FitWallTextureToStorey(storey, f, markFace(markType, f));
                // Above a band this face becomes the result on storey 2 or when nothing else has.
                // Without a band, in the branch below, the upper face becomes the result on any
                // storey, provided it has a normal.
                if (storey == 2 || result == -1)
                    result = f;
                note(f);
            }
        } else {
            const int32_t f = addPart(upper, nUpper, kSlotOuterWall2, CommonETCModule::GetStoreyHeight(storey));
            FitWallTextureToStorey(storey, f, markFace(markType, f));
            if (hasNormal(f))
                result = f;
            note(f);
        }
    }
    // In this mode a side that made no face still uses up one serial, so the sides after it are
    // numbered as if it had made one.
    if (gNoTateguModel != 0 && nLower == 0 && nUpper == 0)
        NextMarkSerial();

    // A side without a direction (every vertex at one plan point) has no
    // extent to look for openings along.
    if (!cutOpenings || !haveDirection)
        return result;
    const double len = std::hypot(double(p1.x) - p0.x, double(p1.y) - p0.y);
    const double cosA = (double(p1.x) - p0.x) / len, sinA = (double(p1.y) - p0.y) / len;
    // A fitting that crosses several of these faces meets the highest one first, so this order
    // decides which face gets the parts that are built once. f is read only before the cut, which
    // adds faces to the same table.
    for (int k = noteCount - 1; k >= 0; --k) {
        const TDFace& f = gTDFace[noted[k]];
        bool any = false;
        int32_t lo = 0, hi = 0;
        for (int32_t j = 0; j < f.VertexMax; ++j) {
            const TDVertex& v = gTDVertex[f.Vertex[j]];
            int32_t along = 0;
            if (!Geom2Module::ProjectPointOnLine({v.X, v.Y}, p0, cosA, sinA, along, 1.0f))
                continue;
            lo = any ? std::min(lo, along) : along;
            hi = any ? std::max(hi, along) : along;
            any = true;
        }
        if (!any)
            continue;
        const PlanPoint a{vb::CLng(p0.x + lo * cosA), vb::CLng(p0.y + lo * sinA)};
        const PlanPoint b{vb::CLng(p0.x + hi * cosA), vb::CLng(p0.y + hi * sinA)};
        platform::PictureBox* canvas = nullptr;
        GaisyuModule::DebugDrawSegment(a.x, a.y, b.x, b.y, kCyan, canvas);
        MakeKabeKaikou3D(storey, a, b, noted[k], 0);
    }
    return result;
}

void FitWallTextureToStorey(int16_t storey, int32_t face, int32_t mark)
{
    if (mark == -1 || !gTDFace.inRange(face) || !gFaceMarks.inRange(mark))
        return;
    int16_t map = gFaceMarks[mark].map;
    const TextureMapRec* m = gTDTextureMap.find(map);
    if (m && m->loaded == 0) {
        map = TDModule::RegisterTextureMap(m->name, QString(), 0);
        m = gTDTextureMap.find(map);
    }
    // A picture whose material file gives its real height keeps its scale.
    if (m && m->sizeFromMaterial != 0 && m->sizeY != 0)
        return;
    TDFace& f = gTDFace[face];
    const TextureMapRec* own = gTDTextureMap.find(f.Texture);
    if (!own || own->height <= 0)
        return;
    // A storey 2800 high and a picture 512 high give 2800 * 32768 / 512 = 179200.
    const double scale = double(CommonETCModule::GetStoreyHeight(storey)) * 32768.0 / own->height;
    if (!(std::fabs(scale) <= std::numeric_limits<int32_t>::max()))
        return;
    f.TextureScaleV = vb::CLng(scale);
    FaceMarkRec& mk = gFaceMarks[mark];
    mk.scaleV = f.TextureScaleV;
    const TDVertex* sp = gTDVertex.find(f.TextureSp);
    // The offset is the storey's floor level less the height of the texture's start vertex. The
    // new scale is already in the face and the mark here, so a return below keeps it together with
    // the old offset.
    const int64_t offset = int64_t(CommonETCModule::GetFloorLevel(storey)) - (sp ? sp->Height : 0);
    // An offset past 16 bits is left as it was.
    if (offset < std::numeric_limits<int16_t>::min() || offset > std::numeric_limits<int16_t>::max())
        return;
    f.TextureOffsetV = int16_t(offset);
    mk.offsetV = int16_t(offset);
}

void MakeVerticalPanel3D(PlanPoint p, PlanPoint q, int32_t base, int32_t height)
{
    const int32_t top = int32_t(std::clamp<int64_t>(int64_t(base) + height, INT32_MIN, INT32_MAX));
    vb::Array<TDVertex> c(3);
    c[0] = {p.x, base, p.y};
    c[1] = {q.x, base, q.y};
    c[2] = {q.x, top, q.y};
    c[3] = {p.x, top, p.y};
    const int16_t map = slotMap(kSlotHandrail);
    const int32_t front = TDModule::AddQuadFace(c, 0, 1, 2, 3, map, 0);
    TDModule::FitFaceTextureY(front, height);
    markFace(kMarkPanel, front);
    // The same corners taken from q to p turn this face the other way, so the panel has a front on
    // both sides. Each markFace call draws a serial of its own, front before back.
    const int32_t back = TDModule::AddQuadFace(c, 1, 0, 3, 2, map, 0);
    TDModule::FitFaceTextureY(back, height);
    markFace(kMarkPanel, back);
}

} // namespace Make3DModule
