/*
 * Looks up one room type through a read-only connection to the estimate database and turns its
 * columns into plain numbers. Each early return comes before the first assignment, so the outputs
 * are either all written or all left alone.
 */
#include "estimate/room_list_attr.h"

#include <QFileInfo>

#include "estimate/design_outline.h"
#include "platform/sys/database.h"

namespace SheetModule {

void GetRoomListAttr(int16_t id, int16_t& wallHeight, int16_t& floorHeight, int16_t& sheetId, int16_t& style,
                     int32_t& colour, int16_t& sizeDisplay, int16_t& flags, int16_t& fixture)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return;
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-room-list"), platform::Database::OpenMode::ReadOnly)
        || !db.hasTable(QStringLiteral("部屋リスト")))
        return;
    const platform::QueryResult r = db.exec(
        QStringLiteral("SELECT \"壁高\", \"床高\", \"デフォルト\", \"ｽﾀｲﾙ\", \"描画色\", \"ｻｲｽﾞ表示\", \"フラグ\", \"備品\" "
                       "FROM \"部屋リスト\" WHERE \"部屋ID\" = ? LIMIT 1"),
        {int(id)});
    if (!r.ok || r.rows.empty())
        return;
    const QVariantList& row = r.rows.front();
    // A null column gives ifNull; text that is no number gives 0 through toInt.
    auto i16 = [](const QVariant& v, int16_t ifNull) { return v.isNull() ? ifNull : int16_t(v.toInt()); };
    wallHeight = i16(row[0], 0);
    floorHeight = i16(row[1], 0);
    sheetId = i16(row[2], -1);
    style = i16(row[3], 0);
    // Read in 64 bits, then cut to 32: a stored 4294967295 becomes -1.
    colour = row[4].isNull() ? 0 : int32_t(row[4].toLongLong());
    sizeDisplay = i16(row[5], 0);
    flags = i16(row[6], 0);
    fixture = i16(row[7], -1);
}

} // namespace SheetModule
