// Fitting values: the type id that keys the estimate tables, the two name
// lines and the top heights of a sloped opening.
#include <gtest/gtest.h>

#include "app/app_globals.h"
#include "elements/fittings/tategu_module.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"

using namespace TateguModule;

namespace {

// One row of the id table: the three inputs and the id expected from them, 8 * kind + 4 for wood +
// ((maisu - 1) % 4) + 1 + 256 * floor((maisu - 1) / 4). For {8, 1, 5} that is 64 + 4 + 1 + 256 =
// 325.
struct TypeIdCase {
    int16_t kind, wood, maisu, id;
};

TEST(TateguTypeId, PacksKindMaterialAndVariant)
{
    // The wood value -1 gives the same id as 1, so what counts is whether it is nonzero, not its
    // amount.
    const TypeIdCase cases[] = {
        {0, 0, 1, 1},     {0, 0, 2, 2},     {1, 0, 1, 9},     {8, 1, 5, 325},  {15, 1, 8, 384},
        {0, 1, 1, 5},     {2, 0, 4, 20},    {7, 0, 4, 60},    {8, 1, 8, 328},  {0, -1, 1, 5},
        // Variant 0 (no variant pressed): 8 * kind + 4 * wood - 256.
        {0, 0, 0, -256},  {8, 1, 0, -188},  {15, 0, 0, -136}, {3, 1, 0, -228},
        // Negative variants keep floor and the signed remainder.
        {0, 0, -3, -255}, {0, 0, -2, -258},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeTateguTypeCode(c.kind, c.wood, c.maisu), c.id)
            << "kind " << c.kind << " wood " << c.wood << " maisu " << c.maisu;
}

// The round trip holds because the parts of id - 1 don't overlap: variant 0..3, wood in steps of
// 4, kind in steps of 8 below 256, then groups of four variants. Id 325 gives 324: kind 40 % 32 =
// 8, wood 81 % 2 = 1, variant 0 + 1 + 4 = 5. Starting at maisu 1 keeps id - 1 from going negative,
// where / and % would round toward zero.
TEST(TateguTypeId, DecodesBackForEveryPaletteValue)
{
    for (int16_t kind = 0; kind <= 16; ++kind)
        for (int16_t wood = 0; wood <= 1; ++wood)
            for (int16_t maisu = 1; maisu <= 8; ++maisu) {
                const int id = MakeTateguTypeCode(kind, wood, maisu);
                EXPECT_EQ(((id - 1) / 8) % 32, kind);
                EXPECT_EQ(((id - 1) / 4) % 2, wood);
                EXPECT_EQ(((id - 1) % 4) + 1 + 4 * ((id - 1) / 256), maisu);
            }
}

TEST(TateguTypeId, ValuesNoFittingHasGiveNoIdInsteadOfOverflowing)
{
    // Variant 32767 alone would add 256 * 8191, about two million. The result 0 can't be mistaken
    // for a palette id, since those start at 1.
    EXPECT_EQ(MakeTateguTypeCode(0, 0, 32767), 0);
    EXPECT_EQ(MakeTateguTypeCode(32767, 1, 1), 0);
    EXPECT_EQ(MakeTateguTypeCode(-32768, 0, -32768), 0);
}

TEST(TateguName, SplitsAndJoinsTheTwoLines)
{
    struct Case {
        QString name, line1, line2;
    };
    const QString lf(QChar(10));
    const Case cases[] = {
        {"", "", ""},
        {"door.tdd", "door.tdd", ""},
        {"door.tdd" + lf + "pat", "door.tdd", "pat"},
        {"a" + lf + "b" + lf + "c", "a", "b"},
        {lf + "pat", "", "pat"},
        {"a" + lf, "a", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTateguNameLine1(c.name), c.line1) << c.name.toStdString();
        EXPECT_EQ(GetTateguNameLine2(c.name), c.line2) << c.name.toStdString();
    }
    // An empty first line still gets its separator; without it the pattern would read back as the
    // model.
    EXPECT_EQ(JoinTateguName("", "pat"), lf + "pat");
    EXPECT_EQ(JoinTateguName("w.tdp", "p"), "w.tdp" + lf + "p");
    // The plan window's pattern setter keeps line 1 and replaces line 2.
    const QString kept = JoinTateguName(GetTateguNameLine1("m.tdd" + lf + "old"), "new");
    EXPECT_EQ(GetTateguNameLine1(kept), "m.tdd");
    EXPECT_EQ(GetTateguNameLine2(kept), "new");
}

class TateguTopHeights : public ::testing::Test {
protected:
    void SetUp() override
    {
        FileIOModule::InitDrawingData();
        gKabeAtu = {120, 60};
    }
    int16_t fitting(const QString& model, int16_t height, int32_t length)
    {
        const int16_t n = CommonETCModule::AddDrawLink(4);
        DrawNode& d = gDrawNode[n];
        d.Kind = ObjKind::Tategu;
        d.RecIndex = FileIOModule::AllocTateguRec();
        // The argument is the highest index, not the count, so this makes room for both points.
        d.Points.redim(1);
        d.Points[0] = {1000, 500};
        d.Points[1] = {1000 + length, 500};
        d.PointCount = 2;
        TateguRec& r = gTateguRec[d.RecIndex];
        r = TateguRec{};
        // Node and record refer to each other, RecIndex one way and Owner the other.
        r.Owner = n;
        r.Height = height;
        r.Name = JoinTateguName(model, "");
        return n;
    }
};

// The first top stays at the fitting's height and the second drops by tenths of the run: FD1 and
// FD3 take the full number (1700 * 1.5 / 10 = 255), FD2 and FD4 half of it (1700 * 4 / 20 = 340).
// A tag without a readable number gives a level top.
TEST_F(TateguTopHeights, FollowTheSlopeOfTaggedModels)
{
    struct Case {
        const char* model;
        int32_t top1, top2;
    };
    // 1820 long, 2000 high, wall 120: the slope runs over 1700 mm.
    const Case cases[] = {
        {"FD2_4.tdp", 2000, 1660},     {"FD4_4_x.tdp", 2000, 1660}, {"FD1_4.tdp", 2000, 1320},
        {"FD3_1.5.tdp", 2000, 1745},   {"door.tdd", 2000, 2000},    {"FD2_4.TDP", 2000, 2000},
        {"", 2000, 2000},              {"FD2_.tdp", 2000, 2000},     {"FD2_x.tdp", 2000, 2000},
        {"WIN_4.tdp", -7, -8},         {"FD2.tdp", -7, -8},         {"dir/FD2_4.tdp", -7, -8},
    };
    for (const auto& c : cases) {
        const int16_t n = fitting(c.model, 2000, 1820);
        // Two different values that no row computes, so the rows expecting -7 and -8 show that the
        // call wrote neither output.
        int32_t t1 = -7, t2 = -8;
        GetTateguOpeningTopHeights(n, t1, t2);
        EXPECT_EQ(t1, c.top1) << c.model;
        EXPECT_EQ(t2, c.top2) << c.model;
    }
}

TEST_F(TateguTopHeights, LeaveTheHeightsForAnIndexThatIsNoFitting)
{
    int32_t t1 = 5, t2 = 6;
    GetTateguOpeningTopHeights(-1, t1, t2);
    GetTateguOpeningTopHeights(32000, t1, t2);
    // This model would give 2000 and 1660 with its own record, so unchanged values show that the
    // bad record index stopped the call.
    const int16_t n = fitting("FD2_4.tdp", 2000, 1820);
    gDrawNode[n].RecIndex = 9999;
    GetTateguOpeningTopHeights(n, t1, t2);
    EXPECT_EQ(t1, 5);
    EXPECT_EQ(t2, 6);
}

} // namespace
