// The property settings record: upgrade of its older form and the default
// sheets it gives the master lists of the estimate database.
#include "plan/model/gaiyo.h"

#include <algorithm>

#include "platform/sys/database.h"
#include "platform/vb/error.h"

namespace {

// The found flag keeps a missing row apart from a row whose column is Null, which comes back as
// found with a null value.
struct Row {
    bool found = false;
    QVariant value;
};

// Reads one column of a single row whose key equals id. Names cannot be bound as parameters, so
// they go in through QuoteIdentifier, while id is bound to the question mark. A failed query
// throws, whereas no match is an ordinary result with found false.
Row lookUp(platform::Database& db, const char* table, const char* key, int32_t id, const char* column)
{
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 1")
                    .arg(platform::QuoteIdentifier(QString::fromUtf8(column)),
                         platform::QuoteIdentifier(QString::fromUtf8(table)),
                         platform::QuoteIdentifier(QString::fromUtf8(key))),
                {id});
    if (!r.ok)
        throw vb::RuntimeError(3078, r.error);
    if (r.rows.empty())
        return {};
    return {true, r.rows[0][0]};
}

void openMaster(platform::Database& db, bool writable)
{
    // Counts up over the whole run, so one open gets gaiyo_master_1, the next gaiyo_master_2, and
    // two connections do not share a name.
    static int serial = 0;
    const QString name = QStringLiteral("gaiyo_master_%1").arg(++serial);
    if (!db.open(gMasterDBPath, name,
                 writable ? platform::Database::OpenMode::ReadWrite : platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(3024, db.lastError());
}

} // namespace

namespace Gaiyo {

// Lays three lists end to end in Entries: the common sheets, the 8 part sheets, then the items.
// The numbers are filled in first and the database supplies names afterwards, so when this throws,
// target already holds the numbers.
int16_t UpgradeBukkenSettei(const OldBukkenSetteiRec& source, BukkenSetteiRec& target)
{
    // A negative count is taken as an empty list, which keeps the sizes and offsets below from
    // going wrong.
    const int16_t n = std::max<int16_t>(source.CommonCount, 0);
    const int16_t m = std::max<int16_t>(source.ItemCount, 0);
    target.FileName = source.SettingsName;
    target.Kouhou = source.MethodNo;
    target.UpperA = source.CommonCount;
    // With 2 common sheets and 3 items this is 2 + 8 + 3 = 13: entries 0-1 are common, 2-9 parts
    // and 10-12 items. SaveDefaultSheets uses this value as the number of entries to go through.
    target.Values[9] = int16_t(n + 8 + m);
    target.Entries.redim(n + m + 8);
    for (auto& e : target.Entries)
        e = BukkenSetteiItem{};
    target.ListA.redim(n);
    for (int16_t i = 0; i < n; ++i) {
        const int16_t v = source.CommonSheetIds.find(i) ? source.CommonSheetIds[i] : int16_t(0);
        target.ListA[i] = v;
        target.Entries[i] = {1, 1, v, {}, {}};
    }
    for (int16_t j = 0; j < 8; ++j) {
        target.Values[size_t(j)] = source.PartSheetIds[size_t(j)];
        target.Entries[n + j] = {1, int16_t(j + 3), source.PartSheetIds[size_t(j)], {}, {}};
    }
    for (int16_t j = 0; j < m; ++j) {
        const OldBukkenSetteiItem* o = source.Items.find(j);
        // A gap in the old list keeps its blank entry, so the items after it do not shift.
        if (!o)
            continue;
        target.Entries[n + 8 + j] = {2, o->RoomId, o->SheetId, o->ItemName, o->SheetName};
    }
    platform::Database db;
    openMaster(db, false);
    // Stops at n + 7, the last part sheet, because the items brought their names along from the
    // old record.
    for (int32_t i = 0; i <= n + 7; ++i) {
        BukkenSetteiItem& e = target.Entries[i];
        if (const Row r = lookUp(db, "外部リスト", "外部ID", e.V2, "外部項目"); r.found) {
            // A Null name in an existing row raises VB's error 94, invalid use of Null, while a
            // missing row just leaves the text empty.
            if (r.value.isNull())
                throw vb::RuntimeError(94);
            e.Text1 = r.value.toString();
        }
        if (const Row r = lookUp(db, "外部マスタ", "シートID", e.V3, "シート名"); r.found) {
            if (r.value.isNull())
                throw vb::RuntimeError(94);
            e.Text2 = r.value.toString();
        }
    }
    return 0;
}

void SaveDefaultSheets()
{
    platform::Database db;
    openMaster(db, true);
    const BukkenSetteiRec& rec = gBukkenSettei;
    const int32_t count = rec.Values[9];
    bool failed = false;
    QString error;
    // All the defaults or none: a failure half way leaves the lists as they were.
    db.inTransaction([&] {
        // Errors are caught inside the transaction body and turned into a false result with the
        // message kept; the throw follows once inTransaction has returned.
        try {
            for (int32_t i = 0; i < count; ++i) {
                const BukkenSetteiItem* e = rec.Entries.find(i);
                // Ends the loop when Values[9] claims more entries than the list holds.
                if (!e)
                    break;
                const char* table = nullptr;
                const char* key = nullptr;
                switch (e->V1) {
                // The ids may by now belong to other names in the master lists. Both names must
                // still match the stored ones, or the entry is passed over and the room keeps its
                // present default.
                case 2: {
                    const Row room = lookUp(db, "部屋リスト", "部屋ID", e->V2, "部屋名");
                    if (!room.found || room.value.toString() != e->Text1)
                        continue;
                    const Row sheet = lookUp(db, "部屋マスタ", "シートID", e->V3, "シート名");
                    if (!sheet.found || sheet.value.toString() != e->Text2)
                        continue;
                    table = "部屋リスト";
                    key = "部屋ID";
                    break;
                }
                case 4: table = "備品リスト"; key = "備品ID"; break;
                case 5: table = "その他リスト"; key = "項目ID"; break;
                default: continue;
                }
                // The inner SELECT limits the change to one row even when several share the key.
                // With no match it yields NULL and nothing is updated.
                const platform::QueryResult r =
                    db.exec(QStringLiteral("UPDATE %1 SET \"デフォルト\" = ? WHERE rowid = "
                                           "(SELECT rowid FROM %1 WHERE %2 = ? LIMIT 1)")
                                .arg(platform::QuoteIdentifier(QString::fromUtf8(table)),
                                     platform::QuoteIdentifier(QString::fromUtf8(key))),
                            {e->V3, e->V2});
                if (!r.ok) {
                    failed = true;
                    error = r.error;
                    return false;
                }
            }
        } catch (const vb::RuntimeError& err) {
            failed = true;
            error = err.description();
            return false;
        }
        return true;
    });
    if (failed)
        throw vb::RuntimeError(3078, error);
}

} // namespace Gaiyo
