// The numbers of the view set-up: attaching and resizing the target, band
// heights, the depth multiplier and scale factor, the rotation guard and the
// ground rows.
#include "render_fixture.h"

#include <cmath>
#include <limits>

#include "model3d/store/face_building.h"
#include "model3d/render/render_math.h"

TEST_F(RenderTest, AttachingA800By600TargetResetsTheView)
{
    auto box = picture(800, 600);
    gTDViewAngle = 1;
    gTDViewPitch = 0.5;
    TDModule::SetViewTarget(box.get());
    EXPECT_EQ(gTDViewport.x1, 0);
    EXPECT_EQ(gTDViewport.y1, 0);
    EXPECT_EQ(gTDViewport.x2, 800);
    EXPECT_EQ(gTDViewport.y2, 600);
    EXPECT_EQ(gTDScreenCenterX, 400);
    EXPECT_EQ(gTDScreenCenterY, 300);
    EXPECT_EQ(gTDViewScale, 800);
    EXPECT_EQ(gTDCameraHeight, 500);
    EXPECT_EQ(gTDEyeDistance, 25000);
    EXPECT_EQ(gTDViewAngle, 0);
    EXPECT_EQ(gTDViewPitch, 0);
    EXPECT_EQ(gTDDepthRow.ubound(), 801);
    EXPECT_EQ(gTDFaceRow.ubound(), 801);
}

TEST_F(RenderTest, ResizingKeepsTheViewProportional)
{
    auto box = picture(800, 600);
    TDModule::SetViewTarget(box.get());
    gTDCameraX = 1234;
    box->resize(400, 300);
    TDModule::ResizeViewTarget(box.get());
    EXPECT_EQ(gTDScreenCenterX, 200);
    EXPECT_EQ(gTDScreenCenterY, 150);
    EXPECT_EQ(gTDViewScale, 400);
    EXPECT_EQ(gTDCameraX, 1234);

    // From a target without pixels there is nothing to keep: a fresh fit.
    gTDViewport = TDViewport{0, 0, 0, 0};
    gTDScreenCenterX = gTDScreenCenterY = gTDViewScale = 0;
    gTDCameraX = 77;
    TDModule::ResizeViewTarget(box.get());
    EXPECT_EQ(gTDScreenCenterX, 200);
    EXPECT_EQ(gTDScreenCenterY, 150);
    EXPECT_EQ(gTDViewScale, 400);
    EXPECT_EQ(gTDCameraX, 77);
}

TEST_F(RenderTest, BandsHoldAtMost32000PixelsAndAtLeastOneRow)
{
    struct Case {
        int32_t width;
        int16_t shadows;
        int32_t band;
    };
    for (const Case& c : {Case{640, 0, 49}, Case{640, -1, 10}, Case{200, 0, 100}, Case{40000, 0, 1}}) {
        gTDTargetWidth = c.width;
        gTDDropShadow = c.shadows;
        TDModule::SetupBandBitmapInfo();
        EXPECT_EQ(gTDBandHeight, c.band) << c.width;
        EXPECT_EQ(gTDBitmapInfo.biHeight, -c.band);
        EXPECT_EQ(gTDRowPitch, c.width);
    }
}

TEST_F(RenderTest, DibTargetHasOneSpareRow)
{
    auto box = picture(800, 600);
    gTDDibMode = -1;
    TDModule::SetViewTarget(box.get());
    EXPECT_EQ(gTDBitmapInfo.biHeight, -601);
    EXPECT_EQ(gTDDibBitmap.width(), 800);
    EXPECT_EQ(gTDDibBitmap.height(), 601);
    EXPECT_EQ(gTDRowPitch, 3200);
    EXPECT_EQ(gTDBandHeight, 601);
}

TEST_F(RenderTest, DepthMultiplierKeepsTheDepthWithinTheLimit)
{
    gTDViewport = TDViewport{0, 0, 800, 600};
    struct Case {
        int16_t scale;
        int32_t shift;
    };
    for (const Case& c : {Case{100, 256}, Case{30000, 1}, Case{800, 32}}) {
        gTDViewScale = c.scale;
        TDModule::TransformVertices(32767);
        EXPECT_EQ(gTDDepthShift, c.shift) << c.scale;
        EXPECT_EQ(gTDPlaneScale, float(c.shift) * 32768.0f);
    }
}

