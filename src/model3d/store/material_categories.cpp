/*
 * Maps category names to slots of the exterior texture table and resolves a name to the texture
 * file chosen for its slot. InitMaterialCategories fills the list through
 * RegisterMaterialCategory, and ResolveCategoryTexture searches it in order, so names have to be
 * registered before they can resolve.
 */
#include "model3d/store/material_categories.h"

vb::Array<QString> gTextureTable(31);
int16_t gTextureCount = 31;

vb::Array<QString> gMaterialCategory(0);
vb::Array<MaterialCategoryRec> gMaterialCategoryRec(0);
int16_t gMaterialCategoryCount = 0;

namespace {

// The exterior texture table has 31 slots; slot 30 has no category.
constexpr int16_t kSlotCount = 31;

} // namespace

namespace TDModule {

void InitMaterialCategories()
{
    // A name's position is its slot number, so reordering or inserting names would point
    // categories at other textures: 外壁１ is fourth and gets slot 3.
    static const char16_t* const kNames[] = {
        u"屋根", u"鼻隠し", u"軒裏", u"外壁１", u"地面", u"樹木", u"ポーチ", u"天窓", u"基礎", u"手摺",
        u"外壁２", u"ボーダー", u"ヤギリ", u"庇屋根", u"庇鼻隠し", u"出窓庇屋根", u"出窓鼻隠し", u"雨戸",
        u"雨戸側面", u"Ｓ雨戸", u"Ｓ雨戸側面", u"ベランダ", u"背景", u"階段", u"面格子", u"面格子側面",
        u"仮開口", u"建具外", u"建具内", u"建具ガラス",
    };
    gMaterialCategory.redim(0);
    gMaterialCategoryRec.redim(0);
    gMaterialCategoryCount = 0;
    int16_t slot = 0;
    for (const char16_t* name : kNames) {
        // Fresh variables for each name, since the call writes the category's values back into
        // both.
        int16_t kind = 1, s = slot++;
        RegisterMaterialCategory(QString::fromUtf16(name), kind, s);
    }
}

void RegisterMaterialCategory(const QString& name, int16_t& kind, int16_t& slot)
{
    int32_t at = -1;
    for (int32_t i = 0; i < gMaterialCategoryCount; ++i)
        if (gMaterialCategory[i] == name) {
            at = i;
            break;
        }
    if (gMaterialCategoryCount == 0) {
        gMaterialCategory.redim(10);
        gMaterialCategoryRec.redim(10);
    }
    if (at < 0) {
        // The bound is inclusive, so growth comes one entry early: with 10 categories and bound
        // 10, index 10 is still free, yet the arrays grow to 20.
        if (gMaterialCategoryCount >= gMaterialCategoryRec.ubound()) {
            gMaterialCategory.redimPreserve(gMaterialCategoryCount + 10);
            gMaterialCategoryRec.redimPreserve(gMaterialCategoryCount + 10);
        }
        at = gMaterialCategoryCount++;
        // Starting from -1 means a value the caller leaves at -1 stays recognisably unset.
        gMaterialCategoryRec[at] = MaterialCategoryRec{-1, -1};
    }
    gMaterialCategory[at] = name;
    MaterialCategoryRec& r = gMaterialCategoryRec[at];
    if (kind != -1)
        r.Kind = kind;
    if (slot != -1)
        r.Slot = slot;
    kind = r.Kind;
    slot = r.Slot;
}

QString ResolveCategoryTexture(const QString& category, const QString& defaultName)
{
    for (int32_t i = 0; i < gMaterialCategoryCount; ++i) {
        if (gMaterialCategory[i] != category)
            continue;
        // A slot outside the table (an appended category keeps -1) resolves
        // to the default, as an empty slot does.
        const int16_t slot = gMaterialCategoryRec[i].Slot;
        // The array also has an index 31, which the kSlotCount test keeps out; a negative slot is
        // left to find.
        const QString* texture = slot < kSlotCount ? gTextureTable.find(slot) : nullptr;
        return texture && !texture->isEmpty() ? *texture : defaultName;
    }
    return defaultName;
}

} // namespace TDModule
