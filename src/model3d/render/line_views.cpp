/*
 * Draws the model as a wire frame on the target picture, in three passes over the face table:
 * plain faces, holes, then selected faces. DrawLineView stores the angle and hands over to
 * RedrawLineView, which prepares the picture and its draw mode before DrawFaceOutlines strokes the
 * clipped outlines. The steps share global state such as gTDTarget, gTDViewAngle and
 * gTDViewVertex, so they keep the order angle, transform, outlines.
 */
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

// The face's clipped outline in whole pixels as one closed stroke: its last
// corner first, then every corner. Nothing when a vertex is missing.
bool outline(const TDFace& f, std::vector<platform::GdiPoint>& pts)
{
    // Drops the previous face's points but keeps slot 0 free for the last corner, which isn't
    // known until the loop ends.
    pts.resize(1);
    for (int32_t k = 0; k < f.ClipCount; ++k) {
        const int32_t* vi = f.ClipVertex.find(k);
        if (!vi || *vi < 0 || std::size_t(*vi) >= gTDViewVertex.size())
            return false;
        const TDViewVertexRec& v = gTDViewVertex[std::size_t(*vi)];
        pts.push_back({TDRender::roundLong(v.X), TDRender::roundLong(v.Y)});
    }
    if (pts.size() < 2)
        return false;
    // Corners A, B, C become C, A, B, C: four points that close the triangle without a separate
    // closing call.
    pts.front() = pts.back();
    return true;
}

// One stroke per outline: a draw call per edge is what a mouse move can't afford.
void strokeOutline(platform::Dc& dc, const std::vector<platform::GdiPoint>& pts)
{
    dc.Polyline(pts.data(), int(pts.size()));
}

// The same inside a path, from the current position.
void pathOutline(platform::Dc& dc, const std::vector<platform::GdiPoint>& pts)
{
    dc.MoveToEx(pts.front().x, pts.front().y);
    // Skips the point MoveToEx has already used. This needs at least two points, which outline()
    // guarantees whenever it returns true.
    dc.PolylineTo(pts.data() + 1, int(pts.size()) - 1);
}

// The faces `want` picks, with their outlines; outlines are made only for
// those, as most faces are drawn in one pass of three.
template <typename Want, typename Fn>
void eachDrawnFace(Want&& want, Fn&& fn)
{
    std::vector<platform::GdiPoint> pts;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        const TDFace* f = gTDFace.find(i);
        if (!f || f->ClipCount <= 0)
            continue;
        // The try sits inside the loop, so a runtime error costs one face its outline and the walk
        // goes on with the next.
        try {
            if (want(*f) && outline(*f, pts))
                fn(pts);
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
    // With a transparent background the gaps in the dotted pen and in the hatch leave the picture
    // beneath untouched.
    const int oldBk = dc.SetBkMode(platform::TRANSPARENT);
    const platform::Pen linePen = platform::ExtCreatePen(platform::PS_SOLID, 1, {platform::BS_SOLID, platform::COLORREF(colour)});
    const platform::Pen dotPen = platform::ExtCreatePen(platform::PS_DOT, 1, {platform::BS_SOLID, platform::COLORREF(colour)});
    const platform::Pen redPen = platform::ExtCreatePen(platform::PS_SOLID, 1, {platform::BS_SOLID, 255});
    const platform::Brush hatch = platform::CreateHatchBrush(platform::HS_BDIAGONAL, 255);

    const platform::Pen oldPen = dc.SelectPen(linePen);
    const auto stroke = [&](const std::vector<platform::GdiPoint>& pts) { strokeOutline(dc, pts); };
    eachDrawnFace([](const TDFace& f) { return !(f.Flags & (kFaceSelected | kFaceHole | kFaceHidden)); }, stroke);
    dc.SelectPen(dotPen);
    // Tests the hole flag alone, so a hole that also meets the selected test below is drawn twice,
    // dotted here and then red on top.
    eachDrawnFace([](const TDFace& f) { return (f.Flags & kFaceHole) != 0; }, stroke);
    const platform::Brush oldBrush = dc.SelectBrush(hatch);
    dc.SelectPen(redPen);
    // A face counts as selected through its own flag or its parent's, so selecting a parent also
    // marks its children. Children of a hole are left out, as is a face whose parent can't be
    // found.
    const auto selected = [](const TDFace& f) {
        const TDFace* parent = gTDFace.find(f.ParentIndex);
        return parent && ((f.Flags & kFaceSelected) || (parent->Flags & kFaceSelected)) && !(parent->Flags & kFaceHole);
    };
    eachDrawnFace(selected, [&](const std::vector<platform::GdiPoint>& pts) {
        dc.BeginPath();
        pathOutline(dc, pts);
        dc.CloseFigure();
        dc.EndPath();
        // Stroking and filling uses up the path; if it fails, the path is discarded so that it
        // can't leak into the next face's.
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
            // XOR with white inverts what lies below, so lines stand out from dark and light parts
            // of the background: 0x102030 becomes 0xEFDFCF.
            target->setDrawMode(kXorPen);
            colour = 0xFFFFFF;
        } else {
            target->setDrawMode(kCopyPen);
        }
        DrawFaceOutlines(colour);
        // Back to plain copying, or later drawing on this picture would invert too.
        target->setDrawMode(kCopyPen);
        target->Refresh();
    } catch (const vb::RuntimeError&) {
    }
}

void DrawLineView(int16_t angle, int16_t keep)
{
    // Degrees to radians: 90 gives about 1.5708.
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
