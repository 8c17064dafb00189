// Views of the house placed on a sheet page from the view bar, their scale
// and display switches from the edit menu, the view panel's buttons and the
// site-area table, on the real sheet window.
#include <cmath>

#include <QMouseEvent>
#include <QTimer>

#include "app/sample_house.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "elements/fixtures/bihin_module.h"
#include "elements/structure/dimensions/sunpou_chains.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_extents.h"
#include "platform/ui/twips.h"
#include "platform/vb/numeric.h"
#include "print/model_views.h"
#include "sheets/document/view_codes.h"
#include "sheets/editor/cad_site_table.h"
#include "sheets/tools/cad_option_form.h"
#include "support/menu_input.h"
#include "sheet_window_fixture.h"

using namespace CADModule;

namespace {

// Base of the tests that place views. Views are checked as runs of page entries: a test notes
// count() as `n`, clicks a key and reads the new entries from index n on. The display switches are
// globals with -1 for on and 0 for off, so SetUp gives each test the same start.
class SheetPlaceTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        FileIOModule::InitDrawingData();
        gNorthAngle = 0;
        gDispKai = -1;
        gDispRitumen = -1;
        gDispSunpou = 0;
        gDispToorisin = 0;
        gDispHasira = 0;
    }
    void TearDown() override
    {
        SheetWindowTest::TearDown();
        FileIOModule::InitDrawingData();
    }
    // The test house: one room over storey 1's whole box and a smaller one
    // on storey 2.
    static void house()
    {
        // Plan sizes are in millimetres and page sizes in twips, 1440 / 25.4 = 56.69 to the
        // millimetre. At 1/100 this room is 5159 x 4127 on the page (91 mm x 56.69 = 5159) and the
        // smaller one 2580 x 2064; the expected frames below are built from these four numbers.
        SampleHouse::room(1, 0, 0, 9100, 7280, QStringLiteral("LDK"), 0, 0xFFFFFF);
        SampleHouse::room(2, 0, 0, 4550, 3640, QStringLiteral("洋室"), 0, 0xFFFFFF);
    }
    platform::ToolbarButton& bar(const char* key) { return form().Toolbar3->Buttons(QString::fromLatin1(key)); }
    static const CadElemRef& entry(int16_t i) { return gCadPart[GetCurrentPart()].Elems[i]; }
    static int16_t count() { return GetPartElementCount(GetCurrentPart()); }
    static CadRectRec rectOf(int16_t i) { return gCadRect[entry(i).Record]; }
    // A view's frame and the whole group that starts at `first`, title and all.
    static QRect frame(int16_t i)
    {
        // QRect takes its two corners as inclusive, so right() and bottom() return the record's
        // own values while width() is one more than Right - Left.
        const CadRectRec c = rectOf(i);
        return QRect(QPoint(c.Left, c.Top), QPoint(c.Right, c.Bottom));
    }
    static QRect group(int16_t first)
    {
        // `first` should be the index of the outer group entry of a view; the bounds then take in
        // the title below the frame as well, which frame() leaves out.
        PlanPoint mn, mx;
        GetElementBounds(first, mn, mx);
        return QRect(QPoint(mn.x, mn.y), QPoint(mx.x, mx.y));
    }
    static QRect paper()
    {
        // Page coordinates start at the corner of the printable area, so the area is shifted to
        // begin at (0, 0) before frames are compared with it.
        float l = 0, t = 0, r = 0, b = 0;
        PrinterModule::GetPrintableArea(l, t, r, b);
        return QRect(QPoint(0, 0), QPoint(int(r - l), int(b - t)));
    }
    // A line added as the user's last edit, so undo shows what a later
    // command did to the undo record.
    // A click of the select tool at a sheet point, as the user picks a view.
    void clickOn(double x, double y)
    {
        // Sheet points are turned into canvas pixels through the picture's present scale and
        // rounded to the nearest one. A move to the same pixel goes before the click, so the
        // canvas has the pointer there when the button goes down.
        const QPointF q = form().Picture1->toPixel(x, y);
        const QPoint p(int(std::lround(q.x())), int(std::lround(q.y())));
        onCanvas(QTest::MouseMove, p);
        onCanvas(QTest::MouseClick, p, Qt::LeftButton);
    }
    static bool selected(int16_t i) { return (entry(i).Flags & kCadSelected) != 0; }
    // An item of the window's menu bar, chosen by clicks on the bar and the menus.
    template <typename... Texts>
    void menu(const Texts&... path)
    {
        // chooseMenu returns an empty string when the whole path could be clicked and otherwise
        // the reason, which the failed comparison then prints.
        EXPECT_EQ(userinput::chooseMenu(&form(), QStringList{path...}).toStdString(), "");
    }
    // The window as the tests use it: its load reads the display switches,
    // which are set off here so codes carry only what a test turns on.
    CADForm& openWindow(int16_t style)
    {
        // The order matters: switches set before open() would be overwritten by the load. For the
        // same reason a test that wants dimensions or pillars turns them on after this call.
        CADForm& f = open(style);
        gUsePaperFrame = 0;   // places measured from the printable area's corner
        gDispSunpou = 0;
        gDispToorisin = 0;
        gDispHasira = 0;
        gDispKai = -1;
        gDispRitumen = -1;
        return f;
    }
    static int16_t lastEdit()
    {
        // The snapshot is taken before the line is added, so one undo removes the line. The
        // returned index equals the number of entries before it, which is why tests compare
        // count() with it after an undo; had a later command taken its own snapshot, the line
        // would still be there and the count one higher.
        SaveUndo();
        return AddLineElement({100, 9000}, {900, 9000}, 1, 0, 0);
    }
};

} // namespace

