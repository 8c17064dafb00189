// Views of the house in the frames of a sheet page, on the screen and on
// paper, over the shipped two-storey sample house whose 3D model the
// program's own builders make when a view first needs it.
#include <QFileInfo>
#include <QImage>

#include "app/sample_house.h"
#include "elements/structure/roofs/yane_module.h"
#include "model3d/builders/build_driver.h"
#include "model3d/store/face_marks.h"
#include "model3d/store/model_tables.h"
#include "model3d/store/td_class.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/file_io.h"
#include "print/model_views.h"
#include "print/view_pictures.h"
#include "sheet_window_fixture.h"
#include "support/printed_page.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

const QString kSample = QStringLiteral(VOZUR_SOURCE_DIR "/data/program/物件/図面/サンプルプラン.qsz");

// The program's build of the house, counted; one build can be made to fail
// as a failed build ends (the model cleared, Done(false)).
int gBuilds = 0;
bool gFailNext = false;
void countedBuild(TDClass& driver, int16_t& all)
{
    ++gBuilds;
    if (gFailNext) {
        gFailNext = false;
        driver.raiseBegin();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        driver.raiseDone(false);
        return;
    }
    TDDriver::Make3DAllData(driver, all);
}
void interiorBuild(TDClass& driver) { TDDriver::MakeNaikan(driver); }

// The sample house is 9 modules of 910 between its east and west wall
// lines, its 120 mm walls half outside them: 8190 + 2 x 60 = 8310 mm wide.
// 800 mm above the ground a row crosses only its walls (over the 400 mm
// foundation, under the lowest sill, 505 + 2000 - 1370 = 1135 mm).
constexpr double kHouseWidth = 8310, kWallRow = 800;
// Sheet twips of a length in mm at 1/100: mm / 100 / 25.4 x 1440.
constexpr double twips100(double mm) { return mm / 100 / 25.4 * 1440; }

// Frames on the page, in sheet twips: the storey-2 top view first, so the
// first draw builds the model, then two plans and two elevations.
constexpr PlanPoint kTop1{1500, 1500}, kTop2{4500, 4000};
constexpr PlanPoint kSouth1{1000, 9500}, kSouth2{7000, 14500};   // 1/100
constexpr PlanPoint kNorth1{7500, 9500}, kNorth2{11000, 12500};  // 1/200

class SheetViewsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        savedText = gTextFolder;
        gTextFolder = data.path();
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        YaneModule::InstallRoofBuilders();
        gBuilds = 0;
        gFailNext = false;
        TDClass::SetBuildProcedures(countedBuild, interiorBuild);
        ASSERT_NE(FileIOModule::ReadDrawingFile(kSample, 0), 0);
        gViewCacheValid = 0;
        gRitumenScale = 1000;
    }
    void TearDown() override
    {
        SheetWindowTest::TearDown();
        PrinterModule::ReleaseViewPictures();
        TDClass::SetBuildProcedures(nullptr, nullptr);
        PrinterModule::SetTDClass(nullptr);
        TDModule::InitModel();
        FileIOModule::InitDrawingData();
        gNaikanExists = 0;
        gViewCacheValid = 0;
        gTextFolder = savedText;
    }
    static void frame(PlanPoint a, PlanPoint b, int16_t code) { SetElementGroup(AddRectElement(a, b), code); }
    CADForm& openWithViews()
    {
        CADForm& f = open(0);
        frame(kTop1, kTop2, 0x100B | (2 << 5));
        frame({6000, 1500}, {11000, 5500}, 10 | (2 << 5));
        frame({1500, 5000}, {5500, 8500}, 11 | (2 << 5));
        frame(kSouth1, kSouth2, 13);
        frame(kNorth1, kNorth2, 15 | (2 << 5));
        return f;
    }
    // The part of the window's picture along a sheet row between two x that
    // is dark (on the row or one next to it).
    static double darkAlong(const QImage& img, double y, double x1, double x2, const platform::Canvas& c)
    {
        const QPointF a = c.toPixel(x1, y), b = c.toPixel(x2, y);
        return darkRun(img, int(a.y()), int(a.x()), int(b.x()));
    }
    static double darkRun(const QImage& img, int y, int x1, int x2)
    {
        int n = 0;
        for (int x = x1; x < x2; ++x)
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = y + dy;
                if (x >= 0 && yy >= 0 && x < img.width() && yy < img.height() && qGray(img.pixel(x, yy)) < 100) {
                    ++n;
                    break;
                }
            }
        return x2 > x1 ? double(n) / (x2 - x1) : 0;
    }
    // The lowest pixel row between two others that is dark along nine tenths
    // of x1..x2: the ground line under an elevation. -1 for none.
    static int groundRow(const QImage& img, int top, int bottom, int x1, int x2)
    {
        for (int y = bottom; y >= top; --y)
            if (darkRun(img, y, x1, x2) > 0.9)
                return y;
        return -1;
    }
    // The first and last dark pixel of a row between two x.
    static std::pair<int, int> darkEnds(const QImage& img, int y, int x1, int x2)
    {
        int west = -1, east = -1;
        for (int x = std::max(x1, 0); x < std::min(x2, img.width()); ++x)
            if (qGray(img.pixel(x, y)) < 100) {
                if (west < 0)
                    west = x;
                east = x;
            }
        return {west, east};
    }

    // The view frames on the current page: view code and rectangle.
    struct PlacedView {
        int16_t code = 0;
        CadRectRec r;
    };
    static std::vector<PlacedView> viewsOnPage()
    {
        std::vector<PlacedView> out;
        const CadPartRec& p = gCadPart[GetCurrentPart()];
        for (int i = 0; i < p.Count; ++i)
            if (p.Elems[i].Type == kCadEntryRect && p.Elems[i].Group != 0)
                out.push_back({p.Elems[i].Group, gCadRect[p.Elems[i].Record]});
        return out;
    }
    static QRect twipsBox(const CadRectRec& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }

    QString savedText;
};

TEST_F(SheetViewsTest, TheFirstDrawBuildsOnceAndZoomingStretchesWithoutRendering)
{
    CADForm& f = openWithViews();
    f.AllDraw();
    EXPECT_EQ(gBuilds, 1);
    EXPECT_EQ(gViewCacheValid, 64 | 4 | 8) << "storey 2, south and north pictures current";
    const int32_t renders = PrinterModule::gSheetViewRenders;
    QImage screen = f.Picture1->Image().copy();
    // The south elevation stands on a ground line across its frame, with
    // nothing on the frame's own edge below it: a drawn view, no box. (Its
    // width is measured on paper: the screen's stretched picture at this
    // zoom is too coarse to keep the walls' edges.)
    const platform::Canvas& c = *f.Picture1;
    const QPointF s1 = c.toPixel(kSouth1.x, kSouth1.y), s2 = c.toPixel(kSouth2.x, kSouth2.y);
    const int ground = groundRow(screen, int(s1.y()), int(s2.y()) - 2, int(s1.x()) + 10, int(s2.x()) - 10);
    ASSERT_GT(ground, (s1.y() + s2.y()) / 2) << "the south elevation's ground line";
    EXPECT_EQ(darkAlong(screen, kSouth2.y, kSouth1.x + 300, kSouth2.x - 300, c), 0) << "no 立面 box";
    // The north one at 1/200 stands on its ground line too.
    const QPointF n1 = c.toPixel(kNorth1.x, kNorth1.y), n2 = c.toPixel(kNorth2.x, kNorth2.y);
    EXPECT_GT(groundRow(screen, int(n1.y()), int(n2.y()) - 2, int(n1.x()) + 10, int(n2.x()) - 10), (n1.y() + n2.y()) / 2);

    key(Qt::Key_PageUp);
    EXPECT_EQ(PrinterModule::gSheetViewRenders, renders) << "a zoom only stretches the pictures";
    EXPECT_EQ(gBuilds, 1);
    EXPECT_NE(f.Picture1->Image(), screen) << "the page was drawn at the new zoom";
}

