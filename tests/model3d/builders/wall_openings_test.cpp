// Doors, windows and openings in wall faces: their pictures and models, the
// small solids at a fitting, and the wall runs outside and inside on faces
// made by hand.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>
#include <vector>

#include "model3d/builders/build_driver.h"
#include "model3d/builders/fitting_solids.h"
#include "model3d/builders/fitting_textures.h"
#include "model3d/builders/storey_tables.h"
#include "model3d/builders/wall_fixture.h"
#include "model3d/builders/wall_openings.h"
#include "model3d/store/face_building.h"
#include "model3d/store/shape_readers.h"
#include "model3d/support/test_house.h"
#include "plan/model/kind_records.h"
#include "plan/model/storey_levels.h"
#include "plan/model/storeys.h"
#include "program/program_globals.h"

namespace {

// A test draws its fittings, calls begin, runs a wall side through outer or inner, and then reads
// the result from the chain of openings on the face or by mark type. begin must follow the last
// fitting, because it sizes gTategu3D by the number of records. With a wall 120 thick on y = 0 the
// faces lie at y = -60 and y = 60.
class OpeningsTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        savedAtu = gKabeAtu;
        gKabeAtu = {120, 60};
        gKabeAtuHalf = 60;
        // These are names alone, with no file made for them here, and they replace soffit and
        // wall1 in slots 2 and 3. WallTest::TearDown puts the saved table back.
        for (int slot : {2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 24, 25, 26})
            gTextureTable[slot] = QStringLiteral("slot%1.bmp").arg(slot);
    }
    void TearDown() override
    {
        gKabeAtu = savedAtu;
        WallTest::TearDown();
    }
    // A fitting of storey 1 between a and b on the wall centre line.
    static int16_t fitting(PlanPoint a, PlanPoint b, int16_t type, int16_t height = 1100, int32_t top = 2000,
                           int16_t leaves = 2, int16_t options = 0, int16_t code = 0)
    {
        // The node number is returned, and the record is reached through it. A top of 0 stands for
        // no head height given, which leaves the head to be chosen from the fitting's height.
        const int16_t n = TestHouse::element(4, ObjKind::Tategu, {a, b}, code);
        TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
        r.TypeCode = type;
        r.Height = height;
        r.TopHeight = top;
        r.PanelCount = leaves;
        r.Options = options;
        // The sum of both distances is the length just for a line along x or y; a slanting fitting
        // would get too large a width.
        r.Width = int16_t(std::abs(b.x - a.x) + std::abs(b.y - a.y));
        return n;
    }
    static void begin()
    {
        Make3DModule::BeginTateguBuild();
        // The bound is held at 0 or more, also when no fitting has been drawn.
        gTategu3D.redim(std::max<int16_t>(gTateguRec.Count, 0));
    }
    // A wall face along y (the face line) from x0 to x1, from bottom to top
    // above the storey base.
    static int32_t wallFace(int32_t y, int32_t x0, int32_t x1, int32_t bottom = 0, int32_t top = 2400)
    {
        const int32_t base = CommonETCModule::GetStoreyBaseLevel(1);
        // The plan's y goes into the third member, and heights are counted from the storey base,
        // so a bottom of 0 is the base itself.
        vb::Array<TDVertex> p(3);
        p[0] = {x0, base + bottom, y};
        p[1] = {x1, base + bottom, y};
        p[2] = {x1, base + top, y};
        p[3] = {x0, base + top, y};
        int16_t n = 4;
        return TDModule::AddPointListFace(p, n, -1, 0, 0, 0, 0);
    }
    // The outer face (y = -60, running towards -x) and the inner one.
    static int32_t outer(int16_t skip = 0)
    {
        // Outer and inner run opposite ways, which keeps the wall on the same hand of both. The
        // line handed to the run has the same ends and direction as the face.
        const int32_t f = wallFace(-60, 4000, 0);
        Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, skip);
        return f;
    }
    static int32_t inner()
    {
        const int32_t f = wallFace(60, 0, 4000);
        Make3DModule::MakeKabeKaikou3D(1, {0, 60}, {4000, 60}, f, 0);
        return f;
    }
    static std::vector<int32_t> chain(int32_t face)
    {
        std::vector<int32_t> out;
        // NextSub links a wall face to its openings one after another and ends at -1; the wall
        // face itself is left out.
        for (int32_t k = gTDFace[face].NextSub; k != -1; k = gTDFace[k].NextSub)
            out.push_back(k);
        return out;
    }
    static std::vector<TDVertex> ring(int32_t f)
    {
        std::vector<TDVertex> out;
        for (int j = 0; j < gTDFace[f].VertexMax; ++j)
            out.push_back(gTDVertex[gTDFace[f].Vertex[j]]);
        return out;
    }
    static std::vector<int32_t> marked(int16_t type, int32_t from = 0)
    {
        std::vector<int32_t> out;
        // Faces without a mark have a negative Mark and must be passed over before gFaceMarks is
        // indexed.
        for (int32_t f = from; f < gTDFaceCount; ++f)
            if (gTDFace[f].Mark >= 0 && gFaceMarks[gTDFace[f].Mark].markType == type)
                out.push_back(f);
        return out;
    }
    // A multiset keeps how many faces each type has but not their order, so a whole build can be
    // compared at once.
    static std::multiset<int16_t> typesFrom(int32_t from)
    {
        std::multiset<int16_t> out;
        for (int32_t f = from; f < gTDFaceCount; ++f)
            if (gTDFace[f].Mark >= 0)
                out.insert(gFaceMarks[gTDFace[f].Mark].markType);
        return out;
    }
    static int32_t base() { return CommonETCModule::GetStoreyBaseLevel(1); }

    std::array<int16_t, 2> savedAtu{};
};

