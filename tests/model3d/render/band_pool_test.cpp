// Rows drawn side by side on the band pool: the same picture, byte for byte,
// as the one drawn on the calling thread, with every effect on.
#include "scene_fixture.h"

#include "model3d/render/drop_shadows.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_pool.h"
#include "model3d/render/run_start.h"
#include "model3d/render/active_lists.h"
#include "model3d/store/env_map.h"

namespace {

struct PoolCase {
    const char* name;
    bool dib;
    bool antiAlias;
    bool parallel;       // parallel projection, black-and-white outlines
    bool night = false;  // the night switch: a darker sky and daylight
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

} // namespace

class BandPoolTest : public SceneTest, public ::testing::WithParamInterface<PoolCase> {
protected:
    void TearDown() override
    {
        TDModule::SetRenderThreads(0);
        gAllFacesCastShadows = 0;
        gAmbientFactor = 1.0f;
        gLightTbl.erase();
        TDX3Module::ClearEnvMap();
        SceneTest::TearDown();
    }

    // A yard of boxes with every kind of face: a checker, a picture with a
    // key colour, glass, a mirror, a lamp; over a floor, under a roof.
    void buildYard()
    {
        const int16_t chequered = checkerOf("checker.bmp", 8, qRgb(200, 40, 40), qRgb(240, 220, 160));
        QImage lattice(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                lattice.setPixel(x, y, x % 4 == 0 || y % 4 == 0 ? qRgb(90, 60, 30) : qRgb(0, 0, 255));
        ASSERT_TRUE(lattice.save(path("lattice.bmp"), "BMP"));
        const int16_t keyed = TDModule::RegisterTextureMap(QStringLiteral("lattice.bmp"), QString(), 0);
        gTDTextureMap[keyed].transe = 0x0000FF;
        const int16_t glass = mapOf("glass.bmp", qRgb(150, 200, 230));
        gTDMapAttr[glass].flags = MAT_TRANSLUCENT;
        const int16_t mirror = mapOf("mirror.bmp", qRgb(180, 180, 190));
        gTDMapAttr[mirror].flags = MAT_SPECULAR;
        gTDMapAttr[mirror].fade_power = 0.3f;
        const int16_t lamp = mapOf("lamp.bmp", qRgb(255, 255, 240));
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT;
        a.fade_distance = 2000;
        a.fade_power = 2;
        a.colorLevel = 1;

        quad({{-8000, 0, -8000}, {-8000, 0, 8000}, {8000, 0, 8000}, {8000, 0, -8000}}, chequered);   // floor
        for (int i = 0; i < 4; ++i) {
            const int32_t x = -6000 + 3200 * i;
            const int16_t map = i == 0 ? chequered : i == 1 ? keyed : i == 2 ? mirror : plain;
            box(x, 0, -1000 - 400 * i, x + 2000, 1500 + 500 * i, 1000, map);
        }
        quad({{-3000, 2600, 1500}, {3000, 2600, 1500}, {3000, 200, 1500}, {-3000, 200, 1500}}, glass);
        quad({{-1000, 4500, -1000}, {1000, 4500, -1000}, {1000, 4500, 1000}, {-1000, 4500, 1000}}, lamp);
        quad({{-7000, 5000, -7000}, {7000, 5000, -7000}, {7000, 5000, -3000}, {-7000, 5000, -3000}}, keyed);

        QImage sky(256, 128, QImage::Format_RGB32);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                sky.setPixel(x, y, qRgb(x, y * 2, 255 - x));
        ASSERT_TRUE(sky.save(path("sky.bmp"), "BMP"));
        TDX3Module::LoadEnvMap(path("sky.bmp"));
        gEnvMapOff = 0;
        TDX5Module::MakeLightList();
        ASSERT_EQ(gLightCount, 1);
    }

    QImage render(const PoolCase& c, int32_t threads)
    {
        TDModule::SetRenderThreads(threads);
        auto target = picture(240, 360);
        if (c.dib)
            gTDDibMode = -1;
        aim(target.get());
        gTDCameraHeight = 3500;
        gTDEyeDistance = 22000;
        gTDViewPitch = 0.15;
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 15000, 30000);
        gTDDropShadow = -1;
        gAllFacesCastShadows = -1;
        TDModule::SetOutlineMode(-1);
        gTDAntiAlias = c.antiAlias ? -1 : 0;
        gAmbientFactor = c.night ? 0.3f : 1.0f;
        if (c.parallel) {
            TDModule::SetPerspectiveMode(0);
            TDModule::SetParallelScale(0.008);
            gRitumenBW = -1;
        }
        TDModule::RenderView(25, -1);
        EXPECT_EQ(gTDRenderAborted, 0);
        EXPECT_EQ(gTDRenderNesting, 0);
        runs = TDModule::LastRenderRuns();
        const QImage img = pixelsOf(*target);
        gTDDibMode = 0;
        TDModule::SetViewTarget(nullptr);
        return img;
    }

