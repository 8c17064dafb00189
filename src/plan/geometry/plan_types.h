#pragma once
// Small value types shared by the plan store and the plan geometry.
#include <cstdint>

#include "platform/vb/array.h"

// A plan point: millimetres, y grows downwards on the screen.
struct PlanPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const PlanPoint&) const = default;
};

// A 3D point of three 32-bit values. Roof faces and site planes keep them in
// the order x, height, y (the plan y last).
struct PlanPoint3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    bool operator==(const PlanPoint3&) const = default;
};

// A plane a*x + b*h + c*y + d = 0 (or a*X + b*Y + c*Z + d = 0).
struct PlanPlane {
    double a = 0, b = 0, c = 0, d = 0;
    bool operator==(const PlanPlane&) const = default;
};

using PointArray = vb::Array<PlanPoint>;

// Truth values as the stored data and the old callers know them.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;
inline int16_t truth(bool b) { return b ? kTrue : kFalse; }
