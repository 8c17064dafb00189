// The estimate sheets as the user meets them in the plan window: a drawn
// room gets its sheet lines and they come back with the drawing; the menus
// open the estimate basis with its CSV export and the sheet initial settings.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "elements/fittings/estimate_db.h"
#include "canvas_input_fixture.h"
#include "support/when_shown.h"
#include "plan/model/file_io.h"

#include "estimate/sheets/konkyo_form.h"
#include "estimate/sheets/sheet_set_dlg.h"
#include "plan/model/sheet_rows.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/vb/cp932.h"

namespace {

// Runs the plan window with an estimate database of its own. The path has to be set before
// OpenSheetDatabase, and TearDown unloads the basis window while the database is still open.
class EstimateSheetsMenuTest : public PlanWindowTest {
protected:
    void SetUp() override
    {
        PlanWindowTest::SetUp();
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
    }
    void TearDown() override
    {
        KonkyoForm::unload();
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
        PlanWindowTest::TearDown();
    }
    QTemporaryDir dir;
};

// 積算根拠(デバッグ) shows only in a start with -debug: the item's handler opens
// the window, whose own menu bar saves it.
TEST_F(EstimateSheetsMenuTest, HiddenDebugItemsHandlerOpensTheEstimateBasisSavedAsCsvInCp932)
{
    // The blanks round 面積 must not reach the file: the first CSV line checked below has the name
    // without them.
    ASSERT_TRUE(gSheetDB.execute(QStringLiteral("UPDATE \"面積表\" SET \"項目\" = '  面積 ', \"面積\" = '12.5' WHERE ID = 1")));
    ASSERT_FALSE(form->mnu(QStringLiteral("mnuDispKonkyo")).Visible());
    form->mnu(QStringLiteral("mnuDispKonkyo")).Click();
    KonkyoForm* k = KonkyoForm::existing();
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(k));
    EXPECT_EQ(k->windowTitle(), QStringLiteral("積算根拠"));
    // Cancelled: nothing written, nothing said.
    ui->pushFileAnswer({});
    EXPECT_USER_MENU(k, k->mnuSave.Caption());
    EXPECT_EQ(ui->count(platform::RecordingUiHandler::Kind::FileDialog), 1);
    EXPECT_TRUE(ui->msgBoxPrompts().isEmpty());

    const QString path = dir.filePath(QStringLiteral("konkyo.csv"));
    platform::FileDialogResult answer;
    answer.accepted = true;
    answer.fileName = path;
    // The answer is queued first, since the menu choice below runs the dialog to its end.
    ui->pushFileAnswer(answer);
    EXPECT_USER_MENU(k, k->mnuSave.Caption());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Raw bytes are compared, because the encoding and the CR LF line ends are part of what is
    // tested.
    EXPECT_TRUE(bytes.startsWith(vb::toCp932(QStringLiteral("面積,12.5\r\n床面積1F,0.00\r\n")))) << bytes.toHex().toStdString();
    EXPECT_EQ(bytes.count("\r\n"), 10);
    // back() is the last call recorded, so a message box after the save would fail these checks
    // too.
    const auto& dialog = ui->calls.back().fileDialog;
    EXPECT_EQ(dialog.title, QStringLiteral("積算根拠をファイルに書き出し"));
    EXPECT_EQ(dialog.filter, QStringLiteral("CSV|*.csv"));
}

TEST_F(EstimateSheetsMenuTest, SheetInitialSettingsOpenOnTheRoomsAndCommitOnOk)
{
    bool shown = false;
    // Registered before the menu choice, so that it is in place when the dialog comes up; the OK
    // click in here is what closes the dialog.
    whenShown<SheetSetDlg>([&](SheetSetDlg& dlg) {
        SheetSetDlg* d = &dlg;
        shown = d->CurrentKind() == 2 && d->windowTitle() == QStringLiteral("シート初期設定");
        EXPECT_USER_CLICK(&d->Command1(0));
    });
    chooseItem("mnuDefaultSheet");
    // Guards against a dialog that never came up, whose checks would otherwise be skipped
    // unnoticed.
    EXPECT_TRUE(shown);
    // The commit copied the table into the drawing's record.
    EXPECT_GT(gInitSettingRec.Values[9], 0);
    EXPECT_EQ(SheetSetDlg::existing(), nullptr);
}

} // namespace

