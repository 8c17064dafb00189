#pragma once
// A selected room whose name label lies over it on the plan canvas, and the
// room-name dialog run from "部屋名変更".
#include <functional>

#include <QTimer>

#include "editing_fixture.h"
#include "plan/draw/labels.h"
#include "app/dialogs/room_name_form.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "support/user_input.h"

class RoomLabelTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        r = room({{0, 0}, {3640, 0}, {3640, 2730}, {0, 2730}});
        gRoomRec[gDrawNode[r].RecIndex].LabelText = QStringLiteral("洋室");
        showLabel();
        ASSERT_TRUE(selected(r));
        ASSERT_TRUE(label().Visible);
        ASSERT_FALSE(label().Caption.isEmpty());
        ASSERT_EQ(form->nameLabelNode, r);
    }
    void TearDown() override
    {
        RoomNameForm::unload();
        QCoreApplication::processEvents();
        EditingTest::TearDown();
    }
    // The pointer over the selected room lays the label over its name.
    void showLabel()
    {
        if (!selected(r))
            click(600, 600);
        move(700, 700);
    }
    platform::OverlayLabel& label() { return form->mainCanvas->Label(QStringLiteral("NameLabel")); }
    RoomRec& rec() { return gRoomRec[gDrawNode[r].RecIndex]; }
    PlanPoint labelCentre()
    {
        return {int32_t(label().Left + label().Width / 2), int32_t(label().Top + label().Height / 2)};
    }
    // The canvas distance the mouse really covers between two plan points.
    double covered(double from, double to) const
    {
        return form->mainCanvas->fromPixel(pixel(to, 0).x(), 0).x()
               - form->mainCanvas->fromPixel(pixel(from, 0).x(), 0).x();
    }
    // "部屋名変更" on the room under the label; `drive` acts on the modal dialog.
    void rename(const std::function<void(RoomNameForm&)>& drive)
    {
        // The pointer first: each event it sends runs the event loop, which
        // would run the dialog's driver before the dialog is open.
        showLabel();
        bool ran = false;
        QTimer::singleShot(0, [&] {
            RoomNameForm* dlg = RoomNameForm::existing();
            ASSERT_TRUE(dlg && dlg->isVisible());
            ran = true;
            drive(*dlg);
            if (dlg->isVisible())
                EXPECT_USER_CLICK(dlg->cmdCancel);
        });
        form->OnMnuEditClick();   // opening the menu enables the item
        form->mnu(QStringLiteral("mnuEditRoomName")).trigger();
        EXPECT_TRUE(ran);
    }

    int16_t r = -1;
};

