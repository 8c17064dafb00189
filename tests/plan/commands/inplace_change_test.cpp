// Changing a selected fitting or fixture in place: the element hides, its
// palette shows it, a left press replaces it at the same points, another
// press brings it back.
#include <cmath>

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/canvas_input_fixture.h"

#include "app/app_globals.h"
#include "elements/fittings/tategu_select_form.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/fixtures/bihin_select_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/naikan_tables.h"
#include "app/editing/edit_tategu.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "platform/draw/picturebox.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "support/key_input.h"
#include "support/user_input.h"
#include "support/opened.h"

namespace {
bool hidden(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Hidden) != 0; }
bool selected(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Selected) != 0; }

std::vector<int16_t> chain(int16_t list)
{
    std::vector<int16_t> out;
    for (int16_t n = gSelectChain[list].First; n != -1; n = gDrawNode[n].SelectNext)
        out.push_back(n);
    return out;
}

// The drawing calls are recorded; saving and reading use the real file.
class FileServices : public RecordingServices {
public:
    bool CanUndo() override { return PlanServices::CanUndo(); }
    bool ReadDrawingFile(const QString& path, bool show) override { return PlanServices::ReadDrawingFile(path, show); }
    int32_t WriteDrawingFile(const QString& path, bool keep) override
    {
        return PlanServices::WriteDrawingFile(path, keep);
    }
};

// What the user does while an element is being changed in place.
enum class Interrupt { OtherCommand, SaveFromMenu, PasteAgain };

// Takes every free node, so that nothing new can be made.
void exhaustNodes()
{
    while (CommonETCModule::AddDrawLink(15) != -1) {
    }
}
} // namespace

class InPlaceFittingTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        gGridPitch = 10;
        gModule = 10;
        gMasterDBPath.clear();
        gKabeAtu = {120, 60};
        gTateguWModify = 0;
        gCurTategu = TateguRec{};
        gCurTategu.PanelCount = 2;
        gCurTategu.Width = 600;
        form->ZoomToRect({-1000, -1500}, {5000, 3500});
        clickToolKey("kInputRoom");
        click(0, 0);
        move(4000, 2000);
        click(4000, 2000);
        clickToolKey("kInputTategu");
        TateguHost().SetTateguInputMode(0);
        TateguHost().SetCurTateguWidth(600);
        place(2000);
        place(1000);
        clickToolKey("kSelect");
    }
    void TearDown() override
    {
        form->CancelCommand(0);
        CanvasInputTest::TearDown();
    }
    // A fitting at x on the lower edge, opening to the inside.
    void place(double x)
    {
        move(x, 10);
        click(x, 10);
        ASSERT_EQ(form->cmdStep, 1);
        const PlanPoint p = beside(1, 1);
        move(p.x, p.y);
        click(p.x, p.y);
    }
    PlanPoint beside(int along, int side) const
    {
        const PlanPoint s = form->inputPt1, e = form->inputPt2;
        const double len = std::hypot(double(e.x - s.x), double(e.y - s.y));
        const double ux = (e.x - s.x) / len, uy = (e.y - s.y) / len;
        const double mx = (s.x + e.x) / 2.0, my = (s.y + e.y) / 2.0;
        return {int32_t(std::lround(mx + along * len / 4 - side * 300 * uy)),
                int32_t(std::lround(my + along * len / 4 + side * 300 * ux))};
    }
    // The edit pop-up's 建具変更 for the selected fitting.
    void changeFitting() { EXPECT_EQ(choosePopupItem({QStringLiteral("建具変更")}), QString()); }
    std::vector<int16_t> fittings() const { return nodesOf(form->GetTateguType(), ObjKind::Tategu); }
    int16_t fittingAt(int32_t x) const
    {
        for (int16_t n : fittings())
            if (std::min(gDrawNode[n].Points[0].x, gDrawNode[n].Points[1].x) < x
                && std::max(gDrawNode[n].Points[0].x, gDrawNode[n].Points[1].x) > x)
                return n;
        return -1;
    }
};

