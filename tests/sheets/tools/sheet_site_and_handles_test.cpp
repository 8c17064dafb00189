// The site tool's triangles from typed side lengths, the pick handles and
// setback guides of a selection, the style carried to selected texts and
// the form objects, on the real sheet window.
#include "sheet_tools_fixture.h"

#include "plan/geometry/plan_geometry.h"
#include "sheets/tools/line_sample.h"
#include "platform/ui/menu.h"

using namespace CADModule;

namespace {

// Fixture that takes the site tool through its states: 16 waits for the base, 17 for its
// direction, 18 for the side the apex lies on, 19 for the two other lengths. After startTriangle()
// has reached 19, sides() types those lengths, and a triangle that can be built leaves state 20.
class SiteTool : public SheetToolsTest {
protected:
    SiteTool() { styleToOpen = 2; }   // the site sheet, where 敷地入力 is on
    void SetUp() override
    {
        SheetToolsTest::SetUp();
        // At 1/100, 3000 mm are 30 mm on paper, and 30 / 25.4 x 1440 gives the 1700.8 units.
        form().CurScale = 0.01f;   // a 1/100 site sheet: 3000 mm are 1700.8 sheet units
        form().Picture1->setFocus();
    }
    // Base start, base typed, base to the right, apex side below (or above).
    void startTriangle(const char* base, bool below = true)
    {
        useTool("kShikichi");
        ASSERT_EQ(form().ToolState, 16);
        clickAt(1500, 1500);
        ASSERT_TRUE(form().Text2[0]->isVisible());
        type(form().Text2[0], QString::fromLatin1(base));
        enter(form().Text2[0]);
        ASSERT_EQ(form().ToolState, 17);
        move(3000, 1500);
        // This click gives only the direction. It lies 1500 units from the start, while the base
        // gets the typed length, 1700.8 units for 3000.
        clickAt(3000, 1500);
        ASSERT_EQ(form().ToolState, 18);
        // Sheet y grows downwards, so 2505 is below the base at 1500 and 495 above it. Only the
        // side counts; the typed lengths place the apex.
        clickAt(2000, below ? 2505 : 495);
        ASSERT_EQ(form().ToolState, 19);
    }
    // The first box takes the side that meets the base at its start, the second the side that
    // meets it at its end. Enter in the second box tries to build the triangle.
    void sides(const char* a, const char* b)
    {
        type(form().Text2[0], QString::fromLatin1(a));
        enter(form().Text2[0]);
        type(form().Text2[1], QString::fromLatin1(b));
        enter(form().Text2[1]);
    }
    // Goes through Record because an entry's index and its line's index can differ: two entries
    // may share one line.
    const CadLineRec& line(int i) const { return gCadLine[entry(i).Record]; }
    // Takes the start point of each line as a corner, which is right only while the three lines
    // run head to tail. The sign tells which way round they go.
    static double shoelace(const CadLineRec& a, const CadLineRec& b, const CadLineRec& c)
    {
        vb::Array<PlanPoint> p(0, 2);
        p[0] = {a.x1, a.y1};
        p[1] = {b.x1, b.y1};
        p[2] = {c.x1, c.y1};
        return CommonETCModule::PolygonArea2(p, 3);
    }
    static double length(const CadLineRec& l) { return std::hypot(double(l.x2) - l.x1, double(l.y2) - l.y1); }
};

} // namespace