// ---- pictures and model names ----

TEST_F(OpeningsTest, DefaultPicturesAndModelNamesFollowTheTables)
{
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(0, 6), QStringLiteral("建具\\高窓2.bmp"));
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(0, 0), QStringLiteral("建具\\高窓0.bmp"));
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(5, 7), QStringLiteral("建具\\片袖スリット.jpg"));
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(10, 2), QStringLiteral("建具\\ｼｬｯﾀｰ.bmp"));
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(7, 4), QString());
    EXPECT_EQ(Make3DModule::DefaultTateguPicture(16, 1), QString());
    // Every default picture the tables name is in the data folder.
    for (int16_t type = 0; type <= 15; ++type)
        for (int16_t v = 0; v <= 7; ++v) {
            // Table names use the backslash, so it is turned into a slash before the file is
            // looked up. An empty name means no default picture and is passed over.
            const QString name = Make3DModule::DefaultTateguPicture(type, v);
            if (!name.isEmpty())
                EXPECT_TRUE(QFile::exists(QStringLiteral(VOZUR_SOURCE_DIR "/data/") + QString(name).replace(u'\\', u'/')))
                    << name.toStdString();
        }
    EXPECT_TRUE(QFile::exists(QStringLiteral(VOZUR_SOURCE_DIR "/data/開口.bmp")));

    // Type 7 with 4 leaves has no default picture, as the call above shows, and its texture id is
    // 0.
    const int16_t n = fitting({0, 0}, {900, 0}, 7, 2000, 0, 4);
    EXPECT_EQ(Make3DModule::GetTateguTextureId(n), 0);
    TateguRec& r = gTateguRec[gDrawNode[n].RecIndex];
    // A model name must end in .tdd or .tdp, in capitals or not, and stay within the data folder.
    // So a bare tdd, another ending, an absolute path and a path going up through .. give an empty
    // name.
    struct Case {
        const char* name;
        QString model;
    } cases[] = {
        {"建具\\Door.TDD", QStringLiteral("建具\\Door.TDD")},
        {"FD2_4.TDP", QStringLiteral("FD2_4.TDP")},
        {"x.tdd", QStringLiteral("x.tdd")},
        {"a picture", QString()},
        {"tdd", QString()},
        {"door.ini", QString()},
        {"/etc/door.tdd", QString()},
        {"..\\door.tdd", QString()},
    };
    for (const Case& c : cases) {
        // The first line of Name is what is tried as a model name, so a line break is put behind
        // each one.
        r.Name = QString::fromUtf8(c.name) + QStringLiteral("\n");
        EXPECT_EQ(Make3DModule::GetTateguModelFile(n), c.model) << c.name;
    }
    r.Name = QStringLiteral("door.tdd\n");
    gNoTateguModel = 1;
    EXPECT_EQ(Make3DModule::GetTateguModelFile(n), QString());
    gNoTateguModel = 0;
    // No first line and no fitting master to ask: no model.
    r.Name = QStringLiteral("\nplan pattern");
    r.SheetId = 12;
    EXPECT_EQ(Make3DModule::GetTateguModelFile(n), QString());
}

