// A room's name label dragged by the mouse to a new place on the plan.
#include "room_label_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include "support/user_input.h"

TEST_F(RoomLabelTest, DraggingTheLabelStoresItsNewPlaceAndMarksRoomsChanged)
{
    const PlanPoint before = rec().LabelPos;
    const std::vector<PlanPoint> outline = pointsOf(r);
    const int32_t stamp = gChangeStamp[StampTag::Room];
    const PlanPoint c = labelCentre();
    press(c.x, c.y);
    move(c.x + 500, c.y, Qt::LeftButton);
    move(c.x + 1000, c.y, Qt::LeftButton);
    release(c.x + 1000, c.y);
    EXPECT_EQ(rec().LabelPos.x, vb::CLng(before.x + covered(c.x, c.x + 1000)));
    EXPECT_NEAR(rec().LabelPos.x, before.x + 1000, gViewScaleX);
    EXPECT_EQ(rec().LabelPos.y, before.y);
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);
    EXPECT_EQ(pointsOf(r), outline);
    EXPECT_TRUE(selected(r));
    // The label lies on the stored place after the redraw.
    EXPECT_TRUE(label().Visible);
    EXPECT_DOUBLE_EQ(label().Left, rec().LabelPos.x - gViewScaleX);
}

TEST_F(RoomLabelTest, APressAndReleaseWithoutMovingKeepsThePlaceButMarksTheDrawingChanged)
{
    const PlanPoint before = rec().LabelPos;
    const int32_t stamp = gChangeStamp[StampTag::Room];
    const PlanPoint c = labelCentre();
    press(c.x, c.y);
    release(c.x, c.y);
    EXPECT_EQ(rec().LabelPos, before);
    EXPECT_NE(gChangeStamp[StampTag::Room], stamp);
}

// The right button on a room's label opens the edit popup and moves
// nothing; on a fitting's call name it opens nothing.
TEST_F(RoomLabelTest, TheRightButtonOpensTheEditPopupAndDoesNotMoveTheLabel)
{
    bool opened = false;
    QStringList enabled;
    const auto closePopupWhenOpen = [&] {
        opened = false;
        enabled.clear();
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            opened = true;
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->isEnabled() && !a->isSeparator())
                    enabled << a->text();
            menu->close();
        });
    };
    const PlanPoint before = rec().LabelPos;
    const double left = label().Left;
    const PlanPoint c = labelCentre();
    closePopupWhenOpen();
    press(c.x, c.y, Qt::RightButton);
    move(c.x + 1000, c.y, Qt::RightButton);
    release(c.x + 1000, c.y, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(enabled.contains(QStringLiteral("部屋名変更"))) << enabled.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(rec().LabelPos, before);
    EXPECT_EQ(label().Left, left);
    EXPECT_TRUE(selected(r));

    const int16_t fit = add(4, ObjKind::Tategu, 0, {{0, 0}, {910, 0}});
    gDrawNode[fit].RecIndex = FileIOModule::AllocTateguRec();
    gTateguRec[gDrawNode[fit].RecIndex].NameText = QStringLiteral("WD1");
    move(c.x, c.y);
    form->nameLabelNode = fit;   // the label lying over the fitting's call name
    closePopupWhenOpen();
    press(c.x, c.y, Qt::RightButton);
    release(c.x, c.y, Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
}

TEST_F(RoomLabelTest, FlowDisplayMembership)
{
    gBihinDef.redim(1);
    gBihinDef[1].Code = 305;
    gBihinDef[1].Name = QStringLiteral("車");
    gBihinDef[1].Category = 1004;
    const int16_t stair = stairRing(8000)[0];
    const int16_t builtIn = add(1, ObjKind::Bihin, 120, {{0, 0}, {100, 0}});
    const int16_t catalogue = add(1, ObjKind::Bihin, 305, {{0, 0}, {100, 0}});
    EXPECT_EQ(form->IsFlowDisp(r, 1), kTrue);
    EXPECT_EQ(form->IsFlowDisp(r, 5), kFalse);
    EXPECT_EQ(form->IsFlowDisp(stair, 5), kTrue);
    EXPECT_EQ(form->IsFlowDisp(builtIn, 5), kTrue);
    EXPECT_EQ(form->IsFlowDisp(catalogue, 5), kFalse);
    // In the remodel mode a room whose record flag is not positive is out.
    gRemodelMode = 1;
    for (int16_t sheet : {0, -1}) {
        rec().SheetId = sheet;
        EXPECT_EQ(form->IsFlowDisp(r, 1), kFalse);
    }
    rec().SheetId = 12;
    EXPECT_EQ(form->IsFlowDisp(r, 1), kTrue);
    gRemodelMode = 0;
}

TEST_F(RoomLabelTest, ADoubleClickOnTheLabelOpensTheRoomNameDialog)
{
    // On the screen, so that the double click goes where the user's does.
    form->show();
    QCoreApplication::processEvents();
    showLabel();
    const PlanPoint c = labelCentre();
    // The dialog opens inside the click's events: the driver waits for it.
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        RoomNameForm* dlg = RoomNameForm::existing();
        if (!dlg || !dlg->isVisible())
            return;
        poll.stop();
        shown = true;
        EXPECT_USER_CLICK(dlg->cmdCancel);
    });
    poll.start();
    // Press, release, and the second press that is the double click.
    EXPECT_EQ(userinput::doubleClick(form->mainCanvas, Qt::LeftButton, Qt::NoModifier, pixel(c.x, c.y)).toStdString(), "");
    QCoreApplication::processEvents();
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(rec().LabelText, QStringLiteral("洋室"));
}
