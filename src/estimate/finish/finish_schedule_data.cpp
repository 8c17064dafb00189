// The finish schedule's data: fixed headings, the design outline's texts and
// the rooms of every storey with their finishes, fitting counts and
// accessories, split into pages of 21 and then 29 rooms.
#include <algorithm>

#include "elements/fixtures/bihin_module.h"
#include "estimate/finish/preview_data.h"
#include "plan/draw/labels.h"
#include "plan/model/design_outline.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/sys/database.h"
#include "platform/sys/uihooks.h"
#include "platform/vb/error.h"
#include "platform/vb/numeric.h"
#include "program/program_globals.h"

namespace {

// One row of a room's finish query.
struct FinishRow {
    int32_t partId = 0;
    // Kept apart from the text because a row without a matching material is dropped later, while a
    // material with an empty name still counts.
    bool nameNull = true;
    QString name;
    float quantity = 0;
};

using RowsBySheet = std::unordered_map<int, std::vector<FinishRow>>;
using NamesBySheet = std::unordered_map<int, std::vector<QString>>;

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

void appendAccessory(ScheduleRoom& room, const QString& name)
{
    if (room.AccessoryCount >= 32000)
        return;
    // Room for three more names, one printed line, is added when the count reaches the upper
    // bound. With a bound of 6, the seventh name raises it to 9.
    if (room.AccessoryCount == room.Accessories.ubound())
        room.Accessories.redimPreserve(room.AccessoryCount + 3);
    room.Accessories[room.AccessoryCount] = name;
    ++room.AccessoryCount;
}

} // namespace

// Sets the size and empties every cell. Entries run from 0 to the given bound inclusive, so a
// bound of 10 means 11 entries for each of 9 rows, 99 cells.
void FinishTable::redim(int32_t entries)
{
    upper = entries;
    cells.assign(size_t(9) * size_t(entries + 1), QString());
}

void FinishTable::redimPreserve(int32_t entries)
{
    // Row fastest: the first entries keep their places when the table grows.
    upper = entries;
    cells.resize(size_t(9) * size_t(entries + 1));
}

PreviewHeyaData::PreviewHeyaData() = default;

void PreviewHeyaData::ReportDatabaseError(const QString& text)
{
    vb::MsgBox(text, vb::vbExclamation, gAppTitle);
}

void PreviewHeyaData::InitScheduleHeadings()
{
    DocumentTitles = {QStringLiteral("設計概要書"), QStringLiteral("外部仕上書"), QStringLiteral("内部仕上表"), QString()};
    // The first eight labels go down the left half of the block and the next eight down the right.
    // The order is tied to the rows that LoadOutlineValues fills.
    OutlineLabels = {QStringLiteral("工事名称"), QStringLiteral("建築場所"), QStringLiteral("用途地域"),
                     QStringLiteral("防火指定"), QStringLiteral("工\u3000\u3000法"), QStringLiteral("面\u3000\u3000積"),
                     QStringLiteral("床 面 積"), QStringLiteral("付帯設備"), QStringLiteral("屋\u3000\u3000根"),
                     QStringLiteral("軒\u3000\u3000出"), QStringLiteral("軒\u3000\u3000裏"), QStringLiteral("外\u3000\u3000壁"),
                     QStringLiteral("基\u3000\u3000礎"), QStringLiteral(" \u3000柱\u3000 "), QStringLiteral("サ ッ シ"),
                     QString(), QString()};
    AreaLabels = {QStringLiteral("敷地面積"), QStringLiteral("建築面積"), QStringLiteral("吹抜面積"),
                  QStringLiteral("ﾍﾞﾗﾝﾀﾞ面積"), QStringLiteral("１階床面積"), QStringLiteral("２階床面積"),
                  QStringLiteral("３階床面積"), QStringLiteral("延床面積"), QString()};
    static const char* const heads[15][2] = {
        {"部屋名", ""}, {"天井仕上", "天井下地"}, {"壁仕上", "壁下地"}, {"床仕上", "床下地"}, {"廻り縁", "巾　木"},
        {"照明", "A"},  {"照明", "B"},            {"照明", "C"},        {"SW", ""},           {"SW3", ""},
        {"ｺﾝ", "ｾﾝﾄ"},  {"専", "ｺﾝ"},             {"TV", ""},           {"TEL", ""},          {"付帯付属品", ""}};
    for (size_t c = 0; c < 15; ++c)
        ScheduleHeadings[c] = {QString::fromUtf8(heads[c][0]), QString::fromUtf8(heads[c][1]), QString()};
}

