// The room palette as the user meets it over the plan window.
#include "palette_fixture.h"

#include <QCloseEvent>
#include <QMimeData>

#include "plan/dispatch/draw_object.h"
#include "app/palettes/room_palette.h"
#include "platform/draw/canvas.h"
#include "platform/ui/controls.h"
#include "support/drag_input.h"
#include "support/item_input.h"
#include "support/key_input.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
// Drives the room palette by mouse and checks both the palette and the rooms drawn with it. A test
// opens it from the plan bar, picks a kind in its list, then draws, selects or drops on the canvas
// and reads the node and room record. Kinds come from the 部屋リスト table, so tests that need other
// rows change the table before the palette loads. palette() looks the form up again through
// existing(), because another command can unload it.
RoomSelectForm& palette() { return testsupport::opened(RoomSelectForm::existing(), "the room palette"); }
} // namespace

class RoomPaletteTest : public PaletteTest {
protected:
    // The plan bar's room button clicked by position: the palette opens.
    void openPalette()
    {
        clickToolKey("kInputRoom");
        // A failed ASSERT here leaves only this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_NE(RoomSelectForm::existing(), nullptr);
    }
    // The kind in row `row` of the palette's list clicked.
    static void chooseKind(int row)
    {
        // clickRow answers an empty string when the click worked and a reason otherwise, so the
        // comparison prints that reason on failure.
        EXPECT_EQ(userinput::clickRow(palette().List1, row), QString()) << row;
        EXPECT_EQ(palette().List1->ListIndex(), row);
    }
};

TEST_F(RoomPaletteTest, RoomButtonOpensTheOwnedPaletteAtTheCanvasCornerWithTheBoxTool)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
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
    ASSERT_NO_FATAL_FAILURE(openPalette());
    chooseKind(3);   // 浴室
    // The box tool takes two opposite corners, one click each, with the pointer moved between them
    // as a user would.
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const RoomRec& rec = gRoomRec[gDrawNode[rooms[0]].RecIndex];
    EXPECT_EQ(rec.RoomName, QStringLiteral("浴室"));
    // The id is the table's 部屋ID, not the list row: row 3 holds id 4.
    EXPECT_EQ(rec.RoomId, 4);
    EXPECT_EQ(rec.WallHeight, 2200);
    EXPECT_EQ(rec.FloorHeight, -50);
    EXPECT_EQ(rec.Flags, 126);
    // The kind's flags must reach the node's Code as well as the record, 126 in both.
    EXPECT_EQ(gDrawNode[rooms[0]].Code, 126);
}

TEST_F(RoomPaletteTest, DrawnTatamiRoomShowsItsMatJoints)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm& p = palette();
    // The row is looked up by name, so the test does not depend on where 和室 stands in the list.
    // The ASSERT after the loop stops the test if it was not found.
    for (int i = 0; i < p.List1->ListCount(); ++i)
        if (p.List1->List(i) == QStringLiteral("和室"))
            chooseKind(i);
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
    // The image is 400 by 500 pixels for 4000 by 5000 plan units, so one pixel is 10 units. The
    // view scale below is set to the same 10, and the pixel loop uses it to get back to plan
    // coordinates.
    canvas.Scale(-500, -500, 3500, 4500);
    // The view scale is global and shared with the plan window, so it is put back as soon as the
    // room is drawn.
    const double scale = gViewScaleX;
    gViewScaleX = gViewScaleY = 10;
    CommonVozurModule::DrawObject(canvas, rooms[0], -1);
    gViewScaleX = gViewScaleY = scale;
    int joints = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double px = -500 + x * 10.0, py = -500 + y * 10.0;
            // The 150 unit margin keeps the room's outline out of the count. Across, the columns
            // counted run from x = 66 (plan 160) to x = 307 (plan 2570).
            const bool inside = px > 150 && px < 2730 - 150 && py > 150 && py < 3640 - 150;
            // Only nearly black pixels count, so the white ground and light colours add nothing.
            joints += inside && qGray(image.pixel(x, y)) < 64;
        }
    // The long side of one mat is 182 pixels at this scale, so more than 500 dark pixels need
    // several joints, not a stray line.
    EXPECT_GT(joints, 500);
}

