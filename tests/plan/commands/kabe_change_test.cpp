// Wall-type change segments marked on the storey perimeter with the
// mouse, highlighted under the pointer and deleted again.
#include "editing/palette_fixture.h"

#include "plan/model/kind_records.h"
#include "plan/derived/rebuild.h"

// Runs the wall-type change command through simulated pointer moves and clicks, then reads the
// result from the storey's wall list, the gKabeRec records and the form's state. A segment takes
// two clicks: the first brings cmdStep to 1, a valid second one stores the segment and returns it
// to 0. Deleting works by hovering, since the move puts the segment in form->selectNode and the
// click then acts on it. Both storeys hold the same room, so one set of coordinates fits either.
class KabeChangeTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        gModule = 910;
        gGridPitch = 455;
        for (int16_t k = 1; k <= 2; ++k) {
            const int16_t r = add(k, ObjKind::Room, 0, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
            gDrawNode[r].RecIndex = FileIOModule::AllocRoomRec(r);
        }
        form->ZoomToRect({-500, -500}, {4200, 3200});
    }
    void start(int16_t storey)
    {
        chooseStorey(storey);
        chooseItem("mnuChangeKabeAttr");   // 編集 → 壁仕様変更; its plan-bar key is hidden
        ASSERT_EQ(form->curCmd, 8);
    }
    // The segments of the storey's wall list.
    static std::vector<int16_t> segments(int16_t list)
    {
        std::vector<int16_t> out;
        for (int16_t n : nodesOf(list, ObjKind::Kabe))
            if (gDrawNode[n].Code == 1)
                out.push_back(n);
        return out;
    }
    // Moves to a point before clicking it, because the command takes its snapped or highlighted
    // state from the last pointer move.
    void mark(PlanPoint a, PlanPoint b)
    {
        move(a.x, a.y);
        click(a.x, a.y);
        move(b.x, b.y);
        click(b.x, b.y);
    }
};

TEST_F(KabeChangeTest, ASegmentTakesTheStoreyHeightAndTheSheetsOfItemsThreeAndFour)
{
    // Makes the default of an item eleven times its id, so item 3 gives 33 and item 4 gives 44.
    // The distinct values show which item SheetId and Value1 came from.
    sql(QStringLiteral("UPDATE \"その他リスト\" SET \"デフォルト\" = \"項目ID\" * 11"));
    struct Case {
        int16_t storey;
        int32_t height;
    };
    for (const Case& c : {Case{1, 3000}, Case{2, 2800}}) {
        start(c.storey);
        // Wall lists follow the storey number: storey 1 uses list 7, storey 2 list 8.
        const int16_t list = int16_t(6 + c.storey);
        mark({910, 0}, {2730, 0});
        const std::vector<int16_t> s = segments(list);
        ASSERT_EQ(s.size(), 1u) << c.storey;
        const DrawNode& d = gDrawNode[s[0]];
        // Masks out the highlight bit, so the comparison holds whether or not the new segment is
        // lit under the pointer.
        EXPECT_EQ(d.Kind & ~KindFlag::Selected, ObjKind::Kabe);
        EXPECT_EQ(d.PointCount, 2);
        EXPECT_EQ(d.Points[0], (PlanPoint{910, 0}));
        EXPECT_EQ(d.Points[1], (PlanPoint{2730, 0}));
        const KabeRec& r = gKabeRec[d.RecIndex];
        EXPECT_EQ(r.Owner, s[0]);
        EXPECT_EQ(r.LineType, 2);
        EXPECT_EQ(r.Heights1[0], c.height);
        EXPECT_EQ(r.Heights1[1], c.height);
        EXPECT_EQ(r.Heights2[0], 0);
        EXPECT_EQ(r.SheetId, 33);
        EXPECT_EQ(r.Value1, 44);
        EXPECT_EQ(form->cmdStep, 0);
        // The new segment is the undo record.
        EXPECT_EQ(UndoModule::gUndoState, UndoModule::UndoAdded);
    }
}

TEST_F(KabeChangeTest, ASegmentNeverTurnsACornerAndARightClickAbandonsIt)
{
    start(1);
    move(1820, 0);
    click(1820, 0);
    ASSERT_EQ(form->cmdStep, 1);
    // Held by reference, so the check of Y2 after the next move sees the line as it is then.
    const platform::OverlayLine& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
    EXPECT_TRUE(l.Visible);
    EXPECT_EQ(l.BorderWidth, 2);
    // Round the corner: the rubber line stays where it was, the click is refused.
    move(3640, 910);
    EXPECT_NE(l.Y2, 910);
    click(3640, 910);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_TRUE(segments(7).empty());
    // On the start point: refused too.
    move(1820, 0);
    click(1820, 0);
    EXPECT_EQ(form->cmdStep, 1);
    click(2730, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    // Far from every edge a click starts nothing.
    click(1820, 1365);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(segments(7).empty());
}

TEST_F(KabeChangeTest, AHighlightedSegmentIsDeletedOnlyWhenTheUserSaysYes)
{
    start(1);
    mark({910, 0}, {2730, 0});
    ASSERT_EQ(segments(7).size(), 1u);
    const int16_t s = segments(7)[0];
    // Over its middle it is highlighted; near an end it is not.
    move(1820, 0);
    EXPECT_EQ(form->selectNode, s);
    EXPECT_TRUE(gDrawNode[s].Kind & KindFlag::Selected);
    // The segment runs from x = 910 to 2730, so 1820 is its exact middle, while 930 is 20 units
    // from its start.
    move(930, 0);
    EXPECT_EQ(form->selectNode, -1);
    EXPECT_FALSE(gDrawNode[s].Kind & KindFlag::Selected);

    move(1820, 0);
    // The answer is queued before the click because the message box is raised and answered inside
    // it.
    ui->pushMsgBoxAnswer(vb::vbNo);
    click(1820, 0);
    ASSERT_EQ(ui->count(platform::RecordingUiHandler::Kind::MsgBox), 1);
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("削除しますか?")});
    EXPECT_EQ(segments(7), std::vector<int16_t>{s});
    ui->pushMsgBoxAnswer(vb::vbYes);
    click(1820, 0);
    EXPECT_TRUE(segments(7).empty());
    EXPECT_EQ(form->selectNode, -1);
    // Adding a segment leaves UndoAdded, but deleting one leaves no undo record.
    EXPECT_EQ(UndoModule::gUndoState, UndoModule::UndoNone);
    EXPECT_EQ(form->cmdStep, 0);
}

TEST_F(KabeChangeTest, LeavingTheCommandRemovesTheHighlight)
{
    start(1);
    mark({910, 0}, {2730, 0});
    const int16_t s = segments(7)[0];
    move(1820, 0);
    ASSERT_EQ(form->selectNode, s);
    // No pointer move follows, so leaving the command must itself clear both the Selected bit and
    // selectNode.
    form->cmdSelect();
    EXPECT_FALSE(gDrawNode[s].Kind & KindFlag::Selected);
    EXPECT_EQ(form->selectNode, -1);
}
