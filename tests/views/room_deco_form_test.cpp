// "幅木・廻り縁" run from the room menu on the selected room.
#include <functional>

#include <QLineEdit>
#include <QTimer>

#include "plan/editing/editing_fixture.h"
#include "plan/model/naikan_tables.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "views/room_deco_form.h"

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
    // The menu item on the selected room; `drive` acts on the modal dialog.
    void edit(const std::function<void(RoomDecoForm&)>& drive)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            RoomDecoForm* dlg = RoomDecoForm::existing();
            ASSERT_TRUE(dlg && dlg->isVisible());
            ran = true;
            drive(*dlg);
            if (dlg->isVisible())
                QTest::mouseClick(dlg->Command1[1], Qt::LeftButton);
        });
        // The item sits hidden in the edit menu until the room menu shows
        // it; opening the menu enables it for one selected room.
        platform::MenuItem& item = form->mnu(QStringLiteral("mnuHabakiMawaribuchi"));
        item.setVisible(true);
        form->OnMnuEditClick();
        ASSERT_TRUE(item.Enabled());
        item.trigger();
        EXPECT_TRUE(ran);
    }
    static void type(platform::TextBox* box, const QString& text)
    {
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }

    int16_t r = -1;
};

TEST_F(RoomDecoTest, OkIsOnlyOfferedWhileBothSizesLieBetweenZeroAnd30000)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {{"30001", false}, {"-1", false}, {"", false}, {"abc", false},
                          {"0", true},      {"30000", true}, {"120", true}};
    edit([&](RoomDecoForm& dlg) {
        EXPECT_EQ(dlg.Text1[0]->Text(), QStringLiteral("60"));
        EXPECT_EQ(dlg.Text1[1]->Text(), QStringLiteral("35"));
        EXPECT_TRUE(dlg.Command1[0]->isEnabled());
        for (int box = 0; box < 2; ++box)
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.text) + " in box " + std::to_string(box));
                type(dlg.Text1[box], QString::fromLatin1(c.text));
                EXPECT_EQ(dlg.Command1[0]->isEnabled(), c.ok);
                type(dlg.Text1[box], QStringLiteral("50"));
            }
        // A bad cornice keeps OK off while the skirting is edited to a good
        // value, and mending the cornice turns it on.
        type(dlg.Text1[1], QStringLiteral("30001"));
        type(dlg.Text1[0], QStringLiteral("70"));
        EXPECT_FALSE(dlg.Command1[0]->isEnabled());
        type(dlg.Text1[1], QStringLiteral("40"));
        EXPECT_TRUE(dlg.Command1[0]->isEnabled());
    });
    EXPECT_EQ(trim()->SkirtingHeight, 60);
    EXPECT_EQ(trim()->MouldingHeight, 35);
}

TEST_F(RoomDecoTest, OkWritesBothSizesIntoTheRoomAndCancelLeavesThem)
{
    const int32_t stamp = gChangeStamp[StampTag::Room];
    edit([&](RoomDecoForm& dlg) {
        type(dlg.Text1[0], QStringLiteral("30000"));
        type(dlg.Text1[1], QStringLiteral("0"));
        QTest::keyClick(dlg.Text1[1]->lineEdit(), Qt::Key_Return);   // swallowed
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(dlg.Command1[0], Qt::LeftButton);
    });
    EXPECT_EQ(trim()->SkirtingHeight, 30000);
    EXPECT_EQ(trim()->MouldingHeight, 0);
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);

    // OK then Cancel: the second closing answers as cancelled.
    edit([&](RoomDecoForm& dlg) {
        EXPECT_EQ(dlg.Text1[0]->Text(), QStringLiteral("30000"));
        type(dlg.Text1[0], QStringLiteral("90"));
        QTest::keyClick(&dlg, Qt::Key_Escape);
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
