// Moving, scaling, turning and mirroring sheet selections, groups and
// chained runs, and what a failing edit leaves behind.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/vb/error.h"
#include "sheet_fixture.h"

using namespace CADModule;

namespace {

// Every element table, to compare before and after an edit.
struct Tables {
    // The initialisers copy the global tables, so constructing a Tables takes a snapshot. A later
    // Tables{} == before compares the state now with the state then.
    vb::Array<CadLineRec> line = gCadLine;
    vb::Array<CadTextRec> text = gCadText;
    vb::Array<CadPolyRec> poly = gCadPoly;
    vb::Array<CadRectRec> rect = gCadRect;
    vb::Array<CadImageRec> image = gCadImage;
    vb::Array<CadObjectRec> object = gCadObject;
    vb::Array<CadDimRec> dim = gCadDim;
    bool operator==(const Tables&) const = default;
};

// Each test builds elements in the part "page", selects some and applies an edit. Results are read
// from the record tables, reached from an element number through rec.
class SheetTransform : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        // New elements go into the current part, so p is made current before any are added.
        SelectPart(p);
    }
    // Adds to the flags already there, so selecting an element keeps its group, chain or fixed
    // marks.
    void select(int16_t e, int16_t extra = 0) { entry(p, e).Flags = int16_t(entry(p, e).Flags | kCadSelected | extra); }
    // Element numbers count within the part, record numbers within the table of one kind; the two
    // must not be mixed.
    int32_t rec(int16_t e) { return entry(p, e).Record; }
    int16_t line(PlanPoint a, PlanPoint b) { return AddLineElement(a, b, 1, 0, 0); }
    int16_t text(PlanPoint a, PlanPoint b, float size = 10)
    {
        CadFont f;
        f.Name = QStringLiteral("ＭＳ ゴシック");
        f.Size = size;
        return AddTextElement(a, b, QStringLiteral("x"), f, 0, 0, 0);
    }
    int16_t poly(std::initializer_list<PlanPoint> pts, int16_t flags = 0)
    {
        vb::Array<PlanPoint> a(int32_t(pts.size()) - 1);
        int i = 0;
        for (PlanPoint q : pts)
            a[i++] = q;
        return AddPolylineElement(a, int16_t(pts.size()), 0, 0, 1, flags);
    }
    int16_t dim(PlanPoint at, float angle)
    {
        // A dimension is put together by hand: the record is allocated and filled first, then an
        // entry of its kind is added that refers to it.
        const int32_t r = AllocDimRecord();
        gCadDim[r].x = at.x;
        gCadDim[r].y = at.y;
        gCadDim[r].Direction = angle;
        int16_t part = -1;
        return AddElementRef(kCadEntryDim, r, part);
    }
    int16_t p = 0;
};

TEST_F(SheetTransform, AQuarterTurnTurnsEachKindAsItsShapeAllows)
{
    const int16_t r = AddRectElement({0, 0}, {30, 20});
    const int16_t l = line({10, 0}, {20, 0});
    const int16_t pl = poly({{10, 0}, {20, 0}, {20, 5}});
    const int16_t t = text({0, 0}, {40, 10});
    const int16_t im = AddImageElement({0, 0}, 20, 10, QString(), nullptr);
    const int16_t ob = AddFormObjectElement({0, 0}, 20, 10, QStringLiteral("ObjText"));
    const int16_t d = dim({0, 0}, 0);
    for (int16_t e = 0; e < part(p).Count; ++e)
        select(e);

    // A quarter turn about the origin takes (x, y) to (-y, x), so the polyline's last point (20,
    // 5) becomes (-5, 20).
    RotateSelection(0, 0, std::numbers::pi / 2, -1);

    // A rectangle is left exactly as it was by a turn.
    EXPECT_EQ(gCadRect[rec(r)], (CadRectRec{0, 0, 30, 20}));
    EXPECT_EQ((std::array{gCadLine[rec(l)].x1, gCadLine[rec(l)].y1, gCadLine[rec(l)].x2, gCadLine[rec(l)].y2}),
              (std::array{0, 10, 0, 20}));
    const auto& pp = gCadPoly[rec(pl)].Points;
    EXPECT_EQ((std::array{pp[0], pp[1], pp[2]}), (std::array{PlanPoint{0, 10}, PlanPoint{0, 20}, PlanPoint{-5, 20}}));
    const CadTextRec& tr = gCadText[rec(t)];
    // The corner (40, 10) goes to (-10, 40), and the frame is then stored with the smaller
    // coordinates first.
    EXPECT_EQ((std::array{tr.x1, tr.y1, tr.x2, tr.y2}), (std::array{-10, 0, 0, 40}));
    const CadImageRec& ir = gCadImage[rec(im)];
    // Images and form objects stay upright boxes: the width and height change places, and x, y
    // move to the new lower corner.
    EXPECT_EQ((std::array{ir.x, ir.y, ir.Width, ir.Height}), (std::array{-10, 0, 10, 20}));
    const CadObjectRec& orr = gCadObject[rec(ob)];
    EXPECT_EQ((std::array{orr.x, orr.y, orr.Width, orr.Height}), (std::array{-10, 0, 10, 20}));
    EXPECT_NEAR(gCadDim[rec(d)].Direction, std::numbers::pi / 2, 1e-6);
}

