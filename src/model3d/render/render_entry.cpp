// One render: the picture-wide values, the transform, the faces, the
// background, the bands and the finished picture on the target.
#include <algorithm>
#include <cmath>

#include <QPainter>

#include "model3d/render/render_math.h"
#include "model3d/render/render_state.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/texture_maps.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/form.h"
#include "program/program_globals.h"

namespace TDModule {

namespace {

// The picture size, centre and scales from before DoubleViewport. They are kept as they were
// because the rounding there cannot be undone exactly by dividing again.
struct SavedView {
    int16_t x2, y2, cx, cy, scale;
    double parallelScale, parallelInverse;
};

// Puts back what a render changes for its own time, on every way out: the
// appended vertices, the face count, the nesting, the anti-aliasing view and
// the cursor. An error still reaches the caller.
class RenderScope {
public:
    // Takes its copies at construction, so it must be built before the shadow map and the
    // transform get a chance to append vertices or change the face count.
    RenderScope()
        : pointer_(platform::screenMousePointer()), nesting_(gTDRenderNesting), vertexCount_(gTDVertexCount),
          faceCount_(gTDFaceCount)
    {
    }
    ~RenderScope()
    {
        // After finish() nothing is put back here, so the steps below serve the ways out on which
        // an exception passes through.
        if (done_)
            return;
        // An exception that leaves a destructor during unwinding ends the program, so a failure
        // while putting things back is dropped and the first error goes on to the caller.
        try {
            dropVertices();
            gTDFaceCount = faceCount_;
            if (view_)
                restoreView();
            gTDRenderNesting = nesting_;
            // An abort level above the restored nesting would belong to a render that has ended.
            // With a request at nesting 2 and a restored nesting of 1 the level becomes 1; with a
            // restored nesting of 0 it becomes 0.
            gTDAbortLevel = std::min(gTDAbortLevel, nesting_);
            gTDParallelFaceRow.erase();
            gTDAboveFaceRow.erase();
            gTDAboveColourRow.erase();
            platform::setScreenMousePointer(pointer_);
        } catch (...) {
        }
    }
    void saveView(const SavedView& v) { view_ = v; }
    // Works once per saveView: the reset at the end empties view_, so after RenderScene has
    // restored the view itself, a later error does not write the old values a second time.
    void restoreView()
    {
        if (!view_)
            return;
        gTDViewport.x2 = view_->x2;
        gTDViewport.y2 = view_->y2;
        gTDScreenCenterX = view_->cx;
        gTDScreenCenterY = view_->cy;
        gTDViewScale = view_->scale;
        gTDParallelScale = view_->parallelScale;
        gTDParallelInverse = view_->parallelInverse;
        view_.reset();
    }
    // The vertices the render appended leave the hash and the table.
    void dropVertices()
    {
        // With 1200 vertices at the start and 1215 now, this unhashes 1214 down to 1200 and then
        // sets the count to 1200. The count drops only after the loop, so each vertex is still
        // inside the table while it is unhashed. A second call finds nothing to do.
        for (int32_t i = gTDVertexCount - 1; i >= vertexCount_; --i)
            UnhashVertex(i);
        if (gTDVertexCount > vertexCount_)
            gTDVertexCount = vertexCount_;
    }
    int32_t faceCount() const { return faceCount_; }
    int pointer() const { return pointer_; }
    void finish() { done_ = true; }

private:
    int pointer_;
    int16_t nesting_;
    int32_t vertexCount_;
    int32_t faceCount_;
    std::optional<SavedView> view_;
    bool done_ = false;
};

void fetchBackground()
{
    const int32_t w = int32_t(gTDTarget->ScaleWidth()), h = int32_t(gTDTarget->ScaleHeight());
    // The painter lives only inside this block, so it has let go of the bitmap before
    // PaintBackground runs.
    if (gTDDibMode != 0 && !gTDDibBitmap.isNull() && !gTDBackgroundPicture.isNull()) {
        QPainter p(&gTDDibBitmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, w, h), gTDBackgroundPicture);
    }
    PaintBackground();
    if (w <= 0 || h <= 0)
        return;
    // redim takes the last index, not the size: a 640 by 480 target gives 307199. The return above
    // keeps an empty target from asking for index -1.
    gTDBackgroundPixels.redim(w * h - 1);
    GetBitmapPixels(gTDTarget->Image(), w, h, gTDBackgroundPixels.vector());
}

void debugOverlay()
{
    // Marks a face only when exactly one selected face is in front; with none or several, nothing
    // is drawn.
    int32_t found = -1, count = 0;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        // The result has three states: an empty one means hidden or clipped away, so it has to be
        // tested before its value is read.
        const std::optional<bool> front = IsFaceFront(i);
        if (front && *front && (gTDFace[i].Flags & kFaceSelected)) {
            found = i;
            ++count;
        }
    }
    if (count != 1)
        return;
    const TDFace& f = gTDFace[found];
    platform::PictureBox& t = *gTDTarget;
    t.setCurrentX(0);
    t.setCurrentY(0);
    t.setForeColor(0xFFFFFF);
    t.Print(QStringLiteral("pn=") + QString::number(found));
    auto screen = [&](int32_t k) -> const TDViewVertexRec& { return gTDViewVertex.at(std::size_t(f.ClipVertex[k])); };
    for (int32_t k = 0; k < f.ClipCount; ++k)
        t.Print(QStringLiteral("(%1)%2,%3").arg(k).arg(screen(k).X).arg(screen(k).Y));
    for (int32_t k = 0; k < f.ClipCount; ++k) {
        t.setCurrentX(screen(k).X);
        t.setCurrentY(screen(k).Y);
        t.Print(QStringLiteral("(%1)").arg(k));
    }
    // Either index may be negative when the face has no such vertex, and at() would throw on it.
    if (f.TextureSp >= 0 && f.TextureEp >= 0) {
        const TDViewVertexRec& a = gTDViewVertex.at(std::size_t(f.TextureSp));
        const TDViewVertexRec& b = gTDViewVertex.at(std::size_t(f.TextureEp));
        t.Line(a.X, a.Y, b.X, b.Y, 0xFF0000);
        t.Circle(a.X, a.Y, 4, 255);
    }
}

} // namespace

