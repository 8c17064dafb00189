#include "estimate/sheet_tategu.h"

#include <QFileInfo>
#include <QStringList>

#include "estimate/design_outline.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
#include "platform/vb/error.h"

namespace SheetModule {
namespace {

void OpenMaster(platform::Database& db)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    if (!db.open(gMasterDBPath, QStringLiteral("vozur-tategu-lists"), platform::Database::OpenMode::ReadOnly))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}

platform::QueryResult Query(platform::Database& db, const QString& sql, const QVariantList& params)
{
    platform::QueryResult r = db.exec(sql, params);
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    return r;
}

// The series filter as a clause with its bound values.
QString KeyFilter(QVariantList& params)
{
    if (gGaiyouFlag == -1)
        return QString();
    if (gGaiyouFlag == 0)
        return QStringLiteral(" AND \"Key\" = 0");
    params << int(gGaiyouFlag);
    return QStringLiteral(" AND (\"Key\" = 0 OR \"Key\" = ?)");
}

QString Text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

bool GetTateguListSize(int16_t typeId, QString& height, QString& width, QString& picture)
{
    height.clear();
    width.clear();
    picture.clear();
    platform::Database db;
    OpenMaster(db);
    const platform::QueryResult r =
        Query(db, QStringLiteral("SELECT \"高\", \"幅\", \"画像\" FROM \"建具リスト\" WHERE \"建具種別ID\" = ? "
                                 "ORDER BY \"DispCode\""),
              {int(typeId)});
    if (r.rows.empty())
        return false;
    height = Text(r.rows[0].value(0));
    width = Text(r.rows[0].value(1));
    picture = Text(r.rows[0].value(2));
    return true;
}

void FillTateguWidthCombo(int16_t typeId, platform::ComboBox& combo)
{
    combo.Clear();
    platform::Database db;
    OpenMaster(db);
    QVariantList params{int(typeId)};
    const QString filter = KeyFilter(params);
    const platform::QueryResult r =
        Query(db,
              QStringLiteral("SELECT DISTINCT \"建具幅\" FROM \"建具マスタ\" WHERE \"シート属性\" = ?") + filter +
                  QStringLiteral(" AND \"建具幅\" IS NOT NULL ORDER BY \"建具幅\""),
              params);
    for (const QVariantList& row : r.rows) {
        const int w = row.value(0).toInt();
        combo.AddItem(QString::number(w));
        combo.setItemData(combo.NewIndex(), w);
    }
}

void FillTateguHeightCombo(int16_t typeId, int16_t width, platform::ComboBox& combo)
{
    combo.Clear();
    platform::Database db;
    OpenMaster(db);
    QVariantList params{int(typeId), int(width)};
    const QString filter = KeyFilter(params);
    const platform::QueryResult r = Query(
        db,
        QStringLiteral("SELECT \"建具高\" FROM \"建具マスタ\" WHERE \"シート属性\" = ? AND \"建具幅\" = ?") + filter +
            QStringLiteral(" AND \"建具高\" IS NOT NULL ORDER BY \"DispCode\""),
        params);
    QStringList seen;
    for (const QVariantList& row : r.rows) {
        const int h = row.value(0).toInt();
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

} // namespace SheetModule
