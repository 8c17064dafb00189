// The room attribute dialog as the user opens it from the plan window's
// "部屋属性変更..." item: what it shows, the heights it checks, the pattern,
// type and flags it writes at once, the sheet it swaps the room's rows for.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "support/focus_input.h"
#include "support/menu_input.h"
#include "support/user_input.h"
#include "estimate/modal_answer.h"
#include "elements/fittings/estimate_db.h"
#include "estimate/finish/room_attr_form.h"
#include "plan/draw/room_style_sample.h"
#include "plan/model/sheet_rows.h"
#include "plan_window_fixture.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/threed.h"
#include "sample_house.h"

namespace {

// Drives the room attribute dialog through real clicks and keys and checks what reaches the room
// record, the drawing node and the sheet database. SetUp builds a temporary master database with a
// few sheets and one selected room, and each test then hands a step to edit(), which opens the
// dialog from the canvas menu, runs the step inside the modal loop and clicks OK. Most checks
// therefore run while the dialog is still open, which is how the tests show that a change is
// written at once. The change stamp for rooms serves as the witness for "nothing was written". The
// globals set here outlive a test, so TearDown puts them back.
class RoomAttrFormTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        // OpenSheetDatabase takes no path, so the global must be set and the file made before it
        // is called.
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
        // Two sheets of 洋室 (room id 1): 7 with two lines, 8 with one, in
        // place of the shipped master's.
        for (const char* table : {"部屋マスタ", "積算部屋マスタ", "部材マスタ"})
            ASSERT_TRUE(gSheetDB.execute(QStringLiteral("DELETE FROM \"%1\"").arg(QString::fromUtf8(table))));
        // The columns are sheet id, name, room id and display order. Sheet 8 comes before 7 by
        // display order, and sheet 9 belongs to room id 2, so it must not be offered for this
        // room.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral(
            "INSERT INTO \"部屋マスタ\" VALUES (7, '洋室標準', 1, 2), (8, '洋室簡易', 1, 1), (9, '和室標準', 2, 1)")));
        // Part 20 goes in before part 10 on purpose: the sheet test expects the lines back in part
        // order, not in insertion order.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral(
            "INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", \"計算式\") "
            "VALUES (7, 20, 1, '壁面積'), (7, 10, 2, '床面積'), (8, 30, 3, '天井面積')")));
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral(
            "INSERT INTO \"部材マスタ\" VALUES (1, 'クロス', '㎡', 1200), (2, 'フローリング', '㎡', 5000), "
            "(3, '石膏ボード', '㎡', 800)")));
        // A 3640 by 2730 room. The node's code and the record's flags both start at 0x70, since
        // the dialog has to keep the two equal.
        node = SampleHouse::element(1, ObjKind::Room, {{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}}, 0x70);
        RoomRec& r = rec();
        r.RoomName = r.LabelText = QStringLiteral("洋室");
        r.RoomId = 1;
        r.Flags = 0x70;
        r.FillStyle = 2;
        r.Color = 0x123456;
        r.LabelMode = 0;
        r.WallHeight = 2400;
        r.FloorHeight = 0;
        // The menu item works on the selected room. The moulding test later checks that OK clears
        // this selection.
        form->SetSelect(node, 1);
    }
    void TearDown() override
    {
        // The dialog object can outlive its closing, so it is dropped while the sheet database is
        // still open.
        RoomAttrForm::unload();
        SheetModule::CloseSheetDatabase();
        // The path points into this test's temporary directory, which goes with the fixture, so
        // the next test must not find it.
        gMasterDBPath.clear();
        PlanWindowTest::TearDown();
    }
    // Looks the record up through the node on each call, so node must already be set.
    RoomRec& rec() { return gRoomRec[gDrawNode[node].RecIndex]; }
    // Opens the dialog through the canvas's pop-up menu, as the user opens
    // it with a right click; `step` acts in it, then OK.
    void edit(const std::function<void(RoomAttrForm&)>& step)
    {
        // The answer has to be in place before the press, because the dialog opens and closes
        // inside the input calls below.
        ModalAnswer<RoomAttrForm> answer({[&](RoomAttrForm& f) {
            step(f);
            EXPECT_USER_CLICK(f.Command3);
        }});
        if (!form->isVisible()) {
            form->show();
            QCoreApplication::processEvents();
        }
        bool opened = false, released = false;
        const QPoint at = form->mainCanvas->rect().center();
        // The press does not return while the pop-up is open, so the release and the item click
        // are queued first and run from the menu's own event loop.
        QTimer::singleShot(0, [&, this] {
            // The pop-up opens on the press: the user lets the button go,
            // then clicks the item.
            released = true;
            EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
            if (QMenu* menu = userinput::openPopup()) {
                opened = true;
                EXPECT_EQ(userinput::choosePopup(menu, {QStringLiteral("部屋属性変更...")}), QString());
            }
        });
        EXPECT_EQ(userinput::press(form->mainCanvas, Qt::RightButton, {}, at), QString());
        // If the press came back before the timer ran, the button is still down and is let go
        // here; the flag prevents a second release.
        if (!released)
            EXPECT_EQ(userinput::release(form->mainCanvas, Qt::RightButton, {}, at), QString());
        EXPECT_TRUE(opened) << "no pop-up menu opened";
        // Exactly one dialog must have been shown; with none, the checks inside step would never
        // have run and the test would pass empty.
        EXPECT_EQ(answer.shown, 1);
    }
    // Types into a height box and presses Enter.
    static void typeHeight(RoomAttrForm& f, int box, const QString& text)
    {
        // Box 0 is the wall height and box 1 the floor height.
        QWidget* b = f.SizeText[size_t(box)];
        EXPECT_USER_CLICK_TO_TYPE(b);
        EXPECT_USER_TYPE_OVER(b, text);
        EXPECT_USER_KEY_TO(b, Qt::Key_Return);
    }
    // Gives the room's rows as "part/material/sheet" in the order of their ids, so 10/2/7 is part
    // 10 with material 2 from sheet 7. The node number serves as the sheet number of the query.
    static QStringList roomRows(int16_t n)
    {
        QStringList out;
        const auto r = gSheetDB.exec(QStringLiteral("SELECT \"部位ID\", \"部材ID\", \"シートID\" FROM \"物件シート\" "
                                                    "WHERE \"種別\" = 2 AND \"シートNo\" = ? ORDER BY \"積算ID\""),
                                     {int(n)});
        for (const QVariantList& v : r.rows)
            out << QStringLiteral("%1/%2/%3").arg(v[0].toInt()).arg(v[1].toInt()).arg(v[2].toInt());
        return out;
    }
    // Destroyed after TearDown has run, so the database is closed before its directory is removed.
    QTemporaryDir dir;
    int16_t node = -1;
};

} // namespace

