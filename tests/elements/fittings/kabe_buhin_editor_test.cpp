// The outer-wall parts editor opened from the plan window and driven with
// the mouse and keys on an exterior model made by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include "plan/model/model_stamps.h"
#include "app/app_globals.h"
#include "app/vozur_form.h"
#include "views/frm_kabe_buhin.h"
#include "elements/fittings/sumbnail_control.h"
#include "model3d/store/td_module.h"
#include "plan/draw/plan_draw.h"
#include "plan/geometry/plan_geometry.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/kind_records.h"
#include "plan/model/object_store.h"
#include "platform/draw/picturebox.h"
#include "platform/io/user_data.h"
#include "platform/sys/uihooks.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/vb/numeric.h"
#include "support/control_input.h"
#include "support/user_input.h"
#include "support/menu_input.h"

namespace {

using namespace KabeBuhinRec;

class KabeBuhinEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        const QString lib = data.filePath(QStringLiteral("外構部品/外壁部品"));
        QDir().mkpath(lib);
        const QDir src(QStringLiteral(VOZUR_SOURCE_DIR "/data/外構部品/外壁部品"));
        for (const QString& f : src.entryList(QDir::Files))
            QFile::copy(src.filePath(f), lib + QLatin1Char('/') + f);
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), data.filePath(QStringLiteral("Heimen.ini")));
        savedData = gDataFolder;
        gDataFolder = data.path();
        FileIOModule::InitDrawingData();
        gKabeAtu = {120, 60};
        gViewScaleX = gViewScaleY = 27.0;
        ui = std::make_shared<platform::RecordingUiHandler>();
        scoped = std::make_unique<platform::ScopedUiHandler>(ui);
        // A room for the plan pane's scale and a free wall along its top edge.
        addNode(1, ObjKind::Room, {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}});
        wall = addNode(7, ObjKind::Kabe, {{0, 0}, {6000, 0}});
        // The exterior model: the wall's face 120 mm off the wall line, a face
        // 121 mm off it, and a face whose corners are the places the test
        // drops parts and handles on (points snap to them). Each ring runs so
        // that its normal points away from the wall (0, 0, -1).
        TDModule::InitModel();
        gFaceMarks.redim(0);
        gFaceMarks[0] = FaceMarkRec{.inUse = -1, .owner = wall, .markType = 1};
        addFace({{0, 0}, {0, 3000}, {6000, 3000}, {6000, 0}}, -120);
        addFace({{4000, 1000}, {4000, 2000}, {5000, 2000}, {5000, 1000}}, -121);
        addFace({{3000, 1000}, {1900, 900}, {2400, 800}, {2100, 1150}}, -120);
    }
    void TearDown() override
    {
        frmKabeBuhin::popupHook = nullptr;
        frmKabeBuhin::unload();
        VozurForm::unload();
        QCoreApplication::processEvents();
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        gTDFaceCount = 0;
        gDataFolder = savedData;
        scoped.reset();
    }

    int16_t addNode(int16_t list, std::vector<PlanPoint> pts, int16_t kind = 0)
    {
        return addNode(list, kind, pts);
    }
    int16_t addNode(int16_t list, int16_t kind, std::vector<PlanPoint> pts)
    {
        const int16_t n = CommonETCModule::AddDrawLink(list);
        DrawNode& d = gDrawNode[n];
        d.Kind = kind;
        d.Points.redim(int32_t(pts.size()) - 1);
        for (std::size_t i = 0; i < pts.size(); ++i)
            d.Points[int32_t(i)] = pts[i];
        d.PointCount = int16_t(pts.size());
        if (kind == ObjKind::Room)
            d.RecIndex = FileIOModule::AllocRoomRec(n);
        else if (kind == ObjKind::Kabe)
            d.RecIndex = FileIOModule::AllocKabeRec();
        return n;
    }
    // A quadrilateral face of the model in the plane y, its corners as
    // (x, height), added as the builders add faces; it carries mark 0.
    void addFace(std::vector<PlanPoint> xh, int32_t y)
    {
        vb::Array<TDVertex> points(int32_t(xh.size()) - 1);
        for (std::size_t i = 0; i < xh.size(); ++i)
            points[int32_t(i)] = TDVertex{xh[i].x, xh[i].y, y};
        const int32_t f = TDModule::AddQuadFace(points, 0, 1, 2, 3, 0, 0);
        gTDFace[f].Mark = 0;
    }

    static QPoint toPixel(platform::PictureBox* p, double x, double y)
    {
        return QPoint(int(std::lround((x - p->ScaleLeft()) * p->width() / p->ScaleWidth())),
                      int(std::lround((y - p->ScaleTop()) * p->height() / p->ScaleHeight())));
    }
    // The pointer moved over a pane by position through the window, as the
    // window system sends it (with the buttons still held after a press).
    static void hover(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ASSERT_EQ(userinput::move(w, pos, mods).toStdString(), "");
    }
    void elevationClick(double u, double v, Qt::MouseButton b = Qt::LeftButton)
    {
        const QPoint p = toPixel(ed->picRitumen, u, v);
        hover(ed->picRitumen, p);
        ASSERT_EQ(userinput::click(ed->picRitumen, b, {}, p).toStdString(), "");
    }
    // Presses at `from` on the elevation, moves to `to` and lets go there.
    void dragOnElevation(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        hover(ed->picRitumen, from, mods);
        ASSERT_EQ(userinput::press(ed->picRitumen, Qt::LeftButton, mods, from).toStdString(), "");
        hover(ed->picRitumen, to, mods);
        ASSERT_EQ(userinput::release(ed->picRitumen, Qt::LeftButton, mods, to).toStdString(), "");
    }
    // Presses at a handle's centre and lets go at centre + (du, dv).
    void dragMark(int16_t mark, double du, double dv, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        int16_t index = -1;
        for (int16_t i = 1; i < ed->MarkCount(); ++i)
            if (ed->MarkTag(i).endsWith(QStringLiteral("@%1").arg(mark)))
                index = i;
        ASSERT_GE(index, 1);
        const platform::OverlayLabel& l = ed->picRitumen->Label(QStringLiteral("lblMark"), index);
        // The drop point is the anchor plus the pointer's offset in the mark.
        // The press goes on the mark away from the drop pixel: a pointer that
        // has not left its pixel sends no move.
        const double ax = l.Left, ay = l.Top;
        const QPoint to = toPixel(ed->picRitumen, ax + du, ay + dv);
        QPoint press;
        for (double f : {0.5, 0.25, 0.75}) {
            press = toPixel(ed->picRitumen, ax + l.Width * f, ay + l.Height * f);
            if (press != to)
                break;
        }
        ASSERT_NE(press, to);
        dragOnElevation(press, to, mods);
    }
    void clickTool(const QString& key)
    {
        QWidget* w = ed->Toolbar1->Buttons(key).widget();
        ASSERT_NE(w, nullptr);
        ASSERT_USER_CLICK(w);
    }
    void typeSize(int box, const QString& text)
    {
        QLineEdit* e = ed->Text1[box]->lineEdit();
        ASSERT_USER_CLICK(e);
        ASSERT_EQ(userinput::selectText(e).toStdString(), "");
        QTest::keyClicks(e, text);
        ASSERT_EQ(userinput::keyTo(e, Qt::Key_Return).toStdString(), "");
    }
    bool pixelNear(const QImage& img, QPoint p, QRgb colour)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (img.rect().contains(p + QPoint(dx, dy)) && (img.pixel(p + QPoint(dx, dy)) & 0xFFFFFF) == (colour & 0xFFFFFF))
                    return true;
        return false;
    }
    void open()
    {
        VozurForm& plan = VozurForm::instance();
        plan.SetupMainMenus();
        plan.show();
        // The faces were added by hand: the model is current, nothing is rebuilt.
        PrinterModule::CheckModelChanged(0);
        QCoreApplication::processEvents();
        // 入力 > 外壁部品 on the plan window's menu bar.
        ASSERT_EQ(userinput::chooseMenuItem(&plan, plan.mnu(QStringLiteral("mnuInputKabeBuhin")).action()), QString());
        QCoreApplication::processEvents();
        ed = frmKabeBuhin::existing();
        ASSERT_NE(ed, nullptr);
        // The editor opens maximized; the offscreen screen is 800x800, so the
        // test gives the window the size of a small screen instead, as a user
        // restoring and sizing it would.
        ed->showNormal();
        ed->resize(1000, 700);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ed->windowHandle()->geometry().size() == QSize(1000, 700); }, 2000));
        QCoreApplication::processEvents();
        ed->RefitHeimen();
    }
    void chooseWall()
    {
        const QPoint p = toPixel(ed->picHeimen, 3000, -500);
        hover(ed->picHeimen, p);
        ASSERT_EQ(userinput::click(ed->picHeimen, Qt::LeftButton, {}, p).toStdString(), "");
    }

    QTemporaryDir data;
    QString savedData;
    std::shared_ptr<platform::RecordingUiHandler> ui;
    std::unique_ptr<platform::ScopedUiHandler> scoped;
    int16_t wall = -1;
    frmKabeBuhin* ed = nullptr;
};

