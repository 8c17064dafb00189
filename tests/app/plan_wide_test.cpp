// Plan-wide operations from the Edit menu: drawing order, the exchange of two
// storeys and moving the whole drawing.
#include <algorithm>

#include <QTemporaryDir>
#include <QTimer>

#include "canvas_input_fixture.h"

#include "elements/structure/gridlines/hojyo_module.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "app/app_globals.h"
#include "app/dialogs/all_move_form.h"
#include "plan/model/drawing_reset.h"
#include "plan/editing/edit_kaiten_form.h"
#include "plan/editing/input_number_form.h"
#include "app/dialogs/kai_copy_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/menu_input.h"
#include "support/when_shown.h"
#include "support/modal_guard.h"

namespace {
// Collects the node numbers in list order, head first, so a test can compare a whole drawing order
// with one literal vector.
std::vector<int16_t> order(int16_t list)
{
    std::vector<int16_t> out;
    ForEachOnList(list, [&](int16_t n) { out.push_back(n); });
    return out;
}

// Each node's previous link names the node before it.
void expectLinksConsistent(int16_t list)
{
    // -1 is the Prev value expected at the head. After each node prev takes the number actually
    // visited, so one wrong link is reported for its own node and does not make the later ones
    // fail too.
    int16_t prev = -1;
    ForEachOnList(list, [&](int16_t n) {
        EXPECT_EQ(gDrawNode[n].Prev, prev) << "node " << n;
        prev = n;
    });
}
} // namespace

class PlanWideTest : public CanvasInputTest {
protected:
    // Chosen through the menu bar of the shown window, as the user does.
    void clickMenu(const char* name)
    {
        shown();
        EXPECT_EQ(userinput::chooseMenuItem(form, form->mnu(QString::fromLatin1(name)).action()), QString()) << name;
    }
    // Items the menus hide: their handlers.
    void runHiddenItemsHandler(const char* name)
    {
        platform::MenuItem& m = form->mnu(QString::fromLatin1(name));
        // Checked before the click: going round the menu bar is justified only while the item is
        // hidden.
        EXPECT_FALSE(m.Visible()) << name;
        m.Click();
    }
    // Items of the canvas's pop-up menu: their handlers.
    void runPopupItemsHandler(const char* name)
    {
        platform::MenuItem& m = form->mnu(QString::fromLatin1(name));
        // An empty path means that the menu bar does not lead to the item, which is why its
        // handler is run directly.
        EXPECT_TRUE(userinput::menuPath(form, m.action()).isEmpty()) << name << " is in the menu bar";
        m.Click();
    }
    // Clears first, so that n is the whole selection and the handler under test has no other
    // element to act on.
    void selectOnly(int16_t n)
    {
        form->ClearAllSelect();
        form->SetSelect(n, 0);
    }
};

TEST_F(PlanWideTest, MoveTopAndBottomHandlersReorderTheListOfTheSelectedElement)
{
    // Linked at the head: the list runs c, b, a.
    const int16_t a = add(1, ObjKind::Room), b = add(1, ObjKind::Room), c = add(1, ObjKind::Room);
    ASSERT_EQ(order(1), (std::vector<int16_t>{c, b, a}));
    selectOnly(a);
    runPopupItemsHandler("mnuMoveTop");
    EXPECT_EQ(order(1), (std::vector<int16_t>{a, c, b}));
    expectLinksConsistent(1);
    // Selects again, so this step does not depend on what the first move left selected.
    selectOnly(a);
    runPopupItemsHandler("mnuMoveBottom");
    EXPECT_EQ(order(1), (std::vector<int16_t>{c, b, a}));
    expectLinksConsistent(1);
    // Already at the wanted end: nothing changes.
    selectOnly(c);
    runPopupItemsHandler("mnuMoveTop");
    EXPECT_EQ(order(1), (std::vector<int16_t>{c, b, a}));
    // No selection: nothing happens.
    form->ClearAllSelect();
    // The order is c, b, a with c selected last. If the cleared selection still counted, c would
    // go to the tail and give b, a, c.
    runPopupItemsHandler("mnuMoveBottom");
    EXPECT_EQ(order(1), (std::vector<int16_t>{c, b, a}));

    // A two-node list: the first moved to the end leaves the other first.
    const int16_t f1 = add(11, ObjKind::Bihin), f2 = add(11, ObjKind::Bihin);
    // Called with the node itself, without a selection. The list starts as f2, f1, since each add
    // links at the head.
    form->MoveBottom(f2);
    EXPECT_EQ(order(11), (std::vector<int16_t>{f1, f2}));
    EXPECT_EQ(gDrawNode[f1].Prev, -1);
    expectLinksConsistent(11);
    // A move relinks the node within its list, so the count must stay at the two that were added.
    EXPECT_EQ(Drawlinks[11].Count, 2);
}

