#include "plan/model/area_table.h"

#include <QDate>
#include <QFileInfo>

#include "plan/model/design_outline.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace {

const QString kConnection = QStringLiteral("vozur-area-table");

void openDatabase(platform::Database& db, platform::Database::OpenMode mode)
{
    if (gMasterDBPath.isEmpty() || !QFileInfo::exists(gMasterDBPath))
        throw vb::RuntimeError(vb::ErrFileNotFound);
    if (!db.open(gMasterDBPath, kConnection, mode))
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}

// Design-outline text of rows 1 to 8.
const int kOutlineTextOfRow[8] = {5, 8, 9, 10, 7, 6, 14, 13};

} // namespace

namespace CommonVozurModule {

void UpdateAreaTable(QString& text)
{
    platform::Database db;
    openDatabase(db, platform::Database::OpenMode::ReadWrite);
    if (!db.hasTable(QStringLiteral("面積表")))
        throw vb::RuntimeError(vb::ErrPathFileAccess, QStringLiteral("面積表"));

    struct Row {
        int id;
        QString value;
        bool disp;
    };
    std::vector<Row> rows;
    // Every value is checked before anything is written, so a bad area
    // leaves the table as it was.
    for (int id = 1; id <= 10; ++id) {
        QString source;
        QString stored;
        if (id <= 8) {
            source = gGaiyou.Text[std::size_t(kOutlineTextOfRow[id - 1])];
            if (source.isEmpty())
                source = QStringLiteral("0.00");
            stored = vb::StrConv(source, vb::vbNarrow);
        } else {
            source = gAreaTexts[id == 9 ? 1 : 0];
            stored = source;
            text = source;
        }
        const bool disp = vb::CSng(vb::StrConv(source, vb::vbNarrow)) != 0.0f;
        rows.push_back({id, stored, disp});
    }
    const bool ok = db.inTransaction([&] {
        for (const Row& r : rows) {
            const QVariant found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"面積表\" WHERE ID = ?"), {r.id});
            if (!found.isValid())
                return false;
            if (found.toInt() == 0)
                continue;   // a missing row is skipped
            if (!db.execute(QStringLiteral("UPDATE \"面積表\" SET \"面積\" = ?, DispFlag = ? WHERE ID = ?"),
                            {r.value, r.disp ? -1 : 0, r.id}))
                return false;
        }
        return true;
    });
    if (!ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}

QString GetCompanyInfo(int16_t code)
{
    platform::Database db;
    openDatabase(db, platform::Database::OpenMode::ReadOnly);

    auto column = [&](const char* name) -> QString {
        const platform::QueryResult r = db.exec(
            QStringLiteral("SELECT \"%1\" FROM \"会社情報\" WHERE Mark = 1 LIMIT 1").arg(QString::fromUtf8(name)));
        if (!r.ok)
            throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
        if (r.rows.empty())
            throw vb::RuntimeError(3021);   // no current record
        const QVariant v = r.rows.front().value(0);
        return v.isNull() ? QString() : v.toString();
    };

    switch (code) {
    case 0: return column("会社名");
    case 1: return column("会社所在地1");
    case 2: return column("会社所在地2");
    case 3: {
        const QString tel = column("TEL番号");
        const QString fax = column("FAX番号");
        return (tel.isEmpty() ? QString() : QStringLiteral("TEL ") + tel) + QStringLiteral(" / ")
               + (fax.isEmpty() ? QString() : QStringLiteral("FAX ") + fax);
    }
    case 4: return column("TEL番号");
    case 5: return column("FAX番号");
    case 6: return gGaiyou.Text[0];
    case 7: return gGaiyou.Text[1];
    case 8: return vb::Format(QDate::currentDate(), QStringLiteral("Short Date"));
    case 9: return column("郵便番号");
    case 10: {
        const QString zip = column("郵便番号");
        return zip.isEmpty() ? QString() : QStringLiteral("〒") + zip;
    }
    default: return QString();
    }
}

} // namespace CommonVozurModule

namespace CommonModule {

void RefreshDesignSummary()
{
    // The design-outline window's silent OK path belongs to the estimate
    // subsystem; what is here is the area-table refresh that follows it.
    QString text = QStringLiteral("0.00");
    CommonVozurModule::UpdateAreaTable(text);
}

} // namespace CommonModule
