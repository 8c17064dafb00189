// The sheet window's edit menu commands, corner rounding and the figure
// registration, driven through clicks, the menu and the dialogs they open.
#include <QDir>
#include <QMenu>
#include <QTimer>

#include "plan/editing/edit_kaiten_form.h"
#include "sheet_canvas_fixture.h"
#include "sheets/tools/buhin_set_form.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

// Draws a few elements on the page, selects them with simulated clicks, runs an edit command and
// reads the page records back. Where a command opens a dialog or prompt, its answer is queued
// first, because the command does not return until the window is answered. Page, selection and
// undo part are shared by the cases of one test, so loops that redraw the page clear what they
// depend on. Two derived fixtures add a pair of selected lines meeting at a right angle, and a
// window of style 1 that is closed through its save prompt.
class SheetEditCommands : public SheetCanvasTest {
protected:
    // The first click carries no modifier and starts a new selection; the later ones hold Ctrl and
    // add to it. The points have to lie on the elements meant, so tests click at or near the
    // middle of a line.
    void pick(const std::vector<PlanPoint>& at)
    {
        for (size_t i = 0; i < at.size(); ++i)
            clickAt(at[i].x, at[i].y, Qt::LeftButton, i ? Qt::ControlModifier : Qt::NoModifier);
    }
    void choose(const char* name) { chooseItem(name); }
    // The undo snapshot is itself a part with a reserved name, so its element count tells how much
    // was on the page when it was taken. A result of -1 means that no snapshot exists, which
    // differs from 0 for a snapshot of an empty page.
    int16_t undoCount() const
    {
        const int16_t u = FindPart(QStringLiteral("$$undo$$"));
        return u < 0 ? -1 : GetPartElementCount(u);
    }
    // Collects the lines in page order. The test is for an exact type, so group entries drop out
    // and so do deleted ones, whose Type carries the kCadDeleted bit as well.
    std::vector<CadLineRec> lines() const
    {
        std::vector<CadLineRec> out;
        for (int i = 0; i < count(); ++i)
            if (entry(i).Type == kCadEntryLine)
                out.push_back(line(i));
        return out;
    }
    // Runs act on the modal dialog T once it waits for the user.
    template <class T>
    void answer(std::function<void(T&)> act, bool* seen = nullptr)
    {
        // The flag is set only if a dialog of type T does come up, so a test that starts it at
        // false can show that none opened. It is captured by pointer and must outlive the waiting
        // answer.
        whenModal<T>([act, seen](T& d) {
            if (seen)
                *seen = true;
            act(d);
        });
    }
};

TEST_F(SheetEditCommands, RotationTurnsALineAboutItsCentreAndUndoRestoresIt)
{
    addLine({0, 0}, {2000, 0});
    pick({{1000, 0}});
    answer<KaitenSetForm>([](KaitenSetForm& d) {
        // Selecting the old text makes the typed digits replace it; otherwise they would join
        // whatever angle the box already shows.
        d.Text1->lineEdit()->selectAll();
        QTest::keyClicks(d.Text1->lineEdit(), "90");
        EXPECT_EQ(userinput::click(d.OKButton).toStdString(), "");
    });
    choose("mnuRotation");
    const CadLineRec& l = line(0);
    // The centre is (1000, 0) and half the length is 1000, so a quarter turn puts both ends at x
    // 1000 and at y 1000 and -1000. Which end gets which sign is left open, so the test does not
    // fix the direction of turning.
    EXPECT_EQ(l.x1, 1000);
    EXPECT_EQ(l.x2, 1000);
    EXPECT_EQ(std::abs(l.y1), 1000);
    EXPECT_EQ(l.y1, -l.y2);
    EXPECT_TRUE(selected(0));
    EXPECT_EQ(KaitenSetForm::existing(), nullptr) << "the dialog is unloaded";
    undo();
    EXPECT_EQ(line(0), (CadLineRec{0, 0, 2000, 0, 1, 0, 0}));

    // Cancelled: nothing changes and no snapshot is taken.
    ResetUndoPart();
    answer<KaitenSetForm>([](KaitenSetForm& d) { EXPECT_EQ(userinput::click(d.CancelButton).toStdString(), ""); });
    choose("mnuRotation");
    EXPECT_EQ(line(0), (CadLineRec{0, 0, 2000, 0, 1, 0, 0}));
    // The undo part was removed just before this command, so -1 shows that the cancelled dialog
    // did not create a new one.
    EXPECT_EQ(undoCount(), -1);
}

