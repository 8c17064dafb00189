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
#include "support/when_shown.h"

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
    // "部屋名変更" from the pop-up of a right click on the room under the
    // label, as the user renames it; `drive` acts on the modal dialog, and
    // Cancel closes it if `drive` did not.
    void rename(const std::function<void(RoomNameForm&)>& drive)
    {
        showLabel();
        bool ran = false;
        whenShown<RoomNameForm>([&](RoomNameForm& dlg) {
            ran = true;
            drive(dlg);
            if (dlg.isVisible())
                EXPECT_USER_CLICK(dlg.cmdCancel);
        });
        EXPECT_EQ(choosePopupItemAt(700, 700, {QStringLiteral("部屋名変更")}), QString());
        EXPECT_TRUE(ran) << "部屋名変更 opened no dialog";
    }

    int16_t r = -1;
};

