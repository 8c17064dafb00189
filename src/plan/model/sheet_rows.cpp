/*
 * Keeps the estimate rows of the drawing in a database table and moves them to and from the array
 * gBukkenSheet. OpenSheetDatabase must succeed first: it restores a missing file, opens it and
 * upgrades an older row table, while most other functions throw if the connection is closed. Rows
 * are addressed by kind and sheet number together, and the delete and copy functions differ only
 * in the kind they pass. The TextModule part adds the standard lines of a room sheet from the
 * master tables and duplicates fixture definitions along with their figures.
 */
#include "plan/model/sheet_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "plan/model/bihin_catalog.h"
#include "plan/model/design_outline.h"
#include "plan/model/drawing_file_sections.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/program_globals.h"
#include "program/settings_files.h"
#include "sheets/document/cad_module.h"

// Never destroyed: the Qt connection registry may be gone before a global
// destructor would run. CloseSheetDatabase releases the connection.
platform::Database& gSheetDB = *new platform::Database;

namespace SheetModule {
namespace {

const QString kConnection = QStringLiteral("vozur-sheet-db");

// Access goes through here so that a closed database ends in an error with a readable text instead
// of a failed query further on.
platform::Database& db()
{
    if (!gSheetDB.isOpen())
        throw vb::RuntimeError(vb::ErrPathFileAccess, QStringLiteral("見積データベースが開かれていません。"));
    return gSheetDB;
}

// Turns a failed statement into an exception, so callers that return normally know the statement
// was executed.
void run(const QString& sql, const QVariantList& params)
{
    platform::Database& d = db();
    if (!d.execute(sql, params))
        throw vb::RuntimeError(vb::ErrPathFileAccess, d.lastError());
}

// Both conditions are needed: different kinds may use the same sheet number, and deleting by
// number alone would remove rows of another kind.
void deleteRows(int kind, int16_t sheetNo)
{
    run(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ?"), {kind, int(sheetNo)});
}

// The values are bound in placeholder order: new number, kind, old number. The counter column is
// left out, so each copy receives a new one, and sorting by the old counter keeps the copies in
// their original order. Rows already stored under the target number stay.
void copyRows(int kind, int16_t from, int16_t to)
{
    run(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
                       "\"部位ID\", \"部材ID\", \"積算数量\", \"計算式\") "
                       "SELECT \"種別\", ?, \"シートID\", \"シート名\", \"シート属性\", \"部位ID\", \"部材ID\", "
                       "\"積算数量\", \"計算式\" FROM \"物件シート\" WHERE \"種別\" = ? AND \"シートNo\" = ? "
                       "ORDER BY \"積算ID\""),
        {int(to), kind, int(from)});
}

// The order of these names is a contract: LoadBukkenSheet reads the values by position 0 to 8 and
// StoreBukkenSheet binds them in the same order. A change here must be made in both.
const QString kColumns = QStringLiteral("\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", \"部位ID\", "
                                        "\"部材ID\", \"積算数量\", \"計算式\"");

// The counter is not part of kColumns, so inserts leave it to the database, which numbers rows in
// the order they arrive.
const QString kCreateRows = QStringLiteral(
    "CREATE TABLE \"%1\" (\"種別\" INTEGER, \"シートNo\" INTEGER, \"シートID\" INTEGER, \"シート名\" TEXT, "
    "\"シート属性\" INTEGER, \"部位ID\" INTEGER, \"部材ID\" INTEGER, \"積算数量\" REAL, \"計算式\" TEXT, "
    "\"積算ID\" INTEGER PRIMARY KEY AUTOINCREMENT)");

// A working file from before the rows had their counter: the table is made
// again with it, the rows copied in the order they were added.
bool addCounterColumn(platform::Database& d)
{
    // A file without the table, or one that already has the counter, needs no work and counts as
    // success.
    if (!d.hasTable(QStringLiteral("物件シート")) ||
        d.columns(QStringLiteral("物件シート")).contains(QStringLiteral("積算ID"), Qt::CaseInsensitive))
        return true;
    // The chain of && stops at the first failure, so the old table is dropped only after its rows
    // have been copied. Dropping it also drops its indexes, which is why the index is created
    // again after the rename.
    return d.inTransaction([&] {
        return d.execute(kCreateRows.arg(QStringLiteral("物件シート_new"))) &&
               d.execute(QStringLiteral("INSERT INTO \"物件シート_new\" (%1) SELECT %1 FROM \"物件シート\" "
                                        "ORDER BY rowid").arg(kColumns)) &&
               d.execute(QStringLiteral("DROP TABLE \"物件シート\"")) &&
               d.execute(QStringLiteral("ALTER TABLE \"物件シート_new\" RENAME TO \"物件シート\"")) &&
               d.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"物件シート_種別_シートNo\" ON \"物件シート\" "
                                        "(\"種別\", \"シートNo\")"));
    });
}

