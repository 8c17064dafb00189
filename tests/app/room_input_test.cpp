// Drawing rooms with the mouse on the plan window's canvas.
#include "canvas_input_fixture.h"

#include "estimate/formula/expr_module.h"
#include "estimate/rooms/room_module.h"
#include "app/palettes/room_palette.h"
#include "plan/model/naikan_tables.h"
#include "plan/geometry/layer_codes.h"
#include "program/settings_files.h"
#include "plan/model/storeys.h"
#include <QMimeData>

#include "platform/ui/comctl.h"
#include "platform/vb/numeric.h"

using namespace UndoModule;

namespace {
// The corners run from (0, 0) along x and then along y. Both drag directions are compared with
// this one list, so a box has to come out in this order whichever corner was clicked first.
const std::vector<PlanPoint> kBox{{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}};
}

// The parameter tells where the drag starts: false at (0, 0), true at (3640, 2730).
class RoomBoxInput : public CanvasInputTest, public ::testing::WithParamInterface<bool> {
protected:
    // The formula files and the tatami formula of the shipped data folder,
    // as start-up loads them.
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        // The data folder is a global, so it points at the source tree only while the formulas are
        // read. It is put back before the assertion below, because a failing ASSERT leaves the
        // function at once.
        const QString saved = gDataFolder;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        ExprModule::LoadFormulaFiles();
        // The default is an empty string, so a missing key shows up as an empty formula.
        gJyousuuExpr = CommonModule::GetIniString(QStringLiteral("PROGRAM"), QStringLiteral("jyousuu"), QString(),
                                                  DataHeimenIniPath());
        gDataFolder = saved;
        // A fatal failure in SetUp keeps the test body from running, so a missing formula is
        // reported here and not as a wrong area label later.
        ASSERT_FALSE(gJyousuuExpr.isEmpty());
    }
    void TearDown() override
    {
        // The formula and its table are globals that outlive the fixture, so they are emptied here
        // and the next test does not start with them.
        gJyousuuExpr.clear();
        ExprModule::ClearFormulaTable();
        CanvasInputTest::TearDown();
    }
};

