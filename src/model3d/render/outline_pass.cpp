// Black outlines where the face seen changes enough from the left or the
// upper neighbour, and the black-and-white step of elevation line drawings.
// Runs on a run's band rows (or anti-aliasing rows) one row at a time; the
// values carried from row to row live with the run.
#include <cmath>
#include <optional>

#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"

namespace TDModule {

namespace {

// A face or material that can't be found counts as opaque.
bool translucent(int32_t face)
{
    const TDFace* f = gTDFace.find(face);
    const MapAttrRec* a = f ? gTDMapAttr.find(f->Texture) : nullptr;
    return a && (a->flags & MAT_TRANSLUCENT);
}

// The colour cell of column x on the current row.
uint32_t* colourCell(BandRows& R, int32_t x)
{
    if (gTDAntiAlias != 0)
        return R.antiAliasRows->find(int64_t(R.antiAliasOffset) + x);
    return R.bandPixels->find(int64_t(R.rowOffset) + x);
}

int32_t cellOr(const vb::Array<int32_t>& row, int32_t x, int32_t fallback)
{
    const int32_t* c = row.find(x);
    return c ? *c : fallback;
}

// Whether the faces a and b differ enough to outline their boundary.
bool outlined(int32_t a, int32_t b, float threshold)
{
    const std::optional<float> angle = FaceNormalAngle(a, b);
    return angle && std::fabs(*angle) >= threshold;
}

} // namespace

// Gives the angle between two faces in radians, or 3.14159 as a verdict that they must be
// outlined, since that exceeds both thresholds OutlinePassRow uses. The order of the tests sets
// their priority, and an empty optional means no outline.
std::optional<float> FaceNormalAngle(int32_t a, int32_t b)
{
    // Comes before the test for -1, so two empty neighbours, both -1, give 0 and no line.
    if (a == b)
        return 0.0f;
    // The rim of the model against empty space. It is decided before the translucency test, so a
    // translucent face keeps its outer contour.
    if (a == -1 || b == -1)
        return 3.14159f;
    const TDFace* A = gTDFace.find(a);
    const TDFace* B = gTDFace.find(b);
    if (!A || !B)
        return std::nullopt;
    if (gTDPerspective != 0 && (translucent(a) || translucent(b)))
        return 0.0f;
    if ((A->NormalFlag & B->NormalFlag) != 0)
        return 0.0f;
    // Parallel faces at different offsets have an angle of 0 between them, so a step of more than
    // 5 in the fourth plane value is caught here.
    if (std::fabs(A->Plane[3] - B->Plane[3]) > 5)
        return 3.14159f;
    if (A->Texture != B->Texture)
        return 3.14159f;
    // For unit normals g is the cosine of the angle and the square root of s its sine. With g =
    // 0.6, s is 0.64 and atan(0.8 / 0.6) is about 0.93; fabs gives the same for g = -0.6, so the
    // result stays below 1.571.
    const double g = A->Plane[0] * B->Plane[0] + A->Plane[1] * B->Plane[1] + A->Plane[2] * B->Plane[2];
    const double s = 1 - g * g;
    if (g == 0 || s < 0)
        return std::nullopt;
    return float(std::fabs(std::atan(std::sqrt(s) / g)));
}

// Prepares the carried rows for a new run and must come before its first OutlinePassRow, or faces
// from an earlier run would act as upper neighbours.
void ClearOutlineRows(BandRows& R)
{
    vb::Array<int32_t>& parallelFaceRow = *R.parallelFaceRow;
    vb::Array<int32_t>& aboveFaceRow = *R.aboveFaceRow;
    vb::Array<int32_t>& faceRow = *R.faceRow;
    vb::Array<uint32_t>& aboveColourRow = *R.aboveColourRow;
    const TDRenderViewRec& rv = gTDRenderView;
    for (int32_t x = rv.x1; x <= rv.x2; ++x) {
        if (int32_t* c = parallelFaceRow.find(x))
            *c = -1;
        if (int32_t* c = aboveFaceRow.find(x))
            *c = -1;
        if (gTDPerspective != 0)
            if (int32_t* c = faceRow.find(x))
                *c = -1;
        // The row above the first counts as white paper, which differs from the empty marker
        // 0xFFFFFFFF that OutlinePassRow stores.
        if (gRitumenBW != 0)
            if (uint32_t* c = aboveColourRow.find(x))
                *c = 0xFFFFFF;
    }
    R.firstOutlineRow = true;
}

// Compares each cell with its left neighbour, held in P, and its upper one, held in aboveFaceRow.
// Rows must come in order and once each, because a pass overwrites the upper row and empties the
// face row it has read.
void OutlinePassRow(BandRows& R, int16_t)
{
    vb::Array<int32_t>& parallelFaceRow = *R.parallelFaceRow;
    vb::Array<int32_t>& aboveFaceRow = *R.aboveFaceRow;
    vb::Array<int32_t>& faceRow = *R.faceRow;
    vb::Array<uint32_t>& aboveColourRow = *R.aboveColourRow;
    const vb::Array<int32_t>& depthRow = *R.depthRow;
    const TDRenderViewRec& rv = gTDRenderView;
    const bool perspective = gTDPerspective != 0;
    const bool bw = gRitumenBW != 0;
    const bool first = R.firstOutlineRow;
    R.firstOutlineRow = false;
    constexpr int64_t kNone = -1;
    int64_t L = 0xFFFFFF, U = 0xFFFFFF;
    int32_t P = -1;
    if (bw) {
        L = U = kNone;
    } else if (perspective) {
        // The first perspective row is compared with itself, so no line runs along the top edge of
        // the picture. In the other mode the upper row stays at -1 and the model's top rim gets
        // its line.
        if (first)
            for (int32_t x = rv.x1; x <= rv.x2; ++x)
                if (int32_t* above = aboveFaceRow.find(x))
                    *above = cellOr(faceRow, x, -1);
        R.outlineDepth = cellOr(depthRow, 0, R.outlineDepth);
        // Column 0 seeds the left neighbour, so with x1 at 0 the first column meets its own face
        // and gets no left edge.
        P = cellOr(faceRow, 0, -1);
    } else {
        R.outlineDepth = cellOr(depthRow, 0, R.outlineDepth);
        P = cellOr(parallelFaceRow, 0, -1);
    }
    // In perspective an angle of 0.7, about 40 degrees, is enough. The 2.3 lies above any measured
    // angle, so there only the fixed 3.14159 verdicts draw a line.
    const float threshold = perspective ? 0.7f : 2.3f;

    for (int32_t x = rv.x1; x <= rv.x2; ++x) {
        uint32_t* C = colourCell(R, x);
        if (!C)
            break;
        int32_t* faceCell = perspective ? faceRow.find(x) : parallelFaceRow.find(x);
        int32_t* aboveFace = aboveFaceRow.find(x);
        const int32_t* depth = depthRow.find(x);
        if (!faceCell || !aboveFace || !depth)
            break;
        // L is the colour to the left, up the one above and U the one above left. A cell turns
        // white when all three equal its own colour and black otherwise, so flat areas empty out
        // and colour changes become lines. Empty cells are -1, which no 24-bit colour can equal.
        if (bw) {
            uint32_t* aboveColour = aboveColourRow.find(x);
            const int32_t* pf = parallelFaceRow.find(x);
            if (aboveColour && pf) {
                const int64_t up = *aboveColour == 0xFFFFFFFFu ? kNone : int64_t(*aboveColour);
                if (*pf != -1) {
                    const int64_t c = *C & 0xFFFFFFu;
                    *C = c == up && c == L && c == U ? 0xFFFFFFu : 0u;
                    L = c;
                    // The old upper colour becomes the next column's upper left one, so it is
                    // saved before the cell is overwritten.
                    U = up;
                    *aboveColour = uint32_t(c);
                } else {
                    *C = 0xFFFFFFu;
                    L = kNone;
                    U = up;
                    *aboveColour = 0xFFFFFFFFu;
                }
            }
        }
        const int32_t F = *faceCell;
        // The upper neighbour is tested only when the left one shows the same face. In perspective
        // a change of face also needs a change of depth from the left cell.
        if (P != F) {
            if (outlined(P, F, threshold) && (!perspective || R.outlineDepth != *depth))
                *C = 0;
        } else if (F != *aboveFace && outlined(F, *aboveFace, threshold)) {
            *C = 0;
        }
        R.outlineDepth = *depth;
        P = F;
        *aboveFace = F;
        *faceCell = -1;
    }
}

} // namespace TDModule