TEST_F(SheetTransform, TextFramesComeOutOrderedAndACollapsedFrameStays)
{
    const int16_t t = text({10, 20}, {30, 50});
    select(t);
    // The x values 10 and 30 become -10 and -30. They change places, so that x1 stays the smaller
    // one.
    ScaleSelection(0, 0, -1, 1, -1);
    const CadTextRec& r = gCadText[rec(t)];
    EXPECT_EQ((std::array{r.x1, r.y1, r.x2, r.y2}), (std::array{-30, 20, -10, 50}));

    const int16_t c = text({0, 0}, {10, 10});
    // Without this the first text would still be selected and be scaled along.
    ClearCurrentSelection();
    select(c);
    // Factor 0 would put all corners on (5, 5). A frame without area is refused and the old one
    // kept.
    ScaleSelection(5, 5, 0, 0, -1);
    const CadTextRec& k = gCadText[rec(c)];
    EXPECT_EQ((std::array{k.x1, k.y1, k.x2, k.y2}), (std::array{0, 0, 10, 10}));
}

TEST_F(SheetTransform, GroupsScaleTextSizesAndDimensionFactorsTheSelectionDoesNot)
{
    // Elements added between the push and the pop form one group, which ScaleGroupOfElement can
    // later find from any member.
    PushElementGroup();
    const int16_t t = text({0, 0}, {100, 20}, 10);
    const int16_t d = dim({0, 0}, 0);
    PopElementGroup();
    for (int16_t e = 0; e < part(p).Count; ++e)
        select(e);

    ScaleSelection(0, 0, 2, 0.5f, -1);
    EXPECT_FLOAT_EQ(gCadText[rec(t)].Size, 10);
    EXPECT_FLOAT_EQ(DimLengthFactor(gCadDim[rec(d)]), 1);

    // The text size follows the vertical factor, 10 * 0.5 = 5, and the factor of this dimension
    // with direction 0 follows the horizontal one, 1 * 2 = 2.
    ScaleGroupOfElement(t, 0, 0, 2, 0.5f);
    EXPECT_FLOAT_EQ(gCadText[rec(t)].Size, 5);
    EXPECT_FLOAT_EQ(DimLengthFactor(gCadDim[rec(d)]), 2);
    // The factor lives in V1's bits; factor 1 keeps the bits of old records.
    SetDimLengthFactor(gCadDim[rec(d)], 1);
    EXPECT_EQ(gCadDim[rec(d)].V1, 0);
}

TEST_F(SheetTransform, GroupAndChainAppliersTakeOnlyTheirRunAndSkipFixedMembers)
{
    const int16_t loose = line({0, 0}, {10, 0});
    Matrix3 m{};
    MakeScaleMatrix(m, 0, 0, 2, 2);
    const Tables before;
    // The line belongs to no group, so there is nothing to transform, and the matrix must come
    // back unchanged too.
    TransformGroup(loose, m);
    EXPECT_TRUE(Tables{} == before);
    EXPECT_EQ(m[0][0], 2);

    PushElementGroup();
    const int16_t a = line({0, 0}, {10, 0});
    const int16_t fixed = line({0, 0}, {10, 0});
    PopElementGroup();
    // A fixed member stays in its group but is passed over when the group is scaled.
    entry(p, fixed).Flags |= kCadFixed;
    ScaleGroupOfElement(a, 0, 0, 2, 2);
    EXPECT_EQ(gCadLine[rec(a)].x2, 20);
    EXPECT_EQ(gCadLine[rec(fixed)].x2, 10);
    EXPECT_EQ(gCadLine[rec(loose)].x2, 10);

    const int16_t c1 = line({0, 0}, {10, 0});
    const int16_t c2 = line({10, 0}, {10, 10});
    const int16_t after = line({0, 0}, {10, 0});
    // The chain mark on c1 ties it to the element after it. Starting from c2, the edit must find
    // its way back to c1 and stop before the next line.
    SetElementChained(c1);
    ScaleChainOfElement(c2, 0, 0, 3, 3);
    EXPECT_EQ(gCadLine[rec(c1)].x2, 30);
    EXPECT_EQ(gCadLine[rec(c2)].y2, 30);
    EXPECT_EQ(gCadLine[rec(after)].x2, 10);
}

TEST_F(SheetTransform, PointsRoundHalvesToEven)
{
    Matrix3 m{};
    m[0][0] = 1;
    m[1][1] = 1;
    m[2][2] = 1;
    // The shift sits in the third row of the matrix. Rounding halves upwards would turn 2.5 into
    // 3; to even it gives 2, and 3.5 gives 4.
    for (auto [shift, want] : {std::pair{2.5, 2}, {3.5, 4}, {-2.5, -2}}) {
        m[2][0] = shift;
        PlanPoint q{0, 0};
        TransformPoint(m, q);
        EXPECT_EQ(q.x, want) << shift;
    }
}

