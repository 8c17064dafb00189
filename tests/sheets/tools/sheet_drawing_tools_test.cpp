// Drawing on a sheet page with the drawing-tool bar of the real sheet
// window: snapping, lines and segment chains, boxes, polygons, texts and the
// size labels that follow the pointer.
#include "sheet_tools_fixture.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

// A grid of 12.7 mm: points on multiples of 720 sheet units stay put.
void inchGrid(SheetToolsTest& t, CADForm& f)
{
    (void)t;
    // The box takes millimetres, while GridPitch is kept in sheet units of 1/1440 inch: 12.7 *
    // 1440 / 25.4 = 720.
    f.Text4->setText(QStringLiteral("12.7"));
    ASSERT_FLOAT_EQ(f.GridPitch, 720.0f);
}

} // namespace

TEST_F(SheetToolsTest, PressesAreRoundedToTheOneMillimetreGridNegativeOnesTowardZero)
{
    setView(1.0f / 3, 5.0);
    useTool("kLine");
    ASSERT_EQ(form().ToolState, 23);
    // The pitch of 1 mm is 56.69 units. 100 is 1.76 steps and goes to 2, 85 is 1.499 and goes to
    // 1. Below zero, -40 is -0.71 steps and goes to 0, and -100 is -1.76 and goes to -1, where
    // rounding to the nearest would give -1 and -2.
    clickAt(100, 85);
    clickAt(-40, -100);
    ASSERT_EQ(count(), 1);
    ASSERT_EQ(entry(0).Type, kCadEntryPolyline);
    EXPECT_EQ(polyPoints(0), (std::vector<PlanPoint>{{113, 57}, {0, -57}})) << "113.39, 56.69 and 0, -56.69";
}

TEST_F(SheetToolsTest, CtrlTakesTheNearestLineEndBelowACityBlockDistanceOf1000AndTheLaterOfEqualOnes)
{
    struct Case {
        const char* name;
        std::vector<std::pair<PlanPoint, PlanPoint>> lines;
        PlanPoint expected;
    };
    // The distance is |dx| + |dy| from the press at (1005, 1005): 600 + 399 = 999 is within reach,
    // 600 + 400 = 1000 no longer is, and the last case has two ends at 500 each. With no end in
    // reach Ctrl leaves the press unrounded at 1005; the 1 mm grid would move it to 18 * 56.69 =
    // 1020.
    const Case cases[] = {
        {"999 away is taken", {{{0, 0}, {1605, 1404}}}, {1605, 1404}},
        {"1000 away is not", {{{0, 0}, {1605, 1405}}}, {1005, 1005}},
        {"the later of two equal ones", {{{0, 0}, {1505, 1005}}, {{5000, 5000}, {1005, 1505}}}, {1005, 1505}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCadPartClear();
        for (const auto& [a, b] : c.lines)
            AddLineElement(a, b, 0, 0, 0);
        const int16_t before = count();
        // Choosing the tool again ends the chain of the previous case. With that chain still open,
        // the first click would add a segment of its own and the count would rise by two.
        useTool("kLine");
        clickAt(1005, 1005, Qt::LeftButton, Qt::ControlModifier);
        clickAt(3000, 3000);
        ASSERT_EQ(count(), before + 1);
        EXPECT_EQ(polyPoints(before).front(), c.expected);
    }
}

TEST_F(SheetToolsTest, TheGridBoxShowsBadTextsRedRestoresThemOnLeavingAndTakesAGoodOneAtOnce)
{
    CADForm& f = form();
    QLineEdit* box = f.Text4->lineEdit();
    const float pitch = f.GridPitch;
    for (const char* bad : {"0", "-5", "ab"}) {
        SCOPED_TRACE(bad);
        box->setFocus();
        QCoreApplication::processEvents();
        type(f.Text4, QString::fromLatin1(bad));
        EXPECT_EQ(f.Text4->ForeColor(), QColor(Qt::red));
        EXPECT_FLOAT_EQ(f.GridPitch, pitch);
        f.Picture1->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.Text4->Text(), QStringLiteral("1"));
        EXPECT_EQ(f.Text4->ForeColor(), QColor(Qt::black));
    }
    box->setFocus();
    // Typing alone sets the pitch: 2.5 * 1440 / 25.4 = 141.73 units. The Return key sent
    // afterwards must leave the text as it is.
    type(f.Text4, QStringLiteral("2.5"));
    EXPECT_FLOAT_EQ(f.GridPitch, float(2.5 * 1440 / 25.4)) << "without Enter";
    EXPECT_EQ(f.Text4->ForeColor(), QColor(Qt::black));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(f.Text4->Text(), QStringLiteral("2.5")) << "Enter is swallowed";
}

