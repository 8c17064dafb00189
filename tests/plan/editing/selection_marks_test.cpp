// Selecting plan elements on the real plan window and reshaping them through
// their handle marks: clicks, rubber bands and mark drags with the mouse.
#include "app/canvas_input_fixture.h"

#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "estimate/rooms/room_module.h"
#include "model3d/store/td_module.h"
#include "plan/editing/edit_tategu.h"
#include "plan/geometry/frames.h"
#include "plan/geometry/plan_geometry.h"

namespace {
bool selected(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Selected) != 0; }

QString tag(const char* letter, int node, int handle)
{
    return QString::fromLatin1(letter) + QStringLiteral("%1%2").arg(node, 5, 10, QLatin1Char('0')).arg(handle, 5, 10,
                                                                                                     QLatin1Char('0'));
}
} // namespace

class EditingTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        gKabeAtu = {120, 60};
        gTateguWModify = 0;
        gTDFaceCount = 5;
        gBihinDef.redim(0);
        gBihinDef[0].Code = 201;
        gBihinDef[0].Name = QStringLiteral("机");
        gBihinDef[0].Category = 10;
        form->cmdSelect();
    }
    void TearDown() override
    {
        gBihinDef.erase();
        CanvasInputTest::TearDown();
    }
    int16_t room(std::initializer_list<PlanPoint> pts)
    {
        const int16_t n = add(1, ObjKind::Room, 0, pts);
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        RoomModule::UpdateRoomLabel(n);
        return n;
    }
    int16_t wall(PlanPoint p, PlanPoint q, int16_t lineType = 1)
    {
        const int16_t n = add(7, ObjKind::Kabe, 0, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocKabeRec();
        gKabeRec[gDrawNode[n].RecIndex].LineType = lineType;
        return n;
    }
    int16_t fitting(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(4, ObjKind::Tategu, 0, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocTateguRec();
        gTateguRec[gDrawNode[n].RecIndex].Owner = n;
        gTateguRec[gDrawNode[n].RecIndex].Width = 790;
        return n;
    }
    int16_t fixture(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(1, ObjKind::Bihin, 201, {p, q});
        gDrawNode[n].RecIndex = FileIOModule::AllocBihinRec();
        gBihinRec[gDrawNode[n].RecIndex].Owner = n;
        gBihinRec[gDrawNode[n].RecIndex].Width = 600;
        gBihinRec[gDrawNode[n].RecIndex].Depth = 300;
        return n;
    }
    int16_t dimension(PlanPoint p, PlanPoint q)
    {
        const int16_t n = add(1, ObjKind::Sunpou, 0, {p, q});
        gDrawNode[n].RecIndex = SunpouModule::AllocSunpou(n);
        return n;
    }
    // Three stair pieces linked into one ring headed by the first.
    std::array<int16_t, 3> stairRing(int32_t x)
    {
        std::array<int16_t, 3> r{};
        for (int i = 0; i < 3; ++i)
            r[std::size_t(i)] = add(1, ObjKind::Kaidan, 0,
                                    {{x + i * 1000, 8000}, {x + i * 1000 + 900, 8000}, {x + i * 1000 + 900, 8900},
                                     {x + i * 1000, 8900}});
        for (int i = 0; i < 3; ++i) {
            gDrawNode[r[std::size_t(i)]].GroupNext = r[std::size_t((i + 1) % 3)];
            gDrawNode[r[std::size_t(i)]].GroupHead = i == 0 ? int16_t(-1) : r[0];
        }
        return r;
    }
    std::vector<QString> visibleTags() const
    {
        std::vector<QString> out;
        for (int i = 0; i < form->handleCount && i < int(form->MarkObj.size()); ++i)
            if (form->MarkObj[std::size_t(i)].Visible)
                out.push_back(form->MarkObj[std::size_t(i)].Tag);
        return out;
    }
    const HandleMark& mark(const QString& t) const
    {
        for (int i = 0; i < form->handleCount; ++i)
            if (form->MarkObj[std::size_t(i)].Visible && form->MarkObj[std::size_t(i)].Tag == t)
                return form->MarkObj[std::size_t(i)];
        ADD_FAILURE() << "no visible mark " << t.toStdString();
        static HandleMark none;
        return none;
    }
    // Presses the mark, moves the pointer to each point with the left button
    // held and releases at the last one.
    void dragMark(const QString& t, std::initializer_list<PlanPoint> path, Qt::KeyboardModifiers held = {},
                  Qt::KeyboardModifiers atRelease = {})
    {
        const PlanPoint c = mark(t).Centre;
        press(c.x, c.y);
        PlanPoint last = c;
        for (PlanPoint p : path) {
            move(p.x, p.y, Qt::LeftButton, held);
            last = p;
        }
        release(last.x, last.y, Qt::LeftButton, atRelease);
    }
};

TEST_F(EditingTest, ClickingARoomShowsItsVertexAndEdgeMarksAtTenAndEightPixels)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    click(1820, 1820);
    ASSERT_TRUE(selected(r));
    std::vector<QString> want;
    for (int i = 0; i < 4; ++i) {
        want.push_back(tag("P", r, i));
        want.push_back(tag("L", r, i));
    }
    EXPECT_EQ(visibleTags(), want);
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
    const PlanPoint a = form->inputPt1, b = form->inputPt2;
    ASSERT_LT(a.x, b.x);
    const int16_t onLeftTop = dimension(a, {a.x + 500, a.y + 500});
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
    dragMark(tag("P", r, 2), {{-910, 1820}});
    EXPECT_EQ(pointsOf(r), (std::vector<PlanPoint>{{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}}));
    // A simple outline is taken, live, while the button is held.
    click(1820, 1820);
    const PlanPoint c = mark(tag("P", r, 2)).Centre;
    press(c.x, c.y);
    move(4550, 4550, Qt::LeftButton);
    EXPECT_EQ(gDrawNode[r].Points[2], (PlanPoint{4550, 4550}));
    release(4550, 4550);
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
    click(1000, 1000);
    ASSERT_TRUE(selected(r));
    dragMark(tag("P", r, 1), {{3640, 910}}, {}, Qt::AltModifier);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(pointsOf(r), (std::vector<PlanPoint>{{0, 0}, {3640, 910}, {0, 3640}}));
}

