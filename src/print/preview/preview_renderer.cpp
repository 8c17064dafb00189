#include "print/preview/preview_renderer.h"

#include <cmath>
#include <cstdlib>

#include <QImage>

#include "platform/draw/canvas.h"
#include "platform/vb/numeric.h"
#include "program/pending.h"

namespace PreviewRenderer {

void RitumenSize(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t minH, int32_t maxH, int16_t angle,
                 int32_t& width, int32_t& height)
{
    const double r = double(angle) * 3.1415927 / 180.0;
    const double cx = vb::RoundEven((double(minX) + double(maxX)) / 2.0);
    const double cy = vb::RoundEven((double(minY) + double(maxY)) / 2.0);
    const double u1 = vb::RoundEven((minY - cy) * std::sin(r) + (minX - cx) * std::cos(r));
    const double u2 = vb::RoundEven((maxY - cy) * std::sin(r) + (maxX - cx) * std::cos(r));
    width = int32_t(std::abs(u2 - u1));
    height = maxH - minH + 100;
}

void PaintViewPicture(platform::Canvas& target, const QImage& image, double x, double y, double w, double h)
{
    if (image.isNull() || w <= 0 || h <= 0)
        return;
    if (!target.isPrinter()) {
        target.PaintPicture(image, x, y, w, h, {}, {}, {}, {}, platform::SRCAND);
        return;
    }
    QImage masked = image.convertToFormat(QImage::Format_ARGB32);
    for (int j = 0; j < masked.height(); ++j) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(j));
        for (int i = 0; i < masked.width(); ++i)
            if ((line[i] & 0xFFFFFF) == 0xFFFFFF)
                line[i] = 0;
    }
    target.PaintPicture(masked, x, y, w, h);
}

// The renderer's view record, its target and modes, its abort request and
// the shaded render come with the 3D renderer; until then the page items of
// elevations and the perspective keep their frames and ground lines without
// a picture.
void CapturePersView()
{
    NotePendingService("TDModule::GetViewSettings");
}

void RequestAbort()
{
    NotePendingService("TDModule::RequestRenderAbort");
}

bool RenderRitumen(platform::PictureBox& target, int16_t angle, double pixelsPerMm, int32_t eyeHeight)
{
    (void)target;
    (void)angle;
    (void)pixelsPerMm;
    (void)eyeHeight;
    NotePendingService("TDModule::SetViewTarget");
    NotePendingService("TDModule::RenderOrDrawView");
    return false;
}

bool RenderPers(platform::PictureBox& target, bool resize)
{
    (void)target;
    (void)resize;
    NotePendingService("TDModule::ApplyViewSettings");
    NotePendingService("TDModule::RenderOrDrawView");
    return false;
}

} // namespace PreviewRenderer