TEST_F(RenderTest, ScaleFactorFollowsTheEyeDistance)
{
    gTDViewScale = 800;
    struct Case {
        int32_t eye;
        float k;
    };
    for (const Case& c : {Case{0, 256}, Case{25000, 2}, Case{40000, 1.0f / 15}, Case{-25000, 2}}) {
        gTDEyeDistance = c.eye;
        EXPECT_FLOAT_EQ(TDModule::DepthScaleFactor(), c.k) << c.eye;
    }
    gTDViewScale = 2000;
    gTDEyeDistance = 0;
    EXPECT_EQ(TDModule::DepthScaleFactor(), 1.0f);
}

TEST_F(RenderTest, RightAngleIsExact)
{
    gTDViewport = TDViewport{0, 0, 100, 100};
    gTDViewScale = 100;
    TDModule::RenderView(90, -1);   // no target: only the angle is stored
    EXPECT_DOUBLE_EQ(gTDViewAngle, 90 * 3.1415927 / 180);
    TDModule::TransformVertices(32767);
    EXPECT_EQ(gTDCosYaw, 0.0);
    EXPECT_EQ(gTDSinYaw, 1.0);
    TDModule::SetViewAngle(180);
    EXPECT_DOUBLE_EQ(gTDViewAngle, 3.1415927);
}

TEST_F(RenderTest, CameraGoesOverTheModelMiddle)
{
    TDModule::SetModelBounds(-1, 0, 0, 4, 100, 5);
    gTDCameraHeight = 9;
    TDModule::CenterViewOnModel();
    EXPECT_EQ(gTDCameraX, 1);
    EXPECT_EQ(gTDCameraY, 2);
    EXPECT_EQ(gTDCameraHeight, 9);
}

// A face inside the view keeps its corners as they are; one reaching past
// a side is cut there (new corners on the side).
TEST_F(RenderTest, FacesInsideTheViewKeepTheirCornersAndOnesPastASideAreCut)
{
    auto quad = [](int32_t x0, int32_t x1) {
        vb::Array<TDVertex> p(3);
        p[0] = {x0, 0, 4000}, p[1] = {x1, 0, 4000}, p[2] = {x1, 5000, 4000}, p[3] = {x0, 5000, 4000};
        return TDModule::AddQuadFace(p, 0, 1, 2, 3, 0, 0);
    };
    const int32_t inside = quad(-4000, 4000), wide = quad(-400000, 400000);
    auto box = picture(200, 100);
    TDModule::SetViewTarget(box.get());
    gTDCameraHeight = 2500;
    gTDEyeDistance = 30000;
    TDModule::TransformVertices(32767);
    const TDFace& in = gTDFace[inside];
    ASSERT_EQ(in.ClipCount, 4);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(in.ClipVertex[k], in.Vertex[k]) << k;
    const TDFace& cut = gTDFace[wide];
    ASSERT_GE(cut.ClipCount, 4);
    int32_t added = 0;
    for (int32_t k = 0; k < cut.ClipCount; ++k) {
        const int32_t v = cut.ClipVertex[k];
        if (v >= gTDVertexCount) {
            ++added;
            // On a side (a right angle of view): x at the centre plus or
            // minus the view scale.
            const TDViewVertexRec& c = gTDViewVertex.at(std::size_t(v));
            const double off = std::fabs(c.X - gTDScreenCenterX);
            EXPECT_NEAR(off, gTDViewScale, 0.01) << c.X;
        }
    }
    EXPECT_GE(added, 2);
}

TEST_F(RenderTest, GroundRowsFollowTheCamera)
{
    auto box = picture(200, 100);
    TDModule::SetViewTarget(box.get());
    gTDGroundOn = -1;
    const int32_t before = gTDVertexCount;
    TDModule::TransformVertices(32767);
    EXPECT_EQ(gTDGroundFirstRow, 51);   // the horizon one row below the centre
    EXPECT_EQ(gTDGroundLastRow, 100);
    EXPECT_EQ(gTDVertexCount, before + 2);   // the ground's texture axis

    gTDCameraHeight = -10;   // below the ground
    TDModule::TransformVertices(32767);
    EXPECT_EQ(gTDGroundFirstRow, -1);
    EXPECT_EQ(gTDGroundLastRow, -1);

    gTDCameraHeight = 500;
    gTDViewPitch = 3.1415927 / 2;   // straight down
    TDModule::TransformVertices(32767);
    EXPECT_EQ(gTDGroundFirstRow, 0);
    EXPECT_EQ(gTDGroundLastRow, 100);
}

