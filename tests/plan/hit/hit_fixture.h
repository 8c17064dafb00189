/*
 * Sets the view scale to 27 before and after every picking test, because pick tolerances depend on
 * these globals and some tests change them.
 */
#pragma once
#include "draw/element_fixture.h"
#include "plan/hit/hit_test.h"
#include "plan/draw/plan_draw.h"

class HitTest : public ElementTest {
protected:
    void SetUp() override
    {
        ElementTest::SetUp();
        gViewScaleX = gViewScaleY = 27.0;
    }
    void TearDown() override { gViewScaleX = gViewScaleY = 27.0; }

    static PointArray arr(std::vector<PlanPoint> pts)
    {
        /* The constructor takes the last index, not the count: four points give 3. */
        PointArray a(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            a[int32_t(i)] = pts[i];
        return a;
    }
};
