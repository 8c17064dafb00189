#pragma once
// Mip levels of the texture maps: halved copies of each base map, kept in
// the map table after the base maps and linked with their base map in a
// ring (nextSmaller from the base map: half size first, down to a side of 1).
#include <cstdint>

namespace TDMarkModule {

// Appends the levels of one base map at gTDMipNext. False when the mode was
// switched off while window events ran.
bool MakeTextureMipmap(int16_t map, int16_t unused = 0);
// Levels for every base map, afresh; stops at the first False.
void MakeAllMipmaps(int16_t unused = 0);
// Every base map back to a ring of its own, level pixels freed, mode off.
void FreeTextureMipmaps();
// On builds all levels (ignored while a build runs), off frees them.
void SetMipmapMode(int16_t on);
bool IsMipmapOn();

} // namespace TDMarkModule
