// Picking, bands, moves, vertex insertion, field numbering and the area
// zoom of the select tool, on the real sheet window.
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "sheet_canvas_fixture.h"

using namespace CADModule;

namespace {

// Fixture for the select tool on an opened sheet page. It sets a grid of 100 units, so snapped
// results can be given as round numbers, and adds two helpers: a snapshot of the selection and a
// way to end a band that a click on empty paper has begun.
class SheetSelect : public SheetCanvasTest {
protected:
    void SetUp() override
    {
        SheetCanvasTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it is checked here
        // before form() is used.
        if (HasFatalFailure())
            return;
        form().GridPitch = 100;   // every grid point an exact pixel
    }
    std::vector<bool> selection() const
    {
        // One flag per element, in element order, so a single comparison also shows that no other
        // element was picked by accident.
        std::vector<bool> out;
        for (int i = 0; i < count(); ++i)
            out.push_back(selected(i));
        return out;
    }
    // A click on empty paper leaves SelMode at 1 with a band open, and the next left click would
    // be taken as its second corner. The right click ends the band without selecting.
    void closeBand() { press(-1000, -1000, Qt::RightButton); }
};

using Sel = std::vector<bool>;

// The window switched to the print-form editor, as 印刷ﾌｫｰﾑ pages open it.
class SheetSelectPrintForm : public SheetSelect {
protected:
    // Set in the constructor because that runs before SetUp, so the style is already in place when
    // the base SetUp runs.
    SheetSelectPrintForm() { styleToOpen = 9; }
};

TEST_F(SheetSelect, ClickPicksTogglesAndKeeps)
{
    addLine({0, 0}, {2000, 0});
    addLine({0, 1000}, {2000, 1000});
    CADForm& f = form();

    clickAt(1000, 0);
    EXPECT_EQ(selection(), (Sel{true, false}));
    EXPECT_GT(f.HandleCount, 0);
    clickAt(1000, 1000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), (Sel{true, true}));

    // On a selected element: both kept, a move starts.
    move(1000, 0);
    // The button stays down here, so the state between press and release can be examined.
    // CadSelect answers 2 for a hit on a selected element and SelMode 2 is the move in progress;
    // the release brings it back to 0.
    pressOnly(1000, 0);
    EXPECT_EQ(f.CadSelect(1000, 0, 0), 2);
    EXPECT_EQ(f.SelMode, 2);
    EXPECT_EQ(selection(), (Sel{true, true}));
    release(1000, 0);
    EXPECT_EQ(f.SelMode, 0);

    clickAt(1000, 0, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), (Sel{false, true}));

    // Empty paper with Ctrl keeps, without clears.
    clickAt(5000, 5000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), (Sel{false, true}));
    // The Ctrl click on empty paper has opened a band as well. It must be closed first, or the
    // plain click that follows would finish the band instead of clearing the selection.
    closeBand();
    clickAt(5000, 5000);
    EXPECT_EQ(selection(), (Sel{false, false}));
    EXPECT_EQ(f.SelMode, 1);
    closeBand();
    EXPECT_EQ(f.SelMode, 0);
}

TEST_F(SheetSelect, GroupMemberSelectsTheGroupAndTheTopmostWins)
{
    addLine({0, 0}, {2000, 0});
    addLine({0, 500}, {2000, 500});
    SelectAllElements(page);
    GroupSelected();
    // Cleared so that what is selected afterwards can only come from the click.
    ClearCurrentSelection();
    // The index of the first line after the group, so i < top below covers exactly the entries
    // that belong to the group.
    const int16_t top = addLine({0, 3000}, {2000, 3000});
    const int16_t upper = addLine({0, 3000}, {2000, 3000});
    ASSERT_GT(upper, top);

    clickAt(1000, 500);
    for (int i = 0; i < count(); ++i)
        EXPECT_EQ(selected(i), i < top) << i;
    // Both lines lie on the same coordinates, so only their order decides: the one added later is
    // hit.
    clickAt(1000, 3000);
    for (int i = 0; i < count(); ++i)
        EXPECT_EQ(selected(i), i == upper) << i;
}

TEST_F(SheetSelect, ToleranceIsTenPixelsAtEveryZoom)
{
    // With snapping off the pointer keeps its exact distance from the line, which is what the
    // tolerance is measured by.
    form().SnapOn = 0;
    addLine({0, 0}, {4000, 0});
    for (const auto& [zoom, unitsPerPixel] : {std::pair{2.0f / 3.0f, 10.0}, std::pair{1.0f, 15.0}}) {
        SCOPED_TRACE(zoom);
        setView(zoom, unitsPerPixel);
        ClearCurrentSelection();
        // Nine pixels are 90 units at zoom 2/3 and 135 at zoom 1, and eleven are 110 and 165. A
        // tolerance fixed in sheet units would fail at one of the two zooms.
        clickAt(1000, 9 * unitsPerPixel);
        EXPECT_TRUE(selected(0));
        clickAt(1000, 11 * unitsPerPixel);
        EXPECT_FALSE(selected(0));
        // The miss has opened a band, which would swallow the first click of the next round.
        closeBand();
    }
}