TEST_F(KabeBuhinEditor, OpensFromThePlanWindowWithGuidanceAndReturnsToIt)
{
    open();
    VozurForm& plan = VozurForm::instance();
    EXPECT_TRUE(ed->isVisible());
    EXPECT_FALSE(plan.isVisible());
    EXPECT_EQ(ed->StatusBar1->Panels(2).Text(), QStringLiteral("編集したい壁面を平面図上で選択して下さい。"));
    EXPECT_EQ(ed->mBuhinLibCount, 3);
    EXPECT_EQ(ed->mBuhinLib[1].FileName, QStringLiteral("外構部品\\外壁部品\\外灯.tdd"));
    // Put mode needs a wall first.
    clickTool(QStringLiteral("kPut"));
    EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("平面図から編集したい壁を選択して下さい。")});
    EXPECT_EQ(ed->mInputMode, 0);
    EXPECT_EQ(ed->mPendingKey, QStringLiteral("kPut"));
    clickTool(QStringLiteral("kReturn"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(plan.isVisible());
    EXPECT_EQ(frmKabeBuhin::existing(), nullptr);
}

TEST_F(KabeBuhinEditor, HoverMarksTheOuterSideAndTheFacadeDrawsOwnPlaneBlackOthersGrey)
{
    open();
    const QPoint inside = toPixel(ed->picHeimen, 3000, 500);
    hover(ed->picHeimen, inside);
    // A free wall (no perimeter) offers its other face from the other side.
    ASSERT_TRUE(ed->mLineShapeVisible);
    EXPECT_EQ(ed->mHoverKabeA, (PlanPoint{6000, 0}));
    EXPECT_EQ(ed->mHoverKabeB, (PlanPoint{0, 0}));
    // 3000 mm past the wall's end, on the pane (3500 mm off its side is above the pane).
    const QPoint far = toPixel(ed->picHeimen, 9000, -500);
    hover(ed->picHeimen, far);
    EXPECT_FALSE(ed->mLineShapeVisible);   // beyond 90 pixels of the plan scale
    const QPoint outside = toPixel(ed->picHeimen, 3000, -500);
    hover(ed->picHeimen, outside);
    ASSERT_TRUE(ed->mLineShapeVisible);
    EXPECT_EQ(ed->mHoverKabeA, (PlanPoint{0, 0}));
    EXPECT_EQ(ed->mHoverKabeB, (PlanPoint{6000, 0}));
    const platform::OverlayLine& l = ed->picHeimen->OverlayLineItem(QStringLiteral("LineShape"), 0);
    EXPECT_DOUBLE_EQ(l.Y1, -60);
    EXPECT_DOUBLE_EQ(l.X2, 6000);
    ASSERT_EQ(userinput::click(ed->picHeimen, Qt::LeftButton, {}, outside).toStdString(), "");
    ASSERT_TRUE(ed->mKabeChosen);
    EXPECT_DOUBLE_EQ(ed->mKabeDir[0], 1.0);
    ASSERT_EQ(ed->mRitumenLineCount, 3);
    EXPECT_EQ(ed->mRitumenLines[0].Kind, 0);   // 120 mm off: the wall's own plane
    EXPECT_EQ(ed->mRitumenLines[1].Kind, 1);   // 121 mm off
    const QImage img = ed->picRitumen->Image();
    // Top edge of the wall face (black) and of the face 121 mm off (grey).
    EXPECT_TRUE(pixelNear(img, toPixel(ed->picRitumen, -3000, -3000), 0x000000));
    EXPECT_TRUE(pixelNear(img, toPixel(ed->picRitumen, -4500, -2000), qRgb(160, 160, 160)));
    EXPECT_FALSE(pixelNear(img, toPixel(ed->picRitumen, -4500, -2000), 0x000000));
}

// An upper storey of two buildings, the left one round a courtyard: the
// pointer offers the outer walls of each building and the courtyard's walls
// facing into the courtyard.
TEST_F(KabeBuhinEditor, EveryBuildingAndCourtyardOfTheStoreyOffersItsOuterWalls)
{
    for (const auto& r : {std::vector<PlanPoint>{{0, 0}, {3000, 0}, {3000, 1000}, {0, 1000}},
                          std::vector<PlanPoint>{{0, 2000}, {3000, 2000}, {3000, 3000}, {0, 3000}},
                          std::vector<PlanPoint>{{0, 1000}, {1000, 1000}, {1000, 2000}, {0, 2000}},
                          std::vector<PlanPoint>{{2000, 1000}, {3000, 1000}, {3000, 2000}, {2000, 2000}},
                          std::vector<PlanPoint>{{4000, 0}, {6000, 0}, {6000, 3000}, {4000, 3000}}})
        addNode(2, ObjKind::Room, r);
    open();
    ASSERT_USER_CLICK(ed->Toolbar1->Buttons(QStringLiteral("k2F")).widget());
    ASSERT_EQ(ed->mKai, 2);
    struct Case {
        const char* what;
        PlanPoint at;
        PlanPoint a, b;
    } cases[] = {
        {"the right building's far side", {6500, 1500}, {6000, 0}, {6000, 3000}},
        {"the right building's side facing the left one", {3700, 1500}, {4000, 3000}, {4000, 0}},
        {"the left building's outer side", {-500, 1500}, {0, 3000}, {0, 0}},
        {"a courtyard wall from the courtyard", {1500, 1300}, {2000, 1000}, {1000, 1000}},
        // Behind the courtyard's near wall: that wall faces away, the far one
        // faces the pointer across the courtyard.
        {"the courtyard from the room behind it", {1500, 700}, {1000, 2000}, {2000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hover(ed->picHeimen, toPixel(ed->picHeimen, c.at.x, c.at.y));
        ASSERT_TRUE(ed->mLineShapeVisible);
        EXPECT_EQ(ed->mHoverKabeA, c.a);
        EXPECT_EQ(ed->mHoverKabeB, c.b);
    }
}

// The faces come from the model store as the builders leave them; back in
// the plan window a new drawing empties the model and sets up the material
// categories again.
TEST_F(KabeBuhinEditor, TheElevationReadsTheModelStoreAndANewDrawingEmptiesIt)
{
    open();
    chooseWall();
    ASSERT_TRUE(ed->mKabeChosen);
    ASSERT_EQ(ed->mRitumenLineCount, 3);
    for (int16_t i = 0; i < 3; ++i)
        EXPECT_EQ(ed->mRitumenLines[i].Face, 4 + i);
    EXPECT_EQ(ed->mRitumenLines[1].Kind, 1);
    // The wall face from (0, 0) to (6000, 3000), seen from outside.
    const RitumenLine& l = ed->mRitumenLines[0];
    ASSERT_EQ(l.Count, 4);
    EXPECT_EQ(l.Pts[0], (PlanPoint{0, 0}));
    EXPECT_EQ(l.Pts[2], (PlanPoint{-6000, -3000}));
    EXPECT_EQ(l.Pts[4], l.Pts[0]);

    clickTool(QStringLiteral("kReturn"));
    QCoreApplication::processEvents();
    VozurForm& plan = VozurForm::instance();
    ASSERT_TRUE(plan.isVisible());
    int16_t kind = 1, slot = 30;
    TDModule::RegisterMaterialCategory(QStringLiteral("ケーシング"), kind, slot);
    ASSERT_EQ(gMaterialCategoryCount, 31);
    ui->pushMsgBoxAnswer(vb::vbNo);   // the plan was changed: do not save it
    plan.mnu(QStringLiteral("mnuNewFile")).trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->msgBoxPrompts().value(0), QStringLiteral("現在の図面を保存しますか"));
    EXPECT_EQ(gTDFaceCount, 0);
    EXPECT_EQ(gMaterialCategoryCount, 30);
    EXPECT_EQ(gMaterialCategory[29], QStringLiteral("建具ガラス"));
    EXPECT_EQ(Drawlinks[7].Count, 0);
}

// The shipped parts come without thumbnails: they are made in the user's copy
// of the library, the installed one stays as shipped, and every part is listed.
TEST_F(KabeBuhinEditor, TheInstalledLibraryStaysAsShippedAndItsPartsAreListed)
{
    const QDir lib(data.filePath(QStringLiteral("外構部品/外壁部品")));
    const QStringList shipped = lib.entryList(QDir::Files | QDir::Hidden);
    ASSERT_TRUE(lib.entryList({QStringLiteral("*.qsp")}, QDir::Files).isEmpty());
    open();
    EXPECT_EQ(lib.entryList(QDir::Files | QDir::Hidden), shipped);
    ASSERT_NE(ed->mSumbnail, nullptr);
    QStringList listed;
    for (int i = 0; i < ed->mSumbnail->ListCount(); ++i)
        listed << ed->mSumbnail->List(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("化粧帯.qsp"), QStringLiteral("外灯.qsp"),
                                   QStringLiteral("換気フード.qsp")}));
    EXPECT_TRUE(QFileInfo(platform::userDataFolderPath() + QStringLiteral("/外構部品/外壁部品/外灯.qsp")).isFile());
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
}