TEST_F(InPlaceFittingTest, LeftPressReplacesAtTheSamePointsWithTheLastSideShown)
{
    const int16_t old = fittingAt(2000);
    ASSERT_NE(old, -1);
    const std::vector<PlanPoint> pts = pointsOf(old);
    click(2000, 0);
    ASSERT_TRUE(selected(old));
    changeFitting();
    ASSERT_EQ(form->cmdStep, 2);
    EXPECT_TRUE(hidden(old));
    EXPECT_EQ(form->handleCount, 0);
    EXPECT_TRUE(form->TateguSelectForm.get().Visible());

    // The leaf count chosen in the palette goes into the new fitting.
    ASSERT_NE(TateguSelectForm::existing(), nullptr);
    QWidget* four = TateguSelectForm::existing()->Toolbar2->Buttons(QStringLiteral("four")).widget();
    EXPECT_USER_CLICK(four);
    const struct {
        int along, side;
        int16_t code;
    } table[] = {{1, -1, 3}, {-1, -1, 2}, {-1, 1, 1}, {1, 1, 0}, {-1, -1, 2}};
    for (const auto& t : table) {
        const PlanPoint p = beside(t.along, t.side);
        move(p.x, p.y);
        EXPECT_EQ(form->tateguPlace, t.code);
    }
    const PlanPoint p = beside(-1, -1);
    press(p.x, p.y);
    release(p.x, p.y);
    EXPECT_EQ(form->cmdStep, 0);
    ASSERT_EQ(fittings().size(), 2u);
    const int16_t made = fittingAt(2000);
    ASSERT_NE(made, -1);
    EXPECT_EQ(pointsOf(made), pts);
    EXPECT_EQ(gDrawNode[made].Code, 2);
    EXPECT_EQ(gTateguRec[gDrawNode[made].RecIndex].PanelCount, 4);
    EXPECT_FALSE(hidden(made));
    EXPECT_TRUE(chain(form->GetTateguType()).empty());
    EXPECT_FALSE(form->TateguSelectForm.get().Visible());
}