void PreviewHeyaData::LoadOutlineValues()
{
    const GaiyouRec& g = gGaiyou;
    // Cleared first because rows 5 and 6 are never filled below; DrawOutlineValues puts the area
    // figures there.
    OutlineValues = {};
    for (size_t i = 0; i < 5; ++i)
        OutlineValues[i] = g.Text[i];
    OutlineValues[7] = g.Text[11];
    // Source index for each area in the order of AreaLabels, which is not the stored order: the
    // total, index 7, comes last. A label moved there needs its index moved here.
    static const int areaText[8] = {5, 6, 13, 14, 8, 9, 10, 7};
    AreaValues = {};
    // The unit is added even to an empty text, so an area that was not entered still shows it.
    for (size_t i = 0; i < 8; ++i)
        AreaValues[i] = g.Text[size_t(areaText[i])] + QStringLiteral(" ㎡");
    ExteriorValues = {};
    ExteriorValues[0][0] = g.Gaibu[0];
    ExteriorValues[0][1] = vb::CStr(g.Siyou[0]) + QStringLiteral("寸勾配");
    ExteriorValues[1][0] = vb::CStr(g.Siyou[1]);
    // From here the two cells of a row do not follow the source order: the higher index goes on
    // the left, as with 2 before 1 and 4 before 3.
    ExteriorValues[2][0] = g.Gaibu[2];
    ExteriorValues[2][1] = g.Gaibu[1];
    ExteriorValues[3][0] = g.Gaibu[4];
    ExteriorValues[3][1] = g.Gaibu[3];
    ExteriorValues[4][0] = g.Gaibu[5];
    ExteriorValues[5][0] = g.Gaibu[6];
    ExteriorValues[6][0] = g.Gaibu[7];
    Remarks = g.Text[12];
}

// Maps each room id to its sort code. It throws on a failed query, so callers keep it inside the
// try block that reports database errors.
std::unordered_map<int, int16_t> PreviewHeyaData::ReadDispCodes(platform::Database& db)
{
    std::unordered_map<int, int16_t> codes;
    const platform::QueryResult r =
        db.exec(QStringLiteral("SELECT \"部屋ID\", \"DispCode\" FROM \"部屋リスト\" ORDER BY rowid"));
    if (!r.ok)
        throw vb::RuntimeError(3078, r.error);
    for (const QVariantList& row : r.rows) {
        // A null code sorts as 0, and the clamp keeps larger numbers from wrapping when they are
        // narrowed to 16 bits.
        const int code = row.value(1).isNull() ? 0 : std::clamp(row.value(1).toInt(), -32768, 32767);
        codes.emplace(row.value(0).toInt(), int16_t(code));   // the first record of an id counts
    }
    return codes;
}

// Takes a storey counted from 0, while the object lists used here start at 1 for it. The rooms
// come back in sort order, which sets their order in both the schedule and the estimate.
std::vector<StoreyRoom> PreviewHeyaData::GetStoreyRooms(const std::unordered_map<int, int16_t>& dispCodes,
                                                        int16_t storey)
{
    std::vector<StoreyRoom> list;
    ForEachOnList(int16_t(storey + 1), [&](int16_t n) {
        const DrawNode& d = gDrawNode[n];
        if ((d.Kind & KindFlag::TestMask) != ObjKind::Room)
            return;
        StoreyRoom room;
        room.Node = n;
        if (const RoomRec* rec = gRoomRec.find(d.RecIndex))
            room.RoomId = rec->RoomId;
        const auto it = dispCodes.find(room.RoomId);
        // A room without a listed code goes behind the listed ones; only a code of 32767 sorts
        // after it.
        room.DispCode = it == dispCodes.end() ? int16_t(32766) : it->second;
        list.push_back(room);
    });
    SortRoomsByDispCode(list);
    return list;
}