TEST_F(SheetToolsTest, ABoxDrawnFromBottomRightIsAClockwiseClosedPolylineFromTopLeftWithOneSnapshot)
{
    CADForm& f = form();
    inchGrid(*this, f);
    f.CurLineColor = 0x0000FF;
    f.CurLineWidth = 2;
    f.CurFillOn = -1;
    f.CurFillColor = 0x00FF00;
    ResetUndoPart();
    useTool("kBox");
    // The first corner is the lower right one and the second the upper left, so the stored points
    // show that the corners are put in order before the polyline is built.
    clickAt(4320, 2880);
    EXPECT_EQ(f.ToolState, 15);
    clickAt(1440, 1440);
    EXPECT_EQ(f.ToolState, 14);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(polyPoints(0), (std::vector<PlanPoint>{{1440, 1440}, {4320, 1440}, {4320, 2880}, {1440, 2880}}));
    const CadPolyRec& r = gCadPoly[entry(0).Record];
    EXPECT_EQ(r.Flags, 3);
    EXPECT_EQ(r.LineColor, 0x0000FF);
    EXPECT_EQ(r.FillColor, 0x00FF00);
    EXPECT_EQ(r.Width, 2);
    EXPECT_TRUE(HasUndoPart());
    click(main("kUndo"));
    EXPECT_EQ(GetPartElementCount(GetCurrentPart()), 0) << "the snapshot was taken before the box";
}

TEST_F(SheetToolsTest, ABoxOfNoSizeOrARightClickAddsNothingAndTakesNoSnapshot)
{
    inchGrid(*this, form());
    ResetUndoPart();
    useTool("kGrid");
    // Two presses on one point open a box and close it with no size. The next pair would give a
    // box with a size, but the right button drops it. HasUndoPart() is read once at the end and so
    // covers both ways.
    clickAt(1440, 1440);
    EXPECT_EQ(form().ToolState, 26);
    clickAt(1440, 1440);
    EXPECT_EQ(form().ToolState, 25);
    clickAt(1440, 1440);
    clickAt(4320, 4320, Qt::RightButton);
    EXPECT_EQ(form().ToolState, 25);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(HasUndoPart());
}

TEST_F(SheetToolsTest, ASegmentChainGoesOnFromEachEndSkipsARepeatedPointAndCopiesTheEndMarks)
{
    CADForm& f = form();
    inchGrid(*this, f);
    f.StartEdge = {-2, 120, 0, 0, 0};
    f.EndEdge = {-1, 80, 0, 0, 0};
    f.CurLineStyle = 2;
    useTool("kLine");
    clickAt(1440, 1440);
    clickAt(4320, 1440);
    clickAt(4320, 4320);
    ResetUndoPart();
    clickAt(4320, 4320);
    EXPECT_FALSE(HasUndoPart()) << "a click on the same point adds nothing";
    ASSERT_EQ(count(), 2);
    EXPECT_EQ(polyPoints(0), (std::vector<PlanPoint>{{1440, 1440}, {4320, 1440}}));
    EXPECT_EQ(polyPoints(1), (std::vector<PlanPoint>{{4320, 1440}, {4320, 4320}}));
    for (int i = 0; i < 2; ++i) {
        // gCadPolyPts is read with the same record number as gCadPoly. Both segments carry both
        // marks; the chain does not split them between its first and last segment.
        const CadPolyPtsRec& ext = gCadPolyPts[entry(i).Record];
        EXPECT_EQ(ext.StartType, -2);
        EXPECT_EQ(ext.StartRatio, 120);
        EXPECT_EQ(ext.EndType, -1);
        EXPECT_EQ(ext.EndRatio, 80);
        EXPECT_EQ(ext.PenStyle, 2);
    }
    clickAt(1440, 4320, Qt::RightButton);
    EXPECT_EQ(f.ToolState, 23);
    EXPECT_EQ(count(), 2);
}

