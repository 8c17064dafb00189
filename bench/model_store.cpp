// The model store's share of a full 3D build of a three-storey house: the
// faces into an empty store, the vertex merge beside a hash map, a large
// picture registered as a texture, and the mip levels of 31 big maps.
#include <benchmark/benchmark.h>

#include <chrono>
#include <unordered_map>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "house_model.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    // The steady clock never goes back, so the difference can't be negative; callers get seconds
    // and scale by 1e3 for their millisecond counters.
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// A data folder with the program's settings and a few texture pictures.
struct BenchData {
    // Removed with its contents when this object dies, so the pictures the benchmarks write here
    // last for one run of the program.
    QTemporaryDir dir;
    BenchData()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        // Set before any picture is registered: the benchmarks write their files into this folder
        // and then register them by bare name.
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// Built on the first call and shared afterwards. Each benchmark calls this first, so the folders
// and tables are ready whichever one a filter picks to run first.
BenchData& data()
{
    static BenchData d;
    return d;
}

// Four textures of the house, registered as a build does first.
void registerHouseTextures()
{
    TDModule::ClearTextureMaps();
    const QRgb colours[] = {qRgb(180, 120, 80), qRgb(240, 240, 230), qRgb(200, 190, 170), qRgb(150, 150, 160)};
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("house%1.bmp").arg(i);
        // The library may call a benchmark function several times while it settles the iteration
        // count; the check keeps the pictures from being written again.
        if (!QFile::exists(data().path(name))) {
            QImage img(256, 256, QImage::Format_RGB32);
            img.fill(colours[i]);
            platform::SaveImage(img, data().path(name));
        }
        TDModule::RegisterTextureMap(name, QString(), 0);
    }
}

void BM_HouseFacesIntoAnEmptyStore(benchmark::State& state)
{
    data();
    registerHouseTextures();
    const std::vector<HouseQuad> quads = MakeHouseQuads();
    // The 3 is the upper bound, as in VB, so there are four elements, 0 to 3.
    vb::Array<TDVertex> corners(3);
    for (auto _ : state) {
        // Part of the measured time. Without it the second iteration would find its corners
        // already stored and measure lookups instead of inserts.
        TDModule::InitModel();
        for (const HouseQuad& q : quads) {
            for (int k = 0; k < 4; ++k)
                corners[k] = q.corners[std::size_t(k)];
            TDModule::AddQuadFace(corners, 0, 1, 2, 3, q.texture, 0);
        }
        benchmark::DoNotOptimize(gTDFaceCount);
    }
    // Both counters describe the model of the last iteration, not a sum, because each iteration
    // starts the store again.
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
    state.counters["vertices"] = double(gTDVertexCount);
}
BENCHMARK(BM_HouseFacesIntoAnEmptyStore)->Unit(benchmark::kMillisecond);

// The exact key the store merges on, in a standard hash map.
struct Key96 {
    int32_t x, h, y;
    bool operator==(const Key96&) const = default;
};
struct Key96Hash {
    std::size_t operator()(const Key96& k) const noexcept
    {
        // Each step can be undone, so different inputs give different outputs, while the shifts
        // and multiplications spread neighbouring coordinates over the whole word.
        auto mix = [](uint64_t v) {
            v ^= v >> 33;
            v *= 0xff51afd7ed558ccdULL;
            v ^= v >> 33;
            v *= 0xc4ceb9fe1a85ec53ULL;
            v ^= v >> 33;
            return v;
        };
        // The step through uint32_t stops sign extension: x = 1, h = -1 gives 0x00000001FFFFFFFF,
        // where a sign-extended h would overwrite the upper half with ones.
        const uint64_t a = (uint64_t(uint32_t(k.x)) << 32) | uint32_t(k.h);
        // mix(0) is 0, so the added constant keeps y = 0 from dropping out. 96 bits go into 64, so
        // two keys may share a hash; operator== then decides.
        return std::size_t(mix(a ^ mix(uint64_t(uint32_t(k.y)) + 0x9e3779b97f4a7c15ULL)));
    }
};