TEST_F(KabeBuhinEditor, PutSizeResizeMoveAndDeleteAPartOnTheFacade)
{
    open();
    clickTool(QStringLiteral("kPut"));   // refused: pending until a wall is chosen
    chooseWall();
    ASSERT_TRUE(ed->mKabeChosen);
    EXPECT_EQ(ed->mInputMode, 1);
    // The second thumbnail (外灯, no depth offset).
    SumbnailControl* s = ed->mSumbnail;
    ASSERT_NE(s, nullptr);
    const int cw = s->cellWidth(), ch = s->cellHeight(), cols = std::max<int>(1, s->columns());
    ASSERT_EQ(userinput::click(s->Picture1, Qt::LeftButton, {}, QPoint((1 % cols) * cw + cw / 2, (1 / cols) * ch + ch / 2))
                  .toStdString(),
              "");
    ASSERT_EQ(s->ListIndex(), 1);
    EXPECT_EQ(ed->mCurBuhin.PartName, QStringLiteral("外構部品\\外壁部品\\外灯.tdd"));
    EXPECT_EQ(ed->Text1[0]->Text(), QStringLiteral("300"));
    // Put it on the corner at u = -3000, 1000 mm up.
    elevationClick(-3005, -995);
    const int16_t n = Drawlinks[11].First;
    ASSERT_GE(n, 0);
    const DrawNode& d = gDrawNode[n];
    EXPECT_EQ(d.Kind, ObjKind::Buhin);
    EXPECT_EQ(d.Code, 1);
    ASSERT_EQ(d.PointCount, 2);
    EXPECT_EQ(d.Points[0], (PlanPoint{3000, -60}));
    EXPECT_EQ(d.Points[1], (PlanPoint{2000, -60}));
    BuhinRec& r = gBuhinRec[d.RecIndex];
    EXPECT_EQ(r.Owner, n);
    EXPECT_EQ(r.PartName, QStringLiteral("外構部品\\外壁部品\\外灯.tdd"));
    EXPECT_EQ(RecWidth(r), 300);
    EXPECT_EQ(RecHeight(r), 200);
    EXPECT_EQ(RecDepth(r), 150);
    EXPECT_EQ(MountHeight(r), 1000);
    EXPECT_EQ(MaxX(r), 300);
    EXPECT_EQ(r.SheetPart, -1);
    ASSERT_EQ(ed->mKabeBuhinCount, 1);
    EXPECT_TRUE(ed->mPartsChanged);

    // Select it and type 1000 x 500.
    clickTool(QStringLiteral("kSelect"));
    elevationClick(-2850, -1100);
    ASSERT_EQ(ed->mSelCount, 1);
    EXPECT_EQ(ed->Text1[3]->Text(), QStringLiteral("0"));
    typeSize(0, QStringLiteral("1000"));
    typeSize(1, QStringLiteral("500"));
    EXPECT_EQ(RecWidth(r), 1000);
    EXPECT_EQ(RecHeight(r), 500);
    EXPECT_EQ(ed->mKabeBuhin[0].C[2], (PlanPoint{-2000, -1000}));

    // Shift on the bottom-right handle by (100, 100): in proportion, 1200 x 600.
    dragMark(4, 100, 100, Qt::ShiftModifier);
    EXPECT_EQ(RecWidth(r), 1200);
    EXPECT_EQ(RecHeight(r), 600);
    EXPECT_EQ(MountHeight(r), 900);
    // The bottom edge down by 100: taller by 100, mounted 100 lower.
    dragMark(5, 0, 100);
    EXPECT_EQ(RecHeight(r), 700);
    EXPECT_EQ(MountHeight(r), 800);
    EXPECT_EQ(RecWidth(r), 1200);

    // Move by (300, 0): the grab point is the centre (-2400, -1150).
    const PlanPoint before0 = d.Points[0], before1 = d.Points[1];
    const QPoint grab = toPixel(ed->picRitumen, -2400, -1150);
    dragOnElevation(grab, toPixel(ed->picRitumen, -2100, -1150));
    EXPECT_EQ(d.Points[0], (PlanPoint{before0.x - 300, before0.y}));
    EXPECT_EQ(d.Points[1], (PlanPoint{before1.x - 300, before1.y}));
    EXPECT_EQ(MountHeight(r), 800);

    // Arrow keys move by the step box (50 mm).
    EXPECT_EQ(ed->txtSpan->Text(), QStringLiteral("50"));
    // The clicks on the elevation gave it the focus.
    EXPECT_USER_KEY_TO(ed->picRitumen, Qt::Key_Right);
    EXPECT_EQ(d.Points[0].x, before0.x - 350);
    EXPECT_USER_KEY_TO(ed->picRitumen, Qt::Key_Up);
    EXPECT_EQ(MountHeight(r), 850);

    // The pop-up delete removes the selected part.
    ASSERT_EQ(ed->mSelCount, 1);
    frmKabeBuhin::popupHook = [](QMenu& m) {
        for (QAction* a : m.actions())
            if (a->text() == QStringLiteral("削除(&D)") && a->isEnabled())
                a->trigger();
    };
    elevationClick(0, 500, Qt::RightButton);
    EXPECT_EQ(ed->mKabeBuhinCount, 0);
    EXPECT_EQ(Drawlinks[11].Count, 0);
    EXPECT_FALSE(ed->Text1[0]->isEnabled());

    clickTool(QStringLiteral("kReturn"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(VozurForm::instance().isVisible());
}

TEST_F(KabeBuhinEditor, APartWithDepthOffsetStandsItsDepthNearerTheWall)
{
    open();
    chooseWall();
    clickTool(QStringLiteral("kPut"));
    ASSERT_EQ(ed->mInputMode, 1);
    ASSERT_EQ(userinput::click(ed->mSumbnail->Picture1, Qt::LeftButton, {},
                               QPoint(ed->mSumbnail->cellWidth() / 2, ed->mSumbnail->cellHeight() / 2))
                  .toStdString(),
              "");
    ASSERT_EQ(ed->mSumbnail->ListIndex(), 0);   // 化粧帯: dOffset, depth 150
    elevationClick(-3005, -995);
    const int16_t n = Drawlinks[11].First;
    ASSERT_GE(n, 0);
    // s = -150 + 0 (wall line) + 60 (half wall) + 0 (depth start).
    EXPECT_EQ(gDrawNode[n].Points[0], (PlanPoint{3000, 90}));
    clickTool(QStringLiteral("kSelect"));
    elevationClick(-2850, -1100);
    ASSERT_EQ(ed->mSelCount, 1);
    EXPECT_EQ(ed->Text1[3]->Text(), QStringLiteral("-150"));
    // Out of range sizes beep and change nothing.
    typeSize(0, QStringLiteral("0"));
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::Beep), 1);
    EXPECT_EQ(RecWidth(gBuhinRec[gDrawNode[n].RecIndex]), 300);
}