TEST_F(SheetToolsTest, APolygonClosesOnlyOnItsFirstVertexAndKeepsElevenVertices)
{
    CADForm& f = form();
    inchGrid(*this, f);
    useTool("kPolygon");
    std::vector<PlanPoint> pts;
    // A zigzag with x from 720 to 7920 and y alternating between 2880 and 1440: all points lie on
    // the 720 grid and no two are alike, so no later vertex hits the first one and closes the
    // polygon early.
    for (int k = 0; k < 11; ++k)
        pts.push_back({720 * (k + 1), k % 2 ? 1440 : 2880});
    for (const PlanPoint& p : pts)
        clickAt(p.x, p.y);
    EXPECT_EQ(f.PolyCount, 11);
    EXPECT_EQ(f.PolyCapacity, 20);
    EXPECT_TRUE(f.Picture1->hasOverlay(QStringLiteral("Line3"), 10)) << "the rubber polygon follows";
    ResetUndoPart();
    clickAt(pts[0].x, pts[0].y);
    EXPECT_EQ(f.ToolState, 3);
    ASSERT_EQ(count(), 1);
    // The closing click adds no vertex: the 11 points are stored without the first one repeated,
    // and Flags marks the polyline as closed.
    EXPECT_EQ(polyPoints(0), pts);
    EXPECT_EQ(gCadPoly[entry(0).Record].Flags, 1);
    EXPECT_TRUE(HasUndoPart());
    EXPECT_FALSE(f.Picture1->hasOverlay(QStringLiteral("Line3"), 0));
}

TEST_F(SheetToolsTest, ARightClickDropsAPolygonVertexOrAbandonsAndAClosedSingleVertexStoresNothing)
{
    CADForm& f = form();
    inchGrid(*this, f);
    useTool("kPolygon");
    clickAt(1440, 1440);
    clickAt(4320, 1440);
    EXPECT_EQ(f.PolyCount, 2);
    clickAt(4320, 1440, Qt::RightButton);
    EXPECT_EQ(f.PolyCount, 1);
    EXPECT_EQ(f.ToolState, 4);
    clickAt(4320, 1440, Qt::RightButton);
    EXPECT_EQ(f.ToolState, 3) << "one vertex: abandoned";
    ResetUndoPart();
    clickAt(1440, 1440);
    clickAt(1440, 1440);
    EXPECT_EQ(f.ToolState, 3);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(HasUndoPart());

    // A tool change with a polygon open drops its rubber band.
    clickAt(1440, 1440);
    clickAt(4320, 2880);
    ASSERT_TRUE(f.Picture1->hasOverlay(QStringLiteral("Line3"), 0));
    useTool("kBox");
    EXPECT_FALSE(f.Picture1->hasOverlay(QStringLiteral("Line3"), 0));
    EXPECT_TRUE(f.Picture1->AutoRedraw());
}

TEST_F(SheetToolsTest, ATextAnsweredInTheTextDialogGetsItsMeasuredFrameAndTheCompanyListOnlyInTheFormEditor)
{
    CADForm& f = form();
    inchGrid(*this, f);
    int listed = -1;
    // The dialog is modal and holds up clickAt() until it is closed, so the answer has to be set
    // up before the click. The inner function runs after answer() has returned and therefore
    // copies `text`; `listed` can be a reference because it lives as long as the test.
    auto answer = [&](const QString& text) {
        whenModal<TextEditForm>([&, text](TextEditForm& d) {
            listed = d.Combo1->ListCount();
            QTest::keyClicks(d.Text1->plainTextEdit(), text);
            EXPECT_EQ(userinput::click(&d.Command1(0)).toStdString(), "");
        });
    };
    useTool("kString");
    answer(QStringLiteral("AB"));
    clickAt(1440, 1440);
    ASSERT_EQ(count(), 1);
    answer(QStringLiteral("ABAB"));
    clickAt(1440, 4320);
    ASSERT_EQ(count(), 2);
    const CadTextRec& a = gCadText[entry(0).Record];
    const CadTextRec& b = gCadText[entry(1).Record];
    EXPECT_EQ(a.Text, QStringLiteral("AB"));
    EXPECT_EQ(a.x1, 1440);
    EXPECT_EQ(a.y1, 1440);
    EXPECT_GT(a.x2 - a.x1, 0);
    EXPECT_GT(a.y2 - a.y1, 0);
    EXPECT_NEAR(double(b.x2 - b.x1), 2.0 * (a.x2 - a.x1), 2.0) << "twice the text, twice the width";
    EXPECT_EQ(listed, 0) << "no company fields outside the print-form editor";

    ResetUndoPart();
    answer(QString());
    clickAt(4320, 4320);
    EXPECT_EQ(count(), 2) << "an empty text adds nothing";
    EXPECT_FALSE(HasUndoPart());

    f.FormStyle = 9;
    answer(QStringLiteral("C"));
    clickAt(4320, 4320);
    EXPECT_GT(listed, 5) << "the company fields";
}

