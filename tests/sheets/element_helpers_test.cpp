// Turned text frames, the selection centre, projections, point boxes and
// text fonts.
#include <gtest/gtest.h>

#include "sheet_fixture.h"

using namespace CADModule;

namespace {

class ElementHelpers : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
    }
    int16_t text(PlanPoint a, PlanPoint b, float angle, const CadFont& f = {})
    {
        CadFont font = f;
        if (font.Name.isEmpty())
            font.Name = QStringLiteral("ＭＳ ゴシック");
        return AddTextElement(a, b, QStringLiteral("x"), font, 0, 0, angle);
    }
    int16_t p = 0;
};

TEST_F(ElementHelpers, ATextTurnedAQuarterHasItsCornersAndBoxTurned)
{
    const int16_t t = text({0, 0}, {40, 10}, 90);
    const int32_t r = entry(p, t).Record;
    // The frame turns about its first corner, with (x, y) going to (-y, x): (40, 0) becomes (0,
    // 40) and (40, 10) becomes (-10, 40). The corners keep their order, so the box below has to be
    // taken afresh from their extremes.
    const std::array<PlanPoint, 4> c = GetRotatedTextCorners(r);
    EXPECT_EQ(c, (std::array<PlanPoint, 4>{{{0, 0}, {0, 40}, {-10, 40}, {-10, 0}}}));
    PlanPoint mn, mx;
    GetTextFrameBounds(r, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{-10, 0}));
    EXPECT_EQ(mx, (PlanPoint{0, 40}));
}

TEST_F(ElementHelpers, TheSelectionCentreWeighsCornersAndCentres)
{
    float cx = -1, cy = -1;
    // With nothing selected the result is 0, 0, written over the -1 passed in.
    GetSelectionCenter(cx, cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);
    const int16_t l = AddLineElement({0, 0}, {10, 0}, 1, 0, 0);
    const int16_t im = AddImageElement({0, 0}, 20, 20, QString(), nullptr);
    const int16_t unselected = AddLineElement({1000, 1000}, {2000, 1000}, 1, 0, 0);
    (void)unselected;
    entry(p, l).Flags |= kCadSelected;
    entry(p, im).Flags |= kCadSelected;
    // The line counts with both ends and the image with its centre (10, 10), so x is (0 + 10 + 10)
    // / 3 and y is (0 + 0 + 10) / 3. The far line would shift both if unselected entries counted.
    GetSelectionCenter(cx, cy);
    EXPECT_EQ(cx, 20.0f / 3.0f);
    EXPECT_EQ(cy, 10.0f / 3.0f);

    // A flat polyline has no area centroid: the mean of its points counts.
    ClearCurrentSelection();
    // vb::Array takes its upper bound, so 2 gives the three points that AddPolylineElement is told
    // to use.
    vb::Array<PlanPoint> pts(2);
    pts[0] = {0, 0};
    pts[1] = {30, 0};
    pts[2] = {60, 0};
    const int16_t flat = AddPolylineElement(pts, 3, 0, 0, 1, 0);
    entry(p, flat).Flags |= kCadSelected;
    GetSelectionCenter(cx, cy);
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(cy, 0);
}

TEST_F(ElementHelpers, APointIsProjectedOntoTheLineThroughTwoPoints)
{
    struct Case {
        PlanPoint p, a, b, want;
    };
    // For the diagonal, (5 + 7) / 2 gives 6 on both axes. When both points coincide the line is
    // taken as vertical: x comes from it and y stays 7.
    for (const Case& c : {Case{{5, 7}, {0, 0}, {10, 10}, {6, 6}}, Case{{5, 7}, {2, 0}, {2, 10}, {2, 7}},
                          Case{{5, 7}, {0, 3}, {10, 3}, {5, 3}}, Case{{5, 7}, {1, 1}, {1, 1}, {1, 7}}}) {
        PlanPoint q = c.p;
        ProjectPointOnLine(q, c.a, c.b);
        EXPECT_EQ(q, c.want) << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

TEST_F(ElementHelpers, BoxesOfPointsAndRectanglesAsPolygons)
{
    vb::Array<PlanPoint> poly;
    RectToPolygon({1, 2, 30, 40}, poly);
    ASSERT_EQ(poly.ubound(), 3);
    EXPECT_EQ((std::array{poly[0], poly[1], poly[2], poly[3]}),
              (std::array{PlanPoint{1, 2}, PlanPoint{30, 2}, PlanPoint{30, 40}, PlanPoint{1, 40}}));
    PlanPoint mn{5, 5}, mx{6, 6};
    // No points give an inverted box, minimum above maximum, although a valid one was passed in.
    GetPointArrayBounds(poly, 0, mn, mx);
    EXPECT_GT(mn.x, mx.x);
    EXPECT_GT(mn.y, mx.y);
    GetPointArrayBounds(poly, 3, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{1, 2}));
    EXPECT_EQ(mx, (PlanPoint{30, 40}));
    GetTwoPointBounds({9, -1}, {-3, 4}, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{-3, -1}));
    EXPECT_EQ(mx, (PlanPoint{9, 4}));
}

TEST_F(ElementHelpers, AFontSetOnTwoTextsIsNamedOnceAndReadBackScaled)
{
    const int32_t a = entry(p, text({0, 0}, {10, 10}, 0)).Record;
    const int32_t b = entry(p, text({0, 0}, {10, 10}, 0)).Record;
    platform::StdFont std;
    std.Name = QStringLiteral("ＭＳ 明朝");
    std.Size = 12;
    std.Bold = true;
    std.Underline = true;
    // Both texts were created in another font, so each call has to find or add the name in
    // gCadFont.
    SetTextElementFont(ToCadFont(std), a);
    SetTextElementFont(ToCadFont(std), b);
    EXPECT_EQ(gCadText[a].Font, gCadText[b].Font);
    int named = 0;
    for (int16_t i = 0; i < gCadFontCount; ++i)
        named += gCadFont[i] == QStringLiteral("ＭＳ 明朝");
    EXPECT_EQ(named, 1);

    CadFont back;
    // The factor applies to the size alone: 12 times 1.5 is 18, and the style flags come back as
    // set.
    GetTextElementFont(b, back, 1.5f);
    const platform::StdFont got = ToStdFont(back);
    EXPECT_EQ(got.Name, QStringLiteral("ＭＳ 明朝"));
    EXPECT_EQ(got.Size, 18);
    EXPECT_TRUE(got.Bold);
    EXPECT_TRUE(got.Underline);
    EXPECT_FALSE(got.Italic);
    EXPECT_FALSE(got.Strikethrough);
}

} // namespace
