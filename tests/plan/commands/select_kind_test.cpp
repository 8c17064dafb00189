// The selection commands that pick one kind of element, and the roof-line
// picker, on the plan window's canvas.
#include "app/canvas_input_fixture.h"

#include <set>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include "elements/fixtures/bihin_module.h"
#include "plan/model/kind_records.h"
#include "platform/ui/menu.h"

namespace {
// Walks each given list from First along Next until -1 and keeps the nodes whose Kind has the
// Selected bit. A set makes comparisons independent of the order within the lists.
std::set<int16_t> selectedIn(std::initializer_list<int16_t> lists)
{
    std::set<int16_t> out;
    for (int16_t l : lists)
        for (int16_t n = Drawlinks[l].First; n != -1; n = gDrawNode[n].Next)
            if (gDrawNode[n].Kind & KindFlag::Selected)
                out.insert(n);
    return out;
}
} // namespace

// Lays one element of each kind apart from the others, so that a click point belongs to one of
// them while a single rectangle can enclose them all. Tests start a command through start(), send
// clicks and then compare selected() with the stored node numbers. The figure and the symbol share
// an x range and are told apart by y, 0 against 2000.
class SelectKindTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        // redim takes the highest index, so 0 leaves one definition. Its code 300 is the one the
        // symbol below is given, and its category 4999 is what the rectangle case of command 59
        // depends on.
        gBihinDef.redim(0);
        gBihinDef[0].Code = 300;
        gBihinDef[0].Name = QStringLiteral("記号");
        gBihinDef[0].Category = 4999;
        room = add(1, ObjKind::Room, 0, {{0, 0}, {3000, 0}, {3000, 3000}, {0, 3000}});
        gDrawNode[room].RecIndex = FileIOModule::AllocRoomRec(room);
        figure = add(1, ObjKind::Polygon, 1, {{4000, 0}, {5000, 0}});
        symbol = add(1, ObjKind::Bihin, 300, {{4000, 2000}, {4600, 2000}});
        const int16_t b = FileIOModule::AllocBihinRec();
        gDrawNode[symbol].RecIndex = b;
        // The link runs both ways: the node finds its record through RecIndex, and the record
        // names its node through Owner.
        gBihinRec[b].Owner = symbol;
        gBihinRec[b].Width = 600;
        gBihinRec[b].Depth = 300;
        // Built with the same end points, width and depth as the symbol, so the midpoint of
        // outline points 0 and 2 is a click position that follows the outline code instead of a
        // fixed number.
        const PointArray o = BihinModule::BuildBihinOutline(300, {4000, 2000}, {4600, 2000}, 600, 300, 0);
        symbolCentre = CommonModule::Midpoint(o[0], o[2]);
        wall = add(7, ObjKind::Kabe, 0, {{6000, 0}, {7000, 0}});
        gDrawNode[wall].RecIndex = FileIOModule::AllocKabeRec();
        site = add(11, ObjKind::Site, 0, {{8000, 0}, {9000, 0}, {9000, 1000}, {8000, 1000}});
        part = add(11, ObjKind::Buhin, 0, {{8000, 2000}, {9000, 2000}, {9000, 2500}, {8000, 2500}});
        roof = add(10, ObjKind::YanePlane, 1, {{10000, 0}, {11000, 0}, {11000, 1000}, {10000, 1000}});
        // Has the same ObjKind as site but sits on list 1 with code 64 and layer 12. Command 63
        // must pick this one and leave site alone, and command 33 the reverse.
        item = add(1, ObjKind::Site, 64, {{12000, 0}, {13000, 0}, {13000, 1000}, {12000, 1000}});
        gNodeLayer[item] = 12;
        // The view has to hold every element and also the empty corners (-500, -500) and (13500,
        // 3500) where the tests begin and end rectangles.
        form->ZoomToRect({-1000, -1000}, {14000, 4000});
    }
    void TearDown() override
    {
        // The definitions are global, so they are emptied here rather than left for the next test.
        gBihinDef.erase();
        CanvasInputTest::TearDown();
    }
    // Puts the form into a selection command. 20, 59 and 63 go through their own starters; for the
    // others the running command is cancelled before curCmd is set by hand. A failed ASSERT in
    // here returns from this helper and does not stop the calling test.
    void start(int16_t cmd)
    {
        switch (cmd) {
        case 20: form->CmdSelectKabe(); break;
        case 59: form->CmdSelectFigure(); break;
        case 63: form->CmdSelectSekisan(); break;
        default:
            // Their starters belong to the room, roof and exterior palettes.
            form->CancelCommand(cmd);
            form->curCmd = cmd;
            break;
        }
        ASSERT_EQ(form->curCmd, cmd);
    }
    // Covers the lists SetUp fills. An element added to another list would go unnoticed until that
    // list is named here.
    std::set<int16_t> selected() { return selectedIn({1, 7, 10, 11}); }

