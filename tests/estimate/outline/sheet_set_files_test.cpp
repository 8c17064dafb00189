// The initial-settings files of the methods as the design outline lists
// and reads them, and the silent runs of a new or defaulted drawing.
#include "outline_fixture.h"

#include <QtEndian>

#include "plan/model/storey_levels.h"
#include "platform/io/user_data.h"

namespace {

// Relative to the data folder. It belongs to the framing method, which is entry 0 of the methods.
const QString kFolder = QStringLiteral("初期設定/在来工法/");

// Builds the text form: a version line with the method in its second field, a line of column
// names, then the given rows. The method is a text, so that a test can put in something that is
// not a number.
QString bsd(const QString& method, std::initializer_list<const char*> rows)
{
    QString text = QStringLiteral("\"Ver.3.00\",\"") + method + QStringLiteral("\",\"\",\"\",\"\"\r\n"
                                                                          "\"種別ID\",\"リストID\",\"シートID\",\"リスト名\",\"シート名\"\r\n");
    for (const char* r : rows)
        text += QString::fromUtf8(r) + QStringLiteral("\r\n");
    return text;
}

// The older binary form, little-endian.
struct OldFile {
    QByteArray bytes;
    void i16(int v)
    {
        char b[2];
        qToLittleEndian<int16_t>(int16_t(v), b);
        bytes.append(b, 2);
    }
    void i32(int v)
    {
        char b[4];
        qToLittleEndian<int32_t>(v, b);
        bytes.append(b, 4);
    }
    // The length counts the bytes in code page 932, not the characters: 旧形式 is written as 6
    // followed by six bytes.
    void text(const QString& s)
    {
        const QByteArray t = vb::toCp932(s);
        i16(int(t.size()));
        bytes += t;
    }
    // The head of a one-dimensional array: the number of dimensions, the number of elements and
    // the lower bound 0, ten bytes in all.
    void descriptor(int count)
    {
        i16(1);
        i32(count);
        i32(0);
    }
};

// The reader takes the fields one after another without any marks between them, so the order and
// width of each write here is the format itself. Both counts stand near the start and again before
// their arrays.
QByteArray oldSettings(int commonCount, int rowCount)
{
    OldFile f;
    f.text(QStringLiteral("旧形式"));
    f.i16(commonCount);
    f.i16(rowCount);
    f.text(QStringLiteral("old.bsd"));
    f.i16(2);            // method
    f.i16(commonCount);
    f.descriptor(commonCount + 1);
    // The arrays run from 0 up to and including the count, so one spare element follows the real
    // ones; here it is 0.
    for (int i = 0; i <= commonCount; ++i)
        f.i16(i < commonCount ? 11 + i : 0);
    for (int i = 0; i < 9; ++i)
        f.i16(i == 0 ? 31 : 0);
    f.i16(rowCount);
    f.descriptor(rowCount + 1);
    // The last round writes the spare record, which must not turn up among the entries that are
    // read.
    for (int i = 0; i <= rowCount; ++i) {
        f.i16(i + 1);
        f.text(QStringLiteral("部屋%1").arg(i));
        f.i16(0);
        f.i16(200 + i);
        f.text(QStringLiteral("シート%1").arg(i));
        f.i16(0);
        f.bytes.append(12, '\0');
        f.text(QString());
    }
    return f.bytes;
}

} // namespace

