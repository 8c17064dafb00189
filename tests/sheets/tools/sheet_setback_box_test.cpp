// Setback distances typed on their guide labels of the site sheet.
#include "sheet_tools_fixture.h"

using namespace CADModule;

namespace {

// Side k runs from corner k to corner (k + 1) % 5 in both outlines, and kDistance[k] belongs to
// that side. The three arrays must keep the same order.
const PlanPoint kSite[5] = {{1000, 1000}, {5000, 1000}, {6000, 3000}, {3000, 5000}, {500, 3500}};
const PlanPoint kBack[5] = {{1300, 1300}, {4800, 1300}, {5600, 3000}, {3000, 4600}, {900, 3300}};
const int16_t kDistance[5] = {300, 0, 500, 150, 1000};

// A copy of a side's end points and stored distance. Being a value, it still shows the old state
// after the figure has been rebuilt, and the defaulted comparison covers all five members.
struct SideLine {
    int32_t x1, y1, x2, y2;
    int16_t group;
    bool operator==(const SideLine&) const = default;
};

} // namespace

// Builds a marked figure of two nested groups, the site outline and the setback outline, and edits
// a distance through its guide label. A test calls showGuides() first, since clickGuide() needs
// the labels; side() and sides() then read back what the typing did to the lines.
class SheetSetbackBoxTest : public SheetToolsTest {
protected:
    SheetSetbackBoxTest() { styleToOpen = 2; }   // the site sheet
    void SetUp() override
    {
        SheetToolsTest::SetUp();
        if (HasFatalFailure())
            return;
        form().Picture1->setFocus();
        const int16_t figure = PushElementGroup();
        SetElementGroup(figure, 3);
        SetElementMark(figure, 1);
        const int16_t a = PushElementGroup();
        SetElementGroup(a, 1);
        for (int k = 0; k < 5; ++k)
            AddLineElement(kSite[k], kSite[(k + 1) % 5], 0, 0, 0);
        PopElementGroup();
        setback = PushElementGroup();
        SetElementGroup(setback, 2);
        // The distance is kept in the Group field of the setback line itself, which is where
        // side() reads it.
        for (int k = 0; k < 5; ++k)
            SetElementGroup(AddLineElement(kBack[k], kBack[(k + 1) % 5], 0, 0, 0), kDistance[k]);
        PopElementGroup();
        PopElementGroup();
    }
    void showGuides()
    {
        SelectAllElements(page);
        chooseItem("mnuKoutaiKyori");
        ASSERT_EQ(form().GuideCount, 5);
    }
    platform::OverlayLabel& guide(int k) { return form().Picture1->Label(QStringLiteral("GuideLabel"), k); }
    void clickGuide(int k)
    {
        const platform::OverlayLabel& g = guide(k);
        clickAt(g.Left + g.Width / 2, g.Top + g.Height / 2);
    }
    SideLine side(int k) const
    {
        // The five sides follow their group's own entry, so side k is at setback + 1 + k. This
        // holds only while the order of the entries is unchanged.
        const CadElemRef& e = entry(setback + 1 + k);
        const CadLineRec& l = gCadLine[e.Record];
        return {l.x1, l.y1, l.x2, l.y2, e.Group};
    }
    std::vector<SideLine> sides() const
    {
        std::vector<SideLine> out;
        for (int k = 0; k < 5; ++k)
            out.push_back(side(k));
        return out;
    }
    // Two overloads: a Qt key constant goes to this one as an int, a character literal to the one
    // below, which types it as text.
    void keyIn(int key) { QTest::keyClick(form().Text1->lineEdit(), Qt::Key(key)); }
    void keyIn(char c) { QTest::keyClicks(form().Text1->lineEdit(), QString(QLatin1Char(c))); }

    int16_t setback = -1;
};