int16_t toInt16(const QVariant& v) { return v.isNull() ? int16_t(0) : int16_t(v.toInt()); }

// Empty text is stored as NULL, and LoadBukkenSheet reads NULL back as empty text, so the round
// trip keeps the value.
QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

} // namespace

// Makes sure the working file exists before it is opened, restoring it from its twin if needed.
// False is returned only when copying or renaming failed; the user has then already seen a
// message.
bool DatabaseFileCheck()
{
    if (QFileInfo::exists(gMasterDBPath))
        return true;
    // Replaces a three-letter extension and keeps the dot: "rows.abc" gives "rows.ebf".
    QString twin = gMasterDBPath.chopped(3) + QStringLiteral("ebf");
    // The user's working copy is restored from the installed twin.
    if (!QFileInfo::exists(twin) && platform::isUserDataFile(gMasterDBPath))
        twin = DataFileToRead(QFileInfo(twin).fileName());
    if (!QFileInfo::exists(twin)) {
        vb::MsgBox(QStringLiteral("ファイル「") + twin + QStringLiteral("」が見つかりません。"), vb::vbCritical,
                   gAppTitle);
        return true;
    }
    // Copied beside the target and renamed, so no half file takes its name.
    const QString temp = gMasterDBPath + QStringLiteral(".tmp");
    // QFile::copy does not overwrite, so a temporary file left by an interrupted run would make
    // every later copy fail.
    QFile::remove(temp);
    if (!QFile::copy(twin, temp) || !QFile::rename(temp, gMasterDBPath)) {
        const QString why = QFile(temp).errorString();
        QFile::remove(temp);
        vb::MsgBox(QStringLiteral("DatabaseFileCheck") + QLatin1Char('\r') + why, vb::vbCritical, gAppTitle);
        return false;
    }
    // The twin may be read-only; the working file is written.
    QFile::setPermissions(gMasterDBPath, QFile::permissions(gMasterDBPath) | QFileDevice::WriteOwner);
    return true;
}

// Closes first, so it can also be used to reopen. Failures are shown in a message box and not
// thrown; the connection is then closed, and functions that need it throw when called.
void OpenSheetDatabase()
{
    CloseSheetDatabase();
    DatabaseFileCheck();
    if (!gSheetDB.open(gMasterDBPath, kConnection)) {
        vb::MsgBox(QStringLiteral("見積データベースを開けません。") + QLatin1Char('\n') + QStringLiteral("「") +
                       gMasterDBPath + QStringLiteral("」") + QLatin1Char('\n') + gSheetDB.lastError(),
                   vb::vbCritical, gAppTitle);
        return;
    }
    if (!addCounterColumn(gSheetDB)) {
        // Read before closing, so the message shows the reason for the failed upgrade and not the
        // state after the close.
        const QString why = gSheetDB.lastError();
        gSheetDB.close();
        vb::MsgBox(QStringLiteral("見積データベースを開けません。") + QLatin1Char('\n') + QStringLiteral("「") +
                       gMasterDBPath + QStringLiteral("」") + QLatin1Char('\n') + why,
                   vb::vbCritical, gAppTitle);
    }
}

void CloseSheetDatabase() { gSheetDB.close(); }

// Replaces the array with the rows of the database. The new table is built aside and moved in at
// the end, so a failed query or too many rows leaves the previous contents and count untouched.
void LoadBukkenSheet()
{
    platform::Database& d = db();
    const platform::QueryResult r =
        d.exec(QStringLiteral("SELECT %1 FROM \"物件シート\" ORDER BY \"種別\", \"シートNo\", \"部位ID\", \"積算ID\"")
                   .arg(kColumns));
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    // The count is held in 16 bits, so 32,766 rows are accepted and 32,767 raise the overflow
    // error.
    if (r.rows.size() > size_t(INT16_MAX - 1))
        throw vb::RuntimeError(vb::ErrOverflow, QStringLiteral("見積の行が多すぎます。"));
    const int16_t n = int16_t(r.rows.size());
    // The argument is the upper bound, so there is one spare element past the last row;
    // gBukkenSheetCount gives the real number.
    vb::Array<BukkenSheetRow> table(n);
    for (int16_t i = 0; i < n; ++i) {
        const QVariantList& v = r.rows[size_t(i)];
        BukkenSheetRow& row = table[i];
        row.Kind = toInt16(v[0]);
        row.SheetNo = toInt16(v[1]);
        row.SheetId = toInt16(v[2]);
        row.SheetName = v[3].isNull() ? QString() : v[3].toString();
        row.SheetAttr = toInt16(v[4]);
        row.BuiId = toInt16(v[5]);
        row.BuzaiId = v[6].isNull() ? 0 : int32_t(v[6].toLongLong());
        row.Quantity = v[7].isNull() ? 0.0f : v[7].toFloat();
        row.Formula = v[8].isNull() ? QString() : v[8].toString();
    }
    gBukkenSheet = std::move(table);
    gBukkenSheetCount = n;
}

