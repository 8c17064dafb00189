/*
 * Checks what a toolbar click does, first in the table that says which buttons it releases, then
 * on the window. ReleaseAfterClick is asked key by key for the buttons to let go and whether the
 * area zoom ends. The window tests click the same keys, or choose the menu items that press them,
 * and read back the command, its step, the zoom mode and the button values. Clicks within a test
 * build on each other, since a button can be seen to be released only if an earlier click pressed
 * it.
 */
#include "plan_window_fixture.h"

#include <QTest>

#include "app/toolbar_table.h"
#include "platform/ui/comctl.h"
#include "platform/ui/menu.h"
#include "support/user_input.h"

using platform::tbrPressed;
using platform::tbrUnpressed;

TEST(ToolbarTable, ReleaseAfterEachKey)
{
    const QStringList sheet = {QStringLiteral("kDispRoomInfo"), QStringLiteral("kDispRoomSpec")};
    ToolbarRelease r = ReleaseAfterClick(QStringLiteral("kInputRoom"));
    // The whole list is compared, so the order of the keys counts as well as their names.
    EXPECT_EQ(r.keys, sheet);
    EXPECT_TRUE(r.endAreaZoom);
    r = ReleaseAfterClick(QStringLiteral("kDummy"));
    EXPECT_EQ(r.keys, sheet);
    r = ReleaseAfterClick(QStringLiteral("kDispRoomInfo"));
    // The sheet display works the other way round and releases the input buttons. The counts 15
    // and 17 are fixed here, so a key added to either list or taken out of it has to be matched by
    // a new number.
    EXPECT_EQ(r.keys.size(), 15);
    EXPECT_FALSE(r.keys.contains(QStringLiteral("kDummy")));
    EXPECT_TRUE(r.endAreaZoom);
    r = ReleaseAfterClick(QStringLiteral("kInputSeinou"));
    EXPECT_EQ(r.keys.size(), 17);
    EXPECT_FALSE(r.endAreaZoom);
    // These keys name no single buttons in the checks; they ask for the whole group through
    // allGroupButtons.
    for (const char* k : {"kPointMove", "kHojyosen", "kInputHoui"}) {
        r = ReleaseAfterClick(QString::fromLatin1(k));
        EXPECT_TRUE(r.allGroupButtons) << k;
        EXPECT_TRUE(r.endAreaZoom) << k;
    }
    for (const char* k : {"kNewFile", "kOpenFile"}) {
        r = ReleaseAfterClick(QString::fromLatin1(k));
        EXPECT_TRUE(r.keys.isEmpty());
        EXPECT_TRUE(r.endAreaZoom) << k;
    }
    // Keys that leave the bar as it is. The last one, "kinputroom", shows that case matters: it
    // gets the empty result, while "kInputRoom" releases two buttons.
    for (const char* k : {"kSaveFile", "kDispFit", "kZoomUp", "kRedraw", "kGaiyou", "kPers", "kMitumori", "kinputroom"}) {
        r = ReleaseAfterClick(QString::fromLatin1(k));
        EXPECT_TRUE(r.keys.isEmpty()) << k;
        EXPECT_FALSE(r.endAreaZoom) << k;
        EXPECT_FALSE(r.allGroupButtons) << k;
    }
}

TEST_F(PlanWindowTest, ToolbarAfterStartUp)
{
    QStringList group;
    // Buttons are numbered from 1, so the loop includes ButtonCount itself.
    for (int i = 1; i <= form->SSPanelTop->ButtonCount(); ++i) {
        platform::ToolbarButton& b = form->SSPanelTop->Buttons(i);
        // kDispRoomInfo has the group style and is visible too, but it displays a sheet, so it is
        // kept out of the list of input buttons. The rest must come in the order of the bar.
        if (b.Style() == platform::tbrButtonGroup && b.Visible() && b.Key() != QLatin1String("kDispRoomInfo"))
            group << b.Key();
    }
    EXPECT_EQ(group, (QStringList{"kSelect", "kInputRoom", "kInputTategu", "kInputKabe", "kInputKaidan",
                                  "kInputBihin", "kInputKiso", "kInputYane", "kSunpou"}));
    EXPECT_EQ(form->button(QStringLiteral("kSunpou")).ToolTipText(), QStringLiteral("寸法"));
    EXPECT_FALSE(form->button(QStringLiteral("kGaikou")).Visible());
    EXPECT_FALSE(form->button(QStringLiteral("kLine")).Visible());
    EXPECT_FALSE(form->button(QStringLiteral("kInputHoui")).Visible());
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuShikichi")).Visible());
    EXPECT_EQ(form->mnu(QStringLiteral("mnuDispSunpou")).Caption(), QStringLiteral("自動寸法表示"));
}

