/*
 * Keeps a list of face texture states and exchanges it with the faces' present states. AddFaceEdit
 * appends the state of a face; SwapFaceEdits copies the list, clears it, and for each face still
 * in the model records the present state before writing the saved one back. StoreFaceMark then
 * carries the result into the face's mark, where a later build can find it.
 */
#include "model3d/store/face_edits.h"

#include <algorithm>
#include <vector>

#include "model3d/store/face_mark_apply.h"
#include "model3d/store/model_tables.h"

vb::Array<FaceEditRec> gFaceEdits(10);
int32_t gFaceEditCount = 0;

namespace TDMarkModule {

void ClearFaceEditList()
{
    gFaceEdits.redim(10);
    gFaceEditCount = 0;
}

void AddFaceEdit(int32_t face)
{
    if (face < 0 || face >= gTDFaceCount || !gTDFace.inRange(face))
        return;
    // Grows one slot early: with ten entries and upper bound 10 the bound becomes 20.
    if (gFaceEditCount >= gFaceEdits.ubound())
        gFaceEdits.redimPreserve(gFaceEditCount + 10);
    const TDFace& f = gTDFace[face];
    FaceEditRec& e = gFaceEdits[gFaceEditCount];
    e = FaceEditRec{};
    e.face = face;
    e.map = f.Texture;
    // Coordinates are kept instead of vertex indexes, so the axis does not depend on the vertex
    // table staying as it is; a missing vertex leaves zeros.
    if (const TDVertex* v = gTDVertex.find(f.TextureSp)) {
        e.axisStart[0] = v->X;
        e.axisStart[1] = v->Height;
        e.axisStart[2] = v->Y;
    }
    if (const TDVertex* v = gTDVertex.find(f.TextureEp)) {
        e.axisEnd[0] = v->X;
        e.axisEnd[1] = v->Height;
        e.axisEnd[2] = v->Y;
    }
    e.offsetU = f.TextureOffsetU;
    e.offsetV = f.TextureOffsetV;
    e.scaleU = f.TextureScaleU;
    e.scaleV = f.TextureScaleV;
    ++gFaceEditCount;
}

int16_t HasFaceEdits() { return gFaceEditCount > 0 ? -1 : 0; }

void SwapFaceEdits()
{
    if (gFaceEditCount <= 0)
        return;
    // Copied out because the loop refills the list it is replaying.
    const std::vector<FaceEditRec> saved(gFaceEdits.begin(), gFaceEdits.begin() + std::min<int64_t>(gFaceEditCount, int64_t(gFaceEdits.size())));
    ClearFaceEditList();
    for (const FaceEditRec& e : saved) {
        // The list outlives rebuilds: a face the model no longer has is skipped.
        if (e.face < 0 || e.face >= gTDFaceCount || !gTDFace.inRange(e.face))
            continue;
        // Must run before the face is written, or the state for the redo is lost.
        AddFaceEdit(e.face);
        const int32_t sp = TDModule::AddVertexXYZ(e.axisStart[0], e.axisStart[1], e.axisStart[2]);
        const int32_t ep = TDModule::AddVertexXYZ(e.axisEnd[0], e.axisEnd[1], e.axisEnd[2]);
        TDFace& f = gTDFace[e.face];
        f.Texture = e.map;
        f.TextureSp = sp;
        f.TextureEp = ep;
        f.TextureOffsetU = e.offsetU;
        f.TextureOffsetV = e.offsetV;
        f.TextureScaleU = e.scaleU;
        f.TextureScaleV = e.scaleV;
        StoreFaceMark(e.face);
    }
}

} // namespace TDMarkModule
