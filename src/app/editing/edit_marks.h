#pragma once
// app/editing holds the plan window's selection and direct editing: handle marks, drags, copy, rotation, fitting edits.
//
// The handle marks of the selected elements: one record per mark control.
// What the user sees is an XOR square on the canvas image; the record keeps
// where the mark lies (plan millimetres) and what pressing it edits.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"

struct HandleMark {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = false;
    bool Enabled = false;
    QString Tag;              // letter, node "00000", handle "00000"
    PlanPoint Centre;
    int32_t Colour = 0;       // colour of its square
    // True when the plan point lies on the mark (right and bottom edges out).
    bool contains(double x, double y) const
    {
        return x >= Left && x < Left + Width && y >= Top && y < Top + Height;
    }
};