TEST_F(SheetViewsTest, AFailedBuildLeavesTheWordBoxesAndTheNextDrawBuildsAgain)
{
    gFailNext = true;
    CADForm& f = openWithViews();
    f.AllDraw();
    EXPECT_EQ(gBuilds, 1);
    const QImage failed = f.Picture1->Image().copy();
    EXPECT_GT(darkAlong(failed, kSouth2.y, kSouth1.x + 300, kSouth2.x - 300, *f.Picture1), 0.9) << "the 立面 box";
    EXPECT_EQ(gViewCacheValid, 0);

    f.AllDraw();
    EXPECT_EQ(gBuilds, 2);
    const QImage built = f.Picture1->Image().copy();
    EXPECT_EQ(darkAlong(built, kSouth2.y, kSouth1.x + 300, kSouth2.x - 300, *f.Picture1), 0) << "the box gone";
    const QPointF s1 = f.Picture1->toPixel(kSouth1.x, kSouth1.y), s2 = f.Picture1->toPixel(kSouth2.x, kSouth2.y);
    EXPECT_GT(groundRow(built, int(s1.y()), int(s2.y()) - 2, int(s1.x()) + 10, int(s2.x()) - 10), (s1.y() + s2.y()) / 2)
        << "the elevation drawn";
}

TEST_F(SheetViewsTest, APrintedElevationIsDrawnToScaleInThePdf)
{
    CADForm& f = openWithViews();
    (void)f;
    ui->pushPrintAnswer({true, false, 0, 0});
    click(main("kPrint"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString base = QFileInfo(pdf).path() + QStringLiteral("/views");
    ASSERT_TRUE(runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                     QStringLiteral("-gray"), QStringLiteral("-png"),
                                                     QStringLiteral("-singlefile"), pdf, base}));
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const auto px = [](double twips) { return int(twips * 300 / 1440); };
    // The ground line across the south frame, and 800 mm above it the
    // house's walls from their west to their east edge (looked for inside
    // the paper frame's border, 10 mm in from the paper's edge).
    const int ground = groundRow(page, px(kSouth1.y), px(kSouth2.y), px(kSouth1.x + 300), px(kSouth2.x - 300));
    ASSERT_GT(ground, px((kSouth1.y + kSouth2.y) / 2)) << "the elevation's ground line is on the page";
    const auto [west, east] = darkEnds(page, ground - px(twips100(kWallRow)), px(kSouth1.x - 300), px(kNorth1.x - 100));
    ASSERT_GE(west, 0) << "the elevation is on the page";
    // 8310 mm at 1/100 and 300 dpi: 83.1 / 25.4 x 300 = 981.5 px.
    EXPECT_NEAR(east - west, kHouseWidth / 100 / 25.4 * 300, 2);
}

