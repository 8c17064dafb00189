// Automatic storey columns at room corners and opening ends.
#include <algorithm>
#include <vector>

#include "elements/structure/framing/hasira_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "structure_fixture.h"

namespace {

// Checks where PlaceColumnsAuto puts storey columns. A test lays rooms, openings or older columns
// into the draw lists, runs the placement for one storey and reads the result back through
// columns(), which sorts by position so that it can be compared with a literal list. The node and
// record tables are global, so the tests that loop over cases reset the drawing at the top of each
// pass. Storey 1 has its rooms on list 1, its openings on list 4 and its columns on list 7.
struct Column {
    PlanPoint p0, p1;
    int16_t type;
    bool operator<(const Column& o) const
    {
        return std::tie(p0.x, p0.y) < std::tie(o.p0.x, o.p0.y);
    }
    bool operator==(const Column& o) const = default;
};

class HasiraTest : public StructureTest {
protected:
    // Appends a node to the draw list and fills in its kind, code and points. RecIndex is left to
    // the caller, since room() and column() take their records from different tables.
    int16_t element(int16_t list, int16_t kind, std::vector<PlanPoint> pts, int16_t code = 0)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Code = code;
        // redim takes the highest index, not the length, so one spare slot follows the points;
        // PointCount holds the real number.
        d.Points.redim(int32_t(pts.size()));
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        return n;
    }
    int16_t room(int16_t list, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t code = 0)
    {
        const int16_t n = element(list, ObjKind::Room, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, code);
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        return n;
    }
    // A column is a Kabe node ten units long in x whose type is kept in its wall record. Node and
    // record refer to each other through RecIndex and Owner, so both must be set.
    int16_t column(int16_t list, PlanPoint p, int16_t type)
    {
        const int16_t n = element(list, ObjKind::Kabe, {p, {p.x + 10, p.y}});
        const int16_t r = FileIOModule::AllocKabeRec();
        gDrawNode[n].RecIndex = r;
        gKabeRec[r].Owner = n;
        gKabeRec[r].LineType = type;
        return n;
    }
    std::vector<Column> columns(int16_t list)
    {
        std::vector<Column> out;
        ForEachOnList(list, [&](int16_t n) {
            const DrawNode& d = gDrawNode[n];
            if ((d.Kind & KindFlag::TestMask) == ObjKind::Kabe && d.Code == 0)
                out.push_back({d.Points[0], d.Points[1], gKabeRec[d.RecIndex].LineType});
        });
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(HasiraTest, ARoomGetsFourStoreyColumnsOnceOnly)
{
    room(1, 0, 0, 3640, 2730);
    HasiraModule::PlaceColumnsAuto(1);
    const std::vector<Column> want = {{{0, 0}, {10, 0}, 6},
                                      {{0, 2730}, {10, 2730}, 6},
                                      {{3640, 0}, {3650, 0}, 6},
                                      {{3640, 2730}, {3650, 2730}, 6}};
    EXPECT_EQ(columns(7), want);
    HasiraModule::PlaceColumnsAuto(1);
    EXPECT_EQ(columns(7), want) << "a second run adds nothing";
}

TEST_F(HasiraTest, ASecondRoomAddsOnlyCornersAHalfModuleAway)
{
    room(1, 0, 0, 3640, 2730);
    room(1, 3640, 0, 5000, 3185);   // 3185 is 455 below 2730: far enough
    // Added last, so visited first: (5454, 0) lies 454 from (5000, 0) and is
    // claimed; (5000, 2730) is claimed by (5454, 2730) found before it.
    room(1, 5000, 0, 5454, 2730);
    HasiraModule::PlaceColumnsAuto(1);
    std::vector<PlanPoint> at;
    for (const Column& c : columns(7))
        at.push_back(c.p0);
    // (3640, 2730) stays because it is exactly 455 from (3640, 3185), and (5000, 3185) because it
    // is 455 in y from (5454, 2730), though only 454 in x.
    const std::vector<PlanPoint> want = {{0, 0},       {0, 2730},    {3640, 0}, {3640, 2730},
                                         {3640, 3185}, {5000, 0},    {5000, 3185}, {5454, 2730}};
    EXPECT_EQ(at, want);
}

// The expected ends are multiples of 227.5. A lower end of 1000 goes down to 4 x 227.5 = 910 and
// an upper end of 2706 up to 12 x 227.5 = 2730. An end at 11 x 227.5 = 2502.5 is stored as the
// even 2502, and -227.5 as -228. Lower and upper go by coordinate, not by drawing order.
TEST_F(HasiraTest, OpeningEndsSnapToTheQuarterModule)
{
    struct Case {
        const char* name;
        PlanPoint a, b;
        std::vector<PlanPoint> want;
    } cases[] = {
        {"horizontal", {1000, 0}, {2706, 0}, {{910, 0}, {2730, 0}}},
        {"reversed ends", {2706, 0}, {1000, 0}, {{910, 0}, {2730, 0}}},
        {"upper end half to even", {0, 0}, {2614, 0}, {{0, 0}, {2502, 0}}},
        {"negative lower end", {-100, 0}, {1000, 0}, {{-228, 0}, {910, 0}}},
        {"vertical", {0, 1000}, {0, 2706}, {{0, 910}, {0, 2730}}},
        {"slanted keeps its ends", {0, 0}, {1000, 1000}, {{0, 0}, {1000, 1000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        element(4, ObjKind::Tategu, {c.a, c.b});
        HasiraModule::PlaceColumnsAuto(1);
        std::vector<PlanPoint> at;
        for (const Column& col : columns(7))
            at.push_back(col.p0);
        EXPECT_EQ(at, c.want);
    }
}

TEST_F(HasiraTest, ExistingColumnsClaimTheirSurroundings)
{
    // The older column stands at (100, -100), close to the room corner (0, 0), and takes that
    // corner if it reaches the storey. Types 3 and 6 count on their own storey, type 5 also one
    // storey up and type 9 up to two.
    struct Case {
        const char* name;
        int16_t storey;
        int16_t list;
        int16_t type;
        bool claims;
    } cases[] = {
        {"own storey column", 1, 7, 6, true},
        {"own porch column", 1, 7, 3, true},
        {"own plain wall", 1, 7, 0, false},
        {"through column from storey 1 on storey 2", 2, 7, 5, true},
        {"three-storey column from storey 1 on storey 2", 2, 7, 9, true},
        {"storey column of storey 1 on storey 2", 2, 7, 6, false},
        {"two-storey column of storey 1 on storey 3", 3, 7, 5, false},
        {"three-storey column of storey 1 on storey 3", 3, 7, 9, true},
        {"two-storey column of storey 2 on storey 3", 3, 8, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        room(c.storey, 0, 0, 3640, 2730);
        column(c.list, {100, -100}, c.type);
        const int16_t own = int16_t(6 + c.storey);
        const std::size_t before = columns(own).size();
        HasiraModule::PlaceColumnsAuto(c.storey);
        std::size_t made = 0;
        // The older column may be on the same list with the same type and width, so it is left out
        // by its position. Four new columns mean that it claimed nothing, three that it claimed
        // its corner.
        for (const Column& col : columns(own))
            made += col.type == 6 && col.p1.x == col.p0.x + 10 && !(col.p0 == PlanPoint{100, -100});
        (void)before;
        EXPECT_EQ(made, c.claims ? 3u : 4u);
    }
}

// Code 0x80 alone makes the difference: the same rectangle with code 0 gets four columns in the
// first test.
TEST_F(HasiraTest, GroundMeasuredRoomsGiveNoCorners)
{
    room(1, 0, 0, 3640, 2730, 0x80);
    HasiraModule::PlaceColumnsAuto(1);
    EXPECT_TRUE(columns(7).empty());
}

} // namespace