TEST_F(OpeningsTest, ModelIsStretchedIntoTheOpeningFromItsBottom)
{
    // An empty file is enough: the model must exist on disk, while its size and its loading come
    // from the readers replaced below.
    QFile(path("door.tdd")).open(QIODevice::WriteOnly);
    TDXModule::ScopedShapeReaders scope;
    struct Call {
        TDVertex at;
        float sx, sh;
        int16_t side;
    };
    std::vector<Call> calls;
    // Lowest corner, then highest corner: the model is 400 wide and 850 high. Stretched to a width
    // of 800 and a height of 1700, both factors are 2.
    std::array<float, 6> bound{0, 0, 0, 400, 850, 120};
    TDXModule::ShapeReaders().ShapeFileBound = [&](QString&, std::array<float, 6>& b) {
        b = bound;
        return true;
    };
    TDXModule::ShapeReaders().LoadTategu3D = [&](const QString&, int16_t, TDVertex at, float, int32_t, int32_t,
                                                 float sx, float sh, float, int16_t side) {
        calls.push_back({at, sx, sh, side});
    };
    const int16_t n = fitting({0, 0}, {800, 0}, 6, 1700, 0);
    const int32_t layer = FileIOModule::GetStoreyTableValue(1, gNodeLayer[n]);
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("door.tdd"), 0);
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("door.tdd"), 1);
    ASSERT_EQ(calls.size(), 2u);
    // With no head height given, a fitting 1700 high has its head at 2000, so its bottom is 2000 -
    // 1700 = 300 above the layer's height. The second call, with side 1, starts at the other end,
    // x = 800.
    EXPECT_EQ(calls[0].at, (TDVertex{0, base() + layer + 300, 0}));
    EXPECT_EQ(calls[1].at, (TDVertex{800, base() + layer + 300, 0}));
    EXPECT_FLOAT_EQ(calls[0].sx, 2.0f);
    EXPECT_FLOAT_EQ(calls[0].sh, 2.0f);
    EXPECT_EQ(calls[1].side, 1);
    // A model of no extent keeps its size; a part model, a missing file and
    // a name leaving the data folder place nothing.
    bound = {0, 0, 0, 0, 0, 0};
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("door.tdd"), 0);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_FLOAT_EQ(calls[2].sx, 1.0f);
    EXPECT_FLOAT_EQ(calls[2].sh, 1.0f);
    // The file is made here so that its ending, not a missing file, is what keeps it from being
    // placed.
    QFile(path("FD2_4.tdp")).open(QIODevice::WriteOnly);
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("FD2_4.tdp"), 0);
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("none.tdd"), 0);
    Make3DModule::PlaceTateguModel3D(n, 1, {0, 0}, {800, 0}, QStringLiteral("../door.tdd"), 0);
    EXPECT_EQ(calls.size(), 3u);
}

// ---- the solids ----

TEST_F(OpeningsTest, BaySolidsByVariant)
{
    // Returns how many faces were made and how far the bay stands out, taken as the greatest Y
    // among the corners at the bottom height, 1000. The wall line is y = 0, so that Y is the depth
    // itself.
    auto bay = [&](int16_t variant, int32_t L, int16_t options = 0) {
        const int16_t n = fitting({0, 0}, {L, 0}, 2, 1000, 2000, variant, options);
        const int32_t from = gTDFaceCount;
        Make3DModule::MakeTategu3D(gDrawNode[n].RecIndex, {0, 0}, {L, 0}, {0, 0}, 1000, 0, -1);
        int32_t depth = 0;
        for (int32_t f = from; f < gTDFaceCount; ++f)
            for (const TDVertex& v : ring(f))
                if (v.Height == 1000)
                    depth = std::max(depth, v.Y);
        return std::make_pair(gTDFaceCount - from, depth);
    };
    // Variant 1 changes depth just past 600: a fitting 600 long stands out 300, one of 601 stands
    // out 500. Variants 5 and 6 make no faces.
    EXPECT_EQ(bay(1, 600).second, 300);
    EXPECT_EQ(bay(1, 601).second, 500);
    EXPECT_EQ(bay(2, 1690).second, 400);
    EXPECT_EQ(bay(3, 1690).second, 300);
    EXPECT_EQ(bay(5, 1690).first, 0);
    EXPECT_EQ(bay(6, 1690).first, 0);
    // The bow bay through (910, 0, 400): seven glazed faces.
    const int32_t from = gTDFaceCount;
    EXPECT_EQ(bay(4, 1820).second, 400);
    std::vector<int32_t> glass = marked(20, from);
    // The glass runs from one end to the other: the third face ends in the middle at x = 910,
    // where the bow stands out 400, and the sixth ends at 1820.
    ASSERT_EQ(glass.size(), 6u);
    EXPECT_EQ(ring(glass[0])[0], (TDVertex{0, 1000, 0}));
    EXPECT_EQ(ring(glass[2])[1], (TDVertex{910, 1000, 400}));
    EXPECT_EQ(ring(glass[5])[1], (TDVertex{1820, 1000, 0}));
}

