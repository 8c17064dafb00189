// The keyboard on the plan window: the menus' shortcuts and Delete wherever
// the focus is, Escape in a command's steps, Enter and Escape in the plan
// dialogs, and the grid dialog opened from its pitch box.
#include "canvas_input_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "elements/fittings/tategu_select_form.h"
#include "elements/fixtures/bihin_select_form.h"
#include "app/dialogs/all_move_form.h"
#include "plan/editing/edit_kaiten_form.h"
#include "app/dialogs/grid_form.h"
#include "plan/editing/input_number_form.h"
#include "app/palettes/input_palette.h"
#include "app/palettes/room_palette.h"
#include "app/dialogs/kai_copy_form.h"
#include "app/dialogs/point_move_form.h"
#include "plan/editing/room_connect_dlg.h"
#include "plan/model/copy_buffer.h"
#include "plan/model/file_io.h"
#include "elements/structure/dimensions/sunpou_module.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "support/focus_input.h"

namespace {

// The undo record and the drawing file are the real ones.
class RealStoreServices : public RecordingServices {
public:
    bool CanUndo() override { return PlanServices::CanUndo(); }
    bool HasCopyData() override { return PlanServices::HasCopyData(); }
    int32_t WriteDrawingFile(const QString& path, bool keep) override { return PlanServices::WriteDrawingFile(path, keep); }
};

bool selected(int16_t n) { return (gDrawNode[n].Kind & KindFlag::Selected) != 0; }

} // namespace

class KeysTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        setPlanServices(&real);
        UndoModule::DropRecord();
        VozurModule::ClearCopyBuffer();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->cmdSelect();
    }
    void TearDown() override
    {
        if (QWidget* m = QApplication::activeModalWidget())
            m->hide();
        form->CancelCommand(0);
        UndoModule::DropRecord();
        VozurModule::ClearCopyBuffer();
        CanvasInputTest::TearDown();
    }
    // A room tool of the room palette, chosen by the room key and the
    // palette's tool button.
    void roomTool(const char* tool)
    {
        clickToolKey("kInputRoom");
        ::RoomSelectForm* palette = ::RoomSelectForm::existing();
        ASSERT_NE(palette, nullptr);
        EXPECT_USER_CLICK(palette->Toolbar1->Buttons(QString::fromLatin1(tool)).widget());
    }
    // A room drawn with the box tool, as the user draws one.
    int16_t drawRoom(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        roomTool("box");
        move(x0, y0);
        click(x0, y0);
        move(x1, y1);
        click(x1, y1);
        const auto rooms = nodesOf(1, ObjKind::Room);
        return rooms.empty() ? int16_t(-1) : rooms.front();
    }
    size_t roomCount() const { return nodesOf(1, ObjKind::Room).size(); }
    // Focus on a widget of the plan window, then the key there.
    void keyOn(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // Keys go to the active window, as the user's do: the plan window is
        // brought to the front (a palette of it may be the active window).
        if (form->isVisible() && !form->isActiveWindow()) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
        }
        // The focus goes where Tab could put it; a widget that takes none
        // (the canvas) leaves the keys to the window's focus.
        if (w->focusPolicy() == Qt::NoFocus) {
            EXPECT_USER_KEY_TO(form, key, mods);
            return;
        }
        w->setFocus(Qt::TabFocusReason);
        EXPECT_USER_KEY_TO(w, key, mods);
    }
    // Runs f on the modal dialog once it is up (the dialog's own event loop
    // runs it; a menu the dialog is chosen from may be open before). A
    // dialog still open after that fails the test and is hidden, rather than
    // waited for; one that never opens fails it too.
    void whenModal(std::function<void(QWidget&)> f)
    {
        auto* poll = new QTimer(form);
        poll->setInterval(10);
        auto tries = std::make_shared<int>(300);
        QObject::connect(poll, &QTimer::timeout, form, [poll, tries, f, this] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m) {
                if (--*tries > 0)
                    return;
                ADD_FAILURE() << "no dialog opened";
            }
            poll->stop();
            poll->deleteLater();
            if (!m)
                return;
            f(*m);
            QPointer<QWidget> open(m);
            QTimer::singleShot(2000, form, [open] {
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    open->hide();
                }
            });
        });
        poll->start();
    }
    // Opens the 編集 menu through the menu bar as the user does and closes it
    // again with Escape.
    void openAndCloseEditMenu()
    {
        QMenu* edit = form->mnu(QStringLiteral("mnuEdit")).menu();
        ASSERT_EQ(userinput::chooseMenu(form, {form->mnu(QStringLiteral("mnuEdit")).Caption()}), QString());
        ASSERT_TRUE(edit->isVisible());
        QTest::keyClick(edit->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([edit] { return !edit->isVisible(); }, 2000));
        // The bar keeps the focus after its menu closed by Escape; the user
        // clicks back onto the canvas's window.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return form->isActiveWindow(); }));
    }
    // A key typed in the dialog where its focus is.
    static void keyInDialog(QWidget& dlg, Qt::Key key)
    {
        EXPECT_USER_FRONT(&dlg);
        QWidget* target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
        EXPECT_USER_KEY_TO(target, key);
    }

    RealStoreServices real;
};