// A box from one corner to the opposite one, from either end, makes one room
// with the corners in the same order.
TEST_P(RoomBoxInput, TwoCornersMakeOneRoomWithRecordAndDefaults)
{
    const bool fromLowerRight = GetParam();
    clickToolKey("kInputRoom");
    ASSERT_EQ(form->curCmd, 1);
    EXPECT_EQ(form->StatusBar1->Panels(2).Text(), QStringLiteral("部屋入力：部屋名を選択して、対角の２点を指定してください"));

    // The second corner is given 0.4 off in x, so it matches only after snapping: 3640.4 has to
    // become 3640, and 0.4 has to become 0.
    const PlanPoint a = fromLowerRight ? PlanPoint{3640, 2730} : PlanPoint{0, 0};
    const double bx = fromLowerRight ? 0.4 : 3640.4;
    const double by = fromLowerRight ? 0 : 2730;
    // Neither the move nor the click hits the corner exactly. From the lower right the click lands
    // at (3670, 2710) and still has to give (3640, 2730).
    move(a.x + 100, a.y - 120);
    click(a.x + 30, a.y - 20);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_EQ(form->inputPt1, a);
    move(bx, by);
    EXPECT_EQ(form->inputPt2, (fromLowerRight ? PlanPoint{0, 0} : PlanPoint{3640, 2730}));

    // While dragging: the rubber band and the two size labels.
    auto& c = *form->mainCanvas;
    const platform::OverlayShape& r = c.Shape(QStringLiteral("rectShape"));
    EXPECT_TRUE(r.Visible);
    // Left and Top are 0 for both directions, so the band is laid from the smaller coordinates and
    // not from the first click. Its size is the distance plus one: 3640 gives 3641 and 2730 gives
    // 2731.
    EXPECT_EQ(r.Left, 0);
    EXPECT_EQ(r.Top, 0);
    EXPECT_EQ(r.Width, 3641);
    EXPECT_EQ(r.Height, 2731);
    EXPECT_EQ(r.BorderStyle, 3);
    EXPECT_EQ(r.BorderWidth, 1);
    const platform::OverlayLabel& w = c.Label(QStringLiteral("SizeLabel"), 0);
    const platform::OverlayLabel& h = c.Label(QStringLiteral("SizeLabel"), 1);
    EXPECT_TRUE(w.Visible);
    EXPECT_TRUE(h.Visible);
    EXPECT_EQ(w.Caption, QStringLiteral("3640"));
    EXPECT_EQ(h.Caption, QStringLiteral("2730"));
    EXPECT_GT(w.Width, 0);
    // The width label is centred over the top side and stands its own height plus 45 above it. The
    // height label is centred on the left side, its own width plus 90 away from it. The difference
    // is rounded to a whole number before it is halved.
    EXPECT_EQ(w.Left, r.Left + double(vb::CLng(r.Width - w.Width) / 2));
    EXPECT_EQ(w.Top, r.Top - (w.Height + 45));
    EXPECT_EQ(h.Left, r.Left - (h.Width + 90));
    EXPECT_EQ(h.Top, r.Top + double(vb::CLng(r.Height - h.Height) / 2));
    // The area label in the middle: six mats of the 910 mm module.
    const platform::OverlayLabel& t = c.Label(QStringLiteral("SizeLabel"), 2);
    // 3640 x 2730 is 9,937,200, and a mat of 910 x 1820 is 1,656,200, which goes into it exactly
    // six times.
    EXPECT_TRUE(t.Visible);
    EXPECT_EQ(t.Caption, QStringLiteral("6帖"));
    EXPECT_GT(t.Width, 0);
    EXPECT_EQ(t.Left, r.Left + double(vb::CLng(r.Width - t.Width) / 2));
    EXPECT_EQ(t.Top, r.Top + double(vb::CLng(r.Height - t.Height) / 2));

    // Emptied here so that the calls checked at the end come from the completing click and not
    // from the drag.
    rec.calls.clear();
    click(bx + 200, by + 200);   // the corner is where the last move left it
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(w.Visible);
    EXPECT_FALSE(h.Visible);

    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const int16_t room = rooms[0];
    EXPECT_EQ(pointsOf(room), kBox);
    // Compared as a whole and not by a mask, so the new room must carry no flag bits such as the
    // selection.
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    // The lookup gives a pointer that can be null, so it is asserted before the record is read.
    const RoomRec* roomRec = gRoomRec.find(gDrawNode[room].RecIndex);
    ASSERT_NE(roomRec, nullptr);
    // Node and record refer to each other: the node's RecIndex leads to the record and the
    // record's Owner leads back to the node. The interior tables use the same RecIndex.
    EXPECT_EQ(roomRec->Owner, room);
    EXPECT_EQ(roomRec->LabelText, QString());
    EXPECT_EQ(gNaikanRooms[gDrawNode[room].RecIndex].MouldingHeight, 35);   // crown moulding
    EXPECT_EQ(gNaikanRooms[gDrawNode[room].RecIndex].SkirtingHeight, 60);   // skirting
    // Recorded as added for undo.
    EXPECT_EQ(gUndoState, UndoAdded);
    // Fatal, because entry 0 is read next.
    ASSERT_EQ(gUndoCount, 1);
    EXPECT_EQ(gUndoNodes[0], room);
    // The point mark stands at the completing click, snapped.
    EXPECT_EQ(form->inputPt1, (fromLowerRight ? PlanPoint{0, 0} : PlanPoint{3640, 2730}));
    // This is the same overlay shape that was the rubber band. While dragging it had border width
    // 1 and was 3641 wide; now it is the mark, with border width 3 and 45 wide.
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.BorderWidth, 3);
    EXPECT_EQ(r.Width, 45);
    // The redraw after the click drew the room list and the new room's
    // outline, solid and black.
    EXPECT_TRUE(rec.calls.contains(QStringLiteral("list 1 -1 s0 c0"))) << rec.calls.join(u'|').toStdString();
    EXPECT_TRUE(rec.calls.contains(QStringLiteral("outline %1 s0 c0").arg(room)))
        << rec.calls.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothDirections, RoomBoxInput, ::testing::Values(false, true));

