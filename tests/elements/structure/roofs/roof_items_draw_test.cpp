// Plan symbols of dormers, chimneys and roof windows.
#include <QImage>

#include "roof_fixture.h"
#include "../structure_golden.h"
#include "plan/dispatch/draw_object.h"
#include "platform/draw/canvas.h"

using namespace YaneModule;

namespace {

constexpr QRgb kGray = 0xFFC0C0C0;

class RoofItemsDraw : public RoofTest {
protected:
    QImage image{120, 120, QImage::Format_RGB32};
    std::unique_ptr<platform::ImageCanvas> canvas;

    void SetUp() override
    {
        RoofTest::SetUp();
        image.fill(kGray);
        canvas = std::make_unique<platform::ImageCanvas>(&image);
        // 27 mm a pixel, the plan origin 300 mm inside the top-left corner.
        canvas->setScaleLeft(-300);
        canvas->setScaleTop(-300);
        canvas->setScaleWidth(120 * 27.0);
        canvas->setScaleHeight(120 * 27.0);
    }
    QRgb px(double x, double y) const
    {
        const QPointF p = canvas->toPixel(x, y);
        return image.pixel(int(p.x()), int(p.y()));
    }
    void dormer(int16_t type, float planePitch, int32_t h)
    {
        DoumaRec r;
        r.DoumaType = type;
        r.Single1 = planePitch;
        r.Single2 = 4.0f;
        r.Value2 = h;
        r.Value3 = 1820;
        PlanPoint a{0, 0}, b{1820, 0};
        int32_t colour = 0;
        DrawDouma(*canvas, a, b, r, colour);
    }
};

TEST_F(RoofItemsDraw, DormersOnASlopeAsAPartModelAndOnAFlatPlane)
{
    dormer(0, 0.4f, 910);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_dormer_plain", 0));
    // Front walls meet the plane at 910 / 0.4 = 2275; the ridge ends at 2730.
    EXPECT_EQ(px(400, 2000), 0xFFFFFFFFu);
    EXPECT_EQ(px(1500, 2650), kGray);
    image.fill(kGray);
    dormer(2, 0.4f, 910);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_dormer_type2", 0));
    EXPECT_EQ(px(1000, 800), 0xFFFFFFFFu);     // a rectangle 910 deep
    EXPECT_EQ(px(1000, 1100), kGray);
    image.fill(kGray);
    dormer(0, 0.0f, 910);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_dormer_flat", 0));
    EXPECT_EQ(px(400, 800), 0xFFFFFFFFu);      // sides 910 long
    EXPECT_EQ(px(300, 1100), kGray);
}

TEST_F(RoofItemsDraw, ChimneyLeavesItsFlueOpen)
{
    EntotuRec r;
    r.Size = 600;
    PlanPoint a{0, 0}, b{600, 0};
    int32_t colour = 0;
    DrawEntotu(*canvas, a, b, r, colour);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_chimney", 0));
    EXPECT_EQ(px(80, 80), 0xFFFFFFFFu);   // between the squares: white
    EXPECT_EQ(px(300, 300), kGray);       // inside the flue: not filled
}

TEST_F(RoofItemsDraw, RoofWindowDepthAndDottedTarget)
{
    RoofWindRec r;
    r.Value1 = 910;
    r.Value2 = 1820;
    r.Single1 = 0.4f;
    PlanPoint a{0, 0}, b{910, 0};
    int32_t colour = 0;
    RoofWindTextRec text;
    DrawRoofWindow(*canvas, a, b, r, colour, text);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_window", 0));
    EXPECT_EQ(px(450, 1640), 0xFFFFFFFFu);   // 1690 deep
    EXPECT_EQ(px(450, 1760), kGray);

    image.fill(kGray);
    canvas->setDrawStyle(2);
    DrawRoofWindow(*canvas, a, b, r, colour, text);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_window_dotted", 0));
    EXPECT_EQ(px(450, 800), kGray);           // no fill
    for (int x = 60; x < 850; x += 27)
        EXPECT_EQ(px(x, 0), kGray) << x;     // no line along the base
}

TEST_F(RoofItemsDraw, ZeroBaseDrawsNothingAndXorTwiceRestores)
{
    const QImage before = image;
    PlanPoint a{500, 500}, b{500, 500};
    EntotuRec e;
    e.Size = 600;
    int32_t colour = 0;
    DrawEntotu(*canvas, a, b, e, colour);
    EXPECT_EQ(image, before);

    canvas->setDrawMode(7);
    DoumaRec d;
    d.Single1 = 0.4f;
    d.Single2 = 4.0f;
    d.Value2 = 910;
    d.Value3 = 1820;
    PlanPoint p{0, 0}, q{1820, 0};
    int32_t white = 0xFFFFFF;
    DrawDouma(*canvas, p, q, d, white);
    EXPECT_NE(image, before);
    DrawDouma(*canvas, p, q, d, white);
    EXPECT_EQ(image, before);
}

} // namespace

