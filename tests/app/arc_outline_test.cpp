// The element made from a finished arc input: a circular segment whose
// outline runs from one chord end along the arc to the other.
#include <cmath>

#include "canvas_input_fixture.h"

namespace {
struct ArcCase {
    PlanPoint p, q;
    float bulge;
    PlanPoint first, last;   // the end chosen by the sign of the bulge comes first
};

// Distance of r from the line p->q, positive on its right as seen on screen (y down).
double rightSide(PlanPoint p, PlanPoint q, PlanPoint r)
{
    const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
    return (dx * (double(r.y) - p.y) - dy * (double(r.x) - p.x)) / std::hypot(dx, dy);
}
} // namespace

class ArcOutline : public CanvasInputTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ArcOutline, SegmentRunsAlongTheCircleOnTheBulgeSide)
{
    const ArcCase& k = GetParam();
    form->SetStartPoint(k.p.x, k.p.y);
    form->SetEndPoint(k.q.x, k.q.y);
    form->arcBulge = k.bulge;
    const int16_t n = form->SetDrawArc(1);
    ASSERT_NE(n, -1);
    EXPECT_EQ(Drawlinks[1].First, n);   // linked at the head of the list
    const std::vector<PlanPoint> pts = pointsOf(n);
    ASSERT_GE(pts.size(), 4u);
    EXPECT_EQ(pts.front(), k.first);
    EXPECT_EQ(pts.back(), k.last);

    const double c = std::hypot(double(k.q.x) - k.p.x, double(k.q.y) - k.p.y);
    const double b = std::fabs(k.bulge);
    const double r = (b * b + c * c / 4) / (2 * b);
    const double mx = (k.p.x + k.q.x) / 2.0, my = (k.p.y + k.q.y) / 2.0;
    const double nx = -(double(k.q.y) - k.p.y) / c, ny = (double(k.q.x) - k.p.x) / c;
    const double t = k.bulge > 0 ? k.bulge - r : k.bulge + r;
    const double cx = mx + t * nx, cy = my + t * ny;
    double apex = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // Every point lies on the circle (whole mm) and on the bulge's side.
        EXPECT_NEAR(std::hypot(pts[i].x - cx, pts[i].y - cy), r, 1.5) << "point " << i;
        const double side = rightSide(k.p, k.q, pts[i]) * (k.bulge > 0 ? 1 : -1);
        EXPECT_GE(side, -0.5) << "point " << i;
        apex = std::max(apex, side);
        if (i > 0)
            EXPECT_NE(pts[i], pts[i - 1]) << "repeated point " << i;
    }
    // Steps of at most 0.3 rad keep the polygon close to the arc's height.
    EXPECT_LE(apex, b + 1);
    EXPECT_GE(apex, b - r * (1 - std::cos(0.15)) - 1);
    // No step longer than the chord of 0.3 rad.
    for (std::size_t i = 1; i < pts.size(); ++i)
        EXPECT_LE(std::hypot(double(pts[i].x) - pts[i - 1].x, double(pts[i].y) - pts[i - 1].y), 2 * r * std::sin(0.15) + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Chords, ArcOutline,
    ::testing::Values(ArcCase{{0, 0}, {2000, 0}, 1000, {2000, 0}, {0, 0}},     // half circle below
                      ArcCase{{0, 0}, {2000, 0}, -1000, {0, 0}, {2000, 0}},    // half circle above
                      ArcCase{{0, 0}, {3640, 0}, 300, {3640, 0}, {0, 0}},      // shallow
                      ArcCase{{0, 0}, {1820, 0}, 1500, {1820, 0}, {0, 0}},     // more than half
                      ArcCase{{910, 910}, {2730, 2730}, -600, {910, 910}, {2730, 2730}}));

// No circle on a zero bulge or a zero chord: nothing is linked.
TEST_F(CanvasInputTest, ArcWithoutACircleLinksNoNode)
{
    for (const auto& [p, q, bulge] : {std::tuple{PlanPoint{0, 0}, PlanPoint{2000, 0}, 0.0f},
                                      std::tuple{PlanPoint{500, 500}, PlanPoint{500, 500}, 300.0f}}) {
        form->SetStartPoint(p.x, p.y);
        form->SetEndPoint(q.x, q.y);
        form->arcBulge = bulge;
        EXPECT_EQ(form->SetDrawArc(1), -1);
        EXPECT_EQ(Drawlinks[1].First, -1);
    }
}
