#include "plan/model/sheet_rows.h"

#include <QFileInfo>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"

namespace SheetModule {
namespace {
void run(const QString& sql, const QVariantList& params)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-sheet-rows")))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    if (!db.execute(sql, params))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}

void deleteRows(int kind, int16_t sheetNo)
{
    run(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"), {kind, int(sheetNo)});
}

void copyRows(int kind, int16_t from, int16_t to)
{
    run(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
                       "\"部位ID\", \"部材ID\", \"積算数量\", \"計算式\") "
                       "SELECT \"種別\", ?, \"シートID\", \"シート名\", \"シート属性\", \"部位ID\", \"部材ID\", "
                       "\"積算数量\", \"計算式\" FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"),
        {int(to), kind, int(from)});
}
} // namespace

void DeleteRoomSheet(const RoomRec& rec) { deleteRows(2, rec.Owner); }
void DeleteTateguSheet(const TateguRec& rec) { deleteRows(3, rec.Owner); }
void DeleteBihinSheet(int16_t ownerNode) { deleteRows(4, ownerNode); }
void DeleteOtherSheet(int16_t sheetNo) { deleteRows(5, sheetNo); }
void CopyRoomSheet(int16_t from, int16_t to) { copyRows(2, from, to); }
void CopyTateguSheet(int16_t from, int16_t to) { copyRows(3, from, to); }
void CopyBihinSheet(int16_t from, int16_t to) { copyRows(4, from, to); }
void CopyOtherSheet(int16_t from, int16_t to) { copyRows(5, from, to); }

} // namespace SheetModule
