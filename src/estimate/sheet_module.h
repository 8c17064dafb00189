#pragma once
// Estimate-database look-ups of the plan side: call names, default sheets and
// master sheet names; the drawing's own sheet rows are in plan/model/sheet_rows.h.
#include <cstdint>

#include <QString>

#include "plan/geometry/plan_types.h"
#include "plan/model/sheet_rows.h"

namespace SheetModule {
// The call name (呼称) of the 建具マスタ row of the sheet id; empty when there
// is no such row or its value is null. Errors as for the deletes.
QString GetTateguName(int16_t sheetId);
// The default estimate sheet of a fixture kind from "備品リスト" ("デフォルト"):
// -1 when the row leaves it empty, 0 when no row lists the kind. Kinds of 200
// and more are found by their name, 100 to 103 by their own ID, others by the
// kind plus 1. Throws vb::RuntimeError when the database cannot be read.
void GetBihinDefaultSheet(int16_t code, int16_t& sheet);
// The default estimate sheet of an item of "その他リスト" (1 handrail, 2 low
// wall, 5 hanging wall, 6 porch column, ...): -1 when the item, its default or
// the table is missing, or the database cannot be read.
int16_t GetOtherDefaultSheet(int16_t item);
// The "シート名" of the first row of a master table ("部屋マスタ", "備品マスタ",
// "その他マスタ") with the sheet id; empty for id -1 (the database is not
// opened then), for no row and for a Null name. Errors as for the deletes.
QString GetMasterSheetName(const QString& table, int16_t sheetId);
} // namespace SheetModule

namespace TextModule {
// The point of the list nearest to p (rounded distance); every entry is
// compared and the first of equally near ones wins. p itself for an empty
// list.
PlanPoint NearestPoint(PlanPoint p, const PointArray& points);
} // namespace TextModule
