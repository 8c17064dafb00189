// A picture of the three-storey house (30,000 textured, mip-mapped quads,
// shading and depth cue on, 800 x 600) by our renderer, beside Mesa's
// llvmpipe drawing the same 60,000 triangles through OSMesa with mip-mapped
// textures, a depth test and fog. llvmpipe runs in a child process per
// setting because it reads LP_NUM_THREADS once: one thread (the fair figure,
// ours uses one core) and all cores (printed only). "ratio" is ours over
// llvmpipe with one thread.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <QPainter>

#include "house_model.h"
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
constexpr int kWidth = 800, kHeight = 600, kTextures = 4, kTexSide = 256;

QImage texturePicture(int i)
{
    QImage img(kTexSide, kTexSide, QImage::Format_RGB32);
    for (int y = 0; y < kTexSide; ++y)
        for (int x = 0; x < kTexSide; ++x) {
            const int c = ((x / 32 + y / 32) % 2) ? 200 : 120;
            img.setPixel(x, y, qRgb(c, (c + 40 * i) % 256, 255 - c));
        }
    return img;
}

// ---- llvmpipe through OSMesa, in a child ---------------------------------
struct GlScene {
    std::vector<float> xyz, uv, normal;   // per texture: consecutive triangles
    std::vector<int> first, count;
};

GlScene glScene(const std::vector<HouseQuad>& quads)
{
    GlScene s;
    for (int t = 0; t < kTextures; ++t) {
        s.first.push_back(int(s.xyz.size() / 3));
        for (const HouseQuad& q : quads) {
            if (q.texture != t)
                continue;
            const TDVertex* c = q.corners.data();
            const float ax = float(c[1].X - c[0].X), ah = float(c[1].Height - c[0].Height), ay = float(c[1].Y - c[0].Y);
            const float bx = float(c[3].X - c[0].X), bh = float(c[3].Height - c[0].Height), by = float(c[3].Y - c[0].Y);
            float n[3] = {ah * by - ay * bh, ay * bx - ax * by, ax * bh - ah * bx};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-6f;
            const float uvs[4][2] = {{0, 0}, {0, 0.455f}, {0.455f, 0.455f}, {0.455f, 0}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                // GL looks down -z; the plan's y runs towards the viewer.
                s.xyz.insert(s.xyz.end(), {float(c[k].X), float(c[k].Height), float(c[k].Y)});
                s.uv.insert(s.uv.end(), {uvs[k][0], uvs[k][1]});
                s.normal.insert(s.normal.end(), {n[0] / len, n[1] / len, n[2] / len});
            }
        }
        s.count.push_back(int(s.xyz.size() / 3) - s.first.back());
    }
    return s;
}

// Milliseconds per picture, the best of a few.
double llvmpipeMs(const GlScene& s, const std::vector<QImage>& pictures, int eye[3], int target[3])
{
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx)
        return -1;
    std::vector<unsigned char> buffer(std::size_t(kWidth) * kHeight * 4);
    if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, kWidth, kHeight))
        return -1;
    GLuint tex[kTextures];
    glGenTextures(kTextures, tex);
    for (int t = 0; t < kTextures; ++t) {
        const QImage rgba = pictures[std::size_t(t)].convertToFormat(QImage::Format_RGBA8888);
        glBindTexture(GL_TEXTURE_2D, tex[t]);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTexSide, kTexSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    }
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const double n = 100, halfW = n * (kWidth / 2.0) / kWidth, halfH = n * (kHeight / 2.0) / kWidth;
    glFrustum(-halfW, halfW, -halfH, halfH, n, 200000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    {
        // look from eye to target, height up
        double f[3] = {double(target[0] - eye[0]), double(target[1] - eye[1]), double(target[2] - eye[2])};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (double& v : f)
            v /= fl;
        double r[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};
        const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (double& v : r)
            v /= rl;
        const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const GLdouble m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glMultMatrixd(m);
        glTranslated(-eye[0], -eye[1], -eye[2]);
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat light[4] = {-2, 3, 3, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, 20000);
    glFogf(GL_FOG_END, 80000);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, s.xyz.data());
    glTexCoordPointer(2, GL_FLOAT, 0, s.uv.data());
    glNormalPointer(GL_FLOAT, 0, s.normal.data());
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        glClearColor(0.4f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int t = 0; t < kTextures; ++t) {
            glBindTexture(GL_TEXTURE_2D, tex[t]);
            glDrawArrays(GL_TRIANGLES, s.first[std::size_t(t)], s.count[std::size_t(t)]);
        }
        glFinish();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        QImage(buffer.data(), kWidth, kHeight, QImage::Format_RGBA8888).mirrored().save(out + QStringLiteral(".llvmpipe.png"));
    OSMesaDestroyContext(ctx);
    return best;
}

