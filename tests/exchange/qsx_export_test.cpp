// The tab-separated 3D text export of a small house, byte for byte against
// golden files, and its rules for odd input and unwritable folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QProcess>
#include <QStandardPaths>

#include "exchange/qsx_class.h"
#include "platform/vb/cp932.h"
#include "qsx_export_fixture.h"

namespace {

const QString kGolden = QStringLiteral(VOZUR_TEST_DATA "/golden");

struct ExportRun {
    std::vector<int16_t> progress;
    int begins = 0, dones = 0;
    bool ok = false;
};

ExportRun exportAll(int32_t prevMode = 0)
{
    ExportRun run;
    QSXClass q;
    q.setPrevMode(prevMode);
    q.Begin = [&] { ++run.begins; };
    q.Progress = [&](int16_t& p) { run.progress.push_back(p); };
    q.Done = [&](bool& ok) {
        ++run.dones;
        run.ok = ok;
    };
    q.WriteSRS();
    return run;
}

TEST_F(QsxExportTest, SmallHouseWritesTheGoldenFilesByteForByte)
{
    drawHouse();
    const ExportRun run = exportAll();
    EXPECT_TRUE(run.ok);
    const bool update = qEnvironmentVariableIntValue("VOZUR_UPDATE_GOLDEN") == 1;
    for (const QString& name : qsxFileNames()) {
        ASSERT_TRUE(QFile::exists(path(name))) << name.toStdString();
        const QByteArray got = readAll(path(name));
        const QString golden = kGolden + QLatin1Char('/') + name;
        if (update) {
            QDir().mkpath(kGolden);
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(got);
            continue;
        }
        EXPECT_EQ(got, readAll(golden)) << name.toStdString() << "\n" << vb::fromCp932(got).toStdString();
    }
    // No plan images from a plain export.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("1F.jpg"))));
}

TEST_F(QsxExportTest, TheExportKeepsTheUsersOutlinePoints)
{
    drawHouse();
    const int16_t ldk = Drawlinks[1].First;
    std::vector<int16_t> counts;
    ForEachOnList(1, [&](int16_t n) { counts.push_back(gDrawNode[n].PointCount); });
    exportAll();
    std::vector<int16_t> after;
    ForEachOnList(1, [&](int16_t n) { after.push_back(gDrawNode[n].PointCount); });
    EXPECT_EQ(counts, after);
    (void)ldk;
}

TEST_F(QsxExportTest, ProgressCountsTenToHundredThenDoneOnce)
{
    drawHouse();
    const ExportRun run = exportAll();
    EXPECT_EQ(run.begins, 1);
    EXPECT_EQ(run.progress, (std::vector<int16_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(run.dones, 1);
}

TEST_F(QsxExportTest, AnEmptyDrawingLeavesEveryFileEmptyButTheOutline)
{
    const ExportRun run = exportAll();
    EXPECT_TRUE(run.ok);
    for (const QString& name : qsxFileNames()) {
        ASSERT_TRUE(QFile::exists(path(name))) << name.toStdString();
        if (name != QLatin1String("gaiyou.qsx"))
            EXPECT_EQ(QFileInfo(path(name)).size(), 0) << name.toStdString();
    }
    const QString outline = vb::fromCp932(readAll(path(QStringLiteral("gaiyou.qsx"))));
    EXPECT_TRUE(outline.startsWith(QStringLiteral("kaisuu\t 0 \r\n")));
    // Without a north mark the file ends with the module.
    EXPECT_TRUE(outline.endsWith(QStringLiteral("module\t 910 \r\n"))) << outline.toStdString();
}

TEST_F(QsxExportTest, OldFilesAreReplacedNotAppendedTo)
{
    QFile old(path(QStringLiteral("heya1.qsx")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale content\r\n");
    old.close();
    exportAll();
    EXPECT_EQ(QFileInfo(path(QStringLiteral("heya1.qsx"))).size(), 0);
}

// Every line of every file splits at TABs into the fields the line grammar
// gives, and every vertex number names a vertex line of its file.
TEST_F(QsxExportTest, PythonCsvReadsEveryFileAndVertexNumbersAreInRange)
{
    drawHouse();
    exportAll();
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    ASSERT_FALSE(python.isEmpty());
    const QString script = QStringLiteral(R"(
import csv, sys, os
bad = 0
for name in sys.argv[2:]:
    with open(os.path.join(sys.argv[1], name), newline='', encoding='cp932') as f:
        rows = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
    verts = [r for r in rows if r and r[0] == 'v']
    for r in rows:
        if r and r[0] == 'p':
            n = int(r[2])
            for v in r[3:3 + n]:
                if not (0 <= int(v) < len(verts)):
                    bad += 1
                    print(name, r)
print('bad', bad)
)");
    QStringList args{QStringLiteral("-c"), script, dir.path()};
    for (const QString& name : qsxFileNames())
        if (name != QLatin1String("gaiyou.qsx"))
            args << name;
    QProcess p;
    p.start(python, args);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("bad 0"));
}

// A read-only drawings folder (for root, who writes anywhere, a folder of
// the kernel's that takes no new files).
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder) : folder_(folder)
    {
        if (::geteuid() == 0)
            gVozurFolder = QStringLiteral("/proc");
        else
            ::chmod(QFile::encodeName(folder_).constData(), 0555);
    }
    ~ReadOnlyFolder() { ::chmod(QFile::encodeName(folder_).constData(), 0755); }

private:
    QString folder_;
};

TEST_F(QsxExportTest, AnUnwritableFolderReportsDoneFalse)
{
    drawHouse();
    ExportRun run;
    {
        ReadOnlyFolder ro(dir.path());
        run = exportAll();
    }
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(run.dones, 1);
    EXPECT_EQ(run.progress.size(), 10u);
}

TEST_F(QsxExportTest, AFileThatCannotBeWrittenKeepsItsOldContent)
{
    drawHouse();
    QFile old(path(QStringLiteral("heya1.qsx")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier export\r\n");
    old.close();
    // The new file's temporary name is taken by a folder: it cannot be written.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".heya1.qsx.part"))));
    const ExportRun run = exportAll();
    EXPECT_FALSE(run.ok);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("earlier export\r\n"));
    EXPECT_GT(QFileInfo(path(QStringLiteral("gaiyou.qsx"))).size(), 0) << "the other files are written";
}

TEST_F(QsxExportTest, MoreThan32767VerticesLeaveTheFileEmptyAndDoneFalse)
{
    // Two fixture outlines of 32769 distinct corners in all, on a
    // staircase that no simplification can shorten.
    const int16_t n = makeElement(1, ObjKind::Bihin, 100);
    DrawNode& d = gDrawNode[n];
    const int32_t count = 32766;
    d.Points.redim(count - 1);
    for (int32_t i = 0; i < count; ++i)
        d.Points[i] = {(i + 1) / 2 * 10, i / 2 * 10};
    d.PointCount = int16_t(count);
    const int16_t m = makeElement(1, ObjKind::Bihin, 100);
    gDrawNode[m].Points.redim(2);
    gDrawNode[m].Points[0] = {-100, -100};
    gDrawNode[m].Points[1] = {-50, -100};
    gDrawNode[m].Points[2] = {-50, -150};
    gDrawNode[m].PointCount = 3;
    const ExportRun run = exportAll();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("kagu1.qsx"))));
    EXPECT_EQ(QFileInfo(path(QStringLiteral("kagu1.qsx"))).size(), 0);
    // The other files are still written.
    EXPECT_GT(QFileInfo(path(QStringLiteral("gaiyou.qsx"))).size(), 0);
}

