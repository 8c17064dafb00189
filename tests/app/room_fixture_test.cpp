// A room drawn with a type whose room list row names a fixture gets that
// fixture on its first edge, sized from the catalogue.
#include "canvas_input_fixture.h"

#include "elements/fixtures/bihin_module.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/undo.h"

namespace {
struct FixturePalette : RoomPalette {
    RoomTypeInfo info;
    RoomTypeInfo GetRoomInfo() override { return info; }
};

struct FixtureCase {
    const char16_t* name;
    int32_t width, depth;   // 0: the catalogue rectangle's
};

class RoomFixture : public CanvasInputTest, public ::testing::WithParamInterface<FixtureCase> {
protected:
    void TearDown() override
    {
        form->RoomSelectForm.factory = nullptr;
        gBihinDef.erase();
        CanvasInputTest::TearDown();
    }
};
} // namespace

TEST_P(RoomFixture, ADrawnRoomGetsTheFixtureOfItsType)
{
    const FixtureCase& c = GetParam();
    gBihinDef.erase();
    const int16_t i = BihinModule::AllocBihinDef();
    BihinDef def(240, QString::fromUtf16(c.name), QString(), 3, 850, 0, 0);
    def.X2 = 1600;
    def.Y2 = 900;
    gBihinDef[i] = def;
    form->RoomSelectForm.factory = [] {
        auto p = std::make_unique<FixturePalette>();
        p->info = {7, QStringLiteral("浴室"), 2400, 5, 2, 10, 0x123456, 1, 0, 240, true};
        return p;
    };
    form->CmdInputRoomBox();
    click(0, 0);
    move(1820, 1820);
    click(1820, 1820);
    const auto rooms = nodesOf(1, ObjKind::Room);
    const auto fixtures = nodesOf(1, ObjKind::Bihin);
    ASSERT_EQ(rooms.size(), 1u);
    ASSERT_EQ(fixtures.size(), 1u);
    const DrawNode& f = gDrawNode[fixtures[0]];
    EXPECT_EQ(f.Code, 240);
    EXPECT_EQ(Drawlinks[1].First, fixtures[0]);   // at the head of the list
    EXPECT_FALSE(f.Kind & KindFlag::Selected);
    ASSERT_EQ(f.PointCount, 2);
    EXPECT_EQ(f.Points[0], gDrawNode[rooms[0]].Points[0]);
    EXPECT_EQ(f.Points[1], gDrawNode[rooms[0]].Points[1]);
    const BihinRec& rec = gBihinRec[f.RecIndex];
    EXPECT_EQ(rec.Owner, fixtures[0]);
    // The catalogue's rectangle, unless the fixture is a general-purpose one.
    std::array<int32_t, 4> r{};
    int32_t h = 0;
    BihinModule::GetBihinRect(240, r, h);
    EXPECT_EQ(rec.Width, c.width ? c.width : r[2] - r[0]);
    EXPECT_EQ(rec.Depth, c.depth ? c.depth : r[3] - r[1]);
    EXPECT_EQ(gNaikanBihin[f.RecIndex].OwnHeight, 850);
    EXPECT_EQ(gBihinDef[i].UseCount, 1);

    // Undoing the room takes its fixture too.
    UndoModule::Undo();
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    EXPECT_TRUE(nodesOf(1, ObjKind::Bihin).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoomFixture,
                         ::testing::Values(FixtureCase{u"ユニットバス", 0, 0},
                                           FixtureCase{u"汎用ボックス", 1000, 1000}));
