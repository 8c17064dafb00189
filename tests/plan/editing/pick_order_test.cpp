// What a click of the select command picks near a room's door and at a room
// corner that holds a column: the hit tests' order and their tolerances in
// screen pixels at the current zoom.
#include "editing_fixture.h"

class PickOrderTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        hall = room({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        door = fitting({1000, 0}, {1800, 0});
        column = wall({0, 0}, {0, 0}, 3);
    }
    // The view at a scale of s millimetres a pixel around the room.
    void zoomTo(double s)
    {
        const double w = (form->mainCanvas->width() - 4) * s, h = (form->mainCanvas->height() - 4) * s;
        form->ZoomToRect({int32_t(1820 - w / 2), int32_t(1365 - h / 2)}, {int32_t(1820 + w / 2), int32_t(1365 + h / 2)});
    }
    int16_t pickAt(double x, double y)
    {
        form->ClearAllSelect();
        form->DrawVozur();
        click(x, y);
        for (int16_t n : {hall, door, column})
            if (selected(n))
                return n;
        return -1;
    }

    int16_t hall = -1, door = -1, column = -1;
};

// Inside the room, 1.4 m from the door, the room is picked at every zoom;
// the door only within ten pixels of its line.
TEST_F(PickOrderTest, TheDoorIsPickedWithinTenPixelsOnlyAndTheRoomBeyond)
{
    for (double s : {10.0, 27.0, 40.0}) {
        zoomTo(s);
        SCOPED_TRACE(gViewScaleX);
        const double px = gViewScaleX;
        EXPECT_EQ(pickAt(1400, 1400), hall);
        EXPECT_EQ(pickAt(1400, 11 * px), hall);
        EXPECT_EQ(pickAt(1400, 8 * px), door);
    }
}

// A selected room's corner is its handle even where a column stands: the
// drag moves the corner. Off the handle but within the column's ten pixels
// the column comes before the room, as the pick order has it.
TEST_F(PickOrderTest, ACornerHandleOverAColumnDragsTheRoomsCorner)
{
    zoomTo(27);
    EXPECT_EQ(pickAt(1820, 1365), hall);
    dragMark(tag("P", hall, 0), {{-455, -455}, {-910, -910}});
    EXPECT_EQ(pointsOf(hall)[0], (PlanPoint{-910, -910}));
    EXPECT_FALSE(selected(column));
    EXPECT_EQ(pointsOf(column)[0], (PlanPoint{0, 0}));

    EXPECT_EQ(pickAt(6 * gViewScaleX, 6 * gViewScaleX), column);
}