// Runs llvmpipe in a child with LP_NUM_THREADS set (empty: Mesa's default).
double llvmpipeInChild(const char* threads, const GlScene& s, const std::vector<QImage>& pictures, int eye[3],
                       int target[3])
{
    int fd[2];
    if (pipe(fd) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        if (threads)
            setenv("LP_NUM_THREADS", threads, 1);
        else
            unsetenv("LP_NUM_THREADS");
        const double ms = llvmpipeMs(s, pictures, eye, target);
        (void)!write(fd[1], &ms, sizeof ms);
        _exit(0);
    }
    close(fd[1]);
    double ms = -1;
    if (read(fd[0], &ms, sizeof ms) != sizeof ms)
        ms = -1;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

// ---- ours ---------------------------------------------------------------------
struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<platform::PictureBox> box;
    std::vector<QImage> pictures;
    int eye[3], target[3];

    Scene()
    {
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/heimen.ini"), dir.filePath(QStringLiteral("heimen.ini")));
        QFile::copy(QStringLiteral(VOZUR_SOURCE_DIR "/data/dummy.bmp"), dir.filePath(QStringLiteral("dummy.bmp")));
        gDataFolder = gTextFolder = dir.path();
        CommonModule::InitHypotTable();
        TDModule::ClearTextureMaps();
        TDModule::InitModel();
        std::vector<int16_t> maps;
        for (int i = 0; i < kTextures; ++i) {
            pictures.push_back(texturePicture(i));
            const QString name = QStringLiteral("house%1.bmp").arg(i);
            platform::SaveImage(pictures.back(), dir.filePath(name));
            maps.push_back(TDModule::RegisterTextureMap(name, QString(), 0));
        }
        TDMarkModule::SetMipmapMode(-1);
        vb::Array<TDVertex> corners(3);
        for (const HouseQuad& q : MakeHouseQuads()) {
            for (int k = 0; k < 4; ++k)
                corners[k] = q.corners[std::size_t(k)];
            const int32_t f = TDModule::AddQuadFace(corners, 0, 1, 2, 3, maps[std::size_t(q.texture)], 0);
            gTDFace[f].TextureScaleU = gTDFace[f].TextureScaleV = 455 * 32768 / kTexSide;
        }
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
        // The same eye for llvmpipe: the eye sits gTDEyeDistance behind the
        // aimed point along the view axis.
        const double yaw = gTDViewAngle, pitch = gTDViewPitch, e = gTDEyeDistance;
        target[0] = gTDCameraX, target[1] = gTDCameraHeight, target[2] = gTDCameraY;
        eye[0] = int(gTDCameraX - e * std::cos(pitch) * std::sin(yaw));
        eye[1] = int(gTDCameraHeight + e * std::sin(pitch));
        eye[2] = int(gTDCameraY + e * std::cos(pitch) * std::cos(yaw));
    }
};

