// The exterior-sheet choices, the pick labels and the areas from the drawing
// as the design outline keeps them: the outline's model without its window,
// whose handlers run here directly (sekkei_gaiyo_form_test clicks the
// window's controls).
#include "outline_fixture.h"

#include "estimate/areas/area_table.h"

// Combo n (3 to 10) shows master category n and keeps its id in Values[n - 3], so the roof's combo
// 3 goes with Values[0] and combo 10 with Values[7]. The steps build on each other: fill the
// lists, select the stored ids, then run the click handlers that carry the choice into the texts
// and ids.
TEST_F(OutlineTest, ExteriorChoiceHandlersFollowTheSheetIdsAndWriteTheTexts)
{
    // The doubled quote is SQL escaping; the stored name is O'Brien 雨樋 with one apostrophe.
    sql(QStringLiteral("INSERT INTO \"外部マスタ\" VALUES (31, '瓦', 3, 1), (32, 'スレート', 3, 2), "
                       "(41, '化粧板', 4, 1), (61, 'サイディング', 6, 1), (101, 'O''Brien 雨樋', 10, 1)"));
    SekkeiGaiyoModel m;
    m.FillExteriorSheetCombos();
    EXPECT_EQ(m.SheetSelectCmb[3].text, QStringList({"なし", "瓦", "スレート"}));
    // Category 5 has no master row, so its list is just "なし", the entry with id 0 that leads the
    // filled lists. Because of it a sheet's index is one more than its place among the rows.
    EXPECT_EQ(m.SheetSelectCmb[5].text, QStringList({"なし"}));
    EXPECT_EQ(m.SheetSelectCmb[10].data, std::vector<int32_t>({0, 101}));

    SekkeiGaiyoModel::ClearSheetSettings();
    gBukkenSheetSet.Values[0] = 32;   // roof
    gBukkenSheetSet.Values[1] = 99;   // no longer in the master
    gBukkenSheetSet.Values[7] = 101;  // accessories
    m.SelectExteriorSheets();
    EXPECT_EQ(m.SheetSelectCmb[3].index, 2);
    EXPECT_EQ(m.SheetSelectCmb[3].tag, QStringLiteral("32"));
    // Combo 4 holds only the ids 0 and 41, so the stored 99 is found nowhere: index and tag become
    // -1 instead of falling back to "なし".
    EXPECT_EQ(m.SheetSelectCmb[4].index, -1);
    EXPECT_EQ(m.SheetSelectCmb[4].tag, QStringLiteral("-1"));
    for (int n = 3; n <= 10; ++n)
        m.OnSheetSelectCmbClick(n);
    EXPECT_EQ(m.Textgaibu[3], QStringLiteral("スレート"));
    EXPECT_EQ(m.Textgaibu[4], QString());
    // The click on a combo without a selection also drops the stale id: 99 becomes 0.
    EXPECT_EQ(gBukkenSheetSet.Values[1], 0);
    // The name chosen in combo 10 lands in gaiyoText[11], unlike those of combos 3 and 4, which go
    // to Textgaibu under the combo's own number.
    EXPECT_EQ(m.gaiyoText[11], QStringLiteral("O'Brien 雨樋"));
    EXPECT_TRUE(m.updateEnabled);

    // "なし" empties the text and the id.
    m.selectSheetCombo(3, 0);
    EXPECT_EQ(m.Textgaibu[3], QString());
    EXPECT_EQ(gBukkenSheetSet.Values[0], 0);
    // An empty tag lets code select without a reaction.
    m.SheetSelectCmb[3].tag.clear();
    // Index 1 is 瓦 with id 31, yet text and id stay as the choice of "なし" left them.
    m.selectSheetCombo(3, 1);
    EXPECT_EQ(m.Textgaibu[3], QString());
    EXPECT_EQ(gBukkenSheetSet.Values[0], 0);

    m.ResetExteriorSheetCombos();
    for (int n = 3; n <= 10; ++n) {
        EXPECT_EQ(m.SheetSelectCmb[std::size_t(n)].index, 0);
        EXPECT_EQ(m.SheetSelectCmb[std::size_t(n)].tag, QStringLiteral("0"));
    }

    // The lookup needs both name and category: 瓦 exists in category 3 only, so asking for it in 4
    // gives -1. Quotes in a name must be compared as plain characters; taken as SQL, the first
    // name would break the statement and the last one could match every row.
    EXPECT_EQ(SekkeiGaiyoModel::FindExteriorSheetID(QStringLiteral("O'Brien 雨樋"), 10), 101);
    EXPECT_EQ(SekkeiGaiyoModel::FindExteriorSheetID(QStringLiteral("瓦"), 4), -1);
    EXPECT_EQ(SekkeiGaiyoModel::FindExteriorSheetID(QStringLiteral("' OR 1=1 --"), 3), -1);
}

