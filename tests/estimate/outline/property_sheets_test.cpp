// The property's rows in 物件シート as the design outline applies, reloads
// and restores them.
#include "outline_fixture.h"

#include <vector>

#include <QVariantList>

using Rows = std::vector<QVariantList>;

namespace {

// Each test starts from the same master rows with the sheet settings cleared, puts its choices
// into the globals, runs a SekkeiGaiyoModel on them and reads 物件シート back with rows(). Tests that
// expect a question or a restore change the globals after TakeSheetSnapshot, because the model
// measures the change against what the snapshot holds.
class PropertySheetsTest : public OutlineTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first: the inserts below need its tables.
        OutlineTest::SetUp();
        // The third value comes back as シート属性: 1 for common sheets, 3 for roof sheets and 4 for
        // the eaves sheet.
        sql(QStringLiteral("INSERT INTO \"外部マスタ\" VALUES (11, '共通A', 1, 1), (12, '共通B', 1, 2), "
                           "(31, '瓦', 3, 1), (32, 'スレート', 3, 2), (41, '化粧板', 4, 1)"));
        // Sheets 11 and 31 have two part rows and the others one, so choosing 11, 12, 31 and 41
        // gives 2 + 1 + 2 + 1 = 6 rows in 物件シート.
        sql(QStringLiteral("INSERT INTO \"積算外部マスタ\" VALUES (11, 1, 'a'), (11, 2, 'b'), (12, 3, 'c'), "
                           "(31, 4, 'd'), (31, 5, 'e'), (32, 6, 'f'), (41, 7, 'g')"));
        sql(QStringLiteral("INSERT INTO \"部屋マスタ\" VALUES (201, '洋室標準', 1, 1)"));
        // Part 20 goes in before part 10, so a reload that kept the insertion order would fail the
        // check for part order.
        sql(QStringLiteral("INSERT INTO \"積算部屋マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", \"計算式\") VALUES "
                           "(201, 20, 8, 'x'), (201, 10, 9, 'y')"));
        sql(QStringLiteral("UPDATE \"部屋リスト\" SET \"デフォルト\" = 201 WHERE \"部屋ID\" = 1"));
        sql(QStringLiteral("INSERT INTO \"建具マスタ\" (\"シートID\", \"呼称\", \"シート属性\", \"シート名\") VALUES "
                           "(501, 'AD', 1, '玄関')"));
        // Parts 50 and 60 belong to the frame and are exchanged by a frame reload; part 10 is
        // there to show that the other parts stay.
        sql(QStringLiteral("INSERT INTO \"積算建具マスタ\" (\"シートID\", \"部位ID\", \"部材ID\", \"計算式\") VALUES "
                           "(501, 50, 21, 'w'), (501, 60, 22, 'v'), (501, 10, 23, 'u')"));
        // Zero means that no exterior sheets have been applied yet. A successful apply makes it
        // -1; tests that start from a prepared property set -1 themselves or run a first apply.
        gSheetPrepared = 0;
        SekkeiGaiyoModel::ClearSheetSettings();
    }

    // Writes the choices straight into the global settings, without the lists of the window. An id
    // of 0 for roof or eaves means that none is chosen.
    static void chooseSheets(std::initializer_list<int16_t> common, int16_t roof, int16_t eaves)
    {
        InitSettingRec& s = gBukkenSheetSet;
        s.UpperA = int16_t(common.size());
        s.ListA.redim(s.UpperA);
        int k = 0;
        for (int16_t id : common)
            s.ListA[k++] = id;
        s.Values[0] = roof;
        s.Values[1] = eaves;
    }
    // The condition is put into the SQL as it stands, and the default "1" takes all rows. Tests
    // address the columns by position: r[1] is シートNo, r[2] シートID, r[5] 部位ID, r[8] 計算式. 積算ID is
    // among them, so two equal results also mean that no row was deleted and written again under a
    // new number.
    Rows rows(const QString& where = QStringLiteral("1"))
    {
        Rows out;
        gSheetDB.forEach(QStringLiteral("SELECT \"種別\", \"シートNo\", \"シートID\", \"シート名\", \"シート属性\", "
                                        "\"部位ID\", \"部材ID\", \"積算数量\", \"計算式\", \"積算ID\" FROM \"物件シート\" "
                                        "WHERE ")
                             + where + QStringLiteral(" ORDER BY \"積算ID\""),
                         {}, [&](const QVariantList& r) {
                             out.push_back(r);
                             return true;
                         });
        return out;
    }
    // Sheet ids of the kind-1 rows, in row order.
    std::vector<int> exteriorSheets()
    {
        std::vector<int> out;
        for (const QVariantList& r : rows(QStringLiteral("\"種別\" = 1")))
            out.push_back(r[2].toInt());
        return out;
    }
    // The sheet id 77 and the flag -1 are marks: a reload turns them into 201 and -1, or into 0
    // and 0, while a room that is passed over still shows 77.
    int16_t room(int16_t list, int16_t roomId)
    {
        const int16_t n = makeElement(list, ObjKind::Room);
        gRoomRec[gDrawNode[n].RecIndex].RoomId = roomId;
        gRoomRec[gDrawNode[n].RecIndex].SheetId = 77;
        gRoomRec[gDrawNode[n].RecIndex].EstimateFlag = -1;
        return n;
    }
    // The flag goes into EstimateFlag, where -1 stands for a fitting that has part rows and 0 for
    // one without; the frame reload treats the two differently.
    int16_t fitting(int16_t list, int16_t options, int16_t flag)
    {
        const int16_t n = makeElement(list, ObjKind::Tategu);
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.Options = options;
        r.SheetId = 501;
        r.EstimateFlag = flag;
        return n;
    }
    // Counts all message boxes, so an unexpected error message fails these checks just as a
    // question does.
    int questions() { return ui->count(platform::RecordingUiHandler::Kind::MsgBox); }
};

} // namespace