TEST_F(CanvasInputTest, RedrawShowsTheDrawnRoomsWallBand)
{
    setPlanServices(nullptr);   // the real plan drawing
    clickToolKey("kInputRoom");
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    const QImage& img = form->mainCanvas->Image();
    // Takes plan coordinates and looks at the pixel they map to. The limit of 200 out of 255 lets
    // a grey or softened line count as drawn too.
    auto dark = [&](double x, double y) {
        const QPoint p = pixel(x, y);
        const QColor c = img.pixelColor(p);
        return c.lightness() < 200;
    };
    // The top side is drawn; the middle of the room is not.
    EXPECT_TRUE(dark(1820, 0) || dark(1820, 27) || dark(1820, -27));
    // The centre of the box, half of 3640 and half of 2730.
    EXPECT_FALSE(dark(1820, 1365));
}

TEST_F(CanvasInputTest, RightClickDropsTheRubberBandAndZeroSizeMakesNothing)
{
    clickToolKey("kInputRoom");
    click(0, 0);
    move(1820, 910);
    // The right click ends the input instead of completing it: the step falls back to 0 and the
    // first point moves to the clicked place, so the old corner is not kept.
    click(1820, 910, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(form->inputPt1, (PlanPoint{1820, 910}));
    EXPECT_FALSE(form->SizeLabel(0).Visible);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    // Clicking twice at one point leaves the corners equal: nothing.
    click(0, 0);
    // The first click starts a box and the second completes it with both corners at (0, 0), which
    // returns to step 0 without a room.
    click(0, 0);
    EXPECT_EQ(form->cmdStep, 0);
    // A line of zero height: nothing, silently.
    click(0, 0);
    move(1820, 0);
    click(1820, 0);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    // An empty box is no error for the user: nothing is recorded for undo and no beep sounds.
    EXPECT_EQ(gUndoState, UndoNone);
    EXPECT_EQ(beeps(), 0);
}

TEST_F(CanvasInputTest, PressWithAnotherButtonHeldIsNoLeftClick)
{
    clickToolKey("kInputRoom");
    // Right held, then left pressed: the press reports 3 and is refused.
    press(0, 0, Qt::RightButton);
    // Built by hand because the event has to name the left button as the one pressed while the
    // button state holds both, 1 | 2 = 3.
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(pixel(0, 0)), QPointF(form->mainCanvas->mapToGlobal(pixel(0, 0))),
                  Qt::LeftButton, Qt::LeftButton | Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(form->mainCanvas, &e);
    EXPECT_EQ(form->cmdStep, 0);
    // Once the right button is up, a plain left click starts the box, so the refused press left no
    // state behind.
    release(0, 0, Qt::RightButton);
    click(0, 0);
    EXPECT_EQ(form->cmdStep, 1);
}

// ---- polygon input -------------------------------------------------------------------------

class RoomPolygonInput : public CanvasInputTest {
protected:
    // Every polygon test starts with command 2 running and no point taken.
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        form->CmdInputRoomPolygon();
        ASSERT_EQ(form->curCmd, 2);
    }
    // A 1 mm grid and about 1 mm a pixel, so the points are taken as given.
    void fine()
    {
        // Pitch and scale are set before the redraw so that it works with them. At the normal
        // grid, points only a few units apart could not be told from each other.
        gModule = 1;
        gGridPitch = 1;
        gViewScaleX = gViewScaleY = 1;
        form->DrawVozur();
        // Puts the canvas origin at (-100, -100), so that a point with a negative coordinate such
        // as (100, -50) still lies on the canvas.
        form->mainCanvas->setScaleLeft(-100);
        form->mainCanvas->setScaleTop(-100);
    }
    void point(double x, double y)
    {
        // The click takes the position the last move left, so each point needs its move first.
        move(x, y);
        click(x, y);
    }
};

TEST_F(RoomPolygonInput, LShapeClosedOnItsFirstPointKeepsClickOrder)
{
    const std::vector<PlanPoint> l{{0, 0}, {3640, 0}, {3640, 1820}, {1820, 1820}, {1820, 3640}, {0, 3640}};
    for (const PlanPoint& p : l)
        point(p.x, p.y);
    EXPECT_EQ(form->cmdStep, 6);
    // The rubber line from the last point follows the pointer with its sizes.
    move(0, 910);
    const auto& rubber = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 5);
    EXPECT_EQ(std::tuple(rubber.X1, rubber.Y1, rubber.X2, rubber.Y2), std::tuple(0.0, 3640.0, 0.0, 910.0));
    EXPECT_FALSE(form->SizeLabel(0).Visible);   // no width
    EXPECT_TRUE(form->SizeLabel(1).Visible);
    EXPECT_EQ(form->SizeLabel(1).Caption, QStringLiteral("2730"));
    // Clicking the first point again closes the outline and adds no point: the room below has the
    // six points, not seven.
    point(0, 0);
    EXPECT_EQ(form->cmdStep, 0);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(pointsOf(rooms[0]), l);
    EXPECT_EQ(gUndoState, UndoAdded);
    EXPECT_EQ(beeps(), 0);
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 1));
}

