// Rooms changed with the mouse after they are drawn: a room with an arc side
// joined to its neighbour, the room merge, the division of a room along a
// polyline and the point move.
#include <cmath>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "canvas_input_fixture.h"
#include "estimate/modal_answer.h"

#include "plan/model/design_outline.h"
#include "estimate/rooms/room_module.h"
#include "plan/model/naikan_tables.h"
#include "platform/ui/comctl.h"
#include "app/dialogs/point_move_form.h"
#include "plan/editing/room_connect_dlg.h"
#include "platform/sys/database.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/modal_guard.h"

namespace {
// A room palette offering two room types, the second chosen.
struct ListPalette : RoomPalette {
    std::vector<std::pair<QString, int16_t>> list{{QStringLiteral("和室"), 2}, {QStringLiteral("洋室"), 3}};
    int16_t chosen = 1;
    QString GetMode() override { return {}; }
    RoomTypeInfo GetRoomInfo() override
    {
        RoomTypeInfo i;
        i.name = list[size_t(chosen)].first;
        i.roomId = list[size_t(chosen)].second;
        return i;
    }
    int16_t ListCount() override { return int16_t(list.size()); }
    QString ListText(int16_t i) override { return list[size_t(i)].first; }
    int16_t ListItemData(int16_t i) override { return list[size_t(i)].second; }
};

double areaOf(const std::vector<PlanPoint>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const PlanPoint& s = p[i];
        const PlanPoint& e = p[(i + 1) % p.size()];
        a += double(s.x) * e.y - double(e.x) * s.y;
    }
    return std::fabs(a) / 2;
}
} // namespace

class RoomEditTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        form->RoomSelectForm.unload();
        form->RoomSelectForm.factory = [this] {
            auto p = std::make_unique<ListPalette>();
            p->chosen = chosen;
            return p;
        };
        form->RoomSelectForm.get();
        gGridPitch = 100;
        gModule = 100;
        gMasterDBPath.clear();
        // A view of about 13 mm a pixel, whatever the tests before left.
        form->ZoomToRect({-3000, -2500}, {5000, 2500});
    }
    void TearDown() override
    {
        form->RoomSelectForm.unload();
        form->RoomSelectForm.factory = nullptr;
        gMasterDBPath.clear();
        CanvasInputTest::TearDown();
    }
    // A row of a list and a check box, clicked as the user clicks them
    // (a check box by its square).
    static void clickRow(QListWidget* list, int row)
    {
        ASSERT_NE(list->item(row), nullptr) << row;
        list->scrollToItem(list->item(row));
        EXPECT_EQ(userinput::click(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center()),
                  QString());
    }
    static void clickBox(QCheckBox* box)
    {
        EXPECT_EQ(userinput::click(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)), QString());
    }
    // A room of the chosen type drawn as a box. The palette goes with the
    // select command, so each new one takes the chosen type.
    int16_t drawBox(PlanPoint a, PlanPoint b)
    {
        form->CmdInputRoomBox();
        static_cast<ListPalette&>(form->RoomSelectForm.get()).chosen = chosen;
        click(a.x, a.y);
        move(b.x, b.y);
        click(b.x, b.y);
        return Drawlinks[1].First;
    }
    // An empty drawing on the fine grid (a new drawing takes the grid table's).
    void freshDrawing()
    {
        FileIOModule::InitDrawingData();
        gGridPitch = 100;
        gModule = 100;
    }
    QString nameOf(int16_t room) const { return gRoomRec[gDrawNode[room].RecIndex].RoomName; }
    int16_t chosen = 1;
};

// ---- room with an arc side -----------------------------------------------------------

