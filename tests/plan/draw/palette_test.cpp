// Palette placement beside the plan canvas.
#include <gtest/gtest.h>

#include "plan/draw/plan_draw_palette.h"
#include "platform/ui/form.h"

TEST(PalettePlacement, ClientSizeAndScreenPoints)
{
    platform::Form form;
    form.resize(200, 100);
    form.move(40, 30);
    // The current client size leaves the window as it is.
    const int w = form.Width(), h = form.Height();
    CommonVozurModule::SetFormClientSize(form, float(form.ScaleWidth()), float(form.ScaleHeight()));
    EXPECT_EQ(form.Width(), w);
    EXPECT_EQ(form.Height(), h);
    // Sizes are in twips, 15 to a pixel, so this asks for 200 by 100 pixels.
    CommonVozurModule::SetFormClientSize(form, 3000, 1500);
    EXPECT_EQ(form.ScaleWidth(), 3000);
    EXPECT_EQ(form.ScaleHeight(), 1500);

    const QPoint origin = form.mapToGlobal(QPoint(0, 0));
    const PlanPoint p = CommonVozurModule::FormPointToScreen(form, 150, 300);
    // The offset of 150 twips is 10 pixels; it is added to the form's origin in pixels and the sum
    // converted back to twips.
    EXPECT_EQ(p.x, (origin.x() + 10) * 15);
    EXPECT_EQ(p.y, (origin.y() + 20) * 15);

    float x = 0, y = 0;
    CommonVozurModule::SetPalettePlanWindow(nullptr, {});
    // With no plan window registered, the position is the zero point.
    EXPECT_EQ(CommonVozurModule::GetCanvasScreenPos(nullptr, x, y), (PlanPoint{0, 0}));
    // The callback supplies the canvas offset inside the form in twips: 75 is 5 pixels and 450 is
    // 30.
    CommonVozurModule::SetPalettePlanWindow(&form, [](float& cx, float& cy) {
        cx = 75;
        cy = 450;
    });
    const PlanPoint q = CommonVozurModule::GetCanvasScreenPos(nullptr, x, y);
    EXPECT_EQ(x, 75.0f);
    EXPECT_EQ(q.x, (origin.x() + 5) * 15);
    EXPECT_EQ(q.y, (origin.y() + 30) * 15);
    // The form is local, so its pointer must not stay registered after the test.
    CommonVozurModule::SetPalettePlanWindow(nullptr, {});
}
