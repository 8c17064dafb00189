/*
 * Writes the ten area rows of the estimate database and supplies company and design-outline texts
 * by item code. The area update first collects and checks all its values from the global outline
 * and area texts, then writes them in one transaction. Company items come from a single database
 * row, which can be read once and passed on for several items; the outline and date items need no
 * database. Both paths share one helper for opening the master database, and failures reach the
 * caller as vb::RuntimeError.
 */
#include "plan/model/area_table.h"

#include <QDate>
#include <QFileInfo>

#include "plan/model/design_outline.h"
#include "plan/model/sheet_rows.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "platform/vb/strings.h"

namespace {

const QString kConnection = QStringLiteral("vozur-area-table");

// A path that is empty or names no file raises ErrFileNotFound before any open is tried; a file
// that exists but does not open raises ErrPathFileAccess with the database's own message.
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
            // The row number is 1-based and the table 0-based: row 5 reads kOutlineTextOfRow[4] =
            // 7, hence gGaiyou.Text[7].
            source = gGaiyou.Text[std::size_t(kOutlineTextOfRow[id - 1])];
            // An empty outline text is stored as "0.00", which also makes disp false. Rows 9 and
            // 10 get no such default.
            if (source.isEmpty())
                source = QStringLiteral("0.00");
            stored = vb::StrConv(source, vb::vbNarrow);
        } else {
            // The order is crossed: row 9 takes gAreaTexts[1] and row 10 takes gAreaTexts[0].
            source = gAreaTexts[id == 9 ? 1 : 0];
            stored = source;
            text = source;
        }
        // Full-width digits are narrowed before the conversion, so they count as numbers too. CSng
        // throws on other text, which must happen here, ahead of the transaction.
        const bool disp = vb::CSng(vb::StrConv(source, vb::vbNarrow)) != 0.0f;
        rows.push_back({id, stored, disp});
    }
    const bool ok = db.inTransaction([&] {
        for (const Row& r : rows) {
            const QVariant found = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"面積表\" WHERE ID = ?"), {r.id});
            // An invalid value means the query itself failed, unlike a count of 0, which only
            // means the row is absent.
            if (!found.isValid())
                return false;
            if (found.toInt() == 0)
                continue;   // a missing row is skipped
            // DispFlag holds -1 for true, the Visual Basic convention, so an area of 12.50 stores
            // -1 and one of 0.00 stores 0.
            if (!db.execute(QStringLiteral("UPDATE \"面積表\" SET \"面積\" = ?, DispFlag = ? WHERE ID = ?"),
                            {r.value, r.disp ? -1 : 0, r.id}))
                return false;
        }
        return true;
    });
    if (!ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, db.lastError());
}

CompanyRecord ReadCompanyRecord()
{
    const QString sql = QStringLiteral("SELECT \"会社名\", \"会社所在地1\", \"会社所在地2\", \"郵便番号\", "
                                       "\"TEL番号\", \"FAX番号\" FROM \"会社情報\" WHERE Mark = 1 LIMIT 1");
    // Declared outside the branches because the local database lives only until the end of the
    // else block, while the rows are used after it.
    platform::QueryResult r;
    if (gSheetDB.isOpen()) {
        r = gSheetDB.exec(sql);
    } else {
        platform::Database db;
        openDatabase(db, platform::Database::OpenMode::ReadOnly);
        r = db.exec(sql);
    }
    if (!r.ok)
        throw vb::RuntimeError(vb::ErrPathFileAccess, r.error);
    if (r.rows.empty())
        throw vb::RuntimeError(3021);   // no current record
    const QVariantList& v = r.rows.front();
    const auto text = [&v](int i) { return i < v.size() && !v[i].isNull() ? v[i].toString() : QString(); };
    // Positions follow both the column order of the SELECT and the member order of CompanyRecord;
    // a change to one needs the same change in the others.
    return {text(0), text(1), text(2), text(3), text(4), text(5)};
}

// Must match the cases of CompanyInfoText that use the record: GetCompanyInfo passes an empty
// record for a code refused here.
bool IsCompanyRecordCode(int16_t code) { return (code >= 0 && code <= 5) || code == 9 || code == 10; }

QString CompanyInfoText(const CompanyRecord& c, int16_t code)
{
    switch (code) {
    case 0: return c.Name;
    case 1: return c.Address1;
    case 2: return c.Address2;
    case 3:
        // The separator stays even when a number is missing: Tel "12" and Fax "34" give "TEL 12 /
        // FAX 34", and without the Fax "TEL 12 / " remains.
        return (c.Tel.isEmpty() ? QString() : QStringLiteral("TEL ") + c.Tel) + QStringLiteral(" / ")
               + (c.Fax.isEmpty() ? QString() : QStringLiteral("FAX ") + c.Fax);
    case 4: return c.Tel;
    case 5: return c.Fax;
    case 6: return gGaiyou.Text[0];
    case 7: return gGaiyou.Text[1];
    case 8: return vb::Format(QDate::currentDate(), QStringLiteral("Short Date"));
    case 9: return c.Zip;
    case 10: return c.Zip.isEmpty() ? QString() : QStringLiteral("〒") + c.Zip;
    default: return QString();
    }
}

// Record codes run a query on each call and can throw; codes 6 to 8 and unknown codes do not touch
// the database.
QString GetCompanyInfo(int16_t code)
{
    return CompanyInfoText(IsCompanyRecordCode(code) ? ReadCompanyRecord() : CompanyRecord{}, code);
}

} // namespace CommonVozurModule
