// Dormers, chimneys and roof windows placed on a roof plane with the mouse,
// and gable lines set and removed on the eaves outlines.
#include <cmath>

#include <QImage>

#include "app/canvas_input_fixture.h"

#include "plan/model/design_outline.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/undo.h"
#include "platform/draw/picturebox.h"

namespace {
// The roof palette's boxes as the user filled them.
struct RoofBoxes {
    // Tests change these through the fixture's boxes member, and the expected record values, such
    // as width 1820 or height 4500, start from here.
    double doumaKoubai = 4, doumaHigh = 910, doumaWidth = 1820;
    double entotuSize = 600, entotuHeight = 4500;
    double windWidth = 910, windHeight = 1820;
    double keraba = 450;
};

// Replaces the palette window with getters over a RoofBoxes, so a test can set a value without any
// control.
class BoxPalette : public YanePalette {
public:
    explicit BoxPalette(RoofBoxes& b) : b_(b) {}
    double GetDoumaKoubai() override { return b_.doumaKoubai; }
    double GetDoumaHigh() override { return b_.doumaHigh; }
    double GetDoumaWidth() override { return b_.doumaWidth; }
    double GetEntotuSize() override { return b_.entotuSize; }
    double GetEntotuHeight() override { return b_.entotuHeight; }
    double GetRoofWindWidth() override { return b_.windWidth; }
    double GetRoofWindHeight() override { return b_.windHeight; }
    double GetKerabanode() override { return b_.keraba; }

private:
    // A reference and not a copy, so a value changed while a command is running is seen at the
    // next read. The struct must outlive the palette.
    RoofBoxes& b_;
};
} // namespace

// Sets up a drawing without rooms for the roof commands. A move over a plane sets hoverYane,
// brings cmdStep to 1 and puts the ends of the part's front edge in inputPt1 and inputPt2; a left
// click then stores the part in list 12 and a right click drops it. The gable tests build on the
// same setup.
class RoofPartsInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        // With no master database, a new part gets sheet 0, whatever the machine running the test
        // has installed.
        gMasterDBPath.clear();
        gModule = 910;
        gGridPitch = 910;
        // The palette is built when first needed and refers to this fixture's boxes, so TearDown
        // unloads it while they still exist.
        form->YaneSelectForm.factory = [this] { return std::make_unique<BoxPalette>(boxes); };
        form->ZoomToRect({0, 0}, {10000, 6000});
    }
    void TearDown() override
    {
        // The running command is ended first, then its palette is unloaded, and the base class
        // cleans up last.
        form->CancelCommand(-1);
        form->YaneSelectForm.unload();
        CanvasInputTest::TearDown();
    }
    // A roof plane of storey 1 over the rectangle, its eave line given.
    int16_t plane(PlanPoint mn, PlanPoint mx, PlanPoint eaveStart, PlanPoint eaveEnd, double pitch = 0.4,
                  int16_t storey = 1)
    {
        // The storey goes into the node's Code, and the corners run around the rectangle from mn
        // by way of (mx.x, mn.y).
        const int16_t n = add(10, ObjKind::YanePlane, storey, {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}});
        const int16_t r = FileIOModule::AllocYaneRec();
        YanePlaneRec& rec = gYaneRec[r];
        // Resets the whole record, so fields not set below hold their defaults whatever the slot
        // contained before.
        rec = YanePlaneRec{};
        rec.Owner = n;
        rec.EaveStart = eaveStart;
        rec.EaveEnd = eaveEnd;
        rec.Pitch = pitch;
        // Node and record refer to each other, through RecIndex here and Owner above; both links
        // are needed.
        gDrawNode[n].RecIndex = r;
        return n;
    }
    // The plan point the canvas reports for a pointer aimed at (x, y).
    QPointF landed(double x, double y) const
    {
        // A pointer position is a whole pixel, so mapping it back gives a point slightly off (x,
        // y). Exact expectations have to start from that point, not from the one aimed at.
        const QPoint px = pixel(x, y);
        return form->mainCanvas->fromPixel(px.x(), px.y());
    }
    // A deep copy, so later drawing on the canvas cannot alter a picture kept for comparison.
    QImage image() const { return form->mainCanvas->Image().copy(); }

    RoofBoxes boxes;
};

