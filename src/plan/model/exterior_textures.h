#pragma once
// The exterior texture table of the drawing and the texture sets it is
// loaded from ("テクスチャ設定/外観/<name>.dat", chosen in "外観.ini").
#include <cstdint>

#include <QString>

#include "model3d/store/material_categories.h"   // gTextureTable, gTextureCount
#include "platform/vb/array.h"

extern QString gTextureSetName;            // "" for the default set

namespace CommonETCModule {
void LoadExteriorTextureSet(const QString& name);
void LoadDefaultExteriorTextures();
} // namespace CommonETCModule
