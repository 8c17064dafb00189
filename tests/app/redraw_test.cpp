/*
 * Drives DrawVozur, the redraw of the plan window, and checks which drawing calls it makes for a
 * given storey, command and snap mode. Tests put nodes on the drawing lists, set state on the form
 * and in globals, redraw, and read the calls recorded in rec, the controls, or the canvas pixels.
 * The record grows from one redraw to the next, so it is cleared before another view is checked.
 * In a recorded call, s is the pen style (0 solid, 1 dashed, 2 dotted) and c the colour in
 * hexadecimal.
 */
#include "plan_window_fixture.h"

#include "plan/geometry/layer_codes.h"
#include "plan/model/grid_table.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/threed.h"
#include "plan/draw/plan_draw.h"

// The full sequence is compared, because order matters on a canvas: what is drawn later covers
// what came before. The fitting and the part of code 0 each appear twice, as they are drawn in two
// passes.
TEST_F(PlanWindowTest, EditingViewOrderOnTheFirstStorey)
{
    const int16_t room = add(1, ObjKind::Room);
    const int16_t stairs = add(1, ObjKind::Kaidan);
    const int16_t wall = add(7, ObjKind::Kabe);
    const int16_t fitting = add(4, ObjKind::Tategu);
    const int16_t part = add(11, ObjKind::Buhin, 0);
    form->gDispSunpouFlag = -1;
    form->DrawVozur();
    const QStringList expected = {
        QStringLiteral("underlay 1"),
        QStringLiteral("obj %1 -1 s2 c0").arg(part),  // exterior context, dotted
        QStringLiteral("obj %1 -1 s0 c0").arg(part),  // part objects of code 0
        QStringLiteral("list 1 -1 s0 c0"),
        QStringLiteral("obj %1 -1 s0 c0").arg(wall),
        QStringLiteral("outline %1 s0 c0").arg(room),
        QStringLiteral("obj %1 -1 s0 c0").arg(fitting),  // fittings backwards
        QStringLiteral("obj %1 -1 s0 c0").arg(stairs),
        QStringLiteral("fixtures 1 0 s0 c0"),
        QStringLiteral("obj %1 -1 s0 c0").arg(fitting),  // and forwards again
        QStringLiteral("columns 1 s0 c0"),
        QStringLiteral("labels 1 0 0"),
        QStringLiteral("names 4 0 0"),
        QStringLiteral("roomdims 1"),
    };
    EXPECT_EQ(rec.calls, expected);
    // A finished redraw clears the change flag; a suppressed one leaves it set.
    EXPECT_EQ(form->gDispChangeFlag, 0);
}

TEST_F(PlanWindowTest, SecondStoreyShowsTheStoreyBelowAsContext)
{
    const int16_t lowerRoom = add(1, ObjKind::Room);
    const int16_t lowerWall = add(7, ObjKind::Kabe);
    const int16_t lowerFitting = add(4, ObjKind::Tategu);
    form->curKai = 2;
    form->DrawVozur();
    // Just the first seven calls are compared, which are the ones for the storey below. In cc8c8c8
    // the first c is the prefix and c8c8c8 the light grey used for that context.
    const QStringList head = rec.calls.mid(0, 7);
    const QStringList expected = {
        QStringLiteral("underlay 2"),
        QStringLiteral("list 1 -1 s2 c0"),
        QStringLiteral("obj %1 -1 s2 c0").arg(lowerWall),
        QStringLiteral("fixtures 1 -1 s2 cc8c8c8"),
        QStringLiteral("obj %1 -1 s2 cc8c8c8").arg(lowerFitting),
        QStringLiteral("columns 1 s0 cc8c8c8"),
        QStringLiteral("labels 1 c8c8c8 -1"),
    };
    EXPECT_EQ(head, expected);
    EXPECT_TRUE(rec.calls.contains(QStringLiteral("list 2 -1 s0 cc8c8c8")));
    (void)lowerRoom;

    // Storey 1 never shows a storey below.
    rec.calls.clear();
    form->curKai = 1;
    form->DrawVozur();
    EXPECT_FALSE(rec.calls.contains(QStringLiteral("labels 1 c8c8c8 -1")));
}

