// Ceiling polygons of a room edited as temporary elements on the canvas.
#include "app/canvas_input_fixture.h"

#include "plan/model/naikan_tables.h"
#include "platform/draw/dc.h"

namespace {
// Corners run round from (x, 0), with the first edge on y = 0. Tests rely on this order when they
// move point 2 or read a pixel on that edge.
PointArray square(int32_t x, int32_t size)
{
    PointArray p;
    p.redim(3);
    p[0] = {x, 0};
    p[1] = {x + size, 0};
    p[2] = {x + size, size};
    p[3] = {x, size};
    return p;
}
std::vector<PlanPoint> pts(const PointArray& a)
{
    std::vector<PlanPoint> out;
    for (int i = 0; i <= a.ubound(); ++i)
        out.push_back(a[i]);
    return out;
}
} // namespace

// Gives a room a row of ceiling polygons and edits them under command 68. Each polygon is copied
// to a temporary element on list 15 whose code is the polygon's index, and edits travel back to
// gTenjyouPolys through that code.
class TenjyouEditTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        room = add(1, ObjKind::Room, 0, {{-500, -500}, {9000, -500}, {9000, 2000}, {-500, 2000}});
        rec = FileIOModule::AllocRoomRec(room);
        gDrawNode[room].RecIndex = rec;
        // The room's record number also indexes gTenjyouPolys, so the slot must exist before
        // setPolygons writes to it.
        ASSERT_GE(gTenjyouPolys.ubound(), rec);
        setPolygons(3);
        form->ZoomToRect({-1000, -1000}, {10000, 3000});
    }
    // n squares in a row, each with a plane of its own.
    void setPolygons(int n)
    {
        TenjyouList& l = gTenjyouPolys[rec];
        l.Count = int16_t(n);
        // Reserves one slot more than Count, since redim takes the highest index.
        l.Polys.redim(n);
        for (int i = 0; i < n; ++i) {
            TenjyouPoly& t = l.Polys[i];
            t.Points = square(i * 2000, 1000);
            t.PointCount = 4;
            t.PlaneB = -1;
            // A different value per polygon (2400, 2401, ...) shows later which polygon a plane
            // came from.
            t.PlaneD = 2400 + i;
        }
    }
    std::vector<PlanPoint> outline(int i) { return pts(ceilings().Polys[i].Points); }
    void start()
    {
        // The command takes its room from editNode, so this has to be set before the call.
        form->editNode = room;
        form->CmdEditTenjyou();
        ASSERT_EQ(form->curCmd, 68);
    }
    // Code of each element of list 15, in list order, and its selection.
    static std::vector<std::pair<int16_t, bool>> elements()
    {
        std::vector<std::pair<int16_t, bool>> out;
        for (int16_t n = Drawlinks[15].First; n != -1; n = gDrawNode[n].Next)
            out.push_back({gDrawNode[n].Code, (gDrawNode[n].Kind & KindFlag::Selected) != 0});
        return out;
    }
    // Callers index gDrawNode with the result directly, so they must ask for a code that is on the
    // list; otherwise they get -1.
    static int16_t elementOf(int16_t code)
    {
        for (int16_t n = Drawlinks[15].First; n != -1; n = gDrawNode[n].Next)
            if (gDrawNode[n].Code == code)
                return n;
        return -1;
    }
    uint32_t pixelAt(PlanPoint p)
    {
        // Redraws first, so the pixel shows the current selection. The mask below drops the alpha
        // byte and leaves the plain RGB value.
        form->DrawVozur();
        return form->mainCanvas->Image().pixel(pixel(p.x, p.y)) & 0xFFFFFF;
    }
    TenjyouList& ceilings() { return gTenjyouPolys[rec]; }

    int16_t room = -1, rec = -1;
};

TEST_F(TenjyouEditTest, EachPolygonBecomesAnElementDrawnCyanAndRedWhenSelected)
{
    start();
    std::vector<std::pair<int16_t, bool>> got = elements();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int16_t, bool>>{{0, false}, {1, false}, {2, false}}));
    for (int16_t n = Drawlinks[15].First; n != -1; n = gDrawNode[n].Next) {
        // An exact match with Room also shows that no flag such as Selected is set at the start.
        EXPECT_EQ(gDrawNode[n].Kind, ObjKind::Room);
        EXPECT_EQ(gDrawNode[n].RecIndex, -1);
        EXPECT_EQ(pts(gDrawNode[n].Points), pts(square(gDrawNode[n].Code * 2000, 1000)));
    }
    // Lies on the first edge of polygon 1, which spans x 2000 to 3000. The click that selects it
    // goes to the interior instead.
    const PlanPoint edge{2500, 0};
    EXPECT_EQ(pixelAt(edge), 0x00FFFFu);   // cyan
    click(2500, 500);
    EXPECT_TRUE(gDrawNode[elementOf(1)].Kind & KindFlag::Selected);
    EXPECT_EQ(pixelAt(edge), 0xFF0000u);   // red
}