TEST_F(RoomPolygonInput, RightClickTakesBackPoints)
{
    point(0, 0);
    point(1820, 0);
    point(1820, 1820);
    EXPECT_EQ(form->cmdStep, 3);
    move(910, 910);
    click(910, 910, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_EQ(form->polyPtCount, 2);
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 2));
    const auto& l1 = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 1);
    EXPECT_EQ(std::tuple(l1.X1, l1.Y1, l1.X2, l1.Y2), std::tuple(1820.0, 0.0, 910.0, 910.0));
    // Two more right clicks take the count from 2 to 0, which leaves the input ready for a first
    // point.
    click(910, 910, Qt::RightButton);
    click(910, 910, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

// One outline whose points are accepted up to the last. The text becomes the name of the test, so
// it has to differ between cases.
struct RefusedCase {
    const char* what;
    std::vector<PlanPoint> points;   // the last one is refused
};

class RoomPolygonRefusal : public RoomPolygonInput, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RoomPolygonRefusal, BeepsAndChangesNothing)
{
    fine();
    const auto& pts = GetParam().points;
    // Enters all points but the last. The list must not be empty, since its last point is read
    // below.
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        point(pts[i].x, pts[i].y);
    const int16_t step = form->cmdStep;
    const int16_t count = form->polyPtCount;
    // No beep so far proves that the single beep below belongs to the last point.
    ASSERT_EQ(beeps(), 0);
    point(pts.back().x, pts.back().y);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(form->cmdStep, step);
    EXPECT_EQ(form->polyPtCount, count);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

// In the first case the edge from (200, 200) to (100, -50) cuts the first edge at (120, 0). The
// second stops at y = 2, two units from the edge on y = 0. The third would close an outline
// without area. The fourth runs back from x = 200 to 100 over its own edge. The last tries to
// close with two points, and an outline needs three.
INSTANTIATE_TEST_SUITE_P(
    Outlines, RoomPolygonRefusal,
    ::testing::Values(
        RefusedCase{"crossing", {{0, 0}, {200, 0}, {200, 200}, {100, -50}}},
        RefusedCase{"two short of an earlier edge", {{0, 0}, {200, 0}, {200, 200}, {100, 200}, {100, 2}}},
        RefusedCase{"three collinear closed", {{0, 0}, {100, 0}, {200, 0}, {0, 0}}},
        RefusedCase{"back along the last edge", {{0, 0}, {200, 0}, {100, 0}}},
        RefusedCase{"first point after two", {{0, 0}, {200, 0}, {0, 0}}}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) {
        // Test names may hold only letters, digits and underscores, so "back along the last edge"
        // becomes "back_along_the_last_edge".
        std::string s = i.param.what;
        for (char& ch : s)
            if (ch == ' ')
                ch = '_';
        return s;
    });

// The counterpart of the refused outline that ends at y = 2. Together they put the smallest
// allowed gap above 2 and at most 4.
TEST_F(RoomPolygonInput, FourShortOfAnEarlierEdgeIsTaken)
{
    fine();
    for (PlanPoint p : {PlanPoint{0, 0}, PlanPoint{200, 0}, PlanPoint{200, 200}, PlanPoint{100, 200},
                        PlanPoint{100, 4}})
        point(p.x, p.y);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(form->cmdStep, 5);
}

TEST_F(RoomPolygonInput, ElevenPointsGrowTheListToTwenty)
{
    fine();
    std::vector<PlanPoint> pts;
    // A zigzag out and back: (0, 0), (50, 30), (100, 0) and so on to (250, 30), then (250, 230)
    // back to (50, 230). The two rows stay far apart, so no edge meets another and no point is
    // refused.
    for (int i = 0; i < 6; ++i)
        pts.push_back({i * 50, (i % 2) * 30});
    for (int i = 5; i >= 1; --i)
        pts.push_back({i * 50, 200 + (i % 2) * 30});
    ASSERT_EQ(pts.size(), 11u);
    for (const PlanPoint& p : pts)
        point(p.x, p.y);
    EXPECT_EQ(beeps(), 0);
    EXPECT_EQ(form->polyPtCount, 11);
    EXPECT_EQ(form->polyPtCapacity, 20);
    // The points entered before the list grew must still be there, in click order.
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(form->polyPts[int(i)], pts[i]) << i;
    point(0, 0);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(pointsOf(rooms[0]), pts);
}

TEST_F(CanvasInputTest, SheetDisplayDerivesThePerimeterOfADrawnRoom)
{
    clickToolKey("kInputRoom");
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    // Drawing the room alone makes no perimeter; the one found below comes from starting the
    // display command.
    EXPECT_TRUE(nodesOf(7, ObjKind::Gaisyu).empty());
    clickToolKey("kDispRoomInfo");
    EXPECT_EQ(form->curCmd, 22);
    const auto per = nodesOf(7, ObjKind::Gaisyu);
    ASSERT_EQ(per.size(), 1u);
    // Seeded with the extreme values so that the first point replaces both. Only the extent is
    // compared, so the test does not depend on where the perimeter starts or on its direction.
    PlanPoint mn{INT32_MAX, INT32_MAX}, mx{INT32_MIN, INT32_MIN};
    for (const PlanPoint& p : pointsOf(per[0])) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    EXPECT_EQ(mn, (PlanPoint{0, 0}));
    EXPECT_EQ(mx, (PlanPoint{3640, 2730}));
}

TEST_F(RoomPolygonInput, RedrawAfterATakeBackPlacesOnlyTheLinesInUse)
{
    point(0, 0);
    point(1820, 0);
    point(1820, 1820);
    move(910, 2730);
    click(910, 2730, Qt::RightButton);
    ASSERT_EQ(form->cmdStep, 2);
    form->DrawVozur();
    auto& c = *form->mainCanvas;
    EXPECT_FALSE(c.hasOverlay(QStringLiteral("LineShape"), 2));
    const auto& l0 = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
    const auto& l1 = c.OverlayLineItem(QStringLiteral("LineShape"), 1);
    EXPECT_EQ(std::tuple(l0.X1, l0.Y1, l0.X2, l0.Y2), std::tuple(0.0, 0.0, 1820.0, 0.0));
    EXPECT_EQ(std::tuple(l1.X1, l1.Y1, l1.X2, l1.Y2), std::tuple(1820.0, 0.0, 910.0, 2730.0));
    // Input goes on from there.
    point(0, 1820);
    point(0, 0);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    // The point taken back, (1820, 1820), is missing from the room, and the new one follows (1820,
    // 0) directly.
    EXPECT_EQ(pointsOf(nodesOf(1, ObjKind::Room)[0]), (std::vector<PlanPoint>{{0, 0}, {1820, 0}, {0, 1820}}));
}

// ---- room types and the room tools -------------------------------------------------------

namespace {
// A room palette with one chosen room type.
struct TypePalette : RoomPalette {
    RoomTypeInfo info;
    // Serves both ways: a test sets the tool the user has chosen, and reads here afterwards
    // whether the command cleared it.
    QString mode;
    QString GetMode() override { return mode; }
    void SetMode(const QString& m) override { mode = m; }
    RoomTypeInfo GetRoomInfo() override { return info; }
};
} // namespace

// The flags of the room type, whether the storey has a further floor layer, and the two heights
// the new room should then get.
struct InteriorCase {
    int16_t flags;
    bool layered;
    int16_t crown, skirting;
};

class RoomInteriorDefaults : public CanvasInputTest, public ::testing::WithParamInterface<InteriorCase> {};

TEST_P(RoomInteriorDefaults, FollowTheRoomTypesFlags)
{
    const InteriorCase& c = GetParam();
    form->RoomSelectForm.factory = [&c] {
        auto p = std::make_unique<TypePalette>();
        // The values are in the order of the type's fields, and the checks below read most of them
        // back from the record. The -1 stands where a fixture code would be, so no fixture comes
        // with the room.
        p->info = {7, QStringLiteral("和室"), 2400, 5, 2, 10, 0x123456, 1, c.flags, -1, true};
        return p;
    };
    if (c.layered) {
        // The storey has a second floor layer.
        gKaiLayers[1].Count = 2;
        // Sized first because the layer's height is stored at index 1.
        gKaiLayers[1].Values.redim(1);
        gKaiLayers[1].Values[1] = 500;
    }
    form->CmdInputRoomBox();
    click(0, 0);
    move(1820, 1820);
    click(1820, 1820);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const int16_t r = gDrawNode[rooms[0]].RecIndex;
    const RoomRec& rec = gRoomRec[r];
    EXPECT_EQ(rec.RoomName, QStringLiteral("和室"));
    EXPECT_EQ(rec.RoomId, 7);
    EXPECT_EQ(rec.WallHeight, 2400);
    EXPECT_EQ(rec.SheetId, 5);
    EXPECT_EQ(rec.FillStyle, 2);
    EXPECT_EQ(rec.FloorHeight, 10);
    EXPECT_EQ(rec.Color, 0x123456);
    EXPECT_EQ(rec.LabelMode, 1);
    EXPECT_EQ(rec.Flags, c.flags);
    // The flags are kept twice, in the room record and in the node's Code, and the two have to
    // agree.
    EXPECT_EQ(gDrawNode[rooms[0]].Code, c.flags);
    EXPECT_EQ(gNaikanRooms[r].MouldingHeight, c.crown);
    EXPECT_EQ(gNaikanRooms[r].SkirtingHeight, c.skirting);
}

// Bit 0x100 drops the crown moulding and bit 0x200 the skirting, so 0x301 drops both. 0xB has
// neither bit, yet as category 11 it has no skirting. With a further floor layer both heights are
// 0 even for flags 0.
INSTANTIATE_TEST_SUITE_P(Flags, RoomInteriorDefaults,
                         ::testing::Values(InteriorCase{0, false, 35, 60}, InteriorCase{0x100, false, 0, 60},
                                           InteriorCase{0x200, false, 35, 0}, InteriorCase{0xB, false, 35, 0},
                                           InteriorCase{0x301, false, 0, 0}, InteriorCase{0, true, 0, 0}));

TEST_F(CanvasInputTest, RemodelModeMarksNewRooms)
{
    gRemodelMode = 1;
    form->CmdInputRoomPolygon();
    for (PlanPoint p : {PlanPoint{0, 0}, PlanPoint{1820, 0}, PlanPoint{1820, 1820}, PlanPoint{0, 0}}) {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    // Reset before the assertions, because a failing ASSERT would leave the mode on for the tests
    // that follow.
    gRemodelMode = 0;
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    // Remodelling adds bit 0x20 to the flags. The next check makes sure the record got it as well
    // as the node.
    EXPECT_EQ(gDrawNode[rooms[0]].Code & 0x20, 0x20);
    EXPECT_EQ(gRoomRec[gDrawNode[rooms[0]].RecIndex].Flags, gDrawNode[rooms[0]].Code);
}

TEST_F(CanvasInputTest, RoomToolStartsTheCommandOfThePalettesMode)
{
    // An empty mode and an unknown one both end in command 0.
    const struct {
        const char* mode;
        int16_t cmd;
    } cases[] = {{"select", 4}, {"polygon", 2}, {"box", 1}, {"arc", 53}, {"divide", 21}, {"", 0}, {"other", 0}};
    for (const auto& c : cases) {
        form->cmdSelect();
        form->RoomSelectForm.factory = [&c] {
            auto p = std::make_unique<TypePalette>();
            p->mode = QString::fromLatin1(c.mode);
            return p;
        };
        // The palette of the previous case is unloaded so that the next one is made by the new
        // factory, with this case's mode.
        form->RoomSelectForm.unload();
        form->CmdInputRoom();
        EXPECT_EQ(form->curCmd, c.cmd) << c.mode;
        EXPECT_TRUE(form->RoomSelectForm.get().Visible()) << c.mode;
        // The command reads the mode and then clears it, so the same choice is not taken twice.
        EXPECT_EQ(form->RoomSelectForm.get().GetMode(), QString()) << c.mode;
    }
    // "delkabe" changes nothing, not even the palette's buttons.
    form->CmdInputRoomBox();
    // The cast relies on the palette having been made by the factory of the loop above.
    auto& p = static_cast<TypePalette&>(form->RoomSelectForm.get());
    p.mode = QStringLiteral("delkabe");
    form->CmdInputRoom();
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(p.mode, QStringLiteral("delkabe"));
}

TEST_F(CanvasInputTest, NoCommandStillSnapsTheMarkButTakesNoClicks)
{
    form->CmdNoop();
    // No command is -1, which is not the same as the 0 an unknown palette mode gives.
    ASSERT_EQ(form->curCmd, -1);
    form->snapMode = 1;
    move(500, 300);
    EXPECT_EQ(form->mainCanvas->Shape(QStringLiteral("rectShape")).BorderColor, 0xFF00u);
    click(500, 300);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

TEST_F(CanvasInputTest, OneSelectedRoomShowsTheRoomPaletteInSelectMode)
{
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 1820}, {0, 1820}});
    // The helper adds only the node, so the record is allocated and linked by hand.
    gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
    form->cmdSelect();
    click(910, 910);
    // Asserted first because the existing palette is dereferenced below.
    ASSERT_TRUE(form->RoomSelectForm.loaded());
    EXPECT_TRUE(form->RoomSelectForm.get().Visible());
    // Select mode: the palette's visible tools are disabled.
    RoomSelectForm& palette = *::RoomSelectForm::existing();
    EXPECT_FALSE(palette.Toolbar1->Buttons(QStringLiteral("box")).Enabled());
    EXPECT_FALSE(palette.Toolbar1->Buttons(QStringLiteral("polygon")).Enabled());
    // Losing the selection hides the palette but does not unload it, so the reference is still
    // good, and its tools are enabled again.
    click(-2000, -2000);   // nothing selected any more
    EXPECT_FALSE(form->RoomSelectForm.get().Visible());
    EXPECT_TRUE(palette.Toolbar1->Buttons(QStringLiteral("box")).Enabled());
    EXPECT_TRUE(palette.Toolbar1->Buttons(QStringLiteral("polygon")).Enabled());
}