TEST_F(RoomAttrFormTest, ShowsTheRoomAsTheMenuOpensIt)
{
    edit([&](RoomAttrForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("部屋属性変更"));
        EXPECT_EQ(f.Combo1->Text(), QStringLiteral("居室"));   // 0x70 & 15 = 0
        EXPECT_EQ(f.SheetNameLbl->Caption(), QStringLiteral("未設定"));
        EXPECT_EQ(f.SizeText[0]->Text(), QStringLiteral("2400"));
        EXPECT_EQ(f.SizeText[1]->Text(), QStringLiteral("0"));
        EXPECT_EQ(f.roomStyleSelectLbl[2]->BackColor(), QColor(Qt::black));
        EXPECT_NE(f.roomStyleSelectLbl[6]->BackColor(), QColor(Qt::black));
        // The background stays white although the room's colour is 0x123456; the colour shows as
        // the fill colour instead.
        EXPECT_EQ(f.roomImage->BackColor(), 0xFFFFFFu);
        EXPECT_EQ(f.roomImage->FillStyle(), 2);
        EXPECT_TRUE(f.roomMeiDsp[0]->Value());
        // 0x70 is 0x40 + 0x20 + 0x10, which ticks boxes 6, 7 and 8 and leaves 3 to 5 clear.
        for (int n = 3; n <= 8; ++n)
            EXPECT_EQ(f.CheckFlag[size_t(n)]->Value(), n >= 6 ? 1 : 0) << n;   // 0x40, 0x20, 0x10
        // The preset order of the label options, top to bottom.
        EXPECT_LT(f.roomMeiDsp[0]->y(), f.roomMeiDsp[2]->y());
        EXPECT_LT(f.roomMeiDsp[2]->y(), f.roomMeiDsp[1]->y());
        EXPECT_LT(f.roomMeiDsp[1]->y(), f.roomMeiDsp[3]->y());
        // Swatch 6 stands left of swatch 0: the index is the fill style, not the place on screen.
        EXPECT_LT(f.roomStyleSelectLbl[6]->x(), f.roomStyleSelectLbl[0]->x());
        EXPECT_EQ(f.roomMeiDsp[1]->Caption(), QStringLiteral("帖数を表示"));
        EXPECT_EQ(f.roomMeiDsp[2]->Caption(), QStringLiteral("㎡を表示"));
        EXPECT_EQ(f.CheckFlag[3]->Caption(), QStringLiteral("床なし"));
    });
}

