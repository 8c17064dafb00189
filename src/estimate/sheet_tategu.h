#pragma once
// Look-ups of the fitting tables of the estimate database (建具リスト and
// 建具マスタ) for the fitting palette. The master rows are filtered by the
// fitting series key gGaiyouFlag ("TateguKey"): 0 takes the rows of key 0,
// another value the rows of key 0 and of that key, -1 every row. Each call
// throws vb::RuntimeError when the database at gMasterDBPath cannot be
// opened or read.
#include <cstdint>

#include <QString>

namespace platform {
class ComboBox;
}

namespace SheetModule {
// The first 建具リスト row of the type id: its 高, 幅 and 画像 as texts (empty
// for a null field). False and three empty texts when there is none.
bool GetTateguListSize(int16_t typeId, QString& height, QString& width, QString& picture);
// The distinct master widths of the type id, ascending; item data = width.
void FillTateguWidthCombo(int16_t typeId, platform::ComboBox& combo);
// The distinct master heights of the type id and width in display order; a
// text shorter than 4 characters gets one leading space; item data = height.
void FillTateguHeightCombo(int16_t typeId, int16_t width, platform::ComboBox& combo);
// The first 建具マスタ row (by DispCode) of the type id, width and height:
// its シートID, -1 for none.
int16_t FindTateguSheet(int16_t typeId, int16_t width, int16_t height);
// The sheet's 建具幅 and 建具高 into width and height and its シート名 (empty
// when Null); an empty text and width and height unchanged for sheet -1 or
// a sheet the master does not hold.
QString GetTateguSheetName(int16_t sheetId, int16_t& width, int16_t& height);
// The sheet's Texture; empty for none, and at once for the ids 0 and -1.
QString GetTateguTexture(int16_t sheetId);
// The Texture of a fitting record's sheet id, any id looked up; empty for
// none.
QString GetTateguTextureOf(int16_t sheetId);
} // namespace SheetModule
