#pragma once
// Helpers shared by the roof sources.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "plan/model/object_store.h"
#include "plan/geometry/plan_types.h"
#include "platform/vb/error.h"

namespace YaneModule::detail {

// Nearest integer, halves to even; out of range or not a number raises
// overflow (6), which the generator catches.
inline int32_t roundChecked(double v)
{
    const double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        throw vb::RuntimeError(6);
    return int32_t(r);
}

inline std::span<const PlanPoint> span(const PointArray& a, int16_t n)
{
    const std::size_t m = std::min<std::size_t>(std::size_t(std::max<int16_t>(n, 0)), a.size());
    return std::span<const PlanPoint>(a.data(), m);
}

inline PointArray toArray(const std::vector<PlanPoint>& v)
{
    PointArray a;
    a.redim(std::max<int32_t>(int32_t(v.size()) - 1, 0));
    for (std::size_t i = 0; i < v.size(); ++i)
        a[int32_t(i)] = v[i];
    return a;
}

// A new element node at the head of the list, or -1 when the store is full.
int16_t addElement(int16_t list, int16_t kind, int16_t code, int16_t gray, const std::vector<PlanPoint>& pts);
// Deletes the nodes (taking selected ones off their chain first).
void deleteNodes(const std::vector<int16_t>& nodes);
double area2(const std::vector<PlanPoint>& p);
// Height above the storey level of a plane node at p; false without plane.
bool planeHeight(int16_t node, PlanPoint p, double& h);

} // namespace YaneModule::detail
