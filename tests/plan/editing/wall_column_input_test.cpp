// Low walls, hanging walls, handrails and columns placed with the mouse
// through the wall palette, as the user does it.
#include "palette_fixture.h"

#include "app/app_globals.h"
#include "app/palettes/kabe_palette.h"
#include "plan/model/object_store.h"
#include "platform/ui/controls.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
// A column cut down to what the tests compare: its first point and the line type of its record.
// The defaulted equality lets whole vectors of columns be compared in one EXPECT_EQ.
struct Column {
    PlanPoint at;
    int16_t type;
    bool operator==(const Column&) const = default;
};
// GoogleTest finds this by argument lookup, so a failed comparison prints "(119, 0) type 8" rather
// than raw bytes.
void PrintTo(const Column& c, std::ostream* os) { *os << "(" << c.at.x << ", " << c.at.y << ") type " << c.type; }

// Column options of the palette, in its option order.
enum Opt { Porch = 0, Through12 = 1, Storey = 2, Alcove = 3, Stair = 4, Through23 = 5, Through13 = 6, Kachi = 7 };
} // namespace

class WallColumnInputTest : public PaletteTest {
protected:
    // The base set-up comes first because form, used below, belongs to the fixture. The wall
    // thickness of 120 is the limit that the replacement test probes with 119 and 120.
    void SetUp() override
    {
        PaletteTest::SetUp();
        grid(10);
        gKabeAtu = {120, 60};
        form->ZoomToRect({-100, -100}, {200, 100});
    }
    // Clicks land on the grid points whatever a pixel measures.
    static void grid(int32_t step)
    {
        // Module and pitch are set together so that snapping has one step, whichever of the two a
        // command reads.
        gModule = step;
        gGridPitch = step;
    }
    // Reuses a visible palette, since pressing the tool key again is needed only when there is
    // none or it is hidden. Tests may therefore call this repeatedly in the middle of an input.
    KabeSelectForm& palette()
    {
        if (!KabeSelectForm::existing() || !KabeSelectForm::existing()->isVisible())
            return openPalette<KabeSelectForm>("kInputKabe");
        return testsupport::opened(KabeSelectForm::existing(), "the wall palette");
    }
    // Chooses the column tool and then the column kind, checking that the command is 30 and that
    // the option can be pressed and stays down. It returns void because the ASSERT macros leave a
    // function with a plain return.
    void columnTool(int option)
    {
        KabeSelectForm& p = palette();
        clickTool(*p.Toolbar1, QStringLiteral("kHasira"));
        ASSERT_EQ(form->curCmd, 30);
        ASSERT_TRUE(p.Option2[size_t(option)]->isEnabled()) << option;
        EXPECT_USER_CLICK(p.Option2[size_t(option)]);
        ASSERT_TRUE(p.Option2[size_t(option)]->Value());
    }
    // The storey is chosen before the tool, so the option is clicked with that storey already
    // current. The move precedes the click as it does with a real mouse.
    void place(int storey, int option, PlanPoint at)
    {
        chooseStorey(storey);
        columnTool(option);
        move(at.x, at.y);
        click(at.x, at.y);
    }
    // Reads the columns of one draw list in list order. The expectations rely on that order being
    // newest first: a column placed later stands before the ones already there.
    static std::vector<Column> columns(int16_t list)
    {
        std::vector<Column> out;
        for (int16_t n : nodesOf(list, ObjKind::Kabe))
            out.push_back({gDrawNode[n].Points[0], gKabeRec[gDrawNode[n].RecIndex].LineType});
        return out;
    }
};

TEST_F(WallColumnInputTest, AColumnWithinTheWallThicknessIsReplacedAndOneFurtherAwayStays)
{
    struct Case {
        int32_t distance;
        std::vector<Column> expected;
    };
    // The limit is exclusive. At 119, less than the thickness of 120, the new column replaces the
    // old one; at exactly 120 both stay, the new one first.
    const Case cases[] = {
        {119, {{{119, 0}, 8}}},
        {120, {{{120, 0}, 8}, {{0, 0}, 6}}},
        {0, {{{0, 0}, 8}}},   // two clicks at one point leave one column
    };
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        grid(10);
        place(1, Storey, {0, 0});
        // The recorded type is not the option's index: Storey is option 2 but is stored as type 6,
        // and Stair, option 4, as type 8.
        ASSERT_EQ(columns(7), (std::vector<Column>{{{0, 0}, 6}}));
        // Changes the kind while the column command from place() is still running, so the next
        // click places a stair column without choosing the tool again.
        EXPECT_USER_CLICK(palette().Option2[Stair]);
        // A grid of the distance itself puts the click exactly there.
        if (c.distance != 0)
            grid(c.distance);
        move(c.distance, 0);
        click(c.distance, 0);
        EXPECT_EQ(columns(7), c.expected) << c.distance;
        // The command goes on waiting for another column: still 30, and back at step 0.
        EXPECT_EQ(form->curCmd, 30);
        EXPECT_EQ(form->cmdStep, 0);
    }
}

