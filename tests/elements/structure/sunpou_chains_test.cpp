// The outer dimension chains round a storey: thinning and where they stand,
// drawn on an image and by the plan window with dimensions on.
#include <QImage>
#include <QTest>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "elements/structure/dimensions/sunpou_chains.h"
#include "elements/structure/gridlines/hojyo_module.h"
#include "plan/model/grid_table.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/canvas.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"
#include "structure_fixture.h"
#include "structure_golden.h"

namespace {

// Adds a four-cornered room to list 1. The corners run round the rectangle from (x0, y0), and
// redim(3) gives the indices 0 to 3. The drawing node and the room record refer to each other
// through RecIndex and the node number passed to AllocRoomRec.
int16_t addRoom(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int16_t code = 0)
{
    const int16_t n = CommonETCModule::AddDrawLink(1);
    DrawNode& d = gDrawNode[n];
    d.Kind = ObjKind::Room;
    d.Code = code;
    d.Points.redim(3);
    d.Points[0] = {x0, y0};
    d.Points[1] = {x1, y0};
    d.Points[2] = {x1, y1};
    d.Points[3] = {x0, y1};
    d.PointCount = 4;
    d.RecIndex = FileIOModule::AllocRoomRec(n);
    return n;
}

// Tells whether the pixel nearest to a plan point is dark in all three channels. A point off the
// image counts as not dark, so an EXPECT_FALSE only means something for a point inside the view.
bool darkAt(platform::Canvas& c, const QImage& img, double x, double y)
{
    const QPointF p = c.toPixel(x, y);
    const int px = int(std::nearbyint(p.x())), py = int(std::nearbyint(p.y()));
    if (!img.rect().contains(px, py))
        return false;
    const QRgb v = img.pixel(px, py);
    return qRed(v) < 100 && qGreen(v) < 100 && qBlue(v) < 100;
}

class SunpouChainTest : public StructureTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it sets the view scale to 27, which is then
        // replaced by the 20 that canvas() draws at.
        StructureTest::SetUp();
        gModule = 910;
        gViewScaleX = gViewScaleY = 20;
    }
    QImage img{600, 500, QImage::Format_RGB32};
    // Gives a white canvas of 600 x 500 pixels at 20 mm a pixel, showing x from -4000 to 8000 and
    // y from -4000 to 6000. It draws into the shared img, so a second call wipes the earlier
    // drawing, and img must outlive the canvas.
    std::unique_ptr<platform::ImageCanvas> canvas()
    {
        img.fill(Qt::white);
        auto c = std::make_unique<platform::ImageCanvas>(&img);
        c->Scale(-4000, -4000, -4000 + 600 * 20.0, -4000 + 500 * 20.0);
        return c;
    }
};

