/*
 * Checks the boxes that GetPartExtent and GetPartOutlineExtent work out for a part, and the
 * corners GetDimFrameCorners gives for a dimension. The extent calls widen the box passed in, so
 * mn and mx start inverted and carry their values from one call to the next. Elements go into the
 * current part through the adders, and a test then edits the global record tables where it needs a
 * state the adders don't give.
 */
#include <cmath>

#include <QImage>

#include "sheet_fixture.h"

using namespace CADModule;

namespace {
// With the minimum at the top of the range and the maximum at the bottom, the first point replaces
// both. A box still holding these values has met no element.
const PlanPoint kEmptyMin{INT32_MAX, INT32_MAX};
const PlanPoint kEmptyMax{INT32_MIN, INT32_MIN};
} // namespace

class SheetBounds : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        SelectPart(AllocPart(QStringLiteral("a")));
    }
    PlanPoint mn = kEmptyMin, mx = kEmptyMax;
};

TEST_F(SheetBounds, ImageWithNegativeHeightSpansBothCorners)
{
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(Qt::white);
    // The adder takes positive sizes; a stored record may still hold a
    // negative one (flipped images).
    const int16_t e = AddImageElement({100, 200}, 50, 30, QString(), &pic);
    ASSERT_GE(e, 0);
    // An element index leads to a part entry, and the entry's Record leads to the image table.
    // From y 200 a height of -30 reaches 170, which becomes the minimum.
    gCadImage[gCadPart[gCadCurPart].Elems[e].Record].Height = -30;
    GetPartExtent(gCadCurPart, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{100, 170}));
    EXPECT_EQ(mx, (PlanPoint{150, 200}));
}

TEST_F(SheetBounds, PartExtentWidensThePassedBoxOverTwoParts)
{
    const int16_t first = gCadCurPart;
    AddLineElement({0, 0}, {10, 5}, 1, 0, 0);
    const int16_t second = AllocPart(QStringLiteral("b"));
    SelectPart(second);
    AddRectElement({-20, 40}, {-5, 30});
    GetPartExtent(first, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{0, 0}));
    GetPartExtent(second, mn, mx);
    // Only x comes from the rectangle here; y 0 is left from the first part, as is the 10 in the
    // maximum.
    EXPECT_EQ(mn, (PlanPoint{-20, 0}));
    EXPECT_EQ(mx, (PlanPoint{10, 40}));
}

TEST_F(SheetBounds, DeletedEntriesAndEmptyPartsLeaveTheBox)
{
    const int16_t e = AddLineElement({0, 0}, {10, 5}, 1, 0, 0);
    gCadPart[gCadCurPart].Elems[e].Type |= kCadDeleted;
    GetPartExtent(gCadCurPart, mn, mx);
    EXPECT_EQ(mn, kEmptyMin);
    EXPECT_EQ(mx, kEmptyMax);
    // An index with no part behind it must leave the box as it was.
    GetPartExtent(int16_t(999), mn, mx);
    EXPECT_EQ(mn, kEmptyMin);
}

TEST_F(SheetBounds, OutlineExtentTakesPolylinesOnly)
{
    AddLineElement({0, 0}, {1000, 1000}, 1, 0, 0);
    GetPartOutlineExtent(gCadCurPart, mn, mx);
    EXPECT_EQ(mn, kEmptyMin);
    vb::Array<PlanPoint> pts(2);
    pts[0] = {5, 7};
    pts[1] = {-3, 9};
    pts[2] = {4, 1};
    AddPolylineElement(pts, 3, 0, 0, 1, 0);
    GetPartOutlineExtent(gCadCurPart, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{-3, 1}));
    EXPECT_EQ(mx, (PlanPoint{5, 9}));
}

TEST_F(SheetBounds, DimensionFrameTurnsAboutItsPosition)
{
    const int32_t r = AllocDimRecord();
    CadDimRec& d = gCadDim[r];
    d.x = 100, d.y = 200, d.FrameWidth = 50, d.FrameHeight = 10, d.Direction = 0;
    d.SegCount = 0;
    // Without segments there is no frame to return.
    EXPECT_TRUE(GetDimFrameCorners(r).empty());
    d.SegCount = 1;
    EXPECT_EQ(GetDimFrameCorners(r),
              (std::vector<PlanPoint>{{100, 200}, {150, 200}, {150, 190}, {100, 190}}));
    // The direction is in radians, as the dimension is drawn.
    d.Direction = float(M_PI / 2);
    // The width vector (50, 0) turns to (0, 50) and the height vector (0, -10) to (10, 0). The
    // cosine of a float half pi is not quite zero, so coordinates must be rounded: cutting
    // 99.999998 would give 99.
    EXPECT_EQ(GetDimFrameCorners(r),
              (std::vector<PlanPoint>{{100, 200}, {100, 250}, {110, 250}, {110, 200}}));
    d.Direction = float(M_PI);
    EXPECT_EQ(GetDimFrameCorners(r),
              (std::vector<PlanPoint>{{100, 200}, {50, 200}, {50, 210}, {100, 210}}));
}
