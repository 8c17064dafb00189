// "幅木・廻り縁" run from the room menu on the selected room.
#include <functional>

#include <QLineEdit>
#include <QTimer>

#include "plan/editing/editing_fixture.h"
#include "plan/model/naikan_tables.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/key_input.h"
#include "support/user_input.h"
#include "views/room_deco_form.h"
#include "support/modal_guard.h"

namespace {

class RoomDecoTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        r = room({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        click(600, 600);
        ASSERT_TRUE(selected(r));
        ASSERT_NE(trim(), nullptr);
        trim()->SkirtingHeight = 60;
        trim()->MouldingHeight = 35;
    }
    void TearDown() override
    {
        RoomDecoForm::unload();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditingTest::TearDown();
    }
    NaikanRoomRec* trim() { return gNaikanRooms.find(gDrawNode[r].RecIndex); }
    // The menu item's handler on the selected room; `drive` acts on the
    // modal dialog as the user does once it is active.
    void editByTheHiddenItemsHandler(const std::function<void(RoomDecoForm&)>& drive)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            modalguard::answerActiveModal([&] {
                RoomDecoForm* dlg = RoomDecoForm::existing();
                ASSERT_TRUE(dlg && dlg->isVisible());
                EXPECT_EQ(userinput::waitForKeys(dlg).toStdString(), "");
                ran = true;
                drive(*dlg);
                if (dlg->isVisible())
                    EXPECT_USER_CLICK(dlg->Command1[1]);
                // A failed click must fail the test, not leave it waiting.
                if (dlg->isVisible())
                    dlg->hide();
            }, false);
        });
        // The item stays hidden in the edit menu (no user reaches it there,
        // and a hidden item is never enabled): its handler is run on the
        // selected room.
        ASSERT_FALSE(form->mnu(QStringLiteral("mnuHabakiMawaribuchi")).Visible());
        form->OnMnuHabakiMawaribuchiClick();
        EXPECT_TRUE(ran);
    }
    // The user clicks into the box, selects its text and types over it.
    static void type(RoomDecoForm& dlg, platform::TextBox* box, const QString& text)
    {
        EXPECT_USER_CLICK(box->lineEdit());
        EXPECT_WINDOW_KEY(&dlg, Qt::Key_A, Qt::ControlModifier);
        EXPECT_WINDOW_KEY(&dlg, Qt::Key_Delete);
        EXPECT_EQ(userinput::typeToWindow(&dlg, text), QString());
    }

    int16_t r = -1;
};

TEST_F(RoomDecoTest, OpenedByTheHiddenMenuItemsHandlerOkIsOnlyOfferedWhileBothSizesLieBetweenZeroAnd30000)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"30001", false}, {"-1", false}, {"", false}, {"abc", false},
                          {"0", true},      {"30000", true}, {"120", true}};
    editByTheHiddenItemsHandler([&](RoomDecoForm& dlg) {
        EXPECT_EQ(dlg.Text1[0]->Text(), QStringLiteral("60"));
        EXPECT_EQ(dlg.Text1[1]->Text(), QStringLiteral("35"));
        EXPECT_TRUE(dlg.Command1[0]->isEnabled());
        for (int box = 0; box < 2; ++box)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(box));
                type(dlg, dlg.Text1[box], QString::fromLatin1(c.text));
                EXPECT_EQ(dlg.Command1[0]->isEnabled(), c.ok);
                type(dlg, dlg.Text1[box], QStringLiteral("50"));
            }
        // A bad cornice keeps OK off while the skirting is edited to a good
        // value, and mending the cornice turns it on.
        type(dlg, dlg.Text1[1], QStringLiteral("30001"));
        type(dlg, dlg.Text1[0], QStringLiteral("70"));
        EXPECT_FALSE(dlg.Command1[0]->isEnabled());
        type(dlg, dlg.Text1[1], QStringLiteral("40"));
        EXPECT_TRUE(dlg.Command1[0]->isEnabled());
    });
    EXPECT_EQ(trim()->SkirtingHeight, 60);
    EXPECT_EQ(trim()->MouldingHeight, 35);
}

TEST_F(RoomDecoTest, OpenedByTheHiddenMenuItemsHandlerOkWritesBothSizesIntoTheRoomAndCancelLeavesThem)
{
    const int32_t stamp = gChangeStamp[StampTag::Room];
    editByTheHiddenItemsHandler([&](RoomDecoForm& dlg) {
        type(dlg, dlg.Text1[0], QStringLiteral("30000"));
        type(dlg, dlg.Text1[1], QStringLiteral("0"));
        EXPECT_WINDOW_KEY(&dlg, Qt::Key_Return);   // swallowed
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_USER_CLICK(dlg.Command1[0]);
    });
    EXPECT_EQ(trim()->SkirtingHeight, 30000);
    EXPECT_EQ(trim()->MouldingHeight, 0);
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);

    // OK then Cancel: the second closing answers as cancelled.
    editByTheHiddenItemsHandler([&](RoomDecoForm& dlg) {
        EXPECT_EQ(dlg.Text1[0]->Text(), QStringLiteral("30000"));
        type(dlg, dlg.Text1[0], QStringLiteral("90"));
        EXPECT_WINDOW_KEY(&dlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(RoomDecoForm::instance().OK());
    EXPECT_EQ(trim()->SkirtingHeight, 30000);
}

TEST_F(RoomDecoTest, TheThreeDBoxesShowOnlyWhenPreset)
{
    RoomDecoForm& f = RoomDecoForm::instance();
    EXPECT_FALSE(f.Check1[0]->Visible());
    f.Set3DFlag(true, false);
    EXPECT_TRUE(f.Check1[0]->Visible() && f.Check1[1]->Visible());
    EXPECT_TRUE(f.GetM3DFlag());
    EXPECT_FALSE(f.GetH3DFlag());
}

} // namespace
