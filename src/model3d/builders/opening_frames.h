#pragma once
// The reveal of an opening without a fitting model: jambs, sill and head
// through the wall's thickness (mark 38), and a bare opening's trim round
// its jambs.
#include <cstdint>

#include "model3d/store/model_tables.h"
#include "platform/vb/array.h"

namespace NaikanModule {

// corners[0] gives the opening's bottom level, corners[2] its top; the four
// further arguments are not read. endFlags receives the fitting's end flags
// (2: a jamb at its first point, 1: at its second); nothing is built, and
// endFlags is left, when fittings are shown without their models.
void MakeOpeningFrame3D(int16_t node, const vb::Array<TDVertex>& corners, int32_t, int32_t, int32_t, int32_t,
                        int16_t& endFlags);

} // namespace NaikanModule
