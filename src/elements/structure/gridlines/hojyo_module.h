#pragma once
// Auxiliary lines and numbered grid lines of the plan. They are not store
// elements: one table of their own, with a free list and a selection chain,
// saved as one section of the drawing file.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "platform/vb/array.h"

namespace platform {
class BinaryReader;
class BinaryWriter;
class Canvas;
} // namespace platform

struct HojyoLine {
    int16_t Flags = 0;    // 1 in use, +2 selected
    int32_t X1 = 0, Y1 = 0;
    int32_t X2 = 0, Y2 = 0;
    QString Label;        // "1", "2", ... vertical; "A", "B", ... horizontal grid lines
    int16_t Kind = 0;     // 1 auxiliary, 2 grid; next free record once freed
    int16_t SelNext = -1; // next selected line, -1 ends the chain
    int16_t Storey = 0;   // 1-3; 0 every storey; -1 freed
    bool operator==(const HojyoLine&) const = default;
};

extern vb::Array<HojyoLine> gHojyoLines;   // 0..gHojyoMax
extern int16_t gHojyoCount;                // slots ever handed out
extern int16_t gHojyoMax;                  // capacity
extern int16_t gHojyoFree;                 // free-list head, -1 none
extern int16_t gHojyoSelHead;              // selection chain head, -1 none

namespace HojyoModule {

constexpr int16_t kFlagInUse = 1;
constexpr int16_t kFlagSelected = 2;
constexpr int16_t kAuxLine = 1;
constexpr int16_t kGridLine = 2;

// ---- table -------------------------------------------------------------------
void ResetHojyoLines();
// -1 when the table cannot grow (more than 32,760 lines).
int16_t AllocHojyoLine();
// Index of the new line, -1 when refused (table full); nothing changes then.
int16_t AddHojyoLine(PlanPoint start, PlanPoint end, int16_t storey, int16_t kind);
// Frees a line in use and renumbers; a freed or unknown index is ignored.
void DeleteHojyoLine(int16_t index);
void RenumberHojyoGridLines(int16_t storey, bool vertical);
void SortHojyoLinesLeftToRight(vb::Array<int16_t>& list, int16_t n);
void SortHojyoLinesBottomToTop(vb::Array<int16_t>& list, int16_t n);
void ToggleHojyoGridLines(int16_t storey);
// Whether line i is in use and belongs to the storey (or to every storey).
bool HojyoLineMatches(int16_t i, int16_t storey);

// ---- drawing file ------------------------------------------------------------
void SaveHojyoLines(platform::BinaryWriter& out);
// Throws vb::RuntimeError on a payload that does not fit what is left.
void LoadHojyoLines(platform::BinaryReader& in);

// ---- selection and editing ---------------------------------------------------
void ClearHojyoSelection();
void SelectHojyoLine(int16_t index);
void SelectHojyoLinesInRect(PlanPoint a, PlanPoint b, int16_t storey);
bool IsHojyoLineSelected(int16_t index);
bool HasHojyoSelection();
int16_t GetSelectedHojyoKind();
void DeleteSelectedHojyoLines();
bool OffsetSelectedHojyoLine(int16_t storey, float x, float y, float d, PlanPoint& start, PlanPoint& end);
void TransformHojyoLine(int16_t index, const double m[3][3]);
void TransformSelectedHojyoLines(const double m[3][3]);
void GetHojyoExtents(int16_t storey, PlanPoint& mn, PlanPoint& mx);
void AddHojyoLinesFromElements(int16_t storey);

// ---- picking and snapping ----------------------------------------------------
int16_t HitTestHojyoLine(PlanPoint p, int16_t storey);
bool SnapToHojyoLines(PlanPoint p, int16_t storey, int16_t r, PlanPoint& s, bool lines);

// ---- drawing -----------------------------------------------------------------
void DrawHojyoLines(platform::Canvas& canvas, int16_t storey, float textSize);
void DrawSelectedHojyoLines(platform::Canvas& canvas, int16_t storey);

} // namespace HojyoModule