public:
    // Public because the test bodies form pointers such as &SelectKindTest::room. They run in
    // derived classes, where C++ refuses a pointer to a protected member named through the base
    // class.
    int16_t room = -1, figure = -1, symbol = -1, wall = -1, site = -1, part = -1, roof = -1, item = -1;
    PlanPoint symbolCentre;
};

// Tries every command at every element's click point, then draws one rectangle round the whole
// drawing. Clicking and boxing have separate expectations because the two accept different
// elements for commands 33 and 59.
TEST_F(SelectKindTest, EachCommandPicksAndBoxesItsOwnKindOnly)
{
    struct Case {
        int16_t cmd;
        std::vector<int16_t SelectKindTest::*> clickable;
        std::vector<int16_t SelectKindTest::*> boxed;
    };
    const Case cases[] = {
        {4, {&SelectKindTest::room}, {&SelectKindTest::room}},
        {10, {&SelectKindTest::roof}, {&SelectKindTest::roof}},
        {20, {&SelectKindTest::wall}, {&SelectKindTest::wall}},
        // Part objects are boxed but not clicked.
        {33, {&SelectKindTest::site}, {&SelectKindTest::site, &SelectKindTest::part}},
        // A category 4999 symbol is clicked but not boxed.
        {59, {&SelectKindTest::figure, &SelectKindTest::symbol}, {&SelectKindTest::figure}},
        {63, {&SelectKindTest::item}, {&SelectKindTest::item}},
    };
    // Where each element is clicked.
    const std::pair<int16_t SelectKindTest::*, PlanPoint> at[] = {
        {&SelectKindTest::room, {1500, 1500}},   {&SelectKindTest::figure, {4500, 0}},
        {&SelectKindTest::symbol, symbolCentre}, {&SelectKindTest::wall, {6500, 0}},
        {&SelectKindTest::site, {8500, 500}},    {&SelectKindTest::part, {8500, 2250}},
        {&SelectKindTest::roof, {10500, 500}},   {&SelectKindTest::item, {12500, 500}},
    };
    // All cases share one drawing, so each must leave the command at step 0 before the next one
    // starts.
    for (const Case& c : cases) {
        start(c.cmd);
        for (const auto& [member, p] : at) {
            form->ClearAllSelect();
            click(p.x, p.y);
            const bool wanted = std::find(c.clickable.begin(), c.clickable.end(), member) != c.clickable.end();
            // A wanted element must be the whole selection. For an unwanted one it is enough that
            // this element itself stays unselected.
            if (wanted)
                EXPECT_EQ(selected(), (std::set<int16_t>{this->*member})) << c.cmd << " at " << p.x;
            else
                EXPECT_FALSE(selected().count(this->*member)) << c.cmd << " at " << p.x;
            // A click beside everything of the kind starts the rectangle.
            if (form->cmdStep == 1)
                click(p.x, p.y, Qt::RightButton);
            // A step left at 1 would turn the next click into the rectangle's second corner.
            ASSERT_EQ(form->cmdStep, 0);
        }
        form->ClearAllSelect();
        // This point lies outside every element, so the click opens a rectangle, which the click
        // at (13500, 3500) closes round everything.
        click(-500, -500);
        ASSERT_EQ(form->cmdStep, 1) << c.cmd;
        move(13500, 3500);
        click(13500, 3500);
        std::set<int16_t> want;
        for (auto m : c.boxed)
            want.insert(this->*m);
        EXPECT_EQ(selected(), want) << c.cmd;
        EXPECT_EQ(form->cmdStep, 0);
    }
}

// The layer is set to 0 before the first two starters, so the 12 must come from the starter under
// test and not from the one before it. Argument 0 starts command 61 and argument 3 command 62.
TEST_F(SelectKindTest, EstimateItemStartersLeaveTheLayerAtTwelve)
{
    gCurLayer = 0;
    form->CmdSelectSekisan();
    EXPECT_EQ(gCurLayer, 12);
    gCurLayer = 0;
    form->CmdInputSekisanItem(0);
    EXPECT_EQ(form->curCmd, 61);
    EXPECT_EQ(gCurLayer, 12);
    form->CmdInputSekisanItem(3);
    EXPECT_EQ(form->curCmd, 62);
}

TEST_F(SelectKindTest, ADragMovesOnlyTheSelectedWall)
{
    start(20);
    click(6500, 0);
    ASSERT_EQ(selected(), (std::set<int16_t>{wall}));
    // With a pitch of 100 the drag of 500 ends on a grid step, so the moved points can be compared
    // exactly.
    gModule = 100;
    gGridPitch = 100;
    // Beside the middle, where the selected wall's edge handle lies.
    press(6300, 0);
    // Step 5 is the drag in progress. Checking it before the move makes a press that missed the
    // wall fail here rather than as a wrong coordinate later.
    ASSERT_EQ(form->cmdStep, 5);
    move(6300, 500, Qt::LeftButton);
    release(6300, 500);
    EXPECT_EQ(gDrawNode[wall].Points[0], (PlanPoint{6000, 500}));
    EXPECT_EQ(gDrawNode[wall].Points[1], (PlanPoint{7000, 500}));
    EXPECT_EQ(gDrawNode[room].Points[0], (PlanPoint{0, 0}));
}