TEST_F(SheetPlaceTest, FirstFloorViewIsAGroupInAGroupWithItsFrameCodeAndTitle)
{
    house();
    struct Case {
        int16_t sunpou, toorisin, hasira;
        uint16_t bits;
    };
    // Each display switch sets one bit in the view's code: 0x800 for dimensions, 0x2000 for grid
    // lines, 0x4000 for pillars. The last case turns all three on, and 0x800 + 0x2000 + 0x4000 =
    // 0x6800.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{-1, 0, 0, 0x800}, Case{0, -1, 0, 0x2000}, Case{0, 0, -1, 0x4000},
                          Case{-1, -1, -1, 0x6800}}) {
        SCOPED_TRACE(c.bits);
        CADForm& f = openWindow(0);
        ASSERT_FLOAT_EQ(f.CurScale, 0.01f);
        gDispSunpou = c.sunpou;
        gDispToorisin = c.toorisin;
        gDispHasira = c.hasira;
        const int16_t n = count();
        click(bar("k1F"));
        // A titled view is four entries in a row: the outer group at n, the inner group at n + 1,
        // the frame at n + 2 and the title at n + 3. The other tests rely on these offsets.
        ASSERT_EQ(count(), n + 4);
        EXPECT_EQ(entry(n).Type, kCadEntryGroup);
        EXPECT_EQ(entry(n).Group, 0);
        // For a group entry Record holds how many entries follow that belong to it: three here
        // (inner group, frame, title), and one for the inner group, which holds the frame alone.
        EXPECT_EQ(entry(n).Record, 3);
        EXPECT_EQ(entry(n + 1).Type, kCadEntryGroup);
        EXPECT_EQ(entry(n + 1).Group, 8);
        EXPECT_TRUE(entry(n + 1).Flags & kCadLockMark);
        EXPECT_EQ(entry(n + 1).Record, 1);
        ASSERT_EQ(entry(n + 2).Type, kCadEntryRect);
        // On an empty page without the paper frame: 5 mm inside the printable
        // area's corner, and further in by the room chains it shows (along
        // grid lines, of which the house has none, no chains).
        int32_t x = 283, y = 283;
        if (c.bits == 0x800) {
            const StoreyExtent& e = gStoreyExtents[0];
            PlanPoint mn{e.MinX, e.MinY}, mx{e.MaxX, e.MaxY};
            // The call widens mn and mx in place by the dimension chains around the rooms. What
            // they stick out to the left and above is turned into twips at 1/100 and rounded up,
            // and the frame moves in by that much so that the chains keep the 5 mm margin.
            SunpouModule::AddRoomSunpouExtent(1, mn, mx);
            ASSERT_LT(mn.x, e.MinX);
            x += int32_t(std::ceil((e.MinX - mn.x) * (1440.0 / 25.4 / 100.0)));
            y += int32_t(std::ceil((e.MinY - mn.y) * (1440.0 / 25.4 / 100.0)));
        }
        EXPECT_EQ(rectOf(n + 2), (CadRectRec{x, y, x + 5159, y + 4127}));
        // The code joins the kind, 10 for storey 1, with flag bits: 0x400 shows the exterior and
        // 0x200 is set along with it on plan views. The cast to unsigned matters once bit 15 is in
        // use, since Group is then negative.
        EXPECT_EQ(uint16_t(entry(n + 2).Group), 10u | 0x200u | 0x400u | c.bits);
        ASSERT_EQ(entry(n + 3).Type, kCadEntryText);
        const CadTextRec& t = gCadText[entry(n + 3).Record];
        EXPECT_EQ(t.Text, QStringLiteral("１Ｆ"));
        const int32_t h = t.y2 - t.y1;
        EXPECT_GT(h, 100);
        EXPECT_NEAR(t.y1, y + 4127 + 0.5 * h, 1.0) << "half a text height under the frame";
        EXPECT_NEAR((t.x1 + t.x2) / 2.0, x + 5159 / 2.0, 1.0) << "centred under the frame";
        EXPECT_EQ(gCadFont[t.Font], QStringLiteral("ＭＳ ゴシック"));
        form().FormStyle = 0;
        CADForm::unload();
        // Every case needs an empty page: the expected corner at 283 holds only while no earlier
        // view is there to be placed beside.
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetPlaceTest, PlanViewsGoBesideTheViewsThereInsideThePaperAndLowerDownWhenARowIsFull)
{
    house();
    openWindow(0);
    const int16_t n = count();
    click(bar("k1F"));
    click(bar("k2F"));
    ASSERT_EQ(count(), n + 8);
    EXPECT_EQ(uint16_t(entry(n + 6).Group), 11u | 0x200u) << "only storey 1's main floor shows the exterior";
    // Storey 2 (2580 wide) beside storey 1 and its title, 5 mm apart.
    EXPECT_EQ(rectOf(n + 6), (CadRectRec{283 + 5159 + 283, 283, 283 + 5159 + 283 + 2580, 283 + 2064}));
    // Storey 1 again: no room left on the first row of A4, so lower down,
    // clear of the two and their titles.
    click(bar("k1F"));
    // A third view in the first row would start at 8305 + 283 = 8588 and end at 13747 twips, about
    // 242 mm, which is more than the 210 mm width of upright A4.
    ASSERT_EQ(count(), n + 12);
    EXPECT_GT(frame(n + 10).top(), frame(n + 6).bottom());
    for (int16_t i : {n + 2, n + 6, n + 10}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(paper().contains(frame(int16_t(i))));
    }
    // Compared through the outer groups, so a title that ran into a neighbouring view would count
    // as an overlap too.
    EXPECT_FALSE(group(n).intersects(group(int16_t(n + 4))));
    EXPECT_FALSE(group(n).intersects(group(int16_t(n + 8))));
    EXPECT_FALSE(group(int16_t(n + 4)).intersects(group(int16_t(n + 8))));
}

TEST_F(SheetPlaceTest, PlanViewsWithTheirDimensionsKeepTheNextViewClearOfTheirChains)
{
    house();
    openWindow(0);
    // Turned on after openWindow, which clears it.
    gDispSunpou = -1;
    // A plan view's frame widened by the outer chains round its storey's
    // rooms, at 1/100.
    auto chains = [](int16_t i, int16_t storey) {
        const QRect f = frame(i);
        const StoreyExtent& e = gStoreyExtents[std::size_t(storey - 1)];
        PlanPoint mn{e.MinX, e.MinY}, mx{e.MaxX, e.MaxY};
        SunpouModule::AddRoomSunpouExtent(storey, mn, mx);
        // Twips on the page for one millimetre of plan at 1/100. The overhang of the chains on
        // each side is multiplied by it and added to that side of the frame.
        const double k = 1440.0 / 25.4 / 100.0;
        return QRect(QPoint(int(f.left() - (e.MinX - mn.x) * k), int(f.top() - (e.MinY - mn.y) * k)),
                     QPoint(int(f.right() + (mx.x - e.MaxX) * k), int(f.bottom() + (mx.y - e.MaxY) * k)));
    };
    const int16_t n = count();
    click(bar("k1F"));
    click(bar("k2F"));
    ASSERT_EQ(count(), n + 8);
    ASSERT_NE(entry(n + 2).Group & kViewDimensions, 0) << "the views show their dimensions";
    const QRect one = chains(int16_t(n + 2), 1), two = chains(int16_t(n + 6), 2);
    // Guards the checks below: without a real overhang, 500 twips or nearly 9 mm here, chains that
    // keep clear of each other would show no more than frames that do.
    EXPECT_GT(one.width(), frame(int16_t(n + 2)).width() + 500) << "chains round storey 1";
    EXPECT_FALSE(one.intersects(two));
    EXPECT_FALSE(one.intersects(group(int16_t(n + 4))));
    EXPECT_FALSE(two.intersects(group(n)));
    EXPECT_TRUE(paper().contains(one));
    EXPECT_TRUE(paper().contains(two));
}