class SheetSetFilesTest : public OutlineTest {
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        sql(QStringLiteral("INSERT INTO \"外部マスタ\" VALUES (11, '共通A', 1, 1), (12, '共通B', 1, 2), "
                           "(31, '瓦', 3, 1), (41, '化粧板', 4, 1), (61, 'サイディング', 6, 1)"));
        addFittingKeys();
        SekkeiGaiyoModel::ClearSheetSettings();
    }
    // Puts the bytes down as they are, without conversion of characters or line ends, and makes
    // the folder if it is not there yet.
    void writeBytes(const QString& relative, const QByteArray& bytes)
    {
        const QString path = data.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A loaded model with the framing method's list, its file not yet read.
    void load(SekkeiGaiyoModel& m)
    {
        m.Load();
        m.selectKouhou(0);
        // The tag holds the name of the file last read. With neither an index nor a name in it,
        // the next selectBukken counts as a new choice, even for the entry that was already
        // selected.
        m.BukkenCmb.index = -1;
        m.BukkenCmb.tag = QStringLiteral("-1");
    }
    // Gives -1 for a name that is not in the list.
    int entry(const SekkeiGaiyoModel& m, const QString& name) { return int(m.BukkenCmb.text.indexOf(name)); }
};

TEST_F(SheetSetFilesTest, MethodListHoldsNoFileFirstThenTheFilesSorted)
{
    SekkeiGaiyoModel m;
    m.FillSheetSetList(0);
    EXPECT_EQ(m.BukkenCmb.text, QStringList({"未設定"}));
    // The extension is matched in any mix of capitals, and note.txt stays out.
    for (const char* name : {"b.bsd", "A.BSD", "c.Bsd", "note.txt"})
        writeFile(kFolder + QString::fromUtf8(name), QStringLiteral("x"));
    m.FillSheetSetList(0);
    EXPECT_EQ(m.BukkenCmb.text, QStringList({"未設定", "A.BSD", "b.bsd", "c.Bsd"}));
    m.FillSheetSetList(1);
    EXPECT_EQ(m.BukkenCmb.text, QStringList({"未設定"}));
}

TEST_F(SheetSetFilesTest, TextFileGivesTheSettingsItsTwinAndTheExteriorChoices)
{
    // The second common row comes after a room row on purpose: the common sheets are gathered from
    // the whole file, not from one unbroken block.
    writeFile(kFolder + QStringLiteral("標準.bsd"),
              bsd(QStringLiteral("2"), {"\"1\",\"1\",\"11\",\"共通\",\"共通A\"", "\"1\",\"3\",\"31\",\"屋根\",\"瓦\"",
                                        "\"2\",\"1\",\"201\",\"洋室\",\"洋室標準\"", "\"1\",\"1\",\"12\",\"共通\",\"共通B\""}));
    // The twin has the same name with the extension ini. It brings the fitting key and the eaves
    // height that are checked below.
    writeFile(kFolder + QStringLiteral("標準.ini"), QStringLiteral("[INIT]\r\nTateguKey=2\r\nnoki1=3300\r\n"));
    gBukkenSheetSet.Values[3] = 61;   // outer wall: the file does not name it
    SekkeiGaiyoModel m;
    load(m);
    m.selectBukken(entry(m, QStringLiteral("標準.bsd")));
    const InitSettingRec& s = gBukkenSheetSet;
    EXPECT_EQ(s.FileName, QStringLiteral("標準.bsd"));
    EXPECT_EQ(s.Kouhou, 2);
    // Values[9] is the number of rows in the file. Entries has the same number as its upper bound,
    // so its last element is spare, like the 0 at the end of ListA.
    EXPECT_EQ(s.Values[9], 4);
    EXPECT_EQ(s.Entries.ubound(), 4);
    EXPECT_EQ(s.Entries[2].Text2, QStringLiteral("洋室標準"));
    EXPECT_EQ(s.UpperA, 2);
    EXPECT_EQ(s.ListA.vector(), std::vector<int16_t>({11, 12, 0}));
    EXPECT_EQ(s.Values[0], 31);
    EXPECT_EQ(s.Values[3], 61);
    // The texts are numbered by シート属性 and the values start at attribute 3, so Values[0] belongs to
    // text 3 and Values[3] to text 6.
    EXPECT_EQ(m.Textgaibu[3], QStringLiteral("瓦"));
    EXPECT_EQ(m.Textgaibu[6], QStringLiteral("サイディング"));
    EXPECT_EQ(m.TextSiyou[4], QStringLiteral("3300"));
    EXPECT_EQ(m.chosenKey, 2);
    EXPECT_EQ(m.BukkenCmb.tag, QStringLiteral("標準.bsd"));

    // "未設定" empties the settings and every choice.
    m.selectBukken(0);
    EXPECT_EQ(gBukkenSheetSet.FileName, QString());
    EXPECT_EQ(gBukkenSheetSet.Kouhou, 1);
    EXPECT_EQ(gBukkenSheetSet.Values[0], 0);
    EXPECT_EQ(m.Textgaibu[3], QString());
}

