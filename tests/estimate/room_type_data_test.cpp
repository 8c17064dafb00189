// The shipped estimate database speaks the room-type codes the area table
// counts by: a bathroom is no porch, a corridor no void.
#include <gtest/gtest.h>

#include <map>

#include <QTemporaryDir>

#include "elements/fittings/estimate_db.h"
#include "platform/sys/database.h"

namespace {

class ShippedRoomTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(MakeEstimateDb(dir.filePath(QStringLiteral("qs_Engine3.mfl"))));
        ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("qs_Engine3.mfl")), QStringLiteral("room-type-data")));
    }
    // name -> value of the first column, over the rows of a query.
    std::map<QString, int> byName(const QString& sql)
    {
        std::map<QString, int> out;
        db.forEach(sql, {}, [&](const QVariantList& row) {
            out[row.value(0).toString()] = row.value(1).toInt();
            return true;
        });
        return out;
    }

    QTemporaryDir dir;
    platform::Database db;
};

// -1 for a name the table lacks.
int codeOf(const std::map<QString, int>& m, const char* name)
{
    const auto it = m.find(QString::fromUtf8(name));
    return it == m.end() ? -1 : it->second;
}

TEST_F(ShippedRoomTypes, EveryFlagWordIsItsColumnsAndItsCode)
{
    const auto wrong = byName(QStringLiteral(
        "SELECT \"部屋タイプ\", \"Flag\" FROM \"部屋タイプ\" WHERE \"Flag\" <> -\"床なし\"*512 - \"天井なし\"*256 "
        "- \"壁なし\"*128 - \"床面積\"*64 - \"建築面積\"*32 - \"施工面積\"*16 + \"タイプコード\""));
    EXPECT_TRUE(wrong.empty()) << wrong.begin()->first.toStdString();
    // Each room-list entry names a type and carries that type's flag word.
    const auto orphans = byName(QStringLiteral(
        "SELECT l.\"部屋名\", l.\"フラグ\" FROM \"部屋リスト\" l LEFT JOIN \"部屋タイプ\" t "
        "ON t.\"タイプコード\" = (l.\"フラグ\" & 15) WHERE t.\"Flag\" IS NULL OR t.\"Flag\" <> l.\"フラグ\""));
    EXPECT_TRUE(orphans.empty()) << orphans.begin()->first.toStdString();
}

TEST_F(ShippedRoomTypes, NamesMapToTheCodesTheAreaTableCounts)
{
    const auto types = byName(QStringLiteral("SELECT \"部屋タイプ\", \"タイプコード\" FROM \"部屋タイプ\""));
    const auto list = byName(QStringLiteral("SELECT \"部屋名\", \"フラグ\" & 15 FROM \"部屋リスト\""));
    const std::pair<const char*, int> special[] = {{"ポーチ", 1},     {"吹抜", 3}, {"テラス", 4}, {"ベランダ", 5},
                                                   {"バルコニー", 6}, {"玄関", 9}, {"和室", 11}};
    for (const auto& [name, code] : special) {
        EXPECT_EQ(codeOf(types, name), code) << name;
        if (code == 1 || code == 6 || code == 9 || code == 11)
            EXPECT_EQ(codeOf(list, name), code) << name;
    }
    // Ordinary rooms are 0, 14 or 15: none of them counts as a porch or a
    // void, nor opens the ceiling below it (2 and 3).
    auto ordinary = [](int code) { return code == 0 || code == 14 || code == 15; };
    for (const char* name : {"居室", "水廻り", "収納"})
        EXPECT_TRUE(ordinary(codeOf(types, name))) << name;
    for (const char* name : {"洋室", "ＬＤＫ", "浴室", "洗面所", "トイレ", "収納", "廊下"})
        EXPECT_TRUE(ordinary(codeOf(list, name))) << name;
    // The first rows stay where the room attribute dialog lists them.
    QStringList order;
    db.forEach(QStringLiteral("SELECT \"部屋タイプ\" FROM \"部屋タイプ\" ORDER BY rowid LIMIT 7"), {},
               [&](const QVariantList& row) {
                   order << row.value(0).toString();
                   return true;
               });
    EXPECT_EQ(order, (QStringList{"居室", "水廻り", "収納", "階段", "ポーチ", "バルコニー", "和室"}));
}

} // namespace
