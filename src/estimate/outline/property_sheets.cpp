// The property's estimate rows that the design outline builds, backs up and
// reloads: exterior rows from the chosen sheets, room rows from the room
// defaults, fitting frame rows from the frame material.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "estimate/outline/sekkei_gaiyo_model.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "program/change_stamps.h"
#include "program/program_globals.h"

namespace {

const QString kBackup = QStringLiteral("Temp物件シート");
// Used on both sides of the copies to and from the backup table, so the columns line up in either
// direction. It includes 積算ID, so restored rows get their old IDs back.
const QString kColumns = QStringLiteral("\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", \"部位ID\", "
                                        "\"部材ID\", \"積算数量\", \"計算式\", \"積算ID\"");
// Compared in order with the columns of an existing backup table. A change here has to be made in
// kColumns and in the CREATE TABLE of TakeSheetSnapshot as well.
const QStringList kBackupColumns = {QStringLiteral("種別"),   QStringLiteral("シートNo"), QStringLiteral("シートID"),
                                    QStringLiteral("シート名"), QStringLiteral("シート属性"), QStringLiteral("部位ID"),
                                    QStringLiteral("部材ID"),  QStringLiteral("積算数量"), QStringLiteral("計算式"),
                                    QStringLiteral("積算ID")};
// Copies a sheet's parts from the master as rows of kind 1, in master order. The sheet ID also
// serves as the sheet number. The left join keeps the parts when the sheet has no entry in 外部マスタ,
// with name and category then Null.
const QString kInsertExterior = QStringLiteral(
    "INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", \"部位ID\", \"部材ID\", "
    "\"計算式\") SELECT 1, m.\"シートID\", m.\"シートID\", s.\"シート名\", s.\"シート属性\", 0, m.\"部材ID\", m.\"計算式\" "
    "FROM \"積算外部マスタ\" m LEFT JOIN \"外部マスタ\" s ON m.\"シートID\" = s.\"シートID\" WHERE m.\"シートID\" = ? "
    "ORDER BY m.rowid");
const QString kDeleteCategory =
    QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 1 AND \"シート属性\" = ?");

// A failed statement ends the transaction it runs in.
void run(const QString& sql, const QVariantList& params = {})
{
    // The exception leaves the work passed to inTransaction, and transaction() catches it and
    // shows its description.
    if (!gSheetDB.execute(sql, params))
        throw vb::RuntimeError(vb::ErrPathFileAccess, gSheetDB.lastError());
}

void showDatabaseError(const QString& text)
{
    vb::MsgBox(text, vb::vbExclamation, gAppTitle + QStringLiteral(" ｴﾗｰ"));
}

// Runs work in one transaction; a failure is shown and gives false.
bool transaction(const std::function<void()>& work)
{
    QString error;
    bool ok = false;
    try {
        // Failure arrives in two ways: as an exception from a statement in work, or as false from
        // inTransaction itself, for which the database's last error is the text.
        ok = gSheetDB.inTransaction([&] {
            work();
            return true;
        });
        if (!ok)
            error = gSheetDB.lastError();
    } catch (const vb::RuntimeError& e) {
        error = e.description();
    }
    if (!ok)
        showDatabaseError(error);
    return ok;
}

// The nodes of lists first..last whose kind byte, selection cleared, is kind
// (a node kept only for undo never matches).
std::vector<int16_t> liveNodes(int16_t first, int16_t last, int16_t kind)
{
    // The nodes are collected before the caller uses them, in list order.
    std::vector<int16_t> out;
    for (int16_t list = first; list <= last; ++list)
        ForEachOnList(list, [&](int16_t n) {
            if (((gDrawNode[n].Kind & 0xFF) & ~KindFlag::Selected) == kind)
                out.push_back(n);
        });
    return out;
}

} // namespace

// The change stamp of the drawing's area summary texts.
constexpr int16_t kAreaTextsStamp = 36;