TEST_F(RoofPartsInputTest, DormerFrontEdgeIsCentredOnThePointerAlongTheEaveAndSnappedOnAnAxis)
{
    struct Case {
        const char* what;
        PlanPoint eaveStart, eaveEnd;
        PlanPoint first, second;
    } cases[] = {
        // Pointer about (5000.4, 3000): ends from (4090.4, 3000) and (5910.4, 3000) on the 910 grid.
        {"+x eave", {0, 0}, {10000, 0}, {3640, 2730}, {5460, 2730}},
        {"-x eave", {10000, 0}, {0, 0}, {5460, 2730}, {3640, 2730}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the drawing for each case, so the pointer cannot find the plane of the previous
        // one.
        FileIOModule::InitDrawingData();
        plane({0, 0}, {10000, 6000}, c.eaveStart, c.eaveEnd);
        form->CmdDoumaInput();
        ASSERT_EQ(form->curCmd, 14);
        move(5000.4, 3000);
        EXPECT_EQ(form->cmdStep, 1);
        // In grid steps the ends are 4090.4 / 910 = 4.49 and 5910.4 / 910 = 6.49, which round to 4
        // and 6, giving 3640 and 5460; y is 3000 / 910 = 3.30, giving 2730. Reversing the eave
        // swaps the two ends but not the place.
        EXPECT_EQ(form->inputPt1, c.first);
        EXPECT_EQ(form->inputPt2, c.second);
    }
}

TEST_F(RoofPartsInputTest, OnAnObliqueEaveEveryPartLiesExactlyHalfItsWidthEachSideUnsnapped)
{
    // The eave runs at 45 degrees, so a step along it is split equally between x and y.
    plane({0, 0}, {10000, 6000}, {0, 0}, {1000, 1000});
    struct Case {
        void (VozurForm::*start)();
        double length;
    } cases[] = {{&VozurForm::CmdDoumaInput, 1820}, {&VozurForm::CmdEntotuInput, 600},
                 {&VozurForm::CmdRoofWindowInput, 910}};
    for (const Case& c : cases) {
        (form->*c.start)();
        move(5000, 3000);
        ASSERT_EQ(form->cmdStep, 1);
        const QPointF p = landed(5000, 3000);
        // Half the width, projected on each axis: for 1820 this is 910 / 1.41421, about 643.5, and
        // for 600 about 212.1.
        const double h = c.length / 2 / std::sqrt(2.0);
        EXPECT_EQ(form->inputPt1, (PlanPoint{RoundToLong(p.x() - h), RoundToLong(p.y() - h)})) << c.length;
        EXPECT_EQ(form->inputPt2, (PlanPoint{RoundToLong(p.x() + h), RoundToLong(p.y() + h)})) << c.length;
    }
}

TEST_F(RoofPartsInputTest, LeftClickStoresThePartFirstInListTwelveWithItsPlaneAndSheet)
{
    const int16_t roof = plane({0, 0}, {10000, 6000}, {0, 0}, {10000, 0}, 0.5);
    form->CmdDoumaInput();
    move(5000, 3000);
    click(5000, 3000);
    ASSERT_EQ(Drawlinks[12].Count, 1);
    const int16_t n = Drawlinks[12].First;
    const DrawNode& d = gDrawNode[n];
    EXPECT_EQ(d.Kind, ObjKind::Douma);
    EXPECT_EQ(d.Code, 1);
    EXPECT_EQ(pointsOf(n), (std::vector<PlanPoint>{{3640, 2730}, {5460, 2730}}));
    const DoumaRec& r = gDoumaRec[d.RecIndex];
    EXPECT_EQ(r.Owner, n);
    // The part keeps the node index of its plane, and Single1 below is that plane's pitch, whereas
    // Single2 comes from the palette.
    EXPECT_EQ(r.Value1, roof);
    EXPECT_FLOAT_EQ(r.Single1, 0.5f);
    EXPECT_FLOAT_EQ(r.Single2, 4.0f);
    EXPECT_EQ(r.Value2, 910);
    EXPECT_EQ(r.Value3, 1820);
    // No estimate database: the part is made, with no sheet.
    EXPECT_EQ(r.SheetId, 0);
    EXPECT_EQ(form->cmdStep, 0);
    // The command stays active after storing, so the next move starts another part without a new
    // command call.
    EXPECT_EQ(form->curCmd, 14);

    // The next part goes first in the list.
    move(7000, 1500);
    click(7000, 1500);
    ASSERT_EQ(Drawlinks[12].Count, 2);
    EXPECT_NE(Drawlinks[12].First, n);
}

TEST_F(RoofPartsInputTest, ChimneyTakesTheHeightTypedAtTheClickAndRightClickMakesNothing)
{
    plane({0, 0}, {10000, 6000}, {0, 0}, {10000, 0});
    form->CmdEntotuInput();
    EXPECT_TRUE(form->YaneSelectForm.get().Visible());
    move(5000, 3000);
    click(5000, 3000, Qt::RightButton);
    EXPECT_EQ(Drawlinks[12].Count, 0);
    EXPECT_EQ(form->cmdStep, 0);
    // The right click dropped the preview but not the command, so another move brings it back.
    move(5000, 3000);
    EXPECT_EQ(form->cmdStep, 1);
    boxes.entotuHeight = 5200;   // typed, the box not yet left
    click(5000, 3000);
    ASSERT_EQ(Drawlinks[12].Count, 1);
    const DrawNode& d = gDrawNode[Drawlinks[12].First];
    EXPECT_EQ(d.Kind, ObjKind::Entotu);
    EXPECT_EQ(gEntotuRec[d.RecIndex].Height, 5200);
    EXPECT_EQ(gEntotuRec[d.RecIndex].Size, 600);
}

TEST_F(RoofPartsInputTest, OffTheRoofNothingShowsAndClicksAreIgnored)
{
    plane({0, 0}, {3000, 3000}, {0, 0}, {3000, 0});
    form->CmdRoofWindowInput();
    // Draws the window once without a preview, as the picture to compare with later.
    form->DrawVozur();
    const QImage bare = image();
    move(1500, 1500);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_NE(image(), bare);
    move(8000, 5000);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(form->hoverYane, -1);
    // Pixel equality shows that leaving the plane removes the preview completely.
    EXPECT_EQ(image(), bare);
    click(8000, 5000);
    EXPECT_EQ(Drawlinks[12].Count, 0);
}

TEST_F(RoofPartsInputTest, RedrawKeepsExactlyOnePreviewAndAWidthChangeReplacesIt)
{
    plane({0, 0}, {10000, 6000}, {0, 0}, {10000, 0});
    form->CmdDoumaInput();
    move(5000, 3000);
    const QImage shown = image();
    // A full redraw must put the preview back once: the picture would differ if it were missing.
    form->DrawVozur();
    EXPECT_EQ(image(), shown);

    boxes.doumaWidth = 3640;
    // Reads the width again and redraws the preview, but leaves inputPt1 and inputPt2 alone, so
    // their distance is still 1820.
    form->LoadDoumaSize();
    EXPECT_EQ(CommonModule::Distance(form->inputPt1, form->inputPt2), 1820) << "points follow the next move";
    EXPECT_NE(image(), shown);
    boxes.doumaWidth = 1820;
    form->LoadDoumaSize();
    // Going back to the first width gives the first picture again, so the wider preview left no
    // trace.
    EXPECT_EQ(image(), shown);

    // Leaving the command takes the preview away.
    form->CancelCommand(15);
    form->curCmd = 15;
    form->DrawVozur();
    // The picture under another command serves as the reference without a dormer preview;
    // returning to command 14 must give the same one, as no move has happened since.
    const QImage after = image();
    form->CancelCommand(14);
    form->curCmd = 14;
    form->DrawVozur();
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(image(), after);
}

TEST_F(RoofPartsInputTest, ThePlaneFoundStaysWhileThePointerIsInsideIt)
{
    // The planes overlap from x = 4000 to 6000. The pointer at 2000 is in the low one alone, at
    // 5000 in both, and at 8000 in the high one alone, so the middle step shows that the plane
    // already found is kept.
    const int16_t low = plane({0, 0}, {6000, 6000}, {0, 0}, {6000, 0}, 0.3);
    const int16_t high = plane({4000, 0}, {10000, 6000}, {4000, 0}, {10000, 0}, 0.8);
    form->CmdDoumaInput();
    move(2000, 3000);
    ASSERT_EQ(form->hoverYane, low);
    move(5000, 3000);
    EXPECT_EQ(form->hoverYane, low);
    move(8000, 3000);
    EXPECT_EQ(form->hoverYane, high);
    click(8000, 3000);
    ASSERT_EQ(Drawlinks[12].Count, 1);
    // The click binds the dormer to the plane last hovered, and its pitch of 0.8 follows from that
    // plane.
    EXPECT_EQ(gDoumaRec[gDrawNode[Drawlinks[12].First].RecIndex].Value1, high);
    EXPECT_FLOAT_EQ(gDoumaRec[gDrawNode[Drawlinks[12].First].RecIndex].Single1, 0.8f);
}

// ---- gable lines ----------------------------------------------------------------------

class GableInputTest : public RoofPartsInputTest {
protected:
    void SetUp() override
    {
        RoofPartsInputTest::SetUp();
        // One closed outline whose edges the clicks aim at; its top edge runs from (1000, 1000) to
        // (9000, 1000).
        outline = add(10, ObjKind::Noki, 1, {{1000, 1000}, {9000, 1000}, {9000, 5000}, {1000, 5000}});
        const int16_t r = FileIOModule::AllocNokiRec();
        gNokiRec[r].Owner = outline;
        gDrawNode[outline].RecIndex = r;
        form->CmdNokiSet();
        ASSERT_EQ(form->curCmd, 15);
    }
    std::vector<int16_t> gables() const
    {
        std::vector<int16_t> out;
        // Roof lines of several types share this kind, so the record's LineType of 1 picks out the
        // gables. Each such node must therefore have a valid RecIndex.
        for (int16_t n : nodesOf(10, ObjKind::YaneLine))
            if (gYaneLineRec[gDrawNode[n].RecIndex].LineType == 1)
                out.push_back(n);
        return out;
    }
    int16_t outline = -1;
};

TEST_F(GableInputTest, TwoClicksOnAnEdgeLayAGableLineAndTakeItAway)
{
    // Copied before the click, because the stamp is expected to change when a gable line is added.
    const int32_t stamp = gChangeStamp[StampTag::YaneLine];
    // Lies 10 units off the top edge: near is enough, and the gable line takes the whole edge in
    // the outline's direction.
    click(5000, 1010);
    auto g = gables();
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(pointsOf(g[0]), (std::vector<PlanPoint>{{1000, 1000}, {9000, 1000}}));
    const YaneLineRec& rec = gYaneLineRec[gDrawNode[g[0]].RecIndex];
    EXPECT_EQ(rec.Owner, g[0]);
    // The 450 is the palette's keraba value.
    EXPECT_EQ(rec.Value1, 450);
    EXPECT_EQ(rec.Value2, 0);
    EXPECT_EQ(rec.Value3, 0);
    EXPECT_EQ(gDrawNode[g[0]].Code, 1);
    EXPECT_NE(gChangeStamp[StampTag::YaneLine], stamp);

    // Either button toggles the gable on the edge, so the right one removes it here.
    click(5000, 1010, Qt::RightButton);
    EXPECT_TRUE(gables().empty());
}

TEST_F(GableInputTest, ARecordFromTheFreeListKeepsNothingStale)
{
    click(5000, 1010);
    ASSERT_EQ(gables().size(), 1u);
    YaneLineRec& old = gYaneLineRec[gDrawNode[gables()[0]].RecIndex];
    // Marks the live record with odd values before the next click frees it. If a later allocation
    // reused the slot without resetting it, 777 and 888 would show up in the new line.
    old.Value2 = 777;
    old.Value3 = 888;
    click(5000, 1010);
    ASSERT_TRUE(gables().empty());
    // Aims 10 units inside the right edge, a different edge from the one just cleared.
    click(9000 - 10, 3000);
    auto g = gables();
    ASSERT_EQ(g.size(), 1u);
    const YaneLineRec& rec = gYaneLineRec[gDrawNode[g[0]].RecIndex];
    EXPECT_EQ(rec.Owner, g[0]);
    EXPECT_EQ(rec.Value2, 0);
    EXPECT_EQ(rec.Value3, 0);
}

TEST_F(GableInputTest, AReversedLineIsNotTheEdgesGable)
{
    // Covers the top edge but runs from right to left, against the outline.
    const int16_t rev = add(10, ObjKind::YaneLine, 1, {{9000, 1000}, {1000, 1000}});
    const int16_t r = FileIOModule::AllocYaneLineRec();
    gYaneLineRec[r] = YaneLineRec{};
    gYaneLineRec[r].Owner = rev;
    gYaneLineRec[r].LineType = 1;
    gDrawNode[rev].RecIndex = r;
    click(5000, 1010);
    // An edge's gable is matched by direction as well as position, so the click adds a second line
    // instead of removing the reversed one.
    EXPECT_EQ(gables().size(), 2u);
}

TEST_F(GableInputTest, AStrayGableIsRemovedByAClickNearItAndOtherSelectedElementsStay)
{
    // At y = 8000 this line is well below the outline, which ends at y = 5000, so no edge competes
    // for the click.
    const int16_t stray = add(10, ObjKind::YaneLine, 1, {{2000, 8000}, {6000, 8000}});
    const int16_t r = FileIOModule::AllocYaneLineRec();
    gYaneLineRec[r] = YaneLineRec{};
    gYaneLineRec[r].LineType = 1;
    gYaneLineRec[r].Owner = stray;
    gDrawNode[stray].RecIndex = r;
    // A selected roof line elsewhere in the list.
    const int16_t other = add(10, ObjKind::YaneLine, 1, {{100, 100}, {200, 200}});
    form->gDrawLevel = -1;
    form->SetSelect(other, 1);
    form->gDrawLevel = 0;
    // The view set up by the fixture ends at y = 6000, so it is widened to bring the stray line
    // under the pointer.
    form->ZoomToRect({0, 0}, {10000, 9000});
    click(4000, 8000);
    // The stray line is gone and no new gable was made; the selected line remains, so removal
    // takes the line that was hit and not whatever is selected.
    EXPECT_EQ(nodesOf(10, ObjKind::YaneLine), (std::vector<int16_t>{other}));
    // A click away from everything changes nothing.
    rec.calls.clear();
    click(500, 8500);
    // The recorder was cleared just before the click, so an empty list means that this click drew
    // nothing.
    EXPECT_TRUE(rec.calls.isEmpty());
}