TEST_F(PlanWindowTest, RoofViewOnTheSecondStorey)
{
    const int16_t lowerRoof = add(10, ObjKind::YanePlane, 1);
    // On list 10 the last argument is the storey. Seen from storey 2, the roof of code 1 is dotted
    // as context, the roof of code 2 is dashed and the eaves are solid.
    const int16_t roof = add(10, ObjKind::YanePlane, 2);
    const int16_t upperRoom = add(3, ObjKind::Room);
    const int16_t eaves = add(10, ObjKind::Noki, 2);
    form->curKai = 2;
    form->curCmd = 10;
    form->DrawVozur();
    const QStringList expected = {
        QStringLiteral("list 2 -1 s2 c0"),
        QStringLiteral("obj %1 -1 s2 c0").arg(lowerRoof),
        QStringLiteral("obj %1 -1 s1 c0").arg(roof),
        QStringLiteral("obj %1 -1 s2 c0").arg(upperRoom),
        QStringLiteral("columns 2 s0 c0"),
        QStringLiteral("obj %1 -1 s0 c0").arg(eaves),
    };
    EXPECT_EQ(rec.calls, expected);
    EXPECT_EQ(form->yaneViewFlag, -1);

    // On storey 3 the dash style stays set for the eaves.
    rec.calls.clear();
    // Moves the eaves to storey 3, as Code is the storey here, so that the same node is drawn
    // again in the new view.
    gDrawNode[eaves].Code = 3;
    form->curKai = 3;
    form->DrawVozur();
    EXPECT_EQ(rec.calls.last(), QStringLiteral("obj %1 -1 s1 c0").arg(eaves));
}

TEST_F(PlanWindowTest, FoundationWallAndNoCommandViews)
{
    const int16_t room1 = add(1, ObjKind::Room, 0x80);
    const int16_t kiso = add(14, ObjKind::Kiso);
    const int16_t wall2 = add(8, ObjKind::Kabe);
    form->curKai = 2;
    // The foundation view shows storey 1's room dotted under the foundation, even though storey 2
    // is current.
    form->curCmd = 25;
    form->DrawVozur();
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("obj %1 -1 s2 c0").arg(room1),
                                      QStringLiteral("obj %1 -1 s0 c0").arg(kiso),
                                      QStringLiteral("labels 1 7e7e7e -1")}));

    // Wall selection draws the walls solid in its first pass, others dotted.
    for (const auto& [cmd, style] : {std::pair{20, 0}, std::pair{8, 2}}) {
        rec.calls.clear();
        form->curCmd = int16_t(cmd);
        form->DrawVozur();
        // The pattern stops after the c, so any colour is accepted; only the node and its pen
        // style are tested.
        EXPECT_FALSE(rec.calls.filter(QStringLiteral("obj %1 -1 s%2 c").arg(wall2).arg(style)).isEmpty()) << cmd;
    }

    // Without a command only storey 1 is shown.
    rec.calls.clear();
    form->curCmd = -1;
    form->DrawVozur();
    // An assertion, because the next line reads the first entry.
    ASSERT_EQ(rec.calls.size(), 1);
    EXPECT_TRUE(rec.calls[0].startsWith(QStringLiteral("obj %1 -1 s0 c").arg(room1)));
}

TEST_F(PlanWindowTest, SuppressedRedrawChangesNothing)
{
    add(1, ObjKind::Room);
    form->gDrawLevel = -1;
    form->gDispChangeFlag = -1;
    form->DrawVozur();
    EXPECT_TRUE(rec.calls.isEmpty());
    // The pending change is still marked, so a later redraw that is allowed to run can pick it up.
    EXPECT_EQ(form->gDispChangeFlag, -1);
}