TEST_F(CanvasInputTest, ARoomOfAnUnknownTypeTakesNothingFromAFreedRecord)
{
    form->RoomSelectForm.factory = [] {
        auto p = std::make_unique<TypePalette>();
        // Every value that is checked later differs from its default here, and flags 0x301 set
        // both interior heights to 0, so anything left over in the record would show.
        p->info = {3, QStringLiteral("浴室"), 2200, 4, 1, 0, 0xFF, 2, 0x301, -1, true};
        return p;
    };
    form->CmdInputRoomBox();
    click(0, 0);
    move(1820, 1820);
    click(1820, 1820);
    const auto first = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(first.size(), 1u);
    const int16_t freed = gDrawNode[first[0]].RecIndex;
    UndoModule::CommitUndo();
    CommonETCModule::DeleteDrawObject(first[0]);
    // The next room's type is not in the room list.
    form->RoomSelectForm.factory = nullptr;
    form->cmdSelect();
    form->CmdInputRoomBox();
    click(0, 0);
    move(910, 910);
    click(910, 910);
    const auto second = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(second.size(), 1u);
    const int16_t r = gDrawNode[second[0]].RecIndex;
    // Fatal, because with a fresh record the checks below would pass without proving anything.
    ASSERT_EQ(r, freed);   // the record is reused
    EXPECT_EQ(gRoomRec[r].Flags, 0);
    EXPECT_EQ(gRoomRec[r].WallHeight, 0);
    EXPECT_EQ(gRoomRec[r].Color, 0);
    EXPECT_EQ(gRoomRec[r].RoomName, QString());
    EXPECT_EQ(gDrawNode[second[0]].Code, 0);
    // The freed record had 0 for both heights, so the interior entry has been filled anew as well.
    EXPECT_EQ(gNaikanRooms[r].MouldingHeight, 35);
    EXPECT_EQ(gNaikanRooms[r].SkirtingHeight, 60);
}

