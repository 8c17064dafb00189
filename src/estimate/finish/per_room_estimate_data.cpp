// The per-room estimate's data: every room's estimate rows by part with
// material, quantity, unit, price and amount, pages of 41 row lines and the
// subtotal of the amounts as printed.
#include <algorithm>
#include <cmath>

#include "estimate/finish/preview_data.h"
#include "plan/draw/labels.h"
#include "plan/model/design_outline.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/sys/database.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"

namespace {

// Turns the priced rows of the database into estimate pages and a subtotal. LoadEstimateData first
// gathers formatted rows by sheet number, each with its rounded amount beside it, then takes the
// rooms in the order GetStoreyRooms gives and lays them out. A room is kept on one page where it
// fits and is cut into pieces where it is longer than a page. The subtotal is built from the
// rounded amounts during the same walk, so rows and total always cover the same set.
struct PriceRow {
    int32_t partId = 0;
    EstimateRow row;
    int64_t amount = 0;   // as cell 4 shows it
};

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Nearest whole number, halves to even; out of range clamps.
int64_t wholeEven(double v)
{
    // Infinity and not-a-number both become 0; only finite values are clamped.
    if (!std::isfinite(v))
        return 0;
    const double r = vb::RoundEven(v);
    // The limit lies a little below the largest 64-bit integer, so the cast below never sees a
    // value it cannot hold. Halves go to the even side: 2.5 gives 2 and 3.5 gives 4.
    if (r >= 9.2e18)
        return INT64_MAX;
    if (r <= -9.2e18)
        return INT64_MIN;
    return int64_t(r);
}

} // namespace

void PreviewHeyaData::InitEstimateHeadings()
{
    EstimateHeadings = {QStringLiteral("部 屋 名"), QString(), QStringLiteral("内　　　　　容"), QString(),
                        QStringLiteral("数 量"), QStringLiteral("単位"), QStringLiteral("単 価"), QStringLiteral("金　額"),
                        QStringLiteral("備考")};
    EstimateTitle = QStringLiteral("部 屋 別 見 積 書");
    TotalTexts[0] = QStringLiteral("小　　計");
}

void PreviewHeyaData::clearEstimate()
{
    EstimatePages.redim(1);
    for (EstimatePage& p : EstimatePages)
        p = EstimatePage();
    PageCount = 1;
    // Gives the total a valid text at once, so a failed load shows 0 and not the sum of an earlier
    // one.
    TotalTexts[1] = vb::Format(int64_t(0), QStringLiteral("###,###,##0"));
}