TEST_F(PlanWideTest, ExchangingStoreysOneAndThreeSwapsTheirListsAndRoofCodes)
{
    // Rooms, fittings and walls have one list for each storey, so the exchange is expected to swap
    // lists 1 and 3, 4 and 6, 7 and 9. Lists 10 and 12 are shared and tell the storey by Code, so
    // there 1 and 3 swap in the code. Storey 2 and the elements on lists 11 and 14 must stay as
    // they are.
    const int16_t room1 = add(1, ObjKind::Room), room2 = add(2, ObjKind::Room);
    const int16_t door1 = add(4, ObjKind::Tategu), wall3 = add(9, ObjKind::Kabe);
    const int16_t plane1 = add(10, ObjKind::YanePlane, 1), plane3 = add(10, ObjKind::YanePlane, 3);
    const int16_t plane2 = add(10, ObjKind::YanePlane, 2);
    const int16_t dormer = add(12, ObjKind::Douma, 1);
    const int16_t fixture = add(11, ObjKind::Bihin, 1), kiso = add(14, ObjKind::Kiso, 1);
    // Comes after the last add, so that the modified state checked below can come only from the
    // exchange.
    CommonModule::MarkSaved();
    // The dialog words its label from the current storey and offers the two others. Option1[1] is
    // therefore storey 3, not storey 1 or 2.
    form->curKai = 1;
    // Set up before the menu is chosen, because the dialog is answered while that choice is still
    // being handled.
    whenShown<KaiCopyForm>([](KaiCopyForm& dlg) {
        KaiCopyForm* d = &dlg;
        EXPECT_EQ(d->Label1->Caption(), QStringLiteral("1階の図面と"));
        EXPECT_EQ(d->Option1[0]->Caption(), QStringLiteral("2階"));
        EXPECT_EQ(d->Option1[1]->Caption(), QStringLiteral("3階"));
        EXPECT_USER_CLICK(d->Option1[1]);
        EXPECT_USER_CLICK(d->cmdRun);
    });
    clickMenu("mnuKaiCopy");
    EXPECT_EQ(order(3), (std::vector<int16_t>{room1}));
    EXPECT_TRUE(order(1).empty());
    EXPECT_EQ(order(2), (std::vector<int16_t>{room2}));
    EXPECT_EQ(order(6), (std::vector<int16_t>{door1}));
    EXPECT_EQ(order(7), (std::vector<int16_t>{wall3}));
    // The node's own List field must agree with the list it is now linked in, not just the list
    // heads.
    EXPECT_EQ(gDrawNode[room1].List, 3);
    EXPECT_EQ(gDrawNode[wall3].List, 7);
    EXPECT_EQ(gDrawNode[plane1].Code, 3);
    EXPECT_EQ(gDrawNode[plane3].Code, 1);
    EXPECT_EQ(gDrawNode[plane2].Code, 2);
    EXPECT_EQ(gDrawNode[dormer].Code, 3);
    EXPECT_EQ(gDrawNode[fixture].Code, 1);
    EXPECT_EQ(gDrawNode[kiso].Code, 1);
    EXPECT_EQ(KaiCopyForm::existing(), nullptr);
    // An exchange is a change the save prompt sees.
    EXPECT_TRUE(CommonModule::IsModifiedSinceSave());

    // キャンセル: nothing moves.
    whenShown<KaiCopyForm>([](KaiCopyForm& d) { EXPECT_USER_CLICK(d.cmdCancel); });
    clickMenu("mnuKaiCopy");
    EXPECT_EQ(order(3), (std::vector<int16_t>{room1}));
}