TEST_F(KabeBuhinEditor, ARubberBandSelectsOnlyPartsWhollyInsideIt)
{
    open();
    chooseWall();
    clickTool(QStringLiteral("kPut"));
    elevationClick(-3005, -995);
    ASSERT_EQ(ed->mKabeBuhinCount, 1);
    clickTool(QStringLiteral("kSelect"));
    // A band over the left two corners only (the part is 300 x 200).
    elevationClick(-3100, -1300);
    elevationClick(-2800, -900);
    EXPECT_EQ(ed->mSelCount, 0);
    EXPECT_FALSE(ed->mKabeBuhin[0].Selected);
    // Right to left over the whole box.
    elevationClick(-2500, -900);
    elevationClick(-3100, -1300);
    EXPECT_EQ(ed->mSelCount, 1);
    EXPECT_TRUE(ed->mKabeBuhin[0].Selected);
    EXPECT_TRUE(ed->Text1[0]->isEnabled());
}

TEST_F(KabeBuhinEditor, ZoomStopsAtItsLevelsAndStoreySwitchEmptiesTheElevation)
{
    open();
    chooseWall();
    const float fit = ed->mRitumenFitScale[0];
    for (int i = 0; i < 9; ++i)
        clickTool(QStringLiteral("kZoomUp"));
    EXPECT_EQ(ed->mZoomLevel, 8);
    EXPECT_FLOAT_EQ(ed->mRitumenScale[0], fit * std::pow(0.8f, 8));
    clickTool(QStringLiteral("kZoomFit"));
    EXPECT_EQ(ed->mZoomLevel, 0);
    EXPECT_EQ(ed->HScroll1->Min(), -20);
    for (int i = 0; i < 4; ++i)
        clickTool(QStringLiteral("kZoomDown"));
    EXPECT_EQ(ed->mZoomLevel, -3);
    clickTool(QStringLiteral("k2F"));
    EXPECT_EQ(ed->mKai, 2);
    EXPECT_FALSE(ed->mKabeChosen);
    EXPECT_EQ(ed->mRitumenLineCount, 0);
    EXPECT_EQ(ed->mInputMode, 0);
}