bool PreviewHeyaData::LoadEstimateData()
{
    clearEstimate();
    platform::Database db;
    std::unordered_map<int, int16_t> codes;
    std::unordered_map<int, std::vector<PriceRow>> rows;
    try {
        if (!db.open(gMasterDBPath, QStringLiteral("vozur-finish"), platform::Database::OpenMode::ReadOnly))
            throw vb::RuntimeError(3044, db.lastError());
        codes = ReadDispCodes(db);
        const bool ok = db.forEach(
            QStringLiteral(
                "SELECT b.\"シートNo\", l.\"部屋名\", b.\"部位ID\", p.\"部位\", b.\"部材ID\", m.\"部材名\", b.\"積算数量\", "
                "m.\"単位\", m.\"見積単価\", m.\"見積単価\" * b.\"積算数量\" AS \"金額\", b.\"積算ID\" "
                "FROM ((\"物件シート\" b LEFT JOIN \"部屋リスト\" l ON b.\"シート属性\" = l.\"部屋ID\") "
                "LEFT JOIN \"部位マスタ部屋\" p ON b.\"部位ID\" = p.\"部位ID\") "
                "LEFT JOIN \"部材マスタ\" m ON b.\"部材ID\" = m.\"部材ID\" "
                "WHERE b.\"種別\" = 2 AND b.\"部位ID\" < 90 AND b.\"部材ID\" IS NOT NULL AND b.\"積算数量\" <> 0 "
                "ORDER BY b.\"シートNo\", b.\"部位ID\", b.\"積算ID\""),
            {}, [&](const QVariantList& v) {
                PriceRow pr;
                pr.partId = v.value(2).toInt();
                // Rows without a part (below 10) are no part of the estimate.
                if (pr.partId < 10)
                    return true;
                EstimateRow& row = pr.row;
                row.SekisanID = v.value(10).toInt();
                row.BuzaiID = v.value(4).isNull() ? 0 : v.value(4).toInt();
                const double quantity = v.value(6).isNull() ? 0.0 : v.value(6).toDouble();
                const double price = v.value(8).isNull() ? 0.0 : v.value(8).toDouble();
                const double amount = v.value(9).isNull() ? 0.0 : v.value(9).toDouble();
                row.Cells[0] = text(v.value(5));
                row.Cells[1] = vb::Format(quantity, QStringLiteral("0.00"));
                row.Cells[2] = text(v.value(7));
                // The test uses the quantity as printed, not as stored. 1.004 prints as 1.00, so
                // its unit price stays blank and the amount alone is shown.
                if (vb::Val(row.Cells[1]) != 1.0)
                    row.Cells[3] = vb::Format(wholeEven(price), QStringLiteral("###,###"));
                // Rounded from the product of the exact price and quantity, not from the printed
                // cells. The total adds these whole numbers: amounts of 10.5 and 20.5 print as 10
                // and 20 and give 30.
                pr.amount = wholeEven(amount);
                row.Cells[4] = vb::Format(pr.amount, QStringLiteral("###,###,###"));
                rows[v.value(0).toInt()].push_back(std::move(pr));
                return true;
            });
        if (!ok)
            throw vb::RuntimeError(3078, db.lastError());
    } catch (const vb::RuntimeError& e) {
        ReportDatabaseError(e.description());
        return false;
    }

    // The subtotal takes the 42nd line of a page.
    const int32_t capacity = std::max<int32_t>(1, LinesPerPage - 1);
    int32_t j = 0, i = 0, r = 0;
    int64_t total = 0;
    auto newPage = [&] {
        ++j;
        PageCount = int16_t(j + 1);
        EstimatePages.redimPreserve(j + 1);
        i = 0;
        r = 0;
    };
    for (int16_t s = 0; s < 3; ++s) {
        for (const StoreyRoom& sr : GetStoreyRooms(codes, s)) {
            const int16_t node = sr.Node;
            const auto found = rows.find(node);
            if (found == rows.end() || found->second.empty())
                continue;
            const std::vector<PriceRow>& all = found->second;
            const RoomRec* rec = gRoomRec.find(gDrawNode[node].RecIndex);
            const QString name = rec ? CommonVozurModule::GetPlainText(rec->LabelText) : QString();
            const int32_t n = int32_t(std::min<size_t>(all.size(), 32000));
            // A room that does not fit in the rest of the page starts a new one: after 35 lines,
            // 10 more exceed 41. On a page without rooms a break would gain nothing, so it is
            // skipped.
            if (i > 0 && r + n > capacity)
                newPage();
            // A room longer than a page goes on in pieces under its name.
            for (int32_t pos = 0; pos < n;) {
                // At least one line is free here, because either the page is new or the whole room
                // fits. A room of 100 rows is cut into 41, 41 and 18.
                const int32_t take = std::min(n - pos, capacity - r);
                EstimatePage& page = EstimatePages[j];
                page.RoomCount = int16_t(i + 1);
                page.Rooms.redimPreserve(i + 1);
                EstimateRoom& room = page.Rooms[i];
                room = EstimateRoom();
                room.Storey = int16_t(s + 1);
                room.SheetNo = node;
                room.RoomName = name;
                room.RowCount = int16_t(take);
                for (int32_t k = pos; k < pos + take; ++k) {
                    const PriceRow& pr = all[size_t(k)];
                    // Rows are grouped by the tens of their part id, so 80 to 89 share the eighth
                    // group.
                    const int32_t p = pr.partId / 10;
                    if (p < 1 || p > 8)
                        continue;
                    int16_t& count = room.PartCounts[size_t(p - 1)];
                    vb::Array<EstimateRow>& list = room.Rows[size_t(p - 1)];
                    list.redimPreserve(count + 1);
                    list[count] = pr.row;
                    ++count;
                    // On overflow the builtin stores a wrapped sum, which is replaced by the limit
                    // on the side the amount was pushing towards.
                    if (__builtin_add_overflow(total, pr.amount, &total))
                        total = pr.amount > 0 ? INT64_MAX : INT64_MIN;
                }
                ++i;
                r += take;
                pos += take;
                // A page is added only while rows remain, so a room that ends exactly at the
                // bottom leaves no empty page behind it.
                if (pos < n)
                    newPage();
            }
        }
    }
    TotalTexts[1] = vb::Format(total, QStringLiteral("###,###,##0"));
    return true;
}