TEST_F(SheetEditCommands, MirrorRightCopiesBesideTheBoxAndSelectsTheCopies)
{
    // The box of both lines ends at x 199, but the expected mirror axis is x 200: 2 * 200 - 150 =
    // 250. An axis on 199 would give 248, so the odd edge tells the two apart.
    addLine({100, 0}, {199, 0});
    addLine({150, 300}, {150, 800});
    pick({{150, 600}, {120, 0}});
    ASSERT_EQ(CountSelectedElements(), 2);
    choose("mnuRevCopyRight");
    ASSERT_EQ(count(), 4);
    EXPECT_FALSE(selected(0));
    EXPECT_FALSE(selected(1));
    EXPECT_TRUE(selected(2));
    EXPECT_TRUE(selected(3));
    bool found = false;
    // The lines were picked in the reverse of their drawing order, so the vertical copy is found
    // by its differing y values and not by a fixed index.
    for (int i = 2; i < 4; ++i)
        if (line(i).y1 != line(i).y2)
            found = line(i).x1 == 250 && line(i).x2 == 250;
    EXPECT_TRUE(found) << "x 150 mirrored about x 200";
    undo();
    EXPECT_EQ(count(), 2);
}

TEST_F(SheetEditCommands, VerticalPositionHandlersChangeOnlyTheFirstSelectedTextAndKeepItsOtherBits)
{
    CadFont font;
    // The bits 0x18 hold the vertical position and 0x3 stands for the bits to be kept. Starting
    // with both position bits set shows that a command clears the old position before it sets its
    // own.
    AddTextElement({0, 0}, {2000, 600}, "a", font, 0, int16_t(0x18 | 0x3), 0);
    AddTextElement({0, 2000}, {2000, 2600}, "b", font, 0, int16_t(0x8), 0);
    pick({{1000, 300}, {1000, 2300}});
    ASSERT_EQ(CountSelectedElements(), 2);
    // Looks the record number up anew at each call, so the value is read from the entry's present
    // record, also after an undo.
    const auto align = [&](int i) { return gCadText[entry(i).Record].Align; };
    struct Step {
        const char* item;
        int16_t first;
    };
    // The steps build on one another: 0x1B becomes 0x3 for the middle (no position bit), 0x13 for
    // the bottom (0x10) and 0xB for the top (0x8). The low bits 0x3 survive throughout.
    for (const Step s : {Step{"mnuStrVMid", 0x3}, Step{"mnuStrVBtm", 0x13}, Step{"mnuStrVTop", 0xB}}) {
        // The menu offers 文字縦位置 for one selected text only: with two the
        // items' handlers are called as their clicks would call them.
        form().mnu(QString::fromLatin1(s.item)).trigger();
        EXPECT_EQ(align(0), s.first) << s.item;
        EXPECT_EQ(align(1), 0x8) << s.item;
    }
    // Takes back only the last step, top, so the first text returns to the bottom value 0x13 and
    // not to its starting value 0x1B.
    undo();
    EXPECT_EQ(align(0), 0x13) << "each change is one undo step";
}

TEST_F(SheetEditCommands, FrontAndBackMoveTheSelectionInItsOrder)
{
    struct Case {
        const char* item;
        std::vector<int> picked;   // 1-based line numbers
        std::vector<int> order;
    };
    // The front is the end of the page order, so moving 1 and 2 there gives 3 4 5 1 2. The back
    // case checks the order within the selection: sending 4 and then 5 to the start one at a time
    // would give 5 4 1 2 3.
    for (const Case& c : {Case{"mnuMoveTop", {1, 2}, {3, 4, 5, 1, 2}}, Case{"mnuMoveBottom", {4, 5}, {4, 5, 1, 2, 3}}}) {
        SCOPED_TRACE(c.item);
        gCadPartClear();
        // The cases share one window, so the selection is emptied along with the page before new
        // lines take over the old entry numbers.
        ClearCurrentSelection();
        for (int k = 1; k <= 5; ++k)
            addLine({0, 1000 * k}, {2000, 1000 * k});
        std::vector<PlanPoint> at;
        for (int k : c.picked)
            at.push_back({1000, 1000 * k});
        pick(at);
        choose(c.item);
        std::vector<int> order;
        // Line k was drawn at y 1000 * k, so dividing y by 1000 gives back its number wherever it
        // now stands in the page order.
        for (const CadLineRec& l : lines())
            order.push_back(l.y1 / 1000);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(CountSelectedElements(), 2) << "the selection stays";
    }
}