TEST_F(PropertySheetsTest, FirstApplyReplacesCommonRowsAddsCategoriesAndAsksNothing)
{
    // Three old rows with three fates: common sheet 99 is replaced, roof sheet 32 stays beside the
    // new roof rows, and the room row is not touched.
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"シート属性\") VALUES "
                       "(1, 99, 99, 1), (1, 32, 32, 3), (2, 5, 201, 1)"));
    chooseSheets({11, 12}, 31, 41);
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    ASSERT_TRUE(m.ApplyExteriorSheets());
    // The old category row stays: a first apply only adds.
    EXPECT_EQ(exteriorSheets(), std::vector<int>({32, 11, 11, 12, 31, 31, 41}));
    // Exterior rows carry the sheet id in シートNo as well, and their 部位ID is 0. The two rows are the
    // two parts of sheet 31, with the formulas 'd' and 'e'.
    const Rows roof = rows(QStringLiteral("\"種別\" = 1 AND \"シートID\" = 31"));
    ASSERT_EQ(roof.size(), 2u);
    EXPECT_EQ(roof[0][1].toInt(), 31);
    EXPECT_EQ(roof[0][3].toString(), QStringLiteral("瓦"));
    EXPECT_EQ(roof[0][4].toInt(), 3);
    EXPECT_EQ(roof[0][5].toInt(), 0);
    EXPECT_EQ(roof[1][8].toString(), QStringLiteral("e"));
    EXPECT_EQ(rows(QStringLiteral("\"種別\" = 2")).size(), 1u);
    EXPECT_EQ(gSheetPrepared, -1);
    EXPECT_EQ(m.snapshot.set.FileName, QStringLiteral("A.bsd"));
    EXPECT_TRUE(m.ReloadRoomSheets());
    EXPECT_EQ(questions(), 0);
}

