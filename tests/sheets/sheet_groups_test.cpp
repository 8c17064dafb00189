// Groups, chained runs, hit tests, selection, boxes, deletion, undo and draw
// order of sheet elements, as the sheet editor drives them.
#include <vector>

#include <gtest/gtest.h>

#include "sheet_fixture.h"

using namespace CADModule;

namespace {

// Builds small pages by hand and runs the editor's grouping, chaining, hit testing, selection,
// deletion, undo and ordering functions on them. SetUp makes a part, keeps its index in p and
// makes it current, which is needed because many of these functions take no part index. The line
// and group helpers append entries and overwrite their Flags, so a test can state a group
// structure directly, and the order and range helpers read the result back. A group entry counts
// the entries that follow it, so the helpers must be called in list order.
class SheetEdit : public SheetTest {
protected:
    void SetUp() override
    {
        // Must come first: the reset in it would drop a page made earlier.
        SheetTest::SetUp();
        p = FindOrAddPart(QStringLiteral("page"), 1.0f);
        SelectPart(p);
    }

    // A line whose first x names it, so the order of entries can be read back.
    int16_t line(int32_t id, int16_t flags = 0)
    {
        const int16_t e = AddLineElement({id * 1000, 0}, {id * 1000 + 100, 0}, 1, 0, 0);
        entry(p, e).Flags = flags;
        return e;
    }
    int16_t group(int32_t members, int16_t flags = 0)
    {
        // AddElementRef takes the part by reference, so a copy protects p.
        int16_t part = p;
        const int16_t e = AddElementRef(kCadEntryGroup, members, part);
        entry(p, e).Flags = flags;
        return e;
    }
    // Names of the live entries: line ids, "G<count>" for groups.
    std::vector<std::string> order()
    {
        std::vector<std::string> out;
        for (int i = 0; i < part(p).Count; ++i) {
            const CadElemRef& e = entry(p, i);
            // The type is compared whole, so an entry with the kCadDeleted bit shows as "?". A
            // list without "?" has therefore been packed too.
            if (e.Type == kCadEntryGroup)
                out.push_back("G" + std::to_string(e.Record));
            else if (e.Type == kCadEntryLine)
                out.push_back(std::to_string(gCadLine[e.Record].x1 / 1000));
            else
                out.push_back("?");
        }
        return out;
    }
    std::pair<int, int> range(int16_t e)
    {
        int16_t first = -9, size = -9;
        GetGroupRange(e, first, size);
        return {first, size};
    }
    // [G1 (4), A, G2 (2), B, C]
    void nestedGroups()
    {
        group(4);
        line(1, kCadInGroup);
        group(2, kCadInGroup);
        line(2, kCadInGroup);
        line(3, kCadInGroup);
    }