TEST_F(SheetToolsTest, SizeLabelsShowRealLengthsInMillimetresOnlyAtScaleOne)
{
    CADForm& f = form();
    // 1440 units are 25.4 mm, so 5669 are 99.995 mm and 2835 are 50.006 mm. The lines give Ctrl
    // exact ends to snap to.
    AddLineElement({1005, 1005}, {6674, 1005}, 0, 0, 0);   // 5669 long
    AddLineElement({1005, 4005}, {6674, 5005}, 0, 0, 0);
    AddLineElement({1005, 2505}, {3840, 2505}, 0, 0, 0);   // 2835 long
    useTool("kLine");
    clickAt(1005, 1005, Qt::LeftButton, Qt::ControlModifier);
    // The length is divided by the scale. 99.9949 mm reads 99.99mm at scale 1; at 0.01 it is
    // 9999.49 mm, shown as 10.00m; at 0.999 it is 100.09 mm and already shown in metres, as 0.10m.
    const struct {
        float scale;
        const char* caption;
    } cases[] = {{1.0f, "99.99mm"}, {0.01f, "10.00m"}, {0.999f, "0.10m"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        f.CurScale = c.scale;
        // This point has no line end in reach; the next one is 14 units from the end at (6674,
        // 1005) and snaps to it. Without the detour the later rounds would stay on one point, and
        // such a move refreshes no label.
        move(3000, 2010, Qt::ControlModifier);
        move(6660, 1005, Qt::ControlModifier);
        EXPECT_EQ(sizeLabel(0).Caption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(sizeLabel(0).Visible);
    }
    f.CurScale = 1.0f;
    clickAt(1005, 1005, Qt::RightButton);
    clickAt(1005, 2505, Qt::LeftButton, Qt::ControlModifier);
    move(3840, 2505, Qt::ControlModifier);
    EXPECT_EQ(sizeLabel(0).Caption, QStringLiteral("50.01mm")) << "two decimals for lines";
    clickAt(1005, 1005, Qt::RightButton);

    useTool("kBox");
    clickAt(1005, 4005, Qt::LeftButton, Qt::ControlModifier);
    // Ctrl takes the end at (6674, 5005), 14 + 5 = 19 away, so the box is 5669 by 1000 units:
    // 99.995 mm and 17.64 mm, shown with one decimal. Label 0 has the width, label 1 the height.
    move(6660, 5010, Qt::ControlModifier);
    EXPECT_EQ(sizeLabel(0).Caption, QStringLiteral("100.0mm"));
    EXPECT_EQ(sizeLabel(1).Caption, QStringLiteral("17.6mm"));
    EXPECT_TRUE(sizeLabel(1).Visible);
    const platform::OverlayShape& band = f.Picture1->Shape(QStringLiteral("Shape1"));
    EXPECT_TRUE(band.Visible);
    EXPECT_EQ(band.Left, 1005);
    EXPECT_EQ(band.Top, 4005);
}

TEST_F(SheetToolsTest, AMoveInsideOneGridCellChangesNoFeedback)
{
    useTool("kBox");
    clickAt(1005, 1005);
    move(3000, 3000);
    EXPECT_FALSE(sizeLabel(0).Caption.isEmpty());
    // A marker that is lost as soon as the label is written again. In steps of 56.69 units 3000 is
    // 52.9 and 3015 is 53.2, both grid point 53; 3210 is 56.6 and goes to 57.
    sizeLabel(0).Caption = QStringLiteral("x");
    move(3015, 3015);   // the same grid point
    EXPECT_EQ(sizeLabel(0).Caption, QStringLiteral("x"));
    move(3210, 3000);
    EXPECT_NE(sizeLabel(0).Caption, QStringLiteral("x"));
}

TEST_F(SheetToolsTest, PageKeysDoNothingWhileABoxOfTheWindowHasTheFocus)
{
    CADForm& f = form();
    const int16_t line = AddLineElement({1005, 1005}, {3000, 1005}, 0, 0, 0);
    SetElementSelected(line, 1);
    f.Text4->lineEdit()->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClick(f.Text4->lineEdit(), Qt::Key_Delete);
    QTest::keyClick(f.Text4->lineEdit(), Qt::Key_L);
    EXPECT_EQ(entry(line).Type, kCadEntryLine) << "Delete in the grid box deletes no element";
    EXPECT_EQ(f.OutlineFrozen, 0);
    // The same key with the focus on the page. Without this half the test would also pass if
    // Delete worked nowhere.
    f.Picture1->setFocus();
    QCoreApplication::processEvents();
    key(Qt::Key_Delete);
    EXPECT_NE(entry(line).Type, kCadEntryLine) << "on the page it does";
}
