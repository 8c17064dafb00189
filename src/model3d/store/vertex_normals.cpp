/*
 * Builds shared corner normals in two passes over the marked faces. The first adds each face's
 * plane normal, times 1000, to sums kept per vertex and counts the additions. The sums then become
 * means, which the second pass hands to the corners. The passes must stay separate, because a mean
 * is final only after the last face is added.
 */
#include "model3d/store/vertex_normals.h"

#include <algorithm>
#include <vector>

#include "model3d/store/model_tables.h"
#include "platform/vb/numeric.h"

namespace TDX2Module {

namespace {

constexpr int16_t kNormalsWanted = 0x8;

bool wanted(const TDFace& f) { return (f.Flags & kNormalsWanted) != 0; }

// Clamps before the cast, because converting an out-of-range floating value to int16_t is
// undefined. Halves round to even: 2.5 gives 2.
int16_t toShort(float v) { return int16_t(std::clamp<double>(vb::RoundEven(v), INT16_MIN, INT16_MAX)); }

} // namespace

void CalcVertexNormals()
{
    const int32_t vertices = std::max<int32_t>(gTDVertexCount, 0);
    // One element above the vertex count, because both passes accept an index equal to that count.
    std::vector<int16_t> uses(std::size_t(vertices) + 1, 0);
    std::vector<float> sx(uses.size(), 0.f), sh(uses.size(), 0.f), sy(uses.size(), 0.f);
    const int32_t first = std::max<int32_t>(gTDRenderFirst, 0);
    for (int32_t i = first; i < gTDFaceCount; ++i) {
        TDFace* f = gTDFace.find(i);
        if (!f || !wanted(*f))
            continue;
        f->NormalFlag |= 1;
        for (int32_t j = 0; j < f->VertexMax; ++j) {
            const int32_t* v = f->Vertex.find(j);
            if (!v || *v < 0 || *v > vertices)
                continue;
            const std::size_t k = std::size_t(*v);
            if (uses[k] < INT16_MAX)
                ++uses[k];
            sx[k] += float(f->Plane[0] * 1000);
            sh[k] += float(f->Plane[1] * 1000);
            sy[k] += float(f->Plane[2] * 1000);
        }
    }
    for (std::size_t k = 0; k < uses.size(); ++k) {
        if (uses[k] > 0) {
            // Planes (1, 0, 0) and (0, 0, 1) sharing a vertex sum to (1000, 0, 1000) and give
            // (500, 0, 500).
            sx[k] /= uses[k];
            sh[k] /= uses[k];
            sy[k] /= uses[k];
        }
    }
    for (int32_t i = first; i < gTDFaceCount; ++i) {
        TDFace* f = gTDFace.find(i);
        if (!f || !wanted(*f))
            continue;
        const int32_t n = std::max<int32_t>(f->VertexMax, 0);
        f->Normal.redim(n);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t* v = f->Vertex.find(j);
            if (!v || *v < 0 || *v > vertices)
                continue;
            const std::size_t k = std::size_t(*v);
            f->Normal[j] = {toShort(sx[k]), toShort(sh[k]), toShort(sy[k])};
        }
    }
}

} // namespace TDX2Module
