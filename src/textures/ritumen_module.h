#pragma once
// Elevation images: the black-and-white patterns the elevation drawing shows
// in place of each material's texture, chosen per material through the
// "mimage" key of its attribute file.
#include <cstdint>

#include <QString>

#include "model3d/store/texture_maps.h"
#include "platform/vb/array.h"

extern int16_t gMonoTextureMode;                 // truth value: elevation images shown
extern vb::Array<TextureMapRec> gMonoTextures;   // the patterns, entry 0 the plain one
extern int16_t gMonoTextureCount;                // entries of gMonoTextures in use
extern vb::Array<int16_t> gMonoTextureIndex;     // per texture map: its pattern, -1 none

namespace RitumenModule {

// The library of patterns: data folder + "/立面/テクスチャ".
QString MonoTextureFolder();
// The attribute file (".atd") of a picture path: everything after the last
// "." of the file name becomes "atd"; without one the last three characters.
QString AttributeFileOf(const QString& picture);

// Sets gMonoTextureMode; when on, rebuilds the patterns and the per-map index
// from the attribute files of the model's texture maps.
void LoadMonoTextures(int16_t on);
// The entry of pattern `image` (relative to the library), loaded when no
// entry has its name up to the last three characters; it is recorded for
// `map`. 0 when the picture cannot be loaded.
int16_t AddMonoTexture(const QString& image, int16_t map);

// The fit mode (0..3) of a face mark's elevation image; false when the mark
// names no face mark.
bool GetMarkFitMode(int32_t mark, int16_t& mode);

} // namespace RitumenModule