namespace {

using RoofPlanImage = RoofTest;

// The plan of a T-shaped house after the rebuild: visible roof pieces with
// their hatch and a dormer on the wing; a wrong ridge, valley or binding
// shows in the picture.
TEST_F(RoofPlanImage, TShapedHouseRoofWithADormer)
{
    room(1, {{0, 0}, {12000, 0}, {12000, 4000}, {8000, 4000}, {8000, 10000}, {4000, 10000}, {4000, 4000}, {0, 4000}});
    const int16_t d = element(12, ObjKind::Douma, 1, {{5000, 9000}, {7000, 9000}});
    gDrawNode[d].RecIndex = FileIOModule::AllocDoumaRec();
    DoumaRec& rec = gDoumaRec[gDrawNode[d].RecIndex];
    rec.Single2 = 4.0f;
    rec.Value2 = 600;
    rec.Value3 = 1200;
    // The dormer's base runs right to left: it stands on the up-slope side.
    std::swap(gDrawNode[d].Points[0], gDrawNode[d].Points[1]);
    CommonVozurModule::RebuildDerivedObjects();
    ASSERT_EQ(nodes(12, ObjKind::Douma).size(), 1u);
    EXPECT_FLOAT_EQ(rec.Single1, 0.4f);

    QImage image(500, 440, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    platform::ImageCanvas canvas(&image);
    canvas.setScaleLeft(-800);
    canvas.setScaleTop(-800);
    canvas.setScaleWidth(500 * 27.0);
    canvas.setScaleHeight(440 * 27.0);
    for (int16_t list : {int16_t(13), int16_t(12)})
        ForEachOnList(list, [&](int16_t n) { CommonVozurModule::DrawObject(canvas, n, 1); });
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_plan_t_house", 0));
}

} // namespace

namespace {

using DormerPreview = RoofTest;

TEST_F(DormerPreview, FrontViewCentredWithTheHeightAxisUp)
{
    QImage image(104, 64, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    platform::ImageCanvas box(&image);
    DrawDoumaPreview(box, 4.0f, 910, 1820, 0x0000FF);
    // f = max(1820 / 100, (364 + 910) / 60) + 1 = 22.23
    EXPECT_NEAR(box.ScaleWidth(), 2223.33, 0.01);
    EXPECT_LT(box.ScaleHeight(), 0);
    EXPECT_NEAR(box.ScaleLeft(), -box.ScaleWidth() / 2, 1e-9);
    EXPECT_TRUE(MatchesStructureGolden(image, "roof_dormer_preview", 0));
    // The ridge stands above the middle of the base.
    const QPointF apex = box.toPixel(0, 910 + 364), base = box.toPixel(0, 0);
    EXPECT_LT(apex.y(), base.y());
    bool red = false;
    for (int y = std::max(int(base.y()) - 1, 0); y <= std::min(int(base.y()) + 1, 63); ++y)
        red = red || image.pixel(int(base.x()), y) == 0xFFFF0000u;
    EXPECT_TRUE(red);   // the base line in the given colour
}

} // namespace
