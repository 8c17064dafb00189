// Models placed on the plan and the slabs of the site in 3D: part objects
// scaled to their wanted size, fixtures at their height base from the
// catalogue with the binary twins preferred and their opening faces cut into
// the walls, site slabs with their ground level.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <climits>

#include "model3d/builders/interior_model.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/store/face_visibility.h"
#include "model3d/store/shape_readers.h"
#include "model3d/support/box_model.h"
#include "model3d/support/test_house.h"
#include "plan/model/bihin_catalog.h"
#include "plan/model/kind_records.h"
#include "plan/model/naikan_tables.h"
#include "plan/model/storey_levels.h"

namespace {

// Starts inside out, every minimum above its maximum, so the first vertex sets both ends and a box
// without vertices stays empty(). Values are listed minima first, each triple as plan x, height,
// plan y: {5000, 200, 1000, 7000, 1200, 1300} is 2000 wide, 1000 high and 300 deep.
struct Box {
    int32_t minX = INT_MAX, minH = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxH = INT_MIN, maxY = INT_MIN;
    bool empty() const { return minX > maxX; }
};

// Spans the vertices of faces first to end - 1; a negative end means up to the current face count.
// Callers note gTDFaceCount before a build, so the box covers just what that build added.
Box boxOf(int32_t first, int32_t end = -1)
{
    Box b;
    for (int32_t f = first; f < (end < 0 ? gTDFaceCount : end); ++f)
        for (int32_t j = 0; j < gTDFace[f].VertexMax; ++j) {
            const TDVertex& v = gTDVertex[gTDFace[f].Vertex[j]];
            b.minX = std::min(b.minX, v.X), b.minH = std::min(b.minH, v.Height), b.minY = std::min(b.minY, v.Y);
            b.maxX = std::max(b.maxX, v.X), b.maxH = std::max(b.maxH, v.Height), b.maxY = std::max(b.maxY, v.Y);
        }
    return b;
}

class PlacedModelsTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        // The picture has to be in the data folder before InitModel below looks for it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/開口.bmp"), path("開口.bmp")));
        ASSERT_TRUE(QFile::copy(path("dummy.bmp"), path("ground.bmp")));
        gTextureTable[4] = QStringLiteral("ground.bmp");
        TDModule::InitModel();   // takes the opening picture of heimen.ini
        // The reader table is shared by the whole program, so the former set is kept before
        // installing and put back in TearDown.
        saved = TDXModule::ShapeReaders();
        TDXModule::InstallShapeReaders();
    }
    void TearDown() override
    {
        TDXModule::ShapeReaders() = saved;
        WallTest::TearDown();
    }

    // A failed write is reported as a fatal failure, but ASSERT_TRUE leaves only this helper; the
    // calling test runs on.
    void writeBox(const QString& name, int32_t height = 500, BoxModel::Opening opening = BoxModel::Opening::None)
    {
        ASSERT_TRUE(BoxModel::Write(dir.filePath(name), height, opening));
    }

    TDXModule::ShapeReaderCalls saved;
};

// ---- part objects ---------------------------------------------------------------

struct PartCase {
    const char* name;        // the record's model name
    const char* file;        // the file written, "" none
    int16_t code;
    // Wanted size of the part. Zeros leave the model at its own size, as in the upper-case .TDD
    // case.
    int32_t width, depth, height;
    Box expected;            // empty: nothing added
};