// Ctrl+Z, Ctrl+C, Ctrl+V, Delete and Ctrl+S act as their menu items do,
// whichever widget of the plan window has the focus, also when the Edit
// menu was last opened while they were disabled.
TEST_F(KeysTest, MenuShortcutsAndDeleteWorkWhereverTheFocusIsInThePlanWindow)
{
    QWidget* const focusOn[] = {form->mainCanvas, form->HScroll1, form->KaisuBtn[0]};
    for (QWidget* w : focusOn) {
        SCOPED_TRACE(w->metaObject()->className());
        // Opened with nothing to undo, copy or paste: those items are off.
        openAndCloseEditMenu();
        ASSERT_FALSE(form->mnu(QStringLiteral("mnuUndo1")).Enabled());
        const int16_t room = drawRoom(0, 0, 3640, 2730);
        ASSERT_NE(room, -1);
        keyOn(w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(roomCount(), 0u);
        keyOn(w, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(roomCount(), 1u);

        clickToolKey("kSelect");
        openAndCloseEditMenu();
        ASSERT_FALSE(form->mnu(QStringLiteral("mnuCopy2")).Enabled());
        click(1820, 1365);
        ASSERT_TRUE(selected(room));
        keyOn(w, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(VozurModule::HasCopyData());
        keyOn(w, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(roomCount(), 2u);

        // The pasted room is the selection: Delete takes it away again.
        keyOn(w, Qt::Key_Delete);
        EXPECT_EQ(roomCount(), 1u);
        form->ClearAllSelect();
        click(1820, 1365);
        keyOn(w, Qt::Key_Delete);
        EXPECT_EQ(roomCount(), 0u);
        VozurModule::ClearCopyBuffer();
        UndoModule::CommitUndo();
    }

    QTemporaryDir dir;
    form->fileName = dir.filePath(QStringLiteral("家.qsz"));
    drawRoom(0, 0, 910, 910);
    ASSERT_TRUE(CommonModule::IsModifiedSinceSave());
    keyOn(form->mainCanvas, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(form->fileName));
    EXPECT_FALSE(CommonModule::IsModifiedSinceSave());
}

// Escape drops the current step as the right button does: the polygon's last
// corner, then the next, then the input; a command at rest stays as it is.
TEST_F(KeysTest, EscapeTakesBackTheStepsOfTheRunningCommand)
{
    roomTool("polygon");
    ASSERT_EQ(form->curCmd, 2);
    const PlanPoint corners[] = {{0, 0}, {3640, 0}, {3640, 2730}};
    for (const PlanPoint& p : corners) {
        move(p.x, p.y);
        click(p.x, p.y);
    }
    move(0, 2730);
    ASSERT_EQ(form->cmdStep, 3);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 2);
    EXPECT_EQ(form->polyPtCount, 2);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 1);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->OverlayLineItem(QStringLiteral("LineShape"), 0).Visible);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->curCmd, 2);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_EQ(roomCount(), 0u);

    // With the focus in the room palette, Escape reaches the command too.
    move(0, 0);
    click(0, 0);
    ASSERT_EQ(form->cmdStep, 1);
    PaletteForm* palette = nullptr;
    for (PaletteForm* p : form->findChildren<PaletteForm*>())
        if (p->isVisible())
            palette = p;
    ASSERT_NE(palette, nullptr);
    // The window system brings the palette the user clicks into to the front.
    EXPECT_USER_FRONT(palette);
    EXPECT_USER_KEY_TO(palette, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(palette->isVisible());

    // The box tool's first corner and the selection rectangle go the same way.
    roomTool("box");
    ASSERT_EQ(form->curCmd, 1);
    move(0, 0);
    click(0, 0);
    ASSERT_EQ(form->cmdStep, 1);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 0);
    clickToolKey("kSelect");
    click(-2000, -2000);
    move(5000, 5000);
    ASSERT_EQ(form->cmdStep, 1);
    keyOn(form->mainCanvas, Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_FALSE(form->mainCanvas->Shape(QStringLiteral("rectShape")).Visible);
    EXPECT_EQ(roomCount(), 0u);
}

// The fitting (建具) and fixture (備品) palettes are the plan window's too:
// at the canvas corner, above the plan window, and Escape there drops the
// running command's step and leaves the palette open.
TEST_F(KeysTest, EscapeInTheFittingAndFixturePalettesTakesBackTheStep)
{
    drawRoom(0, 0, 3640, 2730);
    const QPoint corner = form->mapToGlobal(QPoint(form->mainCanvas->x(), form->SSPanelTop->geometry().bottom() + 1));
    auto expectOwnedAtCorner = [&](QWidget* palette) {
        ASSERT_NE(palette, nullptr);
        EXPECT_TRUE(palette->isVisible());
        EXPECT_EQ(palette->parentWidget(), form);
        EXPECT_TRUE(palette->windowFlags() & Qt::Tool);
        EXPECT_FALSE(palette->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(palette->frameGeometry().topLeft(), corner);
    };

    // A fitting on the room's upper edge by two points: the first on the
    // edge, then Escape instead of the second.
    clickToolKey("kInputTategu");
    ASSERT_EQ(form->curCmd, 5);
    expectOwnedAtCorner(TateguSelectForm::existing());
    const int16_t atRest = form->cmdStep;
    move(1820, 10);
    click(1820, 10);
    ASSERT_NE(form->cmdStep, atRest);
    EXPECT_USER_FRONT(TateguSelectForm::existing());
    EXPECT_USER_KEY_TO(TateguSelectForm::existing(), Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, atRest);
    EXPECT_TRUE(TateguSelectForm::existing()->isVisible());
    EXPECT_TRUE(nodesOf(form->GetTateguType(), ObjKind::Tategu).empty());

    // A fixture: its first point, then Escape instead of the second.
    clickToolKey("kInputBihin");
    ASSERT_EQ(form->curCmd, 17);
    expectOwnedAtCorner(BihinSelectForm::existing());
    move(910, 910);
    click(910, 910);
    ASSERT_EQ(form->cmdStep, 1);
    EXPECT_USER_FRONT(BihinSelectForm::existing());
    EXPECT_USER_KEY_TO(BihinSelectForm::existing(), Qt::Key_Escape);
    EXPECT_EQ(form->cmdStep, 0);
    EXPECT_TRUE(BihinSelectForm::existing()->isVisible());
    EXPECT_TRUE(nodesOf(form->GetRoomType(), ObjKind::Bihin).empty());
}

// Each small dialog of the plan window: Escape is its cancel button and
// leaves the drawing as it was; Enter is its default button.
TEST_F(KeysTest, PlanDialogsTakeEscapeAsCancelAndEnterAsTheirDefault)
{
    const int16_t room = drawRoom(0, 0, 3640, 2730);
    clickToolKey("kSelect");
    click(1820, 1365);
    ASSERT_TRUE(selected(room));
    const std::vector<PlanPoint> before = pointsOf(room);

    // 回転角度設定 from the canvas's pop-up: Escape, then Enter with 90 typed.
    whenModal([](QWidget& d) { keyInDialog(d, Qt::Key_Escape); });
    EXPECT_EQ(choosePopupItem({QStringLiteral("回転")}), QString());
    EXPECT_EQ(pointsOf(room), before);
    EXPECT_EQ(KaitenSetForm::existing(), nullptr);
    whenModal([](QWidget& d) {
        auto& k = static_cast<KaitenSetForm&>(d);
        EXPECT_USER_FRONT(&d);
        EXPECT_USER_TYPE_OVER(k.Text1, QStringLiteral("90"));
        keyInDialog(d, Qt::Key_Return);
    });
    EXPECT_EQ(choosePopupItem({QStringLiteral("回転")}), QString());
    EXPECT_NE(pointsOf(room), before);
    const std::vector<PlanPoint> turned = pointsOf(room);

    // 全階層移動 and 階層変更 (whose default button is its cancel button),
    // from the 編集 menu.
    whenModal([](QWidget& d) { keyInDialog(d, Qt::Key_Escape); });
    chooseItem("mnuAllMove");
    EXPECT_EQ(pointsOf(room), turned);
    EXPECT_EQ(AllMoveForm::existing(), nullptr);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        whenModal([key](QWidget& d) { keyInDialog(d, key); });
        chooseItem("mnuKaiCopy");
        EXPECT_EQ(nodesOf(1, ObjKind::Room), std::vector<int16_t>{room});
        EXPECT_EQ(KaiCopyForm::existing(), nullptr);
    }

    // 寸法値変更 from the pop-up with a dimension selected: Escape keeps the
    // text, Enter takes the typed one.
    const int16_t dim = add(1, ObjKind::Sunpou, 0, {{0, 4000}, {3640, 4000}, {0, 4300}});
    gDrawNode[dim].RecIndex = SunpouModule::AllocSunpou(dim);
    gSunpouRec[gDrawNode[dim].RecIndex].Text = QStringLiteral("3640");
    form->ClearAllSelect();
    form->SetSelect(dim, 0);
    whenModal([](QWidget& d) { keyInDialog(d, Qt::Key_Escape); });
    EXPECT_EQ(choosePopupItem({QStringLiteral("寸法値変更")}), QString());
    EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, QStringLiteral("3640"));
    whenModal([](QWidget& d) {
        EXPECT_USER_FRONT(&d);
        EXPECT_USER_TYPE_OVER(static_cast<InputNumberForm&>(d).Text1, QStringLiteral("3600"));
        keyInDialog(d, Qt::Key_Return);
    });
    EXPECT_EQ(choosePopupItem({QStringLiteral("寸法値変更")}), QString());
    EXPECT_EQ(gSunpouRec[gDrawNode[dim].RecIndex].Text, QStringLiteral("3600"));

    // ポイント移動 from the 編集 menu (the bar hides its key): the corner
    // marked by a rectangle stays on Escape, moves on Enter.
    form->ClearAllSelect();
    chooseItem("mnuPointMove");
    ASSERT_EQ(form->curCmd, 34);
    const PlanPoint corner = turned[0];
    move(corner.x - 300, corner.y - 300);
    click(corner.x - 300, corner.y - 300);
    move(corner.x + 300, corner.y + 300);
    click(corner.x + 300, corner.y + 300);
    ASSERT_EQ(form->movePtCount, 1);
    whenModal([](QWidget& d) { keyInDialog(d, Qt::Key_Escape); });
    click(5000, 3000, Qt::RightButton);
    EXPECT_EQ(pointsOf(room), turned);
    whenModal([this](QWidget& d) {
        // The dialog opens on the press: the user lets the button go first.
        release(5000, 3000, Qt::RightButton);
        auto& p = static_cast<PointMoveForm&>(d);
        // The box opens with the focus elsewhere: clicked into, its text
        // marked from the start to the end, typed over.
        EXPECT_USER_CLICK_TO_TYPE(p.Text1);
        EXPECT_USER_KEY_TO(p.Text1, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_USER_KEY_TO(p.Text1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_USER_TYPE_TO(p.Text1, QStringLiteral("100"));
        EXPECT_EQ(p.Text1->Text(), QStringLiteral("100"));
        keyInDialog(d, Qt::Key_Return);
    });
    press(5000, 3000, Qt::RightButton);
    EXPECT_NE(pointsOf(room), turned);
    EXPECT_EQ(PointMoveForm::existing(), nullptr);
}

// The grid dialog opens from the pitch box above the status line's tools,
// leaves the storey buttons in sight, and closes by its button or Escape.
TEST_F(KeysTest, GridDialogSitsAboveTheStoreyButtonsAndClosesByButtonOrEscape)
{
    for (int how = 0; how < 2; ++how) {
        EXPECT_USER_CLICK(form->Label1);
        GridForm* dlg = GridForm::existing();
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(dlg->isVisible());
        const QRect frame = dlg->frameGeometry();
        for (int k = 0; k < 3; ++k) {
            QWidget* b = form->KaisuBtn[size_t(k)];
            const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
            EXPECT_FALSE(frame.intersects(r)) << k + 1 << "階";
        }
        const QRect pitch(form->Label1->mapToGlobal(QPoint(0, 0)), form->Label1->size());
        EXPECT_FALSE(frame.intersects(pitch));
        EXPECT_LT(frame.bottom(), pitch.top());
        if (how == 0) {
            ASSERT_NE(dlg->cmdClose, nullptr);
            EXPECT_USER_CLICK(dlg->cmdClose);
        } else {
            EXPECT_USER_FRONT(dlg);
            EXPECT_USER_KEY_TO(dlg->Combo1, Qt::Key_Escape);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(GridForm::isInstanceLoaded()) << how;
        EXPECT_EQ(form->Label1->Caption(), vb::Format(gGridPitch, QStringLiteral("#.#")));
    }
}
