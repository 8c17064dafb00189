// Faces hidden and shown by mark type and by owner, the compass light signs,
// the ground level and the outline points of the storey builders.
#include <cstdlib>

#include "store_fixture.h"

#include "model3d/store/face_building.h"
#include "model3d/store/face_mark_apply.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/outline_points.h"

namespace {

// A horizontal square of 1000 mm at height 0. The array bound 3 gives the four corners.
int32_t square(int32_t x)
{
    vb::Array<TDVertex> p(3);
    p[0] = {x, 0, 0};
    p[1] = {x, 0, 1000};
    p[2] = {x + 1000, 0, 1000};
    p[3] = {x + 1000, 0, 0};
    return TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
}

bool hidden(int32_t f) { return (gTDFace[f].Flags & kFaceHidden) != 0; }

} // namespace

// Three separate faces, each with a mark of its own, so hiding by type reaches a and b together
// while hiding by owner can tell them apart.
class FaceVisibilityTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        TDMarkModule::ClearMarks();
        // Owners 1, 2, 7 with types 21, 21, 40.
        a = square(0);
        b = square(2000);
        c = square(4000);
        TDMarkModule::ApplyFaceMark(1, 21, 1, a);
        TDMarkModule::ApplyFaceMark(2, 21, 1, b);
        TDMarkModule::ApplyFaceMark(7, 40, 1, c);
    }
    int32_t a = 0, b = 0, c = 0;
};

TEST_F(FaceVisibilityTest, MarkTypeHidesAndShowsKeepingOtherBits)
{
    // A second flag is set so that a call which overwrites the flags instead of changing the
    // hidden bit alone is noticed.
    gTDFace[a].Flags = int16_t(gTDFace[a].Flags | kFaceSelected);
    const int16_t before = gTDFace[a].Flags;
    TDModule::SetMarkTypeVisible(21, 0);
    EXPECT_TRUE(hidden(a));
    EXPECT_TRUE(hidden(b));
    EXPECT_FALSE(hidden(c));
    TDModule::SetMarkTypeVisible(21, -1);
    EXPECT_EQ(gTDFace[a].Flags, before);
    EXPECT_FALSE(hidden(b));
    // A type without attached marks changes nothing.
    TDModule::SetMarkTypeVisible(33, 0);
    EXPECT_FALSE(hidden(a) || hidden(b) || hidden(c));
}

TEST_F(FaceVisibilityTest, StaleMarkLosesItsAttachedBitAndKeepsItsSetting)
{
    const int32_t m = gTDFace[b].Mark;
    ASSERT_GE(m, 0);
    gFaceMarks[m].map = 3;
    // The count is one past the last face, the smallest index that no longer exists.
    gFaceMarks[m].face = gTDFaceCount;   // the model was rebuilt smaller
    const std::vector<int16_t> flags = {gTDFace[a].Flags, gTDFace[b].Flags, gTDFace[c].Flags};
    TDModule::SetMarkTypeVisible(21, 0);
    EXPECT_EQ(gFaceMarks[m].markState & MARK_USED, 0);
    EXPECT_EQ(gFaceMarks[m].inUse, -1);
    EXPECT_EQ(gFaceMarks[m].map, 3);
    // Face b still names mark m, but faces are reached through the marks, so it is left as it was
    // once its mark points elsewhere.
    EXPECT_EQ(gTDFace[b].Flags, flags[1]);
    EXPECT_TRUE(hidden(a));

    // A face that names another mark is not the mark's face any more.
    const int32_t mc = gTDFace[c].Mark;
    // Mark and face have to name each other. Mark mc still points at c, but c now names m, so
    // hiding through mc would hit a face that belongs to another mark.
    gTDFace[c].Mark = m;
    TDModule::SetMarkTypeVisible(40, 0);
    EXPECT_FALSE(hidden(c));
    EXPECT_EQ(gFaceMarks[mc].markState & MARK_USED, 0);
}

TEST_F(FaceVisibilityTest, ElementMaskHidesExactlyItsOwnersAndSkipsOwnersPastIt)
{
    // The mask is indexed by owner: 8 entries cover owners 0 to 7. An entry of 0 leaves that
    // owner's faces alone and does not show or hide them.
    std::vector<int16_t> mask(8, 0);
    TDModule::SetElementFacesVisible(mask.data(), 8, 0);
    EXPECT_FALSE(hidden(a) || hidden(b) || hidden(c));

    mask[2] = -1;
    mask[7] = -1;
    TDModule::SetElementFacesVisible(mask.data(), 8, 0);
    EXPECT_FALSE(hidden(a));
    EXPECT_TRUE(hidden(b));
    EXPECT_TRUE(hidden(c));
    // The same mask picks the faces and the last argument gives the direction, so a itself is not
    // touched in either call.
    TDModule::SetElementFacesVisible(mask.data(), 8, -1);
    EXPECT_FALSE(hidden(b) || hidden(c));

    // Owner 7 lies past a mask of three: passed over, no fault.
    std::vector<int16_t> shortMask = {-1, -1, -1};
    TDModule::SetElementFacesVisible(shortMask.data(), 3, 0);
    EXPECT_TRUE(hidden(a));
    EXPECT_TRUE(hidden(b));
    EXPECT_FALSE(hidden(c));
}

