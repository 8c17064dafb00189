// The top view of the loaded shape as grey lines of a sheet part: the
// outline of every upward face at 1:20, shared edges once.
#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "plan/polygons/edge_list.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace TDXModule {

void DrawTopViewOnSheet(int16_t part)
{
    const int16_t previous = CADModule::SelectPart(part);
    if (auto* p = CADModule::gCadPart.find(part))
        p->Scale = 0.05f;
    const double f = double(CADModule::GetCurrentPartScale()) * 56.7;
    GaisyuModule::InitEdgeList();
    try {
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            const TDFace& face = gTDFace[i];
            if (!(face.Plane[1] > 0) || face.VertexMax <= 0)
                continue;
            auto map = [&](int32_t j) {
                const TDVertex& v = gTDVertex[face.Vertex[j]];
                return PlanPoint{vb::CLng(f * v.X), vb::CLng(f * v.Y)};
            };
            PlanPoint prev = map(face.VertexMax - 1);
            for (int32_t j = 0; j < face.VertexMax; ++j) {
                const PlanPoint cur = map(j);
                GaisyuModule::AddEdge(prev, cur, 0);
                prev = cur;
            }
        }
        GaisyuModule::RemoveDuplicateEdges(10);
        PlanPoint a, b;
        while (GaisyuModule::PopEdge(a, b))
            CADModule::AddLineElement(a, b, 0, 0xC8C8C8, 1);
    } catch (const vb::RuntimeError&) {
        // What was drawn stays; the list and the current part are put back.
    }
    GaisyuModule::FreeEdgeList();
    CADModule::SelectPart(previous);
}

} // namespace TDXModule
