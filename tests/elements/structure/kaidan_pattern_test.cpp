// Stairs made from a drawn path: parts, outlines, records and the ring.
#include <vector>

#include <QTemporaryDir>

#include "elements/fittings/estimate_db.h"
#include "elements/structure/stairs/kaidan_module.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/sys/database.h"
#include "structure_fixture.h"

namespace {

// The outline lists P0 to P3 in the order in which the node stores them.
struct PartWant {
    int16_t code;
    std::vector<PlanPoint> outline;
};

// The parts of the stair headed by `head`, bottom to top (the ring runs
// from the bottom part to the top part, then downward).
std::vector<int16_t> partsBottomUp(int16_t head)
{
    // For three parts the links run bottom, top, middle, bottom. The loop collects top and middle,
    // and appending them reversed after the head gives bottom, middle, top. A single part links to
    // itself, so the loop does not run.
    std::vector<int16_t> down;
    int16_t n = gDrawNode[head].GroupNext;
    // The guard ends the walk on a ring that does not lead back to the head. The list is then too
    // long and the size check of the caller fails.
    for (int guard = 0; n != head && guard < 50; ++guard) {
        down.push_back(n);
        n = gDrawNode[n].GroupNext;
    }
    std::vector<int16_t> up{head};
    up.insert(up.end(), down.rbegin(), down.rend());
    return up;
}

class KaidanPatternTest : public StructureTest {
protected:
    int16_t make(std::vector<PlanPoint> path, bool side, bool wallOffset = false, int16_t width = 910)
    {
        PointArray pts(int32_t(path.size()) - 1);
        for (std::size_t i = 0; i < path.size(); ++i)
            pts[int32_t(i)] = path[i];
        // Width and wall offset stand in the other order here than in the parameters of make().
        // The last argument is the room list of storey 1.
        KaidanModule::MakeKaidanFromPattern(pts, int16_t(path.size()), side, width, wallOffset, 1);
        // -1 when the path made no stair, so callers that index with it check it first or know
        // that their path is long enough.
        return KaidanModule::gKaidanHead;
    }
};

// For a path along +x, side false lays the stair at +y and side true at -y. The parts are listed
// bottom to top, to match partsBottomUp().
struct PatternCase {
    const char* name;
    std::vector<PlanPoint> path;
    bool side;
    bool wallOffset;
    std::vector<PartWant> parts;
};

class KaidanPatternCases : public KaidanPatternTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(KaidanPatternCases, MakesTheExpectedPartsBottomToTop)
{
    const PatternCase& c = GetParam();
    const int16_t head = make(c.path, c.side, c.wallOffset);
    ASSERT_TRUE(IsNodeIndex(head));
    const std::vector<int16_t> parts = partsBottomUp(head);
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const DrawNode& d = gDrawNode[parts[i]];
        SCOPED_TRACE(testing::Message() << "part " << i);
        EXPECT_EQ(d.Kind, ObjKind::Kaidan);
        EXPECT_EQ(d.List, 1);
        EXPECT_EQ(d.Code, c.parts[i].code);
        EXPECT_EQ(d.PointCount, 4);
        EXPECT_EQ(d.Points.ubound(), 4) << "five point slots";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(d.Points[k], c.parts[i].outline[std::size_t(k)]) << "point " << k;
        // The bottom part is marked by -1, and the others name it by its node index.
        EXPECT_EQ(d.GroupHead, i == 0 ? -1 : head);
        EXPECT_EQ(d.Source, 910) << "generation mark";
        EXPECT_EQ(d.Generated, 0) << "no gray mark";
        ASSERT_GE(d.RecIndex, 0);
        // Node and record refer to each other, and the record repeats the code, so a change to
        // either side has to keep both in step.
        EXPECT_EQ(gKaidanRec[d.RecIndex].Owner, parts[i]);
        EXPECT_EQ(gKaidanRec[d.RecIndex].CodeCopy, d.Code);
    }
    EXPECT_EQ(gDrawNode[head].GroupNext, parts.back()) << "the bottom part's ring link names the top part";
}