TEST_F(SheetEditCommands, CommandHandlersWithNothingSelectedKeepTheUndoPage)
{
    addLine({0, 0}, {2000, 0});
    // The snapshot is taken with one line on the page and a second is added after it. A handler
    // that saved the page needlessly would raise the count from 1 to 2, and the undo step the user
    // still has would be lost.
    SaveUndo();
    addLine({0, 1000}, {2000, 1000});
    ASSERT_EQ(undoCount(), 1);
    // The menu disables these with nothing selected (最前面へ and 最背面へ are
    // not even shown here): their handlers are called as a click would.
    CADForm& f = form();
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"delete", [&] { f.OnMnuDeleteClick(); }},       {"to the front", [&] { f.OnMnuMoveTopClick(); }},
        {"to the back", [&] { f.OnMnuMoveBottomClick(); }}, {"mirror up", [&] { f.CmdRevCopy(0); }},
        {"ungroup", [&] { f.OnMnuUngroupClick(); }},      {"group", [&] { f.OnMnuGroupingClick(); }},
        {"text to the top", [&] { f.OnMnuStrVTopClick(); }},
    };
    for (const auto& [name, run] : commands) {
        run();
        EXPECT_EQ(undoCount(), 1) << name;
        EXPECT_EQ(count(), 2) << name;
    }
    // Rotation stands apart from the table because it can wait in a modal dialog. The answer
    // confirms 90 degrees instead of cancelling, so an unturned line is due to the empty
    // selection.
    answer<KaitenSetForm>([](KaitenSetForm& d) {
        d.Text1->lineEdit()->selectAll();
        QTest::keyClicks(d.Text1->lineEdit(), "90");
        EXPECT_EQ(userinput::click(d.OKButton).toStdString(), "");
    });
    f.OnMnuRotationClick();
    EXPECT_EQ(undoCount(), 1);
    // A quarter turn of this line would have moved y2 to 1000 or -1000.
    EXPECT_EQ(lines()[0].y2, 0);
}

TEST_F(SheetEditCommands, DeleteTakesASnapshotAndOneUndoBringsTheLineBack)
{
    addLine({0, 0}, {2000, 0});
    addLine({0, 1000}, {2000, 1000});
    pick({{1000, 1000}});
    choose("mnuDelete");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].y1, 0);
    undo();
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(SheetEditCommands, GroupingAndUngroupingAreEachUndoneByOneUndo)
{
    addLine({0, 0}, {2000, 0});
    addLine({0, 1000}, {2000, 1000});
    pick({{1000, 0}, {1000, 1000}});
    choose("mnuGrouping");
    // Two lines make three entries: the group takes an entry of its own, at index 0, ahead of its
    // members.
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(entry(0).Type, kCadEntryGroup);
    undo();
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(entry(0).Type, kCadEntryLine);

    // Leaves nothing selected after the undo, with the marks brought in line, so that the next
    // picks start afresh.
    ClearCurrentSelection();
    form().RemakeSelectMark();
    pick({{1000, 0}, {1000, 1000}});
    choose("mnuGrouping");
    // Grouping may leave its result selected. Clearing that first means the single click below has
    // to select the whole group through one of its members.
    ClearCurrentSelection();
    form().RemakeSelectMark();
    pick({{1000, 0}});
    ASSERT_EQ(SelectionHasGroups(), 1);
    choose("mnuUngroup");
    EXPECT_EQ(lines().size(), 2u);
    for (int i = 0; i < count(); ++i)
        EXPECT_NE(entry(i).Type, kCadEntryGroup) << "no group left: " << i;
    undo();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(entry(0).Type, kCadEntryGroup);
}

// ---- corner rounding ---------------------------------------------------------------

class SheetCornerRounding : public SheetEditCommands {
protected:
    // A failed ASSERT in the base SetUp returns from that function alone, so the failure has to be
    // checked here before the window is used. The two lines share the corner (0, 0) and are
    // clicked at their middles, away from the point where a click could mean either.
    void SetUp() override
    {
        SheetEditCommands::SetUp();
        if (HasFatalFailure())
            return;
        addLine({0, 0}, {1000, 0});
        addLine({0, 0}, {0, 1000});
        pick({{500, 0}, {0, 500}});
        ASSERT_EQ(CountSelectedElements(), 2);
    }
    // The answer goes in before the command because the prompt is answered from the queue while
    // the command runs. std::nullopt cancels the prompt, while an empty string counts as an
    // answer.
    void round(const std::optional<QString>& answer)
    {
        ui->pushInputAnswer(answer);
        choose("mnuMarume");
    }
};