TEST_F(RoomEditTest, ArcRoomRunsFromTheChordEndOnTheBulgeSide)
{
    for (const int side : {1, -1}) {
        freshDrawing();
        form->CmdInputRoomArc();
        ASSERT_EQ(form->curCmd, 53);
        move(0, 0);
        click(0, 0);
        EXPECT_EQ(form->cmdStep, 1);
        move(1000, 0);
        click(1000, 0);
        EXPECT_EQ(form->cmdStep, 2);
        move(500, 100 * side);
        EXPECT_FLOAT_EQ(form->arcBulge, 100.0f * float(side));
        click(500, 100 * side);
        EXPECT_EQ(form->cmdStep, 0);

        const auto rooms = nodesOf(1, ObjKind::Room);
        ASSERT_EQ(rooms.size(), 1u) << "side " << side;
        const auto pts = pointsOf(rooms[0]);
        // The merge may start the outline anywhere; the arc keeps its points.
        EXPECT_GE(pts.size(), 15u);
        EXPECT_LE(pts.size(), 25u);
        for (const PlanPoint& p : pts) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 1000);
            EXPECT_LE(std::abs(p.y), 100);
            EXPECT_GE(p.y * side, 0);
        }
        EXPECT_EQ(nameOf(rooms[0]), QStringLiteral("洋室"));
        // The segment is about 2/3 of chord × bulge.
        EXPECT_NEAR(areaOf(pts), 2.0 / 3.0 * 1000 * 100, 1500);
        // Nothing to undo, and nothing left selected.
        EXPECT_EQ(UndoModule::gUndoCount, 0);
        EXPECT_EQ(gSelectChain[1].Count, 0);
    }
}

TEST_F(RoomEditTest, ArcSegmentKeepsItsOutlineOrderFromTheSetDrawArcRule)
{
    // With no neighbour the merge rebuilds the same outline: every point of
    // the segment made by the arc rule is in the room.
    form->SetStartPoint(0, 0);
    form->SetEndPoint(1000, 0);
    form->arcBulge = 100;
    const int16_t seg = form->SetDrawArc(1);
    ASSERT_NE(seg, -1);
    const auto expected = pointsOf(seg);
    EXPECT_EQ(expected.front(), (PlanPoint{1000, 0}));
    EXPECT_EQ(expected.back(), (PlanPoint{0, 0}));
    CommonETCModule::DeleteDrawObject(seg);

    form->CmdInputRoomArc();
    click(0, 0);
    move(1000, 0);
    click(1000, 0);
    move(500, 100);
    click(500, 100);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const auto got = pointsOf(rooms[0]);
    for (const PlanPoint& p : expected)
        EXPECT_NE(std::find(got.begin(), got.end(), p), got.end()) << p.x << "," << p.y;
}