TEST_F(PlanWindowTest, UnderlayKeyByCommand)
{
    struct Case {
        int cmd;
        int storey;
        // Commands 0 and 27 use the current storey's underlay, 45 and 46 use storey 1's whatever
        // the storey, and 6 has none, which the null call stands for.
        const char* call;
    } cases[] = {{0, 2, "underlay 2"}, {45, 3, "underlay 1"}, {46, 2, "underlay 1"}, {6, 2, nullptr},
                 {27, 3, "underlay 3"}};
    for (const Case& c : cases) {
        rec.calls.clear();
        form->curCmd = int16_t(c.cmd);
        form->curKai = int16_t(c.storey);
        form->DrawVozur();
        const bool hasUnderlay = !rec.calls.filter(QStringLiteral("underlay")).isEmpty();
        EXPECT_EQ(hasUnderlay, c.call != nullptr) << c.cmd;
        if (c.call)
            EXPECT_EQ(rec.calls.first(), QString::fromLatin1(c.call)) << c.cmd;
    }
}

TEST_F(PlanWindowTest, StatusControlsAfterARedraw)
{
    gCurLayer = 3;
    form->curCmd = 6;   // not layer aware
    form->DrawVozur();
    // A command that does not work on layers sends the current layer back to 0 and disables its
    // button.
    EXPECT_EQ(gCurLayer, 0);
    EXPECT_FALSE(form->Command1->isEnabled());
    EXPECT_FALSE(form->button(QStringLiteral("kUndo")).Enabled());
    // The undo key follows what the drawing service reports, so the recorder's answer is switched
    // here and the next redraw must enable the key.
    rec.undo = true;
    form->curCmd = 0;
    form->DrawVozur();
    EXPECT_TRUE(form->Command1->isEnabled());
    EXPECT_TRUE(form->button(QStringLiteral("kUndo")).Enabled());
    gGridPitch = 303.33;
    form->DrawVozur();
    EXPECT_EQ(form->Label1->Caption(), QStringLiteral("303.3"));
}

TEST_F(PlanWindowTest, GridFollowsTheSnapMode)
{
    // The fine grid of 910 mm at 27 mm a pixel: grey lines on the canvas.
    auto greyPixels = [&] {
        const QImage& img = form->mainCanvas->Image();
        int n = 0;
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3) {
                const QRgb p = img.pixel(x, y);
                // Red and green must match and lie between 190 and 235, which leaves out white
                // paper and dark lines. Every third pixel each way is enough to find grid lines
                // about 34 pixels apart (910 / 27).
                if (qRed(p) == qGreen(p) && qRed(p) >= 190 && qRed(p) <= 235)
                    ++n;
            }
        return n;
    };
    form->DrawVozur();
    EXPECT_GT(greyPixels(), 20);
    for (int16_t mode : {int16_t(1), int16_t(5), int16_t(-1)}) {
        form->snapMode = mode;
        form->DrawVozur();
        EXPECT_EQ(greyPixels(), 0) << mode;
    }
    // A pitch of 0 (a damaged grid table) does not hang the redraw.
    form->snapMode = 0;
    const double pitch = gGridPitch;
    gGridPitch = 0;
    form->DrawVozur();
    // The pitch is a global, so it is put back for the tests that follow.
    gGridPitch = pitch;
}

TEST_F(PlanWindowTest, ScaleUnitsOfTheRedraw)
{
    form->mainCanvas->setGeometry(0, 0, 1004, 404);
    gViewScaleX = gViewScaleY = 27;
    form->DrawVozur();
    // The 1004 wide canvas has 1000 pixels inside its border, and 1000 x 27 = 27000. At scale -1
    // the same 1000 pixels cover 500 units, two pixels to a unit, and gDxAPI becomes 0.
    EXPECT_EQ(form->mainCanvas->ScaleWidth(), 27000);
    EXPECT_EQ(gDxAPI, 27);
    gViewScaleX = gViewScaleY = -1;
    form->DrawVozur();
    EXPECT_EQ(form->mainCanvas->ScaleWidth(), 500);
    EXPECT_EQ(gDxAPI, 0);
    gViewScaleX = gViewScaleY = 27;
}

