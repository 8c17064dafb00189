#pragma once
// Face marks of the 3D model that belong to plan elements.
#include <cstdint>

#include "platform/vb/array.h"

// The plan element a face was built for. Not built yet: the face-mark table
// that the builders fill ("Building the 3D model").
struct FaceMarkRec {
    int16_t Owner = -1;   // plan node the face came from, -1 none
    int16_t Type = 0;     // builder's face category
};
extern vb::Array<FaceMarkRec> gFaceMarks;

namespace TDMarkModule {
void DeleteElementMarks(int16_t node);   // not built yet: there are no face marks to release
void ClearMarks();                       // not built yet
} // namespace TDMarkModule