TEST_F(SheetCornerRounding, ARightCornerGetsTrimmedLinesAndAnArcOfEightChords)
{
    round(QStringLiteral("10"));
    const std::vector<CadLineRec> l = lines();
    ASSERT_EQ(l.size(), 10u) << "two trimmed lines and eight chords; the originals deleted";
    // In a right corner the tangent points lie one radius from the corner. The answer 10 comes to
    // 566.93 page units, rounded to 567, and the trimmed line now runs from its far end to the
    // tangent point.
    EXPECT_EQ(l[0], (CadLineRec{1000, 0, 567, 0, 1, 0, 0}));
    EXPECT_EQ(l[1], (CadLineRec{0, 1000, 0, 567, 1, 0, 0}));
    // Walks the arc with q as the end of the previous chord: every chord must begin exactly where
    // the last one ended, so a gap or a reversed chord fails.
    PlanPoint q{567, 0};
    for (size_t i = 2; i < l.size(); ++i) {
        EXPECT_EQ((PlanPoint{l[i].x1, l[i].y1}), q) << "chords run on from T1";
        q = {l[i].x2, l[i].y2};
        // Chord ends are whole units, so their distance from the centre can miss the radius
        // slightly; the tolerance of 1 allows for that.
        EXPECT_NEAR(std::hypot(q.x - 567.0, q.y - 567.0), 566.93, 1.0) << "on the circle about (567, 567)";
    }
    EXPECT_EQ(q, (PlanPoint{0, 567})) << "the closing chord ends at T2";
    for (int i = 0; i < count(); ++i) {
        // Of the entries 2 to 9, those from 2 to 8 carry the flag and 9 does not. The flag links
        // an entry to the one after it, so the last chord has to stay without it to end the run.
        const bool member = (entry(i).Flags & kCadChained) != 0;
        EXPECT_EQ(member, i >= 2 && i < count() - 1) << "chords but the closing one are members: " << i;
        EXPECT_FALSE(selected(i));
    }
    EXPECT_EQ(ui->calls.back().inputBox.prompt, QStringLiteral("丸め半径"));

    undo();
    ASSERT_EQ(count(), 2) << "one undo gives back exactly the two lines";
    EXPECT_EQ(line(0), (CadLineRec{0, 0, 1000, 0, 1, 0, 0}));
    EXPECT_EQ(line(1), (CadLineRec{0, 0, 0, 1000, 1, 0, 0}));
}

TEST_F(SheetCornerRounding, ZeroMeetsTheLinesAndANegativeRadiusCountsAsPositive)
{
    // With radius 0 the tangent points fall on the corner itself, so both lines end at (0, 0) and
    // no chords are added.
    round(QStringLiteral("0"));
    std::vector<CadLineRec> l = lines();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (CadLineRec{1000, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(l[1], (CadLineRec{0, 1000, 0, 0, 1, 0, 0}));

    // The first rounding replaced the lines, so the same corner is drawn again for the negative
    // radius, which must give the same 567 as 10 does.
    gCadPartClear();
    addLine({0, 0}, {1000, 0});
    addLine({0, 0}, {0, 1000});
    pick({{500, 0}, {0, 500}});
    round(QStringLiteral("-10"));
    l = lines();
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], (CadLineRec{1000, 0, 567, 0, 1, 0, 0}));
}

TEST_F(SheetCornerRounding, RefusalsLeavePageSelectionAndUndoPage)
{
    // The snapshot holds the two lines of SetUp and a third is added after it. Page 3 and snapshot
    // 2 therefore differ, and a snapshot taken by a refused command would show as 3.
    SaveUndo();
    addLine({5000, 5000}, {6000, 5000});   // not selected
    ASSERT_EQ(undoCount(), 2);
    form().LastRadiusText = QStringLiteral("7");
    struct Case {
        const char* name;
        std::optional<QString> answer;
        QString kept;
    };
    // Cancelling and unreadable text keep the earlier radius text, but 1e12 is a valid number and
    // is kept although its points cannot be stored. That case has to come last, since it changes
    // the text the others expect.
    for (const Case& c : {Case{"cancelled", std::nullopt, "7"}, Case{"not a number", QStringLiteral("abc"), "7"},
                          Case{"points past 32 bits", QStringLiteral("1e12"), "1e12"}}) {
        round(c.answer);
        EXPECT_EQ(count(), 3) << c.name;
        EXPECT_EQ(CountSelectedElements(), 2) << c.name;
        EXPECT_EQ(undoCount(), 2) << c.name;
        EXPECT_EQ(form().LastRadiusText, c.kept) << c.name;
    }
    // The last prompt opened before 1e12 was stored, so it still offered 7.
    EXPECT_EQ(ui->calls.back().inputBox.defaultText, QStringLiteral("7"));
}