TEST_F(PlanWindowTest, SmallDrawingRoutines)
{
    const int16_t a = add(11, ObjKind::Buhin, 1);
    const int16_t b = add(11, ObjKind::Buhin, 0);
    const int16_t c = add(11, ObjKind::Site);
    form->DrawGaikou(1, 0);
    // The part of code 1 is left out because code 0 was asked for, while the site is drawn without
    // regard to that code.
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("obj %1 -1 s0 c0").arg(c), QStringLiteral("obj %1 -1 s0 c0").arg(b)}));
    (void)a;
    rec.calls.clear();
    // Neither a list start of -1 nor a sub code that no part has (7, where the parts have 1 and 0)
    // may draw anything.
    form->DrawSameType(-1, ObjKind::Room);
    form->DrawSameTypeAndSub(Drawlinks[11].First, ObjKind::Buhin, 7);
    EXPECT_TRUE(rec.calls.isEmpty());

    form->gDispSunpouFlag = -1;
    for (const auto& [mode, call] : {std::pair{0, "roomdims 1"}, std::pair{5, "roomdims 1"},
                                     std::pair{2, "auxdims 1"}, std::pair{-1, "auxdims 1"}}) {
        rec.calls.clear();
        form->snapMode = int16_t(mode);
        form->DrawSunpouIfneed();
        form->DrawHojyoLineIfneed();
        QStringList want{QString::fromLatin1(call)};
        // Snap modes 0 and 5 show the room dimensions and no auxiliary lines; the other two modes
        // show the auxiliary dimensions and the lines after them.
        if (mode != 0 && mode != 5)
            want << QStringLiteral("aux 1");
        EXPECT_EQ(rec.calls, want) << mode;
    }
}

TEST_F(PlanWindowTest, RedrawDoesNotRunInsideItself)
{
    // A drawing service that asks for a redraw must not recurse.
    struct Reentrant : RecordingServices {
        VozurForm* f = nullptr;
        int depth = 0;
        void DrawDrawList(platform::PictureBox& c, int16_t list, int16_t layer) override
        {
            ++depth;
            // The limit ends the recursion after five levels, so if the guard in DrawVozur were
            // lost the test would fail on its count instead of overflowing the stack.
            if (depth < 5)
                f->DrawVozur();
            RecordingServices::DrawDrawList(c, list, layer);
        }
    } re;
    re.f = form;
    setPlanServices(&re);
    form->DrawVozur();
    EXPECT_EQ(re.depth, 1);
    // re is a local object, so the recorder must be installed again before it goes out of scope.
    setPlanServices(&rec);
}

