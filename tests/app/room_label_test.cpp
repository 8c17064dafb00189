// Room labels from the edit popup: the size display of the first selected
// room, renaming a fitting's call name or a room's label, the ceiling room.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include "canvas_input_fixture.h"

#include "elements/fittings/tategu_module.h"
#include "app/dialogs/room_name_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/menu_input.h"
#include "estimate/modal_answer.h"
#include "support/modal_guard.h"

namespace {
class RoomLabelTest : public CanvasInputTest {
protected:
    int16_t room(int32_t x)
    {
        const int16_t n = add(1, ObjKind::Room, 0, {{x, 0}, {x + 1820, 0}, {x + 1820, 3640}, {x, 3640}});
        gDrawNode[n].RecIndex = FileIOModule::AllocRoomRec(n);
        RoomRec& r = gRoomRec[gDrawNode[n].RecIndex];
        r.RoomName = QStringLiteral("洋室");
        r.LabelText = QStringLiteral("洋室");
        r.LabelMode = 0;   // the cases start from the name-only display
        r.Area = 1820.0 * 3640.0;
        return n;
    }
    RoomRec& rec(int16_t n) { return gRoomRec[gDrawNode[n].RecIndex]; }
    // Right click, then the popup's 部屋名表示 item of that caption.
    // `refused`: why the item cannot be chosen, when it cannot.
    void chooseSizeDisplay(const QString& caption, const QString& refused = {})
    {
        bool opened = false;
        QTimer::singleShot(0, [caption, refused, &opened] {
            QMenu* menu = userinput::openPopup();
            if (!menu)
                return;
            opened = true;
            EXPECT_EQ(userinput::choosePopup(menu, {QStringLiteral("部屋名表示"), caption}), refused);
        });
        shown();
        const QPoint at = form->mainCanvas->rect().center();
        EXPECT_EQ(userinput::press(form->mainCanvas, Qt::RightButton, {}, at), QString());
        EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
        EXPECT_TRUE(opened) << "no pop-up menu opened";
    }
    // The pointer onto a plan point, as the user moves it there.
    void pointAt(double x, double y) { move(x, y); }
    int inputBoxes() const { return ui->count(platform::RecordingUiHandler::Kind::InputBox); }
};
} // namespace

TEST_F(RoomLabelTest, SizeDisplayChangesOnlyTheFirstSelectedRoom)
{
    const int16_t a = room(0), b = room(1820);
    form->ClearAllSelect();
    form->SetSelect(a, 1);
    form->SetSelect(b, 1);   // b is now first on the chain
    const int32_t stamp = gChangeStamp[StampTag::Room];
    // With two rooms the submenu is disabled: nothing changes.
    chooseSizeDisplay(QStringLiteral("帖数を表示"), QStringLiteral("部屋名表示 is disabled"));
    EXPECT_EQ(rec(a).LabelMode, 0);
    EXPECT_EQ(rec(b).LabelMode, 0);

    form->ClearAllSelect();
    form->SetSelect(b, 1);
    chooseSizeDisplay(QStringLiteral("帖数を表示"));
    EXPECT_EQ(rec(b).LabelMode, 1);
    EXPECT_EQ(rec(a).LabelMode, 0);
    EXPECT_TRUE(rec(b).LabelText.contains(QStringLiteral("帖"))) << rec(b).LabelText.toStdString();
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuRoomNameSize")).Checked());
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuRoomNameOnly")).Checked());
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);

    chooseSizeDisplay(QStringLiteral("非表示"));
    EXPECT_EQ(rec(b).LabelMode, 3);
}

