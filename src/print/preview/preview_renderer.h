#pragma once
// What the print preview asks of the 3D renderer: the elevation and
// perspective pictures of its page items, the captured perspective view and
// the abort of a running render. The page geometry of an elevation lives
// here too, so that the window and its printing agree on it.
#include <cstdint>

class QImage;
namespace platform {
class Canvas;
class PictureBox;
}

namespace PreviewRenderer {

// The 3D model's box (TDModule::GetModelBounds order) widened by 100 mm on
// every side across; false while the model holds nothing, so that no
// elevation is laid out on an empty box.
bool WidenedModelBox(int32_t& minX, int32_t& minH, int32_t& minY, int32_t& maxX, int32_t& maxH, int32_t& maxY);

// Width and height (mm) of an elevation seen at `angle` degrees over the
// model box (already widened): the box's diagonal projected on the viewing
// plane, and the height range plus 100; both kept within 32 bits.
void RitumenSize(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int32_t minH, int32_t maxH, int16_t angle,
                 int32_t& width, int32_t& height);

// What a view picture shows, which decides how it is shrunk on the screen:
// a line drawing keeps its dark lines, a coloured one (the perspective) is
// averaged, as an AND of its pixels would turn its colours false.
enum class ViewPictureKind { Lines, Colours };

// Paints a view picture into a page rectangle with a raster AND, so that
// its white leaves what lies beneath visible (on paper too).
void PaintViewPicture(platform::Canvas& target, const QImage& image, double x, double y, double w, double h,
                      ViewPictureKind kind);

// Keeps the renderer's current view for the perspective page item.
void CapturePersView();
// Asks a running render to stop.
void RequestAbort();
// Renders an elevation (a white-faced line drawing, without depth cue) into the picture at
// `pixelsPerMm`; false when no picture was made.
bool RenderRitumen(platform::PictureBox& target, int16_t angle, double pixelsPerMm, int32_t eyeHeight);
// Renders the captured perspective view into the picture, scaled to its
// size when `resize`; false when no picture was made.
bool RenderPers(platform::PictureBox& target, bool resize);

} // namespace PreviewRenderer
