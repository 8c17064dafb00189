// Parts, element adders, groups, entry access, compaction and books of the
// sheet document.
#include <QDir>
#include <QImage>

#include "platform/ui/controls.h"

#include "sheet_fixture.h"

using namespace CADModule;

namespace {

// Checks the sheet document by calling its functions and then reading its global tables directly.
// An element is a record in the table of its type, such as gCadLine, plus an entry in a part's
// Elems that names it by Type and Record; the adders make both and return the entry's index. Books
// refer to their page parts by name. The literal indexes hold only because the base fixture resets
// the globals before each test, leaving three parts with part 0 current, so calls inside a test
// can't be reordered freely.
class SheetDocument : public SheetTest {};

TEST_F(SheetDocument, ResetGivesPaperFramePaperAndSitePlan)
{
    // Gives the line table something to forget, or the gCadLineHead check below would pass without
    // any reset.
    addLine();
    ClearSheetData();
    ResetSheetDocument();
    ASSERT_EQ(gCadPartCount, 3);
    EXPECT_EQ(gCadPartMax, 10);
    const struct {
        const char16_t* name;
        int16_t flags;
        float scale;
    } want[] = {{u"用紙枠", 0x4, 1.0f}, {u"用紙", 0, 1.0f}, {u"敷地図", 0x4, 0.01f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(part(int16_t(i)).Name, QString::fromUtf16(want[i].name));
        EXPECT_EQ(part(int16_t(i)).Flags, want[i].flags);
        EXPECT_EQ(part(int16_t(i)).Scale, want[i].scale);
        EXPECT_EQ(part(int16_t(i)).UseCount, 1);
        EXPECT_EQ(part(int16_t(i)).Count, 0);
    }
    EXPECT_EQ(gCadCurPart, 0);
    EXPECT_EQ(gCadBookCount, 0);
    EXPECT_EQ(gCadLineHead, CadTableHead{});
    EXPECT_EQ(gCadGroupOpen, 0);
}

TEST_F(SheetDocument, PartSlotsAreReusedAndTheTableGrowsByThree)
{
    // The presets hold slots 0 to 2, so this takes slot 3. Freeing slot 1 leaves a hole, which the
    // next AllocPart fills before it extends the table.
    AllocPart(QStringLiteral("a"));
    ReleasePart(1);
    EXPECT_EQ(AllocPart(QStringLiteral("b")), 1);
    // Six more parts fill slots 4 to 9. Count then equals gCadPartMax, so the next part must
    // enlarge the table from 10 to 13.
    for (int i = 4; i < 10; ++i)
        AllocPart(QStringLiteral("x"));
    ASSERT_EQ(gCadPartCount, 10);
    EXPECT_EQ(AllocPart(QStringLiteral("y")), 10);
    EXPECT_EQ(gCadPartMax, 13);
    EXPECT_EQ(part(10).Scale, 1.0f);
}

TEST_F(SheetDocument, ReleaseFreesAtTheLastHolderOnly)
{
    // Two holders: the first release lowers the count to 1 and the name is still found. The second
    // frees the slot and hides the name.
    part(1).UseCount = 2;
    ReleasePart(1);
    EXPECT_EQ(FindPart(QStringLiteral("用紙")), 1);
    ReleasePart(1);
    EXPECT_EQ(FindPart(QStringLiteral("用紙")), -1);
    EXPECT_EQ(part(1).UseCount, 0);
    ReleasePart(1);   // already free
    EXPECT_EQ(part(1).UseCount, 0);

    addLine();
    ReleasePart(0);   // the current part
    EXPECT_EQ(gCadCurPart, -1);
    EXPECT_EQ(part(0).Count, 0);
    EXPECT_TRUE(part(0).Elems.empty());
    for (int16_t bad : {int16_t(-1), int16_t(3), int16_t(500)})
        ReleasePart(bad);
    EXPECT_EQ(part(2).UseCount, 1);
}

TEST_F(SheetDocument, NestedGroupsCountTheirMembers)
{
    PushElementGroup();
    addLine();
    addLine();
    PushElementGroup();
    addLine();
    PopElementGroup();
    PopElementGroup();
    ASSERT_EQ(part(0).Count, 5);
    // The fields are Type, Record, Flags and Group. A group entry stands before its members and
    // counts them in Record: the outer 4 is two lines, the inner group entry and that group's
    // line. Flag 8 is on what was added while a group was open, the inner group entry included.
    const CadElemRef want[] = {{6, 4, 0, 0}, {1, 0, 8, 0}, {1, 1, 8, 0}, {6, 1, 8, 0}, {1, 2, 8, 0}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entry(0, int16_t(i)), want[i]) << i;
    EXPECT_EQ(gCadGroupOpen, 0);
    EXPECT_EQ(gCadGroupStack.Depth, 0);

    // An empty group leaves nothing behind.
    PushElementGroup();
    // Closing a group without members takes its entry out again, so Count stays 5.
    PopElementGroup();
    EXPECT_EQ(part(0).Count, 5);
    addLine();
    EXPECT_EQ(entry(0, 5).Flags, 0);
}

TEST_F(SheetDocument, GroupsNestDeeperThanTheStackCapacity)
{
    // Each round adds a group entry and a line, 24 entries in all. The outermost group counts the
    // 23 after it; the twelfth, at entry 22, counts only its own line.
    for (int i = 0; i < 12; ++i) {
        PushElementGroup();
        addLine();
    }
    for (int i = 0; i < 12; ++i)
        PopElementGroup();
    EXPECT_EQ(gCadGroupStack.Max, 15);
    EXPECT_EQ(entry(0, 0).Record, 23);
    EXPECT_EQ(entry(0, 22).Record, 1);
}

TEST_F(SheetDocument, WithoutCurrentPartElementsGoToTheLooseList)
{
    SelectPart(-1);
    // The adder returns 0 both times, though the second entry lands at gCadLoose[1]. The result is
    // no index into the loose list.
    EXPECT_EQ(addLine(), 0);
    EXPECT_EQ(addLine(), 0);
    EXPECT_EQ(gCadLooseCount, 2);
    EXPECT_EQ(gCadLooseMax, 20);
    EXPECT_EQ(gCadLoose[1], (CadElemRef{1, 1, 0, 0}));
}

TEST_F(SheetDocument, AddersRefuseDegenerateElements)
{
    vb::Array<PlanPoint> one(0);
    const struct {
        const char* name;
        int16_t got, want;
    } cases[] = {
        {"empty text", AddTextElement({0, 0}, {10, 10}, QString(), CadFont{}, 0, 0, 0), 0},
        {"one-point polyline", AddPolylineElement(one, 1, 0, 0, 1, 0), -1},
        {"segment of equal points", AddSegmentElement({5, 5}, {5, 5}, 1, 0, 0), -1},
        {"rectangle of equal points", AddRectElement({5, 5}, {5, 5}), -1},
        {"image of width 0", AddImageElement({0, 0}, 0, 10, QString(), nullptr), -1},
        {"image of negative height", AddImageElement({0, 0}, 10, -1, QString(), nullptr), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
    // A refusal may leave neither an entry in the part nor a record in a table.
    EXPECT_EQ(part(0).Count, 0);
    EXPECT_EQ(gCadTextHead.Count + gCadPolyHead.Count + gCadRectHead.Count + gCadImageHead.Count, 0);
    // A line of two equal points is kept.
    EXPECT_EQ(AddLineElement({1, 1}, {1, 1}, 1, 0, 0), 0);
}

TEST_F(SheetDocument, AddersFillTheirRecords)
{
    CadFont f;
    f.Name = QStringLiteral("ＭＳ ゴシック");
    f.Size = 10.5;
    f.Bold = true;
    ASSERT_EQ(AddTextElement({1, 2}, {3, 4}, QStringLiteral("題\r名"), f, 0xFF, 9, 30.0f), 0);
    const CadTextRec& t = gCadText[0];
    EXPECT_EQ(t.Text, QStringLiteral("題\r名"));
    EXPECT_EQ(gCadFont[t.Font], f.Name);
    EXPECT_EQ(t.Size, 10.5f);
    // True is stored as -1, not 1.
    EXPECT_EQ(t.Bold, -1);
    EXPECT_EQ(t.Italic, 0);
    EXPECT_EQ(t.Align, 9);
    EXPECT_EQ(t.Angle, 30.0f);

    // The result 1 is the entry's index, after the text, while the record is the first of its own
    // table. The corners are sorted: {50, 5} and {10, 40} become 10, 5, 50, 40.
    ASSERT_EQ(AddRectElement({50, 5}, {10, 40}), 1);
    EXPECT_EQ(gCadRect[0], (CadRectRec{10, 5, 50, 40}));

    vb::Array<PlanPoint> pts(2);
    pts[0] = {0, 0};
    pts[1] = {10, 0};
    pts[2] = {10, 10};
    ASSERT_EQ(AddPolylineElement(pts, 3, 1, 2, 3, 1), 2);
    EXPECT_EQ(gCadPoly[0].PointCount, 3);
    EXPECT_EQ(gCadPoly[0].Points[2], (PlanPoint{10, 10}));
    // A polyline is split over two tables at the same index: gCadPoly has the points, gCadPolyPts
    // the codes and the pen style. For three points Codes runs to index 3, one beyond the last
    // point.
    EXPECT_EQ(gCadPolyPts[0].Codes.ubound(), 3);
    // A segment is stored as a polyline, hence record 1 of the same tables.
    ASSERT_EQ(AddSegmentElement({0, 0}, {5, 0}, 2, 7, 3), 3);
    EXPECT_EQ(gCadPolyPts[1].PenStyle, 3);
    EXPECT_EQ(gCadPoly[1].Flags, 0);
    EXPECT_GE(gCadPolyPts.ubound(), gCadPoly.ubound());

    ASSERT_EQ(AddFormObjectElement({1, 1}, 10, 10, QStringLiteral("ObjCheck")), 4);
    EXPECT_EQ(gCadObject[0].Kind, QStringLiteral("ObjCheck"));
}

TEST_F(SheetDocument, FontNamesDifferingInCaseAreTwoFonts)
{
    EXPECT_EQ(InternFontName(QStringLiteral("Arial")), 0);
    EXPECT_EQ(InternFontName(QStringLiteral("arial")), 1);
    EXPECT_EQ(InternFontName(QStringLiteral("Arial")), 0);
    EXPECT_EQ(gCadFontMax, 5);
}

TEST_F(SheetDocument, CopiesShareOrDuplicateRecords)
{
    addLine(7);
    entry(0, 0).Flags = kCadSelected;
    entry(0, 0).Group = 12;
    // 0 shares the record: the copy points at record 0 and is marked kCadFixed, while the
    // selection and the group number 12 stay behind.
    const int16_t shared = CopyElementRef(0, 0);
    EXPECT_EQ(entry(0, shared), (CadElemRef{1, 0, kCadFixed, 0}));
    // With -1 the copy gets a record of its own, equal in content, and isn't marked fixed.
    const int16_t own = CopyElementRef(0, -1);
    EXPECT_EQ(entry(0, own).Record, 1);
    EXPECT_EQ(entry(0, own).Flags, 0);
    EXPECT_EQ(gCadLine[1], gCadLine[0]);

    // A group entry's member count comes back as it is, nothing allocated.
    EXPECT_EQ(DuplicateElementRecord(CadElemRef{6, 3, 0, 0}, 3), 3);
    EXPECT_EQ(gCadLineHead.Count, 2);
    // A record outside its table (a damaged file) is left alone.
    EXPECT_EQ(DuplicateElementRecord(CadElemRef{1, 99, 0, 0}, 99), 99);
}

TEST_F(SheetDocument, PartsAreFoundByExactNameWhileLive)
{
    EXPECT_EQ(FindPart(QStringLiteral("用紙")), 1);
    const int16_t p = AllocPart(QStringLiteral("Plan"));
    EXPECT_EQ(FindPart(QStringLiteral("plan")), -1);
    ReleasePart(p);
    EXPECT_EQ(FindPart(QStringLiteral("Plan")), -1);
    // The scale argument counts only when the part has to be made: 敷地図 keeps 0.01, the new part
    // gets 0.5.
    EXPECT_EQ(FindOrAddPart(QStringLiteral("敷地図"), 0.5f), 2);
    EXPECT_EQ(part(2).Scale, 0.01f);
    const int16_t n = FindOrAddPart(QStringLiteral("新"), 0.5f);
    EXPECT_EQ(part(n).Scale, 0.5f);
    int16_t which = -1, type = 0, flags = 0;
    int32_t record = 0;
    SelectPart(n);
    addLine();
    // This call and GetElementEntry take only an entry index and work on the current part, here n,
    // which the latter reports in its last argument.
    SetElementGroup(0, 77);
    EXPECT_EQ(GetElementEntry(0, type, record, flags, which), 77);
    EXPECT_EQ(which, n);
    EXPECT_EQ(type, 1);
}

TEST_F(SheetDocument, SelectionReadersLookAtDeletedAndFixedBits)
{
    addLine();
    entry(0, 0).Flags = kCadSelected | kCadFixed;
    int16_t type = 0, flags = 0, group = 0;
    // The value -5 shows that the outputs are filled even when the call returns false because of
    // the fixed bit.
    int32_t record = -5;
    EXPECT_FALSE(GetSelectableElement(0, type, record, flags, group));
    EXPECT_EQ(record, 0);
    EXPECT_EQ(flags, kCadSelected | kCadFixed);
    EXPECT_TRUE(IsElementSelected(0));
    // Deletion is a bit in Type, so Flags still holds kCadSelected and IsElementSelected has to
    // look at both.
    entry(0, 0).Type |= kCadDeleted;
    EXPECT_FALSE(IsElementSelected(0));
    SetElementMark(0, -1);
    EXPECT_TRUE(IsElementMarked(0));
    SetElementMark(0, 0);
    EXPECT_EQ(GetElementFlags(0), kCadSelected | kCadFixed);
}

TEST_F(SheetDocument, CopyingSelectedEntriesTakesWholeGroups)
{
    PushElementGroup();
    addLine();
    addLine();
    addLine();
    PopElementGroup();
    PushElementGroup();   // unselected group, selected members
    addLine();
    PopElementGroup();
    addLine();
    entry(0, 0).Flags |= kCadSelected;
    entry(0, 5).Flags |= kCadSelected;
    const int16_t d = AllocPart(QStringLiteral("d"));
    // Selected are group entry 0 and entry 5. The group takes its three unselected members along,
    // giving 4 entries; entry 5 is passed over because its own group entry, 4, isn't selected. The
    // 0 makes the copies share records, so the third line still refers to record 2.
    CopyPartElements(0, d, 0);
    EXPECT_EQ(part(d).Count, 4);
    EXPECT_EQ(part(d).Elems[0].Type, kCadEntryGroup);
    EXPECT_EQ(part(d).Elems[3].Record, 2);

    // Nothing selected: nothing happens.
    for (int i = 0; i < part(0).Count; ++i)
        entry(0, int16_t(i)).Flags &= ~kCadSelected;
    CopyPartElements(0, d, 0);
    EXPECT_EQ(part(d).Count, 4);
}

TEST_F(SheetDocument, CopyPartCompactsAndKeepsSharedRecords)
{
    addLine();
    addLine();
    addLine();
    CopyElementRef(0, 0);   // shares record 0
    entry(0, 1).Type |= kCadDeleted;
    const int16_t d = AllocPart(QStringLiteral("d"));
    part(0).Scale = 0.02f;
    // The deleted entry is dropped, leaving 3 of 4. With -1 ordinary entries get new records, but
    // entry 3 was marked fixed by CopyElementRef and goes on sharing record 0.
    CopyPart(0, d, -1);
    ASSERT_EQ(part(d).Count, 3);
    EXPECT_EQ(part(d).Scale, 0.02f);
    EXPECT_EQ(part(d).Elems[2].Record, 0);   // the shared one
    EXPECT_NE(part(d).Elems[0].Record, 0);
    // CopyPartElements duplicates even a fixed entry.
    entry(0, 3).Flags |= kCadSelected;
    const int16_t e = AllocPart(QStringLiteral("e"));
    CopyPartElements(0, e, -1);
    EXPECT_NE(part(e).Elems[0].Record, 0);
    EXPECT_TRUE(part(e).Elems[0].Flags & kCadFixed);
}

TEST_F(SheetDocument, CompactionCutsUnreferencedTails)
{
    // Both cases keep one used record. Of 30 lines the 29 unused ones are cut, leaving Count 1 and
    // Max 11. Of 10 lines the nine unused ones stay in the table and are chained as free.
    const struct {
        int lines;
        int32_t count, max;
    } cases[] = {{30, 1, 11}, {10, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        ResetSheetDocument();
        for (int i = 0; i < c.lines; ++i)
            addLine(i);
        // Drops the entries but not their records, which are then unreferenced.
        part(0).Count = 1;
        CompactElementArrays();
        EXPECT_EQ(gCadLineHead.Count, c.count);
        EXPECT_EQ(gCadLineHead.Max, c.max);
        // Free records chain upward from the lowest through x1.
        if (c.count == 10) {
            // The chain runs 1, 2 and so on to 9, where -1 ends it. AllocLineRecord takes its
            // head.
            EXPECT_EQ(gCadLineHead.Free, 1);
            EXPECT_EQ(gCadLine[1].x1, 2);
            EXPECT_EQ(gCadLine[9].x1, -1);
            EXPECT_EQ(AllocLineRecord(), 1);
        }
    }
    // Texts and polylines shrink to the last record used.
    ResetSheetDocument();
    for (int i = 0; i < 30; ++i) {
        AddTextElement({0, 0}, {1, 1}, QStringLiteral("t"), CadFont{}, 0, 0, 0);
        AddSegmentElement({0, 0}, {1, i + 1}, int16_t(i), 0, 0);
    }
    part(0).Count = 4;   // texts 0, 1 and polylines 0, 1
    CompactElementArrays();
    EXPECT_EQ(gCadTextHead.Count, 2);
    EXPECT_EQ(gCadTextHead.Max, 12);
    EXPECT_EQ(gCadPolyHead.Count, 2);
    EXPECT_EQ(gCadPolyPts.ubound(), gCadPolyHead.Max);
    EXPECT_EQ(gCadPolyHead.Free, -1);
    // Polyline 1 behind it is still used, so record 0 can't be cut off: Count stays 2 and the
    // record becomes the only free one.
    entry(0, 1).Type |= kCadDeleted;     // polyline 0 loses its only entry
    CompactElementArrays();
    EXPECT_EQ(gCadPolyHead.Count, 2);
    EXPECT_EQ(gCadPolyHead.Free, 0);
    EXPECT_EQ(gCadPoly[0].Width, -1);    // chained through its width
    EXPECT_EQ(AllocPolyRecord(), 0);
}

TEST_F(SheetDocument, CompactionKeepsRecordsEveryHolderUses)
{
    for (int i = 0; i < 30; ++i)
        addLine(i);
    const int16_t undo = AllocPart(QStringLiteral("$$undo$$"));
    SelectPart(undo);
    part(undo).Count = 0;
    int16_t p = undo;
    AddElementRef(kCadEntryLine, 20, p);
    const int16_t stored = AllocPart(QStringLiteral("stored"));
    part(stored).Flags = 0x2000;
    p = stored;
    AddElementRef(kCadEntryLine, 25, p);
    SelectPart(-1);
    // The part is passed by reference, and the assignment p = -1 yields p itself. The entry goes
    // to the loose list.
    AddElementRef(kCadEntryLine, 29, p = -1);
    // Part 0 lets go of its lines, so records 20, 25 and 29 are each held by one other user.
    part(0).Count = 0;
    CompactElementArrays();
    // Record 29 is the last of the table and in use, so no tail can be cut. Unused records go into
    // the free chain, which must not contain the three held ones.
    EXPECT_EQ(gCadLineHead.Count, 30);
    for (int32_t r = gCadLineHead.Free; r != -1; r = gCadLine[r].x1)
        EXPECT_TRUE(r != 20 && r != 25 && r != 29) << r;
}

TEST_F(SheetDocument, RenumberingMovesRecordsToTheLowestIndexes)
{
    for (int i = 0; i < 10; ++i)
        addLine(i * 10);
    // The part uses records 5 to 9 only.
    for (int i = 0; i < 5; ++i)
        entry(0, int16_t(i)) = entry(0, int16_t(i + 5));
    part(0).Count = 5;
    RenumberAllParts();
    // Contents move with the numbers: entry 0 referred to record 5 with x1 50, and now record 0
    // has x1 50.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entry(0, int16_t(i)).Record, i);
        EXPECT_EQ(gCadLine[i].x1, (i + 5) * 10);
    }
    EXPECT_EQ(gCadLineHead.Free, 5);
    int free = 0;
    for (int32_t r = gCadLineHead.Free; r != -1; r = gCadLine[r].x1)
        ++free;
    EXPECT_EQ(free, 5);
    EXPECT_EQ(FindPart(QStringLiteral("$$temp3$$")), -1);
}

TEST_F(SheetDocument, PackingDropsDeletedEntriesInOrder)
{
    for (int i = 0; i < 25; ++i)
        addLine(i);
    entry(0, 0).Type |= kCadDeleted;
    entry(0, 3).Type |= kCadDeleted;
    // Later entries move up in order: without 0 and 3 the records run 1, 2, 4. With 23 entries Max
    // is 30; with 2 it shrinks to 12.
    PackPartEntries(0, false);
    EXPECT_EQ(part(0).Count, 23);
    EXPECT_EQ(part(0).Max, 30);
    EXPECT_EQ(entry(0, 0).Record, 1);
    EXPECT_EQ(entry(0, 2).Record, 4);
    part(0).Count = 2;
    PackPartEntries(0, false);
    EXPECT_EQ(part(0).Max, 12);
}

// ---- books ----------------------------------------------------------------------------

TEST_F(SheetDocument, FindOrAddBookMakesTheFirstPage)
{
    // A new book gets its first page at once: a part named after the book plus :ページ1, at scale
    // 0.01 and with kCadPartHold set.
    EXPECT_EQ(FindOrAddBook(QStringLiteral("平面図")), 0);
    ASSERT_EQ(gCadBook[0].PageCount, 1);
    const int16_t p = FindPart(QStringLiteral("平面図:ページ1"));
    ASSERT_GE(p, 0);
    EXPECT_EQ(part(p).Scale, 0.01f);
    EXPECT_TRUE(part(p).Flags & kCadPartHold);
    // The book is found by name and gets no second page. The part count stays 4, the three presets
    // and this page.
    EXPECT_EQ(FindOrAddBook(QStringLiteral("平面図")), 0);
    EXPECT_EQ(gCadBook[0].PageCount, 1);
    EXPECT_EQ(gCadPartCount, 4);
    EXPECT_EQ(FindOrAddBookPage(0, p), 0);
    EXPECT_EQ(gCadBook[0].PageCount, 1);
}

TEST_F(SheetDocument, PagesAreRemovedWithTheirOwnFields)
{
    const int16_t b = FindOrAddBook(QStringLiteral("立面図"));
    const int16_t first = FindPart(QStringLiteral("立面図:ページ1"));
    // A page takes over the book's Style when it is added: the second page gets 7, the third 9.
    // Each must keep its value when the pages shift.
    gCadBook[b].Style = 7;
    const int16_t second = CreateTempPart();
    FindOrAddBookPage(b, second);
    gCadBook[b].Style = 9;
    const int16_t third = CreateTempPart();
    // After a leading character 7 the rest of the part name is the page's own title. It follows
    // the page number, which is the index plus 1.
    part(third).Name = QChar(7) + QStringLiteral("南面");
    FindOrAddBookPage(b, third);
    EXPECT_EQ(GetPageTitle(b, 2), QStringLiteral("ページ3 南面"));
    EXPECT_EQ(GetPageTitle(b, 3), QString());
    EXPECT_EQ(GetPageTitle(-1, 0), QString());
    SelectPart(third);
    EXPECT_EQ(GetPageIndex(), 2);
    EXPECT_EQ(GetPageCount(), 3);

    RemovePageFromBook(b, first);
    ASSERT_EQ(gCadBook[b].PageCount, 2);
    EXPECT_EQ(gCadBook[b].Pages[0].PartName, part(second).Name);
    EXPECT_EQ(gCadBook[b].Pages[0].Style, 7);
    EXPECT_EQ(gCadBook[b].Pages[1].Style, 9);
    EXPECT_EQ(part(first).UseCount, 1);   // not released
    // For a part that isn't in the book the lookups differ: FindPageOfPart gives -1, FindPageIndex
    // gives 0. A 0 from the latter alone doesn't prove it is the first page.
    EXPECT_EQ(FindPageOfPart(b, first), -1);
    EXPECT_EQ(FindPageIndex(b, first), 0);
    EXPECT_FALSE(IsBookPage(b, first));
    EXPECT_FALSE(IsBookPage(-1, second));
    SelectPart(first);
    EXPECT_EQ(GetPageIndex(), 0);
    EXPECT_EQ(GetPageCount(), 0);
}

TEST_F(SheetDocument, ClearingPagesReleasesTheirPartsAndDropsMissingOnes)
{
    const int16_t b = AllocBook();
    gCadBook[b].Name = QStringLiteral("本");
    const int16_t kept = CreateTempPart();
    CadBookRec& book = gCadBook[b];
    book.Pages.redim(3);
    // Two names without a part stand side by side. A loop that removes one and then steps on would
    // skip the second.
    book.Pages[0].PartName = QStringLiteral("無い1");
    book.Pages[1].PartName = QStringLiteral("無い2");
    book.Pages[2].PartName = part(kept).Name;
    book.PageCount = 3;
    ASSERT_EQ(gCadBook[b].PageCount, 3);
    CADSubModule::ClearBookPages(b);
    EXPECT_EQ(gCadBook[b].PageCount, 0);
    EXPECT_EQ(part(kept).UseCount, 0);
}

TEST_F(SheetDocument, DeletingABookMovesTheOthersDown)
{
    for (const char16_t* n : {u"一", u"二", u"三"})
        FindOrAddBook(QString::fromUtf16(n));
    // The other books move to slots 0 and 1 and get Id index plus 1. The page part of the deleted
    // book is released with it.
    CADSubModule::DeleteBook(0);
    ASSERT_EQ(gCadBookCount, 2);
    EXPECT_EQ(gCadBook[0].Name, QStringLiteral("二"));
    EXPECT_EQ(gCadBook[0].Id, 1);
    EXPECT_EQ(gCadBook[1].Id, 2);
    EXPECT_EQ(FindPart(QStringLiteral("一:ページ1")), -1);
    // The rename must reach the part and the page entry alike, because a page refers to its part
    // by name.
    CADSubModule::RenamePageInBooks(FindPart(QStringLiteral("三:ページ1")), QStringLiteral("表紙"));
    EXPECT_EQ(gCadBook[1].Pages[0].PartName, QStringLiteral("表紙"));
    EXPECT_EQ(FindBookOfPart(FindPart(QStringLiteral("表紙"))), 1);
    // A book whose name was emptied is the next slot taken.
    gCadBook[0].Name.clear();
    EXPECT_EQ(AllocBook(), 0);
}

TEST_F(SheetDocument, BookComboListsBooksWithTheirStyles)
{
    FindOrAddBook(QStringLiteral("平面図"));
    gCadBook[FindOrAddBook(QStringLiteral("パース"))].Style = 6;
    platform::ComboBox combo;
    // Must be gone afterwards: filling replaces the old items. Each new item carries the book's
    // Style as its data.
    combo.AddItem(QStringLiteral("古い"));
    CADSubModule::FillBookCombo(combo);
    ASSERT_EQ(combo.ListCount(), 2);
    EXPECT_EQ(combo.List(1), QStringLiteral("パース"));
    EXPECT_EQ(combo.ItemData(0), 0);
    EXPECT_EQ(combo.ItemData(1), 6);
}

// ---- images -------------------------------------------------------------------------------

TEST_F(SheetDocument, ImagesUnderTheDataFolderAreStoredRelativeOthersEmbedded)
{
    QDir(gDataFolder).mkpath(QStringLiteral("絵"));
    // Pixels holds row after row, so x 2, y 1 in a picture 3 wide is index 1 * 3 + 2 = 5.
    QImage pic(3, 2, QImage::Format_RGB32);
    pic.fill(QColor(0x12, 0x34, 0x56));
    pic.setPixel(2, 1, qRgb(1, 2, 3));
    const QString inside = gDataFolder + QStringLiteral("/絵/a.bmp");
    ASSERT_TRUE(pic.save(inside));
    QTemporaryDir other;
    const QString outside = other.filePath(QStringLiteral("b.bmp"));
    ASSERT_TRUE(pic.save(outside));

    // A picture below gDataFolder is stored by its relative path, with backslashes. One from
    // elsewhere gets an empty FileName and lives on in its 6 pixels.
    ASSERT_EQ(AddImageElement({0, 0}, 30, 20, inside, &pic), 0);
    EXPECT_EQ(gCadImage[0].FileName, QStringLiteral("絵\\a.bmp"));
    EXPECT_EQ(gCadImage[0].PixelWidth, 3);
    EXPECT_EQ(gCadImage[0].Pixels[0], 0x123456u);
    EXPECT_EQ(gCadImage[0].Pixels[5], 0x010203u);
    AddImageElement({0, 0}, 30, 20, outside, &pic);
    EXPECT_TRUE(gCadImage[1].FileName.isEmpty());
    EXPECT_EQ(gCadImage[1].Pixels.size(), 6u);
    AddImageElement({0, 0}, 30, 20, QChar(1) + QStringLiteral("1,2,3"), nullptr);
    EXPECT_EQ(gCadImage[2].FileName, QChar(1) + QStringLiteral("1,2,3"));

    // Pixels come back from the file; names leaving the data folder load nothing.
    gCadImage[0].Pixels.erase();
    LoadImageElementBitmap(0);
    EXPECT_EQ(gCadImage[0].Pixels.size(), 6u);
    EXPECT_EQ(gCadImage[0].Pixels[5], 0x010203u);
    // Both temporary folders lie in the system's temp folder, so the first name climbs out and
    // reaches a file that exists. It must fail for leaving the data folder, not for want of a
    // file.
    for (const QString& name : {QStringLiteral("..\\") + QFileInfo(outside).dir().dirName() + QStringLiteral("\\b.bmp"),
                                outside, QStringLiteral("無い.bmp")}) {
        gCadImage[1].FileName = name;
        // Otherwise pixels left from before would hide what the load did.
        gCadImage[1].Pixels.erase();
        LoadImageElementBitmap(1);
        EXPECT_TRUE(gCadImage[1].Pixels.empty()) << name.toStdString();
    }
    LoadImageElementBitmap(99);   // no such record

    // Pictures above 64 megapixels are not loaded (a small file can hold one).
    QImage huge(8200, 8200, QImage::Format_Mono);
    huge.fill(0);
    ASSERT_TRUE(huge.save(gDataFolder + QStringLiteral("/huge.png")));
    gCadImage[1].FileName = QStringLiteral("huge.png");
    gCadImage[1].Pixels.erase();
    LoadImageElementBitmap(1);
    EXPECT_TRUE(gCadImage[1].Pixels.empty());
}

TEST_F(SheetDocument, PicturesOfATextureFolderOutsideTheDataFolderKeepTheirWholeName)
{
    QTemporaryDir textures, other;
    // The base fixture sets only gDataFolder, so this test puts gTextFolder back itself.
    const QString savedText = gTextFolder;
    gTextFolder = textures.path();
    QDir(textures.path()).mkpath(QStringLiteral("建具"));
    QImage pic(2, 2, QImage::Format_RGB32);
    pic.fill(QColor(0x12, 0x34, 0x56));
    const QString inTextures = textures.path() + QStringLiteral("/建具/窓.bmp");
    const QString elsewhere = other.filePath(QStringLiteral("窓.bmp"));
    ASSERT_TRUE(pic.save(inTextures));
    ASSERT_TRUE(pic.save(elsewhere));

    AddImageElement({0, 0}, 30, 20, inTextures, &pic);
    EXPECT_EQ(gCadImage[0].FileName, inTextures);
    AddImageElement({0, 0}, 30, 20, elsewhere, &pic);
    EXPECT_TRUE(gCadImage[1].FileName.isEmpty()) << "embedded";

    // The whole name is looked up again inside the texture folder only.
    struct Case {
        QString name;
        std::size_t pixels;
    };
    // The 2 by 2 picture gives 4 pixels when loaded. The second name mixes both separators. The
    // fourth begins with the texture folder's path but climbs out through .., so comparing the
    // start of the raw name isn't enough.
    for (const Case& c : {Case{inTextures, 4}, Case{textures.path() + QStringLiteral("\\建具\\窓.bmp"), 4},
                          Case{elsewhere, 0}, Case{textures.path() + QStringLiteral("/建具/../../窓.bmp"), 0},
                          Case{textures.path() + QStringLiteral("/建具/無い.bmp"), 0}}) {
        gCadImage[0].FileName = c.name;
        gCadImage[0].Pixels.erase();
        LoadImageElementBitmap(0);
        EXPECT_EQ(gCadImage[0].Pixels.size(), c.pixels) << c.name.toStdString();
        EXPECT_EQ(gCadImage[0].FileName, c.name) << "a picture not found keeps its name";
    }
    gTextFolder = savedText;
}

} // namespace

TEST_F(SheetDocument, UndoSnapshotHeldAsideComesBackWhenTheEditFails)
{
    using namespace CADModule;
    const int16_t page = FindOrAddPart("page", 1.0f);
    SelectPart(page);
    addLine(0);
    SaveUndo();
    const int16_t before = FindPart("$$undo$$");
    ASSERT_NE(before, -1);
    const int32_t firstX = gCadLine[entry(before, 0).Record].x1;
    addLine(500);

    // Failed: the snapshot of the edit goes, the old one is the undo page again.
    int16_t held = SetUndoPartAside();
    EXPECT_EQ(held, before);
    EXPECT_EQ(FindPart("$$undo$$"), -1);
    SaveUndo();
    EXPECT_EQ(part(FindPart("$$undo$$")).Count, 2);
    // Drops the newer snapshot and makes the held part the undo part again, at its old index.
    PutUndoPartBack(held);
    ASSERT_EQ(FindPart("$$undo$$"), before);
    EXPECT_EQ(part(before).Count, 1);
    EXPECT_EQ(gCadLine[entry(before, 0).Record].x1, firstX);

    // Succeeded: the new snapshot stays, the held one is gone.
    held = SetUndoPartAside();
    SaveUndo();
    ReleaseHeldUndoPart(held);
    EXPECT_EQ(part(FindPart("$$undo$$")).Count, 2);
    EXPECT_EQ(FindPart("$$undo_h$$"), -1);

    // Without a snapshot before, a failed edit leaves none.
    ResetUndoPart();
    // -1 means nothing is held. PutUndoPartBack must still drop the snapshot taken since, or the
    // failed edit would leave an undo step.
    held = SetUndoPartAside();
    EXPECT_EQ(held, -1);
    SaveUndo();
    PutUndoPartBack(held);
    EXPECT_FALSE(HasUndoPart());

    ClearPartElements(page);
    EXPECT_EQ(GetPartElementCount(page), 0);
    ClearPartElements(-1);
    ClearPartElements(9999);
}

TEST_F(SheetDocument, APageOfMoreThanHalfThePartLimitTakesSnapshotAfterSnapshot)
{
    using namespace CADModule;
    // Entry indexes are int16_t, up to 32767. Appending a snapshot to the old one would need twice
    // the lines: 2 * 16383 = 32766 still fits, 2 * 16384 = 32768 doesn't.
    for (const int lines : {16383, 16384, 20000, 32000}) {
        SCOPED_TRACE(lines);
        ResetSheetDocument();
        const int16_t page = FindOrAddPart("page", 1.0f);
        SelectPart(page);
        for (int i = 0; i < lines; ++i)
            AddLineElement({i, 0}, {i, 10}, 1, 0, 0);
        // Every edit takes a snapshot of the page first: the second and later
        // ones find the snapshot part as large as the page.
        for (int edit = 0; edit < 3; ++edit) {
            ASSERT_NO_THROW(SaveUndo()) << "edit " << edit;
            ASSERT_EQ(part(FindPart("$$undo$$")).Count, lines);
        }
        // Added after the last snapshot, so the page has one line more than the snapshot that the
        // two undos swap in and out.
        AddLineElement({0, 0}, {1, 1}, 1, 0, 0);
        ASSERT_NO_THROW(RestoreUndo());
        EXPECT_EQ(part(page).Count, lines);
        ASSERT_NO_THROW(RestoreUndo());
        EXPECT_EQ(part(page).Count, lines + 1) << "a second undo brings the edit back";
    }
}