TEST_F(RoomAttrFormTest, HeightsAreCheckedAndStoredRoundedHalfToEven)
{
    edit([&](RoomAttrForm& f) {
        // Both halves go to the even neighbour: 240.5 down to 240, 241.5 up to 242. Rounding half
        // up would give 241 for the first.
        typeHeight(f, 0, QStringLiteral("240.5"));
        EXPECT_EQ(rec().WallHeight, 240);
        EXPECT_EQ(f.SizeText[0]->Text(), QStringLiteral("240"));
        typeHeight(f, 0, QStringLiteral("241.5"));
        EXPECT_EQ(rec().WallHeight, 242);
        EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

        const int32_t stamp = gChangeStamp[StampTag::Room];
        // Zero, negative, too large, not a number and empty: each must bring one message and leave
        // the record alone.
        for (const char* bad : {"0", "-5", "40000", "abc", ""}) {
            ui->calls.clear();
            typeHeight(f, 0, QString::fromLatin1(bad));
            EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("不正な値が入力されました。")}) << bad;
            // The box goes back to the last accepted typing, 241.5, and not to the stored 242.
            EXPECT_EQ(f.SizeText[0]->Text(), QStringLiteral("241.5")) << bad;   // the restore text
            EXPECT_EQ(rec().WallHeight, 242) << bad;
        }
        EXPECT_EQ(gChangeStamp[StampTag::Room], stamp);

        ui->calls.clear();
        // The floor may lie below zero, while the wall box refused -5 above.
        typeHeight(f, 1, QStringLiteral("-100"));
        EXPECT_EQ(rec().FloorHeight, -100);
        EXPECT_EQ(rec().WallHeight, 242);
        EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());
    });
}