TEST_F(WallColumnInputTest, ThroughColumnsClearEveryStoreyTheyPassAndLiveInTheirLowestStoreysList)
{
    const PlanPoint p{50, 20}, q{-80, 60};
    // Builds the same start for the "1-3" case: at p a through column in list 7 and a storey
    // column in list 9, and at q one column on each storey. That gives 2, 1 and 2 columns in lists
    // 7, 8 and 9, storey k using list k + 6.
    auto setUpStoreys = [&] {
        FileIOModule::InitDrawingData();
        grid(10);
        place(1, Through12, p);   // a storey-1 through column, seen from storey 2
        place(3, Storey, p);
        for (int k = 1; k <= 3; ++k)
            place(k, Storey, q);   // elsewhere: never touched
        ASSERT_EQ(columns(7).size(), 2u);
        ASSERT_EQ(columns(8).size(), 1u);
        ASSERT_EQ(columns(9).size(), 2u);
    };

    // "1-3" on storey 2: everything at p goes, the new one is stored in list 7.
    setUpStoreys();
    // Storey 2 is current, yet the column belongs to list 7 because its lowest storey is 1. Both
    // older columns at p go, while those at q show that the clearing is limited to the spot.
    place(2, Through13, p);
    EXPECT_EQ(columns(7), (std::vector<Column>{{p, 9}, {q, 6}}));
    EXPECT_EQ(columns(8), (std::vector<Column>{{q, 6}}));
    EXPECT_EQ(columns(9), (std::vector<Column>{{q, 6}}));

    // "2-3" on storey 2: list 8, and the storey-1 column at p is not its business...
    FileIOModule::InitDrawingData();
    grid(10);
    place(1, Storey, p);
    place(2, Storey, p);
    place(3, Storey, p);
    place(2, Through23, p);
    EXPECT_EQ(columns(7), (std::vector<Column>{{p, 6}}));
    EXPECT_EQ(columns(8), (std::vector<Column>{{p, 5}}));
    // The storey-3 column is gone and nothing replaces it in list 9: a through column has one
    // node, in the list of its lowest storey.
    EXPECT_TRUE(columns(9).empty());
}

TEST_F(WallColumnInputTest, ARightClickPlacesNothingAndAPorchColumnTakesItsDefaultSheet)
{
    // Gives item 6 the recognisable default 66, which must turn up as the porch column's sheet.
    sql(QStringLiteral("UPDATE \"その他リスト\" SET \"デフォルト\" = 66 WHERE \"項目ID\" = 6"));
    place(1, Porch, {10, 10});
    click(40, 10, Qt::RightButton);
    EXPECT_USER_CLICK(palette().Option2[Kachi]);
    click(-130, 10);
    ASSERT_EQ(columns(7), (std::vector<Column>{{{-130, 10}, 10}, {{10, 10}, 3}}));
    for (int16_t n : nodesOf(7, ObjKind::Kabe)) {
        const DrawNode& d = gDrawNode[n];
        EXPECT_EQ(d.PointCount, 2);
        EXPECT_EQ(d.Code, 0);
        // A column is stored as two points, the second 10 to the right of the first, so the
        // clicked place is Points[0].
        EXPECT_EQ(d.Points[1], (PlanPoint{d.Points[0].x + 10, d.Points[0].y}));
        const KabeRec& r = gKabeRec[d.RecIndex];
        EXPECT_EQ(r.Owner, n);
        EXPECT_EQ(r.Heights1[0], 0);
        EXPECT_EQ(r.Heights1[1], 0);
        EXPECT_EQ(r.EstimateFlag, 0);
        // Type 3 is the porch column and takes the default sheet. The Kachi column, type 10, gets
        // 0.
        EXPECT_EQ(r.SheetId, r.LineType == 3 ? 66 : 0);
    }
    // Without the estimate database the porch column has no sheet.
    gMasterDBPath = dir.filePath(QStringLiteral("missing.mfl"));
    EXPECT_USER_CLICK(palette().Option2[Porch]);
    click(150, 10);
    // First is the head of list 7, hence the column just placed. Its sheet is -1, distinct from
    // the 0 of a kind that takes no sheet.
    EXPECT_EQ(gKabeRec[gDrawNode[Drawlinks[7].First].RecIndex].SheetId, -1);
}

