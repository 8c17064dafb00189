#pragma once
// Material categories: names of the slots of the exterior texture table, so
// a texture can be named "@外壁１:file.bmp" and take whatever picture the user
// chose for the outer walls. Also the exterior texture table itself, which
// the drawing holds and the categories resolve against.
#include <cstdint>

#include <QString>

#include "platform/vb/array.h"

// Exterior texture file names by material slot (0..31 after a load); an
// empty entry: no texture chosen for that slot.
extern vb::Array<QString> gTextureTable;
extern int16_t gTextureCount;              // 31 after a load

struct MaterialCategoryRec {
    int16_t Kind = 0;   // 1: a slot of gTextureTable
    int16_t Slot = 0;
};

extern vb::Array<QString> gMaterialCategory;
extern vb::Array<MaterialCategoryRec> gMaterialCategoryRec;
extern int16_t gMaterialCategoryCount;

namespace TDModule {

// Empties the categories and registers the 30 of the exterior texture table.
void InitMaterialCategories();
// Finds or appends name; kind and slot other than -1 are stored; on return
// they hold the category's values.
void RegisterMaterialCategory(const QString& name, int16_t& kind, int16_t& slot);
// The texture of the category's slot, or defaultName when the category is
// unknown or its slot is empty.
QString ResolveCategoryTexture(const QString& category, const QString& defaultName);

} // namespace TDModule
