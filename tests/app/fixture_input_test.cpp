// Placing fixtures on the plan: the fixture palette's choice, two clicks for
// the reference line, the element and its records.
#include "canvas_input_fixture.h"

#include <QLineEdit>

#include "app/app_globals.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "plan/model/naikan_tables.h"
#include "platform/ui/controls.h"
#include "support/focus_input.h"

namespace {
constexpr int16_t kSofa = 230;      // catalogue fixture
constexpr int16_t kTable = 231;     // general-purpose fixture

class FixtureInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        BihinSelectForm::ResetState();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        savedModify = gBihinModifyOption;
        gBihinModifyOption = 0;
        addDef(kSofa, QStringLiteral("ソファ"), 1800, 800);
        addDef(kTable, QStringLiteral("汎用テーブル"), 1200, 750);
        gBihinFolder.Count = 1;
        gBihinFolder.Rec.redim(1);
        gBihinFolder.Rec[0].IconKey = QStringLiteral("kReceptionSet");
        gBihinFolder.Rec[0].Name = QStringLiteral("応接セット");
        gBihinFolder.Rec[0].ItemCount = 2;
        gBihinFolder.Rec[0].Items.redim(1);
        gBihinFolder.Rec[0].Items[0] = 0;
        gBihinFolder.Rec[0].Items[1] = 1;
    }
    void TearDown() override
    {
        BihinSelectForm::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BihinSelectForm::ResetState();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        gBihinModifyOption = savedModify;
        CanvasInputTest::TearDown();
    }
    static void addDef(int16_t code, const QString& name, int32_t w, int32_t d)
    {
        const int16_t i = BihinModule::AllocBihinDef();
        BihinDef def(code, name, QString(), 0, 700, 0, 0);
        def.X2 = w;
        def.Y2 = d;
        gBihinDef[i] = def;
    }
    static int32_t uses(int16_t code) { return gBihinDef[BihinModule::FindBihinDef(code)].UseCount; }

    // Starts the command with the palette showing code; types the sizes
    // into the palette's boxes as a user does, Enter after each.
    void start(int16_t code)
    {
        form->cmdInputBihin(0);
        BihinSelectForm* pal = BihinSelectForm::existing();
        ASSERT_NE(pal, nullptr);
        pal->SetBihin(code, -1);
        form->cmdInputBihin(0);
    }
    void typeSize(int box, const QString& value)
    {
        QLineEdit* e = BihinSelectForm::existing()->Text1[std::size_t(box)]->lineEdit();
        EXPECT_USER_CLICK_TO_TYPE(e);
        EXPECT_USER_TYPE_OVER(e, value);
        EXPECT_USER_KEY_TO(e, Qt::Key_Return);
    }
    // The reference line as a user gives it: the second point is where the
    // pointer was last moved to.
    void place(PlanPoint a, PlanPoint b, Qt::MouseButton second = Qt::LeftButton)
    {
        move(a.x, a.y);
        click(a.x, a.y);
        move(b.x, b.y);
        click(b.x, b.y, second);
    }
    int32_t shown(int box) const { return BihinSelectForm::existing()->Text1[std::size_t(box)]->Text().toInt(); }
    std::vector<int16_t> fixtures() const { return nodesOf(form->GetRoomType(), ObjKind::Bihin); }

    int16_t savedModify = 0;
};
} // namespace

