#pragma once
// The estimate database the program keeps open, and the drawing's
// estimate-sheet rows ("物件シート") that go with its elements.
#include <cstdint>
#include <utility>
#include <vector>

#include "plan/model/kind_records.h"
#include "platform/sys/database.h"
#include "platform/vb/array.h"

// The estimate database at gMasterDBPath, opened once at start-up. Closed when
// the file could not be opened: every row operation then throws.
extern platform::Database& gSheetDB;

namespace SheetModule {
// Restores a missing working file from its twin (the path with "ebf" for its
// last three characters); tells the user when the twin is missing too.
// False only when the restore itself failed.
bool DatabaseFileCheck();
// Checks the file and opens gSheetDB on it; a failure is shown to the user
// and leaves gSheetDB closed. A "物件シート" without its "積算ID" column is
// rebuilt with it, rows in their order.
void OpenSheetDatabase();
void CloseSheetDatabase();

// gBukkenSheet from every row of the table (Null as 0 or ""). Throws
// vb::RuntimeError when the database is closed or cannot be read, or the
// rows do not fit the drawing file's 16-bit count.
void LoadBukkenSheet();
// Replaces the table's rows by gBukkenSheet's (empty texts as Null) in one
// transaction, then empties the array. Throws as LoadBukkenSheet; the array
// is kept then.
void StoreBukkenSheet();
// The distinct sheet numbers of the rows of a kind, ascending, then a 0.
vb::Array<int16_t> GetSheetNoList(int16_t kind);
// Renumbers the part ids of drawings of version 13 and before.
void ConvertOldBuiID();

// Delete the rows of kind 2/3/4/5 numbered with the owner node (the first
// field of the record). Throw vb::RuntimeError when gSheetDB is closed or the
// statement fails.
void DeleteRoomSheet(const RoomRec& rec);
void DeleteTateguSheet(const TateguRec& rec);
void DeleteBihinSheet(int16_t ownerNode);
void DeleteOtherSheet(int16_t sheetNo);
// Copy the rows of kind 2/3/4/5 numbered with the source node to rows
// numbered with the target node, the other columns unchanged. Errors as for
// the deletes.
void CopyRoomSheet(int16_t sourceNode, int16_t targetNode);
void CopyTateguSheet(int16_t sourceNode, int16_t targetNode);
void CopyBihinSheet(int16_t sourceNode, int16_t targetNode);
void CopyOtherSheet(int16_t sourceNode, int16_t targetNode);
} // namespace SheetModule

namespace TextModule {
// No rows: the count 0 and the single empty spare row.
void ClearSheetArray();
// Adds the lines of the room sheet sheetId ("積算部屋マスタ", in part then
// line order) as rows of kind 2 numbered sheetNo. Errors as for the deletes.
void InsertRoomSheet(int16_t sheetNo, int16_t sheetId);
// The same for many rooms at once, (sheetNo, sheetId) each, with one
// prepared statement; no transaction of its own. Errors as for the deletes.
void InsertRoomSheets(const std::vector<std::pair<int16_t, int16_t>>& rooms);
// The code a duplicated fixture takes: a figure fixture (category 1004) gets
// a definition and a sheet part of its own, every other keeps its code.
int16_t DuplicateBihinLink(int16_t code);
} // namespace TextModule