TEST_F(PlacedModelsTest, PartObjectIsScaledToItsWantedSizeAndItsHeightOnlyWithCodeOne)
{
    // The box is 1000 x 600 x 500; the part stands at (5000, 1000) along +x,
    // its base 200 up.
    const Box wanted{5000, 200, 1000, 7000, 1200, 1300};
    // Code 0 scales the plan only: 2000 x 300 as wanted, but the height stays 500, so the top is
    // at 200 + 500 = 700.
    const Box ownHeight{5000, 200, 1000, 7000, 700, 1300};
    // The unscaled model, 1000 x 600 x 500 from the base point. The .qs3 case expects it although
    // it asks for 2000 x 300 x 1000.
    const Box ownSize{5000, 200, 1000, 6000, 700, 1600};
    const PartCase cases[] = {
        {"外構部品/門柱.tdd", "外構部品/門柱.tdd", 1, 2000, 300, 1000, wanted},
        {"外構部品/門柱.tdd", "外構部品/門柱.tdd", 0, 2000, 300, 1000, ownHeight},
        {"外構部品/門柱.TDD", "外構部品/門柱.TDD", 1, 0, 0, 0, ownSize},
        {"外構部品/門柱.qs3", "外構部品/門柱.qs3", 1, 2000, 300, 1000, ownSize},
        {"外構部品/消えた.tdd", "", 1, 2000, 300, 1000, Box{}},
        // A name that leaves the data folder, even to come back into it.
        {"..", "門柱.tdd", 1, 2000, 300, 1000, Box{}},
    };
    // Climbs out of the data folder and back in by its own name. The file is really there, so an
    // empty result comes from the refused path and not from a missing model. The ".." in the table
    // only stands for this name, which is known at run time.
    const QString roundTrip = QStringLiteral("..\\") + QFileInfo(dir.path()).fileName() + QStringLiteral("\\門柱.tdd");
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileIOModule::InitDrawingData();
        if (*c.file)
            writeBox(QString::fromUtf8(c.file));
        const int16_t n = TestHouse::element(11, ObjKind::Buhin, {{5000, 1000}, {6000, 1000}}, c.code);
        BuhinRec& r = gBuhinRec[gDrawNode[n].RecIndex];
        r.PartName = QString::fromUtf8(c.name) == QLatin1String("..") ? roundTrip : QString::fromUtf8(c.name);
        // The record carries the model's own extent, 1000 x 600 in plan and 500 high, from which
        // the scale follows: 2000 / 1000 = 2 along, 300 / 600 = 0.5 across, 1000 / 500 = 2 up.
        // Point4.x is the height of the base.
        r.Point1 = {0, 0}, r.Point2 = {1000, 600}, r.Point3 = {0, 500};
        r.Value3 = c.width, r.Value4 = c.depth, r.Height = c.height, r.Point4.x = 200;
        const int32_t first = gTDFaceCount;
        Make3DModule::SetMarkOwner(n, 0);
        Make3DModule::MakePartObject3D(n);
        const Box b = boxOf(first);
        if (c.expected.empty()) {
            EXPECT_EQ(gTDFaceCount, first);
            continue;
        }
        ASSERT_GT(gTDFaceCount, first);
        EXPECT_EQ(std::tie(b.minX, b.minH, b.minY, b.maxX, b.maxH, b.maxY),
                  std::tie(c.expected.minX, c.expected.minH, c.expected.minY, c.expected.maxX, c.expected.maxH,
                           c.expected.maxY));
        EXPECT_EQ(faceAt(first).markType, 27);
        // Drops the part's faces before the next case; a case that expects nothing has left none
        // behind and skips this.
        TDModule::InitModel();
    }
}

// ---- site ground ------------------------------------------------------------------

struct SiteCase {
    const char* what;
    std::vector<PlanPoint> outline;
    int16_t code;
    int32_t thickness, base;
    // With c at 0 throughout, the plane reads a x + b h + d = 0, h being the height. The slope
    // case gives h = -300 at x = 0 and -200 at x = 1000. Where b or d is 0 the plane is ignored
    // and the slab lies flat on its base, 30 to 130.
    double a, b, c, d;
    bool abo;
    int32_t sides;            // side faces, -1: nothing at all
    // A flat slab runs from base to base + thickness, or with -abo from base - thickness to base.
    // Under a slope the bottom stays level, a thickness below the lowest corner of the top: -300 -
    // 100 = -400.
    int32_t bottomMin, topMin, topMax;
    // The slope case lowers the ground to -200, the highest point of its top; the flat cases leave
    // it at 0.
    int32_t ground;           // ground level after, from 0
};