    int32_t runs = 0;
};

TEST_P(BandPoolTest, PoolDrawsTheOneThreadPictureByteForByte)
{
    const PoolCase& c = GetParam();
    buildYard();
    const QImage one = render(c, 1);
    EXPECT_EQ(runs, 1);
    // Enough happened on the picture to tell runs apart: many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            colours.insert(one.pixel(x, y));
    EXPECT_GT(colours.size(), c.parallel ? 1 : 50);
    for (const int32_t threads : {2, 3, 8}) {
        const QImage many = render(c, threads);
        EXPECT_GT(runs, 1) << threads;
        ASSERT_EQ(one.size(), many.size());
        int differ = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                if (one.pixel(x, y) != many.pixel(x, y) && differ++ < 5)
                    ADD_FAILURE() << threads << " threads: pixel " << x << "," << y << " differs: " << std::hex << one.pixel(x, y) << " " << many.pixel(x, y) << std::dec;
        EXPECT_EQ(differ, 0) << threads << " threads";
    }
}

// Parallel spans drawn four pixels at a time where the sums allow give the
// picture drawn pixel by pixel: a colour elevation of textured, keyed,
// glass and mirror faces, fogged and shaded.
using ParallelGroupsTest = BandPoolTest;

TEST_F(ParallelGroupsTest, FourAtATimeDrawTheOneByOnePicture)
{
    buildYard();
    auto draw = [&](bool groups) {
        TDModule::SetRenderThreads(1);
        TDModule::SetParallelGroupsForTests(groups);
        auto target = picture(240, 360);
        aim(target.get());
        gTDCameraHeight = 3500;
        gTDEyeDistance = 22000;
        gTDViewPitch = 0.15;
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 15000, 30000);
        TDModule::SetPerspectiveMode(0);
        TDModule::SetParallelScale(0.02);
        gRitumenBW = 0;
        TDModule::RenderView(25, -1);
        EXPECT_EQ(gTDRenderAborted, 0);
        const int64_t drawn = TDModule::SetParallelGroupsForTests(true);
        const QImage img = pixelsOf(*target);
        TDModule::SetViewTarget(nullptr);
        return std::make_pair(img, drawn);
    };
    const auto [one, none] = draw(false);
    const auto [four, groups] = draw(true);
    EXPECT_EQ(none, 0);
    EXPECT_GT(groups, 1000);
    QSet<QRgb> colours;
    int differ = 0;
    ASSERT_EQ(one.size(), four.size());
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            colours.insert(one.pixel(x, y));
            if (one.pixel(x, y) != four.pixel(x, y) && differ++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << one.pixel(x, y) << " "
                              << four.pixel(x, y) << std::dec;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(colours.size(), 20);
}

INSTANTIATE_TEST_SUITE_P(Targets, BandPoolTest,
                         ::testing::Values(PoolCase{"Bands", false, false, false}, PoolCase{"Dib", true, false, false},
                                           PoolCase{"BandsAntiAliased", false, true, false},
                                           PoolCase{"DibAntiAliased", true, true, false},
                                           PoolCase{"ParallelBlackAndWhite", false, false, true},
                                           PoolCase{"Night", false, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The transform and the face preparation split over the render threads:
// the view vertices (clipped corners added in the same order), the faces'
// clipped rings, planes and top rows, and the edge table with its row
// buckets are those of one thread, and so is the picture.
class PooledPreparationTest : public SceneTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        TDModule::SetRenderThreads(0);
        SceneTest::TearDown();
    }

    // Some 2,600 faces: a wall of tiles running out of the view on both
    // sides, a floor from far in front to far behind the eye, every
    // seventh tile smooth, glass and two-sided tiles, and holes listed
    // after their parents and before them.
    void buildField()
    {
        const int16_t glass = mapOf("glass.bmp", qRgb(150, 200, 230));
        gTDMapAttr[glass].flags = MAT_TRANSLUCENT;
        int32_t k = 0;
        for (int32_t row = 0; row < 20; ++row)
            for (int32_t col = 0; col < 80; ++col, ++k) {
                const int32_t x = -60000 + 1500 * col, h = 300 * row;
                const int32_t f = quad({{x, h, 0}, {x + 1400, h, 0}, {x + 1400, h + 280, 0}, {x, h + 280, 0}},
                                       k % 13 == 0 ? glass : plain);
                TDFace& F = gTDFace[f];
                if (k % 7 == 0) {
                    F.NormalFlag = -1;
                    F.Normal.redim(F.VertexMax - 1);
                    for (int32_t j = 0; j < F.VertexMax; ++j)
                        F.Normal[j] = TDNormal{int16_t(j * 150 - 200), int16_t(100 + 40 * j), int16_t(-950)};
                }
                if (k % 29 == 0)
                    F.Flags = int16_t(F.Flags | kFaceTwoSided);
            }
        for (int32_t row = 0; row < 25; ++row)
            for (int32_t col = 0; col < 40; ++col)
                quad({{-30000 + 1500 * col, 0, -70000 + 3000 * row},
                      {-30000 + 1500 * col, 0, -67100 + 3000 * row},
                      {-28600 + 1500 * col, 0, -67100 + 3000 * row},
                      {-28600 + 1500 * col, 0, -70000 + 3000 * row}});
        // Holes: in a tile listed before them, and in one listed after.
        const int32_t early = gTDRenderFirst + 20 * 80 / 2 + 40;
        const int32_t late = quad({{-400, 3000, -50}, {400, 3000, -50}, {400, 3800, -50}, {-400, 3800, -50}});
        const int32_t before = quad({{-200, 3200, -60}, {200, 3200, -60}, {200, 3600, -60}, {-200, 3600, -60}});
        const int32_t after = quad({{-300, 3100, -55}, {300, 3100, -55}, {300, 3700, -55}, {-300, 3700, -55}});
        gTDFace[before].ParentIndex = early;
        gTDFace[before].Flags = int16_t(gTDFace[before].Flags | kFaceHole);
        gTDFace[after].ParentIndex = late;
        gTDFace[after].Flags = int16_t(gTDFace[after].Flags | kFaceHole);
        std::swap(gTDFace[late], gTDFace[after]);   // the hole now lies before its parent
        gTDFace[late].ParentIndex = after;
        gTDFace[after].ParentIndex = after;
    }

    struct Tables {
        QImage picture;
        std::vector<float> vertices;
        std::vector<int64_t> faces, edges;
        std::vector<int64_t> rows;   // each row's activations, then the runs' start index
        int32_t viewVertices = 0, edgeCount = 0;
    };

    Tables render(int32_t threads)
    {
        TDModule::SetRenderThreads(threads);
        auto target = picture(320, 240);
        aim(target.get());
        gTDCameraY = -20000;
        gTDViewPitch = 0.1;
        TDModule::SetLightingEnabled(-1);
        if (!GetParam()) {
            TDModule::SetPerspectiveMode(0);
            TDModule::SetParallelScale(0.004);
        }
        TDModule::RenderView(10, -1);
        EXPECT_EQ(gTDRenderAborted, 0);
        Tables t;
        t.picture = pixelsOf(*target);
        t.viewVertices = gTDViewVertexCount;
        for (int32_t i = 0; i < gTDViewVertexCount; ++i) {
            const TDViewVertexRec& v = gTDViewVertex[std::size_t(i)];
            t.vertices.insert(t.vertices.end(), {v.X, v.Y, v.Z});
        }
        for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
            const TDFace& f = gTDFace[i];
            const TDTexTerms& T = f.TexTerms;
            t.faces.insert(t.faces.end(), {i, f.ClipCount, f.Flags, f.TopRow, f.Shade, T.depthNum, T.depthXStep,
                                           T.uConstFixed, T.vConstFixed, T.uStepFixed, T.vStepFixed});
            for (int32_t k = 0; k < f.ClipCount; ++k)
                t.faces.push_back(f.ClipVertex[k]);
        }
        t.edgeCount = gTDEdgeCount;
        TDModule::LinkRowBuckets();
        for (int32_t i = 0; i < gTDEdgeCount; ++i) {
            const TDEdge& e = gTDEdge[i];
            const TDEdgeShade& s = gTDEdgeShade[i];
            t.edges.insert(t.edges.end(),
                           {i, e.ActivePrev, e.ActiveNext, e.CurXFixed, e.XStep, e.RowCount, e.Face, e.List,
                            int64_t(e.UpY), int64_t(e.UpX * 64), int64_t(e.DnY * 64), e.DnXRound, e.BucketNext,
                            e.BucketPrev, s.Shade, s.ShadeFixed, s.ShadeStep, s.UpNormal[0], s.UpNormal[2]});
        }
        // The filed edges sorted into their rows (on as many threads as
        // the render).
        for (int32_t r = 0; r < TDModule::RowBucketRows(); ++r) {
            int32_t count = 0;
            const TDModule::RowActivation* a = TDModule::RowActivations(r, count);
            t.rows.push_back(count);
            for (int32_t k = 0; k < count; ++k)
                t.rows.insert(t.rows.end(), {a[k].edge, a[k].face, a[k].CurXFixed, a[k].XStep, a[k].RowCount, a[k].List});
        }
        TDModule::RowStartIndex index;
        TDModule::BuildRowStartIndex(index);
        t.rows.insert(t.rows.end(), index.rowStart.begin(), index.rowStart.end());
        for (const TDModule::RowStartIndex::Entry& e : index.entries)
            t.rows.insert(t.rows.end(), {e.edge, e.row, e.lastRow, e.face});
        t.rows.push_back(index.longest);
        t.rows.insert(t.rows.end(), index.faceTop.begin(), index.faceTop.end());
        TDModule::SetViewTarget(nullptr);
        return t;
    }
};

TEST_P(PooledPreparationTest, ThreadsPrepareTheOneThreadTables)
{
    buildField();
    // A render reads what the one before left (a hole listed before its
    // parent files the parent's shade from then): each compared render
    // comes after one of the same view.
    render(1);
    const Tables one = render(1);
    // The case is the one meant: corners cut off at the view's sides (or
    // behind the eye) and faces in many ranges.
    EXPECT_GT(one.viewVertices, gTDVertexCount);
    EXPECT_GT(one.edgeCount, 2000);
    for (const int32_t threads : {2, 3, 8}) {
        TDModule::SetRenderThreads(threads);
        ASSERT_GT(TDModule::RangeCount(gTDFaceCount - gTDRenderFirst, 256), 1) << threads;
        const Tables many = render(threads);
        EXPECT_EQ(one.viewVertices, many.viewVertices) << threads;
        EXPECT_TRUE(one.vertices == many.vertices) << threads << " threads: view vertices differ";
        EXPECT_EQ(one.edgeCount, many.edgeCount) << threads;
        EXPECT_TRUE(one.faces == many.faces) << threads << " threads: faces differ";
        EXPECT_TRUE(one.edges == many.edges) << threads << " threads: edges differ";
        EXPECT_TRUE(one.rows == many.rows) << threads << " threads: the row activations or start index differ";

        EXPECT_TRUE(one.picture == many.picture) << threads << " threads: pictures differ";
    }
}

// Face preparation asks only about the faces the transform did not cull:
// every face it left out has no clipped ring, on one thread and on several.
TEST_P(PooledPreparationTest, FacesTheTransformCulledHaveNoRing)
{
    buildField();
    // Tiles turned away from the eye among them, listed between the others.
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t col = 0; col < 60; ++col) {
            const int32_t x = -45000 + 1500 * col, h = 300 * row;
            quad({{x, h, 2000}, {x, h + 280, 2000}, {x + 1400, h + 280, 2000}, {x + 1400, h, 2000}});
        }
    for (const int32_t threads : {1, 8}) {
        render(threads);
        int32_t first = 0, end = 0;
        const std::vector<int32_t>* kept = TDModule::UnculledFaces(first, end);
        ASSERT_NE(kept, nullptr) << threads;
        EXPECT_EQ(first, gTDRenderFirst) << threads;
        EXPECT_EQ(end, gTDFaceCount) << threads;
        EXPECT_TRUE(std::is_sorted(kept->begin(), kept->end())) << threads;
        int32_t ringed = 0, left = 0;
        for (int32_t f = first; f < end; ++f) {
            const bool listed = std::binary_search(kept->begin(), kept->end(), f);
            if (gTDFace[f].ClipCount > 0) {
                ++ringed;
                EXPECT_TRUE(listed) << threads << " threads, face " << f;
            }
            left += !listed;
        }
        // Both kinds are there: faces drawn and faces turned away.
        EXPECT_GT(ringed, 500) << threads;
        EXPECT_GE(left, 600) << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, PooledPreparationTest, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Perspective" : "Parallel"); });

// A run's lists worked out for its first row are the lists stepped down to
// that row from the top, on every row: the same faces in the same order on
// each list, the same edges in each ring with the same positions, rows left
// and (smooth faces) shades.
// (On the tables the last render prepared; busiest: the most faces the
// lists held on one row.)
void expectListsAtEveryRow(int32_t& busiest)
{
    TDModule::RowStartIndex index;
    TDModule::BuildRowStartIndex(index);
    TDModule::ActiveLists walked;
    walked.reset();
    TDModule::ActiveLists::Snapshot snap;
    TDModule::ListsAtRow at;
    // Every row of the picture, past the last row an edge starts on too.
    const int32_t top = 0, rows = gTDRenderView.y2;
    ASSERT_GE(rows, int32_t(index.rowStart.size()) - 1);
    busiest = 0;
    for (int32_t j = top; j < rows; ++j) {
        walked.snapshot(snap);
        ASSERT_NO_THROW(TDModule::ComputeListsAtRow(index, top, j, at)) << "row " << j;
        using FaceKey = std::tuple<int32_t, int32_t, int32_t, int16_t, int16_t, int16_t>;
        using EdgeKey = std::tuple<int32_t, int32_t, int32_t, float, int32_t, int32_t, int16_t>;
        std::vector<FaceKey> want, got;   // face, list, edges, its values
        std::vector<EdgeKey> wantEdges, gotEdges;
        for (int32_t list = 0; list < TDModule::ActiveLists::kLists; ++list) {
            const TDModule::ActiveLists::List& L = snap.lists[list];
            for (const TDModule::ActiveLists::Face& F : L.faces) {
                want.emplace_back(F.id, list, F.count, F.NormalFlag, F.Texture, F.Shade);
                const bool smooth = F.NormalFlag != 0;
                for (int32_t i = 0; i < F.count; ++i) {
                    const TDModule::ActiveLists::Edge& E = L.edges[std::size_t(F.first + i)];
                    wantEdges.emplace_back(E.id, E.CurXFixed, E.RowsLeft, E.CurX, E.XStep, smooth ? E.ShadeFixed : 0,
                                           smooth ? E.Shade : int16_t(0));
                }
            }
        }
        // The lists drawn: two-sided faces are on none of them.
        for (const TDModule::ListsAtRow::Face& F : at.faces) {
            if (F.list >= TDModule::ActiveLists::kLists)
                continue;
            got.emplace_back(F.id, F.list, F.count, F.NormalFlag, F.Texture, F.Shade);
            for (int32_t i = 0; i < F.count; ++i) {
                const TDModule::ListsAtRow::Edge& E = at.edges[std::size_t(F.first + i)];
                gotEdges.emplace_back(E.id, E.CurXFixed, E.RowsLeft, E.CurX, E.XStep, E.ShadeFixed, E.Shade);
            }
        }
        ASSERT_EQ(want, got) << "row " << j;
        ASSERT_EQ(wantEdges, gotEdges) << "row " << j;
        busiest = std::max(busiest, int32_t(got.size()));
        walked.nextRow(int16_t(j));
    }
}

TEST_P(PooledPreparationTest, ListsAtARowAreTheSteppedLists)
{
    buildField();
    render(1);
    int32_t busiest = 0;
    expectListsAtEveryRow(busiest);
    EXPECT_GT(busiest, 30);
}

TEST_P(BandPoolTest, ListsAtARowAreTheSteppedLists)
{
    buildYard();
    render(GetParam(), 1);
    int32_t busiest = 0;
    expectListsAtEveryRow(busiest);
    EXPECT_GT(busiest, 5);
}