void BM_RenderHouseAgainstLlvmpipe(benchmark::State& state)
{
    static Scene scene;
    const GlScene gl = glScene(MakeHouseQuads());
    const double one = llvmpipeInChild("1", gl, scene.pictures, scene.eye, scene.target);
    const double all = llvmpipeInChild(nullptr, gl, scene.pictures, scene.eye, scene.target);
    double ours = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ours = std::min(ours, ms);
        state.SetIterationTime(ms / 1000);
    }
    // VOZUR_BENCH_PICTURE=file.png keeps our picture for a look.
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        scene.box->Image().save(out);
    state.counters["ours_ms"] = ours;
    state.counters["llvmpipe_1thread_ms"] = one;
    state.counters["llvmpipe_allcores_ms"] = all;
    state.counters["ratio"] = one > 0 ? ours / one : -1;
    state.counters["faces"] = double(gTDFaceCount - gTDRenderFirst);
}
BENCHMARK(BM_RenderHouseAgainstLlvmpipe)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// One line view per mouse move (goal: under 16 ms), beside QPainter drawing
// the same polylines into the same picture ("ratio" = ours / QPainter, goal 2).
void BM_LineViewPerMove(benchmark::State& state)
{
    static Scene scene;
    const int16_t dib = gTDDibMode;
    gTDDibMode = 0;
    TDModule::TransformVertices(32767);
    std::vector<QPolygon> outlines;
    for (int32_t i = gTDRenderFirst; i < gTDFaceCount; ++i) {
        const TDFace& f = gTDFace[i];
        if (f.ClipCount <= 0)
            continue;
        QPolygon p;
        for (int32_t k = 0; k < f.ClipCount; ++k) {
            const TDViewVertexRec& v = gTDViewVertex[std::size_t(f.ClipVertex[k])];
            p << QPoint(int(std::nearbyint(v.X)), int(std::nearbyint(v.Y)));
        }
        outlines.push_back(p);
    }
    double qt = 1e30;
    for (int round = 0; round < 5; ++round) {
        QImage& img = scene.box->Image();
        const auto t0 = Clock::now();
        img.fill(Qt::white);
        {
            QPainter painter(&img);
            painter.setPen(QPen(Qt::black, 0));
            for (const QPolygon& p : outlines)
                painter.drawPolygon(p);
        }
        qt = std::min(qt, msSince(t0));
    }
    double ours = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TDModule::RedrawLineView(0);
        const double ms = msSince(t0);
        ours = std::min(ours, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["ours_ms"] = ours;
    state.counters["qpainter_ms"] = qt;
    state.counters["ratio"] = qt > 0 ? ours / qt : -1;
    state.counters["outlines"] = double(outlines.size());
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

// A frame with drop shadows of every face over one without ("ratio", goal 3).
void BM_DropShadowsRatio(benchmark::State& state)
{
    static Scene scene;
    auto frame = [] {
        double best = 1e30;
        for (int round = 0; round < 3; ++round) {
            const auto t0 = Clock::now();
            TDModule::RenderView(30, -1);
            best = std::min(best, msSince(t0));
        }
        return best;
    };
    gTDDropShadow = 0;
    const double without = frame();
    gAllFacesCastShadows = -1;
    gTDDropShadow = -1;
    double with = 0;
    for (auto _ : state) {
        with = frame();
        state.SetIterationTime(with / 1000);
    }
    gTDDropShadow = 0;
    gAllFacesCastShadows = 0;
    state.counters["without_ms"] = without;
    state.counters["with_ms"] = with;
    state.counters["ratio"] = without > 0 ? with / without : -1;
}
BENCHMARK(BM_DropShadowsRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Outlines, point lights and reflections on, against llvmpipe ("ratio" =
// ours over llvmpipe with one thread; goal below 1).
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
    const GlScene gl = glScene(MakeHouseQuads());
    const double one = llvmpipeInChild("1", gl, scene.pictures, scene.eye, scene.target);
    const double all = llvmpipeInChild(nullptr, gl, scene.pictures, scene.eye, scene.target);
    const int16_t dib = gTDDibMode;
    gTDDibMode = 0;   // the outline pass works on bands
    TDModule::SetOutlineMode(-1);
    double ours = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        TDModule::RenderView(30, -1);
        const double ms = msSince(t0);
        ours = std::min(ours, ms);
        state.SetIterationTime(ms / 1000);
    }
    TDModule::SetOutlineMode(0);
    gTDDibMode = dib;
    state.counters["ours_ms"] = ours;
    state.counters["llvmpipe_1thread_ms"] = one;
    state.counters["llvmpipe_allcores_ms"] = all;
    state.counters["ratio"] = one > 0 ? ours / one : -1;
    state.counters["lights"] = gLightCount;
}
BENCHMARK(BM_RenderHouseWithEffects)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
