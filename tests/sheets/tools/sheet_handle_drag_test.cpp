// Reshaping sheet elements by dragging their pick handles on the real
// sheet window. Ctrl is held where the pointer must not snap to the grid
// (nothing else lies within reach).
#include "sheet_canvas_fixture.h"

using namespace CADModule;

namespace {

// Selects elements, drags one of their handles with simulated mouse events and checks the records
// left on the page. The selection is mostly set by direct calls, after which the marks are rebuilt
// so that the handles match it. With a grid pitch of 100, a drag without Ctrl ends on multiples of
// 100, while Ctrl keeps the exact pointer position. Shift frees an image's two sides from each
// other, and Alt works on the vertices of a polyline.
class SheetHandleDrag : public SheetCanvasTest {
protected:
    void SetUp() override
    {
        SheetCanvasTest::SetUp();
        if (HasFatalFailure())
            return;
        form().GridPitch = 100;
    }
    int16_t addImage(PlanPoint at, int32_t w, int32_t h)
    {
        // The picture is 2:1 in pixels, like the 200 by 100 size most tests give it, but its size
        // on the page is set by w and h alone.
        QImage img(4, 2, QImage::Format_RGB32);
        img.fill(Qt::gray);
        return AddImageElement(at, w, h, QString(), &img);
    }
    void selectOnly(std::initializer_list<int16_t> entries)
    {
        ClearCurrentSelection();
        for (int16_t e : entries)
            SetElementSelected(e, 1);
        form().RemakeSelectMark();
    }
    static constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
    static constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
};

TEST_F(SheetHandleDrag, ImageCornerScalesAboutTheOtherCorner)
{
    struct Case {
        const char* name;
        PlanPoint to;
        Qt::KeyboardModifiers mods;
        int32_t x, y, w, h;
    };
    // The handle starts at (200, 100) with the anchor at (0, 0). Without Shift the larger factor
    // rules both sides: (300, 100) gives 1.5 and 1, so 300 by 150, and (0, 50) gives 0 and 0.5, so
    // 100 by 50. Beyond the anchor the size is taken without its sign: x -100 gives width 100,
    // still starting at x 0.
    const Case cases[] = {
        {"proportional", {300, 100}, kCtrl, 0, 0, 300, 150},
        {"free with Shift", {300, 100}, kCtrlShift, 0, 0, 300, 100},
        {"along the longer pull", {0, 50}, kCtrl, 0, 0, 100, 50},
        {"past the anchor keeps its side", {-100, 50}, kCtrlShift, 0, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCadPartClear();
        const int16_t e = addImage({0, 0}, 200, 100);
        selectOnly({e});
        drag(200, 100, c.to.x, c.to.y, c.mods);
        ASSERT_EQ(count(), 1);
        const CadImageRec& m = image(0);
        EXPECT_EQ((std::array<int32_t, 4>{m.x, m.y, m.Width, m.Height}), (std::array<int32_t, 4>{c.x, c.y, c.w, c.h}));
        EXPECT_EQ(form().DragHandle, -1);
    }
}

TEST_F(SheetHandleDrag, OnlyTheOverlayMovesUntilTheRelease)
{
    const int16_t e = addImage({0, 0}, 200, 100);
    selectOnly({e});
    CADForm& f = form();
    move(200, 100, kCtrl);
    pressOnly(200, 100, Qt::LeftButton, kCtrl);
    // Read after the press, so that a redraw caused by the press itself is not counted as one made
    // by the moves.
    const int32_t draws = f.AllDrawCount;
    move(250, 120, kCtrl);
    move(300, 100, kCtrl);
    EXPECT_EQ(f.AllDrawCount, draws);
    EXPECT_EQ(image(0).Width, 200);
    EXPECT_TRUE(f.Picture1->Shape("Shape1").Visible);
    release(300, 100, Qt::LeftButton, kCtrl);
    EXPECT_GT(f.AllDrawCount, draws);
    EXPECT_EQ(image(0).Width, 300);
    undo();
    EXPECT_EQ(image(0).Width, 200);
}

TEST_F(SheetHandleDrag, ShrunkToNothingTheElementOrTheWholeGroupIsDeleted)
{
    const int16_t e = addImage({0, 0}, 200, 100);
    const int16_t other = addLine({0, 3000}, {2000, 3000});
    selectOnly({e, other});
    // The width becomes 0 while the height stays 100, and one empty side is enough for deletion.
    // Shift is needed, because otherwise the factor 1 in y would keep the full size. The line is
    // selected too but was not dragged, so it stays.
    drag(200, 100, 0, 100, kCtrlShift);
    EXPECT_TRUE(entry(e).Type & kCadDeleted);
    EXPECT_FALSE(entry(other).Type & kCadDeleted);

    gCadPartClear();
    addImage({0, 0}, 50, 100);
    addImage({50, 0}, 50, 100);
    SelectAllElements(page);
    GroupSelected();
    form().RemakeSelectMark();
    drag(100, 100, 0, 100, kCtrlShift);
    // Runs over the group's own entry as well as its members, so none of them may be left behind.
    for (int i = 0; i < count(); ++i)
        EXPECT_TRUE(entry(i).Type & kCadDeleted) << i;
}

TEST_F(SheetHandleDrag, ChainedRunShrunkToNothingIsDeletedWhole)
{
    for (int k = 0; k < 3; ++k)
        addLine({0, 500 * k}, {1000, 500 * k});
    // Flagging entries 0 and 1 links them to their successors, so the unflagged third line ends
    // the run and belongs to it.
    SetElementChained(0);
    SetElementChained(1);
    clickAt(500, 500);   // a member selects the run
    ASSERT_TRUE(selected(0) && selected(1) && selected(2));
    drag(1000, 1000, 0, 1000, kCtrl);
    for (int i = 0; i < count(); ++i)
        EXPECT_TRUE(entry(i).Type & kCadDeleted) << i;
}

TEST_F(SheetHandleDrag, GroupCornerPastTheAnchorMirrors)
{
    addImage({0, 0}, 50, 100);
    addImage({50, 0}, 50, 100);
    SelectAllElements(page);
    GroupSelected();
    form().RemakeSelectMark();
    // The corner goes from x 100 to -50, a factor of -0.5 about the anchor at 0, so the box 0 to
    // 100 becomes -50 to 0. Unlike a single image, a group does cross to the other side.
    drag(100, 100, -50, 100, kCtrlShift);
    PlanPoint mn, mx;
    GetElementBounds(0, mn, mx);
    EXPECT_EQ(mn.x, -50);
    EXPECT_EQ(mx.x, 0);
    EXPECT_EQ(mn.y, 0);
    EXPECT_EQ(mx.y, 100);
}

TEST_F(SheetHandleDrag, GroupOfOneHorizontalLineScalesInXAndStays)
{
    addLine({0, 0}, {2000, 0});
    SelectAllElements(page);
    GroupSelected();
    form().RemakeSelectMark();
    // The box has no height, so no factor in y can be formed and the pull of 300 has no effect. In
    // x the factor is 4000 / 2000 = 2.
    drag(2000, 0, 4000, 300, kCtrl);
    int16_t alive = 0;
    for (int i = 0; i < count(); ++i)
        if (!(entry(i).Type & kCadDeleted) && entry(i).Type == kCadEntryLine) {
            ++alive;
            EXPECT_EQ(line(i).x1, 0);
            EXPECT_EQ(line(i).x2, 4000);
            EXPECT_EQ(line(i).y2, 0);
        }
    // A box of zero height from the start must not be mistaken for one shrunk to nothing.
    EXPECT_EQ(alive, 1);
}

TEST_F(SheetHandleDrag, TextFrameIsNormalised)
{
    CadFont font;
    const int16_t e = AddTextElement({100, 100}, {500, 300}, "T", font, 0, 0, 0);
    selectOnly({e});
    // The corner (100, 100) is pulled past the opposite one at (500, 300), so the corners are
    // stored in sorted order, smaller values first.
    drag(100, 100, 600, 400, kCtrl);
    const CadTextRec& t = gCadText[entry(0).Record];
    EXPECT_EQ((std::array<int32_t, 4>{t.x1, t.y1, t.x2, t.y2}), (std::array<int32_t, 4>{500, 300, 600, 400}));
}

TEST_F(SheetHandleDrag, AltDropsAVertexOfThreeAndMovesOneOfTwo)
{
    vb::Array<PlanPoint> pts(0, 2);
    pts[0] = {0, 0};
    pts[1] = {1000, 0};
    pts[2] = {1000, 1000};
    const int16_t e = AddPolylineElement(pts, 3, 0, 0, 1, 0);
    selectOnly({e});
    drag(1000, 0, 1530, 470, Qt::AltModifier);
    EXPECT_EQ(polyPoints(0), (std::vector<PlanPoint>{{0, 0}, {1000, 1000}}));

    form().RemakeSelectMark();
    // Two points are the least a polyline can have, so the same gesture now moves the vertex.
    // Without Ctrl it snaps to the grid of 100, and (1530, 470) becomes (1500, 500).
    drag(1000, 1000, 1530, 470, Qt::AltModifier);
    EXPECT_EQ(polyPoints(0), (std::vector<PlanPoint>{{0, 0}, {1500, 500}}));
}

TEST_F(SheetHandleDrag, LineEndOnItsOtherEndChangesNothingAndTakesNoSnapshot)
{
    const int16_t e = addLine({0, 0}, {2000, 0});
    selectOnly({e});
    // Starts without an undo part, so its absence after the first drag shows that the refused
    // zero-length line saved nothing.
    ResetUndoPart();
    drag(2000, 0, 0, 0);
    EXPECT_EQ(line(0).x2, 2000);
    EXPECT_FALSE(HasUndoPart());
    // The same handle moved to a usable place does change the line and saves a snapshot, so the
    // first drag failed because of its target and not because the handle was missed.
    drag(2000, 0, 1500, 500);
    EXPECT_EQ(line(0).x2, 1500);
    EXPECT_EQ(line(0).y2, 500);
    EXPECT_TRUE(HasUndoPart());
}

} // namespace