// The call name of a selected fitting is renamed by a double click on it
// (the pop-up's 部屋名変更 is there for one selected room).
TEST_F(RoomLabelTest, AFittingsCallNameIsRenamedUnlessTheAnswerIsEmpty)
{
    const int16_t fit = add(4, ObjKind::Tategu, 0, {{0, 0}, {910, 0}});
    gDrawNode[fit].RecIndex = FileIOModule::AllocTateguRec();
    TateguRec& t = gTateguRec[gDrawNode[fit].RecIndex];
    t.NameText = QStringLiteral("WD1");
    t.NamePos = {455, 600};
    t.NameDisplay = 1;
    // 建具呼称の表示 from the View menu.
    chooseItem("mnuTateguKosyou");
    ASSERT_NE(form->gDispTateguKosyouFlag, 0);
    form->ClearAllSelect();
    form->SetSelect(fit, 1);
    const std::array<PlanPoint, 4> q = TateguModule::GetTateguCallNameMarkRect(*form->mainCanvas, fit);
    const double cx = (q[0].x + q[2].x) / 2.0, cy = (q[0].y + q[2].y) / 2.0;
    // The pointer over the call name shows its label; a double click on it.
    pointAt(cx, cy);
    ASSERT_TRUE(form->mainCanvas->Label(QStringLiteral("NameLabel")).Visible);
    const int32_t stamp = gChangeStamp[StampTag::Tategu];
    ui->calls.clear();
    ui->pushInputAnswer(QStringLiteral("SD2"));
    EXPECT_EQ(userinput::doubleClick(form->mainCanvas, Qt::LeftButton, {}, pixel(cx, cy)), QString());
    ASSERT_EQ(inputBoxes(), 1);
    const platform::InputBoxRequest* asked = nullptr;
    for (const auto& c : ui->calls)
        if (c.kind == platform::RecordingUiHandler::Kind::InputBox)
            asked = &c.inputBox;
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->prompt, QStringLiteral("建具呼称を入力してください"));
    EXPECT_EQ(asked->defaultText, QStringLiteral("WD1"));
    EXPECT_EQ(gTateguRec[gDrawNode[fit].RecIndex].NameText, QStringLiteral("SD2"));
    EXPECT_NE(gChangeStamp[StampTag::Tategu], stamp);

    // The pointer over the call name again; an empty answer keeps it.
    pointAt(cx, cy);
    ASSERT_TRUE(form->mainCanvas->Label(QStringLiteral("NameLabel")).Visible);
    ui->pushInputAnswer(std::nullopt);
    EXPECT_EQ(userinput::doubleClick(form->mainCanvas, Qt::LeftButton, {}, pixel(cx, cy)), QString());
    EXPECT_EQ(inputBoxes(), 2);
    EXPECT_EQ(gTateguRec[gDrawNode[fit].RecIndex].NameText, QStringLiteral("SD2"));

    // Without a visible name label nothing is asked: a room selected, the
    // pointer away from its name, the pop-up's 部屋名変更.
    const int16_t r = room(20000);
    form->ClearAllSelect();
    form->SetSelect(r, 1);
    ASSERT_FALSE(form->mainCanvas->Label(QStringLiteral("NameLabel")).Visible);
    EXPECT_EQ(choosePopupItem({QStringLiteral("部屋名変更")}), QString());
    EXPECT_EQ(inputBoxes(), 2);
    EXPECT_EQ(RoomNameForm::existing(), nullptr);
}

TEST_F(RoomLabelTest, ACancelledRoomRenameKeepsTheLabelButCountsAsAChange)
{
    const int16_t r = room(0);
    // Selected by a click; the pointer over it shows its name label.
    clickToolKey("kSelect");
    move(910, 1820);
    click(910, 1820);
    ASSERT_EQ(form->FirstSelectedRoom(), r);
    pointAt(900, 1800);
    ASSERT_TRUE(form->mainCanvas->Label(QStringLiteral("NameLabel")).Visible);
    const int32_t stamp = gChangeStamp[StampTag::Room];
    ModalAnswer<RoomNameForm> cancel({[](RoomNameForm& d) { EXPECT_USER_CLICK(d.cmdCancel); }});
    EXPECT_EQ(choosePopupItem({QStringLiteral("部屋名変更")}), QString());
    EXPECT_EQ(cancel.shown, 1);
    EXPECT_EQ(rec(r).LabelText, QStringLiteral("洋室"));
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);
}

// 天井編集 is never shown in the pop-up: its handler.
TEST_F(RoomLabelTest, CeilingEditsHiddenItemsHandlerMakesTheFirstSelectedRoomTheCeilingRoom)
{
    const int16_t r = room(0);
    form->mnu(QStringLiteral("mnuEditTenjyou")).Click();
    EXPECT_EQ(form->editNode, -1);
    form->ClearAllSelect();
    form->SetSelect(r, 1);
    form->mnu(QStringLiteral("mnuEditTenjyou")).Click();
    EXPECT_EQ(form->editNode, r);
}