TEST_F(RoomEditTest, ArcInputRefusalsAndRightClicksStepBack)
{
    form->CmdInputRoomArc();
    click(0, 0);
    // The same point twice: beep, still waiting for the second end.
    const int before = beeps();
    click(0, 0);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(form->cmdStep, 1);
    move(1000, 0);
    click(1000, 0);
    ASSERT_EQ(form->cmdStep, 2);
    // The pointer on the chord line: a bulge of 0 beeps and keeps step 2.
    move(400, 0);
    EXPECT_EQ(form->arcBulge, 0.0f);
    click(400, 0);
    EXPECT_EQ(beeps(), before + 2);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    // Right: back to the second end; right again: back to the start.
    click(400, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 1);
    click(400, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
}

TEST_F(RoomEditTest, ArcJoinsTheNeighbourOfTheSameNameOnly)
{
    struct Case {
        int16_t neighbourType;   // palette entry the neighbour is drawn with
        size_t roomsAfter;
    };
    for (const Case c : {Case{1, 1}, Case{0, 2}}) {
        freshDrawing();
        chosen = c.neighbourType;
        drawBox({0, -2000}, {1000, 0});
        chosen = 1;
        static_cast<ListPalette&>(form->RoomSelectForm.get()).chosen = chosen;
        form->CmdInputRoomArc();
        click(0, 0);
        move(1000, 0);
        click(1000, 0);
        move(500, 100);
        click(500, 100);
        const auto rooms = nodesOf(1, ObjKind::Room);
        ASSERT_EQ(rooms.size(), c.roomsAfter) << "neighbour type " << c.neighbourType;
        if (c.roomsAfter == 1) {
            // One room over the box and the segment.
            const auto pts = pointsOf(rooms[0]);
            EXPECT_NE(std::find(pts.begin(), pts.end(), PlanPoint{0, -2000}), pts.end());
            EXPECT_NEAR(areaOf(pts), 2000000 + 2.0 / 3.0 * 100000, 1500);
            EXPECT_EQ(nameOf(rooms[0]), QStringLiteral("洋室"));
            EXPECT_EQ(gRoomRec[gDrawNode[rooms[0]].RecIndex].RoomId, 3);
        } else {
            EXPECT_EQ(nameOf(rooms[1]), QStringLiteral("和室"));
        }
        EXPECT_EQ(UndoModule::gUndoCount, 0);
    }
}

// ---- room merge -------------------------------------------------------------------------

namespace {
// The dialog fills its lists when the window system activates it; a user
// clicks only after that.
void activated(RoomConnectDlgForm& d) { ASSERT_TRUE(QTest::qWaitForWindowActive(&d)); }

struct MergeCase {
    const char* name;
    std::vector<std::pair<PlanPoint, PlanPoint>> boxes;
    size_t roomsAfter;
    double area;
};
} // namespace

class RoomMerge : public RoomEditTest, public ::testing::WithParamInterface<MergeCase> {
protected:
    // The pop-up's 部屋合成 with the dialog answered: the type in the list
    // shown (row), the fitting check box, 合成 or キャンセル.
    void merge(int row, bool dropFittings, bool confirm = true)
    {
        ModalAnswer<RoomConnectDlgForm> answer({[=, this](RoomConnectDlgForm& d) {
            activated(d);
            seenSelected = d.List1[0]->ListCount();
            const int shown = d.Option1[1]->Value() ? 1 : 0;
            clickRow(d.List1[size_t(shown)], row);
            if ((d.Check1->Value() != 0) != dropFittings)
                clickBox(d.Check1);
            EXPECT_EQ(d.Check1->Value() != 0, dropFittings);
            EXPECT_USER_CLICK(confirm ? d.cmdOK : d.cmdCancel);
        }});
        EXPECT_EQ(choosePopupItem({QStringLiteral("部屋合成")}), QString());
        EXPECT_EQ(answer.shown, 1);
    }
    void selectAllRooms()
    {
        for (int16_t n : nodesOf(1, ObjKind::Room))
            form->SetSelect(n, 0);
    }
    int seenSelected = -1;
};

TEST_P(RoomMerge, SelectedRoomsBecomeRoomsOfTheChosenTypeOverTheirUnion)
{
    const MergeCase& c = GetParam();
    chosen = 0;   // drawn as 和室
    for (const auto& [a, b] : c.boxes)
        drawBox(a, b);
    form->cmdSelect();
    selectAllRooms();
    merge(0, false);
    // Merged as the type in the first row of the selected rooms' list.
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), c.roomsAfter) << c.name;
    double total = 0;
    for (int16_t r : rooms) {
        total += areaOf(pointsOf(r));
        EXPECT_EQ(nameOf(r), QStringLiteral("和室"));
        EXPECT_TRUE(gDrawNode[r].Kind & KindFlag::Selected) << "the result is selected";
    }
    EXPECT_NEAR(total, c.area, 1) << c.name;
    EXPECT_EQ(seenSelected, int(c.boxes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomMerge,
    ::testing::Values(MergeCase{"shared wall", {{{0, 0}, {1000, 1000}}, {{1000, 0}, {2000, 1000}}}, 1, 2e6},
                      MergeCase{"L", {{{0, 0}, {1000, 1000}}, {{1000, 500}, {2000, 2000}}}, 1, 1e6 + 1.5e6},
                      MergeCase{"overlap", {{{0, 0}, {1000, 1000}}, {{500, 500}, {1500, 1500}}}, 1, 1.75e6},
                      MergeCase{"apart", {{{0, 0}, {1000, 1000}}, {{2000, 0}, {3000, 1000}}}, 2, 2e6},
                      MergeCase{"one room", {{{0, 0}, {1000, 1000}}}, 1, 1e6}),
    [](const auto& info) {
        std::string s = info.param.name;
        std::replace(s.begin(), s.end(), ' ', '_');
        return s;
    });

TEST_F(RoomEditTest, MergeTakesTheRoomListRowAndCanDropTheDoorBetween)
{
    QTemporaryDir dir;
    gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
    {
        platform::Database db;
        ASSERT_TRUE(db.open(gMasterDBPath, QStringLiteral("room-merge-test"), platform::Database::OpenMode::Create));
        ASSERT_TRUE(db.execute(QStringLiteral(
            "CREATE TABLE \"部屋リスト\" (\"部屋ID\" INTEGER, \"部屋名\" TEXT, \"壁高\" INTEGER, \"床高\" INTEGER, "
            "\"デフォルト\" INTEGER, \"ｽﾀｲﾙ\" INTEGER, \"描画色\" INTEGER, \"ｻｲｽﾞ表示\" INTEGER, \"フラグ\" INTEGER, "
            "\"備品\" INTEGER, \"DispCode\" INTEGER)")));
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO \"部屋リスト\" VALUES (3, '洋室', 2400, NULL, NULL, 2, "
                                              "12345678, 1, 513, NULL, 1)")));
    }
    drawBox({0, 0}, {1000, 1000});
    drawBox({1000, 0}, {2000, 1000});
    // A door on the wall between the two rooms.
    const int16_t door = add(4, ObjKind::Tategu, 0, {{1000, 300}, {1000, 700}});
    const int16_t keep = add(4, ObjKind::Tategu, 0, {{0, 300}, {0, 700}});
    form->cmdSelect();
    for (int16_t n : nodesOf(1, ObjKind::Room))
        form->SetSelect(n, 0);
    ModalAnswer<RoomConnectDlgForm> answer({[](RoomConnectDlgForm& d) {
        activated(d);
        EXPECT_USER_CLICK(d.Option1[1]);   // all room types
        clickRow(d.List1[1], 1);   // 洋室
        clickBox(d.Check1);
        EXPECT_EQ(d.Check1->Value(), 1);
        EXPECT_USER_CLICK(d.cmdOK);
    }});
    EXPECT_EQ(choosePopupItem({QStringLiteral("部屋合成")}), QString());
    EXPECT_EQ(answer.shown, 1);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const RoomRec& rec = gRoomRec[gDrawNode[rooms[0]].RecIndex];
    EXPECT_EQ(rec.RoomId, 3);
    EXPECT_EQ(rec.RoomName, QStringLiteral("洋室"));
    EXPECT_EQ(rec.WallHeight, 2400);
    EXPECT_EQ(rec.FloorHeight, 0);
    EXPECT_EQ(rec.SheetId, -1);
    EXPECT_EQ(rec.FillStyle, 2);
    EXPECT_EQ(rec.Color, 12345678);
    EXPECT_EQ(rec.LabelMode, 1);
    EXPECT_EQ(rec.Flags, 513);
    EXPECT_EQ(gDrawNode[rooms[0]].Code, 513);
    // &H200: no floor, so no skirting; a ceiling, so the crown moulding.
    EXPECT_EQ(gNaikanRooms[gDrawNode[rooms[0]].RecIndex].SkirtingHeight, 0);
    EXPECT_EQ(gNaikanRooms[gDrawNode[rooms[0]].RecIndex].MouldingHeight, 35);
    const auto doors = nodesOf(4, ObjKind::Tategu);
    EXPECT_EQ(std::find(doors.begin(), doors.end(), door), doors.end()) << "the door between went";
    EXPECT_NE(std::find(doors.begin(), doors.end(), keep), doors.end()) << "the outer one stays";
}