TEST_F(SheetPlaceTest, HalfLevelsCarryTheirKindAndLevelBits)
{
    house();
    struct Case {
        const char* key;
        uint16_t code;
    };
    // Kinds 10 and 11 are storeys 1 and 2, and bit 0x8000 moves the view to the half level above,
    // so k15F is storey 1 with that bit. The half level of k05F has a kind of its own, 18. The
    // exterior bit 0x400 appears only for k1F.
    for (const Case& c : {Case{"k05F", 18u | 0x200u}, Case{"k15F", 10u | 0x200u | 0x8000u},
                          Case{"k25F", 11u | 0x200u | 0x8000u}, Case{"k1F", 10u | 0x600u}}) {
        SCOPED_TRACE(c.key);
        openWindow(0);
        const int16_t n = count();
        click(bar(c.key));
        ASSERT_EQ(count(), n + 4);
        EXPECT_EQ(uint16_t(entry(n + 2).Group), c.code);
        form().FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetPlaceTest, StoreyWithoutRoomsOrAnEmptyBoxAddsNothingAndKeepsTheLastUndo)
{
    house();
    // Storey 3 has one room collapsed to a point: it counts, but its box is empty.
    SampleHouse::element(3, ObjKind::Room, {{100, 100}, {100, 100}, {100, 100}, {100, 100}});
    CADForm& f = openWindow(0);
    // The line serves as a marker: it is the last edit before the two keys, and the undo at the
    // end must find it as the newest step.
    const int16_t line = lastEdit();
    const int16_t n = count();
    const int32_t draws = f.AllDrawCount;
    click(bar("k35F"));
    EXPECT_EQ(count(), n);
    click(bar("k3F"));
    EXPECT_EQ(count(), n);
    EXPECT_GT(f.AllDrawCount, draws) << "the empty box still redraws";

    // Undo still takes back the line: no snapshot was taken over it.
    click(main("kUndo"));
    EXPECT_EQ(count(), line);
}

TEST_F(SheetPlaceTest, ElevationKeysFollowTheNorthAngleAndTheSectionSwitchAndGoBesideEachOther)
{
    house();
    CADForm& f = openWindow(0);
    gNorthAngle = 90;
    // The south view is sized from entry 1 at this north angle: 7280 x 5000 mm at 1/100 gives 4127
    // x 2835 twips. The entry is filled again before each later south click, so the expected size
    // rests on these numbers and not on what the clicks between left there.
    gElevExtents[1] = {0, 0, 7280, 5000};
    const int16_t n = count();
    click(bar("kSouth"));
    ASSERT_EQ(count(), n + 4);
    EXPECT_EQ(entry(n + 2).Group, 14);
    EXPECT_EQ(rectOf(n + 2), (CadRectRec{283, 283, 283 + 4127, 283 + 2835}));
    EXPECT_EQ(gCadText[entry(n + 3).Record].Text, QStringLiteral("??n90;"));

    click(bar("kRituDan"));
    EXPECT_EQ(bar("kRituDan").ImageKey(), QStringLiteral("kRitu"));
    click(bar("kRituDan"));
    EXPECT_EQ(bar("kRituDan").ImageKey(), QStringLiteral("kDan"));
    gElevExtents[1] = {0, 0, 7280, 5000};
    click(bar("kSouth"));
    ASSERT_EQ(count(), n + 8);
    // In an elevation code bit 0x200 marks a section, whereas plan views use the same bit
    // differently. The kind stays 14, so a reader of the code has to look at the kind before the
    // bit.
    EXPECT_EQ(entry(n + 6).Group, 14 | 0x200);
    EXPECT_EQ(gCadText[entry(n + 7).Record].Text, QStringLiteral("南側断面図"));
    EXPECT_EQ(rectOf(n + 6), (CadRectRec{283 + 4127 + 283, 283, 283 + 4127 + 283 + 4127, 283 + 2835}))
        << "beside the first";

    gDispRitumen = 0;
    gElevExtents[1] = {0, 0, 7280, 5000};
    click(bar("kSouth"));
    // With titles off a view is three entries, so the frame is at n + 10 and the outer group
    // counts two. A third elevation in the row would end at 8820 + 283 + 4127 = 13230 twips, past
    // the paper's right edge, and therefore begins a new row at the left margin.
    ASSERT_EQ(count(), n + 11) << "both groups, no title";
    EXPECT_EQ(entry(n + 8).Record, 2);
    EXPECT_EQ(rectOf(n + 10).Left, 283) << "a row further down";
    EXPECT_GT(rectOf(n + 10).Top, 283 + 2835 + 283);
    EXPECT_TRUE(f.Toolbar3->isEnabled());
}

TEST_F(SheetPlaceTest, ThePerspectivePageOffersNoElevationKeysAndThePlanAndElevationPagesDo)
{
    for (const int16_t style : {0, 6, 7}) {
        SCOPED_TRACE(style);
        openWindow(style);
        for (const char* key : {"kEast", "kWest", "kSouth", "kNorth"}) {
            QWidget* w = bar(key).widget();
            ASSERT_NE(w, nullptr) << key;
            // An empty reason means the key can be clicked. That is expected for styles 0 and 7
            // and must not hold for style 6.
            EXPECT_EQ(userinput::whyNotClickable(w).isEmpty(), style != 6) << key;
        }
        form().FormStyle = 0;
        CADForm::unload();
        ResetSheetDocumentGlobals();
    }
}

TEST_F(SheetPlaceTest, PerspectiveBeforeAnyDrawingAddsNothingAndKeepsTheLastUndo)
{
    CADForm& f = openWindow(6);
    // An empty rectangle here stands for a perspective that has not been drawn yet. The key must
    // then return before it takes a snapshot, or the undo below would not reach the line.
    gViewRects[4] = {};
    const int16_t line = lastEdit();
    const int16_t n = count();
    click(bar("kPers"));
    EXPECT_EQ(count(), n);
    click(main("kUndo"));
    EXPECT_EQ(count(), line);

    gViewRects[4] = {0, 0, 3000, 2000};
    click(bar("kPers"));
    // A perspective is a lone rectangle with neither groups nor title, so it adds one entry. The
    // undo has removed the line, and the rectangle takes over its index. Its size is used as it
    // stands, 3000 x 2000 twips, without any plan scale.
    ASSERT_EQ(count(), line + 1);
    const int16_t last = line;
    EXPECT_EQ(entry(last).Type, kCadEntryRect);
    EXPECT_EQ(entry(last).Group, 17);
    EXPECT_EQ(rectOf(last), (CadRectRec{283, 283, 283 + 3000, 283 + 2000})) << "inside the paper, not at its corner";
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(SheetPlaceTest, ProjectionKeyDoesNothingAndLeavesTheBarEnabled)
{
    house();
    CADForm& f = openWindow(0);
    const int16_t n = count();
    // The draw counter tells a key that does nothing from one that adds nothing but still repaints
    // the page.
    const int32_t draws = f.AllDrawCount;
    click(bar("kTouei"));
    EXPECT_EQ(count(), n);
    EXPECT_EQ(f.AllDrawCount, draws);
    EXPECT_TRUE(f.Toolbar3->isEnabled());
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(SheetPlaceTest, OptionKeyRedrawsOnlyWhenConfirmedAndRedrawsElevationsWhenTheHiddenExteriorCheckChanged)
{
    house();
    CADForm& f = openWindow(0);
    // Answers the dialog once it is up: 設定 (0) or ｷｬﾝｾﾙ (1), after
    // flipping the exterior-works check of the elevations when asked. That
    // check sits on the elevation page, which no tab of the dialog shows, so
    // it is set as its click would set it; the buttons are clicked.
    auto answer = [&](int button, bool flipExterior) {
        // Queued before the click on the option key, because that click does not return until the
        // dialog is closed.
        QTimer::singleShot(0, [=] {
            CADOptionForm& d = CADOptionForm::instance();
            if (flipExterior) {
                EXPECT_FALSE(d.Check3->isVisible());
                d.Check3->setValue(d.Check3->Value() == platform::vbChecked ? platform::vbUnchecked
                                                                            : platform::vbChecked);
            }
            EXPECT_EQ(userinput::click(&d.SSCommand1(button)).toStdString(), "");
        });
        click(bar("kOption"));
    };
    gViewCacheBits = 0x1F;
    // Gives the page a snapshot whose presence can be tested: cancelling must keep it, confirming
    // must drop it.
    SaveUndo();
    int32_t draws = f.AllDrawCount;
    // The check is flipped and the dialog then cancelled, so the change must have no effect: no
    // redraw, the snapshot and all five cache bits kept, and the dialog unloaded.
    answer(1, true);
    EXPECT_EQ(f.AllDrawCount, draws);
    EXPECT_TRUE(HasUndoPart());
    EXPECT_EQ(gViewCacheBits, 0x1F);
    EXPECT_FALSE(CADOptionForm::existing());

    // Confirmed without touching the elevations: redraw, snapshot dropped.
    answer(0, false);
    EXPECT_GT(f.AllDrawCount, draws);
    EXPECT_FALSE(HasUndoPart());
    EXPECT_EQ(gViewCacheBits, 0x1F);

    // The exterior-works switch changed: the four elevation pictures go.
    draws = f.AllDrawCount;
    answer(0, true);
    EXPECT_GT(f.AllDrawCount, draws);
    // The four low bits stand for the elevation pictures. 0x1F without 0x0F leaves 0x10, so the
    // fifth picture, which does not depend on the exterior switch, stays in the cache.
    EXPECT_EQ(gViewCacheBits, 0x10);
    EXPECT_TRUE(f.Toolbar3->isEnabled());
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(SheetPlaceTest, FailureInsideThePlacementLeavesTheWindowAndBarEnabled)
{
    // A room two thousand kilometres long does not fit the page at 1/50.
    SampleHouse::room(1, 0, 0, 2'100'000'000, 7280, QStringLiteral("LDK"), 0, 0xFFFFFF);
    // The page is made at 1/50 before the window opens on it. The scale is needed for the
    // overflow: 2,100,000,000 mm x 0.02 x 56.69 is about 2.38 thousand million twips, above the
    // 32-bit limit of 2,147,483,647, while at 1/100 the width would still fit.
    const int16_t page = FindOrAddPart(QStringLiteral("平面図:ページ1"), 0.02f);
    gCadPart[page].Scale = 0.02f;
    CADForm& f = openWindow(0);
    ASSERT_FLOAT_EQ(f.CurScale, 0.02f);
    const int16_t n = count();
    click(bar("k1F"));
    EXPECT_EQ(count(), n);
    // The key works with the bar and the window disabled or not as it likes, but both must be
    // usable again after the failure, and the page must hold no half-built group.
    EXPECT_TRUE(f.Toolbar3->isEnabled());
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(SheetPlaceTest, PageScaleOutsideTheViewScalesCodesAndSizesAtOneHundredth)
{
    house();
    CADForm& f = openWindow(0);
    f.CurScale = 1.0f / 300;
    const int16_t n = count();
    click(bar("k1F"));
    ASSERT_EQ(count(), n + 4);
    // Code 0 stands for 1/100 and is also what a scale without a code gets. The frame has to agree
    // with the code: 5159 wide, where a true 1/300 would give about 1720.
    EXPECT_EQ(ViewScaleCode(entry(n + 2).Group), 0);
    const CadRectRec r = rectOf(n + 2);
    EXPECT_EQ(r.Right - r.Left, 5159) << "sized as coded, not at 1/300";
    EXPECT_EQ(r.Bottom - r.Top, 4127);
}

// ---- the edit menu ------------------------------------------------------------------

TEST_F(SheetPlaceTest, ScaleItemRecodesTheViewAndScalesItsGroupAboutTheFrameCentre)
{
    house();
    openWindow(0);
    const int16_t n = count();
    click(bar("k1F"));
    ASSERT_EQ(rectOf(n + 2), (CadRectRec{283, 283, 5442, 4410}));
    // The point is the middle of the frame: (283 + 5442) / 2 = 2862.5 and (283 + 4410) / 2 =
    // 2346.5, both rounded to the even number.
    clickOn(2862, 2346);
    ASSERT_TRUE(selected(n + 2));
    menu(QStringLiteral("編集(&E)"), QStringLiteral("縮尺"), QStringLiteral("1/50"));
    const int16_t code = entry(n + 2).Group;
    EXPECT_EQ(ViewScaleCode(code), 15);
    // The scale code lies in bits 5 to 8, mask 0x1E0. With those masked out, the kind and the
    // display bits must be the same as before the change.
    EXPECT_EQ(code & ~0x1E0, 10 | 0x600);
    // ×2 about (2862, 2346), the centre rounded half to even.
    EXPECT_EQ(rectOf(n + 2), (CadRectRec{-2296, -1780, 8022, 6474}));

    menu(QStringLiteral("編集(&E)"), QStringLiteral("縮尺"), QStringLiteral("1/100"));
    EXPECT_EQ(ViewScaleCode(entry(n + 2).Group), 0);
    const CadRectRec back = rectOf(n + 2);
    // Compared with a tolerance of one twip, since doubling and halving each round the corners to
    // whole numbers.
    EXPECT_NEAR(back.Right - back.Left, 5159, 1);
}

TEST_F(SheetPlaceTest, FittingElevationPictureTakesTheNewScaleInItsText)
{
    openWindow(0);
    // Picture and line are added between push and pop so that they form one group; only the
    // picture is clicked, yet the line must be scaled with it.
    PushElementGroup();
    const int16_t pic = AddImageElement({1000, 1000}, 2000, 1000, QString(QChar(1)) + QStringLiteral("見附,0.01"), nullptr);
    AddLineElement({1000, 1000}, {3000, 1000}, 1, 0, 0);
    PopElementGroup();
    ASSERT_GE(pic, 0);
    clickOn(2000, 1500);
    ASSERT_TRUE(selected(pic));
    menu(QStringLiteral("編集(&E)"), QStringLiteral("縮尺"), QStringLiteral("1/200"));
    const CadImageRec& im = gCadImage[entry(pic).Record];
    // The first character marks the text as a picture made by the program and is cut off before
    // the split. The fields left are the name and the scale as a decimal, which goes from 0.01 to
    // 0.005.
    const QStringList fields = im.FileName.mid(1).split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0], QStringLiteral("見附"));
    EXPECT_EQ(fields[1], QStringLiteral("0.005"));
    EXPECT_EQ(float(vb::Val(fields[1])), 0.005f);
    // Halved about the picture's centre (2000, 1500).
    EXPECT_EQ(im.x, 1500);
    EXPECT_EQ(im.Width, 1000);
    const CadLineRec& l = gCadLine[entry(int16_t(pic + 1)).Record];
    // The line runs from 1000 to 3000 and is halved about x = 2000, the centre of the picture, so
    // its ends move to 1500 and 2500.
    EXPECT_EQ(l.x1, 1500);
    EXPECT_EQ(l.x2, 2500);
}

TEST_F(SheetPlaceTest, SelectedPerspectiveStopsTheScaleItemsHandlerAtOnce)
{
    CADForm& f = openWindow(0);
    const int16_t pers = AddRectElement({0, 0}, {3000, 2000});
    // Code 17 is the perspective, which has no scale to change. The handler has to leave before
    // its redraw, so the draw counter stays as well as the code.
    SetElementGroup(pers, 17);
    SetElementSelected(pers, 1);
    const int32_t draws = f.AllDrawCount;
    f.mnu(QStringLiteral("mnuChange50")).trigger();
    EXPECT_EQ(entry(pers).Group, 17);
    EXPECT_EQ(f.AllDrawCount, draws) << "no redraw";
}

TEST_F(SheetPlaceTest, DisplaySwitchItemsByTheirHandlersStampEverySelectedPlanView)
{
    CADForm& f = openWindow(0);
    struct Case {
        const char* item;
        void (CADForm::*handler)();
        bool checkedBefore;
        uint16_t before, after;
    };
    // Each row gives the mark before the click and the code before and after. Turning a switch on
    // sets its bit and turning it off clears it; either way 0x200 is set. Code 4109 is 0x100D,
    // kind 13 with bit 12, and is stamped like a plan, while a plain 13 is an elevation and keeps
    // its code.
    const Case cases[] = {
        {"mnuDispGaikou", &CADForm::OnMnuDispGaikouClick, true, 10 | 0x400, 10 | 0x200},   // a view that never had bit 9 gets it
        {"mnuDispGaikou", &CADForm::OnMnuDispGaikouClick, false, 11, 11 | 0x600},
        {"mnuDispHasira", &CADForm::OnMnuDispHasiraClick, false, 12 | 0x200, 12 | 0x4200},
        {"mnuDispSunpou", &CADForm::OnMnuDispSunpouClick, false, 4109, 4109 | 0xA00},
        {"mnuDispToorisin", &CADForm::OnMnuDispToorisinClick, true, 18 | 0x2200, 18 | 0x200},
        {"mnuSkipFloor", &CADForm::OnMnuSkipFloorClick, false, 10 | 0x600, 10 | 0x8600},
        {"mnuDispHasira", &CADForm::OnMnuDispHasiraClick, false, 13, 13},                   // an elevation is left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Leaves only the two new rectangles selected, so the handler does not stamp those of the
        // row before.
        ClearCurrentSelection();
        const int16_t a = AddRectElement({0, 0}, {100, 100});
        const int16_t b = AddRectElement({200, 0}, {300, 100});
        SetElementGroup(a, int16_t(c.before));
        SetElementGroup(b, int16_t(c.before));
        SetElementSelected(a, 1);
        SetElementSelected(b, 1);
        platform::MenuItem& m = f.mnu(QString::fromLatin1(c.item));
        // Each item's handler on the mark the edit menu's opening would leave
        // (スキップフロア is never shown, so no click reaches it).
        m.setChecked(c.checkedBefore);
        (f.*c.handler)();
        // The mark turns over in every row, even for the elevation whose code does not change.
        EXPECT_EQ(m.Checked(), !c.checkedBefore);
        EXPECT_EQ(uint16_t(entry(a).Group), c.after);
        EXPECT_EQ(uint16_t(entry(b).Group), c.after);
    }
    // Nothing selected: the mark stays and the page is redrawn.
    ClearCurrentSelection();
    platform::MenuItem& m = f.mnu(QStringLiteral("mnuDispHasira"));
    const bool was = m.Checked();
    const int32_t draws = f.AllDrawCount;
    f.OnMnuDispHasiraClick();
    EXPECT_EQ(m.Checked(), was);
    EXPECT_GT(f.AllDrawCount, draws);
}

TEST_F(SheetPlaceTest, HiddenSkipFloorItemByItsHandlerOnAFirstFloorViewKeepsTheExterior)
{
    house();
    CADForm& f = openWindow(0);
    const int16_t n = count();
    click(bar("k1F"));
    clickOn(2580, 2064);
    ASSERT_TRUE(selected(n + 2));
    // The edit menu never shows スキップフロア: its handler is called as the
    // item's click would call it.
    ASSERT_FALSE(f.mnu(QStringLiteral("mnuSkipFloor")).Visible());
    f.OnMnuSkipFloorClick();
    // Skip floor adds 0x8000 to the 0x600 the view already had, so the exterior bit 0x400 survives
    // the move to the half level.
    EXPECT_EQ(uint16_t(entry(n + 2).Group), 10u | 0x8600u);
}

TEST_F(SheetPlaceTest, ScaleMenuChecksTheItemOfACode)
{
    CADForm& f = openWindow(0);
    const char* items[] = {"mnuChange50", "mnuChange100", "mnuChange150", "mnuChange200", "mnuChange250"};
    const int16_t codes[] = {15, 0, 1, 2, 3};
    for (int i = 0; i < 5; ++i) {
        // The marks are cleared by hand before each code, so a mark found afterwards was set by
        // this call and not left by an earlier one.
        for (const char* it : items)
            f.mnu(QString::fromLatin1(it)).setChecked(false);
        f.SelectScaleMenu(codes[i]);
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(f.mnu(QString::fromLatin1(items[j])).Checked(), i == j) << codes[i] << items[j];
    }
    // 7 belongs to none of the five items, so the mark that the last round put on 1/250 has to
    // stay.
    f.SelectScaleMenu(7);
    EXPECT_TRUE(f.mnu(QStringLiteral("mnuChange250")).Checked()) << "another code clears nothing";
}

// ---- the view panel -------------------------------------------------------------------

TEST_F(SheetPlaceTest, HiddenDisplayModeButtonByItsHandlerCyclesAndTheUnderlayStepNeedsAnUnderlay)
{
    house();
    CADForm& f = openWindow(0);
    // The window never shows the display-mode button: its handler is called
    // as its click would call it.
    ASSERT_FALSE(f.Command4->isVisible());
    EXPECT_EQ(f.Command4->Caption(), QStringLiteral("普通"));
    EXPECT_EQ(f.Command4->Tag, QStringLiteral("1"));
    const char16_t* captions[] = {u"平面画", u"下画像", u"下＋普", u"普通"};
    const char* tags[] = {"2", "3", "4", "1"};
    // Four clicks go once round and end at the caption and tag the button started with. The second
    // step shows the underlay alone, so there the storey keys depend on an underlay; in the other
    // steps they depend on the storey having rooms.
    for (int i = 0; i < 4; ++i) {
        f.OnCommand4Click();
        EXPECT_EQ(f.Command4->Caption(), QString::fromUtf16(captions[i]));
        EXPECT_EQ(f.Command4->Tag, QString::fromLatin1(tags[i]));
        if (i == 1) {
            EXPECT_FALSE(bar("k1F").Enabled()) << "rooms but no underlay";
            EXPECT_FALSE(bar("k3F").Enabled());
        } else {
            EXPECT_TRUE(bar("k1F").Enabled());
            EXPECT_TRUE(bar("k2F").Enabled());
            EXPECT_FALSE(bar("k3F").Enabled()) << "no rooms on storey 3";
        }
    }
    // The handler goes by the caption. One outside the cycle is left as it is.
    f.Command4->setCaption(QStringLiteral("給排水"));
    f.OnCommand4Click();
    EXPECT_EQ(f.Command4->Caption(), QStringLiteral("給排水"));
}

namespace {
int gBuilds = 0;
// Stands in for the real model builder: it counts its calls and sets gModelBuilt, so the caller
// finds the model marked as built without any geometry being made.
void countingBuild(TDClass&, int16_t&)
{
    ++gBuilds;
    gModelBuilt = -1;
}
} // namespace

TEST_F(SheetPlaceTest, HiddenDraw3DButtonByItsHandlerBuildsTheModelOnceAndOnlyWithRooms)
{
    const bool installed = TDClass::HasBuildProcedures();
    ASSERT_FALSE(installed) << "the sheet tests run without the builders";
    // The build procedures are shared by the whole process, so they are taken out again at the end
    // and gModelBuilt, which the counting builder sets, is put back to 0.
    TDClass::SetBuildProcedures(countingBuild, nullptr);
    gBuilds = 0;
    CADForm& f = openWindow(0);
    // The print preview hides its 3D button: the handler is called as its
    // click would call it.
    ASSERT_FALSE(f.Command2->isVisible());
    f.OnCommand2Click();
    EXPECT_EQ(gBuilds, 0) << "no rooms, nothing to build";

    house();
    const int32_t draws = f.AllDrawCount;
    f.OnCommand2Click();
    EXPECT_EQ(gBuilds, 1);
    EXPECT_GT(f.AllDrawCount, draws);
    TDClass::SetBuildProcedures(nullptr, nullptr);
    gModelBuilt = 0;
}

// ---- expanding views -------------------------------------------------------------------

namespace {

class SheetExpandTest : public SheetPlaceTest {
protected:
    // Fixture 501, a symbol whose sheet figure ":b501" holds one text.
    void catalogue()
    {
        gBihinDef.redim(0);
        BihinDef& def = gBihinDef[0];
        def.Code = 501;
        def.Category = 1004;
        def.X2 = 910;
        def.Y2 = 455;
        // Elements are added to the current part. The figure therefore has to be selected while
        // its text is made, and the part that was current before is selected again afterwards.
        const int16_t previous = GetCurrentPart();
        const int16_t figure = FindOrAddPart(QStringLiteral(":b501"), 1.0f);
        SelectPart(figure);
        CadFont font;
        font.Name = QStringLiteral("ＭＳ 明朝");
        font.Size = 8;
        const int16_t t = AddTextElement({0, 0}, {900, 300}, QStringLiteral("流し台"), font, 0x0000FF, 1, 0);
        SetElementGroup(t, 5);
        SelectPart(previous);
    }
    // A symbol fixture on storey 1's main floor through the given points.
    static int16_t symbol(std::initializer_list<PlanPoint> pts)
    {
        // The first two points give the symbol's place and direction. A third one, if given, is
        // where its leader starts.
        const int16_t n = SampleHouse::element(1, ObjKind::Bihin, pts, 501);
        const int16_t rec = FileIOModule::AllocBihinRec();
        // Node and record point at each other, the node by RecIndex and the record by Owner, and
        // both links have to be set.
        gDrawNode[n].RecIndex = rec;
        gBihinRec[rec].Owner = n;
        gBihinRec[rec].Width = 910;
        gBihinRec[rec].Depth = 455;
        // Layer 0 is the level a plain storey 1 view shows, see ViewLevelsByKind; a symbol on
        // another layer would not be among the texts expanded for it.
        EXPECT_TRUE(gNodeLayer.inRange(n));
        if (gNodeLayer.inRange(n))
            gNodeLayer[n] = 0;
        return n;
    }
    // "k1F" placed and picked, the item enabled as the edit menu does.
    int16_t placeAndPick()
    {
        const int16_t n = count();
        click(bar("k1F"));
        origin = {rectOf(int16_t(n + 2)).Left, rectOf(int16_t(n + 2)).Top};
        clickOn(origin.x + 2580, origin.y + 2064);
        EXPECT_TRUE(selected(int16_t(n + 2)));
        form().mnu(QStringLiteral("mnuExpandMoji")).setEnabled(true);
        return n;
    }
    // A plan point on the page, the view's corner being the storey's.
    PlanPoint mapped(PlanPoint p) const
    {
        // Repeats the arithmetic expected of the expansion, with 56.7 twips to the millimetre and
        // not the finer 1440 / 25.4 used for frames. A plan x of 3000 gives 0.01 x 3000 x 56.7 =
        // 1701 twips from the view's corner. It holds because the house's storey begins at (0, 0).
        return {origin.x + vb::CLng(0.01f * float(p.x) * 56.7), origin.y + vb::CLng(0.01f * float(p.y) * 56.7)};
    }
    PlanPoint origin;
};

} // namespace

TEST_F(SheetExpandTest, FixtureTextsAreCopiedOverTheViewWithTheirLeaderEachTime)
{
    house();
    catalogue();
    const int16_t node = symbol({{1000, 1000}, {1910, 1000}, {3000, 3000}});
    openWindow(0);
    const int16_t n = placeAndPick();
    const int16_t before = count();
    menu(QStringLiteral("編集(&E)"), QStringLiteral("文字を展開"));
    ASSERT_EQ(count(), before + 2);
    // The symbol's outline on the plan; corners 0 and 2 are opposite each other. The copied text
    // is expected to share the smallest x and the largest y of these two, whichever corner they
    // come from.
    const PointArray o = BihinModule::BuildBihinOutline(501, gDrawNode[node].Points[0], gDrawNode[node].Points[1], 910,
                                                        455, 0);
    const CadElemRef& te = entry(before);
    ASSERT_EQ(te.Type, kCadEntryText);
    EXPECT_EQ(te.Group, 5);
    const CadTextRec& t = gCadText[te.Record];
    EXPECT_EQ(t.Text, QStringLiteral("流し台"));
    EXPECT_EQ(t.Color, 0x0000FF);
    EXPECT_EQ(gCadFont[t.Font], QStringLiteral("ＭＳ 明朝"));
    EXPECT_FLOAT_EQ(t.Angle, 0);
    const PlanPoint c0 = mapped(o[0]), c2 = mapped(o[2]);
    EXPECT_EQ(std::min(t.x1, t.x2), std::min(c0.x, c2.x));
    EXPECT_EQ(std::max(t.y1, t.y2), std::max(c0.y, c2.y));
    const CadElemRef& le = entry(int16_t(before + 1));
    ASSERT_EQ(le.Type, kCadEntryPolyline);
    const CadPolyRec& l = gCadPoly[le.Record];
    ASSERT_EQ(l.PointCount, 3);
    // The leader starts at the third point of the symbol, (3000, 3000) on the plan.
    EXPECT_EQ(l.Points[0], mapped({3000, 3000}));
    EXPECT_EQ(gCadPolyPts[le.Record].StartType, -1);
    EXPECT_EQ(gCadPolyPts[le.Record].StartRatio, 1000);
    (void)n;

    // A second expansion adds a second copy.
    menu(QStringLiteral("編集(&E)"), QStringLiteral("文字を展開"));
    EXPECT_EQ(count(), before + 4);
}

TEST_F(SheetExpandTest, UndoAfterExpandingTextsTakesBackTheTextsAloneAndLeavesTheView)
{
    house();
    catalogue();
    symbol({{1000, 1000}, {1910, 1000}, {3000, 3000}});
    openWindow(0);
    const int16_t n = placeAndPick();
    const int16_t before = count();
    ASSERT_GT(before, n);
    menu(QStringLiteral("編集(&E)"), QStringLiteral("文字を展開"));
    ASSERT_EQ(count(), before + 2);
    // The expansion has to take a snapshot of its own. If it did not, this undo would go back to
    // the one made for k1F and remove the view as well.
    click(main("kUndo"));
    EXPECT_EQ(count(), before) << "one undo takes the texts and nothing placed before them";
    EXPECT_EQ(entry(int16_t(n + 2)).Type, kCadEntryRect);
    // 0x101F keeps bits 0 to 4 and bit 12, which make up the kind, and drops the scale and display
    // bits.
    EXPECT_EQ(entry(int16_t(n + 2)).Group & 0x101F, 10);
}

TEST_F(SheetExpandTest, TurnedSymbolKeepsItsAngleAndCoincidingPointsAreSkipped)
{
    house();
    catalogue();
    // The first two points coincide, so there is no angle to compute; the symbol must be passed
    // over and must not stop the one after it.
    symbol({{2000, 2000}, {2000, 2000}, {4000, 4000}});   // no direction
    symbol({{1000, 1000}, {1000, 1910}});                 // turned by 90°, no leader
    CADForm& f = openWindow(0);
    placeAndPick();
    const int16_t before = count();
    menu(QStringLiteral("編集(&E)"), QStringLiteral("文字を展開"));
    // One entry in all: nothing for the first symbol, and for the second its text without a
    // leader, as it has no third point.
    ASSERT_EQ(count(), before + 1);
    const CadTextRec& t = gCadText[entry(before).Record];
    EXPECT_FLOAT_EQ(t.Angle, 90);
    EXPECT_TRUE(f.isEnabled());
}

TEST_F(SheetExpandTest, ViewLevelsByKind)
{
    CADForm& f = openWindow(0);
    struct Case {
        uint16_t code;
        int16_t level;
    };
    // Bit 0x8000 raises a storey view from level 0 to 1. Kind 18 is at level 2 with or without
    // that bit, and an elevation such as 13 stays at 0. The start value of -5 shows that the call
    // really wrote its result.
    for (const Case& c : {Case{10, 0}, Case{10 | 0x8000, 1}, Case{18, 2}, Case{18 | 0x8000, 2}, Case{4115 | 0x4000, 2},
                          Case{4116 | 0x8000, 1}, Case{13 | 0x8000, 0}}) {
        int16_t level = -5;
        EXPECT_EQ(f.GetViewLevel(int16_t(c.code), level), 0);
        EXPECT_EQ(level, c.level) << c.code;
    }
}

// ---- the site-area table ---------------------------------------------------------------

TEST(SiteAreaTable, TextsOfTheTable)
{
    const QString crlf = QStringLiteral("\r\n");
    auto tail = [&](const QString& sum, const QString& half, const QString& area) {
        return QStringLiteral("                計 ") + sum + crlf + QStringLiteral("             1/2 = ") + half + crlf +
               crlf + QStringLiteral("             地積  ") + area + QStringLiteral(" ㎡") + crlf;
    };
    const QString head = QStringLiteral("求積") + crlf + crlf;
    // No rows still give a full table, with a sum, half and area of zero.
    EXPECT_EQ(KyuusekiText({}), head + tail(QStringLiteral("0.0000"), QStringLiteral("0.0000"), QStringLiteral("0.00")));
    EXPECT_EQ(KyuusekiText({{12.00f, 8.50f}}),
              head + QStringLiteral(" 12.00 x  8.50 =   102.0000") + crlf +
                  tail(QStringLiteral("102.0000"), QStringLiteral("51.0000"), QStringLiteral("51.00")));
    // The area is cut, not rounded.
    EXPECT_TRUE(KyuusekiText({{301.235f, 1.0f}}).endsWith(QStringLiteral("地積  150.61 ㎡") + crlf));
    // Field widths: two spaces below 10, one below 100, none from 100; a
    // value longer than its field is written whole.
    struct Row {
        float b;
        const char* row;
    };
    for (const Row& r : {Row{3.25f, "  3.25 x  1.00 =    3.2500"}, Row{10.0f, " 10.00 x  1.00 =    10.0000"},
                         Row{100.0f, "100.00 x  1.00 =   100.0000"}, Row{1000.0f, "1000.00 x  1.00 =  1000.0000"}}) {
        const QStringList lines = KyuusekiText({{r.b, 1.0f}}).split(crlf);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[2], QString::fromLatin1(r.row));
    }
}

TEST_F(SheetPlaceTest, AreaTableButtonAddsATextAtTheCornerEachTime)
{
    CADForm& f = openWindow(2);
    ASSERT_TRUE(f.SSCommand1);
    f.CurFont.Name = QStringLiteral("ＭＳ ゴシック");
    f.CurFont.Size = 10;
    const int16_t n = count();
    EXPECT_EQ(userinput::click(f.SSCommand1).toStdString(), "");
    ASSERT_EQ(count(), n + 1);
    // A copy, so that adding the second table cannot change the values it is compared with.
    const CadTextRec first = gCadText[entry(n).Record];
    EXPECT_TRUE(first.Text.startsWith(QStringLiteral("求積")));
    EXPECT_EQ(first.x1, 0);
    EXPECT_EQ(first.y1, 0);
    EXPECT_GT(first.x2, 0);
    // A larger font, a larger frame.
    f.CurFont.Size = 20;
    EXPECT_EQ(userinput::click(f.SSCommand1).toStdString(), "");
    ASSERT_EQ(count(), n + 2);
    const CadTextRec second = gCadText[entry(int16_t(n + 1)).Record];
    EXPECT_GT(second.x2, first.x2);
    EXPECT_GT(second.y2, first.y2);
    // Undo takes back the second table only.
    click(main("kUndo"));
    EXPECT_EQ(count(), n + 1);
}

// ---- the performance sheet ---------------------------------------------------------------

namespace {

// Adds the performance sheet, whose storey and view keys sit on Toolbar5 and are given out
// according to the book that holds the work page.
class SheetPerformanceTest : public SheetPlaceTest {
protected:
    // The performance sheet on the first page of a book of that name.
    CADForm& openBook(const QString& name)
    {
        makeBook(name, 1, 8);
        CADForm& f = CADForm::instance();
        f.load();
        // The work page is set before the style, because the labels and keys of the bar are chosen
        // from the name of its book.
        f.WorkLayer = partNamed(name + QStringLiteral(":ページ1"));
        f.ChangeFormStyle(8);
        f.resize(1200, 700);
        f.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
        // The first activation does part of the set-up. Where the platform has not delivered the
        // event by now it is sent by hand, and the flag keeps it from running twice.
        if (f.FirstActivate) {
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&f, &activate);
        }
        gDispKai = -1;
        return f;
    }
    platform::ToolbarButton& slot(int i) { return form().Toolbar5->Buttons(i); }
    platform::ToolbarButton& perf(const char* key) { return form().Toolbar5->Buttons(QString::fromLatin1(key)); }
};

} // namespace

TEST_F(SheetPerformanceTest, WallBookOffersFourGroupsAndAStorageBookOneWithoutAKeyClash)
{
    house();
    CADForm& f = openBook(QStringLiteral("壁量計算"));
    const char16_t* labels[] = {u"剛心", u"柱補強", u"充足", u"見付"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.SSPanel11[i]->Caption(), QString::fromUtf16(labels[i]));
        EXPECT_TRUE(f.SSPanel11[i]->isVisibleTo(f.SSPanel10)) << i;
    }
    EXPECT_FALSE(f.SSPanel11[4]->isVisibleTo(f.SSPanel10));
    struct Slot {
        int slot;
        const char* key;
        const char* image;
    };
    // Three families offer the same storeys and share the pictures k1F to k3F. Keys have to be
    // unique within a toolbar, so each family has its own letter in the key and only the image
    // name repeats.
    for (const Slot& s : {Slot{2, "kT1F", "k1F"}, Slot{4, "kT3F", "k3F"}, Slot{6, "kC1F", "k1F"}, Slot{8, "kC3F", "k3F"},
                          Slot{10, "kJ1F", "k1F"}, Slot{12, "kJ3F", "k3F"}, Slot{14, "kXm", "kX"},
                          Slot{15, "kYm", "kY"}}) {
        EXPECT_EQ(slot(s.slot).Key(), QString::fromLatin1(s.key)) << s.slot;
        EXPECT_EQ(slot(s.slot).ImageKey(), QString::fromLatin1(s.image)) << s.slot;
        EXPECT_TRUE(slot(s.slot).Visible()) << s.slot;
    }
    // Spare slots are hidden and also lose their keys, so that no old key is left to collide when
    // the slots are given out again for another book.
    for (int i : {16, 18, 19}) {
        EXPECT_FALSE(slot(i).Visible()) << i;
        EXPECT_EQ(slot(i).Key(), QString()) << i;
    }
    // Labels lie over their 1000-twip gaps, 800 wide.
    EXPECT_NEAR(f.SSPanel11[0]->width(), platform::twipsToPixels(800), 1);
    EXPECT_EQ(slot(20).Key(), QStringLiteral("kOption"));

    // Rooms on storeys 1 and 2 only: the storey-3 buttons of the families go
    // dark at the next redraw, the view buttons stay.
    f.AllDraw();
    for (const char* k : {"kT3F", "kC3F", "kJ3F"})
        EXPECT_FALSE(perf(k).Enabled()) << k;
    for (const char* k : {"kT1F", "kC2F", "kXm", "kYm"})
        EXPECT_TRUE(perf(k).Enabled()) << k;

    // A storage book: the keys of the wall book's slots are given anew.
    makeBook(QStringLiteral("収納率"), 1, 8);
    f.WorkLayer = partNamed(QStringLiteral("収納率:ページ1"));
    // Run again on the same open window: the keys of the former book have to be replaced, the
    // labels changed and the slots this book does not need hidden.
    f.SetupSeinouButtons();
    EXPECT_EQ(slot(2).Key(), QStringLiteral("kS1F"));
    EXPECT_EQ(slot(4).Key(), QStringLiteral("kS3F"));
    EXPECT_EQ(f.SSPanel11[0]->Caption(), QStringLiteral("収納"));
    EXPECT_FALSE(f.SSPanel11[1]->isVisibleTo(f.SSPanel10));
    for (int i : {6, 7, 8, 10, 14, 15})
        EXPECT_FALSE(slot(i).Visible()) << i;

    makeBook(QStringLiteral("建具表"), 1, 8);
    f.WorkLayer = partNamed(QStringLiteral("建具表:ページ1"));
    f.SetupSeinouButtons();
    EXPECT_EQ(slot(2).Key(), QStringLiteral("kTa1F"));
    EXPECT_EQ(slot(2).ImageKey(), QStringLiteral("k1F"));
    EXPECT_EQ(f.SSPanel11[0]->Caption(), QStringLiteral("配置図"));
}

TEST_F(SheetPerformanceTest, StoreyButtonsPlaceTheirFigures)
{
    house();
    CADForm& f = openBook(QStringLiteral("壁量計算"));
    const int16_t n = count();
    // Column figure of storey 2: kind 29, title 1.5 text heights down.
    click(perf("kC2F"));
    ASSERT_EQ(count(), n + 4);
    EXPECT_EQ(entry(n + 2).Group, 29);
    EXPECT_EQ(rectOf(n + 2), (CadRectRec{0, 0, 2580, 2064}));
    const CadTextRec& t = gCadText[entry(n + 3).Record];
    EXPECT_EQ(t.Text, QStringLiteral("２F柱脚柱頭補強"));
    EXPECT_NEAR(t.y1, 2064 + 1.5 * (t.y2 - t.y1), 1.0);

    // Storey 3 has no rooms: nothing, and no snapshot over the last edit.
    const int16_t line = lastEdit();
    // This call counts storeys from 0, so 2 means storey 3.
    f.MakeSyuunouFig(2, 0);
    EXPECT_EQ(count(), line + 1);
    click(main("kUndo"));
    EXPECT_EQ(count(), line);
}

TEST_F(SheetPerformanceTest, FigureCodesFollowThePageScaleKindAndFlags)
{
    house();
    CADForm& f = openBook(QStringLiteral("壁量計算"));
    // 1/50 gives code 15, 1/300 code 0.
    f.CurScale = 0.02f;
    int16_t n = count();
    click(perf("kJ1F"));
    ASSERT_EQ(count(), n + 4);
    // 4576 is 4096 + 480: bit 12, which belongs to the kind, and scale code 15 for 1/50 shifted up
    // five bits. The frame is twice its 1/100 size, 10318 x 8254.
    EXPECT_EQ(entry(n + 2).Group, 4576);
    EXPECT_EQ(rectOf(n + 2), (CadRectRec{0, 0, 10318, 8254}));
    f.CurScale = 1.0f / 300;
    n = count();
    click(perf("kT2F"));
    ASSERT_EQ(count(), n + 4);
    EXPECT_EQ(entry(n + 2).Group, 20);
    EXPECT_EQ(gCadText[entry(n + 3).Record].Text, QStringLiteral("２Ｆ耐力壁"));

    f.CurScale = 0.01f;
    SampleHouse::room(3, 0, 0, 910, 910, QStringLiteral("納戸"), 0, 0xFFFFFF);
    // The extents are worked out again after the room is added; storey 3 had no box until then and
    // would get no figure.
    PrinterModule::CalcStoreyExtents();
    n = count();
    f.MakeTaihekiKaikouData(3, 0, 24, 2);
    ASSERT_EQ(count(), n + 4);
    EXPECT_EQ(entry(n + 2).Group, 24);
    EXPECT_EQ(gCadText[entry(n + 3).Record].Text, QStringLiteral("３Ｆ開口"));

    f.PlaceX = 700;
    f.PlaceY = 300;
    n = count();
    f.MakeHeimenSubFig(1, 0, 10, QStringLiteral("x"), 2);
    ASSERT_EQ(count(), n + 4);
    // -16373 is 0xC00B as an unsigned number: kind 10 plus storey index 1 gives 11, together with
    // bits 0x4000 and 0x8000. The top bit makes the stored 16-bit value negative.
    EXPECT_EQ(entry(n + 2).Group, -16373);
    // These figures go exactly to the placement point, with no margin and no search for free
    // space.
    EXPECT_EQ(rectOf(n + 2), (CadRectRec{700, 300, 700 + 2580, 300 + 2064}));
    EXPECT_EQ(gCadText[entry(n + 3).Record].Text, QStringLiteral("２Ｆx"));
    EXPECT_EQ(f.PlaceX, 700) << "the placement point stays";

    // Titles off: the two groups and the rectangle only.
    gDispKai = 0;
    n = count();
    f.MakeKankiFig(0, 0);
    ASSERT_EQ(count(), n + 3);
    EXPECT_EQ(entry(n + 2).Group, 4100);
}

TEST_F(SheetPlaceTest, FormObjectFontFollowsTheZoom)
{
    CADForm& f = openWindow(9);
    struct Case {
        float zoom;
        double size;
    };
    // The font size shrinks as the zoom grows, with a product of 9: 9 / 1.5 = 6.0, and 9 / 0.7 =
    // 12.857, which is held as 12.85.
    for (const Case& c : {Case{1.5f, 6.0}, Case{0.7f, 12.85}}) {
        f.ZoomRate = c.zoom;
        const int16_t n = count();
        f.Toolbar6->clickButton(f.Toolbar6->Buttons(QStringLiteral("ObjCheck")));
        ASSERT_EQ(count(), n + 1);
        EXPECT_EQ(entry(n).Type, kCadEntryObject);
        EXPECT_DOUBLE_EQ(f.ObjCheck->font().pointSizeF(), c.size);
        // The click adds an entry of type object to the page, while the control whose font was set
        // stays hidden.
        EXPECT_FALSE(f.ObjCheck->isVisible());
    }
}