TEST_F(PropertySheetsTest, AnotherFileReloadsTheRoomsFromTheirDefaults)
{
    gSheetPrepared = -1;
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    const int16_t withDefault = room(1, 1);
    const int16_t withoutDefault = room(2, 2);
    const int16_t unlisted = room(3, 999);
    const int16_t undone = room(1, 1);
    // A hidden room is one that was undone; the reload must pass it over, although its room id has
    // a default sheet.
    gDrawNode[undone].Kind |= KindFlag::Hidden;
    const int16_t selected = room(2, 1);
    // The selection is a flag in the same field as the object kind, so a reload that compared the
    // whole Kind would miss this room.
    gDrawNode[selected].Kind |= KindFlag::Selected;
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\") VALUES (2, 1, 5), (2, 2, 5)"));
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    gBukkenSheetSet.FileName = QStringLiteral("B.bsd");
    // The answer is queued beforehand, because the question is put and answered inside
    // ReloadRoomSheets.
    ui->pushMsgBoxAnswer(vb::vbYes);
    ASSERT_TRUE(m.ReloadRoomSheets());
    ASSERT_EQ(ui->msgBoxPrompts(),
              QStringList({QStringLiteral("物件シートが変更されています。\r部屋シートを再度読込直しますか？")}));
    // Two rooms with a default sheet times its two parts make four rows; the two old rows with
    // sheet id 5 are gone.
    const Rows r = rows(QStringLiteral("\"種別\" = 2"));
    ASSERT_EQ(r.size(), 4u);
    // Part order within a room, rooms in list order.
    EXPECT_EQ(r[0][1].toInt(), withDefault);
    EXPECT_EQ(r[0][5].toInt(), 10);
    EXPECT_EQ(r[1][5].toInt(), 20);
    EXPECT_EQ(r[1][3].toString(), QStringLiteral("洋室標準"));
    EXPECT_EQ(r[2][1].toInt(), selected);
    for (int16_t n : {withDefault, selected}) {
        EXPECT_EQ(gRoomRec[gDrawNode[n].RecIndex].SheetId, 201);
        EXPECT_EQ(gRoomRec[gDrawNode[n].RecIndex].EstimateFlag, -1);
    }
    // A room for which no default is found loses its sheet and its flag, so that it does not point
    // at rows that no longer exist.
    for (int16_t n : {withoutDefault, unlisted}) {
        EXPECT_EQ(gRoomRec[gDrawNode[n].RecIndex].SheetId, 0);
        EXPECT_EQ(gRoomRec[gDrawNode[n].RecIndex].EstimateFlag, 0);
    }
    EXPECT_EQ(gRoomRec[gDrawNode[undone].RecIndex].SheetId, 77);

    // No: the rows stay.
    const Rows before = rows();
    // This name differs from both earlier ones, so the question comes up again whichever of them
    // the snapshot holds by now.
    gBukkenSheetSet.FileName = QStringLiteral("C.bsd");
    ui->pushMsgBoxAnswer(vb::vbNo);
    EXPECT_TRUE(m.ReloadRoomSheets());
    EXPECT_EQ(rows(), before);
}

TEST_F(PropertySheetsTest, PreparedPropertyChangesOnlyWhatChanged)
{
    chooseSheets({11}, 31, 41);
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    {
        // The first model does the first apply and goes away; the second one below then meets a
        // prepared property, as a window opened later would.
        SekkeiGaiyoModel first;
        ASSERT_TRUE(first.TakeSheetSnapshot());
        ASSERT_TRUE(first.ApplyExteriorSheets());
    }
    const Rows applied = rows();
    SekkeiGaiyoModel m;
    // The lists need their entries before SelectExteriorSheets can set them to the ids in
    // gBukkenSheetSet.
    m.FillExteriorSheetCombos();
    ASSERT_TRUE(m.TakeSheetSnapshot());
    m.SelectExteriorSheets();
    // Same file, same choices: nothing changes, nothing is asked.
    ASSERT_TRUE(m.ApplyExteriorSheets());
    EXPECT_TRUE(m.ReloadRoomSheets());
    EXPECT_EQ(rows(), applied);
    EXPECT_EQ(questions(), 0);
    // The eaves choice to "なし": its rows go, nothing else moves.
    m.selectSheetCombo(4, 0);
    ASSERT_TRUE(m.ApplyExteriorSheets());
    EXPECT_EQ(exteriorSheets(), std::vector<int>({11, 11, 31, 31}));
    // In applied, rows 0 and 1 belong to sheet 11, rows 2 and 3 to sheet 31 and row 4 to sheet 41.
    // The roof rows must be the same ones, numbers included.
    EXPECT_EQ(rows(QStringLiteral("\"シートID\" = 31")), Rows(applied.begin() + 2, applied.begin() + 4));
}

