// The design outline around opening drawings, through the real drawing file
// services, and from the plan window's key and menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "support/data_copy.h"
#include "app/app_globals.h"
#include "app/plan_services.h"
#include "app/start_module.h"
#include "app/vozur_form.h"
#include "plan/model/design_outline.h"
#include "plan/model/file_io.h"
#include "estimate/sheets/sheet_preferences.h"
#include "platform/io/ini.h"
#include "platform/sys/uihooks.h"
#include "elements/fittings/estimate_db.h"
#include "estimate/modal_answer.h"
#include "estimate/outline/sekkei_gaiyo_form.h"
#include "plan/model/drawing_reset.h"
#include "plan/model/sheet_rows.h"
#include "plan/model/storey_levels.h"
#include "estimate_db_window_fixture.h"
#include "platform/ui/comctl.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "program/change_stamps.h"
#include "sample_house.h"
#include "estimate/areas/area_table.h"
#include "plan/derived/rebuild.h"
#include "support/focus_input.h"
#include "support/user_input.h"
#include "start_fixture.h"

class OutlineOpenTest : public ProgramStartTest {
protected:
    // Drawing A with its outline, started from the command line.
    VozurForm& startWithDrawingA()
    {
        SampleHouse::Build();
        gGaiyou.Text[0] = QStringLiteral("A邸");
        gGaiyou.Siyou[4] = 3100;
        path = dir.path() + QStringLiteral("/A.qsz");
        EXPECT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
        FileIOModule::InitDrawingData();
        gBukkenSheetLoaded = 0;
        StartModule::StartOptions opt;
        opt.programFolder = makeProgramFolder(dir);
        opt.singleInstance = false;
        opt.show = false;
        EXPECT_EQ(StartModule::Main(path, opt), -1);
        return VozurForm::instance();
    }

    QString path;
};

TEST_F(OutlineOpenTest, DrawingFromTheCommandLineCountsAsPrepared)
{
    startWithDrawingA();
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    // Its exterior rows came with it: the outline's OK must not add them again.
    EXPECT_EQ(gSheetPrepared, -1);
}

TEST_F(OutlineOpenTest, DamagedFileKeepsTheOutlineOfTheDrawingOnTheScreen)
{
    VozurForm& f = startWithDrawingA();
    const InitSettingRec settings = gBukkenSheetSet;
    const QString damaged = dir.path() + QStringLiteral("/damaged.qsz");
    {
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(64, '\x7f'));
    }
    EXPECT_FALSE(f.OpenDrawingFile(damaged, QString(), QString()));
    EXPECT_TRUE(FileIOModule::LastReadKeptDrawing());
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    EXPECT_FLOAT_EQ(gFloorLevel(1), 3100.0f);
    EXPECT_EQ(gBukkenSheetSet, settings);
    EXPECT_EQ(gSheetPrepared, -1);
}

// Key presses of the text, Japanese characters included (as an input
// method hands them over: one character at a time).
// The keys go only to a box that holds the focus of the active window.
inline void keyText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            EXPECT_USER_TYPE_TO(w, QString(c));
        } else {
            EXPECT_EQ(userinput::whyNoKeysTo(w).toStdString(), "");
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Rooms that count for the floor and building areas without walls of their
// own, so that their areas are the storeys' floor areas.
inline void countRoomsAsFloor(int16_t lists)
{
    for (int16_t list = 1; list <= lists; ++list)
        ForEachOnList(list, [](int16_t n) {
            if ((gDrawNode[n].Kind & 0xFF) == ObjKind::Room)
                gDrawNode[n].Code = int16_t(gDrawNode[n].Code | 0xE0);
        });
}

// The outline from the plan window's key and menu, as the user works it.
class OutlineKeyTest : public EstimateDbWindowTest {
protected:
    void SetUp() override
    {
        EstimateDbWindowTest::SetUp();
        // The drawing has the default outline, as after the start.
        SekkeiGaiyoModel::RunSilentDefaults();
        CommonModule::MarkSaved();
        ui->calls.clear();
    }
    // Types over a box's text and leaves it with Tab.
    static void type(platform::TextBox& box, const QString& text)
    {
        QLineEdit* e = box.lineEdit();
        EXPECT_USER_CLICK_TO_TYPE(e);
        EXPECT_USER_KEY_TO(e, Qt::Key_End);
        EXPECT_USER_KEY_TO(e, Qt::Key_Home, Qt::ShiftModifier);
        keyText(e, text);
        EXPECT_USER_KEY_TO(e, Qt::Key_Tab);
    }
    // Opens the outline with the toolbar key; step answers the window.
    int openWithKey(std::function<void(SekkeiGaiyoForm&)> step)
    {
        ModalAnswer<SekkeiGaiyoForm> answer({[step](SekkeiGaiyoForm& f) {
            QApplication::setActiveWindow(&f);
            step(f);
        }});
        QWidget* key = form->button(QStringLiteral("kGaiyou")).widget();
        EXPECT_NE(key, nullptr);
        if (key)
            EXPECT_USER_CLICK(key);
        return answer.shown;
    }
    QString preference(const QString& key)
    {
        platform::clearProfileCache();
        // What the user changes lands in the user's copy, read first.
        return platform::GetPrivateProfileString(QStringLiteral("Gaiyou"), key, QStringLiteral("<none>"),
                                                 PreferenceIniPath());
    }
    int rows()
    {
        return gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\"")).toInt();
    }

};