TEST_F(EditingTest, AWallEndDroppedOnItsOtherEndDeletesTheWall)
{
    const int16_t w = wall({0, 5460}, {3640, 5460});
    click(1820, 5460);
    ASSERT_TRUE(selected(w));
    dragMark(tag("P", w, 1), {{0, 5460}});
    EXPECT_TRUE(nodesOf(7, ObjKind::Kabe).empty());
    EXPECT_EQ(gSelectChain[7].Count, 0);
}

TEST_F(EditingTest, AFittingDraggedTo1820GetsTheWidthLessTheWallThickness)
{
    const int16_t f = fitting({0, 5460}, {910, 5460});
    click(455, 5460);
    ASSERT_TRUE(selected(f));
    dragMark(tag("P", f, 1), {{1820, 5460}});
    EXPECT_EQ(gDrawNode[f].Points[1], (PlanPoint{1820, 5460}));
    EXPECT_EQ(gTateguRec[gDrawNode[f].RecIndex].Width, 1700);
    // Moved whole by its edge mark (item 1), the fitting keeps its width.
    click(910, 5460);
    ASSERT_EQ(form->MarkObj[1].Tag, tag("L", f, 0));
    dragMark(tag("L", f, 0), {{910 + 910, 6370}});
    EXPECT_EQ(pointsOf(f), (std::vector<PlanPoint>{{910, 6370}, {2730, 6370}}));
    EXPECT_EQ(gTateguRec[gDrawNode[f].RecIndex].Width, 1700);
}

TEST_F(EditingTest, TheReleaseRecomputesEverySelectedElementNotOnlyTheDraggedOne)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    const int16_t dim = dimension({0, 0}, {1, 2});
    const int16_t column = wall({1820, 5460}, {2000, 5600}, 3);
    click(1820, 1820);
    form->SetSelect(dim, 0);
    form->SetSelect(column, 0);
    dragMark(tag("P", column, 0), {{2730, 6370}});
    EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, QStringLiteral("2.23"));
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
    move(grid.x + form->dragOffsetX, grid.y + form->dragOffsetY, Qt::LeftButton, Qt::ShiftModifier);
    release(grid.x + form->dragOffsetX, grid.y + form->dragOffsetY);
    int32_t along = 0, across = 0;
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
