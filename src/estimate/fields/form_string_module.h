#pragma once
// Field codes of sheet texts.
#include <cstdint>

#include <QString>
#include <QStringList>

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
// The corner of the polyline previous -> vertex -> next moved sideways by s.
inline void AngleAtVertex(PlanPoint previous, PlanPoint vertex, PlanPoint next, double s, PlanPoint& out)
{
    OffsetVertexPoint(previous, vertex, next, s, out);
}
// The fields of text between its commas; an empty last field does not count
// (so "a," is one field and "" none).
QStringList SplitFields(const QString& text);
// The compass name of the side seen at that view angle, corrected by the
// drawing's north angle ("南", "東", "北", "西" for exact quarters, else
// nothing), followed by suffix.
QString GetDirectionName(int16_t angle, const QString& suffix);
} // namespace FormStringModule
