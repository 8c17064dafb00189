#pragma once
// Dormers, chimneys and roof windows in the 3D model, one node each.
#include <cstdint>

namespace YaneModule {
void MakeDouma3D(int16_t node);
void MakeEntotu3D(int16_t node);
void MakeRoofWindow3D(int16_t node);
} // namespace YaneModule