// Keeps the outline's globals and the exterior rows as they stand, so that RestoreSheetSnapshot
// can bring both back. With the database closed just the globals are kept. Room and fitting rows,
// kinds 2 and 3, are not backed up.
bool SekkeiGaiyoModel::TakeSheetSnapshot()
{
    // The values are given by position, so their order has to follow the members of the snapshot.
    snapshot = {gSheetPrepared, gBukkenSheetSet, gGaiyou, gAreaTexts, gChangeStamp[StampTag::Gaiyou],
                gChangeStamp[kAreaTextsStamp]};
    // Stays false until the copy is committed, which keeps a restore from deleting the rows in
    // favour of an incomplete backup.
    backupTaken_ = false;
    if (!gSheetDB.isOpen())
        return true;
    const bool ok = transaction([] {
        // A table left by an earlier run is reused when it has our columns.
        if (gSheetDB.hasTable(kBackup) && gSheetDB.columns(kBackup) != kBackupColumns)
            run(QStringLiteral("DROP TABLE \"Temp物件シート\""));
        run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"Temp物件シート\" (\"種別\" INTEGER, \"シートNo\" INTEGER, "
                           "\"シートID\" INTEGER, \"シート名\" TEXT, \"シート属性\" INTEGER, \"部位ID\" INTEGER, "
                           "\"部材ID\" INTEGER, \"積算数量\" REAL, \"計算式\" TEXT, \"積算ID\" INTEGER)"));
        // A reused table may still hold rows of an earlier run.
        run(QStringLiteral("DELETE FROM \"Temp物件シート\""));
        // The order of insertion becomes the rowid order that the restore reads back.
        run(QStringLiteral("INSERT INTO \"Temp物件シート\" (") + kColumns + QStringLiteral(") SELECT ") + kColumns
            + QStringLiteral(" FROM \"物件シート\" WHERE \"種別\" = 1 ORDER BY \"シート属性\", \"積算ID\""));
    });
    backupTaken_ = ok;
    return ok;
}

// Brings the exterior rows into line with gBukkenSheetSet in one transaction. A property without
// rows gets the common sheets and the chosen ones. A changed file name replaces the common sheets
// and categories 3 to 10. Under the same file name just the categories whose choice changed are
// replaced, so the rows of the others stay untouched.
bool SekkeiGaiyoModel::ApplyExteriorSheets()
{
    if (!gSheetDB.isOpen())
        return true;
    const InitSettingRec& set = gBukkenSheetSet;
    const bool prepared = gSheetPrepared != 0;
    const bool nameChanged = set.FileName != snapshot.set.FileName;
    const auto insertSheet = [](int16_t id) { run(kInsertExterior, {int(id)}); };
    const auto insertCommon = [&] {
        run(kDeleteCategory, {1});
        // UpperA is a count, so the indexes run from 0 to UpperA - 1; an index the list does not
        // hold is passed over.
        for (int32_t k = 0; k < set.UpperA; ++k)
            if (const int16_t* id = set.ListA.find(k))
                insertSheet(*id);
    };
    const bool ok = transaction([&] {
        // Nothing is deleted for categories 3 to 10 here, because gSheetPrepared says that no rows
        // have been made yet.
        if (!prepared) {
            insertCommon();
            for (std::size_t i = 0; i < 8; ++i)
                if (set.Values[i] != 0)
                    insertSheet(set.Values[i]);
            return;
        }
        if (nameChanged)
            insertCommon();
        for (std::size_t i = 0; i < 8; ++i) {
            if (!nameChanged) {
                bool numeric = false;
                // The tag is the sheet held before the choice. With tag 12 and Values[0] 12
                // category 3 is skipped; with Values[0] 15 its rows are deleted and those of sheet
                // 15 inserted. A tag that is no number counts as a change.
                const int held = SheetSelectCmb[i + 3].tag.toInt(&numeric);
                if (numeric && held == set.Values[i])
                    continue;
            }
            // Deleting comes before the test for 0, so choosing no sheet leaves the category
            // empty.
            run(kDeleteCategory, {int(i + 3)});
            if (set.Values[i] != 0)
                insertSheet(set.Values[i]);
        }
    });
    if (ok && !prepared) {
        // Set after the commit, so a failed transaction is tried again as a first preparation.
        // Taking over the file name keeps the next call from seeing a change of file.
        // snapshot.sheetPrepared keeps its old value, by which the room and fitting reloads know
        // that the property had no rows before.
        gSheetPrepared = -1;
        snapshot.set.FileName = set.FileName;
    }
    return ok;
}