TEST_F(RoomAttrFormTest, PatternTypeAndFlagsWriteTheRoomAtOnceKeyboardFlagsDoNot)
{
    edit([&](RoomAttrForm& f) {
        int32_t stamp = gChangeStamp[StampTag::Room];
        // The current square writes nothing.
        EXPECT_USER_CLICK(f.roomStyleSelectLbl[2]);
        EXPECT_EQ(gChangeStamp[StampTag::Room], stamp);
        EXPECT_USER_CLICK(f.roomStyleSelectLbl[4]);
        EXPECT_EQ(rec().FillStyle, 4);
        EXPECT_EQ(rec().Flags, 0x70);
        EXPECT_EQ(rec().Color, 0x123456);
        EXPECT_EQ(f.roomImage->FillStyle(), 4);
        EXPECT_EQ(f.roomStyleSelectLbl[4]->BackColor(), QColor(Qt::black));
        EXPECT_NE(f.roomStyleSelectLbl[2]->BackColor(), QColor(Qt::black));

        // A room type: code bits replaced, the ticked boxes kept.
        int washroom = -1;
        for (int i = 0; i < f.Combo1->ListCount(); ++i)
            if (f.Combo1->List(i) == QStringLiteral("水廻り"))
                washroom = i;
        ASSERT_GE(washroom, 0);
        f.Combo1->setFocus();
        f.Combo1->setCurrentIndex(washroom);
        // The type sits in the low four bits: 0x70 keeps its upper bits and takes 14, giving 0x7E.
        EXPECT_EQ(rec().Flags, 0x7E);
        // The node's code must follow the record's flags.
        EXPECT_EQ(gDrawNode[node].Code, 0x7E);

        // A flag box by mouse: written once the release ticked it.
        EXPECT_USER_CLICK(f.CheckFlag[3]);
        QCoreApplication::processEvents();
        // Box 3 stands for 0x200, so 0x7E becomes 0x27E.
        EXPECT_EQ(rec().Flags, 0x27E);
        // By keyboard alone: nothing.
        // The focus put there as Tab puts it, the dialog in front.
        EXPECT_USER_FRONT(&f);
        // setFocus works even on a widget Tab cannot reach, so the policy is checked separately.
        ASSERT_TRUE(f.CheckFlag[4]->focusPolicy() & Qt::TabFocus);
        f.CheckFlag[4]->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // Taken afresh after the mouse writes, so that only the key press is measured.
        stamp = gChangeStamp[StampTag::Room];
        EXPECT_USER_KEY_TO(f.CheckFlag[4], Qt::Key_Space);
        QCoreApplication::processEvents();
        // The box shows its tick while the record keeps the old flags, so the two differ from here
        // on.
        EXPECT_EQ(f.CheckFlag[4]->Value(), 1);
        EXPECT_EQ(rec().Flags, 0x27E);
        EXPECT_EQ(gChangeStamp[StampTag::Room], stamp);

        // A label mode.
        EXPECT_USER_CLICK(f.roomMeiDsp[1]);
        QCoreApplication::processEvents();
        EXPECT_EQ(rec().LabelMode, 1);
    });
}

TEST_F(RoomAttrFormTest, ColourFromTheDialogCancelWritesNothing)
{
    edit([&](RoomAttrForm& f) {
        const int32_t stamp = gChangeStamp[StampTag::Room];
        // The empty answer stands for Cancel. Answers are queued before the click that opens the
        // colour dialog.
        ui->pushColorAnswer({});
        EXPECT_USER_CLICK(f.Command2);
        EXPECT_EQ(gChangeStamp[StampTag::Room], stamp);
        platform::ColorDialogResult chosen;
        chosen.accepted = true;
        chosen.color = 0x00FF00;
        ui->pushColorAnswer(chosen);
        EXPECT_USER_CLICK(f.Command2);
        EXPECT_EQ(rec().Color, 0x00FF00);
        EXPECT_EQ(f.roomImage->FillColor(), 0x00FF00u);
    });
}

