// A picture of the three-storey house (30,000 textured, mip-mapped quads,
// shading and depth cue on, 800 x 600) by our renderer, beside Mesa's
// llvmpipe drawing the same 60,000 triangles through OSMesa with back faces
// culled, the same texture filter, a depth test and fog into a picture of
// the same size and pixel format (osmesa_reference.h). Each round times a
// picture of each side on one thread, both on the same core
// ("ratio_1thread", ours / llvmpipe), and on as many threads as ours draws
// on ("ratio_allcores"); the ratios are the medians of the rounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <QPainter>

#include "house_model.h"
#include "textured_house.h"
#include "osmesa_reference.h"
#include "house_llvmpipe.h"
#include "model3d/render/drop_shadows.h"
#include "model3d/render/face_picking.h"
#include "model3d/render/line_views.h"
#include "model3d/render/point_lights.h"
#include "model3d/render/render_state.h"
#include "model3d/render/view_settings.h"
#include "model3d/store/env_map.h"
#include "model3d/store/td_module.h"
#include "plan/geometry/view_mapping.h"
#include "platform/draw/picturebox.h"
#include "platform/sys/images.h"
#include "program/program_globals.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 800, kHeight = 600;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// ---- ours ---------------------------------------------------------------------
struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<platform::PictureBox> box;
    std::vector<QImage> pictures;
    int eye[3], target[3];

    Scene()
    {
        pictures = TexturedHouse::Load(dir);
        box = std::make_unique<platform::PictureBox>();
        box->resize(kWidth, kHeight);
        box->setScaleMode(3);
        gTDDibMode = -1;
        TDModule::SetViewTarget(box.get());
        TDModule::CenterViewOnModel();
        gTDCameraHeight = 3000;
        gTDEyeDistance = 40000;
        gTDViewPitch = 0.3;
        TDModule::SetViewAngle(30);
        TDModule::SetLightingEnabled(-1);
        TDModule::SetFogParams(-1, 20000, 60000);
        TexturedHouse::LlvmpipeEye(eye, target);
    }
};

void BM_RenderHouseAgainstLlvmpipe(benchmark::State& state)
{
    HouseAnchors mesa;   // forked before either side warms up
    static Scene scene;
    const OsMesaReference::GlView view = HouseView(kWidth, kHeight);
    auto frame = [] {
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        return msSince(t0);
    };
    HouseRounds::warmUp(mesa, view, frame);
    HouseRounds rounds;
    for (auto _ : state)
        state.SetIterationTime(rounds.round(mesa, view, frame) / 1000);
    // VOZUR_BENCH_PICTURE=file.png keeps our picture for a look.
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        scene.box->Image().save(out);
    rounds.put(state);
}
BENCHMARK(BM_RenderHouseAgainstLlvmpipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// Our frame alone, many rounds, for profiles (perf record): the argument is
// the thread count (0: as many as cores).
void BM_RenderHouseOurs(benchmark::State& state)
{
    static Scene scene;
    TDModule::SetRenderThreads(int32_t(state.range(0)));
    TDModule::RenderView(30, -1);
    OsMesaReference::Rounds ours;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        state.SetIterationTime(ms / 1000);
        ours.add(ms);
    }
    TDModule::SetRenderThreads(0);
    ours.put(state.counters, "ours");
    state.counters["runs"] = TDModule::LastRenderRuns();
}
BENCHMARK(BM_RenderHouseOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);

