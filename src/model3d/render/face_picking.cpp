/*
 * Answers a pick by scan converting a single row and reading one column of the result. PickFaceAt
 * transforms the model, narrows the global viewport to the asked row and prepares the faces'
 * edges. PickScanRow then steps the active edges to that row, cuts each face into spans between
 * pairs of edges and hands them to the span picker for the current projection. The spans compete
 * through gTDDepthRow, while gTDFaceRow holds the winner of each column. All this overwrites the
 * renderer's shared edge, face and row tables.
 */
#include "model3d/render/face_picking.h"

#include <cmath>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "rastel/rastel.h"

namespace TDModule {

namespace {

// Puts the viewport's rows back on every way out.
class RowsKept {
public:
    RowsKept() : y1_(gTDViewport.y1), y2_(gTDViewport.y2) {}
    ~RowsKept()
    {
        gTDViewport.y1 = y1_;
        gTDViewport.y2 = y2_;
    }
    RowsKept(const RowsKept&) = delete;
    RowsKept& operator=(const RowsKept&) = delete;

private:
    int16_t y1_, y2_;
};

// The span's columns clamped to the viewport, before they become 16-bit.
bool spanColumns(int32_t left, int32_t right, int32_t& xa, int32_t& xb)
{
    // Edges at 10.2 and 14.7 give columns 10 to 14, and a neighbour starting at 14.7 begins at 15,
    // so spans that share an edge neither overlap nor leave a gap.
    const double a = std::trunc(double(gTDEdge[left].CurX) + 0.5);
    const double b = std::trunc(double(gTDEdge[right].CurX) + 0.5) - 1;
    // NaN is unequal to itself; it must be turned away here because converting it to int32_t is
    // undefined.
    if (!(a == a) || !(b == b))
        return false;
    // Each end may land one column past the viewport, so that a span wholly outside comes out
    // empty: with columns 0 to 99, a span from 120 to 130 becomes 100 to 99.
    xa = int32_t(std::clamp<double>(a, gTDViewport.x1, double(gTDViewport.x2) + 1));
    xb = int32_t(std::clamp<double>(b, double(gTDViewport.x1) - 1, gTDViewport.x2));
    return true;
}

void take(int32_t x, int32_t face, int32_t z)
{
    int32_t* f = gTDFaceRow.find(x);
    int32_t* d = gTDDepthRow.find(x);
    if (f && d) {
        *f = face;
        *d = z;
    }
}

} // namespace

int32_t PickFaceAt(int16_t x, int16_t y)
{
    gTDShadowActive = 0;
    if (x < gTDViewport.x1 || x > gTDViewport.x2)
        return -1;
    RowsKept keep;
    try {
        // SetupLightVector also empties the edge table and lays the row heads, so it has to come
        // before PrepareFace adds edges.
        TransformVertices(32767);
        SetupLightVector();
    } catch (const vb::RuntimeError&) {
    }
    // With these rows buildEdges keeps just the edges that cross row y: for y = 10, an edge
    // running from 3.2 to 20 is cut at 10 and filed there.
    gTDViewport.y1 = y;
    gTDViewport.y2 = int16_t(std::min<int32_t>(int32_t(y) + 1, INT16_MAX));
    for (int32_t f = gTDRenderFirst; f < gTDFaceCount; ++f) {
        const TDFace* F = gTDFace.find(f);
        if (!F)
            break;
        if (F->ClipCount > 0 && !(F->Flags & kFaceHidden))
            TDRender::guardedStep([f] { PrepareFace(f); });
    }
    int32_t result = -1;
    TDRender::guardedStep([&] { result = PickScanRow(x, y); });
    return result;
}

int32_t PickScanRow(int16_t x, int16_t y)
{
    const int32_t x1 = gTDViewport.x1, x2 = gTDViewport.x2;
    gTDFaceRow.erase();
    gTDFaceRow.redim(std::max(0, x2));
    if (gTDDepthRow.ubound() < x2 + 2)
        gTDDepthRow.redim(x2 + 2);
    if (gTDFaceMax >= 0) {
        // Entries below gTDRenderFirst are list heads, not faces; a head linked to itself is an
        // empty list.
        for (int32_t i = 0; i < gTDRenderFirst; ++i)
            if (TDFace* h = gTDFace.find(i))
                h->ActiveNext = h->ActivePrev = i;
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
            if (TDFace* f = gTDFace.find(i)) {
                f->FirstEdge = -1;
                f->EdgeCount = 0;
            }
    }
    int32_t r = gTDViewport.y1;
    // The rows are stepped in order, none left out. With y1 = 5 and y = 8 this loop takes 5 and 6
    // and the next one 7 and 8; called from PickFaceAt, y1 equals y and only the next one runs,
    // once.
    for (; r < int32_t(y) - 1; ++r)
        TDRender::guardedStep([r] { NextScanLine(int16_t(r)); });
    for (;;) {
        if (r > y)
            return -1;
        TDRender::guardedStep([r] { NextScanLine(int16_t(r)); });
        if (r == y)
            break;
        ++r;
    }
    for (int32_t c = x1; c <= x2; ++c) {
        if (int32_t* d = gTDDepthRow.find(c))
            *d = RASTEL_DEPTH_EMPTY;
        if (int32_t* f = gTDFaceRow.find(c))
            *f = -1;
    }
    for (int32_t list = 0; list <= 2; ++list) {
        int32_t f = gTDFace[list].ActiveNext;
        // The count ends the walk even if the links never lead back to the head.
        for (int64_t guard = int64_t(gTDFace.size()) + 1; f != list && guard > 0; --guard) {
            const TDFace* F = gTDFace.find(f);
            if (!F)
                break;
            const int32_t next = F->ActiveNext;
            if (F->FirstEdge != -1 && F->EdgeCount > 1) {
                int32_t e = F->FirstEdge;
                // Edges are taken in pairs, inside then outside: at 10, 20, 30 and 40 the spans
                // are 10 to 20 and 30 to 40. The walk ends when the next pair would start at, or
                // has already reached, the first edge.
                for (int64_t g = int64_t(F->EdgeCount) + 1; g > 0; --g) {
                    const TDEdge* E = gTDEdge.find(e);
                    if (!E)
                        break;
                    const int32_t e2 = E->ActiveNext;
                    if (e2 != e)
                        TDRender::guardedStep([&] {
                            if (gTDPerspective != 0)
                                PickSpanPerspective(f, y, e, e2);
                            else
                                PickSpanParallel(f, y, e, e2);
                        });
                    const TDEdge* E2 = gTDEdge.find(e2);
                    if (!E2)
                        break;
                    const int32_t e3 = E2->ActiveNext;
                    if (F->FirstEdge == e2 || F->FirstEdge == e3)
                        break;
                    e = e3;
                }
            }
            f = next;
        }
    }
    const int32_t* hit = gTDFaceRow.find(x);
    return hit ? *hit : -1;
}

void PickSpanPerspective(int32_t face, int16_t y, int32_t left, int32_t right)
{
    int32_t xa = 0, xb = 0;
    if (!spanColumns(left, right, xa, xb) || xb < xa)
        return;
    const TDFace& F = gTDFace[face];
    const TextureMapRec* map = gTDTextureMap.find(F.Texture);
    // A key of -1 means that no texel is see-through, so the span wins on depth alone and the
    // texture is not read.
    const int32_t key = gTDColorKeyOff != 0 || !map ? -1 : map->transe;
    if (key != -1 && (map->pixels.empty() || map->width <= 0 || map->height <= 0))
        return;
    const TDTexTerms& T = F.TexTerms;
    const float fx = float(xa) + 0.5f - float(gTDScreenCenterX);
    const float fy = float(gTDScreenCenterY) - (float(y) + 0.5f);
    int64_t uAcc = TDRender::truncLong(double(fy) * T.uGrad[1] + double(fx) * T.uStepFixed + T.uGrad[2]);
    int64_t vAcc = TDRender::truncLong(double(fy) * T.vGrad[1] + double(fx) * T.vStepFixed + T.vGrad[2]);
    double w = double(gTDViewScale) * F.ViewPlane[2] + double(fy) * F.ViewPlane[1];
    // Left out when the fixed step is 0, so that the start value agrees with a denominator that
    // stays constant along the row.
    if (T.depthXStep != 0)
        w = double(fx) * F.ViewPlane[0] + w;
    int64_t wAcc = TDRender::truncLong(w * gTDPlaneScale);
    for (int32_t x = xa; x <= xb; ++x) {
        // The division drops the fraction, so a wAcc of 20000 gives 0; the depth would then be a
        // division by zero, and the span ends.
        const int64_t q = wAcc / 32768;
        if (q == 0)
            return;
        const int32_t z = TDRender::truncLong(double(T.depthNum) / double(q));
        const int32_t* depth = gTDDepthRow.find(x);
        if (!depth)
            return;
        if (z < *depth) {
            bool taken = key == -1;
            if (!taken) {
                // Dividing the scale by the width makes v come out as a row offset. With width 64,
                // height 32 and scale 6400, a numerator of 20000 gives 20000 / 100 = 200, and
                // masking with 31 * 64 leaves 192, the start of row 3.
                const int64_t vDiv = int64_t(F.TextureScaleV) / map->width;
                if (F.TextureScaleU == 0 || vDiv == 0)
                    return;
                const int64_t u = (((uAcc / 1024) * z + T.uConstFixed) / F.TextureScaleU) & (map->width - 1);
                const int64_t v = (((vAcc / 1024) * z + T.vConstFixed) / vDiv) & (int64_t(map->height - 1) * map->width);
                const int64_t i = u + v;
                if (i < 0 || i >= int64_t(map->pixels.size()))
                    return;
                taken = int32_t(map->pixels[std::size_t(i)]) != key;
            }
            if (taken)
                take(x, face, z);
        }
        // Hidden and see-through columns must advance the sums too, or later columns would read
        // the wrong depth and texel.
        wAcc += T.depthXStep;
        uAcc += T.uStepFixed;
        vAcc += T.vStepFixed;
    }
}

void PickSpanParallel(int32_t face, int16_t y, int32_t left, int32_t right)
{
    int32_t xa = 0, xb = 0;
    // At least three columns are needed here: 10 to 12 is picked, 10 to 11 is not.
    if (!spanColumns(left, right, xa, xb) || xb - xa < 2)
        return;
    const TDFace& F = gTDFace[face];
    const TextureMapRec* map = gTDTextureMap.find(F.Texture);
    const int32_t key = gTDColorKeyOff != 0 || !map ? -1 : map->transe;
    if (key != -1 && (map->pixels.empty() || map->width <= 0 || map->height <= 0))
        return;
    const double VX = F.ViewPlane[0], VY = F.ViewPlane[1], VZ = F.ViewPlane[2], dv = F.ViewPlane[3];
    // Seen edge-on, the plane has no usable depth per column, as den would be close to zero.
    if (std::fabs(VZ) < 0.0001)
        return;
    const TDTexTerms& T = F.TexTerms;
    const float fy = float(gTDScreenCenterY) - (float(y) + 0.5f);
    const double den = gTDParallelScale * VZ;
    if (den == 0)
        return;
    // The plane equation solved for depth, with both sides multiplied by gTDParallelScale; one
    // column to the right changes the numerator by -VX.
    double num = -((xa - gTDScreenCenterX + 0.5) * VX + fy * VY + gTDParallelScale * dv);
    const float ur = fy * float(gTDParallelInverse) * T.uGrad[1] + T.uConst;
    const float vr = fy * float(gTDParallelInverse) * T.vGrad[1] + T.vConst;
    for (int32_t x = xa; x <= xb; ++x, num -= VX) {
        const int32_t z = TDRender::roundLong(num / den);
        const int32_t* depth = gTDDepthRow.find(x);
        if (!depth)
            return;
        if (!(z < *depth))
            continue;
        bool taken = key == -1;
        if (!taken) {
            if (F.TextureScaleU == 0 || F.TextureScaleV == 0)
                return;
            const float px = (float(x - gTDScreenCenterX) + 0.5f) * float(gTDParallelInverse);
            const int64_t u = TDRender::roundLong((double(px) * T.uGrad[0] + ur + double(T.uGrad[2]) * z) * 32768 /
                                                  F.TextureScaleU) & (map->width - 1);
            const int64_t v = TDRender::roundLong((double(px) * T.vGrad[0] + vr + double(T.vGrad[2]) * z) * 32768 /
                                                  F.TextureScaleV) & (map->height - 1);
            const int64_t i = v * map->width + u;
            if (i < 0 || i >= int64_t(map->pixels.size()))
                return;
            // Just the low 24 bits are compared, unlike in the perspective picker, which compares
            // the whole value.
            taken = (map->pixels[std::size_t(i)] & 0xFFFFFFu) != (uint32_t(key) & 0xFFFFFFu);
        }
        if (taken)
            take(x, face, z);
    }
}

} // namespace TDModule