TEST_F(InPlaceFittingTest, RightPressLeavesTheFittingAsItWasSelectedWithItsMarks)
{
    const int16_t old = fittingAt(2000);
    click(2000, 0);
    const int16_t marks = form->handleCount;
    ASSERT_GT(marks, 0);
    const DrawNode before = gDrawNode[old];
    const TateguRec rec = gTateguRec[before.RecIndex];
    changeFitting();
    ASSERT_EQ(form->cmdStep, 2);
    const PlanPoint p = beside(-1, -1);
    move(p.x, p.y);
    click(p.x, p.y, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(gDrawNode[old].Kind, before.Kind);
    EXPECT_EQ(gDrawNode[old].Code, before.Code);
    EXPECT_EQ(gTateguRec[before.RecIndex], rec);
    EXPECT_EQ(chain(form->GetTateguType()), (std::vector<int16_t>{old}));
    EXPECT_EQ(form->handleCount, marks);
}

// 建具変更 is offered for one selected fitting only: the handler runs with two.
TEST_F(InPlaceFittingTest, ChangeHandlerKeepsOtherSelectedFittingsAndAFullNodeTableKeepsTheOld)
{
    const int16_t a = fittingAt(2000), b = fittingAt(1000);
    click(2000, 0);
    click(1000, 0, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(selected(a));
    ASSERT_TRUE(selected(b));
    const int16_t first = chain(form->GetTateguType()).front();
    const int16_t other = first == a ? b : a;

    exhaustNodes();
    form->StartTateguChange();
    ASSERT_EQ(form->cmdStep, 2);
    click(0, -500);
    EXPECT_FALSE(hidden(first));
    EXPECT_EQ(fittings().size(), 2u);
    EXPECT_TRUE(selected(first));
    EXPECT_TRUE(selected(other));

    while (Drawlinks[15].First != -1)
        CommonETCModule::DeleteDrawObject(Drawlinks[15].First);
    form->StartTateguChange();
    ASSERT_EQ(form->cmdStep, 2);
    click(0, -500);
    const std::vector<int16_t> now = fittings();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(std::count(now.begin(), now.end(), first), 0);
    EXPECT_TRUE(selected(other));
    EXPECT_EQ(chain(form->GetTateguType()), (std::vector<int16_t>{other}));
}

// ---- fixtures ----------------------------------------------------------------------------

namespace {
constexpr int16_t kSofa = 230;
constexpr int16_t kTable = 231;
} // namespace

class InPlaceFixtureTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        FileIOModule::InitDrawingData();
        BihinSelectForm::ResetState();
        gBihinDef.erase();
        gBihinFolder = BihinFolderTable{};
        savedModify = gBihinModifyOption;
        gBihinModifyOption = 0;
        gMasterDBPath.clear();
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
        gModule = 10;
        gGridPitch = 10;
        form->ZoomToRect({-500, -500}, {5000, 4000});
        // A room, and a sofa in it.
        clickToolKey("kInputRoom");
        click(0, 0);
        move(4000, 3000);
        click(4000, 3000);
        form->cmdInputBihin(0);
        BihinSelectForm::existing()->SetBihin(kSofa, -1);
        form->cmdInputBihin(0);
        move(910, 910);
        click(910, 910);
        move(2730, 910);
        click(2730, 910);
        clickToolKey("kSelect");
    }
    void TearDown() override
    {
        form->CancelCommand(0);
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
    std::vector<int16_t> fixtures() const { return nodesOf(form->GetRoomType(), ObjKind::Bihin); }
    // The middle of a fixture's outline, as the hit test builds it.
    static PlanPoint centre(int16_t n)
    {
        const DrawNode& d = gDrawNode[n];
        int32_t w = 0, dp = 0;
        BihinModule::GetObjectSizePair(n, w, dp);
        const int16_t* side = gBihinSub.find(d.RecIndex);
        const PointArray o = BihinModule::BuildBihinOutline(d.Code, d.Points[0], d.Points[1], w, dp, side ? *side : 0);
        return CommonModule::Midpoint(o[0], o[2]);
    }
    // A fixture added to the selection by a Ctrl-click on it.
    void select(int16_t n)
    {
        const PlanPoint c = centre(n);
        click(c.x, c.y, Qt::LeftButton, Qt::ControlModifier);
        ASSERT_TRUE(selected(n));
    }
    int16_t room() const { return nodesOf(form->GetRoomType(), ObjKind::Room).front(); }
    // The edit pop-up's 備品変更 for the selected fixture.
    void changeFixture() { EXPECT_EQ(choosePopupItem({QStringLiteral("備品変更")}), QString()); }

    int16_t savedModify = 0;
};

TEST_F(InPlaceFixtureTest, LeftPressReplacesTheFixtureWithThePalettesAtTheSamePoints)
{
    ASSERT_EQ(fixtures().size(), 1u);
    const int16_t old = fixtures()[0];
    select(old);
    ASSERT_TRUE(selected(old));
    changeFixture();
    ASSERT_EQ(form->cmdStep, 3);
    EXPECT_TRUE(hidden(old));
    EXPECT_EQ(form->curBihin, kSofa);
    // The user picks a general-purpose table in the palette's tree.
    ASSERT_NE(BihinSelectForm::existing(), nullptr);
    platform::TreeView& tree = *testsupport::opened(BihinSelectForm::existing(), "the fixture palette").TreeView1;
    platform::Node* table = tree.findNode(QStringLiteral("b00001"));
    ASSERT_NE(table, nullptr);
    QTreeWidget* w = tree.treeWidget();
    w->scrollToItem(table->item());
    EXPECT_EQ(userinput::click(w->viewport(), Qt::LeftButton, {}, w->visualItemRect(table->item()).center()), QString());
    EXPECT_EQ(BihinSelectForm::existing()->GetBihinType(), kTable);
    const int32_t tables = uses(kTable);
    click(3500, 2500);
    EXPECT_EQ(form->cmdStep, 0);
    ASSERT_EQ(fixtures().size(), 1u);
    const int16_t made = fixtures()[0];
    EXPECT_EQ(gDrawNode[made].Code, kTable);
    EXPECT_EQ(pointsOf(made), (std::vector<PlanPoint>{{910, 910}, {2730, 910}}));
    EXPECT_GT(gBihinRec[gDrawNode[made].RecIndex].Width, 0);
    // No sofa is left: neither the one replaced nor the palette's.
    EXPECT_EQ(uses(kSofa), 0);
    EXPECT_EQ(uses(kTable), tables + 1);
    EXPECT_TRUE(chain(form->GetRoomType()).empty());
}

// 備品変更 is off while a room is selected: the handler runs with one first.
TEST_F(InPlaceFixtureTest, ChangeHandlerLeavesARoomFirstOnTheChainAloneAndRightPressRestores)
{
    const int16_t sofa = fixtures()[0];
    const int16_t r = room();
    select(sofa);
    click(3500, 2500, Qt::LeftButton, Qt::ControlModifier);   // the room beside it
    ASSERT_TRUE(selected(r));
    ASSERT_EQ(chain(form->GetRoomType()).front(), r) << "the room comes first on the chain";
    ASSERT_TRUE(selected(sofa));
    const std::vector<int16_t> sel = chain(form->GetRoomType());
    const int16_t marks = form->handleCount;
    const std::vector<PlanPoint> roomPts = pointsOf(r);

    form->CmdChangeBihin();
    ASSERT_EQ(form->cmdStep, 3);
    EXPECT_TRUE(hidden(sofa));
    EXPECT_FALSE(hidden(r));
    click(3500, 2500, Qt::RightButton);
    EXPECT_FALSE(hidden(sofa));
    EXPECT_EQ(chain(form->GetRoomType()), sel);
    EXPECT_EQ(form->handleCount, marks);

    form->CmdChangeBihin();
    click(3500, 2500);
    ASSERT_EQ(nodesOf(form->GetRoomType(), ObjKind::Room), (std::vector<int16_t>{r}));
    EXPECT_EQ(pointsOf(r), roomPts);
    EXPECT_TRUE(selected(r));
    ASSERT_EQ(fixtures().size(), 1u);
    EXPECT_NE(fixtures()[0], sofa);
    EXPECT_EQ(gDrawNode[fixtures()[0]].Code, kSofa);
}

TEST_F(InPlaceFixtureTest, AFixtureOfListElevenIsRemadeThereAndAFullTableKeepsIt)
{
    // The site's fixtures: nothing of the room list selected.
    const int16_t out = CommonETCModule::AddDrawLink(11);
    DrawNode& d = gDrawNode[out];
    d.Kind = ObjKind::Bihin;
    d.Code = kSofa;
    d.Points.redim(1);
    d.Points[0] = {3000, 3500};
    d.Points[1] = {4000, 3500};
    d.PointCount = 2;
    d.RecIndex = FileIOModule::AllocBihinRec();
    gBihinRec[d.RecIndex].Owner = out;
    select(out);

    exhaustNodes();
    changeFixture();
    ASSERT_EQ(form->cmdStep, 3);
    click(100, 100);
    EXPECT_FALSE(hidden(out));
    EXPECT_EQ(nodesOf(11, ObjKind::Bihin), (std::vector<int16_t>{out}));

    while (Drawlinks[15].First != -1)
        CommonETCModule::DeleteDrawObject(Drawlinks[15].First);
    changeFixture();
    click(100, 100);
    const std::vector<int16_t> now = nodesOf(11, ObjKind::Bihin);
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], out);
    EXPECT_EQ(pointsOf(now[0]), (std::vector<PlanPoint>{{3000, 3500}, {4000, 3500}}));
    EXPECT_EQ(fixtures().size(), 1u);
}