TEST_F(SheetCornerRounding, ParallelAndNearlyParallelLinesChangeNothingButKeepTheAnswer)
{
    struct Case {
        PlanPoint a1, b1, a2, b2;
    };
    // The second pair meets at (0, 0) but drifts apart by just 1 unit over 2000000, so a test for
    // exactly equal directions would not catch it.
    for (const Case& c : {Case{{0, 0}, {1000, 0}, {0, 500}, {1000, 500}},
                          Case{{0, 0}, {2000000, 0}, {0, 0}, {2000000, 1}}}) {
        gCadPartClear();
        ResetUndoPart();
        addLine(c.a1, c.b1);
        addLine(c.a2, c.b2);
        // Selected by a call and not by clicks: the lines of the second pair are at most one unit
        // apart, so a click could not be sure to hit the one meant.
        SelectAllElements(page);
        form().RemakeSelectMark();
        round(QStringLiteral("25"));
        EXPECT_EQ(count(), 2);
        EXPECT_EQ(undoCount(), -1);
        EXPECT_EQ(form().LastRadiusText, QStringLiteral("25"));
    }
    round(QString());
    EXPECT_EQ(ui->calls.back().inputBox.defaultText, QStringLiteral("25")) << "offered at the next prompt";
}

// ---- registration ------------------------------------------------------------------

TEST_F(SheetEditCommands, RegistrationAsksOnlyWithASelectionAndOutsideTheFittingEditor)
{
    addLine({0, 0}, {2000, 0});
    bool seen = false;
    answer<BuhinSetForm>([](BuhinSetForm& d) { EXPECT_EQ(userinput::click(&d.Command1(1)).toStdString(), ""); }, &seen);
    // The menu disables the item with nothing selected: its handler is
    // called as a click would.
    form().OnMnuRecordLibraryClick();
    EXPECT_FALSE(seen) << "nothing selected";
    QTest::qWait(50);

    pick({{1000, 0}});
    // The flag is used for several dialogs in turn and has to start at false for each.
    seen = false;
    answer<BuhinSetForm>([](BuhinSetForm& d) { EXPECT_EQ(userinput::click(&d.Command1(1)).toStdString(), ""); }, &seen);
    choose("mnuRecordLibrary");
    EXPECT_TRUE(seen);
    EXPECT_EQ(BuhinSetForm::existing(), nullptr) << "unloaded after use";
    EXPECT_EQ(CountSelectedElements(), 1) << "the selection is not changed";
    EXPECT_EQ(count(), 1);

    form().FormStyle = 4;
    seen = false;
    answer<BuhinSetForm>([](BuhinSetForm& d) { EXPECT_EQ(userinput::click(&d.Command1(1)).toStdString(), ""); }, &seen);
    // The line is still selected here, so the window style alone accounts for the missing dialog.
    EXPECT_EQ(form().CadSaveParts(), 0);
    EXPECT_FALSE(seen) << "the fitting editor registers nothing";
    QTest::qWait(50);
    // Puts an ordinary style back, so that the tear-down does not meet the window as the fitting
    // editor.
    form().FormStyle = 0;
}

class SheetFixtureFigure : public SheetEditCommands {
protected:
    // The style must be set before the base SetUp, which opens the window with it. The folder is
    // created for the tests that write a figure file, and the line gives the page something to
    // register.
    void SetUp() override
    {
        styleToOpen = 1;
        SheetEditCommands::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(gDataFolder + QStringLiteral("/備品")));
        addLine({0, 0}, {2000, 0});
    }
    // The close prompt answered, then the register dialog registering to
    // 備品/name (an empty name cancels the dialog).
    bool close(int prompt, const QString& name)
    {
        ui->pushMsgBoxAnswer(prompt);
        // Answers are queued in the order the windows ask: the close prompt, the register dialog,
        // then its file dialog. Declining opens no further window, so nothing more is queued that
        // a later close could pick up by mistake.
        if (prompt == vb::vbYes) {
            if (!name.isEmpty()) {
                platform::FileDialogResult r;
                r.accepted = true;
                r.fileName = gDataFolder + QStringLiteral("/備品/") + name;
                r.fileNames = {r.fileName};
                ui->pushFileAnswer(r);
            }
            answer<BuhinSetForm>([name](BuhinSetForm& d) {
                EXPECT_EQ(userinput::click(&d.Command1(name.isEmpty() ? 1 : 0)).toStdString(), "");
                // Hides a dialog that the click left open, since unloadForm cannot return while
                // the modal dialog is still waiting.
                if (name.isEmpty() || d.isVisible())
                    d.hide();
            });
        }
        return form().unloadForm(platform::vbFormCode);
    }
};

