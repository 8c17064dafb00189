// Frames and extents of the 3D views on sheets, and the cache bits.
#include <gtest/gtest.h>

#include "model3d/store/model_tables.h"
#include "model3d/store/store_fixture.h"
#include "plan/model/storey_extents.h"
#include "print/model_views.h"
#include "sheets/document/sheet_settings.h"

using namespace PrinterModule;

namespace {

class ModelViewsTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        savedScale = gRitumenScale;
        savedExtents = gStoreyExtents;
        savedMask = gStoreyRoomMask;
        gViewFrames = {};
        gViewExtents = {};
        gViewBits = {};
    }
    void TearDown() override
    {
        gRitumenScale = savedScale;
        gStoreyExtents = savedExtents;
        gStoreyRoomMask = savedMask;
        gModelBuilt = 0;
        StoreTest::TearDown();
    }
    // A built model of the given bounds, as the build leaves it.
    static void builtModel(int32_t width, int32_t height, int32_t depth)
    {
        TDModule::SetModelBounds(0, -500, 0, width, height, depth);
        gTDFaceCount = gTDRenderFirst + 6;
        gModelBuilt = 1;
    }
    static void expectFrame(const ViewFrame& f, ViewFrame e)
    {
        EXPECT_EQ(f.X1, e.X1);
        EXPECT_EQ(f.Y1, e.Y1);
        EXPECT_EQ(f.X2, e.X2);
        EXPECT_EQ(f.Y2, e.Y2);
    }

    int32_t savedScale = 0;
    std::array<StoreyExtent, 4> savedExtents{};
    int16_t savedMask = 0;
};

TEST_F(ModelViewsTest, ViewBitsPutTheElevationsOutOfOrderAndEveryPictureOnItsOwnBit)
{
    EXPECT_FALSE(ResetViewBits());
    const int16_t bits[12] = {4, 2, 8, 1, 16, 32, 64, 128, 256, 512, 1024, 2048};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(gViewBits[size_t(k)], bits[k]) << k;
    builtModel(10000, 7000, 8000);
    EXPECT_FALSE(ResetViewBits()) << "a perspective frame never has an image";
    // Clearing the low four bits makes exactly the elevations stale.
    int16_t elevations = 0;
    for (int k = 0; k < 4; ++k)
        elevations = int16_t(elevations | gViewBits[size_t(k)]);
    EXPECT_EQ(elevations, 15);
}

TEST_F(ModelViewsTest, ElevationExtentsAndFramesFollowTheModelAndTheScale)
{
    builtModel(10000, 7000, 8000);
    gRitumenScale = 1000;
    ASSERT_TRUE(ResetViewBitsAndCamera());
    const struct {
        int slot;
        ViewFrame extent, frame;
    } cases[] = {
        {0, {0, 0, 10200, 7000}, {0, 0, 5783, 3969}},
        {1, {0, 0, 8200, 7000}, {0, 0, 4649, 3969}},
        {2, {0, 0, 10200, 7000}, {0, 0, 5783, 3969}},
        {3, {0, 0, 8200, 7000}, {0, 0, 4649, 3969}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        expectFrame(gViewExtents[size_t(c.slot)], c.extent);
        expectFrame(gViewFrames[size_t(c.slot)], c.frame);
    }
    expectFrame(gViewFrames[4], {0, 0, 0, 0});

    gRitumenScale = 1500;
    ComputeViewFrames();
    expectFrame(gViewExtents[0], {0, 0, 10200, 7000});
    expectFrame(gViewFrames[0], {0, 0, 3856, 2646});   // 3855.6, 2646

    gRitumenScale = 0;
    ComputeViewFrames();
    expectFrame(gViewFrames[0], {0, 0, 3856, 2646});
}

TEST_F(ModelViewsTest, StoreyFramesStartAMetreBeforeTheRoomsAndLeaveTheExtentsAlone)
{
    builtModel(10000, 7000, 8000);
    gRitumenScale = 1000;
    gStoreyExtents[0] = {0, 0, 9100, 7280};
    gStoreyExtents[1] = {};
    gStoreyExtents[2] = {910, 910, 1820, 1820};
    gStoreyRoomMask = 5;
    gViewFrames[6] = {1, 2, 3, 4};
    ComputeViewFrames();
    ComputeViewFrames();
    expectFrame(gViewFrames[5], {-567, -567, 5727, 4695});
    expectFrame(gViewFrames[6], {1, 2, 3, 4});
    expectFrame(gViewFrames[7], {-567, -567, -567 + 1650, -567 + 1650});   // 2910 mm: 1649.97
    EXPECT_EQ(gStoreyExtents[0].MinX, 0);
    EXPECT_EQ(gStoreyExtents[0].MaxX, 9100);
    EXPECT_EQ(gStoreyExtents[0].MaxY, 7280);
}

TEST_F(ModelViewsTest, WithoutABuiltModelWithFacesTheFramesStay)
{
    gRitumenScale = 1000;
    gStoreyExtents[0] = {0, 0, 9100, 7280};
    gStoreyRoomMask = 1;
    gViewFrames[0] = {0, 0, 11, 12};
    gViewFrames[5] = {1, 2, 3, 4};
    const struct {
        int16_t built;
        int32_t faces;
    } cases[] = {{0, 20}, {1, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.built);
        TDModule::SetModelBounds(0, 0, 0, 10000, 7000, 8000);
        gModelBuilt = c.built;
        gTDFaceCount = c.faces;
        gViewBits = {};
        EXPECT_FALSE(ResetViewBitsAndCamera());
        EXPECT_EQ(gViewBits[0], 4) << "the bits are filled all the same";
        expectFrame(gViewFrames[0], {0, 0, 11, 12});
        expectFrame(gViewFrames[5], {1, 2, 3, 4});
    }
}

} // namespace
