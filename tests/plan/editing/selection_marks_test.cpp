// Selecting plan elements on the real plan window and reshaping them through
// their handle marks: clicks, rubber bands and mark drags with the mouse.
#include "editing_fixture.h"

// Drives the plan window's select command with mouse input and checks the selection chains, the
// handle marks and the reshaped nodes. A click or a rubber band selects elements, the window lays
// marks over them, and a press on a mark starts a drag that changes the node while the button is
// held. The release recomputes the selected elements and makes the marks again. Marks are found by
// tag: a letter for the kind, the node and an item number. Rooms are checked in gSelectChain[1]
// and walls in gSelectChain[7].
TEST_F(EditingTest, ClickingARoomShowsItsVertexAndEdgeMarksAtTenAndEightPixels)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    click(1820, 1820);
    ASSERT_TRUE(selected(r));
    // The order counts too: each vertex mark is followed by the mark of the edge that starts
    // there, P0, L0, P1, L1 and so on.
    std::vector<QString> want;
    for (int i = 0; i < 4; ++i) {
        want.push_back(tag("P", r, i));
        want.push_back(tag("L", r, i));
    }
    EXPECT_EQ(visibleTags(), want);
    // One pixel covers 27 plan units in this view, so 10 pixels are 270 and the 8 pixel edge mark
    // is 216.
    EXPECT_EQ(mark(tag("P", r, 2)).Width, 270);
    EXPECT_EQ(mark(tag("L", r, 3)).Width, 216);
    // The closing edge's mark sits in the middle of vertex 3 and vertex 0.
    EXPECT_EQ(mark(tag("L", r, 3)).Centre, (PlanPoint{0, 1820}));
    // The marks follow the selection: another click elsewhere drops them.
    click(-5000, -5000);
    click(-5000, -5000, Qt::RightButton);
    EXPECT_TRUE(visibleTags().empty());
}

TEST_F(EditingTest, ClickingOneStairPieceTogglesItsWholeRing)
{
    const auto ring = stairRing(10000);
    click(11450, 8450);
    for (int16_t n : ring)
        EXPECT_TRUE(selected(n)) << n;
    EXPECT_EQ(gSelectChain[1].Count, 3);
    // Every piece got its marks (4 vertices + 4 edges each).
    EXPECT_EQ(visibleTags().size(), 24u);
    // This click is on another piece than the first one, so removing works from any piece just as
    // adding does.
    click(12450, 8450, Qt::LeftButton, Qt::ControlModifier);
    for (int16_t n : ring)
        EXPECT_FALSE(selected(n)) << n;
    EXPECT_EQ(gSelectChain[1].Count, 0);
}

TEST_F(EditingTest, ARubberBandTakesElementsOnItsLeftAndTopEdgeButNotOnItsRightAndBottomEdge)
{
    click(-3000, -3000);   // empty canvas: the band starts
    ASSERT_EQ(form->cmdStep, 1);
    move(5000, 5000);
    // The band's corners are read back from the form, not taken from the mouse positions, because
    // the elements below must touch its edges exactly. They are added while the band is open, as
    // the selection is made only by the second click.
    const PlanPoint a = form->inputPt1, b = form->inputPt2;
    ASSERT_LT(a.x, b.x);
    const int16_t onLeftTop = dimension(a, {a.x + 500, a.y + 500});
    // Its far point is b itself. The band holds points from a up to, but not including, b, so this
    // one point on the edge keeps the whole dimension out, though the rest lies inside.
    const int16_t onRightBottom = dimension({b.x - 500, b.y - 500}, b);
    const int16_t inside = room({{a.x + 100, a.y + 100}, {a.x + 900, a.y + 100}, {a.x + 900, a.y + 900}});
    click(5000, 5000);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(selected(onLeftTop));
    EXPECT_TRUE(selected(inside));
    EXPECT_FALSE(selected(onRightBottom));
}