TEST_F(OutlineKeyTest, OkSetsTheStoreyLevelsAndMarksTheDrawingCancelAndEscFromTheHiddenItemsHandlerLeaveAll)
{
    ASSERT_EQ(CommonETCModule::GetFloorLevel(1), 3400);
    const int32_t stamp = gChangeStamp[StampTag::Gaiyou];
    EXPECT_EQ(openWithKey([this](SekkeiGaiyoForm& f) {
                  // A storey-3 eaves height at or below 0 is refused at once.
                  type(f.TextSiyou(2), QStringLiteral("-5"));
                  EXPECT_EQ(ui->msgBoxPrompts(), QStringList{QStringLiteral("範囲外の値が入力されました。")});
                  EXPECT_EQ(f.TextSiyou(2).Text(), QStringLiteral("9000"));
                  type(f.TextSiyou(4), QStringLiteral("3000"));
                  type(f.gaiyoText(0), QStringLiteral("A邸"));
                  EXPECT_USER_CLICK(&f.Command1(0));
              }),
              1);
    EXPECT_EQ(SekkeiGaiyoForm::existing(), nullptr);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(1), 3000);
    EXPECT_EQ(CommonETCModule::GetStoreyHeight(1), 2600);
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    EXPECT_NE(gChangeStamp[StampTag::Gaiyou], stamp);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
    EXPECT_EQ(preference(QStringLiteral("NokiDaka1F")), QStringLiteral("3000"));

    // ｷｬﾝｾﾙ after edits: nothing changes and the drawing stays saved.
    CommonModule::MarkSaved();
    const GaiyouRec before = gGaiyou;
    EXPECT_EQ(openWithKey([](SekkeiGaiyoForm& f) {
                  type(f.TextSiyou(4), QStringLiteral("3300"));
                  type(f.gaiyoText(0), QStringLiteral("B邸"));
                  EXPECT_USER_CLICK(&f.Command1(1));
              }),
              1);
    EXPECT_EQ(gGaiyou, before);
    EXPECT_EQ(CommonETCModule::GetFloorLevel(1), 3000);
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);
    EXPECT_EQ(preference(QStringLiteral("NokiDaka1F")), QStringLiteral("3000"));

    // The (hidden) menu item opens the same window; Esc is ｷｬﾝｾﾙ.
    ModalAnswer<SekkeiGaiyoForm> esc({[](SekkeiGaiyoForm& f) {
        QApplication::setActiveWindow(&f);
        EXPECT_USER_KEY_TO(&f, Qt::Key_Escape);
    }});
    platform::MenuItem& item = form->mnu(QStringLiteral("mnuSekkeiGaiyou"));
    EXPECT_FALSE(item.Visible());
    ASSERT_TRUE(bool(item.Click));
    item.Click();
    EXPECT_EQ(esc.shown, 1);
    EXPECT_EQ(gGaiyou, before);

    // A new drawing starts from the heights last accepted, without rows.
    clickToolKey("kNewFile");
    EXPECT_EQ(CommonETCModule::GetFloorLevel(1), 3000);
    EXPECT_EQ(gGaiyou.Text[0], QString());
    EXPECT_EQ(rows(), 0);
}

TEST_F(OutlineKeyTest, AreasFromTheDrawingReachTheOutlineOnOk)
{
    SampleHouse::Build(2, 1, 1);
    countRoomsAsFloor(1);
    QString shown;
    openWithKey([&shown](SekkeiGaiyoForm& f) {
        EXPECT_USER_CLICK(f.Command2);
        shown = f.gaiyoText(8).Text();
        EXPECT_USER_CLICK(&f.Command1(0));
    });
    EXPECT_NE(shown, QStringLiteral("0.00"));
    EXPECT_EQ(gGaiyou.Text[8], shown);
}

TEST_F(OutlineKeyTest, CancelAfterAreasFromTheDrawingPutsTheAreaTextsBackAndLeavesTheDrawingSaved)
{
    SampleHouse::Build(2, 1, 1);
    countRoomsAsFloor(1);
    CommonVozurModule::RebuildStoreyWalls();
    // Saved with area texts older than the rooms.
    gAreaSummary[0] = QStringLiteral("1.00");
    gGaiyou.Text[8] = QStringLiteral("0.00");
    CommonModule::MarkSaved();
    const GaiyouRec before = gGaiyou;
    QString shown;
    EXPECT_EQ(openWithKey([&shown](SekkeiGaiyoForm& f) {
                  EXPECT_USER_CLICK(f.Command2);
                  shown = f.gaiyoText(8).Text();
                  EXPECT_USER_CLICK(&f.Command1(1));
              }),
              1);
    EXPECT_NE(shown, QStringLiteral("0.00"));
    EXPECT_EQ(gGaiyou, before);
    EXPECT_EQ(gAreaSummary[0], QStringLiteral("1.00"));
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), 0);

    // 図面参照 then OK keeps the new texts and marks the drawing.
    EXPECT_EQ(openWithKey([](SekkeiGaiyoForm& f) {
                  EXPECT_USER_CLICK(f.Command2);
                  EXPECT_USER_CLICK(&f.Command1(0));
              }),
              1);
    EXPECT_EQ(gGaiyou.Text[8], shown);
    EXPECT_NE(gAreaSummary[0], QStringLiteral("1.00"));
    EXPECT_EQ(CommonModule::IsModifiedSinceSave(), -1);
}
