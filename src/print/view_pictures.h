#pragma once
// The hidden pictures the 3D views on sheets render into: twelve cache
// pictures, numbered like the cache bits (0-3 elevations, 4 perspective,
// 5-7 storey top views, 8-11 sections), and one work picture for printing.
// Parentless and never shown, scale in pixels, persistent image on; made on
// first use and released before the application object goes.
namespace platform {
class PictureBox;
}

namespace PrinterModule {
// k outside 0..11 throws vb error 9, as an index outside a control array.
platform::PictureBox& ViewPicture(int k);
platform::PictureBox& WorkPicture();
// Drops every picture (the next use makes a new, empty one).
void ReleaseViewPictures();
} // namespace PrinterModule