// The face tests on a storey with a perimeter.
TEST_F(KabeBuhinEditor, FaceTestsTakeOutsideWallsAndFittingsOnTheWallsSide)
{
    frmKabeBuhin f;
    addNode(7, ObjKind::Gaisyu, {{0, 0}, {6000, 0}, {6000, 4000}, {0, 4000}});
    const int16_t inner = addNode(7, ObjKind::Kabe, {{1000, 2000}, {2000, 2000}});
    const int16_t fit = addNode(4, ObjKind::Tategu, {{2000, 0}, {3000, 0}});
    gFaceMarks.redim(2);
    const int16_t outer = addNode(7, ObjKind::Kabe, {{0, -2000}, {6000, -2000}});
    gFaceMarks[0] = FaceMarkRec{.inUse = -1, .owner = outer, .markType = 6};
    gFaceMarks[1] = FaceMarkRec{.inUse = -1, .owner = inner, .markType = 6};
    gFaceMarks[2] = FaceMarkRec{.inUse = -1, .owner = fit, .markType = 20};
    for (int i = 0; i < 3; ++i)
        gTDFace[4 + i].Mark = i;
    EXPECT_NE(f.IsKabeFaceOutside(4), 0);
    EXPECT_EQ(f.IsKabeFaceOutside(5), 0);   // inside the perimeter
    f.mKabeDir[0] = 1;
    f.mKabeDir[1] = 0;
    EXPECT_NE(f.IsTateguOnKabe(6), 0);
    int16_t r = 0;
    f.IsTateguFaceOnKabe(6, r);
    EXPECT_NE(r, 0);
    gDrawNode[fit].Kind |= KindFlag::Selected;
    f.IsTateguFaceOnKabe(6, r);
    EXPECT_EQ(r, 0);   // a fitting selected in the plan
    gDrawNode[fit].Kind = ObjKind::Tategu;
    f.mKabeDir[0] = -1;   // the opposite way along the same edge
    EXPECT_EQ(f.IsTateguOnKabe(6), 0);
}

