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
} // namespace SheetModule
