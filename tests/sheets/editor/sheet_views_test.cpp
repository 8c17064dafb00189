// Views of the house in the frames of a sheet page, on the screen and on
// paper, over a two-storey house whose 3D model the program builds when a
// view first needs it.
#include <QFileInfo>
#include <QImage>

#include "app/sample_house.h"
#include "model3d/store/model_tables.h"
#include "plan/model/drawing_reset.h"
#include "print/model_views.h"
#include "print/view_pictures.h"
#include "sheet_window_fixture.h"
#include "support/box_model.h"
#include "support/user_input.h"

using namespace CADModule;

namespace {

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
        BoxModel::install();
        gViewCacheValid = 0;
        gRitumenScale = 1000;
        SampleHouse::room(1, 0, 0, 9100, 7280, QStringLiteral("LDK"), 0, 0xFFFFFF);
        SampleHouse::room(2, 0, 0, 4550, 3640, QStringLiteral("洋室"), 0, 0xFFFFFF);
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
        int n = 0;
        for (int x = int(a.x()); x < int(b.x()); ++x)
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = int(a.y()) + dy;
                if (x >= 0 && yy >= 0 && x < img.width() && yy < img.height() && qGray(img.pixel(x, yy)) < 100) {
                    ++n;
                    break;
                }
            }
        return n;
    }

    QString savedText;
};

TEST_F(SheetViewsTest, TheFirstDrawBuildsOnceAndZoomingStretchesWithoutRendering)
{
    CADForm& f = openWithViews();
    f.AllDraw();
    EXPECT_EQ(BoxModel::gBuilds, 1);
    EXPECT_EQ(gViewCacheValid, 64 | 4 | 8) << "storey 2, south and north pictures current";
    const int32_t renders = PrinterModule::gSheetViewRenders;
    QImage screen = f.Picture1->Image().copy();
    // The south elevation's ground line under its 9300 mm wide, 5600 mm
    // high image (5601 mm at 1/100 on the screen), and nothing below it down
    // to the frame's own edge: a drawn view, no box.
    const double ground = kSouth1.y + 3176;
    EXPECT_GT(darkAlong(screen, ground, kSouth1.x + 300, kSouth1.x + 5500, *f.Picture1), 0.9);
    EXPECT_EQ(darkAlong(screen, kSouth2.y, kSouth1.x + 300, kSouth1.x + 5500, *f.Picture1), 0) << "no 立面 box";
    EXPECT_GT(darkAlong(screen, kNorth1.y + 1588, kNorth1.x + 300, kNorth1.x + 2500, *f.Picture1), 0.9);

    key(Qt::Key_PageUp);
    EXPECT_EQ(PrinterModule::gSheetViewRenders, renders) << "a zoom only stretches the pictures";
    EXPECT_EQ(BoxModel::gBuilds, 1);
    EXPECT_NE(f.Picture1->Image(), screen) << "the page was drawn at the new zoom";
}

TEST_F(SheetViewsTest, AFailedBuildLeavesTheWordBoxesAndTheNextDrawBuildsAgain)
{
    BoxModel::gFailNext = true;
    CADForm& f = openWithViews();
    f.AllDraw();
    EXPECT_EQ(BoxModel::gBuilds, 1);
    const QImage failed = f.Picture1->Image().copy();
    EXPECT_GT(darkAlong(failed, kSouth2.y, kSouth1.x + 300, kSouth1.x + 5500, *f.Picture1), 0.9)
        << "the 立面 box";
    EXPECT_EQ(gViewCacheValid, 0);

    f.AllDraw();
    EXPECT_EQ(BoxModel::gBuilds, 2);
    const QImage built = f.Picture1->Image().copy();
    EXPECT_GT(darkAlong(built, kSouth1.y + 3176, kSouth1.x + 300, kSouth1.x + 5500, *f.Picture1), 0.9);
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
    // Halfway up the block (a 2800 mm storey and a 2800 mm one over part of
    // it), the south elevation's outline: the 9100 mm wall from its west to
    // its east edge.
    const int row = px(kSouth1.y + 3175 - 1400 * 0.567);
    int west = -1, east = -1;
    for (int x = px(kSouth1.x - 600); x < px(kNorth1.x - 100); ++x)
        if (qGray(page.pixel(x, row)) < 100) {
            if (west < 0)
                west = x;
            east = x;
        }
    ASSERT_GE(west, 0) << "the elevation is on the page";
    EXPECT_NEAR(east - west, 1075, 2) << "9100 mm at 1/100 and 300 dpi";
    int dark = 0;
    for (int x = west; x < east; ++x)
        dark += qGray(page.pixel(x, row + px(1400 * 0.567))) < 100 || qGray(page.pixel(x, row + px(1400 * 0.567) + 1)) < 100;
    EXPECT_GT(dark, (east - west) * 9 / 10) << "ground line";
}

} // namespace

TEST_F(SheetViewsTest, APlanChangedSinceTheBuildIsBuiltAgainBeforeItsViewsAreDrawnOrPrinted)
{
    CADForm& f = openWithViews();
    f.AllDraw();
    ASSERT_EQ(BoxModel::gBuilds, 1);
    f.AllDraw();
    EXPECT_EQ(BoxModel::gBuilds, 1) << "an unchanged plan is not built again";

    // A room more: the elevations and the top view show the new house.
    SampleHouse::room(1, 9100, 0, 12740, 3640, QStringLiteral("和室"), 0, 0xFFFFFF);
    f.AllDraw();
    EXPECT_EQ(BoxModel::gBuilds, 2);

    // And on paper.
    SampleHouse::room(2, 4550, 0, 9100, 3640, QStringLiteral("洋室2"), 0, 0xFFFFFF);
    ui->pushPrintAnswer({true, false, 0, 0});
    click(main("kPrint"));   // the fixture's click: the toolbar is being laid out anew
    EXPECT_EQ(BoxModel::gBuilds, 3);
    EXPECT_TRUE(QFileInfo::exists(pdf));
}
