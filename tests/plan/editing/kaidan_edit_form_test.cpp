// The stair edit dialog opened from the plan window's "階段情報変更" on a
// selected stair, driven by the mouse and the keyboard while it is modal.
#include <functional>

#include <QLineEdit>
#include <QTimer>

#include "editing_fixture.h"
#include "app/dialogs/kaidan_edit_form.h"
#include "plan/model/storey_levels.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/user_input.h"
#include "support/when_shown.h"

namespace {
// Pure red pixels of the preview: the selected part.
int redPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // The limits leave room for slightly blended edge pixels: (220, 40, 40) counts as red,
            // while white and grey fail on green and blue.
            const QRgb c = img.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60)
                ++n;
        }
    return n;
}
} // namespace

class KaidanEditFormTest : public EditingTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, as the stair is drawn through the plan window.
        EditingTest::SetUp();
        ring = stairRing(1000);
    }
    void TearDown() override
    {
        // The dialog goes first, and pending events are run while the plan window still exists, so
        // that nothing of the dialog outlives what it refers to.
        KaidanEditForm::unload();
        QCoreApplication::processEvents();
        EditingTest::TearDown();
    }
    // Selects a part, then 階段情報変更 from the pop-up of a right click on
    // it; `drive` acts on the open dialog, and Cancel closes it if `drive`
    // did not.
    void edit(int16_t part, const std::function<void(KaidanEditForm&)>& drive)
    {
        form->ClearAllSelect();
        form->SetSelect(part, 0);
        bool ran = false;
        // The callback must be registered before the menu item is chosen: the dialog is modal, so
        // the choosing call returns only once the dialog is closed, and `drive` has to run inside
        // it.
        whenShown<KaidanEditForm>([&](KaidanEditForm& dlg) {
            ran = true;
            drive(dlg);
            // "設定" or Cancel in `drive` may already have closed the dialog, so it is looked up
            // again before dlg is used. Left open, it would block the test.
            if (KaidanEditForm::existing() && KaidanEditForm::existing()->isVisible())
                EXPECT_USER_CLICK(dlg.cmdCancel);
        });
        // The first point is a corner of the part; 450 further on both axes lies inside it, so the
        // right click hits the selected part.
        const PlanPoint at{gDrawNode[part].Points[0].x + 450, gDrawNode[part].Points[0].y + 450};
        EXPECT_EQ(choosePopupItemAt(at.x, at.y, {QStringLiteral("階段情報変更")}), QString());
        // Without this check a menu item that opens nothing would let the test pass with none of
        // its expectations run.
        EXPECT_TRUE(ran) << "階段情報変更 opened no dialog";
    }
    void clickPart(KaidanEditForm& dlg, int16_t part, Qt::MouseButton b = Qt::LeftButton)
    {
        const PlanPoint c{gDrawNode[part].Points[0].x + 450, gDrawNode[part].Points[0].y + 450};
        // The preview has its own scale, so the plan point is converted to a pixel of the picture
        // before clicking.
        const QPointF p = dlg.Picture1->toPixel(c.x, c.y);
        EXPECT_EQ(userinput::click(dlg.Picture1, b, Qt::NoModifier, p.toPoint()).toStdString(), "");
    }
    void clickOutside(KaidanEditForm& dlg) { EXPECT_EQ(userinput::click(dlg.Picture1, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2)).toStdString(), ""); }
    void typeSteps(KaidanEditForm& dlg, const QString& text)
    {
        // Selecting the text first makes the typed keys replace the old count instead of extending
        // it.
        dlg.txtSteps->lineEdit()->selectAll();
        QTest::keyClicks(dlg.txtSteps->lineEdit(), text);
    }
    void typeLevel(KaidanEditForm& dlg, int box, const QString& text)
    {
        dlg.txtLevel[size_t(box)]->lineEdit()->selectAll();
        // Deleting first lets an empty text clear the box, since typing no keys would leave the
        // old level in place.
        QTest::keyClick(dlg.txtLevel[size_t(box)]->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(dlg.txtLevel[size_t(box)]->lineEdit(), text);
    }
    // The part must already have a record: RecIndex is -1 without one and would index outside the
    // valid range.
    KaidanRec& rec(int16_t part) { return gKaidanRec[gDrawNode[part].RecIndex]; }

    std::array<int16_t, 3> ring{};
};

