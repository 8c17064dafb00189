/*
 * Looks up sizes, sheets and textures of fittings in the list and master tables. The palette's
 * size and combo functions work on Read(), which keeps both tables in a static copy and reloads
 * them when the stamp of the database file changes. The sheet, name and texture functions query
 * the database afresh through MasterQuery. The series filter KeyMatches applies to the combos
 * only; the direct queries go by type, size or sheet id alone.
 */
#include "estimate/sheet_tategu.h"

#include <algorithm>
#include <set>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"

namespace SheetModule {
namespace {

// The fields stay QVariant so that Null remains distinct from 0 until Text() turns it into an
// empty string.
struct ListRow {
    int id = 0;
    QVariant height, width, picture;
};
// Width and height keep their Null, which lets the combos skip such rows instead of offering a
// size of 0.
struct MasterRow {
    int type = 0;
    QVariant width, height;
    int key = 0;
};

// The two tables as last read, kept while the database file is unchanged
// (a palette set-up asks them dozens of times): the file's change counter,
// which every committed write bumps, its size and its write-ahead log tell.
struct Stamp {
    QString path;
    QByteArray counter;
    qint64 size = -1;
    QDateTime walModified;
    // -1 stands for no log file at all, which differs from an existing log of 0 bytes.
    qint64 walSize = -1;
    bool operator==(const Stamp&) const = default;
};
struct Tables {
    Stamp stamp;
    std::vector<ListRow> list;      // in display order
    std::vector<MasterRow> master;  // in display order
};

Stamp StampOf(const QString& path)
{
    Stamp s;
    s.path = path;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // The SQLite file header takes 100 bytes and holds the change counter in the four bytes
        // from offset 24. If the file cannot be opened the counter stays empty, which Read() takes
        // as unusable.
        s.counter = f.read(100).mid(24, 4);
        s.size = f.size();
    }
    // In write-ahead mode a commit goes to the log first and may leave the main file as it was
    // until a checkpoint, so the counter alone would miss it.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists()) {
        s.walModified = wal.lastModified();
        s.walSize = wal.size();
    }
    return s;
}

platform::QueryResult Query(platform::Database& db, const QString& sql)
{
    platform::QueryResult r = db.exec(sql);
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    return r;
}

// The reference points at the static copy, whose rows are replaced when a later call finds the
// file changed; do not hold on to it or its rows across calls.
const Tables& Read()
{
    static Tables t;
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    // The stamp is taken before the tables are read. A write that lands in between then leaves
    // newer rows under the older stamp, and the next call simply reads again.
    const Stamp stamp = StampOf(gMasterDBPath);
    // Two stamps without a counter could compare equal although nothing is known of the file, so
    // an empty counter always forces a reload.
    if (t.stamp == stamp && !stamp.counter.isEmpty())
        return t;
    // The copy is emptied first and gets its stamp only after both queries succeed. If one throws,
    // the stamp stays blank and the next call starts over instead of serving half-filled tables.
    t = Tables{};
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-tategu-lists"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    const platform::QueryResult list = Query(
        db, QStringLiteral("SELECT \"建具種別ID\", \"高\", \"幅\", \"画像\" FROM \"建具リスト\" ORDER BY \"DispCode\", rowid"));
    for (const QVariantList& r : list.rows)
        t.list.push_back({r.value(0).toInt(), r.value(1), r.value(2), r.value(3)});
    const platform::QueryResult master = Query(
        db, QStringLiteral("SELECT \"シート属性\", \"建具幅\", \"建具高\", \"Key\" FROM \"建具マスタ\" "
                           "ORDER BY \"DispCode\", rowid"));
    for (const QVariantList& r : master.rows)
        t.master.push_back({r.value(0).toInt(), r.value(1), r.value(2), r.value(3).toInt()});
    t.stamp = stamp;
    return t;
}

// The series filter on a master row's key.
bool KeyMatches(int key)
{
    // With gGaiyouFlag 2, for example, keys 0 and 2 pass and key 1 does not.
    if (gGaiyouFlag == -1)
        return true;
    if (gGaiyouFlag == 0)
        return key == 0;
    return key == 0 || key == gGaiyouFlag;
}

QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