// The array replaces the whole stored table; a count of 0 therefore empties it. The rows are
// inserted in array order and receive new counters.
void StoreBukkenSheet()
{
    platform::Database& d = db();
    const int16_t n = std::max<int16_t>(gBukkenSheetCount, 0);
    std::vector<QVariantList> rows;
    rows.reserve(size_t(n));
    for (int16_t i = 0; i < n && gBukkenSheet.inRange(i); ++i) {
        const BukkenSheetRow& r = gBukkenSheet[i];
        rows.push_back({int(r.Kind), int(r.SheetNo), int(r.SheetId), textOrNull(r.SheetName), int(r.SheetAttr),
                        int(r.BuiId), r.BuzaiId, double(r.Quantity), textOrNull(r.Formula)});
    }
    // Delete and insert share one transaction, so that a failed insert does not leave the table
    // emptied.
    const bool ok = d.inTransaction([&] {
        return d.execute(QStringLiteral("DELETE FROM \"物件シート\"")) &&
               d.executeBatch(QStringLiteral("INSERT INTO \"物件シート\" (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(kColumns),
                              rows);
    });
    if (!ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, d.lastError());
    // After a successful write the array is released, so LoadBukkenSheet must run before the rows
    // are used in memory again. When an exception is thrown above, the array is kept.
    if (n != 0)
        TextModule::ClearSheetArray();
}

// Grouping gives each sheet number once, in rising order. A 0 is placed after the last one: sheets
// 3 and 8 give 3, 8, 0, and a kind without rows gives a single 0.
vb::Array<int16_t> GetSheetNoList(int16_t kind)
{
    platform::Database& d = db();
    const platform::QueryResult r = d.exec(
        QStringLiteral("SELECT \"シートNo\" FROM \"物件シート\" WHERE \"種別\" = ? GROUP BY \"シートNo\" "
                       "ORDER BY \"シートNo\""),
        {int(kind)});
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    const int32_t m = int32_t(std::min<size_t>(r.rows.size(), size_t(INT16_MAX - 1)));
    vb::Array<int16_t> out(m);
    for (int32_t i = 0; i < m; ++i)
        out[i] = toInt16(r.rows[size_t(i)].value(0));
    out[m] = 0;
    return out;
}

// Renumbers the part ids of kinds 2, 3 and 4 from the old scheme. For kind 3, an old 4 becomes 6
// and then 60, 6 becomes 2 and then 20, and 7 becomes 8 and then 80. Had 3-5 been moved first, the
// old 5 would become 7 and be raised again. It must run only once on the same rows: a second pass
// would turn 20 into 200 for kind 2.
void ConvertOldBuiID()
{
    platform::Database& d = db();
    // The order matters: a renumbered id must not be moved again.
    static const char* const statements[] = {
        "UPDATE \"物件シート\" SET \"部位ID\" = \"部位ID\" * 10 WHERE \"種別\" = 2",
        "DELETE FROM \"物件シート\" WHERE \"部位ID\" = 6 AND \"部材ID\" IS NULL AND \"種別\" = 3",
        "UPDATE \"物件シート\" SET \"部位ID\" = 2 WHERE \"部位ID\" = 6 AND \"種別\" = 3",
        "UPDATE \"物件シート\" SET \"部位ID\" = \"部位ID\" + 1 WHERE \"部位ID\" >= 7 AND \"種別\" = 3",
        "UPDATE \"物件シート\" SET \"部位ID\" = \"部位ID\" + 2 WHERE \"部位ID\" >= 3 AND \"部位ID\" <= 5 AND \"種別\" = 3",
        "UPDATE \"物件シート\" SET \"部位ID\" = \"部位ID\" * 10 WHERE \"種別\" = 3",
        "UPDATE \"物件シート\" SET \"部位ID\" = \"部位ID\" * 10 WHERE \"種別\" = 4",
    };
    // One transaction covers all the statements, since a half-converted table could not be told
    // apart from an old one and converted again.
    const bool ok = d.inTransaction([&] {
        for (const char* s : statements)
            if (!d.execute(QString::fromUtf8(s)))
                return false;
        return true;
    });
    if (!ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, d.lastError());
}

// For rooms and fittings the sheet number is the record's Owner; the other two functions take the
// number directly.
void DeleteRoomSheet(const RoomRec& rec) { deleteRows(2, rec.Owner); }
void DeleteTateguSheet(const TateguRec& rec) { deleteRows(3, rec.Owner); }
void DeleteBihinSheet(int16_t ownerNode) { deleteRows(4, ownerNode); }
void DeleteOtherSheet(int16_t sheetNo) { deleteRows(5, sheetNo); }
void CopyRoomSheet(int16_t from, int16_t to) { copyRows(2, from, to); }
void CopyTateguSheet(int16_t from, int16_t to) { copyRows(3, from, to); }
void CopyBihinSheet(int16_t from, int16_t to) { copyRows(4, from, to); }
void CopyOtherSheet(int16_t from, int16_t to) { copyRows(5, from, to); }

} // namespace SheetModule