TEST_F(SheetViewsTest, AnElevationAndASectionPutOnThePlanPageWithTheViewBarPrintInsideThePaperAsLineDrawings)
{
    CADForm& f = open(0);
    gUsePaperFrame = -1;   // the window's creation turned it off
    ASSERT_EQ(platform::CurrentPrinter().PaperSize(), 9);
    ASSERT_EQ(platform::CurrentPrinter().Orientation(), 1) << "A4 portrait, whose frame is known here";
    f.AllDraw();
    auto bar = [&](const char* key) -> platform::ToolbarButton& { return f.Toolbar3->Buttons(QString::fromLatin1(key)); };
    click(bar("kSouth"));
    // 立/断: the first click says elevations, the second sections.
    click(bar("kRituDan"));
    click(bar("kRituDan"));
    ASSERT_EQ(bar("kRituDan").ImageKey(), QStringLiteral("kDan"));
    click(bar("kNorth"));
    EXPECT_EQ(gBuilds, 1) << "the model is built for the first view and kept";

    const std::vector<PlacedView> views = viewsOnPage();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].code, 13) << "the south elevation at 1/100";
    EXPECT_EQ(views[1].code, 15 | 0x200) << "the north section";
    // Both inside the A4 frame's border (10 mm in), clear of its title block
    // and of each other.
    const QRect border(QPoint(567, 567), QPoint(11339, 16271)), titleBlock(QPoint(5669, 14231), QPoint(11339, 16271));
    for (const PlacedView& v : views) {
        SCOPED_TRACE(v.code);
        EXPECT_TRUE(border.contains(twipsBox(v.r))) << v.r.Left << "," << v.r.Top << " " << v.r.Right << "," << v.r.Bottom;
        EXPECT_FALSE(titleBlock.intersects(twipsBox(v.r)));
    }
    EXPECT_FALSE(twipsBox(views[0].r).intersects(twipsBox(views[1].r)));

    ui->pushPrintAnswer({true, false, 0, 0});
    click(main("kPrint"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    constexpr int kDpi = 100;
    const QImage page = printedpage::render(pdf, 1, kDpi);
    ASSERT_FALSE(page.isNull());
    for (const PlacedView& v : views) {
        SCOPED_TRACE(v.code);
        // Inside the frame, above its ground line: the house's lines on
        // white faces, not a black silhouette.
        const QRect inside = printedpage::pixels(v.r.Left, v.r.Top, v.r.Right, v.r.Bottom, kDpi).adjusted(3, 3, -3, -6);
        const double ink = printedpage::inkShare(page, inside);
        EXPECT_GT(ink, 0.002) << "the house's lines";
        EXPECT_LT(ink, 0.3) << "white faces";
    }
}

// Views put on the plan page with the view bar until the page has no free
// room: each goes clear of the others while it can; the first that cannot is
// laid over them, and the user is told so once for that click.
TEST_F(SheetViewsTest, AViewThatFindsNoFreeRoomIsLaidOverTheOthersAndTheUserIsTold)
{
    CADForm& f = open(0);
    f.AllDraw();
    auto bar = [&](const char* key) -> platform::ToolbarButton& { return f.Toolbar3->Buttons(QString::fromLatin1(key)); };
    const QString full = QStringLiteral("用紙に空きがないため、他の図と重ねて配置しました。");
    // Four elevations, then (立/断 twice) four sections, at 1/100 on A4.
    const char* keys[] = {"kSouth", "kNorth", "kEast", "kWest", nullptr, "kSouth", "kNorth", "kEast", "kWest"};
    int clicks = 0;
    bool told = false;
    for (const char* key : keys) {
        if (!key) {
            click(bar("kRituDan"));
            click(bar("kRituDan"));
            continue;
        }
        SCOPED_TRACE(key);
        ui->calls.clear();
        click(bar(key));
        ++clicks;
        const std::vector<PlacedView> views = viewsOnPage();
        ASSERT_EQ(int(views.size()), clicks);
        const QRect placed = twipsBox(views.back().r);
        bool over = false;
        for (std::size_t i = 0; i + 1 < views.size(); ++i)
            over = over || placed.intersects(twipsBox(views[i].r));
        const int messages = int(ui->msgBoxPrompts().count(full));
        if (!over) {
            EXPECT_EQ(messages, 0) << "a view with room of its own says nothing";
            continue;
        }
        EXPECT_EQ(messages, 1) << "the view laid over the others is said once";
        EXPECT_EQ(ui->msgBoxPrompts().size(), messages);
        told = true;
        break;
    }
    EXPECT_TRUE(told) << "eight views at 1/100 fill an A4 page";
    EXPECT_GE(clicks, 2) << "the first views have room";
}

} // namespace

