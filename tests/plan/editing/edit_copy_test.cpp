// Copy, mirror copy and deletion of the selection from the plan window's
// menu items and the Delete key.
#include "editing_fixture.h"

#include "plan/model/undo.h"
#include "platform/ui/menu.h"

class EditCopyTest : public EditingTest {
protected:
    // Walks the list's selection chain, which runs through SelectNext and is separate from the
    // Next chain of all nodes, up to the closing -1. The result is in chain order.
    static std::vector<int16_t> selectedOf(int16_t list)
    {
        std::vector<int16_t> out;
        for (int16_t n = gSelectChain[list].First; n != -1; n = gDrawNode[n].SelectNext)
            out.push_back(n);
        return out;
    }
    // Takes the points by value, so the caller's outline stays unchanged and can be shifted again
    // by another distance.
    static std::vector<PlanPoint> shifted(std::vector<PlanPoint> pts, int32_t dx, int32_t dy)
    {
        for (PlanPoint& p : pts)
            p = {p.x + dx, p.y + dy};
        return pts;
    }
};

// The menu item leaves the new copy selected in place of its source. The second click therefore
// starts from the copy, and its result lies 2 * 910 = 1820 from the original, with three rooms in
// the list.
TEST_F(EditCopyTest, CopyAddsSelectedCopiesOneModuleRightAndDownAndCopiesTheCopiesNext)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    const auto original = pointsOf(r);
    click(1820, 1820);
    form->mnu(QStringLiteral("mnuCopy1")).Click();
    const auto sel = selectedOf(1);
    // Has to stop the test here, since sel[0] on an empty vector would be undefined.
    ASSERT_EQ(sel.size(), 1u);
    const int16_t copy = sel[0];
    EXPECT_NE(copy, r);
    EXPECT_FALSE(selected(r));
    EXPECT_EQ(pointsOf(copy), shifted(original, 910, 910));
    // The copy has its own label and area.
    EXPECT_NE(gDrawNode[copy].RecIndex, gDrawNode[r].RecIndex);
    EXPECT_NEAR(gRoomRec[gDrawNode[copy].RecIndex].Area, 3640.0 * 3640.0, 1);
    form->mnu(QStringLiteral("mnuCopy1")).Click();
    const auto second = selectedOf(1);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(pointsOf(second[0]), shifted(original, 1820, 1820));
    EXPECT_EQ(nodesOf(1, ObjKind::Room).size(), 3u);
}

TEST_F(EditCopyTest, MirrorCopyRightReflectsAboutTheRightEdgeOneModuleOut)
{
    const int16_t r = room({{4000, 0}, {5000, 0}, {5000, 1000}, {4000, 1000}});
    form->SetSelect(r, 0);
    form->ExecRevCopy(1);
    const auto sel = selectedOf(1);
    ASSERT_EQ(sel.size(), 1u);
    std::vector<int32_t> xs;
    // A mirror to the right changes x alone, so the x values are enough. The edges swap sides: the
    // old right edge becomes the copy's left one, 6820 - 5000 = 1820 away, because the axis lies
    // one module of 910 outside the room.
    for (PlanPoint p : pointsOf(sel[0]))
        xs.push_back(p.x);
    // 2 * (5000 + 910) - 4000 = 7820; the right edge goes to 6820.
    EXPECT_EQ(*std::min_element(xs.begin(), xs.end()), 6820);
    EXPECT_EQ(*std::max_element(xs.begin(), xs.end()), 7820);
    // Nothing selected: nothing happens.
    form->ClearAllSelect();
    form->ExecRevCopy(0);
    EXPECT_EQ(nodesOf(1, ObjKind::Room).size(), 2u);
}

// Sides 0 to 3 reflect about the top, right, bottom and left edge of the box (-200, -100)-(500,
// 700), without the module that ExecRevCopy adds. The point (10, 30) goes to y = -230, x = 990, y
// = 1370 and x = -410 in turn, its other coordinate unchanged.
TEST_F(EditCopyTest, MirrorMatrixOfEachSide)
{
    struct Case {
        int16_t dir;
        PlanPoint in, out;
    } cases[] = {{0, {10, 30}, {10, -30 + 2 * -100}}, {1, {10, 30}, {2 * 500 - 10, 30}},
                 {2, {10, 30}, {10, 2 * 700 - 30}}, {3, {10, 30}, {2 * -200 - 10, 30}}};
    for (const Case& c : cases) {
        Matrix3 m{};
        form->MakeRevMatrix(c.dir, {-200, -100}, {500, 700}, m);
        const double x = c.in.x * m[0][0] + c.in.y * m[1][0] + m[2][0];
        const double y = c.in.x * m[0][1] + c.in.y * m[1][1] + m[2][1];
        EXPECT_EQ(x, c.out.x) << c.dir;
        EXPECT_EQ(y, c.out.y) << c.dir;
    }
    // Far out coordinates double without overflow.
    Matrix3 m{};
    form->MakeRevMatrix(1, {0, 0}, {2000000000, 10}, m);
    // Twice 2000000000 is beyond the int32_t maximum of 2147483647, so the doubling has to be done
    // in double.
    EXPECT_EQ(m[2][0], 4000000000.0);
}

TEST_F(EditCopyTest, DeleteKeyInTheSelectCommandTakesTheRoomsFittingsAlongAndUndoBringsThemBack)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    // The fitting lies on the room's left edge, x = 0, which is what makes it one of the room's
    // fittings.
    const int16_t f = fitting({0, 1000}, {0, 2000});
    click(1820, 1820);
    ASSERT_TRUE(selected(r));
    QTest::keyClick(form, Qt::Key_Delete);
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    EXPECT_TRUE(nodesOf(4, ObjKind::Tategu).empty());
    EXPECT_TRUE(visibleTags().empty());
    UndoModule::Undo();
    // Undo has to bring back the same node numbers, not just equal elements, as the lists are
    // compared with the old r and f.
    EXPECT_EQ(nodesOf(1, ObjKind::Room), std::vector<int16_t>{r});
    EXPECT_EQ(nodesOf(4, ObjKind::Tategu), std::vector<int16_t>{f});
}

TEST_F(EditCopyTest, DeletingInTheRoomSelectionCommandLeavesTheFittings)
{
    const int16_t r = room({{0, 0}, {3640, 0}, {3640, 3640}, {0, 3640}});
    const int16_t f = fitting({0, 1000}, {0, 2000});
    form->curCmd = 4;
    form->SetSelect(r, 0);
    const int32_t stamp = gChangeStamp[StampTag::Nodes];
    form->mnu(QStringLiteral("mnuDelete1")).Click();
    EXPECT_TRUE(nodesOf(1, ObjKind::Room).empty());
    EXPECT_EQ(nodesOf(4, ObjKind::Tategu), std::vector<int16_t>{f});
    // A command that deletes nothing still marks the drawing changed.
    form->curCmd = 16;
    // The stamp is read again because the first deletion has already raised it; comparing with the
    // older value would pass even if the second call did nothing.
    const int32_t after = gChangeStamp[StampTag::Nodes];
    EXPECT_GT(after, stamp);
    form->CmdDeleteSelected();
    EXPECT_GT(gChangeStamp[StampTag::Nodes], after);
}
