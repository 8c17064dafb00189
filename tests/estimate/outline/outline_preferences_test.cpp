// The heights and defaults the design outline takes from the preferences,
// heimen.ini and the twins of the initial-settings files.
#include "outline_fixture.h"

#include "plan/model/storey_levels.h"

namespace {

// It has no [INIT] section, so heimen.ini supplies no heights and the built-in defaults must
// apply.
const QString kHeimenWithoutInit = QStringLiteral("[TextureFolder]\r\nFolder1=tex\r\n");

} // namespace

// Mode 1 of ReadWritePreferences reads into the globals and mode 2 writes back. The write is
// checked with what the read left, so the order of the two calls matters.
TEST_F(OutlineTest, DefaultsWithoutPreferencesAndWrittenBack)
{
    writeFile(QStringLiteral("heimen.ini"), kHeimenWithoutInit);
    writeFile(QStringLiteral("初期設定/在来工法/標準B.bsd"), QStringLiteral("x"));
    writeFile(QStringLiteral("初期設定/在来工法/標準A.BSD"), QStringLiteral("x"));
    gGaiyou.Siyou.fill(0);
    SekkeiGaiyoModel m;
    m.ReadWritePreferences(1);
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[0], 4.0f);
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[1], 600.0f);
    const int32_t levels[] = {400, 3400, 6200, 9000};
    for (int16_t k = 0; k < 4; ++k)
        EXPECT_EQ(CommonETCModule::GetFloorLevel(k), levels[k]) << k;
    // The storey height is the difference of two levels: 3400 - 400 = 3000.
    EXPECT_EQ(CommonETCModule::GetStoreyHeight(1), 3000);
    EXPECT_EQ(gGaiyou.Gaiheki[0], 0);
    EXPECT_EQ(gGaiyou.Gaiheki[1], 0);
    EXPECT_EQ(gBukkenSheetSet.Kouhou, 1);
    // 標準A is picked although it was created second, so the name decides and not the order of
    // creation; the extension matches in capitals too.
    EXPECT_EQ(gBukkenSheetSet.FileName, QStringLiteral("標準A.BSD"));

    m.ReadWritePreferences(2);
    const std::pair<const char*, const char*> written[] = {
        {"Koubai", "4"},        {"NokiNoDe", "600"},   {"NokiDaka3F", "9000"}, {"NokiDaka2F", "6200"},
        {"NokiDaka1F", "3400"}, {"KisoTaka", "400"},   {"KabeTaka1", "0"},     {"KabeTaka2", "0"},
        {"Kouhou2Name", "２X４工法"}, {"DefKouhou", "<none>"}, {"DefBukkenSheet", "<none>"},
    };
    for (const auto& [key, value] : written)
        EXPECT_EQ(preference(QString::fromUtf8(key)), QString::fromUtf8(value)) << key;
}

TEST_F(OutlineTest, PreferenceOverHeimenAndNumbersOnly)
{
    struct Case {
        QString heimen, preference;
        std::size_t element;
        float expected;
    };
    // A value is looked for in Preference.ini, then in heimen.ini, then among the built-in
    // defaults, and text that is no number counts as missing at each stage: with abc in both files
    // the first-floor height is 3400. The pitch is kept to one decimal, so 4.24 becomes 4.2.
    const Case cases[] = {
        {QStringLiteral("koubai=3.5"), QString(), 0, 3.5f},
        {QStringLiteral("koubai=3.5"), QStringLiteral("Koubai=4.24"), 0, 4.2f},
        {QStringLiteral("noki1=3300"), QStringLiteral("NokiDaka1F=abc"), 4, 3300.0f},
        {QStringLiteral("noki1=abc"), QStringLiteral("NokiDaka1F=abc"), 4, 3400.0f},
        {QStringLiteral("kiso=450"), QStringLiteral("KisoTaka=500"), 5, 500.0f},
    };
    for (const Case& c : cases) {
        writeFile(QStringLiteral("heimen.ini"), QStringLiteral("[INIT]\r\n") + c.heimen + QStringLiteral("\r\n"));
        writeFile(QStringLiteral("Preference.ini"), QStringLiteral("[Gaiyou]\r\n") + c.preference + QStringLiteral("\r\n"));
        SekkeiGaiyoModel m;
        m.ReadWritePreferences(1);
        EXPECT_FLOAT_EQ(gGaiyou.Siyou[c.element], c.expected) << c.preference.toStdString();
    }
    // Method, file and band values that are no numbers.
    writeFile(QStringLiteral("Preference.ini"),
              QStringLiteral("[Gaiyou]\r\nDefKouhou=x\r\nKabeTaka1=abc\r\nKabeTaka2=120\r\nDefBukkenSheet=自社.bsd\r\n"));
    SekkeiGaiyoModel m;
    m.ReadWritePreferences(1);
    EXPECT_EQ(gBukkenSheetSet.Kouhou, 1);
    // The preferred file name is taken as it stands; no such file exists in the data folder.
    EXPECT_EQ(gBukkenSheetSet.FileName, QStringLiteral("自社.bsd"));
    EXPECT_EQ(gGaiyou.Gaiheki[0], 0);
    EXPECT_EQ(gGaiyou.Gaiheki[1], 120);
    // Another method without a default file has none.
    writeFile(QStringLiteral("Preference.ini"), QStringLiteral("[Gaiyou]\r\nDefKouhou=2\r\n"));
    // This file lies in the folder of method 1, so it must not be offered for method 2, and the
    // name 自社.bsd from the read before must go as well.
    writeFile(QStringLiteral("初期設定/在来工法/標準.bsd"), QStringLiteral("x"));
    m.ReadWritePreferences(1);
    EXPECT_EQ(gBukkenSheetSet.Kouhou, 2);
    EXPECT_EQ(gBukkenSheetSet.FileName, QString());
}

