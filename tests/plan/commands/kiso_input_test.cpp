// Foundation lines switched, retyped and drawn with the mouse through the
// foundation palette.
#include "editing/palette_fixture.h"

#include "elements/structure/framing/kiso_module.h"
#include "app/palettes/kiso_palette.h"
#include "plan/model/file_io.h"
#include "platform/ui/threed.h"
#include "support/user_input.h"

namespace {
// Drives the foundation command with clicks on its palette and on the canvas, and compares the
// lines of drawing list 14 before and after. With cmdStep 0 a click acts on an existing line: one
// of the current type is switched on or off, one of another type is retyped. The strip-footing
// button moves to step 1 for the start point and step 2 for the end point. A switched-off line
// stays in the list under another kind, which is why the tests compare snapshots of whole lines.
struct Kiso {
    PlanPoint a, b;
    int16_t kind, code, source;
    // Compares both ends, kind, code and source, so a vector comparison also catches a change in a
    // field the test did not aim at.
    bool operator==(const Kiso&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print lines in
// failure messages.
void PrintTo(const Kiso& k, std::ostream* os)
{
    *os << "(" << k.a.x << "," << k.a.y << ")-(" << k.b.x << "," << k.b.y << ") kind " << k.kind << " code "
        << k.code << " source " << k.source;
}
// The Kind a line carries while switched off; its points, code and source are kept, so a second
// click can restore it.
constexpr int16_t kOff = 79;
} // namespace

class KisoInputTest : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        gModule = 10;
        // With a pitch of 10, a pointer at (11, 19) snaps to (10, 20).
        gGridPitch = 10;
        form->ZoomToRect({-100, -100}, {300, 300});
    }
    int16_t line(PlanPoint a, PlanPoint b, int16_t code, int16_t source)
    {
        const int16_t n = add(14, ObjKind::Kiso, code, {a, b});
        gDrawNode[n].Source = source;
        gDrawNode[n].RecIndex = -1;
        return n;
    }
    static std::vector<Kiso> lines()
    {
        std::vector<Kiso> out;
        // Follows the links directly instead of using nodesOf, which selects by one kind, because
        // both visible and switched-off lines are wanted.
        for (int16_t n = Drawlinks[14].First; n != -1; n = gDrawNode[n].Next) {
            const DrawNode& d = gDrawNode[n];
            out.push_back({d.Points[0], d.Points[1], d.Kind, d.Code, d.Source});
        }
        return out;
    }
    KisoSelectForm& open()
    {
        return openPalette<KisoSelectForm>("kInputKiso");
    }
};

TEST_F(KisoInputTest, ClicksOnALineOfTheCurrentTypeSwitchItOffAndOnAgain)
{
    line({0, 0}, {200, 0}, 0, 3);
    KisoSelectForm& p = open();
    EXPECT_USER_CLICK(p.c.TypeRibbon[0]);   // A
    ASSERT_EQ(form->cmdStep, 0);
    click(100, 0);
    EXPECT_EQ(lines(), (std::vector<Kiso>{{{0, 0}, {200, 0}, kOff, 0, 3}}));
    EXPECT_EQ(gDrawNode[Drawlinks[14].First].Generated, -1);
    // HasKiso does not count switched-off lines: it is false here although the list still holds
    // one.
    EXPECT_FALSE(KisoModule::HasKiso());
    click(100, 0);
    EXPECT_EQ(lines(), (std::vector<Kiso>{{{0, 0}, {200, 0}, ObjKind::Kiso, 0, 3}}));
    // Another type's line takes the current type and stays visible.
    EXPECT_USER_CLICK(p.c.TypeRibbon[2]);
    click(100, 0);
    EXPECT_EQ(lines(), (std::vector<Kiso>{{{0, 0}, {200, 0}, ObjKind::Kiso, 2, 3}}));
    // Nothing near, or the right button: nothing changes.
    click(100, 150);
    click(100, 0, Qt::RightButton);
    EXPECT_EQ(lines(), (std::vector<Kiso>{{{0, 0}, {200, 0}, ObjKind::Kiso, 2, 3}}));
}

TEST_F(KisoInputTest, AVisibleLineWinsOverASwitchedOffOneUnderIt)
{
    const int16_t off = line({0, 0}, {200, 0}, 1, 4);
    gDrawNode[off].Kind = kOff;
    line({0, 0}, {200, 0}, 0, 5);
    KisoSelectForm& p = open();
    EXPECT_USER_CLICK(p.c.TypeRibbon[2]);
    click(100, 0);
    std::vector<Kiso> got = lines();
    // Both lines have the same end points, so they are ordered by source, 4 before 5, to make the
    // comparison independent of list order.
    std::sort(got.begin(), got.end(), [](const Kiso& x, const Kiso& y) { return x.source < y.source; });
    EXPECT_EQ(got, (std::vector<Kiso>{{{0, 0}, {200, 0}, kOff, 1, 4}, {{0, 0}, {200, 0}, ObjKind::Kiso, 2, 5}}));
}

