#pragma once
// Mesa's llvmpipe drawing the same triangles as our renderer through
// OSMesa, the reference of the renderer's benchmarks. llvmpipe runs in a
// child process per setting because it reads LP_NUM_THREADS once.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QImage>
#include <QString>

#include "house_model.h"

namespace OsMesaReference {

// The median of a bench's per-round figures (-1 for none): rounds that time
// ours and llvmpipe side by side drift together on a shared machine.
inline double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct GlScene {
    std::vector<float> xyz, uv, normal;   // per texture: consecutive triangles
    std::vector<int> first, count;
};

// Two triangles per quad, grouped by texture.
inline GlScene glScene(const std::vector<HouseQuad>& quads, int textures)
{
    GlScene s;
    for (int t = 0; t < textures; ++t) {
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

// How llvmpipe draws: a perspective with mip-mapped textures, light and fog
// (pictures given), or, with `ortho`, a parallel view of halfWidth x
// halfHeight mm about the target in one flat colour with a depth test.
struct GlView {
    int width = 800, height = 600;
    std::vector<QImage> pictures;
    int eye[3] = {0, 0, 0}, target[3] = {0, 0, 0};
    bool ortho = false;
    double halfWidth = 0, halfHeight = 0;
};

// Processor time of this process in milliseconds (every thread).
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds per picture, the best of five; with cpuMs, also the best
// processor time of the process per picture (steadier on a busy machine).
inline double llvmpipeMs(const GlScene& s, const GlView& v, double* cpuMs = nullptr)
{
    using Clock = std::chrono::steady_clock;
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!ctx)
        return -1;
    std::vector<unsigned char> buffer(std::size_t(v.width) * v.height * 4);
    if (!OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, v.width, v.height))
        return -1;
    const int textures = int(s.first.size());
    std::vector<GLuint> tex(std::size_t(std::max(textures, 1)));
    const bool textured = !v.pictures.empty();
    if (textured) {
        glGenTextures(textures, tex.data());
        for (int t = 0; t < textures; ++t) {
            const QImage rgba = v.pictures[std::size_t(t)].convertToFormat(QImage::Format_RGBA8888);
            glBindTexture(GL_TEXTURE_2D, tex[std::size_t(t)]);
            glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba.constBits());
        }
    }
    glViewport(0, 0, v.width, v.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (v.ortho) {
        glOrtho(-v.halfWidth, v.halfWidth, -v.halfHeight, v.halfHeight, 1, 200000);
    } else {
        const double n = 100, halfW = n * (v.width / 2.0) / v.width, halfH = n * (v.height / 2.0) / v.width;
        glFrustum(-halfW, halfW, -halfH, halfH, n, 200000);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    {
        // look from eye to target, height up
        double f[3] = {double(v.target[0] - v.eye[0]), double(v.target[1] - v.eye[1]), double(v.target[2] - v.eye[2])};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (double& c : f)
            c /= fl;
        double r[3] = {f[1] * 0 - f[2] * 1, f[2] * 0 - f[0] * 0, f[0] * 1 - f[1] * 0};
        const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (double& c : r)
            c /= rl;
        const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const GLdouble m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glMultMatrixd(m);
        glTranslated(-v.eye[0], -v.eye[1], -v.eye[2]);
    }
    glEnable(GL_DEPTH_TEST);
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat light[4] = {-2, 3, 3, 0};
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, 20000);
        glFogf(GL_FOG_END, 80000);
    } else {
        glColor3f(1, 1, 1);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, s.xyz.data());
    if (textured) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, s.uv.data());
        glNormalPointer(GL_FLOAT, 0, s.normal.data());
    }
    double best = 1e30, bestCpu = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        const double c0 = processCpuMs();
        glClearColor(0.4f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int t = 0; t < textures; ++t) {
            if (textured)
                glBindTexture(GL_TEXTURE_2D, tex[std::size_t(t)]);
            glDrawArrays(GL_TRIANGLES, s.first[std::size_t(t)], s.count[std::size_t(t)]);
        }
        glFinish();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        bestCpu = std::min(bestCpu, processCpuMs() - c0);
    }
    if (cpuMs)
        *cpuMs = bestCpu;
    if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
        QImage(buffer.data(), v.width, v.height, QImage::Format_RGBA8888).mirrored().save(out + QStringLiteral(".llvmpipe.png"));
    OSMesaDestroyContext(ctx);
    return best;
}

// Runs llvmpipe in a child with LP_NUM_THREADS set (empty: Mesa's default).
inline double llvmpipeInChild(const char* threads, const GlScene& s, const GlView& v, double* cpuMs = nullptr)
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
        double figures[2] = {0, -1};
        figures[0] = llvmpipeMs(s, v, &figures[1]);
        (void)!write(fd[1], figures, sizeof figures);
        _exit(0);
    }
    close(fd[1]);
    double figures[2] = {-1, -1};
    if (read(fd[0], figures, sizeof figures) != sizeof figures)
        figures[0] = figures[1] = -1;
    close(fd[0]);
    const double ms = figures[0];
    if (cpuMs)
        *cpuMs = figures[1];
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

} // namespace OsMesaReference