// One line view per mouse move on the default threads (ours_ms, goal: under
// 16 ms), and on one thread beside QPainter drawing the outlines of the same
// faces into the same picture on the same core, from the same transform of
// the model (QPainter has no more threads to pair with): "ratio_1thread" =
// ours / QPainter, the median of the rounds (goal 2).
void BM_LineViewPerMove(benchmark::State& state)
{
    static Scene scene;
    const int16_t dib = gTDDibMode;
    gTDDibMode = 0;
    auto ours = [] {
        const auto t0 = Clock::now();
        TDModule::RedrawLineView(0);
        return msSince(t0);
    };
    int64_t outlines = 0;
    QPolygon outline;
    auto qpainter = [&] {
        QImage& img = scene.box->Image();
        const auto t0 = Clock::now();
        img.fill(Qt::white);
        TDModule::TransformVertices(32767);
        outlines = 0;
        {
            QPainter painter(&img);
            painter.setPen(QPen(Qt::black, 0));
            for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
                const TDFace& f = gTDFace[i];
                if (f.ClipCount <= 0)
                    continue;
                outline.resize(f.ClipCount);
                for (int32_t k = 0; k < f.ClipCount; ++k) {
                    const TDViewVertexRec& v = gTDViewVertex[std::size_t(f.ClipVertex[k])];
                    outline[k] = QPoint(int(std::nearbyint(v.X)), int(std::nearbyint(v.Y)));
                }
                painter.drawPolygon(outline);
                ++outlines;
            }
        }
        return msSince(t0);
    };
    ours();
    {
        const OsMesaReference::OurOneThread threads;
        ours();
        qpainter();
    }
    OsMesaReference::Rounds many;
    OsMesaReference::Pairing one{"1thread", "qpainter"};
    int round = 0;
    for (auto _ : state) {
        const double ms = ours();
        state.SetIterationTime(ms / 1000);
        many.add(ms);
        const OsMesaReference::OurOneThread threads;
        double a = -1, b = -1;
        OsMesaReference::InTurn(round++, [&] { a = ours(); }, [&] { b = qpainter(); });
        one.add(a, b);
    }
    many.put(state.counters, "ours");
    one.put(state.counters);
    state.counters["outlines"] = double(outlines);
    gTDDibMode = dib;
}
BENCHMARK(BM_LineViewPerMove)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The face under the middle pixel (goal: under 20 ms).
void BM_PickFace(benchmark::State& state)
{
    static Scene scene;
    int32_t face = -1;
    for (auto _ : state)
        face = TDModule::PickFaceAt(kWidth / 2, kHeight / 2);
    state.counters["face"] = face;
}
BENCHMARK(BM_PickFace)->Unit(benchmark::kMillisecond)->Iterations(10);