namespace {
// A palette with no column option chosen.
struct NoColumnPalette : KabePalette {
    // Zero stands for no column kind; the handler must then neither add a column nor remove the
    // one under the pointer.
    int16_t GetHasiraType() override { return 0; }
};
} // namespace

// The palette's options always hold one column kind down: a stand-in palette
// without a window reports none, so the column command is run by its handler.
TEST_F(WallColumnInputTest, ColumnHandlerWithoutAColumnKindLeavesTheColumnThere)
{
    place(1, Storey, {0, 0});
    ASSERT_EQ(columns(7).size(), 1u);
    // The loaded palette has to go before the factory is swapped, otherwise the slot would keep
    // serving the real one.
    form->KabeSelectForm.unload();
    form->KabeSelectForm.factory = [] { return std::make_unique<NoColumnPalette>(); };
    form->CmdInputHasira();
    move(0, 0);
    click(0, 0);
    EXPECT_EQ(columns(7), (std::vector<Column>{{{0, 0}, 6}}));
    // Counts all nodes of the three storey lists, not just walls, so a stray node of another kind
    // would show up too.
    for (int16_t l = 7; l <= 9; ++l)
        EXPECT_EQ(Drawlinks[l].Count, l == 7 ? 1 : 0);
    form->KabeSelectForm.unload();
    form->KabeSelectForm.factory = nullptr;
}

// ---- low walls, hanging walls and handrails ----------------------------------

TEST_F(WallColumnInputTest, TheToolOptionAndHeightGiveTheElementsKindHeightsAndSheet)
{
    // Makes each default eleven times its item number, so the sheet tells which item was read: 22
    // is item 2, 55 item 5 and 11 item 1.
    sql(QStringLiteral("UPDATE \"その他リスト\" SET \"デフォルト\" = \"項目ID\" * 11"));
    struct Case {
        const char* tool;
        int option;   // -1: the tool has no wall options
        const char* height;
        int16_t type;
        int32_t heights;
        int16_t sheet;
    };
    // Heights are rounded to whole numbers with halves going to the even neighbour, so 850.5 gives
    // 850 but 851.5 gives 852. Text without a number gives 0 and the handrail is still placed.
    const Case cases[] = {
        {"kInputOne", 0, "2500", 0, 2500, 22},
        {"kInputOne", 1, "850.5", 4, 850, 55},   // half to even
        {"kInputOne", 1, "851.5", 4, 852, 55},
        {"kTesuri", -1, "1100", 1, 1100, 11},
        {"kTesuri", -1, "abc", 1, 0, 11},
    };
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        grid(10);
        KabeSelectForm& p = palette();
        clickTool(*p.Toolbar1, QString::fromLatin1(c.tool));
        ASSERT_EQ(form->curCmd, 16);
        if (c.option >= 0)
            EXPECT_USER_CLICK(p.Option1[size_t(c.option)]);
        p.Text1->setText(QString::fromLatin1(c.height));
        move(-50, 0);
        click(-50, 0);
        // The first click fixes the start and leaves the command at step 1; the second stores the
        // segment and returns to step 0.
        EXPECT_EQ(form->cmdStep, 1);
        move(150, 40);
        click(150, 40);
        EXPECT_EQ(form->cmdStep, 0);
        const auto walls = nodesOf(7, ObjKind::Kabe);
        ASSERT_EQ(walls.size(), 1u) << c.tool << " " << c.height;
        const DrawNode& d = gDrawNode[walls[0]];
        EXPECT_EQ(pointsOf(walls[0]), (std::vector<PlanPoint>{{-50, 0}, {150, 40}}));
        EXPECT_EQ(d.Code, 0);
        const KabeRec& r = gKabeRec[d.RecIndex];
        EXPECT_EQ(r.Owner, walls[0]);
        EXPECT_EQ(r.LineType, c.type) << c.height;
        // The one height typed is stored in both entries of both height arrays.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r.Heights1[i], c.heights) << c.height;
            EXPECT_EQ(r.Heights2[i], c.heights) << c.height;
        }
        EXPECT_EQ(r.SheetId, c.sheet);
    }
}

