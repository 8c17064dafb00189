// Views of the loaded shape as lines of a sheet part at 1:20, shared edges
// once: the top view (the outline of every upward face, grey) and the front
// view (the outline of every face turned to the front, black).
#include <functional>

#include <QFile>
#include <QFileInfo>

#include "exchange/shape_files.h"
#include "model3d/store/td_module.h"
#include "plan/polygons/edge_list.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "sheets/document/cad_module.h"

namespace TDXModule {

namespace {

// The outlines of the faces `seen` takes, each vertex put on the sheet by
// `place` (sheet units a millimetre, the vertex).
void drawOutlines(int16_t part, const std::function<bool(const TDFace&)>& seen,
                  const std::function<PlanPoint(double, const TDVertex&)>& place, int32_t colour, int16_t style)
{
    const int16_t previous = CADModule::SelectPart(part);
    if (auto* p = CADModule::gCadPart.find(part))
        p->Scale = 0.05f;
    const double f = double(CADModule::GetCurrentPartScale()) * 56.7;
    GaisyuModule::InitEdgeList();
    try {
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            const TDFace& face = gTDFace[i];
            if (!seen(face) || face.VertexMax <= 0)
                continue;
            auto map = [&](int32_t j) { return place(f, gTDVertex[face.Vertex[j]]); };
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
            CADModule::AddLineElement(a, b, 0, colour, style);
    } catch (const vb::RuntimeError&) {
        // What was drawn stays; the list and the current part are put back.
    }
    GaisyuModule::FreeEdgeList();
    CADModule::SelectPart(previous);
}

} // namespace

void DrawTopViewOnSheet(int16_t part)
{
    drawOutlines(
        part, [](const TDFace& face) { return face.Plane[1] > 0; },
        [](double f, const TDVertex& v) { return PlanPoint{vb::CLng(f * v.X), vb::CLng(f * v.Y)}; }, 0xC8C8C8, 1);
}

void DrawFrontViewOnSheet(int16_t part)
{
    // Seen from the least depth, height upwards on the paper.
    drawOutlines(
        part, [](const TDFace& face) { return face.Plane[2] < 0; },
        [](double f, const TDVertex& v) { return PlanPoint{vb::CLng(f * v.X), vb::CLng(-f * v.Height)}; }, 0, 0);
}

bool WriteFrontViewPartFile(const QString& modelPath, const QString& partPath)
{
    QFile in(modelPath);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    TDModule::InitModel();
    bool ok = true;
    try {
        ReadTddFile(in.readAll(), 0, TDVertex{}, 0.0f, 0, 0, 1.0f, 1.0f, 1.0f);
    } catch (const vb::RuntimeError&) {
        ok = false;
    }
    if (ok) {
        const int16_t part = CADModule::CreateTempPart();
        if (auto* p = CADModule::gCadPart.find(part))
            p->Name = QStringLiteral("建具:") + QFileInfo(modelPath).completeBaseName();
        DrawFrontViewOnSheet(part);
        ok = CADModule::SavePartFile(partPath, part);
        CADModule::ReleasePart(part);
    }
    TDModule::InitModel();
    return ok;
}

} // namespace TDXModule