TEST_F(OutlineTest, ClearedSheetSettingsHoldNothing)
{
    // Each of these members gets a value other than its cleared one, so a member the clearing
    // forgets shows up in the comparison of whole records.
    gBukkenSheetSet.FileName = QStringLiteral("標準.bsd");
    gBukkenSheetSet.Kouhou = 2;
    gBukkenSheetSet.UpperA = 2;
    gBukkenSheetSet.ListA.redim(2);
    gBukkenSheetSet.Values.fill(7);
    gBukkenSheetSet.Entries.redim(4);
    SekkeiGaiyoModel::ClearSheetSettings();
    InitSettingRec empty;
    empty.ListA.redim(0);
    empty.Entries.redim(0);
    EXPECT_EQ(gBukkenSheetSet, empty);
}

TEST_F(OutlineTest, PickLabelHandlerFillsTheTexts)
{
    SekkeiGaiyoModel m;
    m.OnMeisyoSelectBtnClick(0);
    EXPECT_EQ(m.gaiyoText[0], QStringLiteral("新築工事"));
    // The text already reads 新築工事, and this button must not add to it a second time.
    m.OnMeisyoSelectBtnClick(1);
    EXPECT_EQ(m.gaiyoText[0], QStringLiteral("新築工事"));
    m.gaiyoText[0] = QStringLiteral("山田邸");
    // With a name already typed the label is appended: 山田邸 becomes 山田邸改装工事.
    m.OnMeisyoSelectBtnClick(2);
    EXPECT_EQ(m.gaiyoText[0], QStringLiteral("山田邸改装工事"));
    // These buttons replace the whole of gaiyoText[2], so each pass overwrites the zone of the
    // pass before.
    const std::pair<int, const char*> zones[] = {
        {10, "準工業地域"}, {11, "工業地域"}, {12, "工業専用地域"}, {14, "商業地域"}, {15, "指定なし"},
    };
    for (const auto& [n, text] : zones) {
        m.OnMeisyoSelectBtnClick(n);
        EXPECT_EQ(m.gaiyoText[2], QString::fromUtf8(text)) << n;
    }
    // Buttons 17 and 18 write gaiyoText[3]. 指定なし is the label of both 15 and 18, so only the
    // button number tells which field gets it.
    m.OnMeisyoSelectBtnClick(17);
    EXPECT_EQ(m.gaiyoText[3], QStringLiteral("準防火地域"));
    m.OnMeisyoSelectBtnClick(18);
    EXPECT_EQ(m.gaiyoText[3], QStringLiteral("指定なし"));
}

TEST_F(OutlineTest, StoredValuesReachTheOutlineAndTheLevels)
{
    SekkeiGaiyoModel m;
    m.gaiyoText[0] = QStringLiteral("A邸");
    m.gaiyoText[8] = QStringLiteral("52.17");
    // The order is pitch, eaves projection, eaves heights of the third, second and first floor,
    // then the base height.
    m.TextSiyou = {QStringLiteral("4.5"), QStringLiteral("450"), QStringLiteral("8800"),
                   QStringLiteral("6000"), QStringLiteral("3000"), QStringLiteral("abc")};
    m.TextGaiheki = {QStringLiteral("12.5"), QStringLiteral("99999")};
    m.Textgaibu[3] = QStringLiteral("瓦");
    m.tateguOption = {true, false};
    m.chosenKey = 5;
    // Earlier values for the two fields whose texts will be refused, so that "left as it was" can
    // be told from "set to zero".
    gGaiyou.Siyou[5] = 400;
    gGaiyou.Gaiheki[1] = 30;
    m.StoreDialogValues();
    EXPECT_EQ(gGaiyou.Text[0], QStringLiteral("A邸"));
    EXPECT_EQ(gGaiyou.Text[8], QStringLiteral("52.17"));
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[0], 4.5f);
    // Levels count up from the base while Siyou runs down to it: level k is Siyou[5 - k], so level
    // 1 is the "3000" of element 4 and level 0 is element 5.
    EXPECT_FLOAT_EQ(gFloorLevel(1), 3000.0f);
    EXPECT_FLOAT_EQ(gFloorLevel(0), 400.0f);   // no number: left
    EXPECT_EQ(gGaiyou.Gaiheki[0], 12);
    EXPECT_EQ(gGaiyou.Gaiheki[1], 30);         // beyond 16 bits: left
    EXPECT_EQ(gGaiyou.Gaibu[0], QStringLiteral("瓦"));
    // Truth values are stored the Basic way, -1 for true and 0 for false.
    EXPECT_EQ(gGaiyou.Tategu[0], -1);
    EXPECT_EQ(gGaiyou.Tategu[1], 0);
    EXPECT_EQ(gGaiyouFlag, 5);
}