TEST_F(SheetTransform, AFailingEditLeavesEveryRecordAsItWas)
{
    // A coordinate pushed past 32 bits, after a line that would move fine.
    const int16_t fine = line({0, 0}, {10, 0});
    // 2,000,000,000 + 200,000,000 exceeds the 32-bit maximum of 2,147,483,647, which raises error
    // 6, overflow.
    const int16_t far = line({2'000'000'000, 0}, {2'000'000'000, 10});
    select(fine);
    select(far);
    {
        const Tables before;
        try {
            MoveSelection(200'000'000, 0, -1);
            ADD_FAILURE() << "no error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), 6);
        }
        // The first line would have moved without trouble, so this holds only if nothing is stored
        // before every result is known to fit.
        EXPECT_TRUE(Tables{} == before);
    }
    // A weight of 0 is refused before the matrix changes.
    {
        // Leaving m[2][2] at 0 gives every point the weight 0, and dividing by it is error 11.
        Matrix3 m{};
        m[0][0] = 4;
        m[1][1] = 4;
        const Matrix3 given = m;
        const Tables before;
        try {
            TransformSelection(m, -1);
            ADD_FAILURE() << "no error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), 11);
        }
        EXPECT_EQ(m, given);
        EXPECT_TRUE(Tables{} == before);
    }
    // A dimension whose direction collapses, after a line that would move.
    {
        // The far line must leave the selection, so that the dimension alone causes the error.
        ClearCurrentSelection();
        select(fine);
        select(dim({5, 5}, 0));
        const Tables before;
        try {
            ScaleSelection(0, 0, 0, 0, -1);
            ADD_FAILURE() << "no error";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), 11);
        }
        EXPECT_TRUE(Tables{} == before);
    }
}

TEST_F(SheetTransform, MirrorAppendsSelectedCopiesAboutTheSelectionBox)
{
    const int16_t im = AddImageElement({100, 0}, 100, 50, QString(), nullptr);
    select(im);
    // Mode 3 mirrors about the left edge of the box, x = 100: the image from 100 to 200 lands on 0
    // to 100.
    MirrorSelection(3);
    ASSERT_EQ(part(p).Count, 2);
    // The selection passes from the original to the copy, so a following edit moves the copy only.
    EXPECT_FALSE(entry(p, 0).Flags & kCadSelected);
    EXPECT_TRUE(entry(p, 1).Flags & kCadSelected);
    // The copy needs a record of its own; with a shared one, mirroring would move the original
    // too.
    EXPECT_NE(rec(1), rec(0));
    EXPECT_EQ(gCadImage[rec(1)].x, 0);
    EXPECT_EQ(gCadImage[rec(1)].Width, 100);
    EXPECT_EQ(gCadImage[rec(0)].x, 100);
    EXPECT_EQ(gCadCurPart, p);
}

TEST_F(SheetTransform, MirrorAboutTheRightEdgeLandsOneBeyondAndKeepsFixedEntries)
{
    const int16_t l = line({200, 0}, {200, 100});
    const int16_t left = line({0, 0}, {0, 100});
    select(l);
    select(left, kCadFixed);
    MirrorSelection(1);
    ASSERT_EQ(part(p).Count, 4);
    // The box ends at x = 200 but the axis lies at 201, so the line lands on 2 * 201 - 200 = 202.
    EXPECT_EQ(gCadLine[rec(2)].x1, 202);
    EXPECT_EQ(gCadLine[rec(3)].x1, 0);   // fixed: copied, not mirrored
    EXPECT_EQ(gCadCurPart, p);
}

TEST_F(SheetTransform, MirrorOfNothingOrAnUnknownModeChangesNothing)
{
    line({0, 0}, {10, 0});
    // Nothing is selected here, so no copy may be added and the current part must stay p.
    MirrorSelection(0);
    EXPECT_EQ(part(p).Count, 1);
    EXPECT_EQ(gCadCurPart, p);
    // The temporary part is released.
    for (int16_t i = 0; i < gCadPartCount; ++i)
        if (gCadPart[i].Name.startsWith(QStringLiteral("$$temp")))
            EXPECT_EQ(gCadPart[i].UseCount, 0) << gCadPart[i].Name.toStdString();

    select(0);
    // An unknown mode must also leave the selection on the original, not just the number of
    // elements.
    MirrorSelection(7);
    EXPECT_EQ(part(p).Count, 1);
    EXPECT_TRUE(entry(p, 0).Flags & kCadSelected);
}

TEST_F(SheetTransform, AFailingMirrorPutsTheCurrentPartBack)
{
    // Mirrored about its right edge, the left end would land near 2,295 million, past the 32-bit
    // range.
    const int16_t far = line({2'000'000'000, 0}, {2'147'483'000, 0});
    select(far);
    EXPECT_THROW(MirrorSelection(1), vb::RuntimeError);
    // The mirror works with a temporary part, so the error must not leave that part current or
    // half-made copies in p.
    EXPECT_EQ(gCadCurPart, p);
    EXPECT_EQ(part(p).Count, 1);
}

} // namespace