TEST_F(SheetSetbackBoxTest, TypedDigitsRebuildTheSideAndOneUndoRestoresTheFigure)
{
    CADForm& f = form();
    showGuides();
    const std::vector<SideLine> before = sides();
    clickGuide(2);
    ASSERT_TRUE(f.Text1->isVisible());
    EXPECT_EQ(f.Text1->Text(), "500");
    EXPECT_EQ(f.Text1->SelLength(), 3) << "the value is selected, so typing replaces it";
    EXPECT_FALSE(guide(2).Visible);
    EXPECT_EQ(f.EditGuideIndex, 2);
    // The hidden label still holds its position, so it can tell where the box must stand. One
    // pixel is allowed for rounding to whole widget coordinates.
    const QPointF corner = f.Picture1->toPixel(guide(2).Left, guide(2).Top);
    EXPECT_NEAR(f.Text1->x(), corner.x(), 1.0);
    EXPECT_NEAR(f.Text1->y(), corner.y(), 1.0);
    EXPECT_EQ(sides(), before) << "opening the box changes nothing";

    std::vector<SideLine> seen;
    for (char c : {'1', '2', '0'}) {
        keyIn(c);
        // Read after each key, because the side is rebuilt at every digit and not only at the end:
        // 1, then 12, then 120.
        seen.push_back(side(2));
    }
    EXPECT_EQ(seen[0].group, 1);
    EXPECT_EQ(seen[1].group, 12);
    EXPECT_EQ(seen[2].group, 120);
    EXPECT_NE(seen[0], before[2]);
    EXPECT_NE(seen[1], seen[0]);
    EXPECT_NE(seen[2], seen[1]);
    EXPECT_EQ(guide(2).Caption, " 120 ");
    EXPECT_EQ(side(0).group, before[0].group) << "the other sides keep their distance";
    EXPECT_EQ(side(4).group, before[4].group);
    EXPECT_EQ(beeps(), 0);

    // Above 5000: a beep at the fourth digit, 500 comes back.
    f.Text1->lineEdit()->selectAll();
    // 5, 50 and 500 are accepted in turn; 5001 is over the limit, so the box falls back to 500,
    // the last accepted value and not the 120 from before.
    for (char c : {'5', '0', '0', '1'})
        keyIn(c);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(f.Text1->Text(), "500");
    EXPECT_EQ(side(2).group, 500);

    // Cleared: 0 is applied.
    f.Text1->lineEdit()->selectAll();
    keyIn(Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->Text(), "");
    EXPECT_EQ(side(2).group, 0);
    EXPECT_EQ(guide(2).Caption, " 0 ");

    // Letters beep and change nothing; backspace works; Enter does nothing.
    keyIn('7');
    keyIn('a');
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(f.Text1->Text(), "7");
    keyIn('5');
    keyIn(Qt::Key_Backspace);
    EXPECT_EQ(f.Text1->Text(), "7");
    EXPECT_EQ(side(2).group, 7);
    keyIn(Qt::Key_Return);
    EXPECT_EQ(beeps(), 2);
    EXPECT_TRUE(f.Text1->isVisible());
    EXPECT_EQ(f.Text1->Text(), "7");

    // Another label: the first shows again with its value.
    clickGuide(3);
    EXPECT_TRUE(guide(2).Visible);
    EXPECT_EQ(guide(2).Caption, " 7 ");
    EXPECT_FALSE(guide(3).Visible);
    EXPECT_EQ(f.Text1->Text(), "150");
    EXPECT_EQ(f.Text1->Tag, "3");

    // A click on the page closes the box.
    clickAt(7000, 500);
    EXPECT_FALSE(f.Text1->isVisible());
    EXPECT_EQ(f.EditGuideIndex, -1);
    EXPECT_TRUE(guide(3).Visible);

    // One undo: the figure as it was before the box opened.
    click(main("kUndo"));
    // The current part is asked for again after the undo, before the sides are read from the page.
    page = GetCurrentPart();
    EXPECT_EQ(sides(), before);
}

TEST_F(SheetSetbackBoxTest, APastedNegativeDistanceIsRefusedLikeOneAboveTheLimit)
{
    CADForm& f = form();
    showGuides();
    clickGuide(2);
    ASSERT_TRUE(f.Text1->isVisible());
    f.Text1->lineEdit()->setText(QStringLiteral("-5"));   // as a paste: past the key filter
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(f.Text1->Text(), "500");
    EXPECT_EQ(side(2).group, 500);
    // This number exceeds the 32-bit range as well as the limit of 5000, so the refusal must also
    // hold for text that does not convert to an integer of that size.
    f.Text1->lineEdit()->setText(QStringLiteral("99999999999"));
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(side(2).group, 500);
}

TEST_F(SheetSetbackBoxTest, InTheLineToolAGuideClickDoesNothing)
{
    CADForm& f = form();
    useTool("kLine");
    showGuides();
    const int16_t n = count();
    // Two clicks, since in the line tool they could give a start and an end point. The count was
    // taken after the guides came up, so only the clicks could change it.
    clickGuide(2);
    clickGuide(2);
    EXPECT_FALSE(f.Text1->isVisible());
    EXPECT_TRUE(guide(2).Visible);
    EXPECT_EQ(count(), n) << "no line was started on the label";
}