// Truncation checks the range of the truncated value: fractions just inside
// either end of a type pass, whole numbers past it fail, as truncating
// first and checking after does.
TEST(RenderMath, TruncationKeepsItsRangeAtBothEnds)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const double values[] = {0.0,       -0.0,        0.5,         -0.5,        0.9999,      -0.9999,      1.5,
                             -1.5,      32767.0,     32767.999,   32768.0,     -32768.0,    -32768.999,   -32769.0,
                             2147483647.0, 2147483647.999, 2147483648.0, -2147483648.0, -2147483648.999,
                             -2147483649.0, 1e300,   -1e300,      inf,         -inf,        nan};
    for (double v : values) {
        SCOPED_TRACE(v);
        auto viaTrunc16 = [&] { return TDRender::checkedWhole<int16_t>(std::trunc(v)); };
        auto viaTrunc32 = [&] { return TDRender::checkedWhole<int32_t>(std::trunc(v)); };
        bool fails = false;
        try {
            viaTrunc16();
        } catch (const vb::RuntimeError&) {
            fails = true;
        }
        if (fails)
            EXPECT_THROW(TDRender::truncInt(v), vb::RuntimeError);
        else
            EXPECT_EQ(TDRender::truncInt(v), viaTrunc16());
        fails = false;
        try {
            viaTrunc32();
        } catch (const vb::RuntimeError&) {
            fails = true;
        }
        if (fails)
            EXPECT_THROW(TDRender::truncLong(v), vb::RuntimeError);
        else
            EXPECT_EQ(TDRender::truncLong(v), viaTrunc32());
    }
}

// The rounding in line gives the same whole numbers as nearbyint in the
// default rounding, halves to even, at every magnitude.
TEST(RenderMath, RoundingInLineIsNearbyintEverywhere)
{
    const double cases[] = {0.0,       -0.0,        0.5,        -0.5,        1.5,        -1.5,       2.5,
                            -2.5,      0.49999999999999994, 1e-300, -1e-300,  123456.5,   -123456.5,
                            4503599627370495.5, -4503599627370495.5, 4503599627370496.0, 9007199254740993.0,
                            1e300,     -1e300,      2147483647.5, -2147483648.5, 65535.4999};
    for (const double v : cases)
        EXPECT_EQ(TDRender::nearestWhole(v), std::nearbyint(v)) << v;
    // A walk over many fractions and magnitudes.
    for (double base = 1; base < 1e16; base *= 7.3)
        for (int k = -8; k <= 8; ++k) {
            const double v = base + k * 0.25;
            EXPECT_EQ(TDRender::nearestWhole(v), std::nearbyint(v)) << v;
            EXPECT_EQ(TDRender::nearestWhole(-v), std::nearbyint(-v)) << -v;
        }
    EXPECT_TRUE(std::isnan(TDRender::nearestWhole(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(TDRender::nearestWhole(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_THROW(TDRender::roundLong(2147483647.5), vb::RuntimeError);   // 2^31 after rounding
    EXPECT_EQ(TDRender::roundLong(-2147483648.5), std::numeric_limits<int32_t>::min());
}

// The quotient through a reciprocal rounds as the division does: exact
// halves (ties to even), products a unit in the last place either side of a
// half, the ends of the 32-bit range and divisors without a full reciprocal.
TEST(RenderMath, QuotientThroughTheReciprocalRoundsAsTheDivision)
{
    auto same = [](double n, double d) {
        SCOPED_TRACE(::testing::Message() << n << " / " << d);
        const double r = TDRender::reciprocalOf(d);
        bool fails = false;
        int32_t want = 0;
        try {
            want = TDRender::roundLong(n / d);
        } catch (const vb::RuntimeError&) {
            fails = true;
        }
        if (fails)
            EXPECT_THROW(TDRender::roundQuotient(n, d, r), vb::RuntimeError);
        else
            EXPECT_EQ(TDRender::roundQuotient(n, d, r), want);
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double divisors[] = {3.0, 7.0, 131072.0, 98304.0, 0.1, -12.3456789, 6553.6, 1e-310, 1e308, 0.0, -0.0};
    const double numerators[] = {0.0, -0.0, 1.5, 2.5, -2.5, 1e-300, 2147483647.5, -2147483648.5, 2147483646.4,
                                 1e300, inf, -inf, std::nan("")};
    for (const double d : divisors) {
        for (const double n : numerators)
            same(n, d);
        // Quotients at a half and a few units in the last place either side.
        for (double h = 0.5; h < 3e9; h = h * 3.7 + 1) {
            for (const double q : {h, -h}) {
                double n = q * d;
                for (int k = 0; k < 4; ++k)
                    n = std::nextafter(n, -inf);
                for (int k = 0; k < 9; ++k, n = std::nextafter(n, inf))
                    same(n, d);
            }
        }
    }
    // Texture coordinates as a span makes them: many numerators, one divisor.
    for (int x = -3000; x <= 3000; ++x)
        same((x * 0.37 + 12.25 + 3.0 * 0.001 * x) * 32768, 98765.0);
}