TEST_F(RoomAttrFormTest, ChosenSheetReplacesTheRoomsRowsNoneDeletesThem)
{
    auto dblClick = [](RoomAttrForm& f, const QString& text) {
        for (int i = 0; i < f.List1->ListCount(); ++i)
            if (f.List1->List(i) == text) {
                // The item's rectangle is in viewport coordinates, so the clicks go to the
                // viewport and not to the list itself.
                const QRect r = f.List1->visualItemRect(f.List1->item(i));
                EXPECT_EQ(userinput::click(f.List1->viewport(), Qt::LeftButton, {}, r.center()), QString());
                EXPECT_EQ(userinput::doubleClick(f.List1->viewport(), Qt::LeftButton, {}, r.center()), QString());
                return;
            }
        // Reached only when no row has the text; without it a missing row would pass unnoticed.
        ADD_FAILURE() << text.toStdString();
    };
    edit([&](RoomAttrForm& f) {
        // The sheet tab and the sheet list are in sight: the user clicks them.
        ASSERT_USER_CLICK(f.HenkouBtn);
        // The "none" row plus sheets 8 and 7; sheet 9 is for another room type.
        ASSERT_EQ(f.List1->ListCount(), 3);
        EXPECT_EQ(f.List1->List(0), QStringLiteral("　＜なし＞"));
        EXPECT_EQ(f.List1->List(1), QStringLiteral("洋室簡易"));   // DispCode order
        EXPECT_EQ(f.List1->ListIndex(), 0);

        dblClick(f, QStringLiteral("洋室標準"));
        EXPECT_EQ(roomRows(node), (QStringList{QStringLiteral("10/2/7"), QStringLiteral("20/1/7")}));
        EXPECT_EQ(rec().SheetId, 7);
        EXPECT_EQ(f.SheetNameLbl->Caption(), QStringLiteral("洋室標準"));
        EXPECT_EQ(f.DBGrid1->rowCount(), 2);
        EXPECT_EQ(f.DBGrid1->item(0, 3)->text(), QStringLiteral("フローリング"));   // part order

        // A failing statement: one message, rows and record as before.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("ALTER TABLE \"積算部屋マスタ\" RENAME TO \"x\"")));
        ui->calls.clear();
        dblClick(f, QStringLiteral("洋室簡易"));
        EXPECT_EQ(ui->msgBoxPrompts().size(), 1);
        EXPECT_EQ(roomRows(node), (QStringList{QStringLiteral("10/2/7"), QStringLiteral("20/1/7")}));
        EXPECT_EQ(rec().SheetId, 7);
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("ALTER TABLE \"x\" RENAME TO \"積算部屋マスタ\"")));

        // Choosing "none" deletes the rows and sets the sheet id to 0, which brings back the unset
        // caption.
        dblClick(f, QStringLiteral("　＜なし＞"));
        EXPECT_TRUE(roomRows(node).isEmpty());
        EXPECT_EQ(rec().SheetId, 0);
        EXPECT_EQ(f.SheetNameLbl->Caption(), QStringLiteral("未設定"));
        EXPECT_EQ(f.DBGrid1->rowCount(), 0);
    });
}

TEST_F(RoomAttrFormTest, MouldingOutOfRangeDisablesCloseAndOkClearsTheSelection)
{
    edit([&](RoomAttrForm& f) {
        // Both limits, 0 and 30000, are allowed. Starting with a bad value also shows that the
        // button comes back once the text is good. No Enter is sent, so the check follows the
        // typing.
        for (const auto& [text, enabled] : {std::pair{"30001", false}, {"30000", true}, {"0", true}, {"-1", false}}) {
            EXPECT_USER_CLICK_TO_TYPE(f.Text1[0]);
            EXPECT_USER_TYPE_OVER(f.Text1[0], QString::fromLatin1(text));
            EXPECT_EQ(f.Command1[0]->isEnabled(), enabled) << text;
        }
    });
    // A dialog that is gone and one that is only hidden both count as closed.
    EXPECT_EQ(RoomAttrForm::existing() == nullptr || !RoomAttrForm::existing()->isVisible(), true);
    EXPECT_EQ(form->selectNode, -1);
}

TEST_F(RoomAttrFormTest, EveryControlOfTheFirstTabLiesInsideTheDialogUncovered)
{
    edit([&](RoomAttrForm& f) {
        QStringList faults;
        for (QWidget* w : f.findChildren<QWidget*>()) {
            // Controls on the tabs behind are not visible and are passed over, as are separate
            // windows.
            if (!w->isVisible() || w->isWindow() || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                                                      || qobject_cast<QComboBox*>(w) || qobject_cast<QListWidget*>(w)))
                continue;
            const QString why = userinput::whyNotClickable(w);
            // Reasons are collected so that one run names every badly placed control.
            if (!why.isEmpty())
                faults << why;
        }
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("; ")).toStdString();
        // The loop skips hidden controls silently, so these three are checked by name.
        EXPECT_TRUE(userinput::clickable(f.HenkouBtn));
        EXPECT_TRUE(userinput::clickable(f.Text1[0]));
        EXPECT_TRUE(userinput::clickable(f.List1));
    });
}