TEST_F(RoomPaletteTest, PaletteToolsStartTheirCommandsAndSelectModeDisablesOnlyVisibleTools)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm& p = palette();
    clickTool(*p.Toolbar1, QStringLiteral("polygon"));
    EXPECT_EQ(form->curCmd, 2);
    clickTool(*p.Toolbar1, QStringLiteral("arc"));
    EXPECT_EQ(form->curCmd, 53);
    clickTool(*p.Toolbar1, QStringLiteral("divide"));
    EXPECT_EQ(form->curCmd, 21);
    EXPECT_EQ(RoomSelectForm::existing(), &p);   // the same palette all along

    // One room selected in the select command: the palette shows with its
    // visible tools off; a click on nothing turns them on and hides it.
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
    // A node made by add() gets its room record here; the palette is then shown for a room that
    // has one.
    gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
    clickToolKey("kSelect");
    click(1820, 1365);
    ASSERT_NE(RoomSelectForm::existing(), nullptr);
    RoomSelectForm& s = palette();
    EXPECT_TRUE(s.isVisible());
    for (const char* k : {"polygon", "box", "arc", "divide"})
        EXPECT_FALSE(s.Toolbar1->Buttons(QString::fromLatin1(k)).Enabled()) << k;
    EXPECT_TRUE(s.Toolbar1->Buttons(QStringLiteral("select")).Enabled());    // hidden: kept
    EXPECT_FALSE(s.Toolbar1->Buttons(QStringLiteral("pattern")).Enabled());  // hidden: kept
    // x = 6000 lies well to the right of the room, which ends at 3640, so the click hits nothing
    // and the selection is dropped.
    click(6000, 1365);
    EXPECT_FALSE(s.isVisible());
    for (const char* k : {"polygon", "box", "arc", "divide"})
        EXPECT_TRUE(s.Toolbar1->Buttons(QString::fromLatin1(k)).Enabled()) << k;
    EXPECT_FALSE(s.Toolbar1->Buttons(QStringLiteral("pattern")).Enabled());
}

TEST_F(RoomPaletteTest, NullFieldsReadAsZeroAndNone)
{
    // Id 1 is the row selected when the palette opens and id 2 is row 1, so one palette shows both
    // the NULL and the filled case. A NULL height reads as 0, but a NULL sheet or fixture reads as
    // -1, because those two are ids and 0 must not stand for none.
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"床高\" = NULL, \"デフォルト\" = NULL, \"備品\" = NULL WHERE \"部屋ID\" = 1"));
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"床高\" = 120, \"デフォルト\" = 7, \"備品\" = 3 WHERE \"部屋ID\" = 2"));
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomTypeInfo a = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.floorHeight, 0);
    EXPECT_EQ(a.sheetId, -1);
    EXPECT_EQ(a.fixture, -1);
    chooseKind(1);
    RoomTypeInfo b = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_EQ(b.name, QStringLiteral("和室"));
    EXPECT_EQ(b.floorHeight, 120);
    EXPECT_EQ(b.sheetId, 7);
    EXPECT_EQ(b.fixture, 3);
    // A row deleted after the list was read: name and id, no attributes.
    sql(QStringLiteral("DELETE FROM \"部屋リスト\" WHERE \"部屋ID\" = 2"));
    // The attributes are read from the table at each call, while name and id come from the list
    // filled at loading. That is why the deleted row still answers 和室 and 2 but is not found.
    RoomTypeInfo c = form->RoomSelectForm.get().GetRoomInfo();
    EXPECT_FALSE(c.found);
    EXPECT_EQ(c.name, QStringLiteral("和室"));
    EXPECT_EQ(c.roomId, 2);
}

TEST_F(RoomPaletteTest, EmptyRoomListAnswersNoNameAndNoIndex)
{
    sql(QStringLiteral("DELETE FROM \"部屋リスト\""));
    // get() loads the palette without showing it, so callers may ask for the current kind before
    // the user has opened it. With no rows the answers are an empty name, index -1 and found =
    // false.
    RoomPalette& p = form->RoomSelectForm.get();   // a getter loads it, unseen
    EXPECT_FALSE(p.Visible());
    EXPECT_EQ(p.GetRoomName(), QString());
    EXPECT_EQ(p.GetRoomIndex(), -1);
    EXPECT_FALSE(p.GetRoomInfo().found);
    // Drawing a room still works and leaves the record's own values.
    ASSERT_NO_FATAL_FAILURE(openPalette());
    click(0, 0);
    move(1820, 1820);
    click(1820, 1820);
    ASSERT_EQ(nodesOf(1, ObjKind::Room).size(), 1u);
}