TEST_F(SheetSelect, BandSelectsWhatLiesInsideAndCtrlBandToggles)
{
    form().SnapOn = 0;   // Ctrl would snap to a vertex
    addLine({0, 0}, {1000, 0});       // inside
    addLine({0, 1000}, {1000, 1000}); // inside
    addLine({0, 9000}, {1000, 9000}); // outside
    // The first click on empty paper sets one corner and the second left click sets the other and
    // selects. The band runs from -500 to 2000 both ways, so the line at y 9000 stays out.
    clickAt(-500, -500);
    move(2000, 2000);
    clickAt(2000, 2000);
    EXPECT_EQ(selection(), (Sel{true, true, false}));
    EXPECT_EQ(form().SelMode, 0);

    // A right click only closes the band.
    ClearCurrentSelection();
    clickAt(-500, -500);
    move(2000, 2000);
    clickAt(2000, 2000, Qt::RightButton);
    EXPECT_EQ(selection(), (Sel{false, false, false}));

    // With Ctrl the band flips each element inside.
    SetElementSelected(0, 1);
    clickAt(-500, -500, Qt::LeftButton, Qt::ControlModifier);
    move(2000, 2000, Qt::ControlModifier);
    clickAt(2000, 2000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(selection(), (Sel{false, true, false}));
}

TEST_F(SheetSelect, BandOverMoreLinesThanHandlesSelectsAllAndKeepsTheHandlesItHas)
{
    // Two handles per line: 17,000 lines need more handles than a count holds.
    // Zoomed out so that the band's corners lie in the window.
    setView(2.0f, 30.0);
    form().SnapOn = 0;
    for (int i = 0; i < 17000; ++i)
        AddLineElement({(i % 100) * 100, (i / 100) * 100}, {(i % 100) * 100 + 50, (i / 100) * 100}, 0, 0, 0);
    clickAt(-500, -500);
    move(20000, 20000);
    clickAt(20000, 20000);
    EXPECT_TRUE(selected(0));
    EXPECT_TRUE(selected(16999));
    // The first handles keep their lines; the count stops at the last index.
    EXPECT_EQ(form().HandleCount, INT16_MAX);
    ASSERT_EQ(form().HandleTags.size(), INT16_MAX);
    // The tag of a line's first handle: the record number padded to five digits, then the end, 0
    // or 1.
    const auto tag = [this](int i) { return QStringLiteral("Ln,%1,0").arg(entry(i).Record, 5, 10, QLatin1Char('0')); };
    EXPECT_EQ(form().HandleTags[0], tag(0));
    EXPECT_EQ(form().HandleTags[INT16_MAX - 1], tag(16383));
}

TEST_F(SheetSelect, ClickClickWithoutAMoveChangesNothing)
{
    form().SnapOn = 0;
    addLine({1000, 1000}, {2000, 1000});
    SetElementSelected(0, 1);
    // Ctrl keeps the selection; the band from the point to itself holds nothing.
    press(5000, 5000, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(form().SelMode, 1);
    press(5000, 5000, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(form().SelMode, 0);
    EXPECT_TRUE(selected(0));
}

TEST_F(SheetSelect, MoveLandsTheFrameOnTheGridUnlessShiftAndOneUndoRestores)
{
    addLine({1000, 1000}, {3000, 1000});
    clickAt(2000, 1000);
    ASSERT_TRUE(selected(0));
    // The pointer moves by (530, 340), which would put the frame's corner at (1530, 1340). The
    // grid takes it to (1500, 1300), and the far end shifts by the same 500, so the length stays
    // 2000.
    drag(2000, 1000, 2530, 1340);
    EXPECT_EQ(line(0).x1, 1500);
    EXPECT_EQ(line(0).y1, 1300);
    EXPECT_EQ(line(0).x2, 3500);
    undo();
    EXPECT_EQ(line(0).x1, 1000);
    EXPECT_EQ(line(0).y1, 1000);

    // Selected again explicitly, so the second drag does not depend on what the undo did to the
    // selection.
    SetElementSelected(0, 1);
    drag(2000, 1000, 2530, 1340, Qt::ShiftModifier);
    EXPECT_EQ(line(0).x1, 1530);
    EXPECT_EQ(line(0).y1, 1340);
}

TEST_F(SheetSelect, ClicksThatMoveNothingKeepTheLastUndoStep)
{
    addLine({0, 0}, {2000, 0});
    // The undo step holds the page with one line. Had either click below saved a step of its own,
    // the undo would return to a page with two lines and the count would be 2.
    CADModule::SaveUndo();
    addLine({0, 1000}, {2000, 1000});   // the last edit
    clickAt(1000, 0);                   // picks the first line
    clickAt(1000, 0);                   // on it again, not moved
    ASSERT_TRUE(selected(0));
    EXPECT_EQ(line(0), (CADModule::CadLineRec{0, 0, 2000, 0, 1, 0, 0}));
    undo();
    EXPECT_EQ(count(), 1) << "the undo takes back the last edit";
}

TEST_F(SheetSelect, AltOnTheClosingEdgeAppendsAVertex)
{
    vb::Array<PlanPoint> pts(0, 3);
    pts[0] = {0, 0};
    pts[1] = {2000, 0};
    pts[2] = {2000, 2000};
    pts[3] = {0, 2000};
    AddPolylineElement(pts, 4, 0, 0xFFFFFF, 1, 1);
    SetElementSelected(0, 1);
    // The closing edge runs from the last point (0, 2000) back to the first (0, 0), so its new
    // vertex belongs after the last point. Put at any other place it would change the outline.
    clickAt(0, 1000, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(polyPoints(0),
              (std::vector<PlanPoint>{{0, 0}, {2000, 0}, {2000, 2000}, {0, 2000}, {0, 1000}}));
    EXPECT_TRUE(selected(0));
    undo();
    EXPECT_EQ(polyPoints(0).size(), 4u);
}

TEST_F(SheetSelectPrintForm, AltNumbersTextsAndShiftStartsAgain)
{
    CADForm& f = form();
    ASSERT_EQ(f.FormStyle, 9);
    ASSERT_EQ(f.Caption().left(10), QStringLiteral("印刷フォームエディタ"));
    // Any start but 0 shows that Shift resets the counter: without the reset the first text would
    // become "7D".
    f.FieldCounter = 7;
    CadFont font;
    AddTextElement({0, 0}, {1000, 400}, "A", font, 0, 0, 0);
    AddTextElement({0, 2000}, {1000, 2400}, "B", font, 0, 0, 0);
    clickAt(500, 200, Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier);
    clickAt(500, 2200, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(gCadText[entry(0).Record].Text, "0D");
    EXPECT_EQ(gCadText[entry(1).Record].Text, "1D");
    EXPECT_EQ(f.FieldCounter, 2);
    // Each numbering click is an undo step of its own, so one undo gives back "B" and leaves the
    // first text numbered.
    undo();
    EXPECT_EQ(gCadText[entry(1).Record].Text, "B");
    EXPECT_EQ(gCadText[entry(0).Record].Text, "0D");
}

TEST_F(SheetSelect, AreaZoomByTwoClicksAndARightClickReturns)
{
    CADForm& f = form();
    click(main("kAreaZoom"));
    ASSERT_EQ(f.ToolState, 13);
    const float before = f.ZoomRate;
    clickAt(0, 0);
    move(3000, 2000);
    clickAt(3000, 2000);
    EXPECT_NE(f.ZoomRate, before);
    const platform::PictureBox& pic = *f.Picture1;
    // The window's proportions differ from the band's, so the view need not equal the rectangle;
    // it must contain it, from (0, 0) to (3000, 2000).
    EXPECT_LE(pic.ScaleLeft(), 0);
    EXPECT_LE(pic.ScaleTop(), 0);
    EXPECT_GE(pic.ScaleLeft() + pic.ScaleWidth(), 3000);
    EXPECT_GE(pic.ScaleTop() + pic.ScaleHeight(), 2000);
    EXPECT_FALSE(f.ZoomBandOn);

    clickAt(1000, 1000, Qt::RightButton);
    EXPECT_EQ(f.ToolState, 11);
    EXPECT_EQ(main("kAreaZoom").Value(), platform::tbrUnpressed);
}

TEST_F(SheetSelect, InPlaceBoxOpensOverTheTextBelowALine)
{
    CADForm& f = form();
    CadFont font;
    const int16_t text = AddTextElement({0, 0}, {1000, 400}, "{日付}", font, 0, 0, 0);
    // The line is added after the text and crosses its frame at the very point asked for, so the
    // search has to pass over a higher element that is not a text.
    addLine({0, 200}, {1000, 200});
    EXPECT_EQ(f.CadSelectString(500, 200), text);
    EXPECT_TRUE(f.Text1->isVisible());
    EXPECT_EQ(f.Text1->Text(), "{日付}");
    EXPECT_EQ(f.TextFrame[2], 1000);
    f.Text1->setVisible(false);
    EXPECT_EQ(f.CadSelectString(5000, 5000), -1);
}

TEST_F(SheetSelect, RightClickShowsTheEditMenu)
{
    QString shown;
    // Registered before the click that brings the menu up. It notes which menu appeared and closes
    // it, so the test can go on.
    whenPopup([&](QMenu& menu) {
        shown = &menu == form().mnu("mnuPopup").menu() ? "mnuPopup" : "other";
        menu.close();
    });
    clickAt(1000, 1000, Qt::RightButton);
    EXPECT_EQ(shown, "mnuPopup");
}

} // namespace
