/*
 * Supplies the preview with elevation and perspective pictures and with the page size of an
 * elevation. WidenedModelBox gives the box that RitumenSize expects. Both render functions put a
 * RendererScope on the stack, change the renderer's global state, and go through renderWhole,
 * which turns a failure or a stop into false; the scope then restores the state. CapturePersView
 * has to run before RenderPers, which otherwise returns false.
 */
#include "print/preview/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <QImage>

#include "platform/draw/canvas.h"
#include "platform/draw/dc.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "model3d/render/line_views.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/view_record.h"
#include "print/model_views.h"

namespace PreviewRenderer {

// Heights are tested but not widened, as RitumenSize adds its own 100 to them. On false the
// arguments hold the bounds as read, not a usable box.
bool WidenedModelBox(int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX, int32_t& maxH, int32_t& maxY)
{
    TDModule::GetModelBounds(minX, minH, minY, maxX, maxH, maxY);
    if (maxX < minX || maxY < minY || maxH < minH)
        return false;
    // The sum is formed in 64 bits and then clamped, since a bound near the 32-bit limit would
    // overflow.
    const auto widen = [](int32_t v, int32_t by) {
        return int32_t(std::clamp<int64_t>(int64_t(v) + by, INT32_MIN, INT32_MAX));
    };
    minX = widen(minX, -100);
    minY = widen(minY, -100);
    maxX = widen(maxX, 100);
    maxY = widen(maxY, 100);
    return true;
}

// Projects two opposite corners, taken relative to the box centre. For x from 0 to 1000 at angle 0
// they fall at -500 and 500, giving a width of 1000; at 90 degrees the y extent counts instead.
void RitumenSize(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t minH, int32_t maxH, int16_t angle,
                 int32_t& width, int32_t& height)
{
    const double r = double(angle) * 3.1415927 / 180.0;
    const double cx = vb::RoundEven((double(minX) + double(maxX)) / 2.0);
    const double cy = vb::RoundEven((double(minY) + double(maxY)) / 2.0);
    const double u1 = vb::RoundEven((minY - cy) * std::sin(r) + (minX - cx) * std::cos(r));
    const double u2 = vb::RoundEven((maxY - cy) * std::sin(r) + (maxX - cx) * std::cos(r));
    // At 180 degrees the corners swap sides, hence the absolute value. The limit is applied before
    // the cast, as converting a larger double would be undefined.
    width = int32_t(std::min(std::abs(u2 - u1), double(INT32_MAX)));
    // Heights 0 to 6000 give 6100.
    height = int32_t(std::clamp<int64_t>(int64_t(maxH) - minH + 100, INT32_MIN, INT32_MAX));
}

// A null picture or a rectangle without area draws nothing. The stretch mode object has to outlive
// the PaintPicture call.
void PaintViewPicture(platform::Canvas& target, const QImage& image, double x, double y, double w, double h,
                      ViewPictureKind kind)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    platform::StretchModeScope mode(target.hDC(), kind == ViewPictureKind::Colours ? platform::HALFTONE
                                                                                   : platform::BLACKONWHITE);
    // On paper the canvas stands in for the AND by leaving the white out.
    target.PaintPicture(image, x, y, w, h, {}, {}, {}, {}, platform::SRCAND);
}

namespace {

// The view SetMode 2 captured for the perspective item.
TDViewSettings gPersView;
// Stays false until the first capture, so that RenderPers does not apply a view that was never
// filled.
bool gPersViewCaptured = false;

// A preview render leaves the renderer as it found it: target, view,
// white faces, outlines and background picture mode.
class RendererScope {
public:
    RendererScope()
    {
        TDModule::GetViewSettings(view_, target_);
        background_ = TDModule::GetBackgroundPictureMode();
        whiteFaces_ = gRitumenBW;
        outline_ = gTDOutlineMode;
        dibMode_ = gTDDibMode;
        soft_ = gTDSoftShading;
    }
    // Also runs when a render fails. The globals are written after ApplyViewSettings, so the saved
    // values are the ones that remain.
    ~RendererScope()
    {
        gTDTarget = target_;
        TDModule::ApplyViewSettings(target_, view_);
        TDModule::SetBackgroundPictureMode(background_);
        gRitumenBW = whiteFaces_;
        gTDOutlineMode = outline_;
        gTDDibMode = dibMode_;
        gTDSoftShading = soft_;
    }
    // A copy would restore the state a second time.
    RendererScope(const RendererScope&) = delete;
    RendererScope& operator=(const RendererScope&) = delete;

private:
    TDViewSettings view_;
    platform::PictureBox* target_ = nullptr;
    int16_t background_ = 0;
    int16_t whiteFaces_ = 0;
    int16_t outline_ = 0;
    int16_t dibMode_ = 0;
    int16_t soft_ = 0;
};

// The shaded render of the whole view; no picture without a built model, or
// when the render fails or is stopped (the item keeps its frame).
bool renderWhole(int16_t angle)
{
    // The count has to exceed the index where rendering starts, and the face array has to reach
    // it: with a start of 1, a count of 1 is refused and 2 passes.
    if (gTDFaceCount <= gTDRenderFirst || gTDFace.ubound() < gTDRenderFirst)
        return false;
    try {
        TDModule::RenderOrDrawView(angle, 0);
    } catch (const vb::RuntimeError&) {
        return false;
    }
    // A stopped render can return without throwing, so the flag is checked as well.
    return gTDRenderAborted == 0;
}

} // namespace

// Keeps the view settings only; the picture box read along with them is dropped, as RenderPers
// supplies its own.
void CapturePersView()
{
    platform::PictureBox* target = nullptr;
    TDModule::GetViewSettings(gPersView, target);
    gPersViewCaptured = true;
}

void RequestAbort() { TDModule::RequestRenderAbort(); }

// The scope comes first, so that it saves the state before SetUpLineDrawing changes it.
bool RenderRitumen(platform::PictureBox& target, int16_t angle, double pixelsPerMm, int32_t eyeHeight)
{
    RendererScope keep;
    PrinterModule::SetUpLineDrawing(target);
    // No depth cue left from the perspective: the faces stay white.
    TDModule::SetFogParams(0, gTDFogStart, gTDFogRange);
    TDModule::SetEyeHeight(eyeHeight);
    TDModule::SetParallelScale(pixelsPerMm);
    return renderWhole(angle);
}

bool RenderPers(platform::PictureBox& target, bool resize)
{
    if (!gPersViewCaptured)
        return false;
    RendererScope keep;
    TDModule::ApplyViewSettings(&target, gPersView);
    if (resize)
        TDModule::ResizeViewTarget(&target);
    // ViewAngle is in radians. 0.785398 comes to just under 45 degrees; rounding gives 45 where a
    // plain cast would give 44.
    return renderWhole(int16_t(std::nearbyint(gPersView.ViewAngle * 180 / 3.1415927)));
}

} // namespace PreviewRenderer
