#include "estimate/sheet_module.h"

#include <QFileInfo>

#include "estimate/design_outline.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"

namespace SheetModule {
namespace {
void deleteRows(int kind, int16_t sheetNo)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-sheet-rows")))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    if (!db.execute(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"),
                    {kind, int(sheetNo)}))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}
} // namespace

void DeleteRoomSheet(const RoomRec& rec) { deleteRows(2, rec.Owner); }
void DeleteTateguSheet(const TateguRec& rec) { deleteRows(3, rec.Owner); }
void DeleteBihinSheet(int16_t ownerNode) { deleteRows(4, ownerNode); }
void DeleteOtherSheet(int16_t sheetNo) { deleteRows(5, sheetNo); }
} // namespace SheetModule
