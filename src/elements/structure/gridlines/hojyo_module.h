#pragma once
// Auxiliary lines and numbered grid lines of the plan. They are not store
// elements: one table of their own, with a free list and a selection chain,
// saved as one section of the drawing file.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "plan/model/hojyo_lines.h"
#include "platform/vb/array.h"

namespace platform {
class Canvas;
}

namespace HojyoModule {

// ---- table -------------------------------------------------------------------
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