// A fixture picked on the canvas in the select command shows in the fixture
// palette, with its reference side; two selected elements leave it alone.
TEST_F(InPlaceFixtureTest, TheFixturePaletteFollowsTheFixtureSelected)
{
    // A table beside the sofa.
    form->cmdInputBihin(0);
    BihinSelectForm::existing()->SetBihin(kTable, -1);
    form->cmdInputBihin(0);
    move(910, 2730);
    click(910, 2730);
    move(2110, 2730);
    click(2110, 2730);
    clickToolKey("kSelect");
    int16_t sofa = -1, table = -1;
    for (int16_t n : fixtures())
        (gDrawNode[n].Code == kSofa ? sofa : table) = n;
    ASSERT_NE(sofa, -1);
    ASSERT_NE(table, -1);
    int16_t* tableSide = gBihinSub.find(gDrawNode[table].RecIndex);
    ASSERT_NE(tableSide, nullptr);
    *tableSide = int16_t(0x8002);

    PlanPoint c = centre(sofa);
    click(c.x, c.y);
    ASSERT_TRUE(selected(sofa));
    ASSERT_NE(BihinSelectForm::existing(), nullptr);
    EXPECT_EQ(BihinSelectForm::existing()->GetBihinType(), kSofa);

    c = centre(table);
    click(c.x, c.y);
    ASSERT_TRUE(selected(table));
    EXPECT_EQ(BihinSelectForm::existing()->GetBihinType(), kTable);
    EXPECT_EQ(BihinSelectForm::existing()->GetKijyun(), int16_t(0x8002));

    c = centre(sofa);
    click(c.x, c.y, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(chain(form->GetRoomType()).size(), 2u);
    EXPECT_EQ(BihinSelectForm::existing()->GetBihinType(), kTable);
}

// ---- a pasted element under change ---------------------------------------------------------

// A pasted element is on the undo record until the next commit; starting its
// in-place change hides it, and whatever comes next must not commit it away.
template <class Base>
class PastedChange : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        setPlanServices(&files);
        VozurModule::ClearCopyBuffer();
        this->form->fileName = dir.filePath(QStringLiteral("家.qsz"));
    }
    void TearDown() override
    {
        VozurModule::ClearCopyBuffer();
        Base::TearDown();
    }
    // Edit → コピー and 貼り付け of the selected element, then the popup's
    // change item: answers the pasted copy, hidden for the change.
    int16_t pasteAndChange(const QString& changeItem, int16_t list)
    {
        this->chooseItem("mnuCopy2");
        this->chooseItem("mnuPaste");
        const std::vector<int16_t> sel = chain(list);
        EXPECT_EQ(sel.size(), 1u);
        const int16_t pasted = sel.empty() ? int16_t(-1) : sel.front();
        EXPECT_EQ(this->choosePopupItem({changeItem}), QString());
        EXPECT_TRUE(pasted != -1 && hidden(pasted));
        return pasted;
    }
    void interrupt(Interrupt what)
    {
        VozurForm* f = this->form;
        switch (what) {
        case Interrupt::OtherCommand:
            this->clickToolKey("kInputRoom");
            break;
        case Interrupt::SaveFromMenu:
            this->chooseItem("mnuFileSave");
            break;
        case Interrupt::PasteAgain:
            // Commits the record without ending the change; a right press
            // ends it.
            this->chooseItem("mnuPaste");
            ASSERT_TRUE(f->cmdStep == 2 || f->cmdStep == 3);
            this->click(0, -500, Qt::RightButton);
            break;
        }
        EXPECT_EQ(f->cmdStep, 0);
    }
    // Saved from the File menu and read back: how many elements of a kind
    // the file holds on a list.
    size_t savedCount(int16_t list, int16_t kind)
    {
        this->chooseItem("mnuFileSave");
        FileIOModule::InitDrawingData();
        EXPECT_NE(FileIOModule::ReadDrawingFile(this->form->fileName, 0), 0);
        return this->nodesOf(list, kind).size();
    }

    FileServices files;
    QTemporaryDir dir;
};