    int16_t p = -1;
};

TEST_F(SheetEdit, EveryMemberOfANestedGroupBelongsToTheOutermostGroup)
{
    nestedGroups();
    for (int16_t e : {0, 1, 2, 3, 4})
        EXPECT_EQ(range(e), std::make_pair(0, 5)) << "entry " << e;
    int16_t first = 0, size = 0, levels = 1, part = -1;
    // With levels 1, entry 2 answers with the nested group itself, entries 2 to 4. The part goes
    // in as -1 and comes back as the current one.
    GetGroupRangeInPart(2, first, size, levels, part);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(part, p);
    EXPECT_TRUE(IsGroupStart(1));
    line(9);
    EXPECT_EQ(range(5), std::make_pair(5, 1));
}

TEST_F(SheetEdit, UngroupingTheOuterGroupKeepsTheNestedGroupWhole)
{
    nestedGroups();
    UngroupElement(3);   // a member: its outermost group goes
    EXPECT_TRUE(entry(p, 0).Type & kCadDeleted);
    EXPECT_FALSE(IsGroupStart(0));
    EXPECT_FALSE(entry(p, 1).Flags & kCadInGroup);
    EXPECT_FALSE(entry(p, 2).Flags & kCadInGroup);
    EXPECT_TRUE(entry(p, 3).Flags & kCadInGroup);
    EXPECT_EQ(range(4), std::make_pair(2, 3));
    EXPECT_EQ(range(1), std::make_pair(1, 1));
}

TEST_F(SheetEdit, GroupingMovesTheSelectionIntoANewGroupAtTheEnd)
{
    line(1, kCadSelected | kCadFixed);
    line(2);
    line(3, kCadSelected);
    entry(p, 2).Group = 77;
    GroupSelected();
    EXPECT_EQ(order(), (std::vector<std::string>{"2", "G2", "1", "3"}));
    EXPECT_EQ(entry(p, 1).Flags & kCadSelected, kCadSelected);
    EXPECT_EQ(entry(p, 2).Flags, kCadSelected | kCadInGroup | kCadFixed);
    EXPECT_EQ(entry(p, 3).Flags, kCadSelected | kCadInGroup);
    EXPECT_EQ(entry(p, 3).Group, 77);
    EXPECT_EQ(range(3), std::make_pair(1, 3));

    ClearCurrentSelection();
    GroupSelected();
    EXPECT_EQ(order(), (std::vector<std::string>{"2", "G2", "1", "3"}));
}

TEST_F(SheetEdit, GroupingASelectedGroupNestsIt)
{
    nestedGroups();
    SelectAllElements(p);
    line(9, kCadSelected);
    EXPECT_EQ(SelectionHasGroups(), 1);
    GroupSelected();
    EXPECT_EQ(order(), (std::vector<std::string>{"G6", "G4", "1", "G2", "2", "3", "9"}));
    EXPECT_EQ(range(4), std::make_pair(0, 7));
    EXPECT_EQ(CountSelectedElements(), 1);
}

TEST_F(SheetEdit, GroupsAreFoundByTheirIdentifier)
{
    nestedGroups();
    entry(p, 2).Group = 5;
    EXPECT_EQ(GetGroupMemberInfo(0, 5), 2);
    EXPECT_EQ(GetGroupMemberInfo(0, 6), -1);
    int16_t part = -1;
    EXPECT_EQ(FindGroupById(5, 0, 0, 0, part), 2);
    // The fourth argument is where the search starts; from entry 3 on no group has this number.
    EXPECT_EQ(FindGroupById(5, 0, 0, 3, part), -1);
    EXPECT_EQ(FindSelectedGroupById(5), -1);
    entry(p, 2).Flags |= kCadSelected;
    EXPECT_EQ(FindSelectedGroupById(5), 2);
    vb::Array<PlanPoint> pts;
    int16_t n = 0;
    GetGroupLinePoints(0, pts, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(pts.ubound(), 5);
    EXPECT_EQ(pts[2], (PlanPoint{3000, 0}));
}

TEST_F(SheetEdit, AChainedRunEndsAtItsFirstEntryWithoutTheChainBit)
{
    line(1, kCadChained);
    line(2, kCadChained);
    line(3);
    line(4);
    struct Case { int16_t e; int first, size; bool member; };
    // Entry 2 has no chain bit but closes the run that 0 and 1 begin, so it is a member. Entry 3
    // stands alone.
    for (const Case c : {Case{0, 0, 3, true}, Case{1, 0, 3, true}, Case{2, 0, 3, true}, Case{3, 3, 1, false}}) {
        int16_t first = 0, size = 0;
        FindChainOfElement(c.e, first, size);
        EXPECT_EQ(std::make_pair(int(first), int(size)), std::make_pair(c.first, c.size)) << "entry " << c.e;
        EXPECT_EQ(IsChainMember(c.e), c.member) << "entry " << c.e;
    }
    int32_t lines = 1, texts = 0;
    CountChainLinesAndTexts(1, lines, texts);
    // The count is added to the value passed in: 1 + 3.
    EXPECT_EQ(lines, 4);
    SetElementChained(3);   // a chain bit on the last entry ends the run at the list's end
    int16_t first = 0, size = 0;
    FindChainOfElement(3, first, size);
    EXPECT_EQ(std::make_pair(int(first), int(size)), std::make_pair(3, 1));
    EXPECT_TRUE(IsChainMember(3));
}

TEST_F(SheetEdit, ALineIsHitOnlyWithinItsSpanAndStrictlyInsideTheTolerance)
{
    AddLineElement({0, 0}, {100, 0}, 1, 0, 0);
    struct Case { float x, y, tol; int16_t hit; float tolAfter; };
    // The distance is rounded to a whole number, halves to the even one, and must be below tol:
    // 2.5 becomes 2 and hits under 3, 3.5 becomes 4 and misses under 4. {103, 1} misses because it
    // lies past the line's end. On a hit tol becomes the distance.
    const Case cases[] = {
        {50, 4, 5, 0, 4},   {50, 5, 5, -1, 5}, {103, 1, 5, -1, 5}, {100, 1, 5, 0, 1},
        {50, 2.5f, 3, 0, 2}, {50, 3.5f, 4, -1, 4}, {50, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        int16_t start = -1;
        float tol = c.tol;
        EXPECT_EQ(HitTestElement(c.x, c.y, start, tol), c.hit) << c.x << "," << c.y << " tol " << c.tol;
        EXPECT_EQ(tol, c.tolAfter) << c.x << "," << c.y;
        EXPECT_EQ(start, 0);
    }
}

TEST_F(SheetEdit, TheTopmostElementIsHitAndStartStepsDown)
{
    CadFont font;
    AddTextElement({0, 0}, {100, 100}, QStringLiteral("a"), font, 0, 0, 0);
    AddTextElement({50, 50}, {150, 150}, QStringLiteral("b"), font, 0, 0, 0);
    AddTextElement({300, 100}, {200, 0}, QStringLiteral("right to left"), font, 0, 0, 0);
    AddRectElement({0, 0}, {10, 10});
    int16_t start = -1;
    float tol = 5;
    // Each call steps start down by one, with -1 wrapping to the last entry, and searches downward
    // from there. It goes to 3, then 2, and both times entry 1 is the first box around the point.
    // From 0 nothing is left.
    EXPECT_EQ(HitTestElement(60, 60, start, tol), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(HitTestElement(60, 60, start, tol), 1);   // start only steps by one
    EXPECT_EQ(start, 2);
    start = 0;
    EXPECT_EQ(HitTestElement(60, 60, start, tol), -1);
    EXPECT_EQ(start, -1);
    start = -1;
    EXPECT_EQ(HitTestElement(250, 50, start, tol), 2);   // corners stored right to left
    start = -1;
    EXPECT_EQ(HitTestNextElement(kCadEntryText, 5, 5, start, tol), 0);

    entry(p, 2).Record = 99;   // a record outside its table is never hit
    start = -1;
    EXPECT_EQ(HitTestElement(250, 50, start, tol), -1);
}

TEST_F(SheetEdit, FilledPolylinesAreHitInTheirBoxOpenOnesNearTheirSegments)
{
    vb::Array<PlanPoint> pts(3);
    pts[0] = {0, 0}, pts[1] = {100, 0}, pts[2] = {100, 100};
    AddPolylineElement(pts, 3, 0, 0, 1, 2);
    int16_t start = -1;
    float tol = 1;
    // {10, 90} is outside the triangle but inside its box, which is enough with Flags 2. Such a
    // hit leaves tol alone.
    EXPECT_EQ(HitTestElement(10, 90, start, tol), 0);
    EXPECT_EQ(tol, 1);
    gCadPoly[entry(p, 0).Record].Flags = 0;
    // The call changes start, so it is set anew before each search, as is tol after a hit.
    start = -1;
    EXPECT_EQ(HitTestElement(10, 90, start, tol), -1);
    start = -1, tol = 3;
    EXPECT_EQ(HitTestElement(98, 50, start, tol), 0);
    EXPECT_EQ(tol, 2);
    gCadPoly[entry(p, 0).Record].Flags = 1;   // closed: the side back to point 0
    start = -1, tol = 3;
    // The closing side runs from {100, 100} to {0, 0}. The point is about 0.7 away, which comes
    // back as 1.
    EXPECT_EQ(HitTestElement(50, 51, start, tol), 0);
    EXPECT_EQ(tol, 1);
}

TEST_F(SheetEdit, AClosedPolylinePicksItsClosingEdgeAndItsVertices)
{
    vb::Array<PlanPoint> pts(4);
    pts[0] = {0, 0}, pts[1] = {100, 0}, pts[2] = {100, 100}, pts[3] = {0, 100};
    // Makes the polyline entry 1, so its index can't be mistaken for the zeros of a miss.
    line(7);
    const int16_t e = AddPolylineElement(pts, 4, 0, 0, 1, 1);
    EXPECT_EQ(PickPolylineVertex(1, 50, 5), (std::array<int32_t, 4>{0, 0, 0, 0}));   // not selected
    entry(p, e).Flags = kCadSelected;
    // The result is 2 for a side or 1 for a vertex, then the entry, then the index. Side 3 runs
    // from point 3 back to point 0. At {100, 100} two sides meet, but the vertex wins.
    EXPECT_EQ(PickPolylineVertex(1, 50, 5), (std::array<int32_t, 4>{2, e, 3, 0}));
    EXPECT_EQ(PickPolylineVertex(100, 100, 5), (std::array<int32_t, 4>{1, e, 2, 0}));
    EXPECT_EQ(PickPolylineVertex(50, 2, 5), (std::array<int32_t, 4>{2, e, 0, 0}));
    EXPECT_EQ(PickPolylineVertex(50, 50, 5), (std::array<int32_t, 4>{0, 0, 0, 0}));
    gCadPoly[entry(p, e).Record].Flags = 0;   // open: no closing edge, point 0 a vertex
    EXPECT_EQ(PickPolylineVertex(1, 50, 5), (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(PickPolylineVertex(1, 1, 5), (std::array<int32_t, 4>{1, e, 0, 0}));
}

TEST_F(SheetEdit, RectangleSelectionTogglesWhatLiesWhollyInside)
{
    line(0);                                  // 0..100: inside
    AddLineElement({0, 50}, {200, 50}, 1, 0, 0);   // touches the right border
    group(2);
    AddLineElement({10, 10}, {20, 10}, 1, 0, 0);
    AddLineElement({10, 10}, {500, 10}, 1, 0, 0);
    entry(p, 3).Flags = kCadInGroup;
    entry(p, 4).Flags = kCadInGroup;
    entry(p, 0).Flags = kCadSelected;
    // The corners may come in either order. The second line ends at x 200, on the border, which
    // isn't inside. One group member reaches to 500, so the whole group stays as it is.
    SelectElementsInRect({200, 100}, {-1, -1});
    EXPECT_FALSE(entry(p, 0).Flags & kCadSelected);   // was selected: toggled off
    EXPECT_FALSE(entry(p, 1).Flags & kCadSelected);
    for (int e : {2, 3, 4})
        EXPECT_FALSE(entry(p, e).Flags & kCadSelected) << e;
    SelectElementsInRect({-1, -1}, {501, 100});
    for (int e : {0, 1, 2, 3, 4})
        EXPECT_TRUE(entry(p, e).Flags & kCadSelected) << e;
    EXPECT_EQ(CountSelectedElements(), 3);
    EXPECT_EQ(FindFirstSelectedElement(), 0);
}

TEST_F(SheetEdit, SelectionCountsGroupsOnceAndFindsByType)
{
    group(5, kCadSelected);
    for (int i = 0; i < 5; ++i)
        line(i, kCadSelected | kCadInGroup);
    line(8, kCadSelected);
    line(9, kCadSelected);
    EXPECT_EQ(CountSelectedElements(), 3);
    ClearCurrentSelection();
    line(10, kCadSelected);
    CadFont font;
    AddTextElement({0, 0}, {1, 1}, QStringLiteral("t"), font, 0, 0, 0);
    line(11, kCadSelected);
    int16_t start = 0;
    // The selected lines are at 8 and 10, with a text between. start comes back one past the hit,
    // ready for the next call, and stays put when nothing is found.
    EXPECT_EQ(FindNextSelectedOfType(kCadEntryLine, start), 8);
    EXPECT_EQ(start, 9);
    EXPECT_EQ(FindNextSelectedOfType(kCadEntryLine, start), 10);
    EXPECT_EQ(start, 11);
    EXPECT_EQ(FindNextSelectedOfType(kCadEntryLine, start), -1);
    EXPECT_EQ(start, 11);
    ToggleElementSelected(8);
    SetElementSelected(50, -1);   // past the count: nothing
    EXPECT_FALSE(IsElementSelected(8));
}

TEST_F(SheetEdit, BoxesCoverTheSelectionTheGroupAndTheRun)
{
    AddLineElement({0, 0}, {10, 5}, 1, 0, 0);
    entry(p, 0).Flags = kCadSelected;
    PlanPoint mn, mx;
    GetSelectionBounds(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{0, 0}));
    // The selection box ends one beyond the largest coordinates, 10 + 1 and 5 + 1; the group and
    // run boxes below don't. With nothing selected the minimum stays above the maximum.
    EXPECT_EQ(mx, (PlanPoint{11, 6}));
    ClearCurrentSelection();
    GetSelectionBounds(mn, mx);
    EXPECT_EQ(mn, (PlanPoint{INT32_MAX, INT32_MAX}));
    EXPECT_EQ(mx, (PlanPoint{INT32_MIN + 1, INT32_MIN + 1}));

    nestedGroups();   // entries 1..5, lines at 1000..3100
    GetElementBounds(5, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{1000, 0}));
    EXPECT_EQ(mx, (PlanPoint{3100, 0}));
    entry(p, 0).Flags = kCadChained;
    GetChainBounds(0, mn, mx);
    EXPECT_EQ(mn, (PlanPoint{0, 0}));
    EXPECT_EQ(mx, (PlanPoint{10, 5}));   // the group entry after it has no box
}

TEST_F(SheetEdit, DeletingTakesTheWholeGroupAndTheNextEntryOfARun)
{
    nestedGroups();
    line(7, kCadChained);
    line(8);
    line(9);
    int16_t part = -1;
    MarkElementDeleted(3, part);
    EXPECT_EQ(part, p);
    for (int e : {0, 1, 2, 3, 4})
        EXPECT_TRUE(entry(p, e).Type & kCadDeleted) << e;
    MarkElementDeleted(5, part);
    EXPECT_TRUE(entry(p, 6).Type & kCadDeleted);
    EXPECT_FALSE(entry(p, 7).Type & kCadDeleted);
}

TEST_F(SheetEdit, DeletingTheSelectionPacksThePartAndFreesTheRecord)
{
    line(1);
    line(2, kCadSelected);
    group(2, kCadSelected);
    line(3, kCadSelected | kCadInGroup);
    line(4, kCadSelected | kCadInGroup);
    line(5);
    // Read before the deletion, since packing gives entry 1 to another line.
    const int32_t r = entry(p, 1).Record;
    int16_t part = -1;
    DeleteSelectedElements(part);
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "5"}));
    bool free = false;
    for (int32_t f = gCadLineHead.Free; f != -1 && !free; f = gCadLine[f].x1)
        free = f == r;
    // A record given back is either in the free chain or cut off the end of the table.
    EXPECT_TRUE(free || r >= gCadLineHead.Count);
    DeleteSelectedElements(part);   // nothing selected: nothing changes
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "5"}));
}