TEST_F(KaidanEditFormTest, OpeningOnAnyPartShowsTheWholeStairWithNothingPicked)
{
    // The preview is drawn at a scale of its own, so the plan window's scale must be the same
    // while the dialog is open and after it closes.
    const double scaleX = gViewScaleX, scaleY = gViewScaleY;
    edit(ring[1], [&](KaidanEditForm& dlg) {
        // The dialog was opened on the second part, yet it works on the whole ring and finds its
        // head.
        EXPECT_EQ(dlg.HeadNode(), ring[0]);
        ASSERT_EQ(dlg.PartCount(), 3);
        // From the head's successor round to the head.
        EXPECT_EQ(dlg.Part(0).Node, ring[1]);
        EXPECT_EQ(dlg.Part(2).Node, ring[0]);
        EXPECT_EQ(dlg.SelectedPart(), -1);
        EXPECT_TRUE(dlg.txtSteps->Text().isEmpty());
        EXPECT_EQ(redPixels(dlg.Picture1->Image()), 0);
        EXPECT_EQ(gViewScaleX, scaleX);
        EXPECT_EQ(gViewScaleY, scaleY);
        // A click picks a part and draws it red; one outside every part drops it.
        clickPart(dlg, ring[2]);
        EXPECT_EQ(dlg.SelectedPart(), ring[2]);
        // 3 is the step count of a newly made record; nothing has been typed yet.
        EXPECT_EQ(dlg.txtSteps->Text(), QStringLiteral("3"));
        EXPECT_TRUE(dlg.txtSteps->isEnabled());
        EXPECT_EQ(dlg.lblKind->Caption(), QStringLiteral("直上り口"));
        EXPECT_GT(redPixels(dlg.Picture1->Image()), 0);
        clickOutside(dlg);
        EXPECT_EQ(dlg.SelectedPart(), -1);
        EXPECT_TRUE(dlg.txtSteps->Text().isEmpty());
        EXPECT_FALSE(dlg.txtSteps->isEnabled());
        EXPECT_EQ(redPixels(dlg.Picture1->Image()), 0);
    });
    EXPECT_EQ(gViewScaleX, scaleX);
    // The records missing at opening were made and stay.
    for (int16_t p : ring)
        EXPECT_NE(gDrawNode[p].RecIndex, -1);
}

TEST_F(KaidanEditFormTest, StepCountsAreWrittenOnSettingOnly)
{
    const int32_t stamp = gChangeStamp[StampTag::Kaidan];
    edit(ring[0], [&](KaidanEditForm& dlg) {
        clickPart(dlg, ring[1]);
        typeSteps(dlg, QStringLiteral("12"));
        // Picking another part takes the 12 into the dialog's own list only. The record still
        // holds 3 until "設定" is pressed, which also takes the 7 still in the box.
        clickPart(dlg, ring[2]);
        typeSteps(dlg, QStringLiteral("7"));
        EXPECT_EQ(rec(ring[1]).Steps, 3);
        // "設定" with the box still holding the last count.
        EXPECT_USER_CLICK(dlg.cmdSet);
    });
    EXPECT_EQ(rec(ring[1]).Steps, 12);
    EXPECT_EQ(rec(ring[2]).Steps, 7);
    EXPECT_EQ(rec(ring[0]).Steps, 3);
    // The change stamp must move when records are written, which is how a stored change can be
    // noticed.
    EXPECT_NE(gChangeStamp[StampTag::Kaidan], stamp);
}

TEST_F(KaidanEditFormTest, AStepCountTooLongIsRefusedAndTheClickStillPicks)
{
    edit(ring[0], [&](KaidanEditForm& dlg) {
        clickPart(dlg, ring[1]);
        // Beeps may have been counted before this point, so only the difference is checked.
        const int before = beeps();
        typeSteps(dlg, QStringLiteral("999999"));
        // The count is checked when the pick changes. The refusal beeps and shows one message,
        // part 0 keeps its 3 steps, and the new pick goes ahead.
        clickPart(dlg, ring[2]);
        EXPECT_EQ(beeps(), before + 1);
        EXPECT_EQ(ui->msgBoxPrompts(), QStringList({QStringLiteral("段数が不正なため変更は無視されます")}));
        EXPECT_EQ(dlg.SelectedPart(), ring[2]);
        EXPECT_EQ(dlg.Part(0).Steps, 3);
        EXPECT_USER_CLICK(dlg.cmdSet);
    });
    EXPECT_EQ(rec(ring[1]).Steps, 3);
}

