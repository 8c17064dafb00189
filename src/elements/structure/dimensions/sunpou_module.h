#pragma once
// Dimension elements: their record table, the drawing of one dimension line,
// of a plan dimension element and of a sheet dimension element, and the
// rotated texts all dimension drawing shares.
#include <cstdint>
#include <vector>

#include <QString>

#include "plan/model/kind_records.h"
#include "plan/geometry/plan_types.h"

namespace platform {
class Canvas;
}

namespace SunpouModule {

// Where a dimension line puts its parts, in the surface's units.
struct SunpouLayout {
    bool drawn = false;
    QString text;
    int32_t fontSize = 0;        // points
    PlanPoint textPos;           // top-left corner before rotation
    int32_t escapement = 0;      // tenths of a degree
    int32_t textWidth = 0;       // of the text, unsigned
    int32_t textHeight = 0;
    PlanPoint A, C, D1, D2;      // extension lines A-D1, C-D2; dimension line D1-D2
};
SunpouLayout LayoutSunpouLine(platform::Canvas& canvas, PlanPoint p1, PlanPoint p2, PlanPoint p3, const QString& text,
                              int16_t sizeMode, int16_t textRow);

// DrawRotatedText, the text at any angle the dimensions write, is in
// plan/draw/labels.h.
void DrawSunpouLine(platform::Canvas& canvas, PlanPoint p1, PlanPoint p2, PlanPoint p3, const QString& text,
                    int16_t sizeMode, int16_t textRow);
void DrawSunpouElement(platform::Canvas& canvas, int16_t node);
// The dimension element of a sheet (record of CADModule::gCadDim): its
// levels of chained segments at its angle, the numbers in "###,###,###" with
// dots, in red when highlighted. Segment positions are millimetres, turned
// into paper by `scale` (the drawn part's); pens and numbers keep their paper
// size at the view factor kx. A free or empty record draws nothing.
void DrawCadSunpou(platform::Canvas& canvas, int32_t record, float kx, int16_t highlight, float scale);

} // namespace SunpouModule
