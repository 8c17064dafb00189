/*
 * Builds the solids of ordinary and hanging walls. Both builders take the wall from the current
 * mark owner, which must be set before the call, and trace a profile along each of the four sides
 * of its outline. The profiles are limited in height, turned into side faces, and their upper
 * points are gathered into one ring. That ring closes the ordinary wall at the top and, flattened,
 * the hanging wall at the bottom. Marks take their serials in the order the faces are made, so
 * reordering the steps changes the keys.
 */
#include "model3d/builders/exterior_walls.h"

#include <algorithm>
#include <cmath>

#include "model3d/builders/mark_owner.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/builders/wall_outline.h"
#include "model3d/builders/wall_profile.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/material_categories.h"
#include "model3d/store/texture_maps.h"
#include "plan/model/design_outline.h"
#include "plan/model/object_store.h"
#include "plan/model/storey_levels.h"

namespace {

constexpr int16_t kSlotOuterWall1 = 3, kSlotOuterWall2 = 10;
constexpr int32_t kMarkSide = 6, kMarkTop = 7, kMarkBottom = 44, kMarkHangingSide = 8, kMarkUnderside = 9;
constexpr int16_t kNoRoofLayer = 2;

// A slot missing from the texture table is registered under an empty name instead of failing.
int16_t slotMap(int16_t slot)
{
    const QString* name = gTextureTable.find(slot);
    return TDModule::RegisterTextureMap(name ? *name : QString(), QString(), 0);
}

// Adds in 64 bits and stops at the 32-bit limits, so extreme heights cannot wrap round to the
// other sign.
int32_t sum(int64_t a, int64_t b) { return int32_t(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX)); }

// The face over pts[0..n-1] (reversed with backwards), or -1 when nothing
// with a plane could be committed.
int32_t addFace(const vb::Array<TDVertex>& pts, int16_t n, int16_t slot, bool backwards)
{
    if (n < 3)
        return -1;
    vb::Array<int16_t> idx(n - 1);
    for (int16_t i = 0; i < n; ++i)
        idx[i] = backwards ? int16_t(n - 1 - i) : i;
    // The returned index alone does not tell whether a face was stored; only a grown face count
    // does.
    const int32_t before = gTDFaceCount;
    const int32_t f = TDModule::AddPolygonFace(pts, idx, n, slotMap(slot));
    return gTDFaceCount > before ? f : -1;
}

// n is the number of entries in use, not the array's size. With eight slots full, n = 8 passes the
// upper bound 7 and the array grows to upper bound 16.
void append(vb::Array<TDVertex>& list, int16_t& n, const TDVertex& v)
{
    if (n > list.ubound())
        list.redimPreserve(std::max<int32_t>(2 * int32_t(n), 8));
    list[n++] = v;
}

void mark(int32_t markType, int32_t face)
{
    TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), int16_t(markType), Make3DModule::NextMarkSerial(),
                                face);
}

} // namespace

