// The box house fixture is what the wall tests take it for: outlines wound
// with their inside on the left, a perimeter per storey that leaves the
// porch out on storey 1, and gable planes falling to their eaves.
#include <gtest/gtest.h>

#include "elements/structure/roofs/yane_module.h"
#include "model3d/store/store_fixture.h"
#include "model3d/support/box_house.h"
#include "plan/derived/perimeter.h"
#include "plan/model/storey_levels.h"

namespace {

using BoxHouseTest = StoreTest;

TEST_F(BoxHouseTest, OutlinesWindPositiveAndThePorchStaysOutsideStoreyOne)
{
    const BoxHouse::Nodes n = BoxHouse::Build();
    const int16_t per1 = GaisyuModule::FindStoreyPerimeter(1), per2 = GaisyuModule::FindStoreyPerimeter(2);
    for (int16_t node : {n.room1, n.room2, n.porch, per1, per2, n.frontRoof, n.backRoof}) {
        SCOPED_TRACE(node);
        EXPECT_TRUE(BoxHouse::WindsPositive(node));
    }
    EXPECT_EQ(gGaiyou.Gaiheki[0], 4000);
    EXPECT_EQ(gGaiyou.Gaiheki[1], 200);
    const PlanPoint porch{BoxHouse::kPorchWidth / 2, BoxHouse::kPorchDepth / 2};
    EXPECT_FALSE(GaisyuModule::CreateStoreyPerimeterRgn(1, 0).contains(porch));
    EXPECT_TRUE(GaisyuModule::CreateStoreyPerimeterRgn(2, 0).contains(porch));
    EXPECT_TRUE(BoxHouse::WindsPositive(BoxHouse::Build({.porch = false}).room1));
}

TEST_F(BoxHouseTest, GablePlanesFallFromTheRidgeToTheStoreyTop)
{
    const BoxHouse::Nodes n = BoxHouse::Build();
    const int32_t level = CommonETCModule::GetFloorLevel(2);
    for (int16_t roof : {n.frontRoof, n.backRoof}) {
        SCOPED_TRACE(roof);
        const int32_t eaveY = roof == n.frontRoof ? -BoxHouse::kEaves : BoxHouse::kDepth + BoxHouse::kEaves;
        EXPECT_NEAR(YaneModule::GetYanePlaneHeightAt(roof, {1000, eaveY}), level, 1);
        EXPECT_NEAR(YaneModule::GetYanePlaneHeightAt(roof, {1000, BoxHouse::kRidgeY}),
                    level + 0.4 * (BoxHouse::kRidgeY + BoxHouse::kEaves), 1);
    }
    EXPECT_LT(BoxHouse::Build({.gable = false}).frontRoof, 0);
}

} // namespace