TEST_F(PropertySheetsTest, NoFileRemovesEveryExteriorRowWithoutAQuestion)
{
    chooseSheets({11, 12}, 31, 0);
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    {
        SekkeiGaiyoModel first;
        ASSERT_TRUE(first.TakeSheetSnapshot());
        ASSERT_TRUE(first.ApplyExteriorSheets());
    }
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    // Cleared after the snapshot, so the file name goes from A.bsd to none. That is a change too,
    // but it must not lead to the question about the rooms.
    SekkeiGaiyoModel::ClearSheetSettings();
    gBukkenSheetSet.Kouhou = 1;
    ASSERT_TRUE(m.ApplyExteriorSheets());
    EXPECT_TRUE(m.ReloadRoomSheets());
    EXPECT_TRUE(exteriorSheets().empty());
    EXPECT_EQ(questions(), 0);
}

TEST_F(PropertySheetsTest, FrameMaterialReloadsPartRowsAndOnlyTheFrameBit)
{
    gSheetPrepared = -1;
    // The first two places are 造作材 and 建材, and -1 marks the chosen one.
    gGaiyou.Tategu = {-1, 0, 0};   // 造作材
    const int16_t withRows = fitting(4, 0x33, -1);
    const int16_t withoutRows = fitting(5, 0x33, 0);
    // This fitting already has the 0x08 bit of 建材. The 0x100 beside it shows that the bits above
    // the low byte survive.
    const int16_t other = fitting(6, 0x08 | 0x100, -1);
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\", \"シートID\", \"部位ID\") VALUES "
                       "(3, 1, 501, 60), (3, 1, 501, 10)"));
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    gGaiyou.Tategu = {0, -1, 0};   // 建材
    ui->pushMsgBoxAnswer(vb::vbYes);
    ASSERT_TRUE(m.ReloadFittingFrameSheets());
    ASSERT_EQ(ui->msgBoxPrompts(), QStringList({QStringLiteral(
                                       "建具枠の設定が変更されています。\r全ての建具シートの建具枠を読み込み直しますか？")}));
    // With 建材 each fitting whose flag is -1 gets part 50 alone: the old part 60 row is gone, and
    // the fitting with flag 0 gets no row.
    const Rows frames = rows(QStringLiteral("\"種別\" = 3 AND (\"部位ID\" = 50 OR \"部位ID\" = 60)"));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][1].toInt(), withRows);
    EXPECT_EQ(frames[1][1].toInt(), other);
    EXPECT_EQ(frames[0][5].toInt(), 50);
    EXPECT_EQ(frames[0][3].toString(), QStringLiteral("玄関"));
    EXPECT_EQ(rows(QStringLiteral("\"種別\" = 3 AND \"部位ID\" = 10")).size(), 1u);
    // 0x33 with 0x08 added is 0x3B. The fitting without rows gets the bit as well, so its options
    // agree with the frame setting.
    EXPECT_EQ(gTateguRec[gDrawNode[withRows].RecIndex].Options, 0x3B);
    EXPECT_EQ(gTateguRec[gDrawNode[withoutRows].RecIndex].Options, 0x3B);
    EXPECT_EQ(gTateguRec[gDrawNode[other].RecIndex].Options, 0x108);
}

