#pragma once
// The group word of a sheet rectangle that frames a view of the house: the
// view kind, the scale code and the view's own display switches. Shared by
// the page renderer's view drawing and the sheet editor that places views.
#include <cstdint>

namespace CADModule {

constexpr int16_t kViewKindMask = 0x101F;
constexpr int16_t kViewScaleMask = 0x1E0;
// Elevations: a section. Plan views: the view carries its own switches.
constexpr int16_t kViewOwnSwitches = 0x200;
constexpr int16_t kViewExterior = 0x400;
constexpr int16_t kViewDimensions = 0x800;
constexpr int16_t kViewFigure = 0x1000;
constexpr int16_t kViewGridLines = 0x2000;
constexpr int16_t kViewColumns = 0x4000;
// Plan views: plan layer 1 in place of layer 0.
constexpr int16_t kViewSkipFloor = int16_t(0x8000);

// code And &H101F.
int16_t ViewKind(int16_t code);
// Bits 5-8, 0 to 15.
int16_t ViewScaleCode(int16_t code);
// The scale field read as a signed nibble: 8-15 give -8..-1 (15 is 1:50).
int16_t SignedScaleCode(int16_t code);
// The scale value (ten times the denominator) of a scale field: 15, 0, 1, 2, 3
// give 500, 1000, 1500, 2000, 2500; any other field is no scale (false).
bool ScaleTenths(int16_t field, int32_t& tenths);
// The scale factor of a signed code: -1..3 give 1/50..1/250; others 0, unknown.
float ScaleFactorOfCode(int16_t signedCode, bool& known);
// The scale field of a page scale (1/50 .. 1/250); other scales and 0 give 0.
int16_t PageScaleCode(float curScale);
// code with its scale field replaced by n (taken modulo 16).
int16_t WithScaleCode(int16_t code, int16_t n);

} // namespace CADModule