bool GetTateguListSize(int16_t typeId, QString& height, QString& width, QString& picture)
{
    // Cleared before Read(), so the caller holds no old texts even when the read throws.
    height.clear();
    width.clear();
    picture.clear();
    for (const ListRow& r : Read().list)
        if (r.id == typeId) {
            height = Text(r.height);
            width = Text(r.width);
            picture = Text(r.picture);
            return true;
        }
    return false;
}

void FillTateguWidthCombo(int16_t typeId, platform::ComboBox& combo)
{
    combo.Clear();
    // The set both drops repeats and sorts by number; the display order of the rows plays no part
    // for widths.
    std::set<int> widths;
    for (const MasterRow& r : Read().master)
        if (r.type == typeId && !r.width.isNull() && KeyMatches(r.key))
            widths.insert(r.width.toInt());
    for (int w : widths) {
        combo.AddItem(QString::number(w));
        combo.setItemData(combo.NewIndex(), w);
    }
}

void FillTateguHeightCombo(int16_t typeId, int16_t width, platform::ComboBox& combo)
{
    combo.Clear();
    // Repeats are found by the padded text, and the first appearance fixes the place in the list,
    // so the order of the master rows is kept.
    QStringList seen;
    for (const MasterRow& r : Read().master) {
        if (r.type != typeId || r.width.isNull() || r.width.toInt() != width || r.height.isNull() ||
            !KeyMatches(r.key))
            continue;
        const int h = r.height.toInt();
        QString text = QString::number(h);
        if (text.size() < 4)
            text.prepend(QLatin1Char(' '));
        if (seen.contains(text))
            continue;
        seen << text;
        combo.AddItem(text);
        combo.setItemData(combo.NewIndex(), h);
    }
}

namespace {
// One query on the master with bound values; a database that cannot be
// opened or read throws as the other look-ups do.
platform::QueryResult MasterQuery(const QString& sql, const QVariantList& params)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-tategu-sheet"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    platform::QueryResult r = db.exec(sql, params);
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    // The result carries its rows with it, so callers can read them after the connection has gone.
    return r;
}
} // namespace

int16_t FindTateguSheet(int16_t typeId, int16_t width, int16_t height)
{
    // In SQL a Null never equals a bound number, so a master row lacking its width or height is
    // not found here.
    const platform::QueryResult r = MasterQuery(
        QStringLiteral("SELECT \"シートID\" FROM \"建具マスタ\" WHERE \"シート属性\" = ? AND \"建具幅\" = ? "
                       "AND \"建具高\" = ? ORDER BY \"DispCode\", rowid LIMIT 1"),
        {int(typeId), int(width), int(height)});
    if (r.rows.empty() || r.rows[0].value(0).isNull())
        return -1;
    return int16_t(r.rows[0].value(0).toInt());
}

QString GetTateguSheetName(int16_t sheetId, int16_t& width, int16_t& height)
{
    if (sheetId == -1)
        return {};
    const platform::QueryResult r = MasterQuery(
        QStringLiteral("SELECT \"シート名\", \"建具幅\", \"建具高\" FROM \"建具マスタ\" WHERE \"シートID\" = ?"),
        {int(sheetId)});
    if (r.rows.empty())
        return {};
    const QVariantList& row = r.rows[0];
    // A Null size leaves the caller's value alone, each of the two on its own; a number too large
    // is clamped, so 40000 arrives as 32767.
    if (!row.value(1).isNull())
        width = int16_t(std::clamp(row.value(1).toInt(), -32768, 32767));
    if (!row.value(2).isNull())
        height = int16_t(std::clamp(row.value(2).toInt(), -32768, 32767));
    return Text(row.value(0));
}

QString GetTateguTexture(int16_t sheetId)
{
    // Returning here also means that these two ids never throw for a missing database, unlike
    // GetTateguTextureOf, which queries for them as well.
    if (sheetId == 0 || sheetId == -1)
        return QString();
    return GetTateguTextureOf(sheetId);
}

QString GetTateguTextureOf(int16_t sheetId)
{
    const platform::QueryResult r = MasterQuery(
        QStringLiteral("SELECT \"Texture\" FROM \"建具マスタ\" WHERE \"シートID\" = ?"), {int(sheetId)});
    return r.rows.empty() ? QString() : Text(r.rows[0].value(0));
}

} // namespace SheetModule