TEST_F(OutlineTest, SecondMethodNameFromThePreferencesAndBack)
{
    SekkeiGaiyoModel plain;
    plain.LoadMethod2Name();
    EXPECT_EQ(plain.kouhouCaption[1], QStringLiteral("２X４工法"));
    writeFile(QStringLiteral("Preference.ini"), QStringLiteral("[Gaiyou]\r\nKouhou2Name=枠組壁工法\r\n"));
    SekkeiGaiyoModel m;
    m.LoadMethod2Name();
    EXPECT_EQ(m.kouhouCaption[1], QStringLiteral("枠組壁工法"));
    // Writing takes the caption that was loaded, so a name of the user's own is not replaced by
    // the default.
    m.ReadWritePreferences(2);
    EXPECT_EQ(preference(QStringLiteral("Kouhou2Name")), QStringLiteral("枠組壁工法"));
}

TEST_F(OutlineTest, TwinSelectsTheFittingKeyAndFillsNumericHeights)
{
    addFittingKeys();
    struct Case {
        QString key;
        int16_t chosen;
        int index;
    };
    // TateguKey is a position in the combo, not a Key: 3 selects the entry at index 3, whose Key
    // is 5. Values that are negative, past the last index 4, or no whole number leave the earlier
    // choice, Key 2 at index 2.
    const Case cases[] = {
        {QStringLiteral("-1"), 2, 2}, {QStringLiteral("3"), 5, 3}, {QStringLiteral("7"), 2, 2},
        {QStringLiteral("x"), 2, 2},  {QStringLiteral("1.5"), 2, 2},
    };
    for (const Case& c : cases) {
        writeFile(QStringLiteral("初期設定/在来工法/標準.ini"),
                  QStringLiteral("[INIT]\r\nTateguKey=") + c.key + QStringLiteral("\r\nnoki1=3300\r\nkiso=abc\r\n"));
        SekkeiGaiyoModel m;
        m.FillKeyCombo();
        // The four keys follow one leading entry, which is why the first of them stands at index
        // 1.
        ASSERT_EQ(m.KeyCombo.count(), 5);
        EXPECT_EQ(m.chosenKey, -1);
        m.selectKey(2);
        // Known texts in every field, so that those the twin does not set can be seen to stay.
        m.TextSiyou = {QStringLiteral("4.0"), QStringLiteral("600"), QStringLiteral("9000"),
                       QStringLiteral("6200"), QStringLiteral("3400"), QStringLiteral("400")};
        m.ApplyInitSettings(data.filePath(QStringLiteral("初期設定/在来工法/標準.ini")));
        EXPECT_EQ(m.chosenKey, c.chosen) << c.key.toStdString();
        EXPECT_EQ(m.KeyCombo.index, c.index) << c.key.toStdString();
        // Pitch and projection are not in the twin; the base is no number.
        EXPECT_EQ(m.TextSiyou[0], QStringLiteral("4.0"));
        EXPECT_EQ(m.TextSiyou[1], QStringLiteral("600"));
        // Of the heights only noki1 is a usable number, and it goes to the first-floor field,
        // element 4.
        EXPECT_EQ(m.TextSiyou[4], QStringLiteral("3300"));
        EXPECT_EQ(m.TextSiyou[5], QStringLiteral("400"));
    }
}

TEST_F(OutlineTest, FirstDefaultFileOfAMissingOrEmptyFolderIsNone)
{
    // At this point the method's folder does not exist at all; below it exists but holds no .bsd
    // file. Both give an empty name.
    EXPECT_EQ(SekkeiGaiyoModel::FirstDefaultSheetSetFile(), QString());
    QDir().mkpath(data.filePath(QStringLiteral("初期設定/在来工法")));
    writeFile(QStringLiteral("初期設定/在来工法/標準.txt"), QStringLiteral("x"));
    EXPECT_EQ(SekkeiGaiyoModel::FirstDefaultSheetSetFile(), QString());
}