TEST_F(WallColumnInputTest, ASegmentIsAbandonedByARightClickAZeroLengthOrBothButtons)
{
    KabeSelectForm& p = palette();
    clickTool(*p.Toolbar1, QStringLiteral("kInputOne"));
    // Left with the right button held starts nothing.
    press(0, 0, Qt::RightButton);
    {
        // The event is built by hand so that its button state holds left and right together: the
        // first button argument is the one just pressed, the second all that are down.
        const QPoint px = pixel(0, 0);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(px), QPointF(form->mainCanvas->mapToGlobal(px)),
                      Qt::LeftButton, Qt::LeftButton | Qt::RightButton, {});
        QApplication::sendEvent(form->mainCanvas, &e);
    }
    release(0, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);

    click(0, 0);
    ASSERT_EQ(form->cmdStep, 1);
    move(100, 0);
    ASSERT_TRUE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    // The right click drops the started segment, and the rubber-band line must vanish with it.
    click(100, 0, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);

    move(30, 30);
    click(30, 30);
    click(30, 30);   // no move in between: no segment
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(nodesOf(7, ObjKind::Kabe).empty());
    EXPECT_EQ(form->curCmd, 16);
}

TEST_F(WallColumnInputTest, UndoTakesTheNewWallAwayAndASecondUndoBringsItBack)
{
    rec.undo = true;   // the undo key is enabled
    // Storey 2 uses list 8, so the handrail must appear there and list 7 must stay empty.
    chooseStorey(2);
    KabeSelectForm& p = palette();
    clickTool(*p.Toolbar1, QStringLiteral("kTesuri"));
    move(0, 0);
    click(0, 0);
    move(0, 80);
    click(0, 80);
    ASSERT_EQ(nodesOf(8, ObjKind::Kabe).size(), 1u);
    EXPECT_TRUE(nodesOf(7, ObjKind::Kabe).empty());
    clickToolKey("kUndo");
    EXPECT_TRUE(nodesOf(8, ObjKind::Kabe).empty());
    // Undo works as a toggle here: the second press restores what the first took away.
    clickToolKey("kUndo");
    EXPECT_EQ(nodesOf(8, ObjKind::Kabe).size(), 1u);
}

TEST_F(WallColumnInputTest, HeightPromptAsksAgainUntilTheAnswerIsANumberInRange)
{
    // The answers are used in order. "abc" brings the not-a-number message, 6000 the range message
    // since it exceeds 5000, and 4500 is returned.
    ui->pushInputAnswer(QStringLiteral("abc"));
    ui->pushInputAnswer(QStringLiteral("6000"));
    ui->pushInputAnswer(QStringLiteral("4500"));
    EXPECT_EQ(form->InputHeight(QStringLiteral("高さ"), 0, 5000), QStringLiteral("4500"));
    EXPECT_EQ(ui->msgBoxPrompts(),
              (QStringList{QStringLiteral("数値を入力してください"), QStringLiteral("値の範囲は(0～5000)です")}));
    // An empty answer ends the asking and comes back as an empty string.
    ui->pushInputAnswer(QString());
    EXPECT_EQ(form->InputHeight(QStringLiteral("高さ"), 0, 5000), QString());
}

TEST_F(WallColumnInputTest, WithTheNodeTableFullTheOldColumnStays)
{
    place(1, Storey, {0, 0});
    EXPECT_USER_CLICK(palette().Option2[Stair]);
    int filled = 0;
    // Takes nodes until none is left, which AddDrawLink reports as -1. The bound of 40000 stops a
    // loop that would not end, and the assertion below confirms that the table really ran full.
    while (CommonETCModule::AddDrawLink(7) != -1 && filled < 40000)
        ++filled;
    ASSERT_LT(filled, 40000);
    // The pointer is still at the origin from place(). With no node to be had for the stair
    // column, the storey column must not be deleted first.
    click(0, 0);
    EXPECT_EQ(columns(7), (std::vector<Column>{{{0, 0}, 6}}));
}