// With the turn inside the corner its 910 square is cut from both legs: 2730 leaves 1820, and 1820
// leaves 910. With the turn outside, both legs keep their full length and the square lies beyond
// the corner. A first leg of 600 is shorter than the width, so no straight part is left and the
// winder comes first. A straight joint or a doubled point makes no winder, and a doubled first
// point also takes away the part with code 0. Code 16 is 0 plus the wall offset bit.
INSTANTIATE_TEST_SUITE_P(
    Paths, KaidanPatternCases,
    ::testing::Values(
        PatternCase{"StraightRightSide", {{0, 0}, {2730, 0}}, false, false,
                    {{0, {{0, 0}, {2730, 0}, {2730, 910}, {0, 910}}}}},
        PatternCase{"StraightLeftSide", {{0, 0}, {2730, 0}}, true, false,
                    {{0, {{0, -910}, {2730, -910}, {2730, 0}, {0, 0}}}}},
        PatternCase{"StraightWallOffset", {{0, 0}, {2730, 0}}, false, true,
                    {{16, {{0, 0}, {2730, 0}, {2730, 910}, {0, 910}}}}},
        PatternCase{"CornerInside", {{0, 0}, {2730, 0}, {2730, 1820}}, false, false,
                    {{0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}}},
                     {6, {{1820, 910}, {1820, 0}, {2730, 0}, {2730, 910}}},
                     {7, {{2730, 910}, {2730, 1820}, {1820, 1820}, {1820, 910}}}}},
        PatternCase{"CornerOutside", {{0, 0}, {2730, 0}, {2730, 1820}}, true, false,
                    {{0, {{0, -910}, {2730, -910}, {2730, 0}, {0, 0}}},
                     {6, {{2730, 0}, {2730, -910}, {3640, -910}, {3640, 0}}},
                     {7, {{3640, 0}, {3640, 1820}, {2730, 1820}, {2730, 0}}}}},
        PatternCase{"ShortFirstSegmentIsOnlyAWinder", {{0, 0}, {600, 0}, {600, 1820}}, false, false,
                    {{6, {{0, 910}, {0, 0}, {600, 0}, {600, 910}}},
                     {7, {{600, 910}, {600, 1820}, {-310, 1820}, {-310, 910}}}}},
        PatternCase{"CollinearPointsNoWinder", {{0, 0}, {1820, 0}, {3640, 0}}, false, false,
                    {{0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}}},
                     {7, {{1820, 0}, {3640, 0}, {3640, 910}, {1820, 910}}}}},
        PatternCase{"DuplicatedFirstPointStartsWithoutEntrance", {{0, 0}, {0, 0}, {2730, 0}}, false, false,
                    {{7, {{0, 0}, {2730, 0}, {2730, 910}, {0, 910}}}}},
        PatternCase{"CornerAtDuplicatedPointHasNoWinder", {{0, 0}, {1820, 0}, {1820, 0}, {1820, 1820}}, false,
                    false,
                    {{0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}}},
                     {7, {{1820, 0}, {1820, 1820}, {910, 1820}, {910, 0}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KaidanPatternTest, ASinglePartIsARingOfItself)
{
    const int16_t head = make({{0, 0}, {2730, 0}}, false);
    ASSERT_TRUE(IsNodeIndex(head));
    EXPECT_EQ(gDrawNode[head].GroupNext, head);
    EXPECT_EQ(gDrawNode[head].GroupHead, -1);
    // The ring leads from this part back to itself, yet the part must not be reported as its own
    // neighbour.
    EXPECT_EQ(KaidanModule::GetNextKaidanPartShape(head), -1);
    const KaidanRec& r = gKaidanRec[gDrawNode[head].RecIndex];
    EXPECT_EQ(r.Width, 910);
    EXPECT_EQ(r.Depth, 910);
    EXPECT_EQ(r.Steps, 12) << "2730 / 227.5";
    EXPECT_EQ(r.Flags, 0);
}

TEST_F(KaidanPatternTest, RecordsOfTheCornerStair)
{
    const int16_t head = make({{0, 0}, {2730, 0}, {2730, 1820}}, false);
    const std::vector<int16_t> parts = partsBottomUp(head);
    ASSERT_EQ(parts.size(), 3u);
    // Straight parts get one tread for each 227.5 of length: 1820 gives 8 and 910 gives 4. The
    // winder has 3, although its 910 side would give 4 by that rule.
    struct {
        int16_t width, depth, steps;
    } want[] = {{910, 910, 8}, {910, 910, 3}, {910, 910, 4}};
    for (std::size_t i = 0; i < 3; ++i) {
        const KaidanRec& r = gKaidanRec[gDrawNode[parts[i]].RecIndex];
        EXPECT_EQ(r.Width, want[i].width) << i;
        EXPECT_EQ(r.Depth, want[i].depth) << i;
        EXPECT_EQ(r.Steps, want[i].steps) << i;
    }
    EXPECT_EQ(KaidanModule::GetNextKaidanPartShape(parts[0]), -1) << "the bottom part has no part below";
    // The shape returned is that of the part below: the winder sees the entrance, code 0, and the
    // last run sees the winder, code 6.
    EXPECT_EQ(KaidanModule::GetNextKaidanPartShape(parts[1]), 0);
    EXPECT_EQ(KaidanModule::GetNextKaidanPartShape(parts[2]), 6);
}

TEST_F(KaidanPatternTest, FewerThanTwoPointsMakeNothing)
{
    // Counted on the same list that make() fills, so a node left behind by the refused path would
    // show.
    const int16_t before = Drawlinks[1].Count;
    make({{0, 0}}, false);
    EXPECT_EQ(KaidanModule::gKaidanHead, -1);
    EXPECT_EQ(Drawlinks[1].Count, before);
}

TEST_F(KaidanPatternTest, BottomPartTakesTheDefaultSheetOfStairs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qs.mdb"));
    ASSERT_TRUE(MakeEstimateDb(path));
    gMasterDBPath = path;
    struct {
        // A sheet number is taken over as it stands, while NULL in the column becomes -1. With the
        // row itself missing, further down, the result is 0, so the two kinds of absence stay
        // distinct.
        QVariant value;
        int16_t want;
    } cases[] = {{QVariant(7), 7}, {QVariant(), -1}};
    for (const auto& c : cases) {
        {
            // The inner block ends the test's own database object before make() has the module
            // read the same file.
            platform::Database db;
            ASSERT_TRUE(db.open(path, QStringLiteral("stair-default-set")));
            ASSERT_TRUE(db.execute(QStringLiteral("UPDATE \"備品リスト\" SET \"デフォルト\" = ? WHERE \"備品ID\" = 100"),
                                   {c.value}));
        }
        const int16_t head = make({{0, 0}, {2730, 0}, {2730, 1820}}, false);
        const std::vector<int16_t> parts = partsBottomUp(head);
        EXPECT_EQ(gKaidanRec[gDrawNode[parts[0]].RecIndex].SheetId, c.want);
        EXPECT_EQ(gKaidanRec[gDrawNode[parts[1]].RecIndex].SheetId, -1) << "only the bottom part";
    }
    {
        platform::Database db;
        ASSERT_TRUE(db.open(path, QStringLiteral("stair-default-del")));
        ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM \"備品リスト\" WHERE \"備品ID\" = 100")));
    }
    const int16_t head = make({{0, 0}, {2730, 0}}, false);
    EXPECT_EQ(gKaidanRec[gDrawNode[head].RecIndex].SheetId, 0) << "no row for stairs";
    // The temporary directory is deleted when the test ends, so the global path must not go on
    // naming a file in it.
    gMasterDBPath.clear();
}

