#pragma once
// The page renderer: one sheet part with all its elements onto a picture
// box, an image or the printer. What it needs from the layers above (the
// field codes, the company record, the design outline, dimensions, the
// fixture pen and the views of the house) comes through a table of hooks
// that the printing layer fills at start-up
// (PrinterModule::InstallPageRendererServices); an empty hook does what the
// renderer can do without its service. The same table carries the other
// services the document needs from above (the data check's fixture text).
#include <cstdint>

#include <QString>

namespace platform {
class Canvas;
}

namespace CADModule {

struct PageRendererServices {
    // Once per part, before anything is drawn (the fixture pen width).
    void (*beginPart)(platform::Canvas&) = nullptr;
    // The text with its "??" field codes replaced; null: the text as it is.
    QString (*expandFieldCodes)(const QString&) = nullptr;
    // Company name, address lines and telephone line (codes 0-3); null: "".
    QString (*companyInfo)(int16_t) = nullptr;
    // The project name (0) and the building site (1); null: "".
    QString (*projectText)(int16_t) = nullptr;
    // A dimension record at the view factor kx and the part's scale.
    void (*drawDimension)(platform::Canvas&, int32_t record, float kx, int16_t highlight, float scale) = nullptr;
    // The view of the house in a rectangle entry of the part.
    void (*drawView)(platform::Canvas&, int16_t part, int16_t entry, float kx, float ky) = nullptr;
    // The text of the fixture definition with the code; null or "": none.
    QString (*fixtureDefinitionText)(int16_t code) = nullptr;
};

void SetPageRendererServices(const PageRendererServices& services);
const PageRendererServices& GetPageRendererServices();
bool PageRendererServicesInstalled();

// Draws the part (hold flag set) in list order; labelScale enlarges the
// length labels of lines. On a target that is not paper a part that is
// neither current nor marked never-grey draws its lines and texts grey.
// Returns at once while a group is open (being built, or drawn by an outer
// call). A part scale of 0 throws vb::RuntimeError(11); other failures end
// the call with their vb::RuntimeError, but from a "Logo" text on the first
// failure only skips its element. The group stack and the target's scale
// are put back on every exit.
void DrawSheetPart(platform::Canvas& target, int16_t part, float labelScale);
// The size to draw a text record with in the target's current font: shrunk
// to one decimal when too wide, to a whole size when too tall; at least 1.
double FitTextSize(platform::Canvas& target, int32_t textRecord, float kx, float ky);

} // namespace CADModule
