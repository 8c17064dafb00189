// The tab-separated 3D text export of a small house, byte for byte against
// golden files, and its rules for odd input and unwritable folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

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
    QStringList failures;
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
    run.failures = q.failures();
    return run;
}

// The vertices (x, height, y) and the polygons (vertex numbers, the ring
// closed) of a 3D text file.
struct QsxMesh {
    std::vector<std::array<double, 3>> v;
    std::vector<std::vector<int>> polys;
};

QsxMesh readMesh(const QByteArray& bytes)
{
    QsxMesh m;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (f.size() >= 5 && f[0] == "v") {
            m.v.push_back({f[2].trimmed().toDouble(), f[3].trimmed().toDouble(), f[4].trimmed().toDouble()});
        } else if (f.size() >= 3 && f[0] == "p") {
            const int n = f[2].trimmed().toInt();
            std::vector<int> ring;
            for (int k = 0; k < n && 3 + k < f.size(); ++k)
                ring.push_back(f[3 + k].trimmed().toInt());
            m.polys.push_back(ring);
        }
    }
    return m;
}

// The golden roof file against values worked out by hand: the roof the
// export makes over storey 1's L (5460 x 2730 less a 1820 x 910 corner),
// hipped with 600 mm eaves and rising 4 in 10.
void checkRoofByHand(const QByteArray& yane1)
{
    const QsxMesh m = readMesh(yane1);
    ASSERT_FALSE(m.v.empty());
    double eave = 1e18;
    for (const auto& p : m.v)
        if (p[1] > 0)
            eave = std::min(eave, p[1]);
    std::set<std::pair<double, double>> corners;
    double area = 0;
    int faces = 0;
    for (const std::vector<int>& ring : m.polys) {
        bool onEave = false;
        for (int i : ring) {
            ASSERT_TRUE(i >= 0 && i < int(m.v.size()));
            if (m.v[size_t(i)][1] == eave) {
                onEave = true;
                corners.insert({m.v[size_t(i)][0], m.v[size_t(i)][2]});
            }
        }
        if (!onEave)
            continue;
        ++faces;
        // The plan area (shoelace) and the pitch from the plane's normal.
        double a = 0, n[3] = {0, 0, 0};
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            const auto& p = m.v[size_t(ring[k])];
            const auto& q = m.v[size_t(ring[k + 1])];
            a += p[0] * q[2] - q[0] * p[2];
            n[0] += (p[1] - q[1]) * (p[2] + q[2]);
            n[1] += (p[2] - q[2]) * (p[0] + q[0]);
            n[2] += (p[0] - q[0]) * (p[1] + q[1]);
        }
        area += std::abs(a) / 2;
        EXPECT_NEAR(std::hypot(n[0], n[2]) / std::abs(n[1]), 0.4, 0.002) << "a roof face rises 4 in 10";
    }
    EXPECT_EQ(faces, 6) << "a hipped roof over an L has six faces";
    // Eight polygons in all: the roof zone (storey 1's L at height 0), the
    // six hipped faces the rebuild makes from the eaves, and the plane drawn
    // by hand (0..3640 x 0..1365, rising 0.4 x 1365 = 546).
    ASSERT_EQ(m.polys.size(), 8u);
    std::set<std::array<double, 3>> zone;
    for (int i : m.polys.front())
        zone.insert(m.v[size_t(i)]);
    EXPECT_EQ(zone, (std::set<std::array<double, 3>>{
                        {0, 0, 0}, {5460, 0, 0}, {5460, 0, 1820}, {3640, 0, 1820}, {3640, 0, 2730}, {0, 0, 2730}}));
    double low = 1e18, high = -1e18;
    for (int i : m.polys.back()) {
        low = std::min(low, m.v[size_t(i)][1]);
        high = std::max(high, m.v[size_t(i)][1]);
    }
    EXPECT_EQ(high - low, 546) << "the drawn plane";
    // The eaves: the outline pushed out by 600 mm.
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{
                           {-600, -600}, {6060, -600}, {6060, 2420}, {4240, 2420}, {4240, 3330}, {-600, 3330}}));
    // The faces cover the eaves' plan once: 6660 x 3930 less 1820 x 910.
    EXPECT_NEAR(area, 6660.0 * 3930 - 1820.0 * 910, 1);
    // The hips meet 1510 mm in from three eaves (height 0.4 x 1510 above
    // them) and the ridge of the long wing 1965 mm in from both long eaves.
    std::set<double> ridges;
    for (const auto& p : m.v)
        if (p[1] > eave && p[0] >= -600 && p[0] <= 6060 && p[2] >= -600 && p[2] <= 3330)
            ridges.insert(p[1] - eave);
    EXPECT_TRUE(ridges.count(0.4 * 1510)) << "hip meeting at 604 above the eaves";
    EXPECT_TRUE(ridges.count(0.4 * 1965)) << "long ridge at 786 above the eaves";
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
    checkRoofByHand(readAll(path(QStringLiteral("yane1.qsx"))));
}