class PastedFittingChange : public PastedChange<InPlaceFittingTest>,
                            public ::testing::WithParamInterface<Interrupt> {};

TEST_P(PastedFittingChange, IsKeptAndSaved)
{
    click(2000, 0);
    const int16_t pasted = pasteAndChange(QStringLiteral("建具変更"), form->GetTateguType());
    ASSERT_EQ(form->cmdStep, 2);
    interrupt(GetParam());
    const std::vector<int16_t> now = fittings();
    EXPECT_EQ(std::count(now.begin(), now.end(), pasted), 1);
    EXPECT_FALSE(hidden(pasted));
    EXPECT_EQ(now.size(), GetParam() == Interrupt::PasteAgain ? 4u : 3u);
    EXPECT_EQ(savedCount(form->GetTateguType(), ObjKind::Tategu), now.size());
}

INSTANTIATE_TEST_SUITE_P(Interrupts, PastedFittingChange,
                         ::testing::Values(Interrupt::OtherCommand, Interrupt::SaveFromMenu, Interrupt::PasteAgain));

class PastedFixtureChange : public PastedChange<InPlaceFixtureTest>,
                            public ::testing::WithParamInterface<Interrupt> {};

TEST_P(PastedFixtureChange, IsKeptAndSaved)
{
    select(fixtures()[0]);
    const int16_t pasted = pasteAndChange(QStringLiteral("備品変更"), form->GetRoomType());
    ASSERT_EQ(form->cmdStep, 3);
    interrupt(GetParam());
    const std::vector<int16_t> now = fixtures();
    EXPECT_EQ(std::count(now.begin(), now.end(), pasted), 1);
    EXPECT_FALSE(hidden(pasted));
    EXPECT_EQ(now.size(), GetParam() == Interrupt::PasteAgain ? 3u : 2u);
    EXPECT_EQ(savedCount(form->GetRoomType(), ObjKind::Bihin), now.size());
}

