/*
 * Lines a wall opening with up to four faces: two ends, bottom and head, taken from the fitting's
 * outline between the heights of the given corners. Each face is marked under the current mark
 * owner, so that owner must be set before the call. The end flags decide which ends are closed and
 * are also handed back to the caller.
 */
#include "model3d/builders/opening_frames.h"

#include "model3d/builders/fitting_openings.h"
#include "model3d/builders/mark_owner.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/builders/trim_strips.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/interior_textures.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "program/program_globals.h"

namespace NaikanModule {

namespace {
constexpr int16_t kFrameMark = 38;
constexpr int16_t kOpeningType = 11;

// Each face uses up one serial, so the order of the calls below fixes the mark keys.
void markFace(int32_t face)
{
    TDMarkModule::ApplyFaceMark(Make3DModule::GetMarkOwner(), kFrameMark, Make3DModule::NextMarkSerial(), face);
}
} // namespace

void MakeOpeningFrame3D(int16_t node, const vb::Array<TDVertex>& corners, int32_t, int32_t, int32_t, int32_t,
                        int16_t& endFlags)
{
    if (gNoTateguModel != 0)
        return;
    const DrawNode* d = gDrawNode.find(node);
    const TateguRec* r = d ? gTateguRec.find(d->RecIndex) : nullptr;
    // Corners 0 and 2 supply the bottom and top heights, hence the check up to index 2. On this
    // return endFlags keeps the caller's value.
    if (!r || !gTategu3D.inRange(d->RecIndex) || d->PointCount < 2 || !d->Points.inRange(1) || !corners.inRange(2))
        return;
    const int16_t rec = d->RecIndex;
    const QString* etc = gNaikanEtcTex.find(0);
    const int16_t E = TDModule::RegisterTextureMap(etc ? *etc : QString(), QString(), 0);
    PointArray o;
    Make3D4Module::CalcTateguOpeningOutline(node, o, false);
    if (o.ubound() < 3)
        return;
    const int32_t bottom = corners[0].Height, top = corners[2].Height;
    // Points 0 to 3 are the outline at the bottom and 4 to 7 the same corners at the top, so
    // corner i has its top at i + 4.
    vb::Array<TDVertex> pts(7);
    for (int i = 0; i < 4; ++i) {
        pts[i] = {o[i].x, bottom, o[i].y};
        pts[4 + i] = {o[i].x, top, o[i].y};
    }
    const int16_t flags = Make3D4Module::GetOpeningEndFlags(node);
    endFlags = flags;
    const int16_t W = Make3D4Module::GetOpeningFrameTexture(rec, E, 1);
    const bool bare = r->TypeCode == kOpeningType;
    // Bit 2 closes the end between outline points 3 and 0, bit 1 the one between 1 and 2.
    if (flags & 2) {
        markFace(TDModule::AddQuadFace(pts, 3, 0, 4, 7, W, 0));
        // Trim is split at the middle of the end; the numbers 0 and 1 here and 2 and 3 at the
        // other end stay fixed even when one end is open.
        if (bare) {
            const PlanPoint m = CommonModule::Midpoint(o[3], o[0]);
            MakeOpeningTrim3D(node, o[3], m, bottom, top, 0);
            MakeOpeningTrim3D(node, m, o[0], bottom, top, 1);
        }
    }
    // Equal heights mean the opening starts at the floor: 2000 less 2000 leaves 0, while a height
    // of 1200 leaves a sill at 800 and the side texture.
    const int16_t sill = r->TopHeight == r->Height ? Make3D4Module::GetOpeningFrameTexture(rec, E, 2) : W;
    markFace(TDModule::AddQuadFace(pts, 0, 3, 2, 1, sill, 0));
    if (flags & 1) {
        markFace(TDModule::AddQuadFace(pts, 1, 2, 6, 5, W, 0));
        if (bare) {
            const PlanPoint m = CommonModule::Midpoint(o[1], o[2]);
            MakeOpeningTrim3D(node, o[1], m, bottom, top, 2);
            MakeOpeningTrim3D(node, m, o[2], bottom, top, 3);
        }
    }
    if (Make3D4Module::IsOpeningUpToCeiling(node))
        return;
    const int16_t head =
        r->TopHeight == Make3D4Module::GetTateguRoomCeilingHeight(rec) ? Make3D4Module::GetOpeningFrameTexture(rec, E, 0) : W;
    markFace(TDModule::AddQuadFace(pts, 7, 4, 5, 6, head, 0));
}

} // namespace NaikanModule