TEST_F(PropertySheetsTest, NoQuestionWithoutFittingsOrInRemodelMode)
{
    gSheetPrepared = -1;
    gGaiyou.Tategu = {-1, 0, 0};
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    // A room alone: the frame setting has changed, but there is no fitting whose sheet could be
    // reloaded, so nothing is asked.
    room(1, 1);
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    gGaiyou.Tategu = {0, -1, 0};
    EXPECT_TRUE(m.ReloadFittingFrameSheets());
    fitting(4, 0, -1);
    gBukkenSheetSet.FileName = QStringLiteral("B.bsd");
    // Now there is a fitting and the file name differs too, so both reloads would have cause to
    // ask; the remodel mode keeps them silent.
    gRemodelMode = -1;
    EXPECT_TRUE(m.ReloadFittingFrameSheets());
    EXPECT_TRUE(m.ReloadRoomSheets());
    EXPECT_EQ(questions(), 0);
    // The mode is a global that outlives the test. Between setting and clearing it stand EXPECTs,
    // which do not return, so a failure still gets here.
    gRemodelMode = 0;
}

TEST_F(PropertySheetsTest, CancelPutsBackRowsAndSettingsExactly)
{
    chooseSheets({11}, 31, 41);
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    {
        SekkeiGaiyoModel first;
        ASSERT_TRUE(first.TakeSheetSnapshot());
        ASSERT_TRUE(first.ApplyExteriorSheets());
    }
    gGaiyou.Text[0] = QStringLiteral("A邸");
    const Rows before = rows();
    // Copies, not references: the globals are overwritten below and compared with these
    // afterwards.
    const InitSettingRec set = gBukkenSheetSet;
    const GaiyouRec outline = gGaiyou;
    SekkeiGaiyoModel m;
    m.FillExteriorSheetCombos();
    ASSERT_TRUE(m.TakeSheetSnapshot());
    m.SelectExteriorSheets();
    chooseSheets({12}, 32, 0);
    gBukkenSheetSet.FileName = QStringLiteral("B.bsd");
    gGaiyou.Text[0] = QStringLiteral("B邸");
    ASSERT_TRUE(m.ApplyExteriorSheets());
    // Without this check the test would also pass if the apply had done nothing and there were
    // nothing to restore.
    ASSERT_NE(rows(), before);
    ASSERT_TRUE(m.RestoreSheetSnapshot());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(gBukkenSheetSet, set);
    EXPECT_EQ(gGaiyou, outline);
    EXPECT_EQ(gSheetPrepared, -1);
}

// The table is renamed away after the snapshot, so the statements of the apply find no 物件シート. The
// failure must give one message and leave the property unprepared, so that the next apply is still
// a first one.
TEST_F(PropertySheetsTest, FailingStatementIsShownAndChangesNothing)
{
    chooseSheets({11}, 31, 0);
    gBukkenSheetSet.FileName = QStringLiteral("A.bsd");
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.TakeSheetSnapshot());
    // Rows of a master sheet that does not fit its column make the insert fail.
    sql(QStringLiteral("ALTER TABLE \"物件シート\" RENAME TO \"物件シート_x\""));
    EXPECT_FALSE(m.ApplyExteriorSheets());
    EXPECT_EQ(gSheetPrepared, 0);
    EXPECT_EQ(m.snapshot.set.FileName, QStringLiteral("A.bsd"));
    ASSERT_EQ(ui->msgBoxPrompts().size(), 1);
    EXPECT_TRUE(ui->msgBoxPrompts()[0].contains(QStringLiteral("物件シート"))) << ui->msgBoxPrompts()[0].toStdString();
    EXPECT_EQ(ui->calls.back().msgBox.title, gAppTitle + QStringLiteral(" ｴﾗｰ"));
    // The table gets its name back so that rows() can read it and show that nothing was written.
    sql(QStringLiteral("ALTER TABLE \"物件シート_x\" RENAME TO \"物件シート\""));
    EXPECT_TRUE(rows().empty());
}

TEST_F(PropertySheetsTest, ClearingEmptiesTheTableAndRestartsItsNumbers)
{
    // These rows take the numbers 1 and 2. If clearing deleted the rows but kept the counter, the
    // next row would get 3 instead of 1.
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\") VALUES (1, 1), (2, 3)"));
    SekkeiGaiyoModel m;
    ASSERT_TRUE(m.RefreshBukkenSheet());
    EXPECT_TRUE(rows().empty());
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\") VALUES (1, 1)"));
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT MAX(\"積算ID\") FROM \"物件シート\"")).toInt(), 1);
}