TEST_F(RoomEditTest, CancelledMergeChangesNothing)
{
    drawBox({0, 0}, {1000, 1000});
    drawBox({1000, 0}, {2000, 1000});
    form->cmdSelect();
    for (int16_t n : nodesOf(1, ObjKind::Room))
        form->SetSelect(n, 0);
    const auto before = nodesOf(1, ObjKind::Room);
    std::vector<std::vector<PlanPoint>> shapes;
    for (int16_t n : before)
        shapes.push_back(pointsOf(n));
    ModalAnswer<RoomConnectDlgForm> answer({[](RoomConnectDlgForm& d) {
        activated(d);
        EXPECT_USER_CLICK(d.cmdCancel);
    }});
    EXPECT_EQ(choosePopupItem({QStringLiteral("部屋合成")}), QString());
    EXPECT_EQ(answer.shown, 1);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms, before);
    for (size_t i = 0; i < rooms.size(); ++i)
        EXPECT_EQ(pointsOf(rooms[i]), shapes[i]);
    EXPECT_EQ(RoomConnectDlgForm::existing(), nullptr);
}

// The pop-up offers 部屋合成 only with a room selected (see the pop-up
// tests); its handler on its own, with none, lists every type.
TEST_F(RoomEditTest, MergeHandlerWithNoRoomSelectedOffersAllTypes)
{
    drawBox({0, 0}, {1000, 1000});
    form->cmdSelect();
    bool allShown = false, selectedDisabled = false;
    ModalAnswer<RoomConnectDlgForm> answer({[&](RoomConnectDlgForm& d) {
        activated(d);
        allShown = d.Option1[1]->Value() && d.List1[1]->isVisible() && !d.List1[0]->isVisible();
        selectedDisabled = !d.Option1[0]->isEnabled();
        EXPECT_EQ(d.List1[1]->ListIndex(), 0);
        EXPECT_USER_CLICK(d.cmdCancel);
    }});
    const auto before = pointsOf(Drawlinks[1].First);
    form->mnu(QStringLiteral("mnuRoomConnect")).Click();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_TRUE(allShown);
    EXPECT_TRUE(selectedDisabled);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(pointsOf(rooms[0]), before);
}