TEST_F(PlacedModelsTest, SiteSlabLiesBetweenItsBaseAndTopAndASlopeLowersTheGround)
{
    const std::vector<PlanPoint> square{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    const std::vector<PlanPoint> kinked{{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    // The slope: height = 0.1 x - 300 over the square (b = -1).
    const SiteCase cases[] = {
        {"flat slab", square, 0, 100, 0, 0, 0, 0, 0, false, 4, 0, 100, 100, 0},
        {"flat slab with -abo", square, 0, 100, 0, 0, 0, 0, 0, true, 4, -100, 0, 0, 0},
        {"no thickness", square, 0, 0, 50, 0, 0, 0, 0, false, 0, 50, 50, 50, 0},
        {"slope", square, 0, 100, 0, 0.1, -1, 0, -300, false, 4, -400, -300, -200, -200},
        {"plane through the origin", square, 0, 100, 30, 0.1, -1, 0, 0, false, 4, 30, 130, 130, 0},
        {"upright plane", square, 0, 100, 30, 0.1, 0, 0, -300, false, 4, 30, 130, 130, 0},
        {"point on a straight side", kinked, 0, 100, 0, 0, 0, 0, 0, false, 4, 0, 100, 100, 0},
        {"makes no ground", square, 0x20, 100, 0, 0, 0, 0, 0, false, -1, 0, 0, 0, 0},
    };
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileIOModule::InitDrawingData();
        TDModule::InitModel();
        // The ground level outlives a case, so the slope's -200 would otherwise carry over into
        // the next one.
        TDModule::SetGroundLevel(0);
        gNoTateguModel = c.abo ? -1 : 0;
        const int16_t n = TestHouse::element(11, ObjKind::Site, {}, c.code);
        DrawNode& d = gDrawNode[n];
        // The element is made without points, so array and PointCount are filled here and must
        // agree; redim takes the last index, hence the - 1.
        d.Points.redim(int32_t(c.outline.size()) - 1);
        for (std::size_t i = 0; i < c.outline.size(); ++i)
            d.Points[int32_t(i)] = c.outline[i];
        d.PointCount = int16_t(c.outline.size());
        SiteRec& r = gSiteRec[d.RecIndex];
        r.Height = c.thickness, r.BaseHeight = c.base;
        r.PlaneA = c.a, r.PlaneB = c.b, r.PlaneC = c.c, r.PlaneD = c.d;
        const int32_t first = gTDFaceCount;
        Make3DModule::SetMarkOwner(n, 0);
        Make3DModule::MakeGround3D(n);
        // Reset before the checks, since a failing ASSERT leaves the test at once and would pass
        // the switch on to later tests.
        gNoTateguModel = 0;
        EXPECT_EQ(TDModule::GetGroundLevel(), c.ground);
        if (c.sides < 0) {
            EXPECT_EQ(gTDFaceCount, first);
            EXPECT_EQ(Make3DModule::GetMarkSerial(), 0);
            continue;
        }
        // Side faces come first, then top, then bottom. The kinked outline has five points but
        // four sides: the point at (500, 0) lies on a straight run and makes no face of its own.
        ASSERT_EQ(gTDFaceCount - first, c.sides + 2);
        const int32_t top = gTDFaceCount - 2, bottom = gTDFaceCount - 1;
        // Top and bottom keep their serials whether or not the sides exist.
        EXPECT_EQ(faceAt(top), (Face{30, 5, "ground"}));
        // Serial 6 follows the top's 5. The slab without thickness has no side faces, yet the
        // numbers 1 to 4 stay reserved for them.
        EXPECT_EQ(faceAt(bottom).markType, 32);
        EXPECT_EQ(faceAt(bottom).serial, 6);
        for (int32_t f = first; f < top; ++f)
            EXPECT_EQ(faceAt(f).markType, 31);
        EXPECT_GT(gTDFace[top].Plane[1], 0) << "the top faces up";
        EXPECT_LT(gTDFace[bottom].Plane[1], 0) << "the bottom faces down";
        const Box t = boxOf(top, top + 1), b = boxOf(bottom, bottom + 1);
        EXPECT_EQ(b.minH, c.bottomMin);
        EXPECT_EQ(b.maxH, c.bottomMin);
        EXPECT_EQ(t.minH, c.topMin);
        EXPECT_EQ(t.maxH, c.topMax);
    }
}

// Code 2 selects the concrete picture. The face examined is the last one made, which is the
// bottom.
TEST_F(PlacedModelsTest, ConcreteSlabTakesTheConcretePicture)
{
    const int16_t n = TestHouse::element(11, ObjKind::Site, {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 2);
    gSiteRec[gDrawNode[n].RecIndex].Height = 100;
    Make3DModule::MakeGround3D(n);
    EXPECT_EQ(gTDTextureMap[gTDFace[gTDFaceCount - 1].Texture].name, QStringLiteral("地面\\コンクリート1.jpg"));
}

// ---- fixtures ---------------------------------------------------------------------

class FixtureTest : public PlacedModelsTest {
protected:
    void SetUp() override
    {
        PlacedModelsTest::SetUp();
        roomNode = TestHouse::room(1, 0, 0, 3640, 3640);
    }
    // A catalogue fixture of the given model (extent 1000 x 600, height 500)
    // from P0 along +x, 1000 wide and 600 deep.
    int16_t fixture(const QString& model, PlanPoint P0 = {1000, 1000}, int16_t side = 0, int32_t width = 1000)
    {
        // All fixtures share one catalogue entry, which each call overwrites. A fixture made
        // earlier therefore takes on the latest model name too, so build a fixture before making
        // one with another model.
        int16_t d = BihinModule::FindBihinDef(kCode);
        if (d < 0)
            d = BihinModule::AllocBihinDef();
        BihinDef& def = gBihinDef[d];
        def.Code = kCode;
        def.FileName = model;
        def.X1 = 0, def.Y1 = 0, def.X2 = 1000, def.Y2 = 600, def.Height = 500;
        def.Category = 1;
        const int16_t n = TestHouse::element(1, ObjKind::Bihin, {P0, {P0.x + 1000, P0.y}}, kCode);
        const int16_t r = gDrawNode[n].RecIndex;
        gBihinRec[r].Width = width;
        gBihinRec[r].Depth = 600;
        // The same record index serves gBihinRec, gBihinSub and gNaikanBihin; the tests use it to
        // set the height base after this call.
        gBihinSub[r] = side;
        return n;
    }
    // Builds one fixture and returns the box of the faces it added, empty when no model was read
    // or placed.
    Box build(int16_t n, int16_t storey = 1)
    {
        const int32_t first = gTDFaceCount;
        Make3DModule::SetMarkOwner(n, 0);
        NaikanModule::MakeBihin3D(n, storey, -1);
        return boxOf(first);
    }
    static constexpr int16_t kCode = 300;
    int16_t roomNode = -1;
};

TEST_F(FixtureTest, HeightBasesSetTheModelFromFloorCeilingGroundOrStoreyLevel)
{
    writeBox(QStringLiteral("家具/台.tdd"));
    // The room's floor lies 150 above the storey's base level, which is what tells modes 0 and 3
    // apart.
    const int32_t base = CommonETCModule::GetStoreyBaseLevel(1), floor = base + 150;
    struct Case {
        // 0 measures from the floor, 1 hangs from the ceiling, 2 from height 0, 3 from the
        // storey's base level. 7 stands for a mode outside these: the model sits at 0 and its
        // value is ignored.
        int16_t heightBase;
        int32_t value, ownHeight;
        int32_t bottom, top;
    } const cases[] = {
        {0, 100, 0, floor + 100, floor + 600},
        // 800 high, its top 100 below the 2400 mm ceiling.
        {1, 100, 800, floor + 2400 - 900, floor + 2300},
        {2, 100, 0, 100, 600},
        {3, 100, 0, base + 100, base + 600},
        {7, 100, 0, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heightBase);
        const int16_t n = fixture(QStringLiteral("家具/台.tdd"));
        NaikanBihinRec& in = gNaikanBihin[gDrawNode[n].RecIndex];
        in.HeightMode = c.heightBase, in.Offset = c.value, in.OwnHeight = c.ownHeight;
        const Box b = build(n);
        EXPECT_EQ(b.minH, c.bottom);
        EXPECT_EQ(b.maxH, c.top);
        EXPECT_EQ(std::tie(b.minX, b.maxX, b.minY, b.maxY), std::make_tuple(1000, 2000, 1000, 1600));
    }

    // Hung from the ceiling outside any room: at that floor level, without
    // its value; in a room without walls: from the storey's base level.
    const int16_t out = fixture(QStringLiteral("家具/台.tdd"), {9000, 9000});
    gNaikanBihin[gDrawNode[out].RecIndex] = {1, 100, 0, QString()};
    int16_t none = -1;
    // The level is asked for at the middle of the footprint: (9000, 9000) plus half of 1000 x 600
    // is (9500, 9300).
    EXPECT_EQ(build(out).minH, KaidanModule::GetFloorLevelAt({9500, 9300}, 1, 1, none, 0, 0, -1));
    gDrawNode[roomNode].Code = 0x80;
    const int16_t open = fixture(QStringLiteral("家具/台.tdd"));
    gNaikanBihin[gDrawNode[open].RecIndex] = {1, 100, 0, QString()};
    // Base + 2300, which is 150 lower than the same fixture's top in the room with walls.
    EXPECT_EQ(build(open).maxH, base + 2400 - 100);
}

TEST_F(FixtureTest, FacingTheOtherWaySpansTheSameStretchOfItsLine)
{
    writeBox(QStringLiteral("家具/台.tdd"));
    // 900 wide from a 1000 wide model; bit 4 turns it half round in place.
    const Box plain = build(fixture(QStringLiteral("家具/台.tdd"), {1000, 1000}, 0, 900));
    EXPECT_EQ(std::tie(plain.minX, plain.maxX, plain.minY, plain.maxY), std::make_tuple(1000, 1900, 1000, 1600));
    const Box turned = build(fixture(QStringLiteral("家具/台.tdd"), {1000, 1000}, 4, 900));
    // The depth now lies on the other side of the line, y from 1000 - 600 = 400 to 1000. A plain
    // half turn about P0 would cover x 100 to 1000, so the model must also be moved along by its
    // width of 900.
    EXPECT_EQ(std::tie(turned.minX, turned.maxX, turned.minY, turned.maxY), std::make_tuple(1000, 1900, 400, 1000));

    // Coincident reference points give no direction and no model.
    const int16_t n = fixture(QStringLiteral("家具/台.tdd"));
    gDrawNode[n].Points[1] = gDrawNode[n].Points[0];
    EXPECT_TRUE(build(n).empty());
}

TEST_F(FixtureTest, BinaryTwinsArePreferredAndScrambledModelsOnlyInTheirFolder)
{
    // Each file has its own height, so the faces tell which one was read.
    struct Case {
        const char* what;
        const char* model;
        std::vector<std::pair<const char*, int32_t>> files;
        int32_t height;   // 0: nothing read
    } const cases[] = {
        {"text alone", "家具/a.tdd", {{"家具/a.tdd", 500}}, 500},
        {"binary twin", "家具/b.tdd", {{"家具/b.tdd", 500}, {"家具/b.tdb", 700}}, 700},
        {"text missing, binary twin", "家具/c.tdd", {{"家具/c.tdb", 700}}, 700},
        {"scrambled in its folder", "DL部品/d.tdd", {{"DL部品/d.tdd", 500}, {"DL部品/d.tdb", 700}, {"DL部品/d.tds", 900}},
         900},
        {"scrambled outside its folder", "家具/e.tdd", {{"家具/e.tdd", 500}, {"家具/e.tdb", 700}, {"家具/e.tds", 900}},
         700},
        {"scrambled alone outside its folder", "家具/f.tds", {{"家具/f.tds", 900}}, 0},
        {"scrambled alone in its folder", "DL部品/g.tds", {{"DL部品/g.tds", 900}}, 900},
        {"nothing there", "家具/h.tdd", {}, 0},
        {"outside the data folder", "../i.tdd", {{"i.tdd", 500}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [file, height] : c.files)
            writeBox(QString::fromUtf8(file), height);
        // The files are written with forward slashes, while the catalogue name goes in with
        // backslashes. Files stay in the folder from case to case, which is why each case has a
        // letter of its own.
        const Box b = build(fixture(QString::fromUtf8(c.model).replace(u'/', u'\\')));
        if (c.height == 0)
            EXPECT_TRUE(b.empty());
        else
            EXPECT_EQ(b.maxH - b.minH, c.height);
    }
}

TEST_F(FixtureTest, UprightOpeningFaceCutsTheWallInItsPlaneALeaningOneNothing)
{
    for (const BoxModel::Opening o : {BoxModel::Opening::Upright, BoxModel::Opening::Leaning}) {
        SCOPED_TRACE(o == BoxModel::Opening::Upright ? "upright" : "leaning");
        // Clears the previous round's wall and marks, so the leaning opening cannot meet a face
        // left by the upright one.
        TDModule::InitModel();
        TDMarkModule::ClearMarks();
        writeBox(QStringLiteral("家具/窓.tdb"), 500, o);
        // A room wall face in the plane y = 1000, turned like the opening.
        vb::Array<TDVertex> w(3);
        // Corners are given as x, height, y: a wall 4000 long and 3000 high. The fixture starts at
        // (1000, 1000) and runs along +x, so its front lies in the same plane.
        w[0] = {0, 0, 1000}, w[1] = {0, 3000, 1000}, w[2] = {4000, 3000, 1000}, w[3] = {4000, 0, 1000};
        const int32_t face = TDModule::AddQuadFace(w, 0, 1, 2, 3, 0, 0);
        // Keys the quad to the room before the fixture is built, because the opening can only be
        // matched with a wall that is already in the model.
        TDMarkModule::ApplyFaceMark(roomNode, 34, 1, face);
        const int32_t openings = gTDFaceCount;
        const int16_t n = fixture(QStringLiteral("家具\\窓.tdb"));
        gNaikanBihin[gDrawNode[n].RecIndex] = {2, 0, 0, QString()};
        build(n);
        // The test takes the opening as the last face added and confirms that by its picture.
        const int32_t opening = gTDFaceCount - 1;
        ASSERT_GT(opening, openings);
        EXPECT_EQ(gTDTextureMap[gTDFace[opening].Texture].name, QStringLiteral("開口.bmp"));
        // A face that is its own parent cuts nothing; otherwise ParentIndex names the face it is
        // cut into.
        const bool cut = gTDFace[opening].ParentIndex != opening;
        EXPECT_EQ(cut, o == BoxModel::Opening::Upright);
        if (cut)
            EXPECT_EQ(gTDFace[opening].ParentIndex, face);
    }
}

} // namespace

namespace {

// The sample models the build lays out in the data folder.
TEST_F(FixtureTest, ShippedSampleModelsAreReadByEveryReader)
{
    // Reads from the data folder beside the program's own folder instead of the test's temporary
    // one.
    gDataFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/../data");
    // The gate post is 300 x 1200 x 300; only the outside modeller's model
    // keeps its own place.
    struct Case {
        const char* name;
        Box expected;
    } const cases[] = {
        {"外構部品\\門柱.tdd", {5000, 0, 1000, 5300, 1200, 1300}},
        {"外構部品\\門柱.qs3", {5000, 0, 1000, 5300, 1200, 1300}},
        {"外構部品\\門柱.3dv", {0, 0, 0, 300, 1200, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int16_t n = TestHouse::element(11, ObjKind::Buhin, {{5000, 1000}, {6000, 1000}});
        gBuhinRec[gDrawNode[n].RecIndex].PartName = QString::fromUtf8(c.name);
        const int32_t first = gTDFaceCount;
        Make3DModule::SetMarkOwner(n, 0);
        Make3DModule::MakePartObject3D(n);
        const Box b = boxOf(first);
        EXPECT_EQ(std::tie(b.minX, b.minH, b.minY, b.maxX, b.maxH, b.maxY),
                  std::tie(c.expected.minX, c.expected.minH, c.expected.minY, c.expected.maxX, c.expected.maxH,
                           c.expected.maxY));
    }
    // The download part is read scrambled; its plain twin stands in when
    // the catalogue names a text model that is not there.
    for (const char* name : {"DL部品\\収納棚.tds", "DL部品\\収納棚.tdd"}) {
        SCOPED_TRACE(name);
        const int16_t n = fixture(QString::fromUtf8(name));
        // Mode 2 with value 0 stands the model on height 0, so the top of the box is the model's
        // own height, 1800.
        gNaikanBihin[gDrawNode[n].RecIndex] = {2, 0, 0, QString()};
        const Box b = build(n);
        EXPECT_EQ(std::tie(b.minH, b.maxH), std::make_tuple(0, 1800));
    }
}

} // namespace
