#pragma once
// Duplicates carried through a placement matrix and made consistent again:
// point order, room labels, fitting symbol and label, roof eave line, stairs
// hand and the reference corner of fixtures.
#include <cstdint>

#include "plan/geometry/placement.h"

namespace CommonVozurModule {
// Duplicates an element, or a whole group through its head, into targetList
// (-1: each source's own list) and refits every copy. -1 for a group member
// other than the head, or when a copy could not be made (the copies of
// that group made so far are deleted again).
int16_t PasteObject(int16_t source, const Matrix3& m, int16_t targetList);
// Carries the element's points through the matrix and refits it in place.
void FitObjectAfterPaste(int16_t node, const Matrix3& m);
// The horizontal texture scale of the fitting's face marks negated.
void MirrorFittingFaceMarks(int16_t node);
// Shoelace value of the outline before a reversal to clockwise order; two
// points are exchanged and give 0.
double GetObjectArea(int16_t node);
} // namespace CommonVozurModule