TEST_F(KaidanEditFormTest, TheStepBoxTakesDigitsOnly)
{
    edit(ring[0], [&](KaidanEditForm& dlg) {
        clickPart(dlg, ring[1]);
        const int before = beeps();
        // The letter and the minus sign are refused with a beep each, leaving 15.
        typeSteps(dlg, QStringLiteral("1a-5"));
        EXPECT_EQ(dlg.txtSteps->Text(), QStringLiteral("15"));
        EXPECT_EQ(beeps(), before + 2);
    });
}

TEST_F(KaidanEditFormTest, ARightClickChecksTheBoxButKeepsThePick)
{
    edit(ring[0], [&](KaidanEditForm& dlg) {
        clickPart(dlg, ring[1]);
        typeSteps(dlg, QStringLiteral("5"));
        // The right click takes the typed 5 into the dialog's list, as a left click would, but
        // does not move the pick to the part under it.
        clickPart(dlg, ring[2], Qt::RightButton);
        EXPECT_EQ(dlg.SelectedPart(), ring[1]);
        EXPECT_EQ(dlg.Part(0).Steps, 5);
    });
}

TEST_F(KaidanEditFormTest, LevelsShowAutomaticAndAreStoredAsTyped)
{
    struct Case {
        // The stored levels decide how the boxes open: 0 shows as "自動", and -1 disables the box
        // and must survive "設定" unchanged. In the third case the cleared start box turns 300 into
        // 0, which is automatic again, while the typed 2400 replaces 2700.
        int32_t bottom, top;
        const char* typedEnd;   // nullptr: untouched
        const char* typedStart;
        bool enabled;
        int32_t storedBottom, storedTop;
    };
    const Case cases[] = {
        {0, 0, nullptr, nullptr, true, 0, 0},
        {-1, -1, nullptr, nullptr, false, -1, -1},
        {300, 2700, "2400", "", true, 0, 2400},
        // A level the record cannot hold is refused: the box keeps "自動".
        {0, 0, "99999999999", nullptr, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        // The record has to exist before its heights can be set through rec().
        CommonModule::CreateKaidanRecord(ring[0]);
        rec(ring[0]).StartHeight = c.bottom;
        rec(ring[0]).EndHeight = c.top;
        edit(ring[0], [&](KaidanEditForm& dlg) {
            if (c.bottom == 0 && c.top == 0) {
                EXPECT_EQ(dlg.txtLevel[0]->Text(), QStringLiteral("自動"));
                EXPECT_EQ(dlg.txtLevel[1]->Text(), QStringLiteral("自動"));
            }
            EXPECT_EQ(dlg.txtLevel[0]->isEnabled(), c.enabled);
            // Box 0 holds the end level and box 1 the start level, the reverse of the order in the
            // table.
            if (c.typedEnd)
                typeLevel(dlg, 0, QString::fromLatin1(c.typedEnd));
            if (c.typedStart)
                typeLevel(dlg, 1, QString::fromLatin1(c.typedStart));
            EXPECT_USER_CLICK(dlg.cmdSet);
        });
        EXPECT_EQ(rec(ring[0]).StartHeight, c.storedBottom);
        EXPECT_EQ(rec(ring[0]).EndHeight, c.storedTop);
        // Detaches the record, so the next case begins with a part that has none.
        gDrawNode[ring[0]].RecIndex = -1;
    }
}

TEST_F(KaidanEditFormTest, CancelWritesNothing)
{
    for (int16_t p : ring)
        CommonModule::CreateKaidanRecord(p);
    rec(ring[0]).EndHeight = 2700;
    // Read after the records are made and filled, so that only the dialog could change it from
    // here.
    const int32_t stamp = gChangeStamp[StampTag::Kaidan];
    edit(ring[0], [&](KaidanEditForm& dlg) {
        // A count and a level are both left typed but not set, so that Cancel has something to
        // discard in each kind of box.
        clickPart(dlg, ring[0]);
        typeSteps(dlg, QStringLiteral("9"));
        typeLevel(dlg, 0, QStringLiteral("2400"));
        EXPECT_USER_CLICK(dlg.cmdCancel);
    });
    EXPECT_EQ(rec(ring[0]).Steps, 3);
    EXPECT_EQ(rec(ring[0]).EndHeight, 2700);
    EXPECT_EQ(gChangeStamp[StampTag::Kaidan], stamp);
}