TEST_F(SheetSetFilesTest, BrokenTextFilesChangeNothing)
{
    // In order: no rows at all, the list ids 2 and 12, which the reader refuses, a row with four
    // fields, a sheet id that is not a number, and a method that is not a number.
    const QString broken[] = {
        bsd(QStringLiteral("1"), {}),
        bsd(QStringLiteral("1"), {"\"1\",\"2\",\"31\",\"屋根\",\"瓦\""}),
        bsd(QStringLiteral("1"), {"\"1\",\"12\",\"31\",\"屋根\",\"瓦\""}),
        bsd(QStringLiteral("1"), {"\"1\",\"3\",\"31\",\"屋根\""}),
        bsd(QStringLiteral("1"), {"\"1\",\"3\",\"abc\",\"屋根\",\"瓦\""}),
        bsd(QStringLiteral("x"), {"\"1\",\"3\",\"31\",\"屋根\",\"瓦\""}),
    };
    writeFile(kFolder + QStringLiteral("良.bsd"), bsd(QStringLiteral("1"), {"\"1\",\"3\",\"31\",\"屋根\",\"瓦\""}));
    for (const QString& text : broken) {
        writeFile(kFolder + QStringLiteral("壊.bsd"), text);
        // The twin of the broken file is a good one. Its 3300 must not appear, because the
        // settings are not to be taken over when the file beside them fails.
        writeFile(kFolder + QStringLiteral("壊.ini"), QStringLiteral("[INIT]\r\nnoki1=3300\r\n"));
        ui->calls.clear();
        SekkeiGaiyoModel m;
        load(m);
        m.selectBukken(entry(m, QStringLiteral("良.bsd")));
        const InitSettingRec before = gBukkenSheetSet;
        m.TextSiyou[4] = QStringLiteral("3400");
        m.selectBukken(entry(m, QStringLiteral("壊.bsd")));
        EXPECT_EQ(gBukkenSheetSet, before) << text.toStdString();
        // The list goes back to the file that is still in force, so that what it shows and the
        // settings agree.
        EXPECT_EQ(m.BukkenCmb.current(), QStringLiteral("良.bsd"));
        EXPECT_EQ(m.TextSiyou[4], QStringLiteral("3400"));
        ASSERT_EQ(ui->calls.size(), 1u);
        EXPECT_EQ(ui->calls[0].msgBox.title, gAppTitle + QStringLiteral(" ﾌｧｲﾙｴﾗｰ"));
    }
}