TEST_F(RoomEditTest, MergeDialogListsAndDoubleClick)
{
    RoomConnectDlgForm& d = RoomConnectDlgForm::instance();
    d.SetAllList(QStringLiteral("和室"), 2);
    d.SetAllList(QStringLiteral("洋室"), 3);
    d.SetSelectList(QStringLiteral("洋室"), 3);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.Activate();
    EXPECT_TRUE(d.Option1[0]->isEnabled());
    EXPECT_EQ(d.GetListIndex().value_or(-1), 3);
    EXPECT_USER_CLICK(d.Option1[1]);
    EXPECT_EQ(d.GetListIndex().value_or(-1), 2);   // each list keeps its own row
    EXPECT_USER_CLICK(d.Option1[0]);
    EXPECT_EQ(d.GetListIndex().value_or(-1), 3);
    d.DelFromAllRoomList(9);
    EXPECT_EQ(d.List1[1]->ListCount(), 2);
    d.DelFromAllRoomList(2);
    EXPECT_EQ(d.List1[1]->ListCount(), 1);
    EXPECT_FALSE(d.GetOK());
    EXPECT_EQ(userinput::doubleClick(d.List1[0]->viewport(), Qt::LeftButton, {},
                                     d.List1[0]->visualItemRect(d.List1[0]->item(0)).center()),
              QString());
    EXPECT_TRUE(d.GetOK());
    RoomConnectDlgForm::unload();
}

// ---- room division ------------------------------------------------------------------------