TEST_F(KabeBuhinEditor, DraggingTheTopLeftHandlePastTheOppositeCornerStopsAtTenMillimetres)
{
    open();
    chooseWall();
    clickTool(QStringLiteral("kPut"));
    elevationClick(-3005, -995);
    ASSERT_EQ(ed->mKabeBuhinCount, 1);
    clickTool(QStringLiteral("kSelect"));
    elevationClick(-2850, -1100);
    ASSERT_EQ(ed->mSelCount, 1);
    typeSize(0, QStringLiteral("1000"));
    typeSize(1, QStringLiteral("500"));
    dragMark(0, 2000, 2000);
    BuhinRec& r = gBuhinRec[gDrawNode[ed->mKabeBuhin[0].Node].RecIndex];
    EXPECT_EQ(RecWidth(r), 10);
    EXPECT_EQ(RecHeight(r), 10);
    EXPECT_EQ(MountHeight(r), 1000);   // the bottom stays
    // The left edge moved by 990: both plan points follow against the wall's direction.
    EXPECT_EQ(gDrawNode[ed->mKabeBuhin[0].Node].Points[0].x, 3000 - 990);
    EXPECT_EQ(ed->mKabeBuhin[0].C[3], (PlanPoint{-2010, -1000}));
}

// The elevation drawn in one go must give the pixels of drawing every edge
// with Line, grey faces first and the wall's own plane over them in black:
// slanted, tiny and zero-length edges, triangles and faces half off the pane.
TEST_F(KabeBuhinEditor, TheFacadeDrawsTheSamePixelsAsLineByLine)
{
    frmKabeBuhin f;
    f.resize(900, 600);
    f.show();
    QCoreApplication::processEvents();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> pos(-9000, 1000), size(-1500, 1500), tiny(0, 2);
    const int32_t n = 600;
    f.mRitumenLines.redim(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        RitumenLine& l = f.mRitumenLines[i];
        l.Kind = int16_t(i % 3);
        l.Count = int16_t(3 + i % 2);
        l.Pts.redim(l.Count);
        const PlanPoint o{pos(rng), pos(rng) / 2};
        for (int16_t k = 0; k < l.Count; ++k)
            l.Pts[k] = i % 5 == 0 ? PlanPoint{o.x + tiny(rng), o.y + tiny(rng)} : PlanPoint{o.x + size(rng), o.y + size(rng)};
        if (i % 7 == 0)
            l.Pts[1] = l.Pts[0];   // a zero-length edge
        if (i % 5 == 2) {
            // Long edges near the diagonal that cross the pane's border.
            const int32_t len = 3000 + 40 * (i % 97);
            const int32_t d = tiny(rng) * 15 - 15;
            l.Pts[1] = PlanPoint{o.x + len, o.y - len - d};
            l.Pts[2] = PlanPoint{o.x - len + d, o.y + len};
        }
        l.Pts[l.Count] = l.Pts[0];
    }
    f.mRitumenLineCount = n;
    f.mRitumenMin = PlanPoint{-7000, -4000};
    f.mRitumenMax = PlanPoint{0, 0};   // part of the faces lie off the pane
    f.FitRitumen();
    f.DrawRitumen();

    platform::PictureBox ref;
    ref.resize(f.picRitumen->size());
    ref.setAutoRedraw(true);
    ref.setScaleWidth(f.picRitumen->ScaleWidth());
    ref.setScaleHeight(f.picRitumen->ScaleHeight());
    ref.setScaleLeft(f.picRitumen->ScaleLeft());
    ref.setScaleTop(f.picRitumen->ScaleTop());
    ref.setBackColor(f.picRitumen->BackColor());
    ref.Cls();
    ref.setDrawMode(13);
    ref.setDrawStyle(f.picRitumen->DrawStyle());
    ref.setDrawWidth(f.picRitumen->DrawWidth());
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < n; ++i) {
            const RitumenLine& l = f.mRitumenLines[i];
            if ((pass == 0) == (l.Kind == 0))
                continue;
            for (int16_t a = 0; a < l.Count; ++a)
                ref.Line(l.Pts[a].x, l.Pts[a].y, l.Pts[a + 1].x, l.Pts[a + 1].y, pass == 0 ? vb::RGB(160, 160, 160) : 0);
        }
    const QImage got = f.picRitumen->Image().convertToFormat(QImage::Format_RGB32);
    const QImage want = ref.Image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(got.size(), want.size());
    int differ = 0;
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            differ += got.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(differ, 0);
    EXPECT_GT(want.size().width(), 0);
    const RitumenLine& lastBlack = f.mRitumenLines[n - 3];   // the last kind-0 face
    ASSERT_EQ(lastBlack.Kind, 0);
    EXPECT_DOUBLE_EQ(f.picRitumen->CurrentX(), lastBlack.Pts[0].x);
    EXPECT_DOUBLE_EQ(f.picRitumen->CurrentY(), lastBlack.Pts[0].y);
}