TEST_F(KaidanPatternTest, ShapeClassification)
{
    using namespace KaidanModule;
    // Codes 10 to 15 belong to neither group, so both functions must answer false for them.
    for (int16_t code = 0; code < 16; ++code) {
        const bool straight = code == 0 || code == 3 || code == 4 || code == 7;
        const bool turn = code == 1 || code == 2 || code == 5 || code == 6 || code == 8 || code == 9;
        EXPECT_EQ(IsKaidanStraightPart(code), straight) << code;
        EXPECT_EQ(IsKaidanTurnPart(code), turn) << code;
        EXPECT_EQ(IsKaidanTurnPart(int16_t(code | 0x8000)), turn) << "sign bit ignored";
    }
    // The first argument is the part's own shape, the second the neighbour's. A turn gives 2
    // beside a straight part or none (-1), and 1 beside another turn. If the part itself is not a
    // turn, or the neighbour's code is in neither group, the result is 0.
    EXPECT_EQ(GetKaidanTurnJoin(5, 4, 0), 2);
    EXPECT_EQ(GetKaidanTurnJoin(5, 6, 0), 1);
    EXPECT_EQ(GetKaidanTurnJoin(5, -1, 0), 2);
    EXPECT_EQ(GetKaidanTurnJoin(3, 6, 0), 0);
    EXPECT_EQ(GetKaidanTurnJoin(12, 6, 0), 0);
    EXPECT_EQ(GetKaidanTurnJoin(5, 12, 0), 0);
}

} // namespace
