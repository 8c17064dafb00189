/*
 * Sets or clears the hidden bit of the model's faces for a storey top view. A negative storey only
 * clears it. Otherwise the work takes two passes: the first walks the face marks and judges each
 * face by the plan element that owns it, the second walks the faces, lets holes follow their
 * parent and hides faces without a matching mark. The second pass reads bits the first one wrote,
 * so their order matters.
 */
#include "print/face_display.h"

#include "elements/fixtures/fixture_levels.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "plan/draw/plan_draw_part_attr.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/object_store.h"

namespace PrinterModule {

namespace {

void setHidden(TDFace& f, bool hidden)
{
    f.Flags = hidden ? int16_t(f.Flags | kFaceHidden) : int16_t(f.Flags & ~kFaceHidden);
}

bool isHidden(const TDFace& f) { return (f.Flags & kFaceHidden) != 0; }

// Whether the face of a mark is hidden in the top view of a storey: faces
// of no plan element, of the roof, of the other storeys and of fixtures hung
// from the ceiling.
bool hiddenInTopView(const FaceMarkRec& m, int16_t storeyIndex)
{
    switch (m.markType) {
    case 0: case 14: case 15: case 17: case 21: case 33: case 43: case 56:
        return true;
    default:
        break;
    }
    if (m.owner < 0)
        return true;
    const DrawNode* node = gDrawNode.find(m.owner);
    if (!node)
        return true;
    const int16_t kind = int16_t(node->Kind & KindFlag::TestMask);
    if (kind == ObjKind::YanePlane || kind == ObjKind::RoofWind || kind == ObjKind::YaneJoin)
        return true;
    // The index counts from 0 while the object's storey is compared from 1, so index 0 keeps
    // storey 1.
    const bool otherStorey = CommonETCModule::GetObjectStorey(m.owner) != storeyIndex + 1;
    if (kind == ObjKind::Bihin) {
        const NaikanBihinRec* r = gNaikanBihin.find(node->RecIndex);
        // Height mode 1 hides a fixture even in its own storey; without a record the storey alone
        // decides.
        return otherStorey || (r && r->HeightMode == 1);
    }
    return otherStorey;
}

} // namespace

void SetFaceDisplayBits(int16_t storeyIndex)
{
    if (storeyIndex < 0) {
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
            if (TDFace* f = gTDFace.find(i); f && f->VertexMax > 0)
                setHidden(*f, false);
        return;
    }
    for (int32_t i = 0; i < gFaceMarkCount; ++i) {
        const FaceMarkRec* m = gFaceMarks.find(i);
        if (!m || m->inUse == 0 || m->face < 0 || m->face >= gTDFaceCount)
            continue;
        TDFace* f = gTDFace.find(m->face);
        // Mark and face must point at each other, or an outdated mark would decide for a face that
        // now belongs to another.
        if (!f || f->Mark != i)
            continue;
        setHidden(*f, hiddenInTopView(*m, storeyIndex));
    }
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        TDFace* f = gTDFace.find(i);
        if (!f || f->VertexMax <= 0)
            continue;
        if (f->Flags & kFaceHole) {
            const TDFace* parent = gTDFace.find(f->ParentIndex);
            // A hole whose parent is not found keeps the bit it had.
            if (parent)
                setHidden(*f, isHidden(*parent));
            continue;
        }
        const FaceMarkRec* m = f->Mark >= 0 && f->Mark < gFaceMarkCount ? gFaceMarks.find(f->Mark) : nullptr;
        // The same two-way link is asked from the face's side; a face no mark claims cannot be
        // assigned to a storey.
        if (!m || m->face != i)
            setHidden(*f, true);
    }
    CommonVozurModule::ShowWallPartFaces(0);
}

} // namespace PrinterModule