TEST_F(PlanWideTest, MoveAllToTheCentreOrTheTopLeftSnapsToTheModule)
{
    struct Case {
        bool topLeft;
        PlanPoint shift;
        const char* message;
    };
    // 910 × 33 = 30030 is 30000 on the grid.
    for (const Case c : {Case{false, {-4550, -4550}, "中心へ移動しました。"},
                         Case{true, {-910 - 30030, -1820 - 30030}, "左上へ移動しました。"}}) {
        // Each pass starts from an empty drawing, because the expected shifts are counted from the
        // original coordinates and the pass before has moved everything.
        FileIOModule::InitDrawingData();
        HojyoModule::ResetHojyoLines();
        gModule = 910;
        gGridPitch = 910;
        // The room's middle is (5000, 5000), which snaps to (4550, 4550) on the 910 grid, and its
        // corner (1000, 2000) snaps to (910, 1820). The auxiliary line begins at y 0 but does not
        // count: with it the corner would give 0 instead of 1820.
        const int16_t room = add(1, ObjKind::Room, 0, {{1000, 2000}, {9000, 2000}, {9000, 8000}, {1000, 8000}});
        const int16_t line = HojyoModule::AddHojyoLine({1000, 0}, {1000, 9000}, 1, HojyoModule::kAuxLine);
        // Drops the prompts of the pass before, as the whole prompt list is compared below and
        // must hold exactly one message.
        ui->calls.clear();
        whenShown<AllMoveForm>([c](AllMoveForm& dlg) {
            AllMoveForm* d = &dlg;
            EXPECT_USER_CLICK(c.topLeft ? d->cmdTopLeft : d->cmdCentre);
        });
        clickMenu("mnuAllMove");
        // For the top left, 1000 - 910 - 30030 gives x -29940 and 2000 - 1820 - 30030 gives y
        // -29850. Checking the opposite corner as well shows that the room moved without changing
        // size.
        EXPECT_EQ(gDrawNode[room].Points[0], (PlanPoint{1000 + c.shift.x, 2000 + c.shift.y})) << c.message;
        EXPECT_EQ(gDrawNode[room].Points[2], (PlanPoint{9000 + c.shift.x, 8000 + c.shift.y}));
        EXPECT_EQ(gHojyoLines[line].X1, 1000 + c.shift.x);
        EXPECT_EQ(gHojyoLines[line].Y2, 9000 + c.shift.y);
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QString::fromUtf8(c.message)});
        // Nothing stays selected.
        EXPECT_EQ(gSelectChain[1].Count, 0);
        EXPECT_EQ(gHojyoSelHead, -1);
        HojyoModule::DeleteHojyoLine(line);
    }
}

TEST_F(PlanWideTest, DimensionValueHandlerAsksInTheNumberDialog)
{
    const int16_t room = add(1, ObjKind::Room);
    const int16_t dim = add(1, ObjKind::Sunpou, 0, {{0, 0}, {1820, 0}, {1820, 300}});
    // The node reaches its text through RecIndex, so the record must be allocated and linked
    // before the text is set.
    gDrawNode[dim].RecIndex = SunpouModule::AllocSunpou(dim);
    gSunpouRec[gDrawNode[dim].RecIndex].Text = QStringLiteral("1820");
    struct Step {
        QString typed;
        bool ok;
        QString expected;
    };
    // The order matters: the second step types 3000 but closes the dialog, and expects the 2000
    // that the first step stored.
    for (const Step& s : {Step{QStringLiteral("2000"), true, QStringLiteral("2000")},
                          Step{QStringLiteral("3000"), false, QStringLiteral("2000")}}) {
        selectOnly(dim);
        // sawDefault starts false, so the test also fails when the dialog never opens and the
        // callback does not run.
        bool sawDefault = false, okEnabledForText = false;
        // Queued before the handler is called, because the handler returns only once the dialog is
        // closed. The timer fires in the dialog's own event loop, while the locals captured by
        // reference are still alive.
        QTimer::singleShot(0, [&] {
            modalguard::answerActiveModal([&] {
                InputNumberForm* d = InputNumberForm::existing();
                ASSERT_NE(d, nullptr);
                EXPECT_EQ(d->Caption(), QStringLiteral("寸法値変更"));
                EXPECT_EQ(d->Label1->Caption(), QStringLiteral("寸法値？"));
                sawDefault = d->Text1->Text() == gSunpouRec[gDrawNode[dim].RecIndex].Text;
                // Text that is no number must disable OK. The state is read before the real value
                // is typed, which has to enable the button again for the click.
                d->Text1->setText(QStringLiteral("abc"));
                okEnabledForText = d->cmdOK->isEnabled();
                d->Text1->setText(s.typed);
                if (s.ok) {
                    EXPECT_USER_CLICK(d->cmdOK);
                } else {
                    d->close();
                }
            }, false);
        });
        runPopupItemsHandler("mnuSunpouValue");
        EXPECT_TRUE(sawDefault);
        EXPECT_FALSE(okEnabledForText) << "OK waits for a number";
        EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, s.expected);
        EXPECT_EQ(InputNumberForm::existing(), nullptr);
    }
    // A room first on the chain is not a dimension line: no dialog.
    selectOnly(room);
    runPopupItemsHandler("mnuSunpouValue");
    EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, QStringLiteral("2000"));
}