TEST(FaceVisibility, DirectionSignsOfTheCompassButtons)
{
    struct Case {
        int16_t direction, height;
        TDDirection want;
    };
    // The middle value follows the height button: 0 gives 3, 1 gives 1, and 2 or an unknown height
    // gives 0. Directions -1 and 9 are no buttons and give 0 for the two outer values, while the
    // height still counts, as Case 9, 0 shows.
    for (const Case& k : {Case{5, 1, {1, 1, 0}}, Case{9, 0, {0, 3, 0}}, Case{0, 2, {-1, 0, 1}},
                          Case{3, 7, {-1, 0, -1}}, Case{-1, -1, {0, 0, 0}}, Case{6, 0, {0, 3, -1}}})
        EXPECT_EQ(TDModule::GetDirectionSigns(k.direction, k.height), k.want) << k.direction << "," << k.height;
}

TEST(FaceVisibility, GroundLevelIsThePlaneConstantNegated)
{
    TDModule::SetGroundLevel(-350);
    EXPECT_EQ(TDModule::GetGroundLevel(), -350);
    EXPECT_EQ(gTDGroundLevel, 350);
    // The negation of INT32_MIN is 2147483648, one more than fits, so the constant stops at
    // INT32_MAX.
    TDModule::SetGroundLevel(INT32_MIN);   // no overflow
    EXPECT_EQ(gTDGroundLevel, INT32_MAX);
    // This test has no fixture to restore the global level, so it is put back for the tests that
    // follow.
    TDModule::SetGroundLevel(0);
}

TEST(OutlinePoints, NearestByStoreyWithinTheTolerance)
{
    TDModule::ClearOutlinePoints();
    EXPECT_EQ(gTDOutlinePoints.ubound(), 10);
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {0, 0}, 60), -1);
    // Writes straight into the table and raises the count, with no call that could tell the lookup
    // about it. FindOutlinePoint has to notice such records by itself.
    auto add = [](int16_t storey, PlanPoint p) {
        OutlinePointRec& r = gTDOutlinePoints[gTDOutlinePointCount++];
        r.storey = storey;
        r.point = p;
    };
    add(2, {1000, 1000});
    add(1, {1000, 1000});
    add(1, {1010, 1010});
    // Record 2 is nearer, 49 against 59 on both axes, but the first record within the tolerance is
    // the answer, not the closest.
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {1059, 1059}, 60), 1);   // 59 mm: found, the lower index wins
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {941, 1000}, 60), 1);
    // The distance is taken per axis and must be less than the tolerance: x is 70 from record 1
    // and exactly 60 from record 2. One millimetre closer, below, record 2 is found.
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {1070, 1000}, 60), -1);  // 60 from the nearest: not found
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {1069, 1000}, 60), 2);
    EXPECT_EQ(TDModule::FindOutlinePoint(2, {1005, 995}, 10), 0);
    // Both names must be one and the same table, so the addresses are compared.
    EXPECT_EQ(&gOutlinePoints, &gTDOutlinePoints);
    TDModule::ClearOutlinePoints();
    EXPECT_EQ(TDModule::FindOutlinePoint(1, {1000, 1000}, 60), -1);
    EXPECT_EQ(TDModule::FindOutlinePoint(2, {1000, 1000}, 60), -1);
}

// Any tolerance finds what a scan of every record finds: the first record of
// the storey closer than tol on both axes, wall thicknesses beyond a cell
// too, and whether any of them passes a test (here: a flagged end).
TEST(OutlinePoints, LookupMatchesAScanForEveryTolerance)
{
    TDModule::ClearOutlinePoints();
    gTDOutlinePoints.redim(400);
    uint32_t seed = 12345;
    // Gives values from -range/2 up to range/2 - 1, for example -1000 to 999 for 2000. The low 8
    // bits are dropped because they repeat after short periods in this kind of generator.
    auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 8) % uint32_t(range)) - range / 2;
    };
    for (int i = 0; i < 400; ++i) {
        OutlinePointRec& r = gTDOutlinePoints[gTDOutlinePointCount++];
        r.storey = int16_t(1 + i % 2);
        r.point = {next(2000), next(2000)};
        r.endFlag = int16_t(i % 3 == 0 ? -1 : 0);
    }
    const auto flagged = [](const OutlinePointRec& r) { return r.endFlag != 0; };
    // The tolerances lie at and around 64, 128 and 256, where an error in how many cells are
    // searched would show.
    for (int16_t tol : {1, 10, 63, 64, 65, 75, 128, 129, 200, 256, 257, 400}) {
        for (int k = 0; k < 200; ++k) {
            // Queries reach 100 beyond the points on every side, so the edge of the filled area is
            // tried too.
            const PlanPoint p{next(2200), next(2200)};
            const int16_t storey = int16_t(1 + k % 2);
            int16_t want = -1;
            bool wantFlagged = false;
            for (int16_t i = 0; i < gTDOutlinePointCount; ++i)
                if (gTDOutlinePoints[i].storey == storey && std::llabs(int64_t(gTDOutlinePoints[i].point.x) - p.x) < tol
                    && std::llabs(int64_t(gTDOutlinePoints[i].point.y) - p.y) < tol) {
                    // Keeps the first index but does not stop there, because a later record may be
                    // the flagged one.
                    if (want < 0)
                        want = i;
                    wantFlagged = wantFlagged || gTDOutlinePoints[i].endFlag != 0;
                }
            ASSERT_EQ(TDModule::FindOutlinePoint(storey, p, tol), want) << tol << " " << p.x << "," << p.y;
            ASSERT_EQ(TDModule::AnyOutlinePointNear(storey, p, tol, flagged), wantFlagged)
                << tol << " " << p.x << "," << p.y;
        }
    }
    // Without a fixture the 400 records would stay in the global table for later tests.
    TDModule::ClearOutlinePoints();
}