class RoomDivide : public RoomEditTest {
protected:
    void SetUp() override
    {
        RoomEditTest::SetUp();
        gGridPitch = 910;
        gModule = 910;
        room = drawBox({0, 0}, {3640, 2730});
        // The room fills the canvas: edges pull the pointer within about 60 mm.
        form->CmdDispFit();
        form->CmdDivideRoom();
    }
    int16_t room = -1;
};

TEST_F(RoomDivide, StraightCutAcrossMakesTwoRoomsAndDeletesTheDividedOne)
{
    ASSERT_EQ(form->curCmd, 21);
    EXPECT_EQ(form->StatusBar1->Panels(2).Text(), QStringLiteral("部屋分割：分割線を指定してください"));
    move(1820, 30);   // near the top edge: pulled onto it
    EXPECT_EQ(form->inputPt1, (PlanPoint{1820, 0}));
    EXPECT_TRUE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    click(1820, 30);
    EXPECT_EQ(form->cmdStep, 1);
    move(1820, 2700);
    EXPECT_EQ(form->inputPt2, (PlanPoint{1820, 2730}));
    click(1820, 2700);
    EXPECT_EQ(form->cmdStep, 0);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(std::find(rooms.begin(), rooms.end(), room), rooms.end());
    for (int16_t r : rooms)
        EXPECT_NEAR(areaOf(pointsOf(r)), 1820.0 * 2730, 1);
}

TEST_F(RoomDivide, FirstSegmentAlongItsEdgeDoesNotFinish)
{
    move(910, 20);
    click(910, 20);
    move(2730, 20);
    click(2730, 20);
    EXPECT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
    EXPECT_NE(form->cmdStep, 0);
}

TEST_F(RoomDivide, RightClickDropsTheLastPointAndElevenPointsGrowTheList)
{
    move(0, 910);
    click(0, 910);
    // A zig-zag of inner points that never crosses itself.
    std::vector<PlanPoint> inner;
    for (int i = 0; i < 11; ++i)
        inner.push_back({400 + i * 250, (i % 2) ? 1700 : 1000});
    gGridPitch = 100;
    std::vector<PlanPoint> taken;
    for (const PlanPoint& p : inner) {
        move(p.x, p.y);
        taken.push_back(form->inputPt2);
        click(p.x, p.y);
    }
    EXPECT_EQ(form->cmdStep, 12);
    EXPECT_EQ(form->polyPtCount, 12);
    EXPECT_EQ(form->polyPtCapacity, 20);
    EXPECT_EQ(form->polyPts[0], (PlanPoint{0, 910}));
    // Growing the list kept every point.
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(form->polyPts[int(i) + 1], taken[i]);
    click(3000, 2000, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 11);
    EXPECT_EQ(form->polyPtCount, 11);
    EXPECT_FALSE(form->mainCanvas->hasOverlay(QStringLiteral("LineShape"), 11));
    EXPECT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
}

TEST_F(RoomDivide, SegmentLeavingAndReenteringTheRoomIsRefused)
{
    // A U-shaped room: the notch is outside.
    freshDrawing();
    const int16_t u = add(1, ObjKind::Room, 0,
                          {{0, 0}, {3000, 0}, {3000, 3000}, {2000, 3000}, {2000, 1000}, {1000, 1000}, {1000, 3000},
                           {0, 3000}});
    (void)u;
    form->CmdDispFit();
    form->CmdDivideRoom();
    move(0, 2000);
    click(0, 2000);
    move(500, 2000);
    click(500, 2000);
    ASSERT_EQ(form->cmdStep, 2);
    const int before = beeps();
    move(2500, 2000);
    click(2500, 2000);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_EQ(form->polyPtCount, 2);
}

// ---- point move --------------------------------------------------------------------------