TEST_F(RoomLabelTest, TheCallNameHitTestTakesOnlyShownMarksOfSelectedFittings)
{
    const int16_t fit = add(4, ObjKind::Tategu, 0, {{0, 0}, {910, 0}});
    gDrawNode[fit].RecIndex = FileIOModule::AllocTateguRec();
    TateguRec& t = gTateguRec[gDrawNode[fit].RecIndex];
    t.NameText = QStringLiteral("WD1");
    t.NamePos = {455, 600};
    t.NameDisplay = 1;
    const std::array<PlanPoint, 4> q = TateguModule::GetTateguCallNameMarkRect(*form->mainCanvas, fit);
    float cx = float(q[0].x + q[2].x) / 2, cy = float(q[0].y + q[2].y) / 2;
    float fx = 50000, fy = 50000;
    EXPECT_EQ(form->FindSelectedCallNameAt(*form->mainCanvas, cx, cy), -1);   // not selected
    form->SetSelect(fit, 1);
    EXPECT_EQ(form->FindSelectedCallNameAt(*form->mainCanvas, cx, cy), fit);
    EXPECT_EQ(form->FindSelectedCallNameAt(*form->mainCanvas, fx, fy), -1);
    t.NameDisplay = 0;
    EXPECT_EQ(form->FindSelectedCallNameAt(*form->mainCanvas, cx, cy), -1);
}

// The user's way to rename: a click selects the room, the pointer rests on
// it, a right click opens the pop-up and 部屋名変更 there opens the dialog on
// the room's label; the right click lands on the floating name label or
// elsewhere in the room.
TEST_F(RoomLabelTest, RoomSelectedByAClickOpensTheRenameDialogFromThePopup)
{
    const int16_t r = room(0);
    struct At {
        const char* what;
        double x, y;
    };
    for (const At at : {At{"on the name label", 300, 300}, At{"beside the name label", 1500, 3300}}) {
        SCOPED_TRACE(at.what);
        form->ClearAllSelect();
        click(at.x, at.y);
        ASSERT_TRUE(gDrawNode[r].Kind & KindFlag::Selected);
        move(at.x + 50, at.y + 50);
        move(at.x, at.y);
        EXPECT_TRUE(form->mainCanvas->Label(QStringLiteral("NameLabel")).Visible);
        bool popup = false, dialog = false;
        QTimer menuPoll, dialogPoll;
        menuPoll.setInterval(5);
        dialogPoll.setInterval(5);
        QObject::connect(&menuPoll, &QTimer::timeout, [&] {
            modalguard::answerActiveModal([&] {
                QMenu* menu = userinput::openPopup();
                if (!menu)
                    return;
                menuPoll.stop();
                popup = true;
                // The right button comes up over the pop-up, as the user lets it
                // go; then the item is clicked.
                EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, lastAt), QString());
                ASSERT_TRUE(menu->isVisible());
                EXPECT_EQ(userinput::choosePopupItem(menu, QStringLiteral("部屋名変更")), QString());
            }, false);
        });
        QObject::connect(&dialogPoll, &QTimer::timeout, [&] {
            RoomNameForm* d = RoomNameForm::existing();
            if (!d || !d->isVisible() || !d->inModalLoop())
                return;
            dialogPoll.stop();
            dialog = true;
            QTimer::singleShot(0, [d] {
                EXPECT_EQ(d->Text1->Text(), QStringLiteral("洋室"));
                EXPECT_USER_CLICK(d->cmdCancel);
            });
        });
        menuPoll.start();
        dialogPoll.start();
        press(at.x, at.y, Qt::RightButton);
        menuPoll.stop();
        dialogPoll.stop();
        EXPECT_TRUE(popup) << "no pop-up menu opened";
        EXPECT_TRUE(dialog) << "部屋名変更 opened no dialog";
        EXPECT_EQ(RoomNameForm::existing(), nullptr);
        EXPECT_EQ(rec(r).LabelText, QStringLiteral("洋室"));
    }
}