TEST_F(SheetSetFilesTest, OldBinaryFileReadsAndShortOrOversizedOnesFail)
{
    InitSettingRec set;
    QString error;
    writeBytes(kFolder + QStringLiteral("old.bsd"), oldSettings(2, 3));
    const QString path = data.filePath(kFolder + QStringLiteral("old.bsd"));
    ASSERT_TRUE(SekkeiGaiyoModel::ReadOldSheetSetFile(path, set, error)) << error.toStdString();
    EXPECT_EQ(set.Kouhou, 2);
    EXPECT_EQ(set.UpperA, 2);
    EXPECT_EQ(set.ListA[1], 12);
    EXPECT_EQ(set.Values[0], 31);
    // Two common rows, eight category rows, three room rows.
    EXPECT_EQ(set.Values[9], 13);
    EXPECT_EQ(set.Entries[0].Text2, QStringLiteral("共通A"));
    EXPECT_EQ(set.Entries[2].Text2, QStringLiteral("瓦"));
    // Entries 0 and 1 are the common rows, 2 to 9 the categories and 10 to 12 the rooms. V1 is the
    // kind, 2 for rooms, and V3 the sheet id, here 200 + 2 for the last room.
    EXPECT_EQ(set.Entries[10].V1, 2);
    EXPECT_EQ(set.Entries[10].Text1, QStringLiteral("部屋0"));
    EXPECT_EQ(set.Entries[12].V3, 202);
    // The text reader must refuse the binary form, so that the two can be told apart.
    EXPECT_FALSE(SekkeiGaiyoModel::ReadSheetSetFile(path, set));

    QByteArray cut = oldSettings(2, 3);
    // Takes half of the last length field, so the file ends in the middle of the spare record.
    cut.chop(1);
    writeBytes(kFolder + QStringLiteral("cut.bsd"), cut);
    QByteArray huge = oldSettings(2, 3);
    // Skips the length (2 bytes), the name (6) and the first count (2), and so overwrites the row
    // count at offset 10 with 30000, far more than the file holds.
    qToLittleEndian<int16_t>(30000, huge.data() + 2 + vb::toCp932(QStringLiteral("旧形式")).size() + 2);
    writeBytes(kFolder + QStringLiteral("huge.bsd"), huge);
    for (const char* name : {"cut.bsd", "huge.bsd"}) {
        InitSettingRec untouched;
        untouched.FileName = QStringLiteral("keep");
        // The reader gets a copy with a recognisable name in it: a failed read must leave the
        // caller's record as it was, not half filled.
        InitSettingRec copy = untouched;
        error.clear();
        EXPECT_FALSE(SekkeiGaiyoModel::ReadOldSheetSetFile(data.filePath(kFolder + QString::fromUtf8(name)), copy,
                                                           error))
            << name;
        EXPECT_EQ(copy, untouched) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST_F(SheetSetFilesTest, SilentDefaultsMakeTheRowsAndRememberTheHeights)
{
    writeFile(QStringLiteral("heimen.ini"), QStringLiteral("[TextureFolder]\r\nFolder1=tex\r\n"));
    writeFile(kFolder + QStringLiteral("標準.bsd"),
              bsd(QStringLiteral("1"), {"\"1\",\"1\",\"11\",\"共通\",\"共通A\"", "\"1\",\"3\",\"31\",\"屋根\",\"瓦\""}));
    sql(QStringLiteral("INSERT INTO \"積算外部マスタ\" VALUES (11, 1, 'a'), (31, 4, 'd')"));
    // Left over, like the work name below, from an earlier drawing; the silent run has to clear
    // both.
    sql(QStringLiteral("INSERT INTO \"物件シート\" (\"種別\", \"シートNo\") VALUES (2, 7)"));
    gGaiyou.Text[0] = QStringLiteral("前の邸");
    SekkeiGaiyoModel::RunSilentDefaults();
    const int32_t levels[] = {400, 3400, 6200, 9000};
    for (int16_t k = 0; k < 4; ++k)
        EXPECT_EQ(CommonETCModule::GetFloorLevel(k), levels[k]) << k;
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[0], 4.0f);
    EXPECT_FLOAT_EQ(gGaiyou.Siyou[1], 600.0f);
    // The height of a storey is the difference of two levels: 3400 - 400 = 3000.
    EXPECT_EQ(CommonETCModule::GetStoreyHeight(1), 3000);
    EXPECT_EQ(gGaiyou.Text[0], QString());
    for (std::size_t i : {5, 6, 7, 8, 9, 10, 13, 14})
        EXPECT_EQ(gGaiyou.Text[i], QStringLiteral("0.00")) << i;
    EXPECT_EQ(gGaiyou.Tategu[0], 0);
    EXPECT_EQ(gGaiyou.Tategu[1], -1);
    EXPECT_EQ(gGaiyou.Text[4], QStringLiteral("在来工法"));
    EXPECT_EQ(gSheetPrepared, -1);
    EXPECT_EQ(gBukkenSheetSet.FileName, QStringLiteral("標準.bsd"));
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"種別\" = 2")).toInt(), 0);
    // One part row for sheet 11 and one for sheet 31, the two sheets named in the file.
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\" WHERE \"種別\" = 1")).toInt(), 2);
    // The working table of the run must not remain in the database.
    EXPECT_FALSE(gSheetDB.hasTable(QStringLiteral("Temp物件シート")));
    EXPECT_EQ(preference(QStringLiteral("NokiDaka1F")), QStringLiteral("3400"));
    EXPECT_EQ(preference(QStringLiteral("Koubai")), QStringLiteral("4"));
    EXPECT_EQ(preference(QStringLiteral("Kouhou2Name")), QStringLiteral("２X４工法"));
    EXPECT_TRUE(ui->calls.empty());

    // Eaves typed into an accepted outline are the next drawing's default.
    SekkeiGaiyoModel m;
    m.Load();
    m.DataClear();
    m.DataLoad();
    // Differs from the 3400 remembered above, so the new drawing below shows which of the two it
    // took up.
    m.TextSiyou[4] = QStringLiteral("3000");
    ASSERT_TRUE(m.Command1_Click(0));
    EXPECT_TRUE(m.OK);
    m.Unload();
    SekkeiGaiyoModel::RunNewDrawing();
    EXPECT_EQ(CommonETCModule::GetFloorLevel(1), 3000);
    // Unlike the silent defaults, a new drawing applies no sheets: the property stays unprepared
    // and its table empty.
    EXPECT_EQ(gSheetPrepared, 0);
    EXPECT_EQ(gSheetDB.scalar(QStringLiteral("SELECT COUNT(*) FROM \"物件シート\"")).toInt(), 0);
}