TEST_F(TenjyouEditTest, PolygonsCollapsedByADragGoAndTheRestCloseUpInOrder)
{
    setPolygons(5);
    start();
    // The handle drag has flattened polygons 3 and 1 (selected in that order).
    for (int16_t code : {3, 1}) {
        const int16_t n = elementOf(code);
        form->SetSelect(n, 1);
        DrawNode& d = gDrawNode[n];
        for (int i = 0; i < d.PointCount; ++i)
            d.Points[i] = {code * 2000, 0};
    }
    // Polygon 0 was selected and moved a little.
    const int16_t n0 = elementOf(0);
    form->SetSelect(n0, 1);
    gDrawNode[n0].Points[2] = {1200, 1200};
    form->TenjyouAfterHandleDrag();
    ASSERT_EQ(ceilings().Count, 3);
    EXPECT_EQ(ceilings().Polys.ubound(), 3);   // one spare slot
    PointArray moved = square(0, 1000);
    moved[2] = {1200, 1200};
    EXPECT_EQ(outline(0), pts(moved));
    // Of polygons 0 to 4, 0, 2 and 4 survive and become 0, 1 and 2, so the old polygon 2 at x 4000
    // is now at index 1.
    EXPECT_EQ(outline(1), pts(square(4000, 1000)));
    EXPECT_EQ(outline(2), pts(square(8000, 1000)));
    // The survivors keep their own planes.
    EXPECT_EQ(ceilings().Polys[0].PlaneD, 2400);
    EXPECT_EQ(ceilings().Polys[1].PlaneD, 2402);
    EXPECT_EQ(ceilings().Polys[2].PlaneD, 2404);
    // Rebuilt with codes from 0, the selection kept.
    std::vector<std::pair<int16_t, bool>> got = elements();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int16_t, bool>>{{0, true}, {1, false}, {2, false}}));
}

TEST_F(TenjyouEditTest, ADragWritesOnlyTheDraggedPolygonAndTheEndWritesAllAndEmptiesTheList)
{
    start();
    gModule = 100;
    gGridPitch = 100;
    click(2300, 300);
    ASSERT_TRUE(gDrawNode[elementOf(1)].Kind & KindFlag::Selected);
    // Elements moved by code alone are written back only at the end.
    gDrawNode[elementOf(2)].Points[0] = {3900, -100};
    press(2300, 300);
    ASSERT_EQ(form->cmdStep, 5);
    move(2300, 600, Qt::LeftButton);
    release(2300, 600);
    EXPECT_EQ(form->cmdStep, 0);
    PointArray p1 = square(2000, 1000);
    // The pointer went from y 300 to 600, so every corner moves by 300.
    for (int i = 0; i <= p1.ubound(); ++i)
        p1[i].y += 300;
    EXPECT_EQ(outline(1), pts(p1));
    EXPECT_EQ(outline(2), pts(square(4000, 1000)));
    // Leaving the command writes every element back, including the unselected polygon 2, and then
    // empties list 15.
    form->cmdSelect();
    EXPECT_EQ(Drawlinks[15].First, -1);
    EXPECT_EQ(Drawlinks[15].Count, 0);
    EXPECT_EQ(ceilings().Polys[2].Points[0], (PlanPoint{3900, -100}));
    EXPECT_EQ(outline(1), pts(p1));
}

TEST_F(TenjyouEditTest, WithoutARoomNothingIsMadeOrHatched)
{
    form->editNode = -1;
    form->CmdEditTenjyou();
    EXPECT_EQ(Drawlinks[15].First, -1);
    form->cmdSelect();
    // The same point is cyan when a room is being edited, so any other colour here shows that no
    // polygon was drawn.
    EXPECT_NE(pixelAt({2500, 0}), 0x00FFFFu);
}