TEST_F(OpeningsTest, CanopyShutterBoxesAndGrille)
{
    const int16_t w = fitting({0, 0}, {1690, 0}, 0, 1100, 2000, 2);
    int32_t from = gTDFaceCount;
    // The 2500 is a head of 2000 on a base of 500. The box is as long as the record's Width
    // divided by its leaves: 1690 / 2 = 845.
    Make3DModule::MakeAmado3D({0, 0}, {1690, 0}, 2500, w, false);
    std::vector<int32_t> box = marked(23, from);
    ASSERT_EQ(box.size(), 5u);
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (const TDVertex& v : ring(box[0])) {
        lo = std::min(lo, v.X);
        hi = std::max(hi, v.X);
    }
    EXPECT_EQ(hi - lo, 845);
    // The two points stay 1690 apart and just the record changes, which shows that the length
    // follows Width. Half of 1689 is 844.5 and comes out as 844.
    gTateguRec[gDrawNode[w].RecIndex].Width = 1689;
    from = gTDFaceCount;
    Make3DModule::MakeAmado3D({0, 0}, {1690, 0}, 2500, w, false);
    lo = INT32_MAX, hi = INT32_MIN;
    for (const TDVertex& v : ring(marked(23, from)[0])) {
        lo = std::min(lo, v.X);
        hi = std::max(hi, v.X);
    }
    EXPECT_EQ(hi - lo, 844);
    // Fewer than one leaf counts one.
    gTateguRec[gDrawNode[w].RecIndex].PanelCount = 0;
    from = gTDFaceCount;
    Make3DModule::MakeAmado3D({0, 0}, {1690, 0}, 2500, w, false);
    EXPECT_EQ(marked(23, from).size(), 5u);

    // Grille: head 2000 on base 500, height 1100.
    from = gTDFaceCount;
    Make3DModule::MakeMenkousi3D({0, 0}, {1690, 0}, 2500, w);
    const std::vector<int32_t> g = marked(45, from);
    ASSERT_EQ(g.size(), 6u);
    std::vector<TDVertex> all;
    for (int32_t f : g)
        for (const TDVertex& v : ring(f))
            all.push_back(v);
    auto [minH, maxH] = std::minmax_element(all.begin(), all.end(),
                                            [](const TDVertex& a, const TDVertex& b) { return a.Height < b.Height; });
    auto [minX, maxX] = std::minmax_element(all.begin(), all.end(), [](const TDVertex& a, const TDVertex& b) { return a.X < b.X; });
    auto [minY, maxY] = std::minmax_element(all.begin(), all.end(), [](const TDVertex& a, const TDVertex& b) { return a.Y < b.Y; });
    // The grille hangs down from the head, 2500 - 1100 = 1400. It reaches 20 past each end of the
    // 1690 opening and lies from 10 to 50 in y, which leaves a gap of 10 to the line and a depth
    // of 40.
    EXPECT_EQ(minH->Height, 1400);
    EXPECT_EQ(maxH->Height, 2500);
    EXPECT_EQ(minX->X, -20);
    EXPECT_EQ(maxX->X, 1710);
    EXPECT_EQ(minY->Y, 10);
    EXPECT_EQ(maxY->Y, 50);
    std::vector<Face> faces;
    for (int32_t f : g)
        faces.push_back(faceAt(f));
    EXPECT_EQ(faces, (std::vector<Face>{{45, 1, "slot24"}, {45, 2, "slot24"}, {45, 3, "slot25"}, {45, 4, "slot25"},
                                        {45, 5, "slot25"}, {45, 6, "slot25"}}));
    // In serial order: two large faces, 1690 + 20 + 20 = 1730 by the height of 1100, then two 1730
    // long and 40 deep, then two 40 wide and 1100 high.
    const int32_t sizes[6][2] = {{1730, 1100}, {1730, 1100}, {1730, 40}, {1730, 40}, {40, 1100}, {40, 1100}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Setting the table's size again changes nothing.
        int32_t offU = 0, offV = 0;
        float su = 0, sv = 0, su2 = 0, sv2 = 0;
        // The scales are read before and after the size is set; equal values show that the builder
        // had already fitted the picture to this face.
        TDModule::GetFaceTextureParams(g[k], offU, offV, su, sv);
        TDModule::SetFaceTextureSize(g[k], sizes[k][0], sizes[k][1]);
        TDModule::GetFaceTextureParams(g[k], offU, offV, su2, sv2);
        EXPECT_EQ(su, su2);
        EXPECT_EQ(sv, sv2);
    }

    // Canopy with "-abo": front and top only.
    gNoTateguModel = 1;
    from = gTDFaceCount;
    Make3DModule::MakeHisasi3D({0, 0}, {1690, 0}, 2500, w);
    EXPECT_EQ(marked(22, from).size(), 2u);
    gNoTateguModel = 0;
}

