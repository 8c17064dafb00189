#include "model3d/render/line_views.h"

#include <vector>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "platform/draw/dc.h"
#include "platform/draw/picturebox.h"

namespace TDModule {

namespace {

constexpr int kCopyPen = 13;
constexpr int kXorPen = 7;

// The face's clipped outline in whole pixels; nothing when a vertex is missing.
bool outline(const TDFace& f, std::vector<platform::GdiPoint>& pts)
{
    pts.clear();
    for (int32_t k = 0; k < f.ClipCount; ++k) {
        const int32_t* vi = f.ClipVertex.find(k);
        if (!vi || *vi < 0 || std::size_t(*vi) >= gTDViewVertex.size())
            return false;
        const TDViewVertexRec& v = gTDViewVertex[std::size_t(*vi)];
        pts.push_back({TDRender::roundLong(v.X), TDRender::roundLong(v.Y)});
    }
    return !pts.empty();
}

void strokeOutline(platform::Dc& dc, const std::vector<platform::GdiPoint>& pts)
{
    // One stroke per outline: a draw call per edge is what a mouse move can't afford.
    dc.MoveToEx(pts.back().x, pts.back().y);
    dc.PolylineTo(pts.data(), int(pts.size()));
}

template <typename Fn>
void eachDrawnFace(Fn&& fn)
{
    std::vector<platform::GdiPoint> pts;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        const TDFace* f = gTDFace.find(i);
        if (!f || f->ClipCount <= 0)
            continue;
        try {
            if (outline(*f, pts))
                fn(i, *f, pts);
        } catch (const vb::RuntimeError&) {
        }
    }
}

} // namespace

void DrawFaceOutlines(int32_t colour)
{
    if (!gTDTarget)
        return;
    platform::Dc& dc = gTDTarget->hDC();
    const int oldBk = dc.SetBkMode(platform::TRANSPARENT);
    const platform::Pen linePen = platform::ExtCreatePen(platform::PS_SOLID, 1, {platform::BS_SOLID, platform::COLORREF(colour)});
    const platform::Pen dotPen = platform::ExtCreatePen(platform::PS_DOT, 1, {platform::BS_SOLID, platform::COLORREF(colour)});
    const platform::Pen redPen = platform::ExtCreatePen(platform::PS_SOLID, 1, {platform::BS_SOLID, 255});
    const platform::Brush hatch = platform::CreateHatchBrush(platform::HS_BDIAGONAL, 255);

    const platform::Pen oldPen = dc.SelectPen(linePen);
    eachDrawnFace([&](int32_t, const TDFace& f, const std::vector<platform::GdiPoint>& pts) {
        if (!(f.Flags & (kFaceSelected | kFaceHole | kFaceHidden)))
            strokeOutline(dc, pts);
    });
    dc.SelectPen(dotPen);
    eachDrawnFace([&](int32_t, const TDFace& f, const std::vector<platform::GdiPoint>& pts) {
        if (f.Flags & kFaceHole)
            strokeOutline(dc, pts);
    });
    const platform::Brush oldBrush = dc.SelectBrush(hatch);
    dc.SelectPen(redPen);
    eachDrawnFace([&](int32_t, const TDFace& f, const std::vector<platform::GdiPoint>& pts) {
        const TDFace* parent = gTDFace.find(f.ParentIndex);
        if (!parent)
            return;
        if (!((f.Flags & kFaceSelected) || (parent->Flags & kFaceSelected)) || (parent->Flags & kFaceHole))
            return;
        dc.BeginPath();
        strokeOutline(dc, pts);
        dc.CloseFigure();
        dc.EndPath();
        if (!dc.StrokeAndFillPath())
            dc.AbortPath();
    });
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    dc.SetBkMode(oldBk);
}

void RedrawLineView(int16_t keep)
{
    platform::PictureBox* target = gTDTarget;
    if (!target)
        return;
    try {
        if (!target->AutoRedraw())
            target->setAutoRedraw(true);
        if (keep == 0)
            target->Cls();
        if (gTDBackgroundMode != 0)
            PaintBackground();
        TransformVertices(32767);
        int32_t colour = 0;
        if (gTDBackgroundMode != 0) {
            target->setDrawMode(kXorPen);
            colour = 0xFFFFFF;
        } else {
            target->setDrawMode(kCopyPen);
        }
        DrawFaceOutlines(colour);
        target->setDrawMode(kCopyPen);
        target->Refresh();
    } catch (const vb::RuntimeError&) {
    }
}

void DrawLineView(int16_t angle, int16_t keep)
{
    gTDViewAngle = double(angle) * 3.1415927 / 180;
    RedrawLineView(keep);
}

void RenderOrDrawView(int16_t angle, int16_t lines)
{
    if (gTDSoftShading == 0)
        CenterViewOnModel();
    if (lines != 0)
        DrawLineView(angle, 0);
    else
        RenderView(angle, -1);
}

} // namespace TDModule