class PointMove : public RoomEditTest {
protected:
    void SetUp() override
    {
        RoomEditTest::SetUp();
        left = drawBox({0, 0}, {1800, 2700});
        right = drawBox({1800, 0}, {3600, 2700});
        form->CmdPointMove();
        ASSERT_EQ(form->curCmd, 34);
    }
    void rect(double x1, double y1, double x2, double y2, Qt::KeyboardModifiers m = {})
    {
        click(x1, y1, Qt::LeftButton, m);
        move(x2, y2);
        click(x2, y2, Qt::LeftButton, m);
    }
    std::vector<PlanPoint> marks() const
    {
        std::vector<PlanPoint> out;
        for (int i = 0; i < form->movePtCount; ++i)
            out.push_back(form->movePts[i]);
        return out;
    }
    // The right click that opens the distance dialog on its press: the user
    // lets the button go, then works the dialog.
    void rightClickAnswered(double x, double y, std::function<void(PointMoveForm&)> act)
    {
        QTimer::singleShot(0, [=, this] {
            modalguard::answerActiveModal([&] {
                release(x, y, Qt::RightButton);
                PointMoveForm* d = PointMoveForm::existing();
                ASSERT_NE(d, nullptr);
                act(*d);
            }, false);
        });
        press(x, y, Qt::RightButton);
    }
    int16_t left = -1, right = -1;
};

TEST_F(PointMove, SharedEdgeMovesInBothRoomsAndTheMarksFollow)
{
    rect(1700, -100, 1900, 2800);
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{1800, 0}, {1800, 2700}}));
    const double before = gRoomRec[gDrawNode[left].RecIndex].Area;
    rightClickAnswered(500, 500, [](PointMoveForm& d) {
        EXPECT_USER_CLICK(d.Option1[1]);   // right
        d.Text1->setText(QStringLiteral("100"));
        EXPECT_USER_CLICK(d.cmdOK);
    });
    EXPECT_EQ(pointsOf(left), (std::vector<PlanPoint>{{0, 0}, {1900, 0}, {1900, 2700}, {0, 2700}}));
    EXPECT_EQ(pointsOf(right), (std::vector<PlanPoint>{{1900, 0}, {3600, 0}, {3600, 2700}, {1900, 2700}}));
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{1900, 0}, {1900, 2700}}));
    EXPECT_GT(gRoomRec[gDrawNode[left].RecIndex].Area, before);
    EXPECT_EQ(PointMoveForm::existing(), nullptr);
    // The drawing counts as changed.
    EXPECT_TRUE(CommonModule::IsModifiedSinceSave());
}