TEST_F(EditingTest, AVertexDragThatWouldMakeTheOutlineCrossItselfIsRefused)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    click(1820, 1820);
    // With vertex 2 at (-910, 1820) the edge from (3640, 0) would cut the left side at (0, 1456),
    // so the old outline must come back.
    dragMark(tag("P", r, 2), {{-910, 1820}});
    EXPECT_EQ(pointsOf(r), (std::vector<PlanPoint>{{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}}));
    // A simple outline is taken, live, while the button is held.
    click(1820, 1820);
    const PlanPoint c = mark(tag("P", r, 2)).Centre;
    press(c.x, c.y);
    move(4550, 4550, Qt::LeftButton);
    EXPECT_EQ(gDrawNode[r].Points[2], (PlanPoint{4550, 4550}));
    release(4550, 4550);
    // -1 means that no mark is held; the release must reset it, or later moves would go on
    // dragging.
    EXPECT_EQ(form->grabbedHandle, -1);
    EXPECT_EQ(gTDFaceCount, 0);
    // The marks are made again on the new shape.
    EXPECT_EQ(mark(tag("P", r, 2)).Centre, (PlanPoint{4550, 4550}));
}

TEST_F(EditingTest, AltAtTheReleaseRemovesTheDraggedVertexButATriangleOnlyBeeps)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    click(1820, 1820);
    dragMark(tag("P", r, 2), {{3640, 2730}}, {}, Qt::AltModifier);
    EXPECT_EQ(pointsOf(r), (std::vector<PlanPoint>{{0, 0}, {3640, 0}, {0, 3640}}));
    EXPECT_EQ(beeps(), 0);
    // The room is now a triangle whose slanted side passes exactly through (1820, 1820), so the
    // point used before no longer lies inside. (1000, 1000) does.
    click(1000, 1000);
    ASSERT_TRUE(selected(r));
    dragMark(tag("P", r, 1), {{3640, 910}}, {}, Qt::AltModifier);
    EXPECT_EQ(beeps(), 1);
    // Only the removal is refused: three vertices are the least an outline can have. The drag
    // itself still counts, so vertex 1 stays at (3640, 910).
    EXPECT_EQ(pointsOf(r), (std::vector<PlanPoint>{{0, 0}, {3640, 910}, {0, 3640}}));
}

TEST_F(EditingTest, AWallEndDroppedOnItsOtherEndDeletesTheWall)
{
    const int16_t w = wall({0, 5460}, {3640, 5460});
    click(1820, 5460);
    ASSERT_TRUE(selected(w));
    dragMark(tag("P", w, 1), {{0, 5460}});
    EXPECT_TRUE(nodesOf(7, ObjKind::Kabe).empty());
    // The deleted wall was selected, so it must leave the chain too, or the chain would keep the
    // index of a node that is gone.
    EXPECT_EQ(gSelectChain[7].Count, 0);
}

TEST_F(EditingTest, AFittingDraggedTo1820GetsTheWidthLessTheWallThickness)
{
    const int16_t f = fitting({0, 5460}, {910, 5460});
    click(455, 5460);
    ASSERT_TRUE(selected(f));
    dragMark(tag("P", f, 1), {{1820, 5460}});
    EXPECT_EQ(gDrawNode[f].Points[1], (PlanPoint{1820, 5460}));
    // The opening is 1820 long and the wall 120 thick, which leaves 1700.
    EXPECT_EQ(gTateguRec[gDrawNode[f].RecIndex].Width, 1700);
    // Moved whole by its edge mark (item 1), the fitting keeps its width.
    click(910, 5460);
    ASSERT_EQ(form->MarkObj[1].Tag, tag("L", f, 0));
    // The edge mark sits at the middle, (910, 5460). Dragging it to (1820, 6370) shifts both ends
    // by 910 in x and y, so the length and the width stay as they were.
    dragMark(tag("L", f, 0), {{910 + 910, 6370}});
    EXPECT_EQ(pointsOf(f), (std::vector<PlanPoint>{{910, 6370}, {2730, 6370}}));
    EXPECT_EQ(gTateguRec[gDrawNode[f].RecIndex].Width, 1700);
}