// Snapping: the nearest corner within 200 mm, else the nearest foot of a
// perpendicular on an edge's line within 200 mm, else the cursor itself, on
// many faces where most edges are far from the cursor.
TEST_F(KabeBuhinEditor, SnappingTakesTheNearestCornerElseTheNearestFootElseTheCursor)
{
    frmKabeBuhin f;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int32_t> pos(-20000, 0), size(-800, 800);
    const int32_t n = 400;
    f.mRitumenLines.redim(n - 1);
    for (int32_t i = 0; i < n; ++i) {
        RitumenLine& l = f.mRitumenLines[i];
        l.Count = 3;
        l.Pts.redim(3);
        const PlanPoint o{pos(rng), pos(rng)};
        for (int16_t k = 0; k < 3; ++k)
            l.Pts[k] = PlanPoint{o.x + size(rng), o.y + size(rng)};
        l.Pts[3] = l.Pts[0];
    }
    f.mRitumenLineCount = n;
    // The nearest candidate by the rule, measured plainly.
    auto expected = [&](float x, float y) {
        auto d = [&](PlanPoint p) { return std::hypot(double(p.x) - x, double(p.y) - y); };
        PlanPoint best = f.mRitumenLines[0].Pts[0];
        for (int32_t i = 0; i < n; ++i)
            for (int16_t j = 0; j < 3; ++j)
                if (d(f.mRitumenLines[i].Pts[j]) < d(best))
                    best = f.mRitumenLines[i].Pts[j];
        if (d(best) < 200)
            return best;
        const PlanPoint c{int32_t(std::nearbyint(x)), int32_t(std::nearbyint(y))};
        for (int32_t i = 0; i < n; ++i)
            for (int16_t j = 0; j < 3; ++j) {
                const PlanPoint a = f.mRitumenLines[i].Pts[j], b = f.mRitumenLines[i].Pts[j + 1];
                PlanPoint foot;
                if (a != b && CommonETCModule::IntersectLines(a, b, c, PlanPoint{c.x - (b.y - a.y), c.y + (b.x - a.x)}, foot) &&
                    d(foot) < d(best))
                    best = foot;
            }
        return d(best) < 200 ? best : c;
    };
    std::uniform_real_distribution<float> cursor(-21000, 1000);
    int feet = 0, corners = 0, cursorOnly = 0;
    for (int k = 0; k < 3000; ++k) {
        const float x = cursor(rng), y = cursor(rng);
        PlanPoint got;
        f.SnapRitumenPoint(x, y, got);
        const PlanPoint want = expected(x, y);
        ASSERT_EQ(got, want) << "cursor " << x << ", " << y;
        bool corner = false;
        for (int32_t i = 0; i < n && !corner; ++i)
            for (int16_t j = 0; j < 3; ++j)
                corner = corner || f.mRitumenLines[i].Pts[j] == got;
        const bool isCursor = got == PlanPoint{int32_t(std::nearbyint(x)), int32_t(std::nearbyint(y))};
        corners += corner;
        cursorOnly += isCursor && !corner;
        feet += !corner && !isCursor;
    }
    // Every branch is exercised.
    EXPECT_GT(corners, 10);
    EXPECT_GT(feet, 10);
    EXPECT_GT(cursorOnly, 10);
}

} // namespace
