#pragma once
// Outlines of several closed loops kept in one point list (the storey
// perimeter of a storey with separate buildings or a courtyard). Each loop of
// such a list ends by repeating its first point; a list holding one loop keeps
// it bare. The steps from one loop's start to the next and back to the first
// are no sides: with three loops or more they close a polygon of their own
// through the loops' first points, so a shoelace sum or a fill of the whole
// list is wrong. Areas go through LoopsArea2, sides through ForEachSide.
#include <cstdint>
#include <span>
#include <vector>

#include "plan/geometry/plan_types.h"

namespace OutlineLoops {

// The loops of a list, each without its closing repeat: a loop ends at the
// first later point equal to its own first point. A list that does not end
// so is one bare loop, closed implicitly, whatever points it repeats.
std::vector<std::span<const PlanPoint>> Split(std::span<const PlanPoint> pts);

// True for a list of two or more closed loops.
bool HasSeveral(std::span<const PlanPoint> pts);

// For each point i of the list: true when the step from it to the next
// point (the last to the first) runs between two loops, no side of either
// (all false for a list of one loop).
std::vector<bool> StepsBetweenLoops(std::span<const PlanPoint> pts);

// Joins loops into one list as above (a lone loop stays bare).
std::vector<PlanPoint> Join(const std::vector<std::vector<PlanPoint>>& loops);

// Twice the signed area of one closed loop (positive in the plan's standard
// orientation, y down: clockwise on the screen).
double Area2(std::span<const PlanPoint> loop);

// Twice the signed area of every loop of a list, summed (a bare list is one
// loop): separate buildings add up and a courtyard, running the other way,
// is taken off. Its magnitude over 2 is the area the outline encloses.
double LoopsArea2(std::span<const PlanPoint> pts);

// The loops grouped by building: a building is a loop running as the
// largest one does (by area), a courtyard one running the other way; each
// courtyard goes with the smallest building round it, and one inside no
// building is dropped. Each group is its building's loop, then its
// courtyards', in the order given.
std::vector<std::vector<std::vector<PlanPoint>>> Buildings(const std::vector<std::vector<PlanPoint>>& loops);

// Calls fn(a, b) for every side of every loop (no step between loops).
template <typename Fn>
void ForEachSide(std::span<const PlanPoint> pts, Fn fn)
{
    for (const auto& loop : Split(pts)) {
        const std::size_t n = loop.size();
        if (n < 2)
            continue;
        for (std::size_t i = 0; i < n; ++i)
            fn(loop[i], loop[(i + 1) % n]);
    }
}

} // namespace OutlineLoops