TEST_F(EditingTest, TheReleaseRecomputesEverySelectedElementNotOnlyTheDraggedOne)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    // The length is the square root of 5, 2.236. The expected text 2.23 shows that the digits are
    // cut off, not rounded to 2.24.
    const int16_t dim = dimension({0, 0}, {1, 2});
    const int16_t column = wall({1820, 5460}, {2000, 5600}, 3);
    click(1820, 1820);
    form->SetSelect(dim, 0);
    form->SetSelect(column, 0);
    dragMark(tag("P", column, 0), {{2730, 6370}});
    EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, QStringLiteral("2.23"));
    // For this kind of wall only the first point is free. The second is set again to lie 10 to its
    // right, whatever it was before: it started at (2000, 5600).
    EXPECT_EQ(pointsOf(column), (std::vector<PlanPoint>{{2730, 6370}, {2740, 6370}}));
    EXPECT_NEAR(gRoomRec[gDrawNode[r].RecIndex].Area, 3640.0 * 3640.0, 1);
}

TEST_F(EditingTest, ShiftTakesHalfTheWallThicknessOffAFixtureWidthDrag)
{
    const int16_t b = fixture({0, 6370}, {600, 6370});
    form->SetSelect(b, 0);
    form->DrawVozur();
    std::vector<QString> tags = visibleTags();
    ASSERT_EQ(tags.size(), 4u);
    EXPECT_EQ(tags[0], tag("W", b, 1));
    EXPECT_EQ(tags[1].left(1), QStringLiteral("H"));
    const PointArray o = BihinModule::BuildBihinOutline(201, {0, 6370}, {600, 6370}, 600, 300, 0);
    const PlanPoint w = mark(tag("W", b, 1)).Centre;
    press(w.x, w.y);
    ASSERT_GE(form->grabbedHandle, 0);
    // Aim so that the snapped pointer lands on a grid point 1820 along.
    const PlanPoint grid{1820, 6370};
    // The drag offsets are set by the press, so they can be added only after it. They make up for
    // the pointer not being exactly on the point that is dragged.
    move(grid.x + form->dragOffsetX, grid.y + form->dragOffsetY, Qt::LeftButton, Qt::ShiftModifier);
    release(grid.x + form->dragOffsetX, grid.y + form->dragOffsetY);
    int32_t along = 0, across = 0;
    // Measures the grid point from outline corner 3 along the x axis. That distance is the width
    // without Shift; Shift takes off 60, half of the 120 thickness.
    Geom2Module::ToLineFrame(grid, o[3], 1, 0, along, across);
    EXPECT_EQ(gBihinRec[gDrawNode[b].RecIndex].Width, along - 60);
    EXPECT_EQ(gBihinRec[gDrawNode[b].RecIndex].Depth, 300);
}

TEST_F(EditingTest, DraggingTheSelectionMovesPointsAndLabelsAndBackRestoresThemExactly)
{
    const int16_t r1 = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    const int16_t r2 = room({{3640, 0}, {7280, 0}, {7280, 3640}, {3640, 3640}});
    const int16_t w = wall({0, 5460}, {3640, 5460});
    click(1820, 1820);
    click(5460, 1820, Qt::LeftButton, Qt::ControlModifier);
    click(1820, 5460, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(gSelectChain[1].Count + gSelectChain[7].Count, 3);
    const auto before1 = pointsOf(r1), before2 = pointsOf(r2), beforeW = pointsOf(w);
    const PlanPoint label1 = gRoomRec[gDrawNode[r1].RecIndex].LabelPos;
    const int32_t stamp = gChangeStamp[StampTag::Nodes];
    // The point is inside the first room but on none of its marks, so the press takes hold of the
    // whole selection. Step 5 is that move.
    press(1500, 1500);
    ASSERT_EQ(form->cmdStep, 5);
    move(1500 + 910, 1500, Qt::LeftButton);
    for (auto [n, before] : {std::pair{r1, before1}, std::pair{r2, before2}, std::pair{w, beforeW}}) {
        auto now = pointsOf(n);
        for (std::size_t i = 0; i < now.size(); ++i)
            EXPECT_EQ(now[i], (PlanPoint{before[i].x + 910, before[i].y}));
    }
    EXPECT_EQ(gRoomRec[gDrawNode[r1].RecIndex].LabelPos, (PlanPoint{label1.x + 910, label1.y}));
    // Rubber bands follow: four lines per room and one for the wall.
    EXPECT_EQ(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 8).X1, beforeW[0].x + 910);
    // Back at the starting point the nodes must equal the saved ones exactly. An error kept from
    // each step would show here.
    move(1500, 1500, Qt::LeftButton);
    EXPECT_EQ(pointsOf(r1), before1);
    EXPECT_EQ(pointsOf(r2), before2);
    EXPECT_EQ(pointsOf(w), beforeW);
    move(1500 + 910, 1500, Qt::LeftButton);
    release(1500 + 910, 1500);
    EXPECT_GT(gChangeStamp[StampTag::Nodes], stamp);
    EXPECT_EQ(gTDFaceCount, 0);
    EXPECT_EQ(gDrawNode[r2].Points[0], (PlanPoint{3640 + 910, 0}));
}