// ---- the wall runs ----

TEST_F(OpeningsTest, FaceHeightAndDistanceDecideWhichFittingsAreTaken)
{
    fitting({1000, 0}, {1900, 0}, 0, 1100, 2000);
    begin();
    // A face 4 mm high: nothing, and the owner stays.
    Make3DModule::SetMarkOwner(owner, 7);
    int32_t f = wallFace(-60, 4000, 0, 2000, 2004);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, 0);
    EXPECT_TRUE(chain(f).empty());
    // A serial other than 0 was set beforehand, so a run that reset or used it would show here.
    EXPECT_EQ(Make3DModule::GetMarkOwner(), owner);
    EXPECT_EQ(Make3DModule::GetMarkSerial(), 7);
    // The opening spans 900 to 2000 above the base: faces touching it only
    // at an edge do not take it.
    f = wallFace(-60, 4000, 0, 2000, 2400);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, 0);
    EXPECT_TRUE(chain(f).empty());
    f = wallFace(-60, 4000, 0, 0, 900);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, 0);
    EXPECT_TRUE(chain(f).empty());
    EXPECT_EQ(Make3DModule::GetMarkOwner(), owner);
    // Half + 3 from the face line is too far, about half + 2.9 is not.
    struct Case {
        PlanPoint a, b;
        bool taken;
    } cases[] = {{{4000, -63}, {0, -63}, false}, {{10000, -63}, {0, -62}, true}};
    // The face stays at y = -60 and just the line handed over moves. The second line slopes, and
    // over the fitting's x from 1000 to 1900 it lies 62.1 to about 62.2 from the centre line,
    // short of the limit of 63.
    for (const Case& c : cases) {
        begin();
        const int32_t g = wallFace(-60, 4000, 0);
        Make3DModule::MakeKabeKaikou3D(1, c.a, c.b, g, 0);
        EXPECT_EQ(chain(g).size(), c.taken ? 1u : 0u) << c.a.y;
    }
}