TEST_F(CanvasInputTest, FigureCommandsMakeLinesAndRectanglesOnTheRoomList)
{
    // Started as the starter protocol says (these commands have no button).
    form->CancelCommand(54);
    form->curCmd = 54;
    for (PlanPoint p : {PlanPoint{0, 0}, PlanPoint{1820, 0}}) {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    EXPECT_EQ(form->cmdStep, 0);   // ready for the next line at once
    auto figures = nodesOf(1, ObjKind::Polygon);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(pointsOf(figures[0]), (std::vector<PlanPoint>{{0, 0}, {1820, 0}}));
    // Code tells the figures apart: 0 for a line and 1 for a rectangle.
    EXPECT_EQ(gDrawNode[figures[0]].Code, 0);
    EXPECT_EQ(gUndoNodes[0], figures[0]);

    form->CancelCommand(55);
    form->curCmd = 55;
    click(0, 910);
    move(910, 1820);
    click(910, 1820);
    // New elements go to the head of the list, so the rectangle is now entry 0 and the line entry
    // 1.
    figures = nodesOf(1, ObjKind::Polygon);
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(pointsOf(figures[0]), (std::vector<PlanPoint>{{0, 910}, {910, 910}, {910, 1820}, {0, 1820}}));
    EXPECT_EQ(gDrawNode[figures[0]].Code, 1);
    EXPECT_EQ(gUndoState, UndoAdded);
    EXPECT_EQ(gUndoNodes[0], figures[0]);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

// ---- dropping a room type on a room -------------------------------------------------------

class RoomTypeDrop : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        form->RoomSelectForm.factory = [] {
            auto p = std::make_unique<TypePalette>();
            // The id 12 matches the dragged data below. The room starts under another name, so a
            // change of type can be seen from the name alone.
            p->info = {12, QStringLiteral("和室"), 2400, 0, 0, 0, 0xC0FFC0, 0, 0xB, 5, true};
            return p;
        };
        room = add(1, ObjKind::Room, 0, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
        gRoomRec[gDrawNode[room].RecIndex].RoomName = QStringLiteral("洋室");
        form->cmdSelect();
    }
    // Drags the type over the canvas to the point and drops it there; true
    // when the canvas offered to take it.
    bool drop(double x, double y)
    {
        QMimeData data;
        data.setData(RoomTypeDragFormat(), QByteArray("12"));
        const QPoint p = pixel(x, y);
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->mainCanvas, &enter);
        // The drop is sent even when the canvas refused the drag, so the refusing cases also prove
        // that the drop itself changes nothing.
        QDropEvent dropped(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->mainCanvas, &dropped);
        return enter.dropAction() == Qt::CopyAction && enter.isAccepted();
    }
    int16_t room = -1;
};