void PreviewHeyaData::SortRoomsByDispCode(std::vector<StoreyRoom>& list)
{
    for (size_t k = 1; k < list.size(); ++k) {
        const StoreyRoom t = list[k];
        size_t m = k;
        // The >= moves a later room in front of an earlier one with the same code. Rooms A, B, C
        // with codes 5, 5, 3 end as C, B, A, so a stable library sort would give another order.
        while (m > 0 && list[m - 1].DispCode >= t.DispCode) {
            list[m] = list[m - 1];
            --m;
        }
        list[m] = t;
    }
}

void PreviewHeyaData::clearSchedule()
{
    SchedulePages.redim(1);
    for (SchedulePage& p : SchedulePages)
        p = SchedulePage();
    // An empty schedule still counts as one page, so its headings and grid can be drawn.
    PageCount = 1;
}

// Reads all rows into maps by sheet number first, then walks the storeys and hands each room its
// rows. The outline is loaded before the database is opened, so it is there even when this returns
// false with an empty schedule.
bool PreviewHeyaData::LoadScheduleData()
{
    LoadOutlineValues();
    clearSchedule();
    platform::Database db;
    std::unordered_map<int, int16_t> codes;
    RowsBySheet rows;
    NamesBySheet accessories;
    try {
        if (!db.open(gMasterDBPath, QStringLiteral("vozur-finish"), platform::Database::OpenMode::ReadOnly))
            throw vb::RuntimeError(3044, db.lastError());
        codes = ReadDispCodes(db);
        // Every room's rows at once, in the order one room's query gives them.
        bool ok = db.forEach(
            QStringLiteral("SELECT b.\"シートNo\", b.\"部位ID\", m.\"部材名\", b.\"積算数量\" FROM \"物件シート\" b "
                           "LEFT JOIN \"部材マスタ\" m ON b.\"部材ID\" = m.\"部材ID\" WHERE b.\"種別\" = 2 "
                           "ORDER BY b.\"シートNo\", b.\"部位ID\", b.\"積算ID\""),
            {}, [&](const QVariantList& v) {
                FinishRow row;
                row.partId = v.value(1).toInt();
                row.nameNull = v.value(2).isNull();
                row.name = text(v.value(2));
                row.quantity = v.value(3).isNull() ? 0.0f : float(v.value(3).toDouble());
                rows[v.value(0).toInt()].push_back(std::move(row));
                return true;
            });
        // The second query is skipped once the first has failed, so the error reported is the
        // first one's.
        ok = ok && db.forEach(
                       QStringLiteral("SELECT b.\"シートNo\", m.\"部材名\" FROM \"物件シート\" b LEFT JOIN \"部材マスタ\" m "
                                      "ON b.\"部材ID\" = m.\"部材ID\" WHERE b.\"種別\" = 4 AND b.\"部位ID\" = 10 "
                                      "AND b.\"積算数量\" > 0 ORDER BY b.\"シートNo\", b.\"積算ID\""),
                       {}, [&](const QVariantList& v) {
                           accessories[v.value(0).toInt()].push_back(text(v.value(1)));
                           return true;
                       });
        if (!ok)
            throw vb::RuntimeError(3078, db.lastError());
    } catch (const vb::RuntimeError& e) {
        ReportDatabaseError(e.description());
        return false;
    }

    // j is the page, i the row on it and c the last row index that page can take: 20 for the 21
    // rooms of page 1, then 28 for 29.
    int32_t j = 0, i = 0, c = 20;
    static const std::vector<FinishRow> kNoRows;
    for (int16_t s = 0; s < 3; ++s) {
        for (const StoreyRoom& sr : GetStoreyRooms(codes, s)) {
            const int16_t node = sr.Node;
            const RoomRec* rec = gRoomRec.find(gDrawNode[node].RecIndex);
            const QString name = rec ? CommonVozurModule::GetPlainText(rec->LabelText) : QString();
            const vb::Array<int16_t> fixtures = BihinModule::MakeObjectOutlineRegion(node, 0);
            // Tested before a room is placed, so a full page brings no empty one after it: 21
            // rooms make one page, 22 make two and 51 make three.
            if (i > c) {
                ++j;
                PageCount = int16_t(j + 1);
                SchedulePages.redimPreserve(j + 1);
                i = 0;
                c = 28;
            }
            // Taken only after the page array has grown, because growing may move its elements.
            SchedulePage& page = SchedulePages[j];
            page.RoomCount = int16_t(i + 1);
            page.Rooms.redimPreserve(i + 1);
            ScheduleRoom& room = page.Rooms[i];
            room = ScheduleRoom();
            room.Storey = int16_t(s + 1);
            room.SheetNo = node;
            room.RoomName = name;
            room.Finishes.redim(10);
            room.Accessories.redim(6);
            // Both counts start at 1, so a room without finishes still takes its two lines.
            room.UpperLines = 1;
            room.LowerLines = 1;
            std::array<float, 9> sums{};
            // The sheet number in the database is the room's node number.
            const auto found = rows.find(node);
            for (const FinishRow& row : found == rows.end() ? kNoRows : found->second) {
                // Zero and small negative quantities pass; only -1 and below drop a row.
                if (row.nameNull || row.quantity <= -1.0f)
                    continue;
                const int32_t p = row.partId / 10;
                // Ids 10 to 80 fill rows 0 to 7 by their tens, so 30 goes to row 2. Ids 81 to 89
                // and 171 to 179 match no branch and are ignored.
                if (row.partId >= 10 && row.partId <= 80) {
                    const int r = p - 1;
                    int16_t& count = room.FinishCounts[size_t(r)];
                    if (count >= 32000)   // the count is 16-bit
                        continue;
                    // The bound is raised before entry number upper is written, which keeps count
                    // inside the table.
                    if (count == room.Finishes.upper)
                        room.Finishes.redimPreserve(count + 10);
                    room.Finishes.at(r, count) = row.name;
                    ++count;
                    // Odd tens are printed on a column's upper line and even tens on its lower
                    // one. Each counter keeps the longest list of its kind.
                    int16_t& lines = p % 2 ? room.UpperLines : room.LowerLines;
                    lines = std::max(lines, count);
                } else if (row.partId >= 90 && row.partId <= 170) {
                    sums[size_t(p - 9)] += row.quantity;
                } else if (row.partId == 180) {
                    appendAccessory(room, row.name);
                }
            }
            for (size_t k = 0; k < 9; ++k) {
                // A sum of zero formats to an empty text, which DrawFinishRows leaves blank. More
                // than two characters would not fit the narrow column, so 100 becomes "#".
                QString t = vb::Format(sums[k], QStringLiteral("###"));
                if (t.size() > 2)
                    t = QStringLiteral("#");
                room.FittingCounts[k] = t;
            }
            // The region's nodes stand at 1 to its upper bound.
            for (int32_t f = 1; f <= fixtures.ubound(); ++f) {
                const auto it = accessories.find(fixtures[f]);
                if (it == accessories.end())
                    continue;
                for (const QString& a : it->second)
                    if (!a.isEmpty())
                        appendAccessory(room, a);
            }
            // The division rounds up to lines of three: 7 accessories need 3 lines. The larger of
            // the two sides sets the room's height.
            room.LineCount = int16_t(std::max(room.UpperLines + room.LowerLines, (room.AccessoryCount + 2) / 3));
            ++i;
        }
    }
    return true;
}