INSTANTIATE_TEST_SUITE_P(Interrupts, PastedFixtureChange,
                         ::testing::Values(Interrupt::OtherCommand, Interrupt::SaveFromMenu, Interrupt::PasteAgain));

// ---- undo pressed during the change --------------------------------------------------------

// How the user asks for the undo: the Edit menu's key, or the toolbar key.
enum class UndoBy { Key, Toolbar };

// A pasted element is the last input; the user starts changing it and then
// presses undo. The change ends as a cancel does and the undo takes the paste
// back: the element does not stay standing, and a second undo brings it back.
template <class Base>
class UndoDuringChange : public PastedChange<Base>, public ::testing::WithParamInterface<UndoBy> {
protected:
    void SetUp() override
    {
        PastedChange<Base>::SetUp();
        this->form->show();
        this->form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this->form));
    }
    void pressUndo()
    {
        VozurForm* f = this->form;
        if (GetParam() == UndoBy::Key) {
            // The palette the change opened is in front: the plan window is
            // brought there first, as the user clicks its title.
            EXPECT_USER_FRONT(f);
            EXPECT_WINDOW_KEY(f, Qt::Key_Z, Qt::ControlModifier);
        } else {
            EXPECT_USER_CLICK(f->button(QStringLiteral("kUndo")).widget());
        }
        QCoreApplication::processEvents();
    }
};

using UndoDuringFittingChange = UndoDuringChange<InPlaceFittingTest>;

TEST_P(UndoDuringFittingChange, EndsTheChangeAndTakesThePasteBack)
{
    click(2000, 0);
    const int16_t pasted = pasteAndChange(QStringLiteral("建具変更"), form->GetTateguType());
    ASSERT_EQ(form->cmdStep, 2);
    ASSERT_TRUE(form->button(QStringLiteral("kUndo")).Enabled());
    pressUndo();
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->TateguSelectForm.get().Visible());
    EXPECT_EQ(UndoModule::HeldNode(), -1);
    EXPECT_TRUE(hidden(pasted)) << "the pasted fitting was left standing";
    EXPECT_EQ(fittings().size(), 2u);
    // Undo again: the paste is back; and once more, gone.
    pressUndo();
    EXPECT_FALSE(hidden(pasted));
    EXPECT_EQ(fittings().size(), 3u);
    pressUndo();
    // A press on the canvas now selects; it makes no fitting.
    click(0, -500);
    EXPECT_EQ(fittings().size(), 2u);
    EXPECT_EQ(savedCount(form->GetTateguType(), ObjKind::Tategu), 2u);
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoDuringFittingChange, ::testing::Values(UndoBy::Key, UndoBy::Toolbar));

using UndoDuringFixtureChange = UndoDuringChange<InPlaceFixtureTest>;

TEST_P(UndoDuringFixtureChange, EndsTheChangeAndTakesThePasteBack)
{
    select(fixtures()[0]);
    const int16_t pasted = pasteAndChange(QStringLiteral("備品変更"), form->GetRoomType());
    ASSERT_EQ(form->cmdStep, 3);
    pressUndo();
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(BihinSelectForm::existing() && BihinSelectForm::existing()->isVisible());
    EXPECT_TRUE(hidden(pasted)) << "the pasted fixture was left standing";
    EXPECT_EQ(fixtures().size(), 1u);
    pressUndo();
    EXPECT_FALSE(hidden(pasted));
    EXPECT_EQ(fixtures().size(), 2u);
    pressUndo();
    click(3500, 2500);
    EXPECT_EQ(fixtures().size(), 1u);
    EXPECT_EQ(savedCount(form->GetRoomType(), ObjKind::Bihin), 1u);
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoDuringFixtureChange, ::testing::Values(UndoBy::Key, UndoBy::Toolbar));