TEST_F(OpeningsTest, DrawnEitherWayGivesOneOutlineAndFlipsTheSeenCode)
{
    std::vector<std::vector<TDVertex>> outlines;
    std::vector<int32_t> scales;
    for (const bool reversed : {false, true}) {
        // Model and drawing are both emptied, so each round has one fitting and its outline can be
        // set against the other.
        TDModule::InitModel();
        FileIOModule::InitDrawingData();
        const int16_t n = reversed ? fitting({1900, 0}, {1000, 0}, 0, 1100, 2000, 2, 0, 0)
                                   : fitting({1000, 0}, {1900, 0}, 0, 1100, 2000, 2, 0, 0);
        (void)n;
        begin();
        const int32_t f = outer();
        const std::vector<int32_t> c = chain(f);
        ASSERT_EQ(c.size(), 1u);
        outlines.push_back(ring(c[0]));
        scales.push_back(gTDFace[c[0]].TextureScaleU);
        EXPECT_TRUE(gTDFace[c[0]].Flags & 0x10);
        EXPECT_EQ(faceAt(c[0]).markType, 20);
    }
    // Compared unsorted: the opening starts at the same corner whichever way the fitting was
    // drawn.
    EXPECT_EQ(outlines[0], outlines[1]);
    const int32_t bottom = base() + 900, top = base() + 2000;
    // The opening is 60 shorter than the fitting at each end: 1000 to 1900 becomes 1060 to 1840.
    std::vector<TDVertex> want{{1840, bottom, -60}, {1060, bottom, -60}, {1060, top, -60}, {1840, top, -60}};
    std::vector<TDVertex> got = outlines[0];
    // Against the wanted corners the start of the ring does not matter, so both lists are sorted
    // by X and then by height.
    std::sort(got.begin(), got.end(), [](auto& a, auto& b) { return std::tie(a.X, a.Height) < std::tie(b.X, b.Height); });
    std::sort(want.begin(), want.end(), [](auto& a, auto& b) { return std::tie(a.X, a.Height) < std::tie(b.X, b.Height); });
    EXPECT_EQ(got, want);
    // Seen code 2 on the face drawn with it, 0 against it: mirrored once.
    EXPECT_EQ(scales[0], -scales[1]);
}

TEST_F(OpeningsTest, FaceOfferedTwiceGetsOneOpeningAndSkipFlagLeavesBareOpeningsOut)
{
    const int16_t w = fitting({1000, 0}, {1900, 0}, 0, 1100, 2000);
    const int16_t k = fitting({2200, 0}, {3000, 0}, 11, 2000, 2000);
    // Two points in one place make no opening, and the run goes on.
    fitting({3500, 0}, {3500, 0}, 0, 1100, 2000);
    begin();
    int32_t f = wallFace(-60, 4000, 0);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, -1);
    // The second run over the same face must add nothing to the opening already in its chain.
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, -1);
    std::vector<int32_t> c = chain(f);
    // The flag -1 leaves out the bare opening k, and the third fitting has no length, so w alone
    // remains.
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(gFaceMarks[gTDFace[c[0]].Mark].owner, w);
    // Without the skip flag the bare opening gets its face and its frame,
    // and no cover face.
    begin();
    const int32_t from = gTDFaceCount;
    f = wallFace(-60, 4000, 0);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {0, -60}, f, 0);
    std::multiset<int16_t> owned;
    // Filtered by owner, because w gets its faces in the same run.
    for (int32_t g = from; g < gTDFaceCount; ++g)
        if (gTDFace[g].Mark >= 0 && gFaceMarks[gTDFace[g].Mark].owner == k)
            owned.insert(gFaceMarks[gTDFace[g].Mark].markType);
    EXPECT_EQ(owned.count(20), 1u);
    EXPECT_EQ(owned.count(43), 0u);
}

TEST_F(OpeningsTest, HeadHeightDefaultsByTheFittingsHeight)
{
    // 1790 and 1800 lie on the two sides of the limit. Below it the head goes to 2000, which puts
    // the bottom at 210; from 1800 on the head is the height itself, so the bottom is at 0.
    const int16_t low = fitting({500, 0}, {1300, 0}, 6, 1790, 0);
    const int16_t tall = fitting({2000, 0}, {2800, 0}, 6, 1800, 0);
    begin();
    const int32_t f = outer();
    int32_t tops[2] = {0, 0};
    for (int32_t g : chain(f)) {
        int32_t t = INT32_MIN;
        for (const TDVertex& v : ring(g))
            t = std::max(t, v.Height);
        const int16_t o = gFaceMarks[gTDFace[g].Mark].owner;
        // The owner tells which fitting the opening belongs to, so the order of the chain does not
        // matter. Base and layer height are taken off to leave the head as the record counts it.
        tops[o == low ? 0 : 1] = t - base() - FileIOModule::GetStoreyTableValue(1, gNodeLayer[o]);
    }
    (void)tall;
    EXPECT_EQ(tops[0], 2000);
    EXPECT_EQ(tops[1], 1800);
}