// The user's saved sets stand beside the installed ones in the list; a set
// the user saved under an installed name is the one read, with its twin.
TEST_F(SheetSetFilesTest, TheUsersSetsAreListedWithTheInstalledOnesAndReadFirst)
{
    const QString rows = bsd(QStringLiteral("1"), {"\"1\",\"1\",\"11\",\"共通\",\"共通A\""});
    writeFile(kFolder + QStringLiteral("標準.bsd"), rows);
    writeFile(kFolder + QStringLiteral("標準.ini"), QStringLiteral("[INIT]\r\nnoki1=3300\r\n"));
    // The user's folder repeats the folders of the installed data, so the same relative path
    // serves for both.
    const QString own = platform::userDataFolderPath() + QLatin1Char('/') + kFolder;
    ASSERT_TRUE(QDir().mkpath(own));
    // The two files named 標準.ini differ in their eaves height, 3300 installed and 4400 here, which
    // shows later which one was read.
    for (const auto& [name, text] : {std::pair{QStringLiteral("標準.bsd"), rows},
                                     std::pair{QStringLiteral("標準.ini"), QStringLiteral("[INIT]\r\nnoki1=4400\r\n")},
                                     std::pair{QStringLiteral("和風.bsd"), rows}}) {
        QFile f(own + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(vb::toCp932(text));
    }
    SekkeiGaiyoModel m;
    load(m);
    // 標準.bsd lies in both folders but is listed once, and the files of both are sorted together.
    EXPECT_EQ(m.BukkenCmb.text, QStringList({"未設定", "和風.bsd", "標準.bsd"}));
    EXPECT_EQ(SekkeiGaiyoModel::FirstDefaultSheetSetFile(), QStringLiteral("和風.bsd"));
    m.selectBukken(entry(m, QStringLiteral("標準.bsd")));
    EXPECT_EQ(gBukkenSheetSet.FileName, QStringLiteral("標準.bsd"));
    EXPECT_EQ(m.TextSiyou[4], QStringLiteral("4400")) << "the user's set and its settings are read";
}
