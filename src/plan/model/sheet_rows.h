#pragma once
// The drawing's estimate-sheet rows ("物件シート") that go with its elements.
#include <cstdint>

#include "plan/model/kind_records.h"

namespace SheetModule {
// Delete the drawing's estimate-sheet rows ("物件シート") of kind 2/3/4/5
// numbered with the owner node (the first field of the record). Run on the
// estimate database at gMasterDBPath; throw vb::RuntimeError when it cannot
// be opened or the statement fails.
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