namespace TextModule {

// Element 0 still exists after redim(0), so emptiness has to be judged by the count.
void ClearSheetArray()
{
    gBukkenSheet.redim(0);
    gBukkenSheetCount = 0;
}

namespace {
// The lines of one room sheet as rows of kind 2: bound sheetNo, sheetId.
const QString kInsertRoomSheet = QStringLiteral(
    "INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
    "\"部位ID\", \"部材ID\", \"計算式\") "
    "SELECT 2, ?, m.\"シートID\", s.\"シート名\", s.\"シート属性\", m.\"部位ID\", m.\"部材ID\", "
    "m.\"計算式\" FROM \"積算部屋マスタ\" m LEFT JOIN \"部屋マスタ\" s ON m.\"シートID\" = s.\"シートID\" "
    "WHERE m.\"シートID\" = ? ORDER BY m.\"部位ID\", m.\"積算ID\"");
} // namespace

// Adds the master lines of sheetId under sheetNo. Lines without a matching entry in the joined
// table are still added, with an empty name. The quantity is not set, so it loads as 0. A sheetId
// without master lines adds nothing and raises no error.
void InsertRoomSheet(int16_t sheetNo, int16_t sheetId)
{
    SheetModule::run(kInsertRoomSheet, {int(sheetNo), int(sheetId)});
}

// Batch form of InsertRoomSheet: each pair holds the sheet number first and the sheet id second.
// An empty list returns before the connection is checked, so it succeeds even with the database
// closed.
void InsertRoomSheets(const std::vector<std::pair<int16_t, int16_t>>& rooms)
{
    if (rooms.empty())
        return;
    if (!gSheetDB.isOpen())
        throw vb::RuntimeError(vb::ErrPathFileAccess, QStringLiteral("見積データベースが開かれていません。"));
    std::vector<QVariantList> rows;
    rows.reserve(rooms.size());
    for (const auto& [sheetNo, sheetId] : rooms)
        rows.push_back({int(sheetNo), int(sheetId)});
    if (!gSheetDB.executeBatch(kInsertRoomSheet, rows))
        throw vb::RuntimeError(vb::ErrPathFileAccess, gSheetDB.lastError());
}

// Gives a fixture its own definition and figure. Only category 1004 is duplicated; for other
// categories, an unknown code or no free slot the same code comes back, so the caller goes on
// using the original.
int16_t DuplicateBihinLink(int16_t code)
{
    const int16_t first = BihinModule::FindBihinDef(code);
    if (first < 0 || gBihinDef[first].Category != 1004)
        return code;
    // Taken by value, because allocating a slot may enlarge the table and move the entry.
    const BihinDef source = gBihinDef[first];
    const int16_t newCode = BihinModule::NextFreeBihinCode();
    const int16_t d = BihinModule::AllocBihinDef();
    if (d < 0)
        return code;
    BihinDef& def = gBihinDef[d];
    def = source;
    def.Code = newCode;
    // The name is built from the new code, so code 57 gives ":b57", and the copied figure is filed
    // under that name.
    def.Name = QStringLiteral(":b") + QString::number(newCode);
    def.UseCount = 0;
    // The figure is looked up by the saved source name, since def already carries the new one. It
    // is copied only when both parts exist; the new code is returned either way.
    const int16_t figure = CADModule::FindPart(source.Name);
    const int16_t part = CADModule::FindOrAddPart(def.Name, 1.0f);
    if (figure >= 0 && part >= 0)
        CADModule::CopyPart(figure, part, -1);
    return newCode;
}

} // namespace TextModule
