// The test house built in full: its stairs and roof items in the model,
// keyed under their plan elements, the same keys on a second build.
#include <gtest/gtest.h>

#include "model3d/builders/build_driver.h"
#include "model3d/store/store_fixture.h"
#include "model3d/store/td_class.h"
#include "model3d/support/stair_fixture.h"
#include "model3d/support/test_house.h"

namespace {

using StairFixture::FacesOf;
using StairFixture::Key;

// Builds one house plan with sloped roofs and checks which faces its stairs, dormer, chimney and
// roof window get in the model. SetUp prepares the plan once; build() turns it into faces in the
// global tables, and nodes() finds the plan elements whose faces are then looked up by owner and
// mark type. The plan is left alone between builds, so a second build can be compared with the
// first.
class HouseStairsRoofItemsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Make3DModule::InstallBuildDriver();
        TestHouse::Build();
        TestHouse::SlopeRoofs();
    }
    void build()
    {
        // A new driver for each call, so no driver object carries over from one build to the next.
        TDClass driver;
        int16_t all = 0;
        driver.Make3DAllData(all);
    }
    static std::vector<int16_t> nodes(int16_t list, int16_t kind)
    {
        std::vector<int16_t> out;
        ForEachOnList(list, [&](int16_t n) {
            if (IsKindOf(gDrawNode[n], kind))
                out.push_back(n);
        });
        return out;
    }
    static bool isSubFaceOf(int32_t parent, int32_t face)
    {
        // Follows the parent's chain of sub-faces until a negative index; the guard ends the walk
        // after gTDFaceCount steps, so a chain that loops gives false instead of hanging.
        int32_t s = gTDFace[parent].NextSub;
        for (int guard = 0; s >= 0 && guard < gTDFaceCount; ++guard, s = gTDFace[s].NextSub)
            if (s == face)
                return true;
        return false;
    }
};

TEST_F(HouseStairsRoofItemsTest, StairsAndRoofItemsAreKeyedUnderTheirElements)
{
    build();
    // Storey 1: flight of 6, landing, flight of 7; storey 2: one flight of 13.
    const std::vector<int16_t> lower = nodes(1, ObjKind::Kaidan), upper = nodes(2, ObjKind::Kaidan);
    ASSERT_EQ(lower.size(), 3u);
    ASSERT_EQ(upper.size(), 1u);
    std::size_t treads = 0;
    for (int16_t part : lower) {
        const KaidanRec& r = gKaidanRec[gDrawNode[part].RecIndex];
        const auto faces = FacesOf(part, 28);
        // Two faces a step (a landing is one), the end face and the underside.
        EXPECT_EQ(faces.size(), std::size_t(2 * std::max<int>(r.Steps, 1) + 2)) << part;
        // Serials run from 1 without gaps in face order: the third face of a part has the key
        // {part, 28, 3}.
        for (std::size_t i = 0; i < faces.size(); ++i)
            EXPECT_EQ(StairFixture::KeyOf(faces[i]), (Key{part, 28, int(i) + 1}));
        treads += faces.size();
    }
    // 2 * 6 + 2, 2 * 1 + 2 and 2 * 7 + 2. The loop takes its step counts from the records; this
    // fixed sum also catches a wrong count there.
    EXPECT_EQ(treads, 14u + 4u + 16u);
    EXPECT_EQ(FacesOf(upper[0], 28).size(), 28u);
    EXPECT_TRUE(FacesOf(upper[0], 27).empty()) << "no rails without the model reader";

    const std::vector<int16_t> items = nodes(12, ObjKind::Douma);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(FacesOf(items[0], 15).size() + FacesOf(items[0], 18).size(), 6u) << "a dormer with front walls";
    const std::vector<int16_t> chimneys = nodes(12, ObjKind::Entotu);
    ASSERT_EQ(chimneys.size(), 1u);
    EXPECT_EQ(FacesOf(chimneys[0], 19).size(), 6u);
    const std::vector<int16_t> windows = nodes(12, ObjKind::RoofWind);
    ASSERT_EQ(windows.size(), 1u);
    const auto glass = FacesOf(windows[0], 20);
    ASSERT_EQ(glass.size(), 1u);
    // The window's record names its roof plane by node; the glass must hang in the sub-face chain
    // of that plane's face.
    const int16_t plane = gRoofWindRec[gDrawNode[windows[0]].RecIndex].Value3;   // YaneNode
    ASSERT_TRUE(IsNodeIndex(plane));
    EXPECT_TRUE(isSubFaceOf(gYaneRec[gDrawNode[plane].RecIndex].Value4, glass[0]));

    const std::vector<Key> keys = StairFixture::Keys();
    build();
    EXPECT_EQ(StairFixture::Keys(), keys);
}

} // namespace