namespace {
// Turning or mirroring may change which index a corner has. Sorting by x, then y, compares the
// corners as a set: (1820, 0), (0, 910), (0, 0) becomes (0, 0), (0, 910), (1820, 0).
std::vector<PlanPoint> sortedPoints(int16_t n)
{
    std::vector<PlanPoint> p;
    for (int i = 0; i < gDrawNode[n].PointCount; ++i)
        p.push_back(gDrawNode[n].Points[i]);
    std::sort(p.begin(), p.end(), [](PlanPoint a, PlanPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return p;
}
} // namespace

TEST_F(PlanWideTest, RotatingAllStoreysTurnsEverythingAboutTheMiddleOfTheDrawing)
{
    gModule = 910;
    gGridPitch = 910;
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}});
    const int16_t upper = add(2, ObjKind::Room, 0, {{0, 0}, {910, 0}, {910, 910}, {0, 910}});
    // Stretches the drawing to y 1820, which puts its middle at (910, 910). The rooms alone reach
    // only y 910, with their middle at y 455.
    const int16_t fixture = add(11, ObjKind::Bihin, 0, {{1820, 1820}, {1820, 1820}});
    struct Step {
        QString angle;
        bool turns;
    };
    // The tiny angle goes first because it must leave the drawing unmoved, and the quarter turn
    // then starts from the same coordinates.
    for (const Step& s : {Step{QStringLiteral("0.0005"), false}, Step{QStringLiteral("90"), true}}) {
        whenShown<KaitenSetForm>([&](KaitenSetForm& dlg) {
            KaitenSetForm* d = &dlg;
            d->Text1->setText(s.angle);
            EXPECT_USER_CLICK(d->OKButton);
            // The dialog may stay open when it does not accept the angle, and then has to be
            // cancelled for the menu command to return.
            if (d->isVisible()) {
                EXPECT_USER_CLICK(d->CancelButton);
            }
        });
        clickMenu("mnuZenKaiten");
        EXPECT_EQ(KaitenSetForm::existing(), nullptr);
        for (int16_t list = 0; list <= 14; ++list)
            EXPECT_EQ(gSelectChain[list].Count, 0) << "list " << list;
        if (!s.turns) {
            EXPECT_EQ(sortedPoints(room), (std::vector<PlanPoint>{{0, 0}, {0, 910}, {1820, 0}, {1820, 910}}));
            continue;
        }
        // A quarter turn clockwise on the screen about (910, 910).
        EXPECT_EQ(sortedPoints(room), (std::vector<PlanPoint>{{910, 0}, {910, 1820}, {1820, 0}, {1820, 1820}}));
        EXPECT_EQ(sortedPoints(upper), (std::vector<PlanPoint>{{910, 0}, {910, 910}, {1820, 0}, {1820, 910}}));
        EXPECT_EQ(gDrawNode[fixture].Points[0], (PlanPoint{0, 1820}));
    }
}

// 全階層回転 opens 回転角度設定 with its dial drawn between the four quick
// angles: a circle crossed by a horizontal and a vertical line.
TEST_F(PlanWideTest, TheRotationDialogDrawsItsDialBetweenTheQuickAngles)
{
    add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}});
    QImage shot;
    QRect dial;
    whenShown<KaitenSetForm>([&](KaitenSetForm& d) {
        // Grabbed before Cancel is clicked. The image and the rectangle live outside the callback,
        // so the pixels can be examined after the dialog has gone.
        shot = d.grab().toImage();
        // The space the four labels "0°", "９０°", "180°", "270°" frame.
        dial = QRect(QPoint(d.Quick[3]->geometry().right() + 1, d.Quick[0]->geometry().bottom() + 1),
                     QPoint(d.Quick[1]->geometry().left() - 1, d.Quick[2]->geometry().top() - 1));
        EXPECT_USER_CLICK(d.CancelButton);
    });
    clickMenu("mnuZenKaiten");
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(dial.isValid());
    // Widget geometry is in logical pixels and the image in device pixels. At a ratio of 2, the
    // point x 50 is read from image column 100.
    const double dpr = shot.devicePixelRatio();
    auto dark = [&](int x, int y) { return qGray(shot.pixel(int(x * dpr), int(y * dpr))) < 110; };
    // The longest dark run of a row and of a column, and where they are.
    int across = 0, down = 0, lineY = -1, lineX = -1;
    // The run starts anew in each row and falls to 0 at a light pixel: dark, dark, light, dark
    // counts 1, 2, 0, 1 and leaves 2. Only a longer run replaces the best, so lineY is the first
    // row that reaches it.
    for (int y = dial.top(); y <= dial.bottom(); ++y)
        for (int x = dial.left(), run = 0; x <= dial.right(); ++x)
            if ((run = dark(x, y) ? run + 1 : 0) > across)
                across = run, lineY = y;
    for (int x = dial.left(); x <= dial.right(); ++x)
        for (int y = dial.top(), run = 0; y <= dial.bottom(); ++y)
            if ((run = dark(x, y) ? run + 1 : 0) > down)
                down = run, lineX = x;
    // Eight tenths leaves room for a line that stops short of the labels: a dial 100 wide needs a
    // run of 80.
    EXPECT_GE(across, dial.width() * 8 / 10) << "no horizontal line";
    EXPECT_GE(down, dial.height() * 8 / 10) << "no vertical line";
    // The circle: ink in each quarter off the two lines.
    int quarters[4] = {};
    // Points within 3 of either line are skipped, so the lines' own thickness is not taken for the
    // circle. Right of the vertical line adds 1 and below the horizontal adds 2, so upper right is
    // quarter 1 and lower right is quarter 3.
    for (int y = dial.top(); y <= dial.bottom(); ++y)
        for (int x = dial.left(); x <= dial.right(); ++x)
            if (std::abs(x - lineX) > 3 && std::abs(y - lineY) > 3 && dark(x, y))
                ++quarters[(x > lineX ? 1 : 0) + (y > lineY ? 2 : 0)];
    for (int q = 0; q < 4; ++q)
        EXPECT_GE(quarters[q], 15) << "quarter " << q;
}