void RenderView(int16_t angle, int32_t face)
{
    // Degrees to radians with pi cut to seven decimals, so right angles are not exact: 90 gives
    // 1.57079635, whose cosine is about -2.3e-8 instead of 0.
    gTDViewAngle = angle * 3.1415927 / 180;
    RenderScene(face);
}

void RenderViewAlt(int16_t angle, int32_t face)
{
    gTDViewAngle = angle * 3.1415927 / 180;
    RenderScene(face);
}

// Draws the whole picture for face -1; another number redraws just the rows that face's edges
// cover, provided gTDDibMode is 0. The order matters: view values, shadow map, transform, faces,
// row buffers, then the bands.
void RenderScene(int32_t face)
{
    // Cleared first so that an empty file name leaves no map from an earlier render. This happens
    // even when there is no target.
    gTDBackFaceMap = -1;
    if (!gTDBackFaceFile.isEmpty())
        gTDBackFaceMap = RegisterTextureMap(gTDBackFaceFile, QString(), 0);

    if (!gTDTarget)
        return;
    RenderScope scope;
    gTDDibBlank = false; // drawn on from here
    if (gTDDibMode == 0)
        platform::setScreenMousePointer(13);
    gTDTarget->setAutoRedraw(true);
    // A target without pixels shows nothing.
    if (gTDViewport.x2 - gTDViewport.x1 <= 0 || gTDViewport.y2 - gTDViewport.y1 <= 0) {
        platform::setScreenMousePointer(scope.pointer());
        // Nothing but the cursor has changed in a way the scope would undo, and that was put back
        // just above.
        scope.finish();
        return;
    }

    if (gTDAntiAlias == -1) {
        // Saved before the call, because DoubleViewport can raise an overflow after it has already
        // changed part of the view.
        scope.saveView(SavedView{gTDViewport.x2, gTDViewport.y2, gTDScreenCenterX, gTDScreenCenterY, gTDViewScale,
                                 gTDParallelScale, gTDParallelInverse});
        DoubleViewport();
    }

    gTDCosYaw = std::cos(gTDViewAngle);
    gTDSinYaw = std::sin(gTDViewAngle);
    gTDCosPitch = std::cos(gTDViewPitch);
    gTDSinPitch = std::sin(gTDViewPitch);
    gTDViewProducts[0] = float(gTDSinPitch * gTDSinYaw);
    gTDViewProducts[1] = float(gTDCosPitch * gTDSinYaw);
    gTDViewProducts[2] = float(gTDSinPitch * gTDCosYaw);
    gTDViewProducts[3] = float(gTDCosPitch * gTDCosYaw);

    SetupLightVector();

    const int32_t faceCount = scope.faceCount();
    gTDRenderFaceCount = faceCount;
    if (gTDDropShadow != 0 && gTDLightingOn != 0)
        TDX3Module::MakeShadowMap();
    gTDShadowActive = gTDDropShadow == -1 ? -1 : 0;

    TransformVertices(32767);
    // Sets the count back to the faces that were there before the render, whatever the shadow map
    // and the transform did to it.
    gTDFaceCount = faceCount;

    PrepareFaces(gTDRenderFirst, gTDRenderFaceCount,
                 [](const TDFace& f) { return f.ClipCount > 0 && !(f.Flags & kFaceHidden); });

    if (face == -1 && gTDBackgroundMode != 0)
        fetchBackground();

    // Read before the view is restored, so with anti-aliasing it is the doubled width: a target
    // 400 wide gives rows for 800 pixels.
    const int32_t width = gTDViewport.x2 - gTDViewport.x1;
    if (gTDPerspective == 0 || gTDOutlineMode != 0) {
        gTDParallelFaceRow.redim(width);
        gTDAboveFaceRow.redim(width);
        if (gRitumenBW != 0)
            gTDAboveColourRow.redim(width);
    }

    // Keeps the size and scale this render works in. The next step gives the globals their old
    // values back, so from here on the doubled size is found only in gTDRenderView.
    gTDRenderView = TDRenderViewRec{0, 0, gTDViewport.x2, gTDViewport.y2, gTDScreenCenterX, gTDScreenCenterY,
                                    gTDViewScale};
    scope.restoreView();

    int16_t first = gTDRenderView.y1, last = gTDRenderView.y2;
    if (face != -1 && gTDDibMode == 0) {
        // Starts as an inverted range that each edge of the face widens. In a view of rows 0 to
        // 480, edges from 100.4 to 220.6 give 100 to 221. A face without edges leaves first at 480
        // and last at 0, which is an empty range.
        int32_t lo = gTDRenderView.y2, hi = gTDRenderView.y1;
        for (int32_t e = 0; e < gTDEdgeCount; ++e) {
            const TDEdge* r = gTDEdge.find(e);
            if (!r || r->Face != face)
                continue;
            lo = std::min<int32_t>(lo, TDRender::roundLong(r->UpY));
            hi = std::max<int32_t>(hi, TDRender::roundLong(r->DnY));
        }
        // Both limits are 16-bit values, so after the clamp the cast cannot overflow, however far
        // outside the picture an edge reaches.
        first = int16_t(std::clamp<int32_t>(lo, gTDRenderView.y1, gTDRenderView.y2));
        last = int16_t(std::clamp<int32_t>(hi, gTDRenderView.y1, gTDRenderView.y2));
    }

    scope.dropVertices();
    // The bands fit the target as it is now: a target attached for the
    // whole-picture path has a band as tall as the picture, whose row
    // offsets the span block cannot hold.
    if (gTDDibMode == 0)
        SetupBandBitmapInfo();
    RenderBands(first, last);
    gTDFaceCount = faceCount;

    // An aborted render leaves the target without the new picture.
    if (gTDRenderAborted == 0)
        PresentImage(0);
    // Comes after PresentImage so that the marks lie on top of the picture instead of under it.
    if (gDebug != 0)
        debugOverlay();

    if (gTDPerspective == 0 || gTDOutlineMode != 0) {
        gTDParallelFaceRow.erase();
        gTDAboveFaceRow.erase();
        gTDAboveColourRow.erase();
    }
    platform::setScreenMousePointer(scope.pointer());
    // Must stay the last step: an error in anything above still needs the destructor to put the
    // state back.
    scope.finish();
}