TEST_F(SheetViewsTest, APlanChangedSinceTheBuildIsBuiltAgainBeforeItsViewsAreDrawnOrPrinted)
{
    CADForm& f = openWithViews();
    f.AllDraw();
    ASSERT_EQ(gBuilds, 1);
    f.AllDraw();
    EXPECT_EQ(gBuilds, 1) << "an unchanged plan is not built again";

    // A room more beside the house: the elevations and the top view show it.
    SampleHouse::room(1, 8190, 0, 11830, 3640, QStringLiteral("和室"), 0, 0xFFFFFF);
    f.AllDraw();
    EXPECT_EQ(gBuilds, 2);

    // And on paper.
    SampleHouse::room(2, 8190, 0, 11830, 1820, QStringLiteral("洋室2"), 0, 0xFFFFFF);
    ui->pushPrintAnswer({true, false, 0, 0});
    click(main("kPrint"));
    EXPECT_EQ(gBuilds, 3);
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

namespace {

// A vertical line of a rendered view: its column and rows in the picture.
struct VerticalLine {
    int x, y1, y2;
};

bool darkPixel(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 100;
}

// The picture's vertical lines at least `length` long with nothing dark in
// the three columns either side (but at their ends): lines a stretch keeps or
// loses whole.
std::vector<VerticalLine> isolatedVerticalLines(const QImage& img, int length)
{
    std::vector<VerticalLine> out;
    for (int x = 3; x < img.width() - 3; ++x) {
        int y = 0;
        while (y < img.height()) {
            if (!darkPixel(img, x, y)) {
                ++y;
                continue;
            }
            const int y1 = y;
            while (y < img.height() && darkPixel(img, x, y))
                ++y;
            const int y2 = y - 1;
            if (y2 - y1 + 1 < length)
                continue;
            // Its ends left out: the lines it meets there touch it.
            bool alone = true;
            for (int dx = -3; dx <= 3 && alone; ++dx)
                for (int yy = y1 + 3; yy <= y2 - 3 && alone && dx != 0; ++yy)
                    alone = !darkPixel(img, x + dx, yy);
            if (alone)
                out.push_back({x, y1, y2});
        }
    }
    return out;
}

} // namespace

TEST_F(SheetViewsTest, AnElevationOnTheScreenKeepsItsLinesWhenShrunkAtTheFittedZoomAndWhenEnlarged)
{
    CADForm& f = open(0);
    auto bar = [&](const char* key) -> platform::ToolbarButton& { return f.Toolbar3->Buttons(QString::fromLatin1(key)); };
    click(bar("kSouth"));
    click(main("kFit"));
    const std::vector<PlacedView> views = viewsOnPage();
    ASSERT_EQ(views.size(), 1u);
    ASSERT_EQ(views[0].code, 13) << "the south elevation at 1/100";
    const QImage picture = PrinterModule::ViewPicture(0).Image().copy();
    // The walls' edges and the windows' sides standing alone in the picture.
    const std::vector<VerticalLine> lines = isolatedVerticalLines(picture, 12);
    ASSERT_GE(lines.size(), 4u) << "the house's vertical lines";
    // Three 縮小 from the fitted zoom, back to it, three 拡大.
    for (int i = 0; i < 3; ++i)
        click(main("kZoomDown"));
    for (int zoom = -3; zoom <= 3; ++zoom) {
        SCOPED_TRACE((zoom < 0 ? "縮小 " : "拡大 ") + std::to_string(std::abs(zoom)));
        const QImage shot = f.Picture1->grab().toImage();
        const platform::Canvas& c = *f.Picture1;
        const QPointF a = c.toPixel(views[0].r.Left, views[0].r.Top), b = c.toPixel(views[0].r.Right, views[0].r.Bottom);
        const double kx = (b.x() - a.x()) / picture.width(), ky = (b.y() - a.y()) / picture.height();
        int lost = 0;
        for (const VerticalLine& l : lines) {
            // Where the stretch puts it, give or take a pixel: dark along
            // most of its shrunk length in one of those columns.
            const int x = int(std::floor(a.x() + (l.x + 0.5) * kx));
            const int y1 = int(std::ceil(a.y() + l.y1 * ky)), y2 = int(std::floor(a.y() + (l.y2 + 1) * ky)) - 1;
            if (x < 1 || x > shot.width() - 2 || y1 < 0 || y2 >= shot.height())
                continue;   // enlarged out of the window
            bool seen = false;
            for (int dx = -1; dx <= 1 && !seen; ++dx) {
                int n = 0;
                for (int y = y1; y <= y2; ++y)
                    n += darkPixel(shot, x + dx, y) ? 1 : 0;
                seen = y2 >= y1 && n * 10 >= (y2 - y1 + 1) * 7;
            }
            if (!seen) {
                ++lost;
                ADD_FAILURE() << "line at picture column " << l.x << " rows " << l.y1 << "-" << l.y2
                              << " not on the screen near column " << x;
            }
        }
        EXPECT_EQ(lost, 0) << "of " << lines.size() << " lines, at " << kx << " screen pixels a picture pixel";
        if (zoom < 3)
            click(main("kZoomUp"));
    }
}
