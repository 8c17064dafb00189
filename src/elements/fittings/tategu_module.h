#pragma once
// Fitting values (kind, variant, material, option bits, type id, the two name
// lines) and the plan symbol drawer of every fitting kind.
//
// TateguRec keeps the names it has in the record store; in this module they
// mean: TypeCode = Kind, PanelCount = Maisu (variant), MetalFlag = Kinzoku
// (1 metal, 0 wood), Options = Flag (option bits), TopHeight = Uwaba (mount
// height), NameText = CallName, Text2 / Value4 = ListMark / ListNo,
// NameDisplay = CallNameFlag. Name holds line 1 (picture, texture or 3D model
// file), a line feed, line 2 (the 2D pattern name).
#include <array>
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/draw/dc.h"

struct TateguRec;
namespace platform {
class Canvas;
}

extern int16_t gTateguModifyOption;   // [Tategu] WModify, set at start-up

namespace TateguModule {

// Fitting kinds (the palette's button index).
enum TateguKind : int16_t {
    Hikichigai = 0,
    HikichigaiSyouji = 1,
    Demado = 2,
    CornerDemado = 3,
    GenkanHikido = 4,
    GenkanDoor = 5,
    KatabirakiDoor = 6,
    RyouBirakiDoor = 7,
    HikichigaiDo = 8,
    OriDo = 9,
    Shutter = 10,
    Kaikou = 11,
    FixMado = 12,
    HirakiMado = 13,
    AgesageMado = 14,
    JalousieMado = 15,
};

// Option bits of Flag.
constexpr int16_t kFlagAmido = 0x1;     // screen
constexpr int16_t kFlagAmado = 0x2;     // storm shutter
constexpr int16_t kFlagHisashi = 0x4;   // eave
constexpr int16_t kFlagKenzai = 0x8;    // frame is building material
constexpr int16_t kFlagAmadoType = 0x10; // with 0x2: rolling shutter
constexpr int16_t kFlagKousi = 0x20;    // window grille

// 256 * floor((maisu - 1) / 4) + ((maisu - 1) rem 4) + 8 * kind + 4 * wood + 1,
// wood being 1 when woodFlag is non-zero. A result beyond 16 bits (only from
// values no fitting has) gives 0, which no table row carries.
int16_t MakeTateguTypeCode(int16_t kind, int16_t woodFlag, int16_t maisu);

QString GetTateguNameLine1(const QString& name);
QString GetTateguNameLine2(const QString& name);
QString JoinTateguName(const QString& line1, const QString& line2);

// Top heights of a fitting's opening from its Height and, for a sloped
// ".tdp" model (tags FD1..FD4), its slope. Heights stay as given for an
// index that is no fitting.
void GetTateguOpeningTopHeights(int16_t node, int32_t& topHeight1, int32_t& topHeight2);

// The plan symbol of one fitting on a picture box, an image or the printer.
// Points in plan millimetres; width 0 means the distance of the points.
void DrawTateguSymbol(platform::Canvas& target, int16_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t& dirCode, int16_t maisu, int32_t& color, int16_t flag, int32_t width,
                      int16_t& recIndex);

// The fitting being input, drawn from the user pattern patternName (a
// sheet part "建具:" + name from "2D/建具/" + name + ".qsp" of the data
// folder) stretched along the wall; the standard symbol when the name is
// empty or the pattern has no usable red base line. A name that would leave
// the pattern folder, or a pattern that cannot be read, draws nothing.
void DrawTateguWithPattern(platform::Canvas& target, int16_t kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int16_t& dirCode, int16_t maisu, int32_t& color, int16_t flag, int32_t width,
                           int16_t& recIndex, const QString& patternName);
// The pattern file of a name, or empty when the name would leave its folder.
QString TateguPatternPath(const QString& patternName);

// Widens the box (plan millimetres) by what a fitting's plan symbol may
// cover: along its wall from the first point over the symbol's length (a
// storm-shutter box one leaf further, a corner bay past the corner), across
// it from the wall's far face to a swinging leaf's full length or a bay's
// depth on the side its direction code opens to. Nothing for a node that is
// no fitting with two points.
void AddTateguSymbolExtent(int16_t node, PlanPoint& mn, PlanPoint& mx);

// ---- the symbol frame the kinds share (device pixels) ----
// Origin at (x1, y1), direction towards (x2, y2); false when the points
// coincide (nothing more is stored then).
bool SetSymbolFrame(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
// Local (u, v) points to device points, in place, with the frame's mirror.
void TransformSymbolPoints(platform::GdiPoint* pts, int16_t count);
void DrawDcLine(platform::Dc& hdc, const platform::GdiPoint& p, const platform::GdiPoint& q);
// Fills the polygon; stroke 0 outlines it edge by edge instead of as a path.
void FillSymbolPolygon(platform::Dc& hdc, platform::GdiPoint* pts, int16_t count, int16_t stroke,
                       platform::COLORREF fillColor);
// A leaf hinged at u0 (Left) or u1 (Right), opened by angle, with its arc.
void DrawSwingLeft(platform::Dc& hdc, int32_t u0, int32_t u1, int32_t v, float angle, platform::COLORREF color);
void DrawSwingRight(platform::Dc& hdc, int32_t u0, int32_t u1, int32_t v, float angle, platform::COLORREF color);
// pts(0..3) = the box from u0 to SymLen - endInset across +-halfV, transformed.
void MakeSymbolBox(platform::GdiPoint* pts, int32_t u0, int32_t endInset, int32_t halfV);
void DrawSymbolLine(platform::Dc& hdc, int32_t ua, int32_t va, int32_t ub, int32_t vb);

// Each edge of the node's outline as a filled band one wall thick, reaching
// half a wall past the edge's ends so that neighbouring bands meet.
void DrawOutlineWallBands(platform::Canvas& target, int16_t node, int32_t color);

// ---- call names ----
// The canvas on which call names are measured (the plan window's canvas);
// null measures on a private image at the plan view's scale.
void SetCallNameCanvas(platform::Canvas* canvas);
// Refreshes the fitting's call name from its estimate sheet and, when it is
// shown (on the outer perimeter, or everywhere when perimeterOnly is 0),
// places its label one text height off the wall beside the fitting.
void FindTateguRooms(int16_t node, int16_t perimeterOnly);
void FindTateguRooms(int16_t node, int16_t perimeterOnly, platform::Canvas& measure);

// The call-name mark: the call name along the fitting's wall, centred on
// its label position, reading rightwards or upwards.
struct CallNameMarkFrame {
    PlanPoint origin;
    int32_t textWidth = 0, textHeight = 0;
    double ux = 0, uy = 0;
    QString text;
    int32_t angle = 0;   // tenths of a degree, counter-clockwise on the screen
};
int32_t GetTateguCallNameFontSize(platform::Canvas& target);
void GetTateguCallNameMarkFrame(platform::Canvas& target, int16_t node, PlanPoint& origin, int32_t& textWidth,
                                int32_t& textHeight, double& ux, double& uy, QString& text, int32_t& angle);
void DrawTateguCallNameMark(platform::Canvas& target, int16_t node);
// Corners origin, + width, + width + height, + height (plan mm); four
// copies of the label position for a node that is no fitting.
std::array<PlanPoint, 4> GetTateguCallNameMarkRect(platform::Canvas& target, int16_t node);

// Length of the last symbol frame in pixels (what the kinds call SymLen).
float SymbolLength();

} // namespace TateguModule

namespace CommonVozurModule {
// The record's type id: MakeTateguTypeCode of its kind, material (wood when
// MetalFlag is 0) and variant.
int16_t GetTateguInfo(const TateguRec& rec);
} // namespace CommonVozurModule
