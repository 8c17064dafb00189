#pragma once
// Helpers the sheet tools share: the feedback items over the sheet picture
// (all in sheet units), rounding, real-length captions and text measuring.
#include <cmath>
#include <cstdint>
#include <limits>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/vb/array.h"

class CADForm;

namespace sheettools {

// The nearest 32-bit integer; values beyond the range are clamped.
inline int32_t toInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

inline platform::OverlayLine& line1(platform::PictureBox& pic, int k)
{
    return pic.OverlayLineItem(QStringLiteral("Line1"), k);
}
inline platform::OverlayLabel& label2(platform::PictureBox& pic, int k)
{
    return pic.Label(QStringLiteral("Label2"), k);
}
inline platform::OverlayShape& shape1(platform::PictureBox& pic)
{
    return pic.Shape(QStringLiteral("Shape1"));
}

// The rubber polygon over points 0..count (the last one follows the
// pointer), dotted; count -1 (or 0) removes it.
void showRubberPolygon(platform::PictureBox& pic, const vb::Array<PlanPoint>& pts, int count);
// Moves only the last segment to the rubber vertex.
void moveRubberVertex(platform::PictureBox& pic, const vb::Array<PlanPoint>& pts, int count);

// A length of d sheet units on a part of the scale, in real units: "#0.0#"
// or "#0.0" millimetres on a part of scale exactly 1, "#0.00" metres
// otherwise.
QString realLength(double d, float partScale, bool lineFormat);

// Sizes a label to its caption (with a small margin), in sheet units.
void autoSizeLabel(platform::PictureBox& pic, platform::OverlayLabel& label);

// Width and height in sheet units of the text in the font at its size, as
// the page renderer measures it (widest line, all lines' heights).
void measureText(const QString& text, const platform::StdFont& font, double& width, double& height);

// Site sides of the current page: every line with group word 1 or 2 gets 1,
// then every side that only one triangle has gets 2.
void MarkSiteBoundary();

// Opens the text dialog on a text record; on OK the text and its font are
// changed after an undo snapshot and the page is drawn again.
void editTextInDialog(CADForm& form, int32_t record);

} // namespace sheettools