namespace {

// Adds the master data that links a room drawn as 洋室 to a sheet, so that drawing one with the
// mouse creates estimate lines.
class RoomRowsInputTest : public CanvasInputTest {
protected:
    void SetUp() override
    {
        CanvasInputTest::SetUp();
        gMasterDBPath = dir.filePath(QStringLiteral("qs_Engine3.mfl"));
        ASSERT_TRUE(MakeEstimateDb(gMasterDBPath));
        SheetModule::OpenSheetDatabase();
        ASSERT_TRUE(gSheetDB.isOpen());
        // 洋室 takes sheet 7, whose lines are a floor and a wall.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("INSERT INTO \"部屋マスタ\" VALUES (7, '洋室標準', 1, 1)")));
        // The wall goes in first although its 部位ID is higher: the test expects the floor line
        // first, so the lines do not simply follow the order of insertion.
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"計算式\") "
                                                    "VALUES (7, 20, '壁面積'), (7, 10, '床面積')")));
        ASSERT_TRUE(gSheetDB.execute(QStringLiteral("UPDATE \"部屋リスト\" SET \"デフォルト\" = 7 WHERE \"部屋名\" = '洋室'")));
    }
    void TearDown() override
    {
        SheetModule::CloseSheetDatabase();
        gMasterDBPath.clear();
        CanvasInputTest::TearDown();
    }
    // Gives one text per estimate line of kind 2 in 積算ID order, as "sheet number:formula"; for a
    // drawn room the sheet number is its node number.
    static QStringList rows()
    {
        QStringList out;
        const auto r = gSheetDB.exec(QStringLiteral("SELECT \"シートNo\", \"計算式\" FROM \"物件シート\" WHERE \"種別\" = 2 "
                                                    "ORDER BY \"積算ID\""));
        for (const QVariantList& v : r.rows)
            out << v[0].toString() + QLatin1Char(':') + v[1].toString();
        return out;
    }
    QTemporaryDir dir;
};

TEST_F(RoomRowsInputTest, DrawnRoomGetsItsSheetLinesThatComeBackWithTheDrawing)
{
    clickToolKey("kInputRoom");
    // Two clicks set opposite corners of the room, with the pointer moved between them as a user
    // would.
    click(0, 0);
    move(3640, 2730);
    click(3640, 2730);
    const auto rooms = nodesOf(1, ObjKind::Room);
    ASSERT_EQ(rooms.size(), 1u);
    const QString n = QString::number(rooms[0]);
    EXPECT_EQ(rows(), (QStringList{n + QStringLiteral(":床面積"), n + QStringLiteral(":壁面積")}));
    EXPECT_EQ(gRoomRec[gDrawNode[rooms[0]].RecIndex].EstimateFlag, -1);

    const QString path = dir.filePath(QStringLiteral("room.qsz"));
    ASSERT_EQ(FileIOModule::WriteDrawingFile(path, false), 0);
    // Emptying the rows first shows that the lines seen after the read come from the file and are
    // not left over.
    FileIOModule::ClearSheetRowsForNewDrawing();
    EXPECT_TRUE(rows().isEmpty());
    // Success is -1 for reading but 0 for writing.
    ASSERT_EQ(FileIOModule::ReadDrawingFileOrKeep(path, 0), -1);
    EXPECT_EQ(rows(), (QStringList{n + QStringLiteral(":床面積"), n + QStringLiteral(":壁面積")}));
}

} // namespace