TEST_F(SheetEdit, UndoSwapsWithTheSnapshotSoASecondUndoRedoes)
{
    line(1);
    line(2, kCadSelected);
    EXPECT_FALSE(HasUndoPart());
    SaveUndo();
    EXPECT_TRUE(HasUndoPart());
    int16_t part = -1;
    DeleteSelectedElements(part);
    EXPECT_EQ(order(), (std::vector<std::string>{"1"}));
    RestoreUndo();
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "2"}));
    RestoreUndo();
    EXPECT_EQ(order(), (std::vector<std::string>{"1"}));
    RestoreUndo();
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(GetCurrentPart(), p);

    // The snapshot does not follow later edits.
    SaveUndo();
    gCadLine[entry(p, 0).Record].x1 = 555000;
    RestoreUndo();
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "2"}));

    ResetUndoPart();
    EXPECT_FALSE(HasUndoPart());
    RestoreUndo();
    EXPECT_EQ(order(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(SheetEdit, FrontAndBackMoveTheSelectionKeepingItsOrder)
{
    struct Case { bool front; std::vector<std::string> want; };
    // Front is the end of the list, where the hit test looks first.
    for (const Case& c : {Case{true, {"0", "2", "4", "1", "3"}}, Case{false, {"1", "3", "0", "2", "4"}}}) {
        part(p).Count = 0;
        for (int i = 0; i < 5; ++i)
            line(i, (i == 1 || i == 3) ? kCadSelected : 0);
        const int16_t parts = gCadPartCount;
        c.front ? BringSelectionToFront() : SendSelectionToBack();
        EXPECT_EQ(order(), c.want);
        EXPECT_EQ(CountSelectedElements(), 2);
        EXPECT_EQ(FindPart(QStringLiteral("$$temp") + QString::number(parts) + QStringLiteral("$$")), -1);
    }
    ClearCurrentSelection();
    const auto before = order();
    const int16_t parts = gCadPartCount;
    // With nothing selected the part table must not grow either.
    BringSelectionToFront();
    EXPECT_EQ(order(), before);
    EXPECT_EQ(gCadPartCount, parts);
}

} // namespace