TEST_F(RoomTypeDrop, TheRoomBecomesARoomOfThePalettesType)
{
    gDebug = -1;   // the chains are checked after the drop
    click(1820, 1365);   // selected: the drop takes it off the selection chain
    ASSERT_EQ(gSelectChain[1].Count, 1);
    EXPECT_TRUE(drop(1820, 1365));
    gDebug = 0;
    // A message box would be the sign of a failed chain check, and its text is printed with the
    // failure.
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 0) << ui->msgBoxPrompts().join(",").toStdString();
    const RoomRec& rec = gRoomRec[gDrawNode[room].RecIndex];
    EXPECT_EQ(rec.RoomName, QStringLiteral("和室"));
    EXPECT_EQ(rec.Flags, 0xB);
    EXPECT_EQ(rec.Owner, room);
    EXPECT_EQ(gNaikanRooms[gDrawNode[room].RecIndex].SkirtingHeight, 0);   // category 11: no skirting
    EXPECT_EQ(gDrawNode[room].Kind, ObjKind::Room);
    EXPECT_EQ(gSelectChain[1].Count, 0);
    // An empty chain has -1 as its first element, not just a count of 0.
    EXPECT_EQ(gSelectChain[1].First, -1);
    EXPECT_EQ(pointsOf(room), (std::vector<PlanPoint>{{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}}));
    // The change cannot be undone, and the room keeps being the only element.
    EXPECT_EQ(gUndoState, UndoNone);
    // The type carries 5 in its fixture field, yet the drop adds no element beside the room.
    EXPECT_EQ(Drawlinks[1].Count, 1);
}

TEST_F(RoomTypeDrop, OutsideRoomsOrOnAnotherGroupNothingChanges)
{
    EXPECT_FALSE(drop(-2000, -2000));
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].RoomName, QStringLiteral("洋室"));
    // The type's flags 0xB are binary 1011, so its bit 7 is clear while the room's is set. The
    // drop point is the one that succeeds in the test above, so only this bit makes the
    // difference.
    gDrawNode[room].Code = 0x80;   // bit 7 differs from the type's
    EXPECT_FALSE(drop(1820, 1365));
    EXPECT_EQ(gRoomRec[gDrawNode[room].RecIndex].RoomName, QStringLiteral("洋室"));
}
