/*
 * Moves a run of faces by one affine matrix. Each face first gets new corner vertices, then its
 * corner order, plane and texture axis are settled in that order. Faces with corner normals are
 * flagged on the way, so that a single normal calculation after the loop serves the whole run.
 */
#include "model3d/builders/face_transforms.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model3d/store/face_building.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/vertex_normals.h"
#include "platform/vb/numeric.h"

namespace Make3DModule {

namespace {

constexpr int16_t kNormalsWanted = 0x8;

// Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4; values outside 32 bits stop at the
// limits.
int32_t toLong(double v) { return int32_t(std::clamp<double>(vb::RoundEven(v), INT32_MIN, INT32_MAX)); }

// Rows start at 0, 5 and 10, and the fourth entry of each is the shift. The fifth column and the
// last two rows are not read.
TDVertex transformed(const TransformMatrix& m, const TDVertex& p)
{
    const double x = p.X, h = p.Height, y = p.Y;
    return {toLong(m[0] * x + m[1] * h + m[2] * y + m[3]), toLong(m[5] * x + m[6] * h + m[7] * y + m[8]),
            toLong(m[10] * x + m[11] * h + m[12] * y + m[13])};
}

TDVertex vertexAt(int32_t i)
{
    const TDVertex* v = gTDVertex.find(i);
    return v ? *v : TDVertex{};
}

} // namespace

void TransformFaces(int32_t first, int32_t end, const TransformMatrix& m, int16_t reverse)
{
    first = std::max<int32_t>(first, 0);
    end = std::min(end, gTDFaceCount);
    for (int32_t i = first; i < end; ++i) {
        if (!gTDFace.inRange(i) || gTDFace[i].VertexMax <= 2)
            continue;
        // The adders may grow the vertex table, never the face table.
        const int16_t n = gTDFace[i].VertexMax;
        for (int32_t j = 0; j < n; ++j) {
            int32_t* v = gTDFace[i].Vertex.find(j);
            if (v)
                *v = TDModule::AddVertexWithBounds(transformed(m, vertexAt(*v)));
        }
        TDFace& f = gTDFace[i];
        if (reverse != 0) {
            // With five corners 0 swaps with 4, 1 with 3, and 2 with itself.
            for (int32_t j = 0; j <= (n - 1) / 2; ++j) {
                int32_t* a = f.Vertex.find(j);
                int32_t* b = f.Vertex.find(n - 1 - j);
                if (a && b)
                    std::swap(*a, *b);
            }
        }
        int16_t count = n;
        // Must follow the reversal, since the corner order decides which way the plane looks. The
        // count is passed by reference and stored back, as the call may change it.
        TDModule::CalcFacePlane(f.Vertex, count, f.Plane);
        f.VertexMax = count;
        const TDVertex sp = transformed(m, vertexAt(f.TextureSp)), ep = transformed(m, vertexAt(f.TextureEp));
        const int32_t spIndex = TDModule::AddVertexXYZ(sp.X, sp.Height, sp.Y);
        const int32_t epIndex = TDModule::AddVertexXYZ(ep.X, ep.Height, ep.Y);
        TDFace& again = gTDFace[i];
        again.TextureSp = spIndex;
        again.TextureEp = epIndex;
        if (again.NormalFlag != 0)
            again.Flags |= kNormalsWanted;
    }
    // Needs the new planes of all faces in the run, so it waits until the loop is done.
    TDX2Module::CalcVertexNormals();
    for (int32_t i = first; i < end; ++i)
        if (TDFace* f = gTDFace.find(i))
            f->Flags &= ~kNormalsWanted;
}

} // namespace Make3DModule