void DoubleViewport()
{
    if (!gTDTarget)
        return;
    const TDViewport old = gTDViewport;
    // The new size is twice the target, not twice the old viewport. A target 16384 wide would need
    // 32768, which does not fit 16 bits and raises error 6.
    gTDViewport.x1 = gTDViewport.y1 = 0;
    gTDViewport.x2 = TDRender::checkedWhole<int16_t>(std::trunc(2 * gTDTarget->ScaleWidth()));
    gTDViewport.y2 = TDRender::checkedWhole<int16_t>(std::trunc(2 * gTDTarget->ScaleHeight()));
    // The ratio comes from the viewport, so it is 2 only if that filled the target. With a
    // viewport 300 wide on a target of 400 it is 800 / 300, and a centre of 150 moves to 400. An
    // empty extent is skipped, as it would divide by zero.
    if (old.x2 - old.x1 != 0) {
        const double r = double(gTDViewport.x2 - gTDViewport.x1) / double(old.x2 - old.x1);
        gTDScreenCenterX = TDRender::roundInt(gTDScreenCenterX * r);
        gTDViewScale = TDRender::roundInt(r * gTDViewScale);
    }
    if (old.y2 - old.y1 != 0)
        gTDScreenCenterY = TDRender::roundInt(gTDScreenCenterY * double(gTDViewport.y2 - gTDViewport.y1) /
                                              double(old.y2 - old.y1));
    if (gTDParallelScale != 0) {
        gTDParallelScale *= 2;
        gTDParallelInverse = 1 / gTDParallelScale;
    }
    // Only ever grows, and is not cut back after the render, so later renders at the normal size
    // reuse the longer row.
    if (gTDDepthRow.ubound() < gTDViewport.x2 - gTDViewport.x1 + 1)
        gTDDepthRow.redim(gTDViewport.x2 - gTDViewport.x1 + 1);
}

// Empty for a face that is hidden or has no vertices left after clipping, so callers can tell that
// from a face turned away.
std::optional<bool> IsFaceFront(int32_t face)
{
    TDFace& f = gTDFace[face];
    if ((f.Flags & kFaceHidden) || f.ClipCount <= 0)
        return std::nullopt;
    const double nx = f.Plane[0], nh = f.Plane[1], ny = f.Plane[2], d = f.Plane[3];
    if (gTDPerspective != 0) {
        const double s = gTDViewScale;
        const double u = (s - 2 * d) * nx * gTDSinYaw + (2 * d - s) * ny * gTDCosYaw +
                         2 * (gTDCameraHeight * nh + gTDCameraX * nx + gTDCameraY * ny + d);
        return std::fabs(u) >= 0.1;
    }
    const double b = gTDSinYaw * nx - gTDCosYaw * ny;
    // Also stores the value in the face, so the call is not a pure test. At yaw 0 it is -ny: a
    // normal with ny = 1 gives -1 and counts as front, ny = -1 gives 1 and does not. A face seen
    // exactly edge-on gives 0 and is front.
    f.ViewPlane[2] = b;
    return b <= 0;
}

} // namespace TDModule
