#pragma once
// Field codes of sheet texts.
#include <QString>

#include "plan/geometry/plan_types.h"

namespace FormStringModule {
// Keeps the text that the field code "??r" inserts (the length of the last
// dimension line drawn) and returns it.
QString SetFieldCodeValue(const QString& text);
// The text last kept for "??r".
QString GetFieldCodeValue();
// The vertex v of the edges a-v and v-b moved so that both edges are offset
// by s (positive: to the left of a->v->b on the plan); rounded.
void OffsetVertexPoint(PlanPoint a, PlanPoint v, PlanPoint b, double s, PlanPoint& out);
} // namespace FormStringModule