TEST_F(PlanWideTest, MirroringAllStoreysUpwardsLeavesFixturesInPlace)
{
    const int16_t room = add(1, ObjKind::Room, 0, {{0, 0}, {1820, 0}, {1820, 910}, {0, 910}});
    const int16_t fixture = add(11, ObjKind::Bihin, 0, {{300, 300}, {600, 300}});
    // The room is flipped over its upper edge at y 0, so y 910 becomes -910 and x stays. The
    // fixture would be at y -300 if it were flipped too.
    form->MirrorAllStoreys(0);
    EXPECT_EQ(sortedPoints(room), (std::vector<PlanPoint>{{0, -910}, {0, 0}, {1820, -910}, {1820, 0}}));
    EXPECT_EQ(gDrawNode[fixture].Points[0], (PlanPoint{300, 300}));
    for (int16_t list = 1; list <= 14; ++list)
        EXPECT_EQ(gSelectChain[list].Count, 0);
}

TEST_F(PlanWideTest, HiddenOptionItemsHandlersSwitchTheOuterWallThicknessAndRebuildTheFixtureCache)
{
    const int16_t half = gKabeAtu[1];
    // Sets a known starting state, since the item toggles: the first click gives three times this
    // value with a check mark, the second goes back to it and clears the mark.
    gKabeAtuHalf = half;
    runHiddenItemsHandler("mnuGaihekiAtumi");
    EXPECT_EQ(gKabeAtuHalf, 3 * half);
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuGaihekiAtumi")).Checked());
    runHiddenItemsHandler("mnuGaihekiAtumi");
    EXPECT_EQ(gKabeAtuHalf, half);
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuGaihekiAtumi")).Checked());

    // Cancel keeps the cache; OK removes it and the catalogue makes it anew.
    QTemporaryDir temp;
    const QString savedTemp = gTempFolder;
    // Points the global folder at a temporary directory, so that the test writes and deletes its
    // own Bihin.dat and not a real cache.
    gTempFolder = temp.path();
    const QString cache = gTempFolder + QStringLiteral("/Bihin.dat");
    QFile f(cache);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("stale");
    f.close();
    // The answer is queued before the handler runs, because the message box takes it during the
    // call.
    ui->pushMsgBoxAnswer(vb::vbCancel);
    runHiddenItemsHandler("mnuUpdateBihinList");
    EXPECT_EQ(ui->msgBoxPrompts().back(), QStringLiteral("備品の設定を更新します。"));
    QFile kept(cache);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("stale"));
    // Closed before the next run, as Windows does not delete a file that is still held open this
    // way.
    kept.close();
    ui->pushMsgBoxAnswer(vb::vbOK);
    runHiddenItemsHandler("mnuUpdateBihinList");
    QFile fresh(cache);
    // A missing file passes as well, since the cache may be removed without being rebuilt yet.
    // Only the old content is a failure.
    if (fresh.open(QIODevice::ReadOnly))
        EXPECT_NE(fresh.readAll(), QByteArray("stale"));
    // Put back before temp goes out of scope and removes its directory, or the global would name a
    // folder that no longer exists.
    gTempFolder = savedTemp;
}