TEST_F(FixtureInputTest, TwoClicksMakeACatalogueFixtureWithCatalogueSize)
{
    start(kSofa);
    typeSize(2, QStringLiteral("720"));
    EXPECT_EQ(form->curBihinHeight, 720);
    EXPECT_GT(form->curBihinWidth, 0);
    move(910, 910);
    click(910, 910);
    EXPECT_EQ(form->cmdStep, 1);
    move(2730, 910);
    click(2730, 910);

    const std::vector<int16_t> made = fixtures();
    ASSERT_EQ(made.size(), 1u);
    const DrawNode& n = gDrawNode[made[0]];
    EXPECT_EQ(n.Kind, ObjKind::Bihin);
    EXPECT_EQ(n.Code, kSofa);
    EXPECT_EQ(pointsOf(made[0]), (std::vector<PlanPoint>{{910, 910}, {2730, 910}}));
    const BihinRec& rec = gBihinRec[n.RecIndex];
    EXPECT_EQ(rec.Owner, made[0]);
    // Not general-purpose and "SModify" 0: the catalogue size, whatever was typed.
    EXPECT_EQ(rec.Width, 0);
    EXPECT_EQ(rec.Depth, 0);
    EXPECT_EQ(gNaikanBihin[n.RecIndex].OwnHeight, 0);
    // No estimate database: no sheet, the fixture is made all the same.
    EXPECT_EQ(rec.SheetId, 0);
    EXPECT_EQ(gBihinSub[n.RecIndex], form->curBihinKijyun);
    // The palette holds one use, the element the other.
    EXPECT_EQ(uses(kSofa), 2);
    // The command goes on for the next fixture.
    EXPECT_EQ(form->curCmd, 17);
    EXPECT_EQ(form->cmdStep, 0);
}

// A kind of the shipped catalogue takes the height its catalogue line gives:
// a ceiling light hangs from the ceiling, a bracket light at 1,900; a part
// of the user's folders (code 200 and above) stands on the floor as before.
TEST_F(FixtureInputTest, ACatalogueKindStandsAtItsCatalogueHeight)
{
    struct Case {
        int16_t code;
        int16_t base;
        int32_t value;
        int16_t wantBase;
        int32_t wantValue;
    } cases[] = {{17, 1, 0, 1, 0}, {18, 0, 1900, 0, 1900}, {kSofa, 3, 50, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.code != kSofa)
            addDef(c.code, QStringLiteral("照明"), 500, 500);
        BihinDef& def = gBihinDef[BihinModule::FindBihinDef(c.code)];
        def.HeightBase = c.base;
        def.HeightValue = c.value;
        start(c.code);
        place({910, 910}, {1820, 910});
        form->CancelCommand(-1);
        const int16_t n = gDrawNode[Drawlinks[form->GetRoomType()].First].RecIndex;
        ASSERT_EQ(gDrawNode[Drawlinks[form->GetRoomType()].First].Code, c.code);
        EXPECT_EQ(gNaikanBihin[n].HeightMode, c.wantBase);
        EXPECT_EQ(gNaikanBihin[n].Offset, c.wantValue);
    }
}

