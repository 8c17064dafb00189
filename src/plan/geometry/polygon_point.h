#pragma once
// The plan point the polygon engine works on: the data model's PlanPoint
// (32-bit millimetres, y down).
#include "plan/geometry/plan_types.h"