TEST_F(SheetFixtureFigure, SavingOnCloseRegistersTheFigureAndNeverOffersTheDefaultPattern)
{
    CADForm& f = form();
    f.FormFileName = QStringLiteral("初期.qsp");
    EXPECT_TRUE(close(vb::vbYes, QStringLiteral("椅子.qsp")));
    EXPECT_TRUE(f.OK());
    EXPECT_EQ(f.GetFileName(), QStringLiteral("椅子.qsp"));
    EXPECT_TRUE(QFile::exists(gDataFolder + QStringLiteral("/備品/椅子.qsp")));
    // Guards the loop: without a file dialog among the recorded calls, the check inside it would
    // not run and the test would pass without proving anything.
    bool asked = false;
    for (const auto& c : ui->calls)
        if (c.kind == platform::RecordingUiHandler::Kind::FileDialog) {
            asked = true;
            EXPECT_TRUE(c.fileDialog.fileName.isEmpty()) << "初期.qsp is never offered";
        }
    EXPECT_TRUE(asked);
    EXPECT_EQ(CountSelectedElements(), 0);
}

TEST_F(SheetFixtureFigure, DecliningKeepsTheFileAndACancelledRegistrationKeepsTheWindowOpen)
{
    CADForm& f = form();
    f.FormFileName = QStringLiteral("old.qsp");
    // An empty name presses the cancelling button. As the window stays open, the same window can
    // be closed again below, this time by declining.
    EXPECT_FALSE(close(vb::vbYes, QString())) << "nothing registered: the window stays";
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.GetFileName(), QStringLiteral("old.qsp"));
    EXPECT_TRUE(close(vb::vbNo, QString()));
    EXPECT_FALSE(f.OK());
    EXPECT_EQ(f.GetFileName(), QStringLiteral("old.qsp"));
}

TEST_F(SheetFixtureFigure, APatternLoadsIntoTheFixturePageOnlyFromInsideItsFolder)
{
    CADForm& f = form();
    const QString folder = gDataFolder + QStringLiteral("/備品/");
    QFile out(folder + QStringLiteral("p.qsp"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The pattern holds a single xline record, so one element on the page shows that it was read.
    out.write("\"infon\",1\r\n\"scale\",1\r\n\"infos\",1\r\n\"name\",\"p\"\r\n\"xline\",1\r\n"
              "1000,2000,3000,2600,0,0,0\r\n\"rrend\",1\r\n\"ln\",0,0,0\r\n\"end\",0\r\n");
    // Closing writes out the buffered bytes, which have to be on disk before InitFile reads the
    // file.
    out.close();
    // SetUp drew a line, so the page is emptied first and the count of 1 can come from the file
    // alone.
    gCadPartClear();
    f.InitFile(folder, QStringLiteral("p.qsp"), false);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(f.GetFileName(), QStringLiteral("p.qsp"));
    EXPECT_EQ(f.CommonDialog1.InitDir, folder);
    EXPECT_TRUE(f.Caption().endsWith(QStringLiteral(" - p.qsp")));

    gCadPartClear();
    // Folder and name together spell the path of the same p.qsp as before, but it lies outside the
    // folder passed in, which is what has to stop the load.
    f.InitFile(folder + QStringLiteral("sub/"), QStringLiteral("../p.qsp"), false);
    EXPECT_EQ(count(), 0) << "a name leaving the folder loads nothing";
    // With true as the last argument the name passed in is not taken over: both the window's file
    // name and the dialog's come out empty.
    f.InitFile(folder, QStringLiteral("p.qsp"), true);
    EXPECT_TRUE(f.GetFileName().isEmpty());
    EXPECT_TRUE(f.CommonDialog1.FileName.isEmpty());
    EXPECT_EQ(f.GetBihinLayer(), FindPart(QStringLiteral("備品図")));
}

} // namespace