TEST_F(PlanWindowTest, InputFeedback)
{
    auto& c = *form->mainCanvas;
    // Box command: the rubber band only at step 1.
    form->curCmd = 1;
    form->cmdStep = 0;
    form->DrawVozur();
    EXPECT_FALSE(c.Shape(QStringLiteral("rectShape")).Visible);
    form->cmdStep = 1;
    // The corners are given in mixed order on purpose: the rectangle must start at the smaller
    // values, -500 and 500, and its width is 1000 - (-500) + 1 = 1501.
    form->inputPt1 = {1000, 2000};
    form->inputPt2 = {-500, 500};
    form->DrawVozur();
    const platform::OverlayShape& r = c.Shape(QStringLiteral("rectShape"));
    EXPECT_TRUE(r.Visible);
    EXPECT_EQ(r.Left, -500);
    EXPECT_EQ(r.Top, 500);
    // Both corners lie on the rectangle.
    EXPECT_EQ(r.Width, 1501);
    EXPECT_EQ(r.Height, 1501);

    // Polyline: three points and three line shapes; command 38 beyond step 1 closes it.
    form->curCmd = 38;
    form->cmdStep = 2;
    // The argument is the highest index, as in Visual Basic, so this makes room for three points.
    form->polyPts.redim(2);
    form->polyPts[0] = {0, 0};
    form->polyPts[1] = {100, 0};
    form->polyPts[2] = {100, 100};
    form->polyPtCount = 3;
    form->lineShapeCount = 3;
    form->DrawVozur();
    const auto& l0 = c.OverlayLineItem(QStringLiteral("LineShape"), 0);
    const auto& l1 = c.OverlayLineItem(QStringLiteral("LineShape"), 1);
    const auto& l2 = c.OverlayLineItem(QStringLiteral("LineShape"), 2);
    EXPECT_EQ(std::tuple(l0.X1, l0.Y1, l0.X2, l0.Y2), std::tuple(0.0, 0.0, 100.0, 0.0));
    EXPECT_EQ(std::tuple(l1.X1, l1.Y1, l1.X2, l1.Y2), std::tuple(100.0, 0.0, 100.0, 100.0));
    // The third line runs from the last point back to the first, which is what closes the outline.
    EXPECT_EQ(std::tuple(l2.X1, l2.Y1, l2.X2, l2.Y2), std::tuple(100.0, 100.0, 0.0, 0.0));

    // Commands 69 and up let their operation object redraw itself.
    struct Op : OperationObject {
        int redraws = 0;
        void Redraw() override { ++redraws; }
    };
    auto op = std::make_shared<Op>();
    form->opObject = op;
    form->curCmd = 75;
    form->DrawVozur();
    EXPECT_EQ(op->redraws, 1);
    // The object is still set here, but command 0 is below 69, so the count must stay at 1.
    form->curCmd = 0;
    form->DrawVozur();
    EXPECT_EQ(op->redraws, 1);
    // Without an operation object the call is skipped.
    form->opObject.reset();
    form->curCmd = 75;
    form->DrawVozur();

    // Height marks: command 10 at step 13 prints two numbered values.
    form->curCmd = 10;
    form->cmdStep = 13;
    form->heightMarks[0] = {0, 2500, 0};
    form->heightMarks[1] = {1000, 3000, 1000};
    form->DrawVozur();
    EXPECT_EQ(c.ForeColor(), 0xFF0000u);
    form->cmdStep = 40;   // beyond the four marks: no more than four are shown
    form->DrawVozur();
}

TEST_F(PlanWindowTest, OtherCommandViews)
{
    const int16_t room = add(1, ObjKind::Room);
    const int16_t k18 = add(7, 18);
    const int16_t roofWindow = add(12, ObjKind::RoofWind, 1);
    form->curCmd = 31;
    form->DrawVozur();
    EXPECT_EQ(rec.calls, (QStringList{QStringLiteral("obj %1 -1 s2 c0").arg(room), QStringLiteral("obj %1 -1 s0 c0").arg(k18),
                                      QStringLiteral("labels 1 7e7e7e -1"), QStringLiteral("names 4 7e7e7e -1")}));
    rec.calls.clear();
    form->curCmd = 40;
    form->DrawVozur();
    EXPECT_EQ(rec.calls.filter(QStringLiteral("obj %1 -1 s2 c").arg(roofWindow)).size(), 1);
    EXPECT_EQ(rec.calls.first(), QStringLiteral("list 1 -1 s2 c0"));
    rec.calls.clear();
    form->curCmd = 41;
    form->DrawVozur();
    // The space after the number keeps node 1 from matching node 12. Command 40 draws the roof
    // window dotted and command 41 leaves it out.
    EXPECT_TRUE(rec.calls.filter(QStringLiteral("obj %1 ").arg(roofWindow)).isEmpty());
    EXPECT_TRUE(rec.calls.contains(QStringLiteral("labels 1 7e7e7e -1")));
}

TEST_F(PlanWindowTest, BulgedSideIsDrawnInExclusiveOr)
{
    form->curCmd = 53;
    form->cmdStep = 2;
    form->inputPt1 = {-3000, 0};
    form->inputPt2 = {3000, 0};
    form->arcBulge = 1500;
    form->DrawVozur();
    // Yellow in XOR mode over white paper leaves blue.
    const QImage& img = form->mainCanvas->Image();
    int blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == qRgb(0, 0, 255))
                ++blue;
    EXPECT_GT(blue, 50);
    // Mode 7 is the exclusive-or pen of Visual Basic, and the canvas is still in it after the
    // redraw.
    EXPECT_EQ(form->mainCanvas->DrawMode(), 7);
}
