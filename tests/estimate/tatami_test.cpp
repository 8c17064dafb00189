// Mat joints of rectangular tatami rooms, drawn on an image canvas at
// 10 mm a pixel and checked along the joints.
#include <QImage>

#include <cmath>
#include <vector>

#include "estimate_fixture.h"
#include "platform/draw/canvas.h"

namespace {

// One joint in the room's own axes, not in plan coordinates: a runs from corner q towards corner
// r, b at right angles to it. expectJoints scales both by the module and turns them into the plan.
struct Seg {
    double a1, b1, a2, b2;   // in modules
};

class TatamiTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        // 500 pixels cover the 5000 mm that draw gives to Scale, from -500 to 4500. A room
        // reaching past 4500 would lose ink at the edge.
        image = QImage(500, 500, QImage::Format_RGB32);
    }
    int16_t washitsu(std::initializer_list<PlanPoint> pts, int16_t type = 11)
    {
        const int16_t n = add(1, ObjKind::Room, pts, type);
        RoomModule::UpdateRoomLabel(n);
        return n;
    }
    void draw(int16_t node)
    {
        image.fill(Qt::white);
        platform::ImageCanvas c(&image);
        c.Scale(-500, -500, 4500, 4500);
        RoomModule::DrawRoomInnerLines(c, node);
    }
    bool inkAt(double x, double y) const
    {
        // Adds the 500 mm margin back first, so plan point (0, 0) is pixel (50, 50). The 3 by 3
        // search accepts a line that rounding has put one pixel aside.
        const int px = int(std::lround((x + 500) / 10)), py = int(std::lround((y + 500) / 10));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(px + dx, py + dy) && qGray(image.pixel(px + dx, py + dy)) < 128)
                    return true;
        return false;
    }
    int inkPixels() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }
    // Every segment has ink along it, and there is no ink beyond them.
    void expectJoints(PlanPoint q, PlanPoint r, double m, const std::vector<Seg>& segs)
    {
        // (c, s) is the unit vector from q to r, and (-s, c) the direction of b. With q (0, 3640),
        // r (0, 0) and m 910 it is (0, -1), so a = 1, b = 2 lands on plan point (1820, 2730).
        const double L = std::hypot(double(r.x - q.x), double(r.y - q.y));
        const double c = (r.x - q.x) / L, s = (r.y - q.y) / L;
        double length = 0;
        for (const Seg& g : segs) {
            for (double t : {0.1, 0.5, 0.9}) {
                const double a = (g.a1 + (g.a2 - g.a1) * t) * m, b = (g.b1 + (g.b2 - g.b1) * t) * m;
                EXPECT_TRUE(inkAt(q.x + a * c - b * s, q.y + a * s + b * c)) << g.a1 << "," << g.b1 << " t " << t;
            }
            length += std::hypot(g.a2 - g.a1, g.b2 - g.b1) * m / 10;
        }
        // Joints one pixel wide cost about one dark pixel per 10 mm. The joints of kSix add up to
        // 11 modules, 1001 pixels at 910, so the limit is 1206; a further joint of three modules
        // would break it.
        EXPECT_LE(inkPixels(), length * 1.2 + 5);
    }
    QImage image;
};

const std::vector<Seg> kSix{{1, 0, 1, 4}, {1, 1, 3, 1}, {0, 2, 1, 2}, {2, 1, 2, 3}, {1, 3, 3, 3}};

std::vector<Seg> eight()
{
    auto s = kSix;
    s.push_back({3, 0, 3, 4});
    s.push_back({3, 2, 4, 2});
    return s;
}

TEST_F(TatamiTest, EightMatsLaidFromTheClosingSide)
{
    draw(washitsu({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}}));
    expectJoints({0, 3640}, {0, 0}, 910, eight());
    // In joint axes this point is a = 3.5, b = 0.5, the inside of a mat between the joints at a =
    // 3 and b = 2.
    EXPECT_FALSE(inkAt(455, 455));
}

TEST_F(TatamiTest, SixMatsLaidFromTheShortSide)
{
    draw(washitsu({{0, 0}, {2730, 0}, {2730, 3640}, {0, 3640}}));
    expectJoints({0, 0}, {2730, 0}, 910, kSix);
}

TEST_F(TatamiTest, OtherStandardSizes)
{
    // q and r differ by row because the laying side does. The last row is the room of four and a
    // half mats, whose joints turn round a half mat lying from 1 to 2 on both axes.
    const struct {
        std::initializer_list<PlanPoint> pts;
        PlanPoint q, r;
        std::vector<Seg> segs;
    } rows[] = {
        {{{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}}, {0, 1820}, {0, 0}, {{0, 1, 2, 1}}},
        {{{0, 0}, {910, 0}, {910, 3640}, {0, 3640}}, {0, 0}, {910, 0}, {{0, 2, 1, 2}}},
        {{{0, 0}, {1820, 0}, {1820, 2730}, {0, 2730}}, {0, 0}, {1820, 0}, {{0, 1, 2, 1}, {1, 1, 1, 3}}},
        {{{0, 0}, {1820, 0}, {1820, 3640}, {0, 3640}}, {0, 0}, {1820, 0},
         {{0, 1, 2, 1}, {1, 1, 1, 3}, {0, 3, 2, 3}}},
        {{{0, 0}, {2730, 0}, {2730, 2730}, {0, 2730}}, {0, 2730}, {0, 0},
         {{0, 1, 2, 1}, {2, 0, 2, 2}, {1, 1, 1, 3}, {1, 2, 3, 2}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.r.x);
        draw(washitsu(row.pts));
        expectJoints(row.q, row.r, 910, row.segs);
    }
}

TEST_F(TatamiTest, RoomsWithoutJoints)
{
    const std::initializer_list<PlanPoint> square{{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}};
    // The last room covers 1500 x 2208 = 3312000 square mm, almost exactly two mats of 910 x 1820,
    // so its area alone would let it through; its sides, which are not whole modules, rule it out.
    const int16_t rows[] = {
        washitsu({{0, 0}, {3640, 0}, {3640, 1820}, {1820, 1820}, {1820, 3640}, {0, 3640}}),   // an L
        washitsu(square, 0),                                                                // not a 和室
        washitsu({{0, 0}, {1820, 0}, {1820, 4550}, {0, 4550}}),                             // 5帖
        washitsu({{0, 0}, {3640, 0}, {3800, 3640}, {0, 3640}}),                             // not square
        washitsu({{0, 0}, {1500, 0}, {1500, 2208}, {0, 2208}}),                             // 2帖, side off the module
    };
    for (int16_t n : rows) {
        draw(n);
        EXPECT_EQ(inkPixels(), 0) << n;
    }
}

TEST_F(TatamiTest, TheRoomModuleNotTheCurrentOneSetsTheMats)
{
    gModule = 1000;
    // The room is made while the module is 1000 and labelled again at 910. Its mats must stay at
    // 1000, where 4000 x 4000 is four modules square; at 910 the sides would not divide evenly.
    const int16_t n = washitsu({{0, 0}, {4000, 0}, {4000, 4000}, {0, 4000}});
    gModule = 910;
    RoomModule::UpdateRoomLabel(n);
    draw(n);
    expectJoints({0, 4000}, {0, 0}, 1000, eight());
}

} // namespace
