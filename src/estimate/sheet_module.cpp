/*
 * Answers single-value questions from the master database at gMasterDBPath, and finds the nearest
 * point of a list without any database. Each look-up opens its own read-only connection under its
 * own name, runs one query and lets the connection go on return, so nothing is cached between
 * calls. The sheet name, call name and fixture default look-ups throw when the file or the query
 * fails, while GetOtherDefaultSheet turns the same failures into -1.
 */
#include "estimate/sheet_module.h"

#include <QFileInfo>

#include "plan/geometry/plan_geometry.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"

namespace SheetModule {
QString GetMasterSheetName(const QString& table, int16_t sheetId)
{
    if (sheetId == -1)
        return QString();
    // Testing the path before opening keeps a missing file (ErrFileNotFound) apart from a file
    // that cannot be opened or queried (ErrPathFileAccess).
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-sheet-name"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    // A table name cannot be a bound parameter in SQL, so it goes into the text as a quoted
    // identifier; only the id is bound.
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"シート名\" FROM %1 WHERE \"シートID\" = ? LIMIT 1")
                    .arg(platform::QuoteIdentifier(table)),
                {int(sheetId)});
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    if (r.rows.empty() || r.rows.front().value(0).isNull())
        return QString();
    return r.rows.front().value(0).toString();
}

QString GetTateguName(int16_t sheetId)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-tategu-name"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"呼称\" FROM \"建具マスタ\" WHERE \"シートID\" = ?"), {int(sheetId)});
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    if (r.rows.empty() || r.rows.front().value(0).isNull())
        return QString();
    return r.rows.front().value(0).toString();
}

void GetBihinDefaultSheet(int16_t code, int16_t& sheet)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-fixture-default"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
    // Three ways to the row: code 200 and up goes by name, 101 looks up ID 101, and the rest are
    // shifted by one, so 5 looks up ID 6 and 150 looks up ID 151.
    const platform::QueryResult r =
        code >= 200 ? db.exec(QStringLiteral("SELECT \"デフォルト\" FROM \"備品リスト\" WHERE \"備品名\" = ? LIMIT 1"),
                              {BihinModule::GetBihinKindName(code)})
                    : db.exec(QStringLiteral("SELECT \"デフォルト\" FROM \"備品リスト\" WHERE \"備品ID\" = ? LIMIT 1"),
                              {(code >= 100 && code <= 103) ? int(code) : int(code) + 1});
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    // No row answers 0, while a row whose default is Null, empty or not a number answers -1 below;
    // the two results must stay distinct.
    if (r.rows.empty()) {
        sheet = 0;
        return;
    }
    const QVariant v = r.rows.front().value(0);
    bool ok = false;
    const int value = v.toInt(&ok);
    sheet = v.isNull() || v.toString().isEmpty() || !ok ? int16_t(-1) : int16_t(value);
}

int16_t GetOtherDefaultSheet(int16_t item)
{
    // A drawing element without a sheet is still made, so every failure is
    // "no default" rather than an error.
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        return -1;
    platform::Database db;
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-other-default"), platform::Database::OpenMode::ReadOnly))
        return -1;
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"デフォルト\" FROM \"その他リスト\" WHERE \"項目ID\" = ? LIMIT 1"), {int(item)});
    if (!r.ok || r.rows.empty())
        return -1;
    const QVariant v = r.rows.front().value(0);
    bool ok = false;
    const int value = v.toInt(&ok);
    // A stored 0 counts as no default here, whereas GetBihinDefaultSheet passes it on. The range
    // test has to come before the cast, or 40000 would wrap to -25536.
    if (v.isNull() || !ok || value == 0 || value < INT16_MIN || value > INT16_MAX)
        return -1;
    return int16_t(value);
}
} // namespace SheetModule

namespace TextModule {
PlanPoint NearestPoint(PlanPoint p, const PointArray& points)
{
    PlanPoint best = p;
    // -1 marks that no point has been taken yet, so the first entry is accepted whatever its
    // distance.
    int64_t bestDistance = -1;
    for (const PlanPoint& q : points) {
        const int64_t d = CommonModule::Distance(p, q);
        if (bestDistance < 0 || d < bestDistance) {
            best = q;
            bestDistance = d;
        }
    }
    return best;
}
} // namespace TextModule