TEST_F(KisoInputTest, HoveredLengthIsFlooredToThreeDecimals)
{
    gModule = 1;
    gGridPitch = 1;
    form->ZoomToRect({-2, -2}, {14, 6});
    line({0, 0}, {2, 1}, 1, 0);
    line({10, 0}, {9, 3}, 1, 0);
    open();
    const platform::OverlayLabel& label = form->SizeLabel(0);
    const platform::OverlayLine& l = form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0);
    // The point lies on the first line, since 0.8 is half of 1.6. Its length is the square root of
    // 2² + 1², 2.23606…, shown as 2.236; the second line gives the root of 10, 3.16227…, shown as
    // 3.162.
    move(1.6, 0.8);
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Caption, QStringLiteral("2.236"));
    EXPECT_TRUE(l.Visible);
    EXPECT_EQ(l.BorderStyle, 3);
    EXPECT_EQ(l.BorderColor, 0xFFFFu);
    move(9.5, 1.5);
    EXPECT_EQ(label.Caption, QStringLiteral("3.162"));
    move(5, 5);
    EXPECT_FALSE(label.Visible);
    EXPECT_FALSE(l.Visible);
}

TEST_F(KisoInputTest, AStripFootingIsAddedBetweenTwoSnappedPoints)
{
    line({0, 200}, {200, 200}, 1, 0);
    KisoSelectForm& p = open();
    EXPECT_USER_CLICK(p.c.InputRibbon[1]);
    ASSERT_EQ(form->cmdStep, 1);
    move(11, 19);
    click(11, 19);
    ASSERT_EQ(form->cmdStep, 2);
    // Snaps to (150, 20), which becomes the end of the stored line.
    move(148, 22);
    // The click point itself is not read again: the last move's end counts.
    click(153, 22);
    EXPECT_EQ(form->cmdStep, 1);
    // A right click abandons the next one; a zero-length one is dropped.
    move(50, 50);
    click(50, 50);
    move(100, 100);
    click(100, 100, Qt::RightButton);
    EXPECT_EQ(form->cmdStep, 1);
    move(60, 60);
    click(60, 60);
    click(60, 60);
    std::vector<Kiso> got = lines();
    // The line laid down at the start and the one strip footing; neither the abandoned nor the
    // zero-length one was stored.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Kiso{{10, 20}, {150, 20}, ObjKind::Kiso, 1, 1}));
}

TEST_F(KisoInputTest, ASwitchedOffLineSurvivesSaveAndReload)
{
    line({0, 0}, {200, 0}, 1, 2);
    line({0, 100}, {200, 100}, 1, 0);
    open();
    click(100, 0);
    form->cmdSelect();
    UndoModule::CommitUndo();
    const std::vector<Kiso> before = lines();
    ASSERT_EQ(before.size(), 2u);
    const QString path = dir.filePath(QStringLiteral("kiso.qsz"));
    // The two calls report success in opposite ways: writing returns 0, reading returns a nonzero
    // value.
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    // Empties the drawing between writing and reading, so the lines compared afterwards can come
    // only from the file.
    FileIOModule::InitDrawingData();
    ASSERT_NE(FileIOModule::ReadDrawingFile(path, 0), 0);
    EXPECT_EQ(lines(), before);
}

TEST_F(KisoInputTest, AfterEveryLineIsSwitchedOffTheNextStartLaysThemOutAgain)
{
    gModule = 910;
    gGridPitch = 455;
    form->ZoomToRect({-500, -500}, {4200, 3200});
    clickToolKey("kInputRoom");
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    KisoSelectForm& p = open();
    std::vector<Kiso> laid = lines();
    ASSERT_EQ(laid.size(), 4u);
    // The code is used as an index into TypeRibbon, so its range is checked first.
    ASSERT_TRUE(laid[0].code >= 0 && laid[0].code < int16_t(p.c.TypeRibbon.size()));
    if (!p.c.TypeRibbon[size_t(laid[0].code)]->Value())
        EXPECT_USER_CLICK(p.c.TypeRibbon[size_t(laid[0].code)]);
    // The clicks below switch a line off only when its type is the current one; otherwise they
    // would retype it.
    ASSERT_EQ(form->curKisoType, laid[0].code);
    for (const Kiso& k : laid) {
        ASSERT_EQ(k.code, laid[0].code);
        // Clicks the middle of the line: (0, 0) to (3640, 0) gives (1820, 0). The loop runs over
        // the copy taken earlier, so changes to the list do not disturb it.
        click((k.a.x + k.b.x) / 2.0, (k.a.y + k.b.y) / 2.0);
    }
    for (const Kiso& k : lines())
        ASSERT_EQ(k.kind, kOff);
    ASSERT_FALSE(KisoModule::HasKiso());
    open();   // the toolbar key restarts the command
    std::vector<Kiso> again = lines();
    // Four lines and not eight: the switched-off ones do not remain beside the newly laid ones.
    ASSERT_EQ(again.size(), 4u);
    for (const Kiso& k : again)
        EXPECT_EQ(k.kind, ObjKind::Kiso);
}