TEST_F(PlanWindowTest, ToolbarDispatchStartsCommands)
{
    struct Case {
        const char* key;
        int cmd;
        int step;
    };
    // The roof key starts the tool its palette opens on, the eaves setting.
    const Case cases[] = {{"kSelect", 0, 0},       {"kInputRoom", 1, 0},   {"kInputTategu", 5, 2},
                 {"kInputKabe", 16, 0},    {"kInputKaidan", 27, 0}, {"kInputBihin", 17, 0},
                 {"kInputKiso", 25, 0},    {"kInputYane", 15, 0},   {"kSunpou", 75, 0},
                 {"kDispRoomInfo", 22, 0}};
    // Every key of the bar's command group that it shows has its case.
    QStringList listed, shown;
    for (const Case& c : cases)
        listed << QString::fromLatin1(c.key);
    for (int i = 1; i <= form->SSPanelTop->ButtonCount(); ++i) {
        platform::ToolbarButton& b = form->SSPanelTop->Buttons(i);
        if (b.Style() == platform::tbrButtonGroup && b.Visible())
            shown << b.Key();
    }
    // Sorting makes this a comparison of contents, not of order. It works both ways: a shown
    // button without a case fails, and so does a case whose button is hidden.
    listed.sort();
    shown.sort();
    EXPECT_EQ(listed, shown);
    // Nothing is reset between the cases, so each click also has to take over from the command
    // that the one before it started.
    for (const Case& c : cases) {
        clickToolKey(c.key);
        EXPECT_EQ(form->curCmd, c.cmd) << c.key;
        // The fitting input starts at its width step.
        EXPECT_EQ(form->cmdStep, c.step) << c.key;
        EXPECT_EQ(form->button(QString::fromLatin1(c.key)).Value(), tbrPressed) << c.key;
        // A bar left disabled by one command would swallow the next click of the loop.
        EXPECT_TRUE(form->SSPanelTop->isEnabled());
    }
    // The menu items press the same buttons.
    chooseItem("mnuInputRoom");
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(form->button(QStringLiteral("kInputRoom")).Value(), tbrPressed);
    chooseItem("mnuSelect");
    EXPECT_EQ(form->curCmd, 0);
    EXPECT_EQ(form->button(QStringLiteral("kSelect")).Value(), tbrPressed);
}

TEST_F(PlanWindowTest, SheetDisplayAndInputButtonsReleaseEachOther)
{
    // Puts room input in place first, so that the sheet display has a pressed button to release.
    clickToolKey("kInputRoom");
    clickToolKey("kDispRoomInfo");
    EXPECT_EQ(form->curCmd, 22);
    EXPECT_FALSE(form->gridDispFlag);
    EXPECT_EQ(form->button(QStringLiteral("kInputRoom")).Value(), tbrUnpressed);
    clickToolKey("kSelect");
    EXPECT_EQ(form->button(QStringLiteral("kDispRoomInfo")).Value(), tbrUnpressed);
}

TEST_F(PlanWindowTest, AreaZoomButtonAndOtherButtons)
{
    clickToolKey("kAreaZoom");
    EXPECT_EQ(form->areaZoomMode, 1);
    EXPECT_EQ(form->button(QStringLiteral("kAreaZoom")).Value(), tbrPressed);
    // "kInputSeinou" only releases buttons: the area zoom keeps running.
    clickToolKey("kInputSeinou");
    EXPECT_EQ(form->areaZoomMode, 1);
    // An input button ends it.
    clickToolKey("kInputRoom");
    EXPECT_EQ(form->areaZoomMode, 0);
    EXPECT_EQ(form->button(QStringLiteral("kAreaZoom")).Value(), tbrUnpressed);
    // Clicking the check button twice starts and ends it.
    clickToolKey("kAreaZoom");
    EXPECT_EQ(form->areaZoomMode, 1);
    clickToolKey("kAreaZoom");
    EXPECT_EQ(form->areaZoomMode, 0);
    EXPECT_EQ(form->button(QStringLiteral("kAreaZoom")).Value(), tbrUnpressed);
}

TEST_F(PlanWindowTest, RedrawButtonRedrawsEvenWhileSuppressed)
{
    form->show();
    QCoreApplication::processEvents();
    // A level below 0 holds drawing back. Starting at -3 shows that the button sets the level to 0
    // outright; raising it by one would leave -2 and draw nothing.
    form->gDrawLevel = -3;
    rec.calls.clear();
    clickToolKey("kRedraw");
    EXPECT_EQ(form->gDrawLevel, 0);
    EXPECT_FALSE(rec.calls.isEmpty());
    // So does the View menu's 再表示.
    form->gDrawLevel = -1;
    // Events still waiting are handled before the record is cleared, so that a late repaint is not
    // taken for the menu's redraw.
    QCoreApplication::processEvents();
    rec.calls.clear();
    chooseItem("mnuRedraw");
    EXPECT_EQ(form->gDrawLevel, 0);
    EXPECT_FALSE(rec.calls.isEmpty());
}

TEST_F(PlanWindowTest, ADisabledButtonDoesNothing)
{
    auto& b = form->button(QStringLiteral("kInputRoom"));
    QWidget* w = b.widget();
    ASSERT_NE(w, nullptr);
    form->show();
    QCoreApplication::processEvents();
    // Enabled, a click on it starts room input...
    EXPECT_USER_CLICK(w);
    EXPECT_EQ(form->curCmd, 1);
    EXPECT_EQ(b.Value(), tbrPressed);
    // Back to selection, which pops the room button up. Otherwise the checks further down could
    // not tell a click that did nothing from the state the first click left.
    EXPECT_USER_CLICK(form->button(QStringLiteral("kSelect")).widget());
    ASSERT_EQ(form->curCmd, 0);
    ASSERT_EQ(b.Value(), tbrUnpressed);
    // ...disabled, the same click does nothing: the user's click at its
    // place reaches the window, not the button.
    b.setEnabled(false);
    EXPECT_TRUE(userinput::whyNotClickable(w).endsWith(QStringLiteral(" is disabled")))
        << userinput::whyNotClickable(w).toStdString();
    // The click goes to the window's handle and not to a widget, so the button's centre has to be
    // mapped into the form's coordinates.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, w->mapTo(form, w->rect().center()));
    EXPECT_EQ(form->curCmd, 0);
    // Nor does its menu item, which presses the button.
    chooseItem("mnuInputRoom");
    EXPECT_EQ(form->curCmd, 0);
    b.setEnabled(true);
    // The hidden wall-change button is enabled for the menu's click only.
    chooseItem("mnuChangeKabeAttr");
    EXPECT_EQ(form->curCmd, 8);
    EXPECT_FALSE(form->button(QStringLiteral("kKabeChange")).Enabled());
}