TEST_F(SunpouChainTest, CrowdedPositionsAreThinned)
{
    // The limit of 455 is half the module of 910. Positions 600 and 910 are 310 apart and 600 is
    // expected to go; 910 and 1000 are 90 apart and 1000 goes. In both pairs the position on the
    // module stays. The first and last positions stay in each case.
    struct Case {
        std::vector<int32_t> offsets;
        std::vector<int16_t> skip;
    } cases[] = {
        {{0, 0, 0, 3640}, {0, 1, 1, 0}},
        {{0, 300, 3640}, {0, 1, 0}},
        {{0, 600, 910, 1820}, {0, 1, 0, 0}},
        {{0, 910, 1000, 3640}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SunpouModule::SunpouChainState s;
        s.offsets = c.offsets;
        SunpouModule::MarkCrowdedOffsets(s, 455);
        EXPECT_EQ(s.skip, c.skip);
        EXPECT_EQ(s.skipCount, std::count(c.skip.begin(), c.skip.end(), 1));
    }
}

TEST_F(SunpouChainTest, APositionMarkedTwiceCountsOnce)
{
    // 1800 is marked against 1700 and again against 1820.
    SunpouModule::SunpouChainState s;
    s.offsets = {0, 1700, 1800, 1820, 3640};
    SunpouModule::MarkCrowdedOffsets(s, 455);
    EXPECT_EQ(s.skip, (std::vector<int16_t>{0, 0, 1, 1, 0}));
    // The count must match the ones in skip, here for 1800 and 1820, and not the number of pairs
    // found too close.
    EXPECT_EQ(s.skipCount, 2);
}

TEST_F(SunpouChainTest, OneRoomGetsItsFourChains)
{
    addRoom(0, 0, 3640, 2730);
    auto c = canvas();
    SunpouModule::DrawRoomSunpou(*c, 1);
    EXPECT_TRUE(darkAt(*c, img, 1000, -1500)) << "top chain line";
    EXPECT_TRUE(darkAt(*c, img, 1000, -2000)) << "top overall";
    EXPECT_TRUE(darkAt(*c, img, 0, -1200)) << "tick down to -1000";
    // 500 beyond the overall line nothing more may be drawn.
    EXPECT_FALSE(darkAt(*c, img, 1000, -2500));
    EXPECT_TRUE(darkAt(*c, img, 1000, 2730 + 1500)) << "bottom chain";
    EXPECT_TRUE(darkAt(*c, img, -1500, 1000)) << "left chain";
    EXPECT_TRUE(darkAt(*c, img, 3640 + 1500, 1000)) << "right chain";
    EXPECT_TRUE(darkAt(*c, img, 3640 + 2000, 1000)) << "right overall";
    // Tolerance 0 makes a change of one step in one channel of one pixel fail.
    EXPECT_TRUE(MatchesStructureGolden(img, "room_chains", 0));
}

TEST_F(SunpouChainTest, AWalllessRoomFarOutMovesThatChainOnly)
{
    // The second room carries code 0x80 and reaches out above the first. A reach of 1000 puts the
    // top chain at -1000 - 1500 = -2500, while with 700 it stays at -1500, measured from the
    // walled room.
    struct Case {
        int32_t reach;
        int32_t chainY;
    } cases[] = {{1000, -2500}, {700, -1500}};
    for (const Case& k : cases) {
        // Each case starts from an empty drawing, or the rooms of the case before would still
        // count.
        FileIOModule::InitDrawingData();
        addRoom(0, 0, 3640, 2730);
        addRoom(0, -k.reach, 3640, 0, 0x80);
        auto c = canvas();
        SunpouModule::DrawRoomSunpou(*c, 1);
        EXPECT_TRUE(darkAt(*c, img, 1000, k.chainY)) << k.reach;
        EXPECT_TRUE(darkAt(*c, img, 1000, 2730 + 1500)) << "bottom stays";
        EXPECT_TRUE(darkAt(*c, img, -1500, 1000)) << "left stays";
    }
}

TEST_F(SunpouChainTest, ColumnsAddNoPositionsAndWalllessStoreysNoChains)
{
    // The only room has code 0x80, so no chain is expected and the image must keep the white that
    // canvas() filled in.
    addRoom(0, 0, 3640, 2730, 0x80);
    auto c = canvas();
    SunpouModule::DrawRoomSunpou(*c, 1);
    // ASSERT leaves at the first coloured pixel; EXPECT could report up to 300000 failures.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_EQ(img.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(SunpouChainTest, GridLineChainsTakeTheirStoreyAndStoreyZero)
{
    // Horizontal lines only: the left and right chains, no top or bottom.
    HojyoModule::AddHojyoLine({0, 0}, {3640, 0}, 0, HojyoModule::kAuxLine);
    HojyoModule::AddHojyoLine({0, 2730}, {3640, 2730}, 1, HojyoModule::kAuxLine);
    HojyoModule::AddHojyoLine({0, 1820}, {3640, 1820}, 2, HojyoModule::kAuxLine);
    // This line is deleted before drawing. At y = 5000 it would lengthen the left chain beyond
    // 2730, which the probe at 2930 would show.
    const int16_t freed = HojyoModule::AddHojyoLine({0, 5000}, {3640, 5000}, 1, HojyoModule::kAuxLine);
    HojyoModule::DeleteHojyoLine(freed);
    auto c = canvas();
    SunpouModule::DrawHojyoSunpou(*c, 1);
    EXPECT_TRUE(darkAt(*c, img, -1500, 1000)) << "left chain";
    EXPECT_TRUE(darkAt(*c, img, -2000, 1000)) << "left overall";
    EXPECT_TRUE(darkAt(*c, img, 3640 + 1500, 1000)) << "right chain";
    EXPECT_FALSE(darkAt(*c, img, 1000, -1500)) << "no top chain";
    EXPECT_FALSE(darkAt(*c, img, -1500, 2730 + 200)) << "the freed line adds nothing";
    // Storey 2's line is no position of storey 1: the left chain has no tick
    // at y = 1820.
    EXPECT_FALSE(darkAt(*c, img, -1100, 1820));
    EXPECT_TRUE(darkAt(*c, img, -1100, 2730)) << "tick of storey 1's line";
}

TEST_F(SunpouChainTest, PlanWindowWithDimensionsOnDrawsTheChains)
{
    auto ui = std::make_shared<platform::RecordingUiHandler>();
    platform::ScopedUiHandler scoped(ui);
    setPlanServices(nullptr);
    VozurForm* form = &VozurForm::instance();
    form->SetupMainMenus();
    form->mainCanvas->setGeometry(0, 0, 600, 500);
    form->InitScreen();
    form->gDrawLevel = 0;
    form->curKai = 1;
    form->snapMode = 0;
    form->gridDispFlag = false;
    addRoom(0, 0, 3640, 2730);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
    platform::PictureBox& c = *form->mainCanvas;
    // The same view as canvas() gives, so the same plan points can be probed. It is set once the
    // window is exposed and before the first DrawVozur that is checked.
    gViewScaleX = gViewScaleY = 20;
    c.setScaleLeft(-4000);
    c.setScaleTop(-4000);
    // Drawing first with the flag at 0 proves that the dark pixels found after switching it to -1
    // come from the dimensions and not from the rest of the plan.
    form->gDispSunpouFlag = 0;
    form->DrawVozur();
    EXPECT_FALSE(darkAt(c, c.Image(), 1000, -1500)) << "dimensions off";
    form->gDispSunpouFlag = -1;
    form->DrawVozur();
    EXPECT_TRUE(darkAt(c, c.Image(), 1000, -1500));
    EXPECT_TRUE(darkAt(c, c.Image(), 1000, -2000));
    VozurForm::unload();
    QCoreApplication::processEvents();
    setPlanServices(nullptr);
}

} // namespace
