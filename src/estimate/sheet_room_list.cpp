/*
 * Reads the room list table for the palette: one function fills the list box, the other fetches
 * the attributes of the room picked from it by ID. Both open their own read-only connection
 * through openList and give up quietly when that fails, leaving the caller's list or variables
 * untouched. Numbers pass through int16Of, except the colour, which needs all 32 bits.
 */
#include "estimate/sheet_room_list.h"

#include <vector>

#include <QFileInfo>
#include <QVariantList>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"

namespace SheetModule {
namespace {
// Read-only: the palette only looks; a missing file is no database at all.
bool openList(platform::Database& db)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return false;
    return db.open(gMasterDBPath, QStringLiteral("vozur-room-list"), platform::Database::OpenMode::ReadOnly);
}

// A column as a 16-bit value; Null (or no number) gives the fallback, and a
// value outside the range is clamped rather than wrapped.
int16_t int16Of(const QVariant& v, int16_t fallback)
{
    bool ok = false;
    // Read as 64 bits so that the clamp sees the real number: 40000 gives 32767 instead of
    // wrapping to a negative value.
    const qlonglong n = v.isNull() ? 0 : v.toLongLong(&ok);
    if (v.isNull() || !ok)
        return fallback;
    return int16_t(n < -32768 ? -32768 : n > 32767 ? 32767 : n);
}
} // namespace

void FillRoomNameList(platform::ListBox& list)
{
    platform::Database db;
    if (!openList(db))
        return;
    // The rows are gathered first and the list is cleared only once there is something to show, so
    // an empty result keeps the old entries.
    std::vector<std::pair<QString, int16_t>> rows;
    db.forEach(QStringLiteral("SELECT DISTINCT \"部屋名\", \"部屋ID\" FROM \"部屋リスト\" ORDER BY \"DispCode\""), {},
               [&](const QVariantList& r) {
                   rows.emplace_back(r.value(0).toString(), int16Of(r.value(1), 0));
                   return true;
               });
    if (rows.empty())
        return;
    list.Clear();
    for (const auto& [name, id] : rows) {
        list.AddItem(name);
        // NewIndex is the entry AddItem has just made, so the ID must be set before the next one
        // is added.
        list.setItemData(list.NewIndex(), id);
    }
}

bool GetRoomListAttr(int16_t roomId, int16_t& wallHeight, int16_t& floorHeight, int16_t& sheetId, int16_t& style,
                     int32_t& colour, int16_t& sizeDisplay, int16_t& flags, int16_t& fixture)
{
    platform::Database db;
    if (!openList(db))
        return false;
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"壁高\", \"床高\", \"デフォルト\", \"ｽﾀｲﾙ\", \"描画色\", \"ｻｲｽﾞ表示\", "
                               "\"フラグ\", \"備品\" FROM \"部屋リスト\" WHERE \"部屋ID\" = ? LIMIT 1"),
                {int(roomId)});
    if (!r.ok || r.rows.empty())
        return false;
    const QVariantList& row = r.rows.front();
    wallHeight = int16Of(row.value(0), 0);
    floorHeight = int16Of(row.value(1), 0);
    sheetId = int16Of(row.value(2), -1);
    style = int16Of(row.value(3), 0);
    bool ok = false;
    const qlonglong c = row.value(4).toLongLong(&ok);
    // The low 32 bits are kept instead of clamping, so a colour stored as 4294967295 becomes -1
    // with the same bits. Null or a text that is no number gives 0.
    colour = ok ? int32_t(uint32_t(c)) : 0;
    sizeDisplay = int16Of(row.value(5), 0);
    flags = int16Of(row.value(6), 0);
    fixture = int16Of(row.value(7), -1);
    return true;
}
} // namespace SheetModule