namespace Make3DModule {

// An unknown face or a missing vertex counts as not planar.
bool IsFacePlanar(int32_t face)
{
    const TDFace* f = gTDFace.find(face);
    if (!f)
        return false;
    for (int32_t j = 0; j < f->VertexMax; ++j) {
        const TDVertex* v = f->Vertex.inRange(j) ? gTDVertex.find(f->Vertex[j]) : nullptr;
        if (!v)
            return false;
        const double e = f->Plane[0] * v->X + f->Plane[1] * v->Height + f->Plane[2] * v->Y + f->Plane[3];
        // Written as a negated comparison so that a NaN distance also fails.
        if (!(std::fabs(e) <= 0.9))
            return false;
    }
    return true;
}

void MakeKabe3D(int16_t storey, PlanPoint, PlanPoint, int32_t height, int32_t shift, int32_t bottomRaise, int16_t,
                int32_t, int32_t, int32_t, int32_t)
{
    const int16_t owner = GetMarkOwner();
    PointArray c(3);
    if (!Make3D4Module::CalcWallOutline(storey, owner, c, -1) || c.ubound() < 3)
        return;
    // Storey 1 stands on the foundation, not on the floor.
    const int32_t base = storey == 1 ? CommonETCModule::GetFloorLevel(0) : CommonETCModule::GetStoreyBaseLevel(storey);
    // A height of 0 is the storey's own: the top at the storey's level.
    if (height == 0)
        height = CommonETCModule::GetFloorLevel(storey) - base;
    // With base 500, height 2800, shift 100 and bottomRaise 50 the wall runs from 650 to 3400.
    const int32_t top = sum(sum(base, height), shift);
    const int32_t bottom = sum(sum(base, shift), bottomRaise);
    const int16_t* layer = gNodeLayer.find(owner);
    const bool noRoof = layer && *layer == kNoRoofLayer;

    vb::Array<TDVertex> profile, topList(7), bottomList(3);
    int16_t nTop = 0, nBottom = 0;
    for (int16_t i = 0; i < 4; ++i) {
        int16_t n = 0;
        TraceWallSide(storey, c[i], c[(i + 1) % 4], bottom, profile, n, 0, top, noRoof);
        for (int16_t j = 0; j < n; ++j)
            profile[j].Height = std::min(profile[j].Height, top);
        // Entries 0 and 1 are left out; the rest is read backwards, which joins the four sides
        // into one ring for the top. The heights must already be limited here, as the ring copies
        // them.
        for (int16_t j = int16_t(n - 1); j >= 2; --j)
            append(topList, nTop, profile[j]);
        append(bottomList, nBottom, profile[0]);
        // Openings only on the two long sides.
        MakeWallFaces(storey, profile, n, kMarkSide, i == 0 || i == 2);
    }

    const int32_t before = gTDFaceCount;
    // The slot is chosen by the height without shift: in the example above 3300 is compared, not
    // 3400.
    const int32_t topFace = addFace(topList, nTop, sum(base, height) < gDouHeight ? kSlotOuterWall1 : kSlotOuterWall2,
                                    false);
    if (topFace != -1) {
        if (IsFacePlanar(topFace)) {
            mark(kMarkTop, topFace);
        } else {
            // A top under differently sloped roofs is left open.
            gTDFaceCount = before;
            // Lowering the count gives the slot back to the next face, so this must happen before
            // the bottom is added. The mark is set only after the planarity test, so a dropped top
            // uses up no serial.
            gTDFace[topFace].Mark = -1;
        }
    }
    const int32_t bottomFace = addFace(bottomList, nBottom, kSlotOuterWall2, true);
    if (bottomFace != -1)
        mark(kMarkBottom, bottomFace);
}

void MakeSagariKabe3D(int16_t storey, PlanPoint, PlanPoint, int32_t hang, int16_t)
{
    PointArray c(3);
    if (!Make3D4Module::CalcWallOutline(storey, GetMarkOwner(), c, 0) || c.ubound() < 3)
        return;
    // The lower edge of the wall: with a floor level of 3000 and a hang of 400 it lies at 2600.
    const int32_t L = sum(CommonETCModule::GetFloorLevel(storey), -int64_t(hang));
    const int32_t bottom = storey == 1 ? 0 : CommonETCModule::GetStoreyBaseLevel(storey);
    vb::Array<TDVertex> profile, under(7);
    int16_t nUnder = 0;
    for (int16_t i = 0; i < 4; ++i) {
        int16_t n = 0;
        const PlanPoint p = c[i], q = c[(i + 1) % 4];
        TraceWallSide(storey, p, q, bottom, profile, n, 0, 0, false);
        // The sides were traced from the storey's bottom; raising every lower point to L leaves
        // just the hanging part.
        for (int16_t j = 0; j < n; ++j)
            profile[j].Height = std::max(profile[j].Height, L);
        // The upper points are taken for their plan positions, so the underside gets a corner
        // wherever a side's upper line has one.
        for (int16_t j = int16_t(n - 1); j >= 2; --j)
            append(under, nUnder, profile[j]);
        const int32_t f = MakeWallFaces(storey, profile, n, kMarkHangingSide, true);
        // Openings need the finished side face, so they follow it, and only on the two long sides.
        if ((i == 0 || i == 2) && f != -1)
            MakeKabeKaikou3D(storey, p, q, f, -1);
    }
    for (int16_t j = 0; j < nUnder; ++j)
        under[j].Height = L;
    // Reversed, because the ring is ordered for a face looking up.
    const int32_t f = addFace(under, nUnder, L < gDouHeight ? kSlotOuterWall1 : kSlotOuterWall2, true);
    if (f != -1)
        mark(kMarkUnderside, f);
}

} // namespace Make3DModule