TEST_F(SiteTool, A3000And4000And5000TriangleIsAMarkedGroupWithItsHeightAndLongestSide)
{
    startTriangle("3000");
    sides("4000", "5000");
    EXPECT_EQ(form().ToolState, 20);
    EXPECT_FALSE(form().Text2[0]->isVisible());
    // The group's own entry, three sides, the height, and the longest side entered a second time.
    ASSERT_EQ(count(), 6);
    EXPECT_EQ(entry(0).Type, kCadEntryGroup);
    EXPECT_EQ(entry(0).Group, 9);
    EXPECT_TRUE(entry(0).Flags & kCadLockMark);
    EXPECT_EQ(entry(0).Record, 5) << "five members";
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(entry(i).Type, kCadEntryLine) << i;
    // The lengths are the typed ones times 1700.8 / 3000. The end points are whole units, so a
    // length can be off by about one unit.
    EXPECT_NEAR(length(line(1)), 1700.8, 1.5) << "the base";
    EXPECT_NEAR(length(line(2)), 2834.6, 1.5) << "the 5000 side";
    EXPECT_NEAR(length(line(3)), 2267.7, 1.5) << "the 4000 side";
    EXPECT_GT(shoelace(line(1), line(2), line(3)), 0);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(entry(i).Group, 2) << "every side of one triangle is on the outline";
    // The height runs from the corner of the 3000 and 4000 sides to the 5000 side.
    const CadLineRec& h = line(4);
    EXPECT_EQ(entry(4).Group, 3);
    EXPECT_EQ(h.Style, 2);
    // The height must start at the corner opposite the longest side. In a 3-4-5 triangle this is
    // the right angle, where the base begins.
    EXPECT_EQ(PlanPoint({h.x1, h.y1}), PlanPoint({line(1).x1, line(1).y1}));
    const CadLineRec& c = line(2);
    // The cross product divided by the side's length is the foot's distance from the line. It is
    // under one unit, and not exactly 0, because the foot is stored in whole units.
    const double cross = (double(c.x2) - c.x1) * (double(h.y2) - c.y1) - (double(c.y2) - c.y1) * (double(h.x2) - c.x1);
    EXPECT_LT(std::fabs(cross) / length(c), 1.0) << "the foot lies on the 5000 side";
    EXPECT_EQ(entry(5).Group, 8);
    EXPECT_TRUE(entry(5).Flags & kCadFixed);
    EXPECT_EQ(entry(5).Record, entry(2).Record) << "shares the 5000 side's record";
}

TEST_F(SiteTool, TheMirrorTriangleIsStoredWithAPositiveShoelaceSum)
{
    startTriangle("3000", false);
    sides("4000", "5000");
    ASSERT_EQ(count(), 6);
    // With the apex on the other side, the same order of corners would make the sum negative, so
    // the corners have to be stored the other way round.
    EXPECT_GT(shoelace(line(1), line(2), line(3)), 0);
    EXPECT_LT(line(3).y1, line(1).y1) << "the apex lies above the base";
}