TEST_F(OpeningsTest, GabledFixedWindowTopHasFivePoints)
{
    const int16_t n = fitting({0, 0}, {1820, 0}, 12, 900, 2000, 6);
    gTateguRec[gDrawNode[n].RecIndex].Name = QStringLiteral("FD2_4.tdp") + QChar(u'\n');
    begin();
    // The face goes on to x = -100, so the fitting's end at 0 lies inside it and not on its edge.
    const int32_t f = wallFace(-60, 4000, -100);
    Make3DModule::MakeKabeKaikou3D(1, {4000, -60}, {-100, -60}, f, 0);
    const std::vector<int32_t> c = chain(f);
    ASSERT_FALSE(c.empty());
    const std::vector<TDVertex> o = ring(c[0]);
    ASSERT_EQ(o.size(), 5u);
    const int32_t layer = FileIOModule::GetStoreyTableValue(1, gNodeLayer[n]);
    const int32_t top = base() + layer + 2000;
    // o[3] is the peak at head height, over the middle of 0 to 1820. Its neighbours in the ring,
    // o[2] and o[4], are the shoulders, 340 lower.
    EXPECT_EQ(o[3].Height, top);
    EXPECT_EQ(o[3].X, 910);
    EXPECT_EQ(o[2].Height, top - 340);
    EXPECT_EQ(o[4].Height, top - 340);
}

TEST_F(OpeningsTest, PartingDoorShowsTwoHalfPanelsOnItsLeafSide)
{
    fitting({1000, 0}, {2800, 0}, 8, 2000, 2000, 8, 0, 2);
    begin();
    int32_t from = gTDFaceCount;
    outer();
    std::vector<int32_t> leaves = marked(42, from);
    ASSERT_EQ(leaves.size(), 2u);
    for (int32_t g : leaves) {
        const std::vector<TDVertex> r = ring(g);
        // The clear width is 1800 - 60 - 60 = 1680, and each of the two panels takes half of it,
        // 840.
        EXPECT_EQ(std::abs(r[1].X - r[0].X), vb::CLng(1680 / 2.0));
        EXPECT_EQ(r[0].Y, -61);   // 1 mm in front of the face
    }
    // From the other side of the wall: the opening alone.
    from = gTDFaceCount;
    inner();
    EXPECT_TRUE(marked(42, from).empty());
    EXPECT_EQ(marked(20, from).size(), 1u);
}

TEST_F(OpeningsTest, ModelSpansInsideAndOutAndTheFarFace)
{
    QDir().mkpath(path("m"));
    QFile(path("m/door.tdd")).open(QIODevice::WriteOnly);
    TDXModule::ScopedShapeReaders scope;
    std::vector<std::pair<PlanPoint, int16_t>> anchors;
    TDXModule::ShapeReaders().ShapeFileBound = [](QString&, std::array<float, 6>& b) {
        b = {0, 0, 0, 100, 100, 100};
        return true;
    };
    std::vector<int32_t> spans;
    TDXModule::ShapeReaders().LoadTategu3D = [&](const QString&, int16_t, TDVertex at, float, int32_t, int32_t,
                                                 float sx, float, float, int16_t side) {
        // The model is 100 wide, so the factor times 100 gives back the width in millimetres it
        // was stretched to.
        spans.push_back(vb::CLng(sx * 100));
        anchors.push_back({{at.X, at.Y}, side});
    };
    // Outside, 5 leaves keep the clear width, while counts 8 and 1 double it: 1600 gives 3200 and
    // 800 gives 1600. Inside, 5 and 6 leaves give a span wider than the opening but less than
    // twice as wide.
    struct Case {
        int16_t leaves;
        int32_t width;
        bool outside;
        int32_t span;
    } cases[] = {{5, 1600, false, 2435}, {6, 1650, false, 2255}, {5, 1600, true, 1600}, {8, 1600, true, 3200},
                 {1, 800, true, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaves);
        TDModule::InitModel();
        FileIOModule::InitDrawingData();
        spans.clear();
        // The 120 added to the length goes again at the two ends, 60 each, so the clear width is
        // the one in the table.
        const int16_t n = fitting({500, 0}, {500 + c.width + 120, 0}, 8, 2000, 2000, c.leaves, 0, 0);
        gTateguRec[gDrawNode[n].RecIndex].Name = QStringLiteral("m\\door.tdd");
        begin();
        // Both branches make the same face and hand over the same line; what differs is the run,
        // Make3DModule's for outside and NaikanModule's for inside.
        if (c.outside) {
            const int32_t f = wallFace(60, 0, 4000);
            Make3DModule::MakeKabeKaikou3D(1, {0, 60}, {4000, 60}, f, 0);
        } else {
            const int32_t f = wallFace(60, 0, 4000);
            NaikanModule::MakeKabeKaikou3D(1, {0, 60}, {4000, 60}, f, false);
        }
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0], c.span);
    }
    // Seen codes 2 and 3: the model goes to the far face, reversed.
    for (const int16_t code : {2, 3}) {
        TDModule::InitModel();
        FileIOModule::InitDrawingData();
        anchors.clear();
        const int16_t n = fitting({500, 0}, {1500, 0}, 6, 2000, 2000, 1, 0, code);
        gTateguRec[gDrawNode[n].RecIndex].Name = QStringLiteral("m\\door.tdd");
        begin();
        const int32_t f = wallFace(60, 0, 4000);
        NaikanModule::MakeKabeKaikou3D(1, {0, 60}, {4000, 60}, f, false);
        ASSERT_EQ(anchors.size(), 1u);
        // The face is at y = 60, so -60 is the far side of the wall. The clear opening goes from
        // 560 to 1440: code 2 starts at the high end with side 0, code 3 at the low end with side
        // 1.
        EXPECT_EQ(anchors[0].first.y, -60) << code;
        EXPECT_EQ(anchors[0].first.x, code == 2 ? 1440 : 560) << code;
        EXPECT_EQ(anchors[0].second, code == 2 ? 0 : 1) << code;
    }
}

