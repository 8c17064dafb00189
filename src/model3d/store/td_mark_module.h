#pragma once
// Face marks of the 3D model that belong to plan elements.
#include <cstdint>

namespace TDMarkModule {
void DeleteElementMarks(int16_t node);   // not built yet: there are no face marks to release
void ClearMarks();                       // not built yet
} // namespace TDMarkModule