TEST_F(PointMove, RectangleBordersCtrlToggleAndBadDistance)
{
    // Lower bounds included, upper bounds excluded: compare with a mark of
    // one point, placed by a rectangle whose border passes through it.
    form->MarkMovePoints({1000, -10}, {1800, 10}, false);
    EXPECT_TRUE(marks().empty());
    form->MarkMovePoints({1800, 0}, {1900, 10}, false);
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{1800, 0}}));
    // A zero-height rectangle marks nothing and keeps nothing.
    form->MarkMovePoints({0, 0}, {3600, 0}, false);
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{1800, 0}}));
    // Ctrl over the old mark and two new points: the old goes, the new come.
    rect(-100, -100, 1900, 100, Qt::ControlModifier);
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{0, 0}}));
    rect(1700, -100, 3700, 100, Qt::ControlModifier);
    EXPECT_EQ(marks(), (std::vector<PlanPoint>{{0, 0}, {1800, 0}, {3600, 0}}));

    // A distance that does not read beeps and keeps the dialog open.
    const int before = beeps();
    bool stillOpen = false;
    rightClickAnswered(500, 500, [&](PointMoveForm& d) {
        d.Text1->setText(QString());
        EXPECT_USER_CLICK(d.cmdOK);
        stillOpen = d.isVisible();
        EXPECT_USER_CLICK(d.cmdCancel);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(beeps(), before + 1);
    EXPECT_EQ(pointsOf(left), (std::vector<PlanPoint>{{0, 0}, {1800, 0}, {1800, 2700}, {0, 2700}}));
    // Leaving the command drops the marks.
    form->cmdSelect();
    EXPECT_EQ(form->movePtCount, 0);
}

TEST_F(PointMove, OtherStoreysAndListsNeverMove)
{
    const int16_t upper = add(2, ObjKind::Room, 0, {{1800, 0}, {2000, 0}, {2000, 200}});
    const int16_t fixture = add(11, ObjKind::Bihin, 0, {{1800, 0}, {1900, 0}});
    rect(1700, -100, 1900, 100);
    form->MovePoints(0, 50);
    EXPECT_EQ(gDrawNode[left].Points[1], (PlanPoint{1800, 50}));
    EXPECT_EQ(gDrawNode[upper].Points[0], (PlanPoint{1800, 0}));
    EXPECT_EQ(gDrawNode[fixture].Points[0], (PlanPoint{1800, 0}));
}

// ---- renaming and openings ---------------------------------------------------------------

TEST_F(RoomEditTest, RenamingGivesSelectedRoomsThePalettesTypeWithNothingToUndo)
{
    for (const int16_t remodel : {int16_t(0), int16_t(1)}) {
        freshDrawing();
        gRemodelMode = remodel;
        chosen = 0;
        const int16_t a = drawBox({0, 0}, {1000, 1000});
        const int16_t b = drawBox({1000, 0}, {2000, 1000});
        const int16_t other = drawBox({3000, 0}, {4000, 1000});
        if (remodel)
            EXPECT_TRUE(gDrawNode[a].Code & 0x20);
        // Not in the select commands: nothing happens.
        form->ChangeRoomName();
        form->cmdSelect();
        form->SetSelect(a, 0);
        form->SetSelect(b, 0);
        static_cast<ListPalette&>(form->RoomSelectForm.get()).chosen = 1;
        form->ChangeRoomName();
        EXPECT_EQ(nameOf(a), QStringLiteral("洋室"));
        EXPECT_EQ(nameOf(b), QStringLiteral("洋室"));
        EXPECT_EQ(nameOf(other), QStringLiteral("和室"));
        EXPECT_EQ(gRoomRec[gDrawNode[a].RecIndex].RoomId, 3);
        EXPECT_EQ(gRoomRec[gDrawNode[a].RecIndex].Owner, a);
        EXPECT_EQ(UndoModule::gUndoCount, 0);
        EXPECT_FALSE(gDrawNode[a].Code & 0x20);
        EXPECT_FALSE(gRoomRec[gDrawNode[a].RecIndex].Flags & 0x20);
    }
    gRemodelMode = 0;
}

TEST_F(RoomEditTest, OpeningJoinCountsSelectedOpeningsOnly)
{
    std::vector<int16_t> fittings;
    for (int16_t code : {0, 1, 2, 3})
        fittings.push_back(add(4, ObjKind::Tategu, code, {{0, 0}, {910, 0}}));
    for (int16_t n : fittings)
        form->SetSelect(n, 0);
    EXPECT_FALSE(form->CheckKaikouSelect());
    const int16_t o1 = add(4, ObjKind::Tategu, 11, {{0, 0}, {910, 0}});
    const int16_t o2 = add(4, ObjKind::Tategu, 11, {{910, 0}, {1820, 0}});
    form->SetSelect(o1, 0);
    EXPECT_FALSE(form->CheckKaikouSelect()) << "one opening is nothing to join";
    form->SetSelect(o2, 0);
    EXPECT_TRUE(form->CheckKaikouSelect());
    EXPECT_FALSE(gDrawNode[o1].Kind & KindFlag::Mark1) << "the check marks nothing";
    form->CmdKaikouConnect();
    EXPECT_TRUE(gDrawNode[o1].Kind & KindFlag::Mark1);
    EXPECT_TRUE(gDrawNode[o2].Kind & KindFlag::Mark1);
    EXPECT_FALSE(gDrawNode[fittings[0]].Kind & KindFlag::Mark1);
}