TEST_F(SiteTool, SidesThatCannotReachMoveTheFocusAndSidesThatMakeNoTriangleBeep)
{
    startTriangle("3000");
    // 1000 + 1000 is less than the base of 3000, so the sides cannot meet. The focus goes back to
    // the first box without a beep, and the state stays 19.
    sides("1000", "1000");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(beeps(), 0);
    EXPECT_TRUE(form().Text2[0]->lineEdit()->hasFocus()) << "the sum does not exceed the base";
    EXPECT_EQ(form().ToolState, 19);

    QTest::keyClick(form().Text2[0]->lineEdit(), Qt::Key_Escape);
    EXPECT_EQ(form().ToolState, 18) << "Esc steps back to the apex side";
    EXPECT_FALSE(form().Text2[0]->isVisible());

    useTool("kShikichi");
    startTriangle("1000");
    // Here the two sides together, 4000, do exceed the base of 1000, so the first check passes.
    // But 3000 is longer than 1000 + 1000, so there is still no triangle, and this case beeps.
    sides("3000", "1000");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(beeps(), 1);
    EXPECT_TRUE(form().Text2[1]->isVisible()) << "the boxes stay open";

    useTool("kShikichi");
    clickAt(1500, 1500);
    // A negative base is refused where it is typed: a beep, and the tool still waits in state 16.
    // The beep count runs on through the test, hence 2.
    type(form().Text2[0], QStringLiteral("-5"));
    enter(form().Text2[0]);
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(form().ToolState, 16);
    QTest::keyClick(form().Text2[0]->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(form().Text2[0]->isVisible());
    EXPECT_EQ(form().ToolState, 16);
}

TEST_F(SiteTool, AnEquilateralTriangleTakesItsLastSideAsTheLongest)
{
    startTriangle("3000");
    sides("3000", "3000");
    ASSERT_EQ(count(), 6);
    // With three equal lengths the choice is a tie. The side from the second box is taken, and the
    // height therefore starts at the corner opposite it.
    EXPECT_EQ(entry(5).Record, entry(2).Record) << "P1 -> P2";
    EXPECT_EQ(PlanPoint({line(4).x1, line(4).y1}), PlanPoint({line(1).x1, line(1).y1})) << "the height from P0";
}

TEST_F(SiteTool, ASecondTriangleOnABoundarySideLeavesThatSideInnerAndOneUndoTakesItAway)
{
    startTriangle("3000");
    sides("4000", "5000");
    ASSERT_EQ(form().ToolState, 20);
    // A copy, not a reference, since the second triangle adds lines to the array that line() reads
    // from.
    const CadLineRec base = line(1);
    // The middle of the base is clicked. An outline side serves as the next base, so the tool goes
    // straight to the two lengths, in state 22.
    clickAt((base.x1 + base.x2) / 2.0, base.y1);
    ASSERT_EQ(form().ToolState, 22);
    // Two neighbouring triangles with the same direction of travel run along their common side in
    // opposite directions, so the new base starts where the old one ended.
    EXPECT_EQ(form().SitePoints[0], PlanPoint({base.x2, base.y2})) << "the edge reversed";
    EXPECT_TRUE(form().Text2[1]->isVisible());
    sides("4000", "5000");
    // The second triangle takes entries 6 to 11 in the same layout: 6 is its group, 7 its base on
    // the shared side, 8 and 9 its other sides, 11 its longest side again.
    ASSERT_EQ(count(), 12);
    EXPECT_EQ(entry(6).Group, 9);
    // The common side drops from 2 to 1 in both triangles, since it now lies inside the site. The
    // four others remain outline.
    EXPECT_EQ(entry(1).Group, 1);
    EXPECT_EQ(entry(7).Group, 1) << "the shared side of each triangle";
    for (int i : {2, 3, 8, 9})
        EXPECT_EQ(entry(i).Group, 2) << i;
    EXPECT_EQ(entry(11).Record, entry(8).Record);

    click(main("kUndo"));
    EXPECT_EQ(GetPartElementCount(GetCurrentPart()), 6) << "just the last triangle";
}

// ---- pick handles ------------------------------------------------------------------

TEST_F(SheetToolsTest, ASelectedLineGetsTwoTaggedHandlesAndSetsTheLineSample)
{
    CADForm& f = form();
    f.Picture1->setFocus();
    // The ends are off the round grid values and width, colour and style are not the defaults, so
    // the line sample can match only by taking them from this line.
    const int16_t e = AddLineElement({1005, 1005}, {3000, 2010}, 3, 0x0000FF, 1);
    const int32_t r = gCadPart[page].Elems[e].Record;
    key(Qt::Key_A);
    ASSERT_EQ(f.HandleCount, 2);
    // A line's tag names its record in gCadLine, padded to five digits, followed by the end the
    // handle sits on.
    const QString idx = QStringLiteral("%1").arg(r, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(f.HandleTags.mid(0, 2), QStringList({QStringLiteral("Ln,") + idx + QStringLiteral(",0"),
                                                   QStringLiteral("Ln,") + idx + QStringLiteral(",1")}));
    EXPECT_EQ(f.HandlePointers[0], 15);
    EXPECT_EQ(f.Line2->BorderColor(), 0x0000FFu);
    EXPECT_EQ(f.Line2->BorderWidth(), 3);
    EXPECT_EQ(f.Line2->BorderStyle(), 2);
    const platform::OverlayLabel& h = f.Picture1->Label(QStringLiteral("Handle"), 1);
    EXPECT_TRUE(h.Visible);
    // Left and Top are the label's corner, so the middle is what must coincide with the line's
    // end.
    EXPECT_DOUBLE_EQ(h.Left + h.Width / 2, 3000);
    EXPECT_DOUBLE_EQ(h.Top + h.Height / 2, 2010);

    // After a zoom the handles keep their 10 x 10 pixels.
    key(Qt::Key_PageUp);
    // Sheet units per pixel after the zoom. As this changes, the handle's size in sheet units must
    // change with it to stay 10 pixels, while its centre stays on the line's end.
    const double perPixel = f.Picture1->ScaleWidth() / f.Picture1->width();
    EXPECT_NE(perPixel, 15.0);
    const platform::OverlayLabel& z = f.Picture1->Label(QStringLiteral("Handle"), 1);
    EXPECT_NEAR(z.Width / perPixel, 10, 1e-6);
    EXPECT_NEAR(z.Height / (f.Picture1->ScaleHeight() / f.Picture1->height()), 10, 1e-6);
    EXPECT_DOUBLE_EQ(z.Left + z.Width / 2, 3000);
}

TEST_F(SheetToolsTest, PolylinesGroupsAndTextsGetTheirHandlesAndButtons)
{
    CADForm& f = form();
    f.Picture1->setFocus();
    vb::Array<PlanPoint> pts(0, 7);
    // A zigzag, so no point lies on the straight line between its neighbours.
    for (int k = 0; k < 7; ++k)
        pts[k] = {1000 + 300 * k, 1000 + 200 * (k % 2)};
    const int16_t poly = AddPolylineElement(pts, 7, 0, 0, 0, 0);
    const int32_t pr = gCadPart[page].Elems[poly].Record;
    key(Qt::Key_A);
    ASSERT_EQ(f.HandleCount, 7);
    // One handle per point, and unlike a line's tag the record number is written without leading
    // zeros.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(f.HandleTags[k], QStringLiteral("Pl,%1,%2").arg(pr).arg(k));
    EXPECT_EQ(f.MakePickHandle(), 7) << "a polyline counts its points";

    gCadPartClear();
    const int16_t g = PushElementGroup();
    AddLineElement({1000, 1000}, {2000, 1500}, 0, 0, 0);
    AddLineElement({2000, 1500}, {3000, 1000}, 0, 0, 0);
    PopElementGroup();
    key(Qt::Key_A);
    ASSERT_EQ(f.HandleCount, 4);
    // A group's tag carries the index of its entry on the page, not a record number.
    const QString gi = QStringLiteral("%1").arg(g, 5, 10, QLatin1Char('0'));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(f.HandleTags[k], QStringLiteral("Gr,%1,%2").arg(gi).arg(k));
    // The four handles belong to the group's frame and not to its lines: the lines span 1000 to
    // 3000 by 1000 to 1500, and handle 2 is the lower right corner.
    EXPECT_DOUBLE_EQ(f.HandlePts[2].x, 3000);
    EXPECT_EQ(f.HandlePts[2].y, 1500);
    // Once marked, the group gets a tag with two blanks for the type and the pointer 0 on its
    // first handle.
    SetElementMark(g, 1);   // a group the system made
    key(Qt::Key_A);
    EXPECT_EQ(f.HandleTags[0], QStringLiteral("  ,%1,0").arg(gi));
    EXPECT_EQ(f.HandlePointers[0], 0);

    gCadPartClear();
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    AddTextElement({1000, 1000}, {2000, 1300}, QStringLiteral("右上"), font, 0, 9, 0.0f);
    key(Qt::Key_A);
    // 9 is 8 + 1, and the 1 stands for right alignment, so the button for it must show as pressed.
    EXPECT_EQ(f.CurTextAlign, 9);
    EXPECT_EQ(main("kMigi").Value(), platform::tbrPressed);
    EXPECT_EQ(f.HandleTags[0].left(3), QStringLiteral("Tx,"));
}

TEST_F(SheetToolsTest, KeyLHidesTheHandlesThroughSelectionChangesUntilPressedAgain)
{
    CADForm& f = form();
    f.Picture1->setFocus();
    AddLineElement({1005, 1005}, {3000, 2010}, 0, 0, 0);
    key(Qt::Key_A);
    ASSERT_EQ(f.HandleCount, 2);
    key(Qt::Key_L);
    EXPECT_EQ(f.HandleCount, 0);
    EXPECT_FALSE(f.Picture1->hasOverlay(QStringLiteral("Handle"), 1));
    // Selecting again would normally build the handles anew. That the count stays 0 shows the key
    // sets a lasting state and does not just remove what is there.
    key(Qt::Key_A);
    EXPECT_EQ(f.HandleCount, 0);
    key(Qt::Key_L);
    EXPECT_EQ(f.HandleCount, 2);
}

// ---- setback guides -------------------------------------------------------------------

TEST_F(SheetToolsTest, SetbackDistanceSettingShowsOneGuideHalfwayForEachOfFiveSides)
{
    CADForm& f = form();
    f.Picture1->setFocus();
    const PlanPoint site[5] = {{1000, 1000}, {5000, 1000}, {6000, 3000}, {3000, 5000}, {500, 3500}};
    const PlanPoint back[5] = {{1300, 1300}, {4800, 1300}, {5600, 3000}, {3000, 4600}, {900, 3300}};
    // Side k has distance[k], which includes a 0: a side without a setback must still get its
    // label.
    const int16_t distance[5] = {500, 0, 150, 300, 1000};
    const int16_t figure = PushElementGroup();
    SetElementGroup(figure, 3);
    SetElementMark(figure, 1);
    const int16_t a = PushElementGroup();
    SetElementGroup(a, 1);
    for (int k = 0; k < 5; ++k)
        AddLineElement(site[k], site[(k + 1) % 5], 0, 0, 0);
    PopElementGroup();
    const int16_t b = PushElementGroup();
    SetElementGroup(b, 2);
    for (int k = 0; k < 5; ++k)
        SetElementGroup(AddLineElement(back[k], back[(k + 1) % 5], 0, 0, 0), distance[k]);
    PopElementGroup();
    PopElementGroup();
    key(Qt::Key_A);
    // The menu item is a toggle: chosen once it is checked and shows the guides, chosen again
    // below it takes them away.
    chooseItem("mnuKoutaiKyori");
    ASSERT_EQ(f.GuideCount, 5);
    EXPECT_TRUE(f.mnu(QStringLiteral("mnuKoutaiKyori")).Checked());
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const platform::OverlayLabel& g = f.Picture1->Label(QStringLiteral("GuideLabel"), k);
        EXPECT_TRUE(g.Visible);
        EXPECT_EQ(g.Caption, QStringLiteral(" %1 ").arg(distance[k]));
        // The expected label is centred between the middle of the setback side and its foot on the
        // site side. For side 0 the middle is (3050, 1300), the foot (3050, 1000), and so the
        // centre is (3050, 1150). The 0.6 allows for rounding to whole units.
        PlanPoint mid{int32_t(std::nearbyint((back[k].x + back[(k + 1) % 5].x) / 2.0)),
                      int32_t(std::nearbyint((back[k].y + back[(k + 1) % 5].y) / 2.0))};
        PlanPoint foot = mid;
        ProjectPointOnLine(foot, site[k], site[(k + 1) % 5]);
        EXPECT_NEAR(g.Left + g.Width / 2, (foot.x + mid.x) / 2.0, 0.6);
        EXPECT_NEAR(g.Top + g.Height / 2, (foot.y + mid.y) / 2.0, 0.6);
    }
    chooseItem("mnuKoutaiKyori");
    EXPECT_EQ(f.GuideCount, 0);
    EXPECT_FALSE(f.Picture1->hasOverlay(QStringLiteral("GuideLabel"), 1));
}

// ---- the style of selected texts ---------------------------------------------------------

TEST_F(SheetToolsTest, AlignmentKeepsTheVerticalPositionAndANewFontWidensANarrowFrame)
{
    CADForm& f = form();
    f.Picture1->setFocus();
    CadFont font;
    font.Name = QStringLiteral("ＭＳ ゴシック");
    font.Size = 10;
    // A frame of only 10 by 10 units, too small for its letters at any readable size, beside one
    // of 8000 by 2000 that has room to spare.
    const int16_t narrow = AddTextElement({1000, 1000}, {1010, 1010}, QStringLiteral("WWWWWWWW"), font, 0, 16, 0.0f);
    const int16_t wide = AddTextElement({1000, 3000}, {9000, 5000}, QStringLiteral("W"), font, 0, 16, 0.0f);
    // Measured as shown: the removed code leaves one letter.
    const int16_t coded = AddTextElement({1000, 5500}, {2000, 6500},
                                         QStringLiteral("??hWWWWWWWWWWWWWWWWWWWWWWWW;W"), font, 0, 0, 0.0f);
    key(Qt::Key_A);
    click(main("kMigi"));
    // Alignment holds the vertical and the horizontal part as separate bits, so a button for one
    // must not overwrite the other: 16 + 1 = 17.
    EXPECT_EQ(gCadText[entry(narrow).Record].Align, 17) << "bottom (16) kept, right (1) set";

    platform::FontDialogResult answer;
    answer.accepted = true;
    answer.fontName = QStringLiteral("ＭＳ ゴシック");
    answer.fontSize = 20;
    // The answer must be queued before the click, because the font dialog is answered during it.
    ui->pushFontAnswer(answer);
    click(main("kMojisyu"));
    const CadTextRec& n = gCadText[entry(narrow).Record];
    EXPECT_EQ(n.Size, 20.0f);
    EXPECT_GT(n.x2, 1010) << "the frame grows to the right";
    EXPECT_GT(n.y2, 1010);
    const CadTextRec& w = gCadText[entry(wide).Record];
    EXPECT_EQ(w.x2, 9000) << "a wide frame keeps its width";
    EXPECT_EQ(w.y2, 5000);
    // Measured with the raw text, the long run of letters would need more than the 1000 units of
    // this frame and push x2 beyond 2000.
    EXPECT_EQ(gCadText[entry(coded).Record].x2, 2000) << "field codes count with their values";
}

// ---- form objects ------------------------------------------------------------------------

TEST_F(SheetToolsTest, TheFocusFrameFindsAFormObjectUnderALineAndFieldClicksAreNoneInTheFormEditor)
{
    CADForm& f = form();
    // The object covers 1005 to 3005 by 1005 to 2005. The line and the filled box are added later
    // and so lie above it, and both contain the point (2010, 1500) used below.
    const int16_t obj = AddFormObjectElement({1005, 1005}, 2000, 1000, QStringLiteral("ObjCheck"));
    AddLineElement({500, 1500}, {4000, 1500}, 0, 0, 0);
    vb::Array<PlanPoint> box(0, 3);
    box[0] = {1800, 1300};
    box[1] = {2200, 1300};
    box[2] = {2200, 1700};
    box[3] = {1800, 1700};
    AddPolylineElement(box, 4, 0, 0xFFFFFF, 0, 3);   // a filled figure over it too
    f.ToolState = 27;   // the form-object style's state
    // -1 means no object has the focus frame, so the index found below must come from the
    // pointer's move.
    f.FocusObj = -1;
    f.NoSnap = true;    // the pointer exactly on the line
    move(2010, 1500);
    EXPECT_EQ(f.FocusObj, obj) << "the search passes over the line";
    const platform::OverlayShape& frame = f.Picture1->Shape(QStringLiteral("Shape2"));
    EXPECT_TRUE(frame.Visible);
    EXPECT_EQ(frame.BorderStyle, 3);
    EXPECT_EQ(frame.Left, 1005);
    EXPECT_EQ(frame.Width, 2000);
    // A point outside the object: the frame, still the same shape, has to be hidden and the index
    // reset.
    move(6000, 4500);
    EXPECT_EQ(f.FocusObj, -1);
    EXPECT_FALSE(frame.Visible);

    // Two object names share the one text control, and a name that is not recognised gives null
    // instead of a default control.
    EXPECT_EQ(f.MakeCadObject(QStringLiteral("ObjScript")), f.ObjText);
    EXPECT_EQ(f.MakeCadObject(QStringLiteral("ObjCommand")), f.ObjText);
    EXPECT_EQ(f.MakeCadObject(QStringLiteral("objtext")), nullptr);

    CadFont font;
    AddTextElement({1005, 3000}, {3000, 3600}, QStringLiteral("??s1"), font, 0, 0, 0.0f);
    AddTextElement({4005, 3000}, {6000, 3600}, QStringLiteral("?s1"), font, 0, 0, 0.0f);
    f.ToolState = 11;
    EXPECT_TRUE(f.CheckExClick(2000, 3300));
    EXPECT_FALSE(f.CheckExClick(5000, 3300));
    // The point and the text are the ones that answered true above, so only the form editor's
    // style can make the difference.
    f.FormStyle = 9;
    EXPECT_FALSE(f.CheckExClick(2000, 3300));
    f.FormStyle = 0;
}