// Puts the rows back first and the globals after them. If the rows cannot be restored the method
// returns false with the globals unchanged, so that the two still belong together.
bool SekkeiGaiyoModel::RestoreSheetSnapshot()
{
    if (gSheetDB.isOpen() && backupTaken_) {
        const bool ok = transaction([] {
            run(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 1"));
            run(QStringLiteral("INSERT INTO \"物件シート\" (") + kColumns + QStringLiteral(") SELECT ") + kColumns
                + QStringLiteral(" FROM \"Temp物件シート\" ORDER BY rowid"));
        });
        if (!ok)
            return false;
    }
    gSheetPrepared = snapshot.sheetPrepared;
    gBukkenSheetSet = snapshot.set;
    gGaiyou = snapshot.gaiyou;
    gAreaTexts = snapshot.areaSummary;
    gChangeStamp[StampTag::Gaiyou] = snapshot.outlineStamp;
    gChangeStamp[kAreaTextsStamp] = snapshot.areaTextsStamp;
    return true;
}

// Offers to give the rooms their default sheets again after the sheet file has changed. It applies
// to a property that already had rows when the snapshot was taken, outside remodel mode. Having
// nothing to do, or the user answering no, counts as success; false means a database failure that
// was shown.
bool SekkeiGaiyoModel::ReloadRoomSheets()
{
    if (!snapshot.sheetPrepared || gBukkenSheetSet.FileName.isEmpty()
        || gBukkenSheetSet.FileName == snapshot.set.FileName || gRemodelMode != 0 || !gSheetDB.isOpen())
        return true;
    if (vb::MsgBox(QStringLiteral("物件シートが変更されています。\r部屋シートを再度読込直しますか？"),
                   vb::vbYesNo | vb::vbQuestion, gAppTitle)
        != vb::vbYes)
        return true;

    // The default sheet of each room type; a Null default reads -1.
    std::map<int, int> defaults;
    bool read = gSheetDB.forEach(QStringLiteral("SELECT \"部屋ID\", \"デフォルト\" FROM \"部屋リスト\""), {},
                                 [&](const QVariantList& row) {
                                     const int id = row.value(0).toInt();
                                     // The first row of a room type wins if the list names it
                                     // twice.
                                     if (!defaults.count(id))
                                         defaults[id] = row.value(1).isNull() ? -1 : row.value(1).toInt();
                                     return true;
                                 });
    if (!read) {
        showDatabaseError(gSheetDB.lastError());
        return false;
    }
    std::vector<std::pair<int16_t, int16_t>> rooms;    // node, sheet
    std::vector<std::pair<RoomRec*, int16_t>> records; // record, sheet (-1 none)
    // Lists 1 to 3 are searched for rooms. Both collections are built before the transaction, and
    // nothing in the records changes yet.
    for (int16_t n : liveNodes(1, 3, ObjKind::Room)) {
        RoomRec* rec = gRoomRec.find(gDrawNode[n].RecIndex);
        if (!rec)
            continue;
        const auto it = defaults.find(rec->RoomId);
        const int sheet = it == defaults.end() ? -1 : it->second;
        // A default beyond 16 bits is treated like a missing one, since the record keeps the sheet
        // ID as int16_t.
        const bool has = sheet != -1 && sheet >= INT16_MIN && sheet <= INT16_MAX;
        if (has)
            rooms.emplace_back(n, int16_t(sheet));
        records.emplace_back(rec, has ? int16_t(sheet) : int16_t(-1));
    }
    const bool ok = transaction([&] {
        // Deletion and insertion share the transaction, so a failure brings the old room rows
        // back.
        run(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 2"));
        TextModule::InsertRoomSheets(rooms);
    });
    // The records are changed after the commit alone; otherwise they could name sheets whose rows
    // were rolled back.
    if (!ok)
        return false;
    // A room without a default has no rows now, and says so.
    for (auto& [rec, sheet] : records) {
        rec->SheetId = sheet == -1 ? int16_t(0) : sheet;
        rec->EstimateFlag = sheet == -1 ? int16_t(0) : int16_t(-1);
    }
    return true;
}

// Offers to reload the frame rows of the fittings when Tategu[0] differs from the snapshot. The
// conditions and the results are those of ReloadRoomSheets, with one more: a drawing without
// fittings is not asked about.
bool SekkeiGaiyoModel::ReloadFittingFrameSheets()
{
    if (!snapshot.sheetPrepared || gGaiyou.Tategu[0] == snapshot.gaiyou.Tategu[0] || gRemodelMode != 0
        || !gSheetDB.isOpen())
        return true;
    // The list heads already carry their counts, so the nodes need not be walked to know whether
    // the question makes sense.
    int32_t count = 0;
    for (int16_t list = 4; list <= 6; ++list)
        if (const DrawLink* head = Drawlinks.find(list))
            count += head->Count;
    if (count == 0)
        return true;
    if (vb::MsgBox(QStringLiteral("建具枠の設定が変更されています。\r全ての建具シートの建具枠を読み込み直しますか？"),
                   vb::vbYesNo | vb::vbQuestion, gAppTitle)
        != vb::vbYes)
        return true;
    // One setting decides both values: non-zero Tategu[1] loads part 50 and sets bit 0x8, zero
    // loads part 60 and clears the bit.
    const bool material = gGaiyou.Tategu[1] != 0;
    const int part = material ? 50 : 60;
    const int16_t bit = material ? 0x8 : 0;
    std::vector<TateguRec*> fittings;
    std::vector<QVariantList> rows;
    for (int16_t n : liveNodes(4, 6, ObjKind::Tategu)) {
        TateguRec* rec = gTateguRec.find(gDrawNode[n].RecIndex);
        if (!rec)
            continue;
        // The option bit is updated for each fitting found, but new rows are made just for those
        // with an estimate flag.
        fittings.push_back(rec);
        if (rec->EstimateFlag != 0)
            rows.push_back({int(n), int(rec->SheetId), part});
    }
    const bool ok = transaction([&] {
        // Both frame parts go, whichever was loaded before; the fittings' other parts keep their
        // rows.
        run(QStringLiteral("DELETE FROM \"物件シート\" WHERE \"種別\" = 3 AND (\"部位ID\" = 50 OR \"部位ID\" = 60)"));
        // Each entry of rows fills the three placeholders in order: node number, which becomes the
        // sheet number, then sheet ID, then part. Without entries the batch is skipped and the
        // deletion still stands.
        if (!rows.empty()
            && !gSheetDB.executeBatch(
                QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート名\", "
                               "\"シート属性\", \"部位ID\", \"部材ID\", \"計算式\") SELECT 3, ?, m.\"シートID\", "
                               "s.\"シート名\", s.\"シート属性\", m.\"部位ID\", m.\"部材ID\", m.\"計算式\" FROM "
                               "\"積算建具マスタ\" m LEFT JOIN \"建具マスタ\" s ON m.\"シートID\" = s.\"シートID\" "
                               "WHERE m.\"シートID\" = ? AND m.\"部位ID\" = ? ORDER BY m.\"積算ID\""),
                rows))
            throw vb::RuntimeError(vb::ErrPathFileAccess, gSheetDB.lastError());
    });
    if (!ok)
        return false;
    // Only the frame bit changes; the other option bits stay.
    for (TateguRec* rec : fittings)
        if ((rec->Options & 0x8) != bit)
            rec->Options = int16_t((rec->Options & ~0x8) | bit);
    return true;
}

// Empties the property's rows of all kinds and restarts their numbering. The sequence table is
// tested for because SQLite creates it only together with an AUTOINCREMENT table. Failures are
// caught here and not by transaction(), since the message has its own text and icon.
bool SekkeiGaiyoModel::RefreshBukkenSheet()
{
    if (!gSheetDB.isOpen())
        return true;
    QString error;
    bool ok = false;
    try {
        ok = gSheetDB.inTransaction([] {
            run(QStringLiteral("DELETE FROM \"物件シート\""));
            // The next row numbers from 1 again.
            if (gSheetDB.hasTable(QStringLiteral("sqlite_sequence")))
                run(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {QStringLiteral("物件シート")});
            return true;
        });
        if (!ok)
            error = gSheetDB.lastError();
    } catch (const vb::RuntimeError& e) {
        error = e.description();
    }
    if (!ok)
        vb::MsgBox(QStringLiteral("RefreshBukkenSheet\r") + error, vb::vbCritical);
    return ok;
}

void SekkeiGaiyoModel::DropSheetBackup()
{
    // Cleared before the drop, so a later restore does not rely on the table even if the statement
    // below throws.
    backupTaken_ = false;
    if (!gSheetDB.isOpen())
        return;
    if (!gSheetDB.execute(QStringLiteral("DROP TABLE IF EXISTS \"Temp物件シート\"")))
        throw vb::RuntimeError(vb::ErrPathFileAccess, gSheetDB.lastError());
}
