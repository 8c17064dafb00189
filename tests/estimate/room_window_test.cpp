// Room labels in the plan window: a room rebuilt with the window's canvas as
// the label canvas, then the plan redrawn offscreen.
#include <memory>

#include <QCoreApplication>
#include <QImage>

#include "app/plan_services.h"
#include "app/vozur_form.h"
#include "estimate_fixture.h"
#include "plan/draw/labels.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/uihooks.h"

namespace {

// Draws rooms in the real plan window without showing it and probes the pixels of its canvas. The
// setup loads the formulas, prepares the form and makes its main canvas the one that labels are
// measured on. A test then adds rooms, zooms to them, updates their labels and calls DrawVozur, in
// that order. After that it checks the records and uses darkestNear() to tell drawn mat joints and
// text from empty floor.
class RoomWindowTest : public EstimateTest {
protected:
    void SetUp() override
    {
        EstimateTest::SetUp();
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        setPlanServices(nullptr);
        const QString saved = gDataFolder;
        gDataFolder = QStringLiteral(VOZUR_SOURCE_DIR "/data");
        ExprModule::LoadFormulaFiles();
        gDataFolder = saved;
        gJyousuuExpr = QStringLiteral("帖数(床面積, 部屋モジュール)");
        gViewScaleX = gViewScaleY = 27;
        form = &VozurForm::instance();
        form->SetupMainMenus();
        form->mainCanvas->setGeometry(0, 0, 604, 404);
        form->InitScreen();
        form->gDrawLevel = 0;
        form->curKai = 1;
        form->snapMode = 1;
        form->curCmd = 0;
        form->cmdStep = 0;
        RoomModule::SetLabelCanvas(form->mainCanvas);
    }
    void TearDown() override
    {
        // The canvas belongs to the form, so the label code must let go of it before the form is
        // unloaded.
        RoomModule::SetLabelCanvas(nullptr);
        VozurForm::unload();
        QCoreApplication::processEvents();
        EstimateTest::TearDown();
    }
    // Darkest grey of the canvas pixels within r pixels of a plan point.
    int darkestNear(double x, double y, int r = 1) const
    {
        platform::PictureBox& c = *form->mainCanvas;
        const QImage& img = c.Image();
        // The share of the plan range left of x becomes the same share of the image width: a
        // quarter of the way across the range is a quarter of the way across the pixels.
        const int px = int((x - c.ScaleLeft()) / c.ScaleWidth() * img.width());
        const int py = int((y - c.ScaleTop()) / c.ScaleHeight() * img.height());
        // The search starts at white, so a point outside the image reads 255, the same as an empty
        // spot.
        int best = 255;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (img.valid(px + dx, py + dy))
                    best = std::min(best, qGray(img.pixel(px + dx, py + dy)));
        return best;
    }
    static RoomRec& recOf(int16_t node) { return gRoomRec[gDrawNode[node].RecIndex]; }

    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    VozurForm* form = nullptr;
};

TEST_F(RoomWindowTest, TatamiRoomShowsItsCountAndJoints)
{
    const int16_t room = add(1, ObjKind::Room, {{0, 0}, {0, 3640}, {3640, 3640}, {3640, 0}}, 11);
    recOf(room).RoomName = QStringLiteral("和室");
    recOf(room).LabelMode = 1;
    recOf(room).Color = 0xFFFFFF;
    const int16_t lounge = rect(1, 3640, 0, 6640, 4000);
    recOf(lounge).RoomName = QStringLiteral("居間");
    recOf(lounge).LabelMode = 2;
    recOf(lounge).Color = 0xFFFFFF;
    // The zoom comes before the updates: labels are measured on this canvas in plan units, so
    // measuring and drawing need the same scale.
    form->ZoomToRect({-200, -200}, {6840, 4200});
    RoomModule::UpdateRoomLabel(room);
    RoomModule::UpdateRoomLabel(lounge);
    form->DrawVozur();

    EXPECT_GT(CommonETCModule::PolygonArea2(gDrawNode[room].Points, 4), 0);
    EXPECT_EQ(recOf(room).Area, 13249600);
    EXPECT_EQ(recOf(room).Module, 910);
    EXPECT_EQ(recOf(room).LabelText, QStringLiteral("和室8帖"));
    EXPECT_EQ(recOf(lounge).LabelText, QStringLiteral("居間12.㎡"));
    // The label is measured on the window's canvas, in plan units.
    platform::PictureBox& c = *form->mainCanvas;
    // The canvas must have the label's own font before its text width can be compared with the
    // stored one.
    CommonVozurModule::SetFontFromText(c, recOf(room).LabelText);
    EXPECT_NEAR(recOf(room).Value1, c.TextWidth(QStringLiteral("和室8帖")), 1);
    EXPECT_NEAR(recOf(room).LabelPos.x + recOf(room).Value1 / 2, 1820, 1);
    EXPECT_NEAR(recOf(room).LabelPos.y + recOf(room).Value2 / 2, 1820, 1);
    // Text ink inside the label rectangle, none in an empty mat.
    bool text = false;
    const RoomRec& r = recOf(room);
    // Walks the label's middle line in steps of 20 plan units and stops at the first dark spot.
    for (int x = r.LabelPos.x; x < r.LabelPos.x + r.Value1 && !text; x += 20)
        text = darkestNear(x, 1820, 2) < 100;
    EXPECT_TRUE(text);
    // The eight-mat joints, laid from the closing side (0, 0)-(3640, 0) of
    // the reversed outline: x = 910 and x = 2730 across the room, the short
    // joints between them.
    EXPECT_LT(darkestNear(910, 300), 100);
    EXPECT_LT(darkestNear(2730, 3300), 100);
    // The side columns are 910 wide and hold two upright mats each, which meet at y = 1820. The
    // middle strip is 1820 wide and holds four mats lying across, so its first joint is at y =
    // 910.
    EXPECT_LT(darkestNear(3300, 1820), 100);
    EXPECT_LT(darkestNear(1400, 910), 100);
    // 455 is half a mat's width and 3185 = 2730 + 455, so both probes fall mid-width in a side
    // column, clear of the joints.
    EXPECT_GT(darkestNear(455, 455), 150);
    EXPECT_GT(darkestNear(3185, 455), 150);
}

TEST_F(RoomWindowTest, LShapedRoomAndSixMatRoom)
{
    const int16_t ell = add(1, ObjKind::Room, {{0, 0}, {3640, 0}, {3640, 1820}, {1820, 1820}, {1820, 3640}, {0, 3640}});
    recOf(ell).RoomName = QStringLiteral("洋室");
    recOf(ell).LabelMode = 2;
    recOf(ell).Color = 0xFFFFFF;
    const int16_t six = rect(1, 4000, 0, 6730, 3640, 11);
    recOf(six).RoomName = QStringLiteral("和室");
    recOf(six).LabelMode = 1;
    recOf(six).Color = 0xFFFFFF;
    // The update replaces the old text x but carries its font tail over to the new label.
    recOf(six).LabelText = QStringLiteral("x") + QChar(1) + QStringLiteral("ＭＳ Ｐ明朝,12,False,False,False,False,0");
    form->ZoomToRect({-200, -200}, {6930, 3840});
    RoomModule::UpdateRoomLabel(ell);
    RoomModule::UpdateRoomLabel(six);
    form->DrawVozur();

    // The L covers 3640 * 3640 - 1820 * 1820 = 9937200 mm², which rounds to 9.94 ㎡.
    EXPECT_EQ(recOf(ell).LabelText, QStringLiteral("洋室9.94㎡"));
    EXPECT_EQ(recOf(six).LabelText,
              QStringLiteral("和室6帖") + QChar(1) + QStringLiteral("ＭＳ Ｐ明朝,12,False,False,False,False,0"));
    const PlanPoint c{recOf(ell).LabelPos.x + recOf(ell).Value1 / 2, recOf(ell).LabelPos.y + recOf(ell).Value2 / 2};
    EXPECT_TRUE((c.x > 0 && c.x < 3640 && c.y > 0 && c.y < 1820) || (c.x > 0 && c.x < 1820 && c.y > 0 && c.y < 3640))
        << c.x << "," << c.y;
    bool text = false;
    for (int x = recOf(ell).LabelPos.x; x < recOf(ell).LabelPos.x + recOf(ell).Value1 && !text; x += 20)
        text = darkestNear(x, c.y, 2) < 100;
    EXPECT_TRUE(text);
    // Six mats laid from the 2730 mm side at the top.
    EXPECT_LT(darkestNear(4910, 300), 100);
    EXPECT_LT(darkestNear(6300, 910), 100);
    EXPECT_LT(darkestNear(4300, 1820), 100);
    EXPECT_LT(darkestNear(5820, 2400), 100);
    EXPECT_LT(darkestNear(6300, 2730), 100);
    EXPECT_GT(darkestNear(4455, 455), 150);
    EXPECT_GT(darkestNear(6300, 3185), 150);
    // No joints in the L.
    EXPECT_GT(darkestNear(910, 910), 150);
}

} // namespace
