#pragma once
// The stairs of every storey in the 3D model.
namespace KaidanModule {
void MakeKaidan3D();
} // namespace KaidanModule
