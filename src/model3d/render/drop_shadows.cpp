#include "model3d/render/drop_shadows.h"

#include <cmath>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/face_building.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "plan/geometry/view_mapping.h"

int16_t gAllFacesCastShadows = 0;
vb::Array<int16_t> gShadowCounters;

namespace TDX3Module {

namespace {

constexpr double kExtrusion = 30000;   // mm against the light

void chooseCasters()
{
    if (gAllFacesCastShadows != 0) {
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            TDFace& f = gTDFace[i];
            const MapAttrRec* a = gTDMapAttr.find(f.Texture);
            if (f.VertexMax >= 1 && !(a && (a->flags & MAT_TRANSLUCENT)))
                f.Flags = int16_t(f.Flags | kFaceShadowCaster);
        }
        return;
    }
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i)
        gTDFace[i].Flags = int16_t(gTDFace[i].Flags & ~kFaceShadowCaster);
    for (int32_t t = 0; t < gFaceMarkCount; ++t) {
        const FaceMarkRec* m = gFaceMarks.find(t);
        if (!m || m->inUse == 0 || m->face < 0 || m->face >= gTDFaceCount)
            continue;
        TDFace& f = gTDFace[m->face];
        if (f.Mark != t)
            continue;
        int32_t target = m->face;
        if (IsCasterMarkType(m->markType)) {
            if (f.Flags & kFaceHole) {
                f.Flags = int16_t(f.Flags | kFaceShadowCaster);
                target = f.ParentIndex;
                if (target < 0)
                    continue;
            }
            TDFace* T = gTDFace.find(target);
            if (!T)
                continue;
            T->Flags = int16_t(T->Flags | kFaceShadowCaster);
        } else {
            f.Flags = int16_t(f.Flags & ~kFaceShadowCaster);
        }
        if (gTDSoftShading != 0)
            if (TDFace* T = gTDFace.find(target))
                T->Flags = int16_t(T->Flags ^ kFaceShadowCaster);
    }
}

// A new volume face at index next with the vertices given; whether it kept
// a plane.
bool putVolumeFace(int32_t next, const std::vector<int32_t>& vertices)
{
    TDFace& f = gTDFace[next];
    f = TDFace{};
    const int16_t n = int16_t(vertices.size());
    f.Vertex.redim(n);
    for (int16_t k = 0; k < n; ++k)
        f.Vertex[k] = vertices[std::size_t(k)];
    f.Flags = kFaceTwoSided;
    f.FirstEdge = -1;
    f.EdgeCount = 0;
    f.ParentIndex = next;
    f.NextSub = -1;
    f.Mark = -1;
    f.VertexMax = n;
    TDModule::CalcFacePlane(f.Vertex, f.VertexMax, f.Plane);
    return f.VertexMax != 0;
}

} // namespace

bool IsCasterMarkType(int16_t t)
{
    switch (t) {
    case 1: case 2: case 4: case 5: case 6: case 8: case 9: case 10: case 12: case 13: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 22: case 23: case 24: case 26: case 29: case 33:
    case 34: case 35: case 44:
        return true;
    default:
        return false;
    }
}

void MakeShadowVolumes()
{
    TDModule::MarkVertexBase();
    chooseCasters();

    double L[3] = {gTDLightVector[0], gTDLightVector[1], gTDLightVector[2]};
    if (gTDLightMode == 0) {
        const double x = gTDCosYaw * L[0] - gTDSinYaw * L[2];
        const double z = gTDCosYaw * L[2] + gTDSinYaw * L[0];
        L[0] = x;
        L[2] = z;
    }
    float l[3] = {float(L[0]), float(L[1]), float(L[2])};
    const float len = CommonModule::FastHypot3(l[0], l[1], l[2]);
    if (!(len > 0))
        return;
    for (float& c : l)
        c /= len;
    const double o[3] = {-kExtrusion * l[0], -kExtrusion * l[1], -kExtrusion * l[2]};

    const int32_t count = gTDFaceCount;
    int32_t next = count;
    for (int32_t i = gTDRenderFirst; i < count; ++i) {
        TDRender::guardedStep([&] {
            // Copies: the table may grow below.
            const int16_t flags = gTDFace[i].Flags;
            const int32_t N = gTDFace[i].VertexMax;
            if (!(flags & kFaceShadowCaster) || N <= 0)
                return;
            const double* p = gTDFace[i].Plane;
            const double d = l[0] * p[0] + l[1] * p[1] + l[2] * p[2];
            if (!(d < 0))
                return;
            std::vector<int32_t> ring(static_cast<std::size_t>(N));
            for (int32_t k = 0; k < N; ++k)
                ring[std::size_t(k)] = gTDFace[i].Vertex[k];
            // The far points first: one outside 32 bits skips the volume.
            std::vector<TDVertex> far(static_cast<std::size_t>(N));
            for (int32_t k = 0; k < N; ++k) {
                const TDVertex& v = gTDVertex[ring[std::size_t(k)]];
                far[std::size_t(k)] = {TDRender::roundLong(v.X + o[0]), TDRender::roundLong(v.Height + o[1]),
                                       TDRender::roundLong(v.Y + o[2])};
            }
            if (int64_t(next) + N + 2 >= gTDFaceMax) {
                const int64_t grown = int64_t(gTDFaceMax) + N + 52;
                if (grown > INT32_MAX)
                    return;
                gTDFaceMax = int32_t(grown);
                gTDFace.redimPreserve(gTDFaceMax);
            }
            std::vector<int32_t> farIndex(static_cast<std::size_t>(N));
            for (int32_t k = 0; k < N; ++k)
                farIndex[std::size_t(k)] = TDModule::AddVertex(far[std::size_t(k)]);

            auto put = [&](const std::vector<int32_t>& vs) {
                if (next > gTDFace.ubound()) {
                    gTDFaceMax = next + 52;
                    gTDFace.redimPreserve(gTDFaceMax);
                }
                if (putVolumeFace(next, vs))
                    ++next;
            };
            put(std::vector<int32_t>(ring.rbegin(), ring.rend()));
            put(farIndex);
            int32_t prev = N - 1;
            for (int32_t k = 0; k < N; ++k) {
                if (ring[std::size_t(k)] != ring[std::size_t(prev)])
                    put({ring[std::size_t(prev)], ring[std::size_t(k)], farIndex[std::size_t(k)],
                         farIndex[std::size_t(prev)]});
                prev = k;
            }
        });
    }
    gTDRenderFaceCount = next;
}