TEST_F(SelectKindTest, APendingRoofChangeEndsAtAPlainPressButNotAtAnAltPress)
{
    start(10);
    form->selectNode = roof;
    click(-500, 3500, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(form->selectNode, roof);
    // Brings the command back to step 0, so that the plain press which follows is a first click
    // and not the end of something the Alt press began.
    click(-500, 3500, Qt::RightButton);
    ASSERT_EQ(form->cmdStep, 0);
    click(-500, 3500);
    EXPECT_EQ(form->selectNode, -1);
    EXPECT_EQ(form->cmdStep, 1);
}

// The clicked edge runs from point 0 (8000, 0) to point 1 (9000, 0). The new vertex goes in as
// point 1, the old point 1 becomes point 2, and the count rises from 4 to 5.
TEST_F(SelectKindTest, AltOnASelectedSiteObjectsEdgeInsertsAVertex)
{
    start(33);
    click(8500, 500);
    ASSERT_EQ(selected(), (std::set<int16_t>{site}));
    click(8300, 0, Qt::LeftButton, Qt::AltModifier);
    ASSERT_EQ(gDrawNode[site].PointCount, 5);
    // The new vertex is the click's foot on the edge, a pixel's worth from 8300.
    EXPECT_EQ(gDrawNode[site].Points[1].y, 0);
    EXPECT_NEAR(gDrawNode[site].Points[1].x, 8300, 30);
    EXPECT_EQ(gDrawNode[site].Points[2], (PlanPoint{9000, 0}));
}

class OneSelectForYaneTest : public SelectKindTest {
protected:
    // The line type is kept in the roof-line record, not in the node, so the node needs its
    // RecIndex before the picker can tell what kind of line it is.
    int16_t roofLine(PlanPoint a, PlanPoint b, int16_t type)
    {
        const int16_t n = add(10, ObjKind::YaneLine, 1, {a, b});
        const int16_t r = FileIOModule::AllocYaneLineRec();
        gDrawNode[n].RecIndex = r;
        gYaneLineRec[r].LineType = type;
        return n;
    }
    // Runs the picker while the menu it opens gets `answer` (-1 dismisses it).
    int16_t pick(int answer, QStringList* captions = nullptr)
    {
        bool shown = false;
        // Owned here: when no menu opens the answer must not fire later,
        // into a later pick, with this frame gone.
        QTimer answerer;
        answerer.setSingleShot(true);
        // Runs inside the event loop of the open menu, while OneSelectForYane is still waiting for
        // an answer. Without an active popup it returns and leaves shown false.
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!m)
                return;
            shown = true;
            QList<QAction*> acts;
            // Hidden actions are skipped, so answer counts the entries a user would see.
            for (QAction* a : m->actions())
                if (a->isVisible())
                    acts << a;
            if (captions)
                for (QAction* a : acts)
                    *captions << a->text();
            // -1 or an index past the end triggers nothing, and the close below then dismisses the
            // menu.
            if (answer >= 0 && answer < acts.size())
                acts[answer]->trigger();
            m->close();
        });
        answerer.start(0);
        const int16_t r = form->OneSelectForYane();
        // Lets a test tell a -1 from a dismissed menu apart from a -1 because no line was near.
        menuShown = shown;
        return r;
    }
    bool menuShown = false;
};

TEST_F(OneSelectForYaneTest, OneLineNeedsNoMenuAndADismissedMenuChoosesNone)
{
    const int16_t eaves = roofLine({0, 5000}, {3000, 5000}, 4);
    form->SetStartPoint(1500, 5000);
    EXPECT_EQ(pick(-1), eaves);
    EXPECT_FALSE(menuShown);
    form->SetStartPoint(1500, 9000);
    EXPECT_EQ(pick(-1), -1);

    // This line climbs from 4900 to 5100 over 3000, so at x 1500 it is at y 5000 and crosses the
    // first line exactly at the start point. Two candidates force the menu open.
    const int16_t gutter = roofLine({0, 4900}, {3000, 5100}, 3);
    form->SetStartPoint(1500, 5000);
    QStringList captions;
    EXPECT_EQ(pick(-1, &captions), -1);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(captions.size(), 2);
    EXPECT_TRUE(captions.contains(QStringLiteral("軒先")));
    EXPECT_TRUE(captions.contains(QStringLiteral("樋")));
    // The order of the entries is left open: either line may be entry 1, as long as entry 0 then
    // gives the other one.
    const int16_t chosen = pick(1, &captions);
    EXPECT_TRUE(chosen == eaves || chosen == gutter);
    EXPECT_NE(pick(0), chosen);
}