// AddVertex of the 120,000 corners against find-or-insert in the map, both
// from empty, in the same run; "ratio" is store time / map time.
void BM_MergeCornersAgainstUnorderedMap(benchmark::State& state)
{
    data();
    const std::vector<HouseQuad> quads = MakeHouseQuads();
    double store = 0, map = 0;
    int32_t distinct = 0;
    for (auto _ : state) {
        // Before t0, so the reset isn't in the store's time; the map is likewise made before its
        // clock starts and freed after it is read.
        TDModule::InitModel();
        Clock::time_point t0 = Clock::now();
        for (const HouseQuad& q : quads)
            for (const TDVertex& v : q.corners)
                benchmark::DoNotOptimize(TDModule::AddVertex(v));
        const double s = secondsSince(t0);
        distinct = gTDVertexCount;

        std::unordered_map<Key96, int32_t, Key96Hash> index;
        t0 = Clock::now();
        int32_t next = 0;
        for (const HouseQuad& q : quads)
            for (const TDVertex& v : q.corners) {
                // A known corner keeps its first number and leaves next alone: corners A, B, A
                // give 0, 1, 0 and next ends at 2.
                const auto [it, added] = index.try_emplace(Key96{v.X, v.Height, v.Y}, next);
                next += added ? 1 : 0;
                benchmark::DoNotOptimize(it->second);
            }
        const double m = secondsSince(t0);
        store += s;
        map += m;
        // Only the store's time is reported, which needs UseManualTime() at the registration; the
        // map's time shows up in the counters alone.
        state.SetIterationTime(s);
    }
    state.counters["store_ms"] = benchmark::Counter(store * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["map_ms"] = benchmark::Counter(map * 1e3, benchmark::Counter::kAvgIterations);
    // A ratio of totals, not a mean of ratios: 2 s against 4 s gives 0.5, and below 1 the store is
    // the faster.
    state.counters["ratio"] = store / map;
    state.counters["vertices"] = distinct;
}
BENCHMARK(BM_MergeCornersAgainstUnorderedMap)->Unit(benchmark::kMillisecond)->UseManualTime();

// A 2000 x 2000 JPEG registered (decode, scale to 1024 x 1024, texels,
// attributes) against QImage's load and smooth scale alone.
void BM_RegisterLargeJpegAgainstQImage(benchmark::State& state)
{
    data();
    const QString file = data().path(QStringLiteral("big.jpg"));
    if (!QFile::exists(file)) {
        QImage img(2000, 2000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Red and green rise from 0 to 254 (1999 * 255 / 2000, rounded down), and blue changes
            // from pixel to pixel, so the picture isn't flat.
            for (int x = 0; x < img.width(); ++x)
                row[x] = qRgb((x * 255) / 2000, (y * 255) / 2000, ((x ^ y) & 0xFF));
        }
        platform::SaveImage(img, file, platform::ImageFormat::Jpeg, 90);
    }
    double ours = 0, qt = 0;
    for (auto _ : state) {
        // Outside the timing; each iteration registers the picture into an emptied table.
        TDModule::ClearTextureMaps();
        Clock::time_point t0 = Clock::now();
        const int16_t m = TDModule::RegisterTextureMap(QStringLiteral("big.jpg"), QString(), 0);
        const double s = secondsSince(t0);
        benchmark::DoNotOptimize(gTDTextureMap[m].pixels.data());

        t0 = Clock::now();
        QImage img(file);
        // Ignoring the aspect ratio makes the result exactly 1024 x 1024 whatever the source's
        // shape.
        const QImage scaled = img.scaled(1024, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double q = secondsSince(t0);
        benchmark::DoNotOptimize(scaled.constBits());
        ours += s;
        qt += q;
        state.SetIterationTime(s);
    }
    state.counters["qimage_ms"] = benchmark::Counter(qt * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / qt;
}
BENCHMARK(BM_RegisterLargeJpegAgainstQImage)->Unit(benchmark::kMillisecond)->UseManualTime();

// Mip levels of 31 maps of 1024 x 1024, all at once.
void BM_MipmapsOf31LargeMaps(benchmark::State& state)
{
    data();
    const QString file = data().path(QStringLiteral("mip.bmp"));
    if (!QFile::exists(file)) {
        QImage img(1024, 1024, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
        platform::SaveImage(img, file);
    }
    TDModule::ClearTextureMaps();
    for (int i = 0; i < 31; ++i)
        TDModule::RegisterTextureMap(QStringLiteral("mip.bmp"), QString(), -1);
    for (auto _ : state) {
        TDMarkModule::SetMipmapMode(-1);
        state.PauseTiming();
        // Back to the other mode with the clock stopped, so that the next timed call has the
        // levels to make again.
        TDMarkModule::SetMipmapMode(0);
        state.ResumeTiming();
    }
    // The loop ends in mode 0, so the levels are made once more for the counter below, which takes
    // the entries beyond the registered maps.
    TDMarkModule::SetMipmapMode(-1);
    state.counters["levels"] = double(gTDMipNext - gTDTextureMapCount);
    TDModule::ClearTextureMaps();
}
BENCHMARK(BM_MipmapsOf31LargeMaps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run: Qt finds image format plugins, such as the JPEG one,
    // through the application's library paths.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
