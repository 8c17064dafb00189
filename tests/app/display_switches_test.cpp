// The View menu's display switches and the grey display of selected fixtures.
#include "canvas_input_fixture.h"
#include "platform/io/registry.h"
#include "platform/ui/menu.h"

namespace {

// The default "unset" tells a key that was never written from a stored "0" or "-1".
QString stored(const char* key)
{
    return vb::GetSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"), QString::fromLatin1(key),
                          QStringLiteral("unset"));
}

// The switches are kept in the settings store, which outlives the window, so TearDown deletes the
// whole section and the next test starts from the defaults.
class DisplaySwitchesTest : public CanvasInputTest {
protected:
    void TearDown() override
    {
        vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
        CanvasInputTest::TearDown();
    }
    // A fresh window, as after a restart of the program.
    void reload()
    {
        VozurForm::unload();
        QCoreApplication::processEvents();
        // The pointer inherited from the base fixture still names the unloaded window and has to
        // be renewed before use.
        form = &VozurForm::instance();
        form->SetupMainMenus();
    }
};

} // namespace

TEST_F(DisplaySwitchesTest, DimensionSwitchIsRememberedAcrossARestartAndCallNamesStartOff)
{
    // Values left by earlier runs would hide the defaults, and these are read as the window loads,
    // hence the reload.
    vb::DeleteSetting(QStringLiteral("TAMRIX2"), QStringLiteral("Vozur"));
    reload();
    EXPECT_EQ(form->gDispSunpouFlag, -1);   // no key: on
    EXPECT_EQ(form->gDispTateguKosyouFlag, 0);

    chooseItem("mnuDispSunpou");
    EXPECT_EQ(form->gDispSunpouFlag, 0);
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuDispSunpou")).Checked());
    EXPECT_EQ(stored("DispHeimenSunpou"), QStringLiteral("0"));
    chooseItem("mnuTateguKosyou");
    EXPECT_EQ(form->gDispTateguKosyouFlag, -1);
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuTateguKosyou")).Checked());
    EXPECT_EQ(stored("DispTateguKosyou"), QStringLiteral("-1"));

    reload();
    EXPECT_EQ(form->gDispSunpouFlag, 0);
    // The -1 stored above is not taken up at the start: call names begin off again, unlike the
    // dimensions, which keep their state.
    EXPECT_EQ(form->gDispTateguKosyouFlag, 0);
    chooseItem("mnuDispSunpou");
    EXPECT_EQ(stored("DispHeimenSunpou"), QStringLiteral("-1"));
    reload();
    EXPECT_EQ(form->gDispSunpouFlag, -1);
}

TEST_F(DisplaySwitchesTest, DimensionSwitchDecidesWhetherTheRedrawDrawsRoomDimensions)
{
    // Starting from 0, the first choice turns the dimensions on and the second turns them off.
    form->gDispSunpouFlag = 0;
    form->curCmd = 0;
    chooseItem("mnuDispSunpou");
    EXPECT_TRUE(rec.calls.filter(QStringLiteral("roomdims")).size() > 0);
    rec.calls.clear();
    chooseItem("mnuDispSunpou");
    EXPECT_TRUE(rec.calls.filter(QStringLiteral("roomdims")).isEmpty());
    EXPECT_FALSE(rec.calls.isEmpty());   // redrawn all the same
}

// The View menu keeps 下の階を表示 hidden: its handler.
TEST_F(DisplaySwitchesTest, HiddenLowerStoreyItemsHandlerTogglesEvenOutsideTheRemodelMode)
{
    form->gDispUnderFloorFlag = 0;
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuDispUnderFloor")).Visible());
    form->mnu(QStringLiteral("mnuDispUnderFloor")).Click();
    EXPECT_EQ(form->gDispUnderFloorFlag, -1);
    form->mnu(QStringLiteral("mnuDispUnderFloor")).Click();
    EXPECT_EQ(form->gDispUnderFloorFlag, 0);
}

TEST_F(DisplaySwitchesTest, GreyDisplayHandlerMarksOnlySelectedLiveFixturesOfTheCurrentStorey)
{
    const int16_t fixture = add(1, ObjKind::Bihin);
    const int16_t unselected = add(1, ObjKind::Bihin);
    const int16_t room = add(1, ObjKind::Room);
    const int16_t deleted = add(1, ObjKind::Bihin);
    const int16_t upstairs = add(2, ObjKind::Bihin);
    // All but fixture miss one condition: unselected is not in this list, room is the wrong kind,
    // deleted carries Hidden and upstairs is on storey 2.
    for (int16_t n : {fixture, room, deleted, upstairs})
        CommonETCModule::AddToSelection(n);
    gDrawNode[deleted].Kind |= KindFlag::Hidden;
    const int32_t stamp = gChangeStamp[29];

    // An item of the canvas's pop-up in remodel mode: its handler.
    form->mnu(QStringLiteral("mnuGrayColor")).Click();
    EXPECT_TRUE(form->mnu(QStringLiteral("mnuGrayColor")).Checked());
    EXPECT_EQ(gDrawNode[fixture].Generated, -1);
    EXPECT_EQ(gDrawNode[unselected].Generated, 0);
    EXPECT_EQ(gDrawNode[room].Generated, 0);
    EXPECT_EQ(gDrawNode[deleted].Generated, 0);
    EXPECT_EQ(gDrawNode[upstairs].Generated, 0);
    // One use raises the stamp by one, though four nodes were selected.
    EXPECT_EQ(gChangeStamp[29], stamp + 1);
    EXPECT_FALSE(rec.calls.isEmpty());

    // One switch for all fixtures: the next use sets them back.
    gDrawNode[upstairs].Generated = -1;
    form->mnu(QStringLiteral("mnuGrayColor")).Click();
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuGrayColor")).Checked());
    EXPECT_EQ(gDrawNode[fixture].Generated, 0);
    // Marked by hand and still selected, the upstairs fixture keeps its mark: switching back is
    // limited to the current storey as well.
    EXPECT_EQ(gDrawNode[upstairs].Generated, -1);
}

TEST_F(DisplaySwitchesTest, UnderlayItemWithoutAnUnderlayIsDisabledAndShowsNothing)
{
    // The test gives storey 2 no underlay, so the item's state after the change of storey is the
    // one for a storey without.
    form->CmdChangeKai(2, -1);
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuDispShitazu")).Enabled());
    EXPECT_FALSE(form->mnu(QStringLiteral("mnuDispShitazu")).Checked());
}