// Six depth maps per light (goal: under 0.5 s a light).
void BM_LightSetupPerLight(benchmark::State& state)
{
    static Scene scene;
    static int16_t lamp = -1;
    if (lamp < 0) {
        lamp = TDModule::RegisterTextureMap(QStringLiteral("house0.bmp"), QString(), -1);
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT;
        a.fade_distance = 3000;
        a.fade_power = 2;
        a.colorLevel = 1;
        vb::Array<TDVertex> c(3);
        c[0] = {gTDCameraX - 100, 2400, gTDCameraY - 100};
        c[1] = {gTDCameraX + 100, 2400, gTDCameraY - 100};
        c[2] = {gTDCameraX + 100, 2400, gTDCameraY + 100};
        c[3] = {gTDCameraX - 100, 2400, gTDCameraY + 100};
        TDModule::AddQuadFace(c, 0, 1, 2, 3, lamp, 0);
    }
    for (auto _ : state)
        TDX5Module::MakeLightList();
    state.counters["lights"] = gLightCount;
    gPointLightsOn = 0;
}
BENCHMARK(BM_LightSetupPerLight)->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame with drop shadows of every face over one without ("ratio", the
// median of the rounds' ratios; goal 3). Each round times both frames.
void BM_DropShadowsRatio(benchmark::State& state)
{
    static Scene scene;
    auto frame = [](bool shadows) {
        gAllFacesCastShadows = shadows ? -1 : 0;
        gTDDropShadow = shadows ? -1 : 0;
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        return msSince(t0);
    };
    frame(false);
    const QImage plain = scene.box->Image().copy();
    frame(true);
    OsMesaReference::Rounds without, with, ratio;
    for (auto _ : state) {
        const double a = frame(false), b = frame(true);
        state.SetIterationTime(b / 1000);
        without.add(a);
        with.add(b);
        ratio.add(b / a);
    }
    // The map of the casters alone, as the last frame made it.
    OsMesaReference::Rounds map;
    for (int round = 0; round < 7; ++round) {
        const auto t0 = Clock::now();
        TDX3Module::MakeShadowMap();
        map.add(msSince(t0));
    }
    map.put(state.counters, "map");
    // The shadows must darken part of the picture and leave part of it.
    const QImage shadowed = scene.box->Image().copy();
    gTDDropShadow = 0;
    gAllFacesCastShadows = 0;
    int64_t darker = 0, same = 0;
    for (int y = 0; y < shadowed.height() && y < plain.height(); ++y)
        for (int x = 0; x < shadowed.width() && x < plain.width(); ++x) {
            const QRgb a = shadowed.pixel(x, y), b = plain.pixel(x, y);
            darker += qGray(a) < qGray(b);
            same += a == b;
        }
    if (darker < 1000 || same < 1000)
        state.SkipWithError("the shadows did not darken part of the picture");
    state.counters["darker_px"] = double(darker);
    // VOZUR_BENCH_PICTURE=file.png keeps the shadowed picture for a look.
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        shadowed.save(out), plain.save(out + QStringLiteral(".plain.png"));
    without.put(state.counters, "without");
    with.put(state.counters, "with");
    state.counters["ratio"] = ratio.median();
    state.counters["ratio_min"] = ratio.min();
    state.counters["ratio_max"] = ratio.max();
}
BENCHMARK(BM_DropShadowsRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

// Outlines, point lights and reflections on, against our plain frame
// without them on the same threads, timed in the same rounds
// ("ratio_to_plain", goal 3). llvmpipe's fixed pipeline has none of the
// three: its plain frame is BM_RenderHouseAgainstLlvmpipe's.
void BM_RenderHouseWithEffects(benchmark::State& state)
{
    static Scene scene;
    static bool ready = false;
    if (!ready) {
        ready = true;
        QImage sky(2048, 1024, QImage::Format_RGB32);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 2048; ++x)
                sky.setPixel(x, y, y < 512 ? qRgb(80 + y / 8, 140, 220) : qRgb(90, 80 + (y - 512) / 8, 60));
        platform::SaveImage(sky, scene.dir.filePath(QStringLiteral("sky.jpg")));
        TDX3Module::LoadEnvMap(scene.dir.filePath(QStringLiteral("sky.jpg")));
        gEnvMapOff = 0;
        gTDMapAttr[1].flags = int16_t(gTDMapAttr[1].flags | MAT_SPECULAR);
        gTDMapAttr[1].specular = 0.5f;
        gTDMapAttr[1].roughness = 0.05f;
        const int16_t lamp = TDModule::RegisterTextureMap(QStringLiteral("house3.bmp"), QString(), -1);
        MapAttrRec& a = gTDMapAttr[lamp];
        a.flags = MAT_AREALIGHT | MAT_SHADOWLESS;
        a.fade_distance = 5000;
        a.fade_power = 2;
        a.colorLevel = 1;
        vb::Array<TDVertex> c(3);
        c[0] = {gTDCameraX - 100, 9000, gTDCameraY - 100};
        c[1] = {gTDCameraX + 100, 9000, gTDCameraY - 100};
        c[2] = {gTDCameraX + 100, 9000, gTDCameraY + 100};
        c[3] = {gTDCameraX - 100, 9000, gTDCameraY + 100};
        TDModule::AddQuadFace(c, 0, 1, 2, 3, lamp, 0);
        TDX5Module::MakeLightList();
    }
    const int16_t dib = gTDDibMode;
    // The plain frame of BM_RenderHouseAgainstLlvmpipe, and the frame with
    // every effect on, as the perspective window switches them.
    auto effects = [&](bool on) {
        gTDDibMode = on ? 0 : dib;   // the outline pass works on bands
        TDModule::ResizeViewTarget(scene.box.get());
        TDModule::SetOutlineMode(on ? -1 : 0);
        gPointLightsOn = on ? -1 : 0;
        gEnvMapOff = on ? 0 : -1;
    };
    effects(false);
    TDModule::RenderView(30, -1);
    const QImage plainPicture = scene.box->Image().copy();
    effects(true);
    TDModule::RenderView(30, -1);
    OsMesaReference::Rounds with, plain, overPlain;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        const double ms = msSince(t0);
        state.SetIterationTime(ms / 1000);
        with.add(ms);
        effects(false);
        const auto t1 = Clock::now();
        TDModule::RenderView(30, -1);
        const double plainMs = msSince(t1);
        plain.add(plainMs);
        overPlain.add(ms / plainMs);
        effects(true);
    }
    // The effects must show: outlines and lit, reflecting faces change
    // much of the house.
    TDModule::RenderView(30, -1);
    const QImage& withEffects = scene.box->Image();
    int64_t changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            changed += withEffects.pixel(x, y) != plainPicture.pixel(x, y);
    if (changed < 10000)
        state.SkipWithError("the effects changed too little of the picture");
    state.counters["changed_px"] = double(changed);
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        withEffects.save(out), plainPicture.save(out + QStringLiteral(".plain.png"));
    effects(false);
    gTDDibMode = dib;
    TDModule::ResizeViewTarget(scene.box.get());
    with.put(state.counters, "ours");
    plain.put(state.counters, "plain");
    overPlain.put(state.counters, "ratio_to_plain", "");
    state.counters["lights"] = gLightCount;
}
BENCHMARK(BM_RenderHouseWithEffects)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
