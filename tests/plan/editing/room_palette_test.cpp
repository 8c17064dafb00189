// The room palette as the user meets it over the plan window.
#include "palette_fixture.h"

#include <QCloseEvent>

#include "plan/dispatch/draw_object.h"
#include "app/palettes/room_palette.h"
#include "platform/draw/canvas.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"

namespace {
RoomSelectForm& palette() { return *RoomSelectForm::existing(); }
} // namespace

class RoomPaletteTest : public PaletteTest {};

TEST_F(RoomPaletteTest, RoomButtonOpensTheOwnedPaletteAtTheCanvasCornerWithTheBoxTool)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    EXPECT_EQ(form->curCmd, 1);
    ASSERT_NE(RoomSelectForm::existing(), nullptr);
    RoomSelectForm& p = palette();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.parentWidget(), form);
    EXPECT_TRUE(p.windowFlags() & Qt::Tool);   // no taskbar entry
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.GetMode(), QStringLiteral("box"));
    EXPECT_EQ(p.Caption(), QStringLiteral("部屋"));
    // As high as the canvas, and the names in display order.
    EXPECT_EQ(p.Height(), platform::pixelsToTwips(form->mainCanvas->height()))
        << p.height() << " " << p.frameGeometry().height() << " " << p.minimumHeight();
    ASSERT_EQ(p.List1->ListCount(), 13);
    EXPECT_EQ(p.List1->List(0), QStringLiteral("洋室"));
    EXPECT_EQ(p.List1->List(12), QStringLiteral("階段"));
    EXPECT_EQ(p.List1->ListIndex(), 0);
}

TEST_F(RoomPaletteTest, DrawnRoomTakesTheChosenKindFromTheRoomList)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    palette().List1->setListIndex(3);   // 浴室
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const RoomRec& rec = gRoomRec[gDrawNode[rooms[0]].RecIndex];
    EXPECT_EQ(rec.RoomName, QStringLiteral("浴室"));
    EXPECT_EQ(rec.RoomId, 4);
    EXPECT_EQ(rec.WallHeight, 2200);
    EXPECT_EQ(rec.FloorHeight, -50);
    EXPECT_EQ(rec.Flags, 126);
    EXPECT_EQ(gDrawNode[rooms[0]].Code, 126);
}

TEST_F(RoomPaletteTest, DrawnTatamiRoomShowsItsMatJoints)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm& p = palette();
    for (int i = 0; i < p.List1->ListCount(); ++i)
        if (p.List1->List(i) == QStringLiteral("和室"))
            p.List1->setListIndex(i);
    ASSERT_EQ(p.List1->Text(), QStringLiteral("和室"));
    click(0, 0);
    move(2730, 3640);
    click(2730, 3640);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    // Six mats of 910 x 1820: their joints, in black, inside the outline.
    QImage image(400, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    platform::ImageCanvas canvas(&image);
    canvas.Scale(-500, -500, 3500, 4500);
    const double scale = gViewScaleX;
    gViewScaleX = gViewScaleY = 10;
    CommonVozurModule::DrawObject(canvas, rooms[0], -1);
    gViewScaleX = gViewScaleY = scale;
    int joints = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double px = -500 + x * 10.0, py = -500 + y * 10.0;
            const bool inside = px > 150 && px < 2730 - 150 && py > 150 && py < 3640 - 150;
            joints += inside && qGray(image.pixel(x, y)) < 64;
        }
    EXPECT_GT(joints, 500);
}

TEST_F(RoomPaletteTest, PaletteToolsStartTheirCommandsAndSelectModeDisablesOnlyVisibleTools)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm& p = palette();
    clickTool(*p.Toolbar1, QStringLiteral("polygon"));
    EXPECT_EQ(form->curCmd, 2);
    clickTool(*p.Toolbar1, QStringLiteral("arc"));
    EXPECT_EQ(form->curCmd, 53);
    clickTool(*p.Toolbar1, QStringLiteral("divide"));
    EXPECT_EQ(form->curCmd, 21);
    EXPECT_EQ(RoomSelectForm::existing(), &p);   // the same palette all along

    p.SetMode(QStringLiteral("select"));
    for (const char* k : {"polygon", "box", "arc", "divide"})
        EXPECT_FALSE(p.Toolbar1->Buttons(QString::fromLatin1(k)).Enabled()) << k;
    EXPECT_TRUE(p.Toolbar1->Buttons(QStringLiteral("select")).Enabled());    // hidden: kept
    EXPECT_FALSE(p.Toolbar1->Buttons(QStringLiteral("pattern")).Enabled());  // hidden: kept
    p.SetMode(QString());
    for (const char* k : {"polygon", "box", "arc", "divide"})
        EXPECT_TRUE(p.Toolbar1->Buttons(QString::fromLatin1(k)).Enabled()) << k;
    EXPECT_FALSE(p.Toolbar1->Buttons(QStringLiteral("pattern")).Enabled());
}

