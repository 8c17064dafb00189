#pragma once
// Room labels and fitting names written over the plan with a light halo,
// the label texts that carry their own font behind character 1, and text
// at any angle (dimension figures, fitting call names).
#include <cstdint>

#include <QString>
#include <QStringList>

// Callers pass a picture box (or a printer or image canvas): the complete
// types let a PictureBox& bind to the Canvas& parameters.
#include "plan/geometry/plan_types.h"
#include "platform/draw/fonts.h"
#include "platform/draw/picturebox.h"

namespace platform {
class Canvas;
struct StdFont;
}

namespace CommonVozurModule {

// The plan window's switch "show the fitting names" (its public
// gDispTateguKosyouFlag) as the fitting-name drawing reads it: the plan
// window registers the address of its flag; nullptr (the default) reads as off.
void SetTateguNameSwitch(const int16_t* flag);

// Room labels of a list. textColour 0: each label's own colour. layer -1:
// all layers. Returns false when a label's font suffix is malformed (the
// labels before it stay drawn; that label is drawn in the default font).
bool DrawObjectLabel(platform::Canvas& canvas, int16_t list, int32_t textColour, int32_t backColour,
                     int32_t baseSize, int16_t layer);
// Fitting names of a list with a halo in backColour (merge pen).
void DrawTateguNames(platform::Canvas& canvas, int16_t list, int32_t textColour, int32_t backColour,
                     int32_t baseSize, int16_t layer);
// Widens the box (plan units) by the fitting names DrawTateguNames would
// write for the list, measured with the canvas (its font size is restored).
void AddTateguNameExtents(platform::Canvas& canvas, int16_t list, int32_t baseSize, PlanPoint& mn, PlanPoint& mx);

// ---- label texts with a font suffix ---------------------------------------
QString FontToFieldText(const QString& visible, const platform::StdFont& font, int32_t colour);
QStringList SplitFieldCodes(const QString& text, int16_t& position);
QString GetPlainText(const QString& text);
float GetFontScale(const platform::Canvas& canvas, float points);
// False for a malformed suffix (fewer than seven fields, or a field that does
// not read): then the default font and colour 0 are applied.
bool ApplyTextFont(const platform::Canvas& canvas, const QString& text, QString& visible,
                   platform::StdFont& font, int32_t& colour);
bool SetFontFromText(platform::Canvas& canvas, const QString& text);
void LoadRoomFontSetting(const platform::Canvas& canvas, platform::StdFont& font, int32_t& colour);

} // namespace CommonVozurModule

namespace SunpouModule {
// The dimension text font: "ＭＳ ゴシック" of the given height, turned by
// escapement (tenths of a degree).
platform::LogFont DimensionFont(int32_t height, int32_t escapement);
// Text at any angle: top-left corner (before rotation) at (x, y) device
// pixels, transparent, the surface's text colour; the surface keeps its font.
void DrawRotatedText(platform::Canvas& canvas, int32_t size, int32_t x, int32_t y, const QString& text,
                     int32_t escapement, int16_t sizeFlag);
} // namespace SunpouModule