TEST_F(FixtureInputTest, PaletteSizeIsKeptForGeneralFixturesOrWithSModify)
{
    struct Case {
        int16_t code;
        int16_t modify;
        bool kept;
    } cases[] = {
        {kTable, 0, true},
        {kSofa, 1, true},
        {kSofa, 0, false},
    };
    int32_t x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code * 10 + c.modify);
        gBihinModifyOption = c.modify;
        start(c.code);
        // The size boxes take typing only with "SModify" set.
        if (c.modify != 0) {
            typeSize(0, QStringLiteral("1500"));
            typeSize(1, QStringLiteral("900"));
        }
        typeSize(2, QStringLiteral("720"));
        ASSERT_GT(shown(0), 0);
        const size_t before = fixtures().size();
        x += 1820;
        place({x, 910}, {x, 2730});
        const std::vector<int16_t> made = fixtures();
        ASSERT_EQ(made.size(), before + 1);
        const DrawNode& n = gDrawNode[made[0]];   // new elements go first
        EXPECT_EQ(n.Code, c.code);
        EXPECT_EQ(gBihinRec[n.RecIndex].Width, c.kept ? shown(0) : 0);
        EXPECT_EQ(gBihinRec[n.RecIndex].Depth, c.kept ? shown(1) : 0);
        EXPECT_EQ(gNaikanBihin[n.RecIndex].OwnHeight, c.kept ? 720 : 0);
        if (c.modify != 0)
            EXPECT_EQ(gBihinRec[n.RecIndex].Width, 1500);
        form->CancelCommand(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FixtureInputTest, RightClickOrSamePointAbandonsTheLine)
{
    start(kSofa);
    place({910, 910}, {2730, 910}, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    place({910, 910}, {910, 910});
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(fixtures().empty());
    EXPECT_EQ(uses(kSofa), 1);
}

TEST_F(FixtureInputTest, OneUndoRemovesThePlacedFixture)
{
    start(kSofa);
    place({910, 910}, {2730, 910});
    ASSERT_EQ(fixtures().size(), 1u);
    UndoModule::Undo();
    EXPECT_TRUE(fixtures().empty());
}

TEST_F(FixtureInputTest, PalettePreviewChangeLeavesNoTraceOnTheCanvas)
{
    gBihinModifyOption = 1;
    start(kSofa);
    move(910, 910);
    click(910, 910);
    move(2730, 1820);
    const QImage withPreview = form->mainCanvas->Image().copy();
    // A new width from the palette redraws the preview in place.
    typeSize(0, QStringLiteral("2400"));
    const QImage changed = form->mainCanvas->Image().copy();
    EXPECT_NE(changed, withPreview);
    // What is on the canvas is exactly what a full redraw shows.
    form->DrawVozur();
    EXPECT_EQ(form->mainCanvas->Image(), changed);
    // Another command takes the preview away.
    form->cmdSelect();
    const QImage clean = form->mainCanvas->Image().copy();
    EXPECT_NE(clean, changed);
}

TEST_F(FixtureInputTest, ASecondNorthMarkReplacesTheFirst)
{
    form->CmdHoui();
    EXPECT_EQ(form->curCmd, 48);
    const int16_t north = form->curBihin;
    ASSERT_GE(north, 200);
    place({910, 910}, {910, 2730});
    place({3640, 910}, {5460, 910});
    const std::vector<int16_t> marks = nodesOf(11, ObjKind::Bihin);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(gDrawNode[marks[0]].Code, north);
    EXPECT_EQ(pointsOf(marks[0]), (std::vector<PlanPoint>{{3640, 910}, {5460, 910}}));
    EXPECT_EQ(uses(north), 1);
    EXPECT_TRUE(fixtures().empty());
}

TEST_F(FixtureInputTest, SymbolsGoToTheSiteListOrOneClickToTheStorey)
{
    form->CmdInputSymbol(QStringLiteral("木.qsp"), 0, 0, 0);
    EXPECT_EQ(form->curCmd, 49);
    const int16_t tree = form->curBihin;
    place({910, 910}, {2730, 910});
    const std::vector<int16_t> site = nodesOf(11, ObjKind::Bihin);
    ASSERT_EQ(site.size(), 1u);
    EXPECT_EQ(gDrawNode[site[0]].Code, tree);
    EXPECT_EQ(gBihinSub[gDrawNode[site[0]].RecIndex], -1);

    // Command 60: one left click, the second point 10 mm to +x.
    form->CmdInputSymbol(QStringLiteral("木.qsp"), 1, 500, 400);
    EXPECT_EQ(form->curCmd, 60);
    EXPECT_EQ(form->curBihin, tree);
    move(1820, 1820);
    click(1820, 1820);
    const std::vector<int16_t> storey = fixtures();
    ASSERT_EQ(storey.size(), 1u);
    EXPECT_EQ(pointsOf(storey[0]), (std::vector<PlanPoint>{{1820, 1820}, {1830, 1820}}));
    EXPECT_EQ(form->cmdStep, 0);

    // With two-point input set, the first click only starts the line.
    form->SetSymbolInputMode(1);
    move(3640, 1820);
    click(3640, 1820);
    EXPECT_EQ(form->cmdStep, 1);
    EXPECT_EQ(fixtures().size(), 1u);
}