// An element file read back: per element line, the vertices it names (x,
// height, y) and the fields after them, trimmed of their blanks.
struct QsxElement {
    std::vector<std::array<int, 3>> at;
    QStringList fields;
};
struct QsxElements {
    int vertices = 0;
    std::vector<QsxElement> elements;
};

QsxElements readElements(const QByteArray& bytes)
{
    QsxElements out;
    std::vector<std::array<int, 3>> v;
    for (const QString& line : vb::fromCp932(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        if (f.size() == 5 && f[0] == u'v') {
            v.push_back({f[2].trimmed().toInt(), f[3].trimmed().toInt(), f[4].trimmed().toInt()});
        } else if (f.size() >= 3 && f[0] == u'p') {
            // Vertex lines come first, so every number names one already read.
            QsxElement e;
            const int n = f[2].trimmed().toInt();
            for (int k = 0; k < n && 3 + k < f.size(); ++k) {
                const int i = f[3 + k].trimmed().toInt();
                e.at.push_back(i >= 0 && i < int(v.size()) ? v[size_t(i)] : std::array<int, 3>{-1, -1, -1});
            }
            for (int k = 3 + n; k < f.size(); ++k)
                e.fields << f[k].trimmed();
            out.elements.push_back(e);
        }
    }
    out.vertices = int(v.size());
    return out;
}

// What a person works out from the drawing of drawHouse() for one element:
// the plan points it names in the written order (all at height 0 in these
// files), its fields and, for a closed ring, the plan area it encloses.
struct HandElement {
    std::vector<PlanPoint> at;
    std::vector<const char*> fields;
    double area = 0;
};
struct HandFile {
    const char* name;
    int vertices;
    std::vector<HandElement> elements;
};

// A new node goes to the head of its draw list, so each file lists the
// elements of a list last drawn first.
const HandFile kHandFiles[] = {
    // Storey 1: 和室 3640..5460 x 0..1820 and the LDK 0..3640 x 0..2730,
    // whose middle point (1820, 0) on a straight side is dropped. They share
    // the corner (3640, 0): 4 + 4 - 1 = 7 vertices. A ring is written from
    // its last corner down to its first and closed by the last again.
    {"heya1.qsx",
     7,
     {{{{3640, 1820}, {5460, 1820}, {5460, 0}, {3640, 0}, {3640, 1820}}, {"0", "和室"}, 1820.0 * 1820},
      // Flags 0x101 = 257; the name's CR LF becomes a blank and the text
      // stops at the field mark.
      {{{0, 2730}, {3640, 2730}, {3640, 0}, {0, 0}, {0, 2730}}, {"257", "LDK 広間"}, 3640.0 * 2730}}},
    // Storey 2: 洋室 0..3640 x -1820..0.
    {"heya2.qsx", 4, {{{{0, -1820}, {3640, -1820}, {3640, 0}, {0, 0}, {0, -1820}}, {"0", "洋室"}, 3640.0 * 1820}}},
    // Doors and windows lose the wall thickness 120 about their middle: the
    // window 910..2730 (1820 long, middle 1820) becomes 1700 long, 970..2670;
    // a 910 door becomes 790 long, its middle +-395. Codes 1 and 2 write
    // start first, 0 and 3 end first; 1 and 3 are 右. The opening (type 11)
    // is not here. Four segments, no shared ends: 8 vertices.
    {"tategu1.qsx",
     8,
     {// Options 0x2 + 0x10 + 0x4 give シ and 庇; a top height of 0 is 2000.
      {{{970, 0}, {2670, 0}}, {"引き違い窓", "右", "2シ庇", "1820", "1800", "2000"}},
      // x 3640, y 910..1820: middle 1365, 970..1760.
      {{{3640, 970}, {3640, 1760}}, {"両開きドア", "左", "2", "910", "1800", "2100"}},
      // y 2730, x 1820..2730: middle 2275, 1880..2670, end first.
      {{{2670, 2730}, {1880, 2730}}, {"片開きドア", "右", "2", "910", "1800", "2100"}},
      // y 2730, x 0..910: middle 455, 60..850, end first.
      {{{850, 2730}, {60, 2730}}, {"片開きドア", "左", "2", "910", "1800", "2100"}}}},
    // Storey 2: type 16 has no name; x 910..1820 at -1820, middle 1365,
    // 970..1760; options 0x1 + 0x20 give 網 and 格.
    {"tategu2.qsx", 2, {{{{970, -1820}, {1760, -1820}}, {"", "右", "2網格", "910", "1800", "2100"}}}},
    // The opening keeps its full 910 (x 0, y 910..1820), start first.
    {"kaikou1.qsx", 2, {{{{0, 910}, {0, 1820}}, {"開口部", "910", "1800", "2100"}}}},
    // The column (type 6) is its point and one 10 mm to the right; the wall
    // 0..2730 at x 0 is 2730 long; the wall line of code 1 is left out.
    {"kabe1.qsx",
     4,
     {{{{1820, 1365}, {1830, 1365}}, {"管柱", "10", "2400", "2450"}},
      {{{0, 0}, {0, 2730}}, {"壁", "2730", "2400", "2450"}}}},
    // All four corners of the fixture 100..700 x 100..600 are vertices, the
    // line names the first two. Code 100 is named 階段; the test loads no
    // symbol outlines, so its rectangle is 0 by 0.
    {"kagu1.qsx", 4, {{{{100, 100}, {700, 100}}, {"家具", "右", "階段", "0", "0", "0"}}}},
    // Three 910 squares in a row, x 3640..6370, y 1820..2730: 4 x 2 = 8
    // corners. The ring A -> B -> C is written A, C, B, counting down 3, 2,
    // 1: A 直入り口 (code 0) with 4 treads, C 直上り (0x13 & 0xF = 3) with 3
    // and the narrower mark 1, B 踊り場 (code 4), a landing of 0.
    {"kaidan1.qsx",
     8,
     {{{{3640, 1820}, {4550, 1820}, {4550, 2730}, {3640, 2730}},
       {"階段", "右", "直入り口", "3", "910", "0", "0", "4", "0"},
       910.0 * 910},
      {{{5460, 1820}, {6370, 1820}, {6370, 2730}, {5460, 2730}},
       {"階段", "右", "直上り", "2", "910", "0", "0", "3", "1"},
       910.0 * 910},
      {{{4550, 1820}, {5460, 1820}, {5460, 2730}, {4550, 2730}},
       {"階段", "右", "踊り場", "1", "910", "0", "0", "0", "0"},
       910.0 * 910}}},
    // The dormer 910..2730 on the eaves line: shape -1 is 五角, pitch 4.5,
    // width 1820 (its span) and height 1200.
    {"do-ma1.qsx", 2, {{{{910, 0}, {2730, 0}}, {"ドーマ", "右", "五角", "4.5", "1820", "1200"}}}},
};

void checkByHand(const HandFile& hand, const QByteArray& bytes, const char* source)
{
    SCOPED_TRACE(std::string(hand.name) + " (" + source + ")");
    const QsxElements got = readElements(bytes);
    EXPECT_EQ(got.vertices, hand.vertices);
    ASSERT_EQ(got.elements.size(), hand.elements.size());
    for (size_t e = 0; e < hand.elements.size(); ++e) {
        const HandElement& want = hand.elements[e];
        const QsxElement& el = got.elements[e];
        std::vector<PlanPoint> at;
        double area = 0;
        for (size_t k = 0; k < el.at.size(); ++k) {
            EXPECT_EQ(el.at[k][1], 0) << "element " << e << " point " << k << " lies on the floor";
            at.push_back({el.at[k][0], el.at[k][2]});
            const auto& q = el.at[(k + 1) % el.at.size()];
            area += double(el.at[k][0]) * q[2] - double(q[0]) * el.at[k][2];
        }
        EXPECT_EQ(at, want.at) << "element " << e;
        QStringList fields;
        for (const char* f : want.fields)
            fields << QString::fromUtf8(f);
        EXPECT_EQ(el.fields, fields) << "element " << e;
        if (want.area > 0)
            EXPECT_EQ(std::abs(area) / 2, want.area) << "element " << e;
    }
}

// The golden files and a fresh export against values worked out by hand
// from the drawing, so that neither a wrong golden nor a wrong export
// passes as the other's copy.
TEST_F(QsxExportTest, ElementFilesHoldTheValuesWorkedOutFromTheDrawing)
{
    drawHouse();
    ASSERT_TRUE(exportAll().ok);
    for (const HandFile& hand : kHandFiles) {
        const QString name = QString::fromLatin1(hand.name);
        checkByHand(hand, readAll(kGolden + QLatin1Char('/') + name), "golden");
        checkByHand(hand, readAll(path(name)), "export");
    }
}

// The outline file: rooms on storeys 1 and 2 make the count 2; the design
// outline's defaults (eaves 3400, 6200, 9000, foundation 400, overhang
// 600); the fixture's wall thickness 120 and module 910; the north mark
// towards (-1000, -1000) lies 45 degrees left of up.
TEST_F(QsxExportTest, OutlineFileHoldsTheValuesWorkedOutFromTheDrawing)
{
    drawHouse();
    ASSERT_TRUE(exportAll().ok);
    const QStringList want = {
        QStringLiteral("kaisuu=2"),       QStringLiteral("noki1=3400"),     QStringLiteral("noki2=6200"),
        QStringLiteral("noki3=9000"),     QStringLiteral("kiso=400"),       QStringLiteral("nokinode=600"),
        QStringLiteral("kabeatu=120"),    QStringLiteral("dousasi=0"),      QStringLiteral("douHeight=0"),
        QStringLiteral("koujiname=見本邸新築工事"), QStringLiteral("kentikuba=東京都"), QStringLiteral("module=910"),
        QStringLiteral("houi=-45"),
    };
    for (const QString& file : {kGolden + QStringLiteral("/gaiyou.qsx"), path(QStringLiteral("gaiyou.qsx"))}) {
        QStringList got;
        for (const QString& line :
             vb::fromCp932(readAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(u'\t');
            got << f.value(0) + u'=' + f.value(1).trimmed();
        }
        EXPECT_EQ(got, want) << file.toStdString();
    }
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

// The files are one set for the converter: one that cannot be written keeps
// the whole old set, and the failure names it.
TEST_F(QsxExportTest, AFileThatCannotBeWrittenKeepsTheWholeOldSet)
{
    drawHouse();
    for (const char* name : {"heya1.qsx", "gaiyou.qsx"}) {
        QFile old(path(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export\r\n");
    }
    // A folder stands where one file of the set goes: it cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("kabe2.qsx"))));
    const ExportRun run = exportAll();
    EXPECT_FALSE(run.ok);
    EXPECT_EQ(readAll(path(QStringLiteral("heya1.qsx"))), QByteArray("earlier export\r\n"));
    EXPECT_EQ(readAll(path(QStringLiteral("gaiyou.qsx"))), QByteArray("earlier export\r\n"));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("tategu1.qsx"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    ASSERT_EQ(run.failures.size(), 1);
    EXPECT_TRUE(run.failures[0].startsWith(QStringLiteral("「") + path(QStringLiteral("kabe2.qsx")) + QStringLiteral("」")))
        << qPrintable(run.failures[0]);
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