TEST_F(RoomPaletteTest, ListWidthFollowsThePaletteWidth)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm& p = palette();
    // The width is in twips, 15 to a pixel: 1665 is 111 pixels, of which the list takes 102. The
    // 120 used further down is only 8 pixels, which leaves no room for a list.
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
    ASSERT_NO_FATAL_FAILURE(openPalette());
    const int16_t plain = add(1, ObjKind::Room, 112, {{0, 0}, {910, 0}, {910, 910}, {0, 910}});
    const int16_t porch = add(1, ObjKind::Room, 913, {{1820, 0}, {2730, 0}, {2730, 910}, {1820, 910}});
    // A room type dragged onto the canvas at a plan point: taken or not.
    const auto drop = [this](double x, double y) {
        QMimeData data;
        // The payload is the same in all four drops, yet the answers swap after chooseKind(9). The
        // kind compared is therefore the palette's chosen row.
        data.setData(RoomTypeDragFormat(), QByteArray("1"));
        const userinput::OutsideDrop r = userinput::dropFromOutside(form->mainCanvas, pixel(x, y), data);
        EXPECT_EQ(r.why, QString());
        return r.dropped;
    };
    EXPECT_TRUE(drop(455, 455));
    EXPECT_FALSE(drop(2275, 455));
    chooseKind(9);   // ポーチ, no walls
    EXPECT_FALSE(drop(455, 455));
    EXPECT_TRUE(drop(2275, 455));
    // The later, refused drop of ポーチ must not have overwritten the name set by the first, accepted
    // one.
    EXPECT_EQ(gRoomRec[gDrawNode[plain].RecIndex].RoomName, QStringLiteral("洋室"));
    EXPECT_EQ(gRoomRec[gDrawNode[porch].RecIndex].RoomName, QStringLiteral("ポーチ"));
}

TEST_F(RoomPaletteTest, UserCannotCloseItAndAltF4IsSwallowed)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm& p = palette();
    EXPECT_EQ(userinput::bringToFront(&p), QString());
    EXPECT_WINDOW_KEY(&p, Qt::Key_F4, Qt::AltModifier);
    // QWidget::close() returns false when the close event was ignored, so the form refuses a
    // direct close as well as the key.
    EXPECT_FALSE(p.close());
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(RoomSelectForm::existing(), &p);
    // No top band on the room palette.
    EXPECT_EQ(userinput::click(&p, Qt::LeftButton, Qt::NoModifier, QPoint(20, 3)).toStdString(), "");
    EXPECT_EQ(moves, 0);
}

TEST_F(RoomPaletteTest, AnotherCommandUnloadsItAndTheNextLoadStartsFromTheDesign)
{
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm* first = RoomSelectForm::existing();
    // Mode, row and position are all moved away from their defaults, so that the checks after the
    // second opening can tell a fresh form from a kept one.
    clickTool(*first->Toolbar1, QStringLiteral("polygon"));
    chooseKind(4);
    first->move(first->pos() + QPoint(40, 30));   // as the window system moves it
    clickToolKey("kInputKabe");
    // Runs the pending deferred deletes now, since the test does not return to the event loop that
    // would do it. `first` must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form->RoomSelectForm.loaded());
    // The changed display code moves 廊下 to the top of the list, which shows that the new load
    // reads the table again.
    sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"DispCode\" = 0 WHERE \"部屋ID\" = 8"));
    ASSERT_NO_FATAL_FAILURE(openPalette());
    RoomSelectForm& p = palette();
    EXPECT_EQ(p.GetMode(), QStringLiteral("box"));
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(p.frameGeometry().topLeft(), corner());
    EXPECT_EQ(p.List1->List(0), QStringLiteral("廊下"));
    EXPECT_EQ(p.List1->ListIndex(), 0);
}