TEST_F(OutlineTest, AreasHandlerGivesZeroForAnEmptyDrawing)
{
    SekkeiGaiyoModel m;
    // A value the handler cannot produce from an empty drawing, so a "0.00" below proves that the
    // field was written.
    for (QString& t : m.gaiyoText)
        t = QStringLiteral("9.99");
    m.OnCommand2Click();
    for (int i : {5, 6, 7, 8, 9, 10, 13, 14})
        EXPECT_EQ(m.gaiyoText[std::size_t(i)], QStringLiteral("0.00")) << i;
    EXPECT_TRUE(m.updateEnabled);
}

TEST_F(OutlineTest, ExteriorFinishListSetsTheCommonSheetsAndTheCategoryChoices)
{
    sql(QStringLiteral("INSERT INTO \"外部マスタ\" VALUES (11, '共通A', 1, 1), (12, '共通B', 1, 2), (31, '瓦', 3, 1), "
                       "(101, 'O''Brien 雨樋', 10, 1)"));
    sql(QStringLiteral("INSERT INTO \"積算外部マスタ\" VALUES (11, 1, 'a'), (12, 2, 'b'), (31, 3, 'c'), (101, 4, 'd')"));
    SekkeiGaiyoModel::ClearSheetSettings();
    // No line of the lists below gives this element a new id, so 61 has to survive the reads.
    gBukkenSheetSet.Values[3] = 61;
    SekkeiGaiyoModel m;
    m.Load();
    const QString path = data.filePath(QStringLiteral("gaibu.txt"));
    // The file does not exist yet: the read reports failure and leaves the settings' file name
    // empty.
    EXPECT_FALSE(m.ReadGaibuDat(path));
    EXPECT_EQ(gBukkenSheetSet.FileName, QString());

    // Common sheets in their order; a line without a tab, an unknown word
    // and a name the category lacks are skipped.
    writeFile(QStringLiteral("gaibu.txt"), QStringLiteral("共通\t共通B\r\n屋根\t瓦\r\n屋根 瓦\r\n煙突\t瓦\r\n"
                                                          "共通\t共通A\r\n付帯\tO'Brien 雨樋\r\n外壁\tない\r\n"));
    EXPECT_TRUE(m.ReadGaibuDat(path));
    const InitSettingRec& s = gBukkenSheetSet;
    EXPECT_EQ(s.FileName, path);
    EXPECT_EQ(s.Kouhou, 1);
    EXPECT_EQ(s.UpperA, 2);
    // The order of the lines counts, not that of the master: 共通B comes first in the file, so 12
    // stands before 11.
    EXPECT_EQ(s.ListA[0], 12);
    EXPECT_EQ(s.ListA[1], 11);
    EXPECT_EQ(s.Values[0], 31);
    EXPECT_EQ(s.Values[7], 101);
    EXPECT_EQ(s.Values[3], 61);
    EXPECT_EQ(gGaiyou.Gaibu[0], QStringLiteral("瓦"));
    // The accessories' id is in Values[7] but their name in Gaibu[8]; the two arrays do not run in
    // parallel to the end.
    EXPECT_EQ(gGaiyou.Gaibu[8], QStringLiteral("O'Brien 雨樋"));
    // The exterior rows of the property follow the list.
    QStringList rows;
    gSheetDB.forEach(QStringLiteral("SELECT \"シートID\", \"計算式\" FROM \"物件シート\" WHERE \"種別\" = 1 "
                                    "ORDER BY \"積算ID\""),
                     {}, [&](const QVariantList& r) {
                         rows << r.value(0).toString() + r.value(1).toString();
                         return true;
                     });
    // Each entry is the sheet id followed by its formula from 積算外部マスタ, common sheets first. Id 61
    // has no master row in this test and yields no row.
    EXPECT_EQ(rows, QStringList({"12b", "11a", "31c", "101d"}));

    // A list without common lines keeps the common sheets.
    writeFile(QStringLiteral("gaibu.txt"), QStringLiteral("屋根\t瓦\n"));
    EXPECT_TRUE(m.ReadGaibuDat(path));
    EXPECT_EQ(gBukkenSheetSet.UpperA, 2);
    EXPECT_EQ(gBukkenSheetSet.ListA[0], 12);
}
