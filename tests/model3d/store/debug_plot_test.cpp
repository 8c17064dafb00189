// The debug plot window: model geometry projected into a plane and drawn on
// its kept picture, fitted with a quarter margin on every side.
#include <gtest/gtest.h>

#include <QApplication>

#include "model3d/store/debug_plot_form.h"
#include "model3d/store/face_building.h"
#include "platform/draw/picturebox.h"
#include "store_fixture.h"

namespace {

class DebugPlotTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        form.show();
        QApplication::processEvents();
    }
    // The colour of the kept picture at a point in scale units.
    QRgb at(double x, double y)
    {
        const QPointF p = form.Canvas().toPixel(x, y);
        return form.Canvas().Image().pixel(int(std::lround(p.x())), int(std::lround(p.y()))) & 0xFFFFFF;
    }
    // Whether any pixel within r pixels of the point shows the colour.
    bool near(double x, double y, QRgb rgb, int r = 1)
    {
        const QPointF p = form.Canvas().toPixel(x, y);
        const QImage& img = form.Canvas().Image();
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const int px = int(std::lround(p.x())) + dx, py = int(std::lround(p.y())) + dy;
                if (img.valid(px, py) && (img.pixel(px, py) & 0xFFFFFF) == rgb)
                    return true;
            }
        return false;
    }
    int count(QRgb rgb)
    {
        const QImage& img = form.Canvas().Image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) == rgb;
        return n;
    }

    GrpDebugForm form;
};

constexpr QRgb kRed = 0xFF0000;   // COLORREF 255

TEST_F(DebugPlotTest, ProjectionIntoHorizontalAndVerticalPlanes)
{
    struct Case {
        const char* what;
        std::array<double, 4> plane;
        double x, h, y;
        int32_t u, v;
    };
    const Case cases[] = {
        {"horizontal: the plan point", {0, 1, 0, -2400}, 1000, 2400, 3000, 1000, 3000},
        {"horizontal, off the plane: still the plan point", {0, 1, 0, -2400}, 1000, 2500, 3000, 1000, 3000},
        {"wall x = 1000: along -y, down the height", {1, 0, 0, -1000}, 1000, 2400, 500, -500, -2400},
        {"wall y = 2000: along x, down the height", {0, 0, 1, -2000}, 700, 1200, 2000, 700, -1200},
        {"wall y = 2000, 300 in front", {0, 0, 1, -2000}, 700, 1200, 2300, 700, -1200},
    };
    for (const Case& c : cases) {
        form.SetPlane(c.plane);
        const std::array<int32_t, 3> p = form.Project(c.x, c.h, c.y);
        EXPECT_EQ(p[0], c.u) << c.what;
        EXPECT_EQ(p[2], c.v) << c.what;
    }
}

TEST_F(DebugPlotTest, HorizontalPlanePlotsAFaceAsItsPlanOutline)
{
    vb::Array<TDVertex> p(3);
    p[0] = {1000, 2400, 1000};
    p[1] = {3000, 2400, 1000};
    p[2] = {3000, 2400, 2000};
    p[3] = {1000, 2400, 2000};
    const int32_t f = TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
    form.SetPlane({0, 1, 0, -2400});
    form.SetScaleOfPlane(f);
    platform::PictureBox& c = form.Canvas();
    EXPECT_DOUBLE_EQ(c.ScaleLeft(), 500);
    EXPECT_DOUBLE_EQ(c.ScaleTop(), 750);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 3000);
    EXPECT_DOUBLE_EQ(c.ScaleHeight(), 1500);

    form.plane(f, 255);
    for (const auto& [x, y] : {std::pair{2000, 1000}, {3000, 1500}, {2000, 2000}, {1000, 1500}})
        EXPECT_TRUE(near(x, y, kRed)) << "edge at " << x << "," << y;
    EXPECT_NE(at(2000, 1500), kRed) << "the inside stays empty";
    EXPECT_NE(at(700, 900), kRed) << "so does the margin";

    // The picture is kept: a repaint does not lose it.
    c.repaint();
    QApplication::processEvents();
    EXPECT_TRUE(near(2000, 1000, kRed));
}

TEST_F(DebugPlotTest, FittingAddsAQuarterMarginAndWideningAddsItAgain)
{
    form.SetMinMax(0, 0, 100, 100);
    platform::PictureBox& c = form.Canvas();
    EXPECT_DOUBLE_EQ(c.ScaleLeft(), -25);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 150);
    form.AddMinMax(0, 0, 200, 100);
    EXPECT_DOUBLE_EQ(c.ScaleLeft(), -81.25);
    EXPECT_DOUBLE_EQ(c.ScaleTop(), -62.5);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 337.5);
    EXPECT_DOUBLE_EQ(c.ScaleHeight(), 225);

    // A rectangle without height keeps the height it cannot set.
    form.SetMinMax(0, 50, 400, 50);
    EXPECT_DOUBLE_EQ(c.ScaleWidth(), 600);
    EXPECT_DOUBLE_EQ(c.ScaleHeight(), 225);
}

TEST_F(DebugPlotTest, ThreeDLineGetsAnArrowheadAtItsMiddleUnlessItHasNoLength)
{
    form.SetPlane({0, 1, 0, 0});
    form.SetMinMax(0, -1000, 2000, 1000);
    form.line3d(0, 0, 0, 2000, 0, 0, 255);
    // Along +u the strokes go back 100 and 100 to either side of the middle.
    EXPECT_TRUE(near(1000, 0, kRed));
    EXPECT_TRUE(near(900, 100, kRed, 2));
    EXPECT_TRUE(near(900, -100, kRed, 2));
    EXPECT_FALSE(near(1100, 100, kRed, 2));

    form.Canvas().Cls();
    // Straight along the plane's normal: the same point twice.
    form.line3d(500, 0, 500, 500, 800, 500, 255);
    EXPECT_LE(count(kRed), 1);
    EXPECT_FALSE(near(400, 600, kRed, 2));
}

} // namespace
