#pragma once
// Sheet-document services the plan labels call: the block text writer
// (built here from the sheet subsystem's description).
#include <cstdint>

#include <QString>

#include "plan/geometry/placement.h"
#include "plan/model/plan_types.h"
#include "platform/vb/array.h"

namespace platform {
class Canvas;
}

namespace CADModule {
// Writes the lines (CR LF separated) into the rectangle p1-p2 in the canvas's
// font and colour: horizontal by the code's low two bits (0 left, 1 right,
// 2 centred), vertical by (code / 8 rounded) And 3 (0 centred, 1 top,
// 2 bottom). out receives the position after the last line.
void DrawTextAt(platform::Canvas& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                double& outX, double& outY);

// ---- sheet parts drawn as plan symbols --------------------------------------
// Pending: the sheet document owns its parts and element tables. Until it is
// built there are no parts: a part has no entries and no extent, and
// selecting a part keeps none current.

// Entry types of a part.
constexpr int16_t kCadEntryLine = 1;
constexpr int16_t kCadEntryPolyline = 5;
constexpr int16_t kCadEntryImage = 8;

int16_t SelectPart(int16_t part);              // returns the part current before
int16_t GetPartElementCount(int16_t part);
// Fills type, record index and flags of entry `entry` of the part (-1: the
// current part); returns the entry's group word. Type 0 when there is none.
int16_t GetElementEntry(int16_t entry, int16_t& type, int32_t& record, int16_t& flags, int16_t part);
void GetPartExtent(int16_t part, PlanPoint& mn, PlanPoint& mx);
// Paints a polyline element through the matrix (part units to pixels).
void FillPathPolygon(platform::Canvas& canvas, int32_t record, const Matrix3& m, float widthFactor,
                     int16_t thin, int32_t colour, int16_t printing);
void LoadImageElementBitmap(int32_t record);

struct CadLineRec {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;   // part units
    int16_t Width = 0;                       // points
    int16_t Style = 0;
    int32_t Color = 0;
};
struct CadImageRec {
    int32_t Width = 0, Height = 0;           // part units
    int32_t PixelWidth = 0, PixelHeight = 0;
    vb::Array<uint32_t> Pixels;              // rows from the top, blue in the low byte
};
extern vb::Array<CadLineRec> gCadLine;
extern vb::Array<CadImageRec> gCadImage;

// Sheet document globals and parts the drawing reset releases. Not built
// yet: there are no sheet parts to release.
void ResetSheetDocumentGlobals();
void ReleasePart(int16_t partIndex);
} // namespace CADModule

extern int16_t gSheetViewFlag;