TEST_F(EditingTest, AWidthDragThatShiftWouldShrinkToNothingIsRefused)
{
    const PointArray probe = BihinModule::BuildBihinOutline(201, {0, 6370}, {600, 6370}, 600, 300, 0);
    // Place the fixture so that its far side lies 40 mm left of the grid line x = 0.
    const int32_t x0 = -40 - probe[3].x;
    const int16_t b = fixture({x0, 6370}, {x0 + 600, 6370});
    form->SetSelect(b, 0);
    form->DrawVozur();
    const PlanPoint w = mark(tag("W", b, 1)).Centre;
    press(w.x, w.y);
    move(0 + form->dragOffsetX, 6370 + form->dragOffsetY, Qt::LeftButton, Qt::ShiftModifier);
    release(0 + form->dragOffsetX, 6370 + form->dragOffsetY);
    EXPECT_EQ(gBihinRec[gDrawNode[b].RecIndex].Width, 600);
}

TEST_F(EditingTest, AGroupDeletedAtTheReleaseLeavesTheRestOfTheSelectionChainIntact)
{
    const int16_t column = wall({910, 910}, {1200, 1200}, 3);
    const int16_t g1 = wall({0, 5460}, {3640, 5460});
    const int16_t g2 = wall({3640, 5460}, {3640, 1820});
    // The two walls form a closed ring through GroupNext. The head carries -1 in GroupHead and the
    // other member names the head. Selecting g1 brings in g2 with it.
    gDrawNode[g1].GroupNext = g2;
    gDrawNode[g1].GroupHead = -1;
    gDrawNode[g2].GroupNext = g1;
    gDrawNode[g2].GroupHead = g1;
    form->SetSelect(g1, 0);
    form->SetSelect(column, 0);
    form->DrawVozur();
    // The chain runs column, g2, g1: the column is handled before the group goes.
    dragMark(tag("P", g2, 1), {{3640, 5460}});
    EXPECT_EQ(nodesOf(7, ObjKind::Kabe), std::vector<int16_t>{column});
    EXPECT_EQ(gSelectChain[7].First, column);
    EXPECT_EQ(gSelectChain[7].Count, 1);
    // The links to the deleted walls must be gone: a next index still naming g2 or g1 would lead a
    // later walk into freed nodes.
    EXPECT_EQ(gDrawNode[column].SelectNext, -1);
    EXPECT_EQ(pointsOf(column), (std::vector<PlanPoint>{{910, 910}, {920, 910}}));
}

TEST_F(EditingTest, APressAfterALostReleaseEndsTheDragBeforeItActs)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    click(1820, 1820);
    const PlanPoint c = mark(tag("P", r, 2)).Centre;
    press(c.x, c.y);
    move(4550, 4550, Qt::LeftButton);
    // The release went elsewhere; the next press lands on empty canvas.
    press(-5000, -5000);
    EXPECT_EQ(form->grabbedHandle, -1);
    // The shape reached by the last move is kept, as if the button had been released there; the
    // new press must not pull the vertex to (-5000, -5000).
    EXPECT_EQ(gDrawNode[r].Points[2], (PlanPoint{4550, 4550}));
    EXPECT_EQ(form->cmdStep, 1);   // the press started a rubber band
}