TEST_F(OpeningsTest, OuterWallPartsStandOnceOnTheFirstFace)
{
    const int16_t w = fitting({1000, 0}, {2690, 0}, 0, 1100, 2000, 2, 0x2 | 0x4 | 0x20);
    begin();
    int32_t from = gTDFaceCount;
    const int32_t f = outer();
    std::multiset<int16_t> first = typesFrom(from);
    EXPECT_EQ(first.count(20), 1u);
    EXPECT_EQ(first.count(38), 4u);   // frame
    EXPECT_EQ(first.count(43), 1u);   // cover face
    EXPECT_EQ(first.count(22), 5u);   // canopy
    EXPECT_EQ(first.count(23), 5u);   // storm-shutter box
    EXPECT_EQ(first.count(45), 6u);   // grille
    // The canopy stands out of the outer face, towards -y.
    for (int32_t g : marked(22, from))
        for (const TDVertex& v : ring(g))
            EXPECT_LE(v.Y, -60);
    EXPECT_EQ(chain(f).size(), 1u);
    from = gTDFaceCount;
    inner();
    // The whole multiset is compared, so a second frame, canopy, box or grille on the inner face
    // would fail here as well as a second cover face.
    EXPECT_EQ(typesFrom(from), (std::multiset<int16_t>{20}));
    // With "-abo" no frame moves the serial: still no second cover face.
    TDModule::InitModel();
    // The fitting is still in the drawing, because InitModel was called without InitDrawingData;
    // begin then prepares a new run on it.
    gNoTateguModel = 1;
    begin();
    from = gTDFaceCount;
    outer();
    EXPECT_EQ(typesFrom(from).count(43), 1u);
    from = gTDFaceCount;
    inner();
    EXPECT_EQ(typesFrom(from), (std::multiset<int16_t>{20}));
    gNoTateguModel = 0;
    (void)w;
}

TEST_F(OpeningsTest, BayStandsOnceOutsideAndTheInnerFaceGetsItsOpening)
{
    fitting({1000, 0}, {2690, 0}, 2, 1100, 2000, 2);
    begin();
    int32_t from = gTDFaceCount;
    const int32_t f = outer();
    EXPECT_EQ(marked(26, from).size(), 5u);
    // The bay starts at the outer face and goes away from the wall, so these faces may have no
    // corner with a Y above -60.
    for (int32_t g : marked(12, from))
        for (const TDVertex& v : ring(g))
            EXPECT_LE(v.Y, -60);
    ASSERT_EQ(chain(f).size(), 1u);
    EXPECT_TRUE(gTDFace[chain(f)[0]].Flags & 0x10);
    from = gTDFaceCount;
    const int32_t g = inner();
    // The solid is not built again for the second face of the wall, yet that face still needs its
    // own opening, so one face of type 20 with serial 0 is added.
    EXPECT_TRUE(marked(26, from).empty());
    ASSERT_EQ(chain(g).size(), 1u);
    EXPECT_EQ(faceAt(chain(g)[0]).markType, 20);
    EXPECT_EQ(faceAt(chain(g)[0]).serial, 0);
}

} // namespace