TEST_F(RoomPaletteTest, NullFieldsReadAsZeroAndNone)
{
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"床高\" = NULL, \"デフォルト\" = NULL, \"備品\" = NULL WHERE \"部屋ID\" = 1"));
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"床高\" = 120, \"デフォルト\" = 7, \"備品\" = 3 WHERE \"部屋ID\" = 2"));
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomTypeInfo a = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.floorHeight, 0);
    EXPECT_EQ(a.sheetId, -1);
    EXPECT_EQ(a.fixture, -1);
    palette().List1->setListIndex(1);
    RoomTypeInfo b = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_EQ(b.name, QStringLiteral("和室"));
    EXPECT_EQ(b.floorHeight, 120);
    EXPECT_EQ(b.sheetId, 7);
    EXPECT_EQ(b.fixture, 3);
    // A row deleted after the list was read: name and id, no attributes.
    sql(QStringLiteral("DELETE FROM \"部屋リスト\" WHERE \"部屋ID\" = 2"));
    RoomTypeInfo c = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_FALSE(c.found);
    EXPECT_EQ(c.name, QStringLiteral("和室"));
    EXPECT_EQ(c.roomId, 2);
}

TEST_F(RoomPaletteTest, EmptyRoomListAnswersNoNameAndNoIndex)
{
    sql(QStringLiteral("DELETE FROM \"部屋リスト\""));
    RoomPalette& p = form->RoomSelectForm.get();   // a getter loads it, unseen
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(p.GetRoomName(), QString());
    EXPECT_EQ(p.GetRoomIndex(), -1);
    EXPECT_FALSE(p.GetRoomInfo().found);
    // Drawing a room still works and leaves the record's own values.
    form->PressButton(QStringLiteral("kInputRoom"));
    click(0, 0);
    move(1820, 1820);
    click(1820, 1820);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
}

TEST_F(RoomPaletteTest, ListWidthFollowsThePaletteWidth)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm& p = palette();
    p.setWidth(1665);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.List1->width(), 102);
    EXPECT_EQ(p.List1->y(), p.Toolbar1->y() + p.Toolbar1->height());
    EXPECT_EQ(p.List1->height(), p.height() - p.Toolbar1->height());
    // Too narrow to lay out: the list keeps its size.
    p.setWidth(120);
    QCoreApplication::processEvents();
    EXPECT_EQ(p.List1->width(), 102);
}

TEST_F(RoomPaletteTest, DroppedKindIsAcceptedOnlyWhenTheNoWallsBitMatches)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    const int16_t plain = add(1, ObjKind::Room, 112, {{0, 0}, {910, 0}, {910, 910}});
    const int16_t porch = add(1, ObjKind::Room, 913, {{0, 0}, {910, 0}, {910, 910}});
    EXPECT_TRUE(form->CheckRoomDrag(plain));
    EXPECT_FALSE(form->CheckRoomDrag(porch));
    palette().List1->setListIndex(9);   // ポーチ, no walls
    EXPECT_FALSE(form->CheckRoomDrag(plain));
    EXPECT_TRUE(form->CheckRoomDrag(porch));
}

TEST_F(RoomPaletteTest, UserCannotCloseItAndAltF4IsSwallowed)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm& p = palette();
    QTest::keyClick(&p, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(p.close());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(RoomSelectForm::existing(), &p);
    // No top band on the room palette.
    EXPECT_EQ(userinput::click(&p, Qt::LeftButton, Qt::NoModifier, QPoint(20, 3)).toStdString(), "");
    EXPECT_EQ(moves, 0);
}

TEST_F(RoomPaletteTest, AnotherCommandUnloadsItAndTheNextLoadStartsFromTheDesign)
{
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm* first = RoomSelectForm::existing();
    clickTool(*first->Toolbar1, QStringLiteral("polygon"));
    first->List1->setListIndex(4);
    first->move(first->pos() + QPoint(40, 30));
    form->CmdInputKabe();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->RoomSelectForm.loaded());
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"DispCode\" = 0 WHERE \"部屋ID\" = 8"));
    form->PressButton(QStringLiteral("kInputRoom"));
    RoomSelectForm& p = palette();
    EXPECT_EQ(p.GetMode(), QStringLiteral("box"));
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.List1->List(0), QStringLiteral("廊下"));
    EXPECT_EQ(p.List1->ListIndex(), 0);
}