void CountShadowRows(int16_t row, vb::Array<int16_t>& shadeRow)
{
    const TDFace* head = gTDFace.find(3);
    if (!head || head->ActiveNext == 3)
        return;
    const TDRenderViewRec& rv = gTDRenderView;
    for (int32_t x = rv.x1; x <= rv.x2; ++x)
        if (int16_t* c = gShadowCounters.find(x))
            *c = 0;
    int32_t f = head->ActiveNext;
    for (int64_t guard = int64_t(gTDFace.size()) + 1; f != 3 && guard > 0; --guard) {
        const TDFace* F = gTDFace.find(f);
        if (!F)
            break;
        const int32_t next = F->ActiveNext;
        if (F->FirstEdge != -1 && F->EdgeCount > 1) {
            int32_t e1 = F->FirstEdge;
            for (int64_t g = int64_t(F->EdgeCount) + 1; g > 0; --g) {
                const TDEdge* E1 = gTDEdge.find(e1);
                if (!E1)
                    break;
                const int32_t e2 = E1->ActiveNext;
                TDRender::guardedStep([&] { TDModule::CountShadowSpan(f, row, e1, e2, gShadowCounters); });
                const TDEdge* E2 = gTDEdge.find(e2);
                if (!E2)
                    break;
                e1 = E2->ActiveNext;
                if (e2 == F->FirstEdge || e1 == F->FirstEdge)
                    break;
            }
        }
        f = next;
    }
    for (int32_t x = rv.x1; x <= rv.x2; ++x) {
        const int16_t* c = gShadowCounters.find(x);
        int16_t* s = shadeRow.find(x);
        if (c && s && *c != 0)
            *s = int16_t(*s / 2);
    }
}

} // namespace TDX3Module

namespace TDModule {

void CountShadowSpan(int32_t face, int16_t row, int32_t left, int32_t right, vb::Array<int16_t>& counters)
{
    const TDFace& F = gTDFace[face];
    const TDRenderViewRec& rv = gTDRenderView;
    int32_t xa = TDRender::truncLong(double(gTDEdge[left].CurX) + 0.5);
    int32_t xb = TDRender::truncLong(double(gTDEdge[right].CurX) + 0.5) - 1;
    xa = std::max<int32_t>(xa, rv.x1);
    xb = std::min<int32_t>(xb, rv.x2);
    if (xb < xa)
        return;
    const TDFace* parent = gTDFace.find(F.ParentIndex);
    const int16_t sign = parent && (parent->Flags & kFaceBackSeen) ? 1 : -1;
    const TDTexTerms& T = F.TexTerms;
    const double rowTerm = (rv.cy - (row + 0.5)) * T.depthY + T.depthZ;
    const int64_t K = T.depthNum, s = T.depthXStep;
    auto depthAt = [K](int64_t w) -> std::optional<int32_t> {
        const int64_t q = w / 32768;
        if (q == 0)
            return std::nullopt;
        const double z = std::trunc(double(K) / double(q));
        if (!(z >= INT32_MIN && z <= INT32_MAX))
            return std::nullopt;
        return int32_t(z);
    };
    auto count = [&](int32_t x, int32_t z) {
        const int32_t* d = gTDDepthRow.find(x);
        int16_t* c = counters.find(x);
        if (d && c && z < *d)
            *c = int16_t(*c + sign);
    };
    if (s != 0) {
        int64_t w = TDRender::truncLong((xa + 0.5 - rv.cx) * T.depthX + rowTerm);
        for (int32_t x = xa; x <= xb; ++x, w += s)
            if (const auto z = depthAt(w))
                count(x, *z);
    } else {
        const auto z = depthAt(TDRender::truncLong(rowTerm));
        if (!z)
            return;
        for (int32_t x = xa; x <= xb; ++x)
            count(x, *z);
    }
}

} // namespace TDModule