TEST_F(QsxExportTest, NorthMarkDirectionsTable)
{
    struct Case {
        PlanPoint to;
        const char* want;   // the "houi" line, or nullptr for none
    };
    const Case cases[] = {
        {{0, -1000}, "houi\t 0 "},  {{1000, 0}, "houi\t 90 "},    {{0, 1000}, "houi\t 180 "},
        {{-1000, 0}, "houi\t 270 "}, {{-1000, -1000}, "houi\t-45 "}, {{0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        FileIOModule::InitDrawingData();
        shape(11, ObjKind::Bihin, {{0, 0}, c.to}, BihinModule::GetNorthMarkDef());
        exportAll();
        const QString text = vb::fromCp932(readAll(path(QStringLiteral("gaiyou.qsx"))));
        if (c.want)
            EXPECT_TRUE(text.endsWith(QLatin1String(c.want) + QStringLiteral("\r\n"))) << text.toStdString();
        else
            EXPECT_FALSE(text.contains(QStringLiteral("houi"))) << text.toStdString();
    }
}

TEST_F(QsxExportTest, AStairPartLinkedNowhereIsWrittenAloneAndTheWalkEnds)
{
    const int16_t a = stairPart({0, 0}, 3, 5);
    gDrawNode[a].GroupHead = -1;
    gDrawNode[a].GroupNext = -1;
    // A ring that leads off to a node of no element of this storey.
    const int16_t b = stairPart({910, 0}, 3, 5);
    const int16_t stray = makeElement(2, ObjKind::Room);
    gDrawNode[b].GroupHead = -1;
    gDrawNode[b].GroupNext = stray;
    exportAll();
    const QStringList lines =
        vb::fromCp932(readAll(path(QStringLiteral("kaidan1.qsx")))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList parts;
    for (const QString& l : lines)
        if (l.startsWith(u'p'))
            parts << l;
    ASSERT_EQ(parts.size(), 2);
    for (const QString& l : parts)
        EXPECT_TRUE(l.contains(QStringLiteral("\t直上り\t 1 \t 910 "))) << l.toStdString();
}

} // namespace
