#pragma once
// Sheet-document services the plan labels call: the block text writer
// (built here from the sheet subsystem's description).
#include <cstdint>

#include <QString>

#include "plan/model/plan_types.h"

namespace platform {
class PictureBox;
}

namespace CADModule {
// Writes the lines (CR LF separated) into the rectangle p1-p2 in the canvas's
// font and colour: horizontal by the code's low two bits (0 left, 1 right,
// 2 centred), vertical by (code / 8 rounded) And 3 (0 centred, 1 top,
// 2 bottom). out receives the position after the last line.
void DrawTextAt(platform::PictureBox& canvas, const QString& text, PlanPoint p1, PlanPoint p2, int16_t align,
                double& outX, double& outY);
} // namespace CADModule
