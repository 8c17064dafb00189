#pragma once
// Mesa's llvmpipe drawing the same triangles as our renderer through
// OSMesa, the reference of the renderer's benchmarks: back faces culled and
// textures filtered as ours are, into a picture of our pictures' pixel
// format and row order (32 bits B, G, R, X a pixel, the top row first) that
// this process can read, to write or paint it as ours is. llvmpipe runs in a
// child process per thread count because it reads LP_NUM_THREADS once.
// Ours and llvmpipe are only compared on the same threads: one thread each
// on the same core, or each on as many threads as our renderer draws on.
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <ctime>
#include <cstring>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QImage>
#include <QString>

#include "house_model.h"
#include "model3d/render/render_state.h"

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

// The core both sides of a one-thread comparison draw on: the last one this
// process may use (-1: none known). On a shared machine a core's memory
// speed changes from minute to minute (the same frame took 19 or 27 ms by
// the core it ran on), so a pair of sides on different cores compares cores.
inline int SharedCore()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    for (int c = CPU_SETSIZE - 1; c >= 0; --c)
        if (CPU_ISSET(c, &set))
            return c;
    return -1;
}

// Keeps the calling thread on one core while it lives (a negative core: no
// change), then gives back the cores it had.
class OnCore {
public:
    explicit OnCore(int core)
    {
        if (core < 0 || sched_getaffinity(0, sizeof old_, &old_) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        pinned_ = sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~OnCore()
    {
        if (pinned_)
            sched_setaffinity(0, sizeof old_, &old_);
    }
    OnCore(const OnCore&) = delete;
    OnCore& operator=(const OnCore&) = delete;

private:
    cpu_set_t old_{};
    bool pinned_ = false;
};

// Our renderer on one thread on SharedCore(), where llvmpipe's one-thread
// child draws, while this lives; then on its default threads again.
class OurOneThread {
public:
    OurOneThread() { TDModule::SetRenderThreads(1); }
    ~OurOneThread() { TDModule::SetRenderThreads(0); }
    OurOneThread(const OurOneThread&) = delete;
    OurOneThread& operator=(const OurOneThread&) = delete;

private:
    OnCore pin_{SharedCore()};
};

// The threads our renderer draws on by default (every core unless
// VOZUR_RENDER_THREADS says otherwise): llvmpipe's many-thread child gets
// as many.
inline int OurThreads()
{
    return TDModule::RenderThreads();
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

// How llvmpipe draws: a perspective with mip-mapped textures (pictures
// given), light and fog where ours has them on, or, with `ortho`, a
// parallel view of halfWidth x halfHeight mm about the target in one flat
// colour with a depth test.
struct GlView {
    int width = 800, height = 600;
    int eye[3] = {0, 0, 0}, target[3] = {0, 0, 0};
    bool ortho = false;
    double halfWidth = 0, halfHeight = 0;
    bool lit = true, fog = true;
    int fogStart = 20000, fogEnd = 80000;
};

// Processor time of this process in milliseconds (every thread).
inline double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// What llvmpipe did for one picture: its wall and processor time, the
// triangles that entered the pipeline and the samples that passed the depth
// test (-1 where the context cannot count them).
struct Frame {
    double ms = -1, cpuMs = -1, triangles = -1, samples = -1;
};

namespace detail {

// The view without its pictures, as it goes down the pipe to the child.
struct ViewCommand {
    int width, height, eye[3], target[3];
    bool ortho;
    double halfWidth, halfHeight;
    bool lit, fog;
    int fogStart, fogEnd;
};

using GenQueries = void (*)(GLsizei, GLuint*);
using BeginQuery = void (*)(GLenum, GLuint);
using EndQuery = void (*)(GLenum);
using QueryResult = void (*)(GLuint, GLenum, GLuint*);
constexpr GLenum kPrimitivesGenerated = 0x8C87, kSamplesPassed = 0x8914, kQueryResult = 0x8866;

// The child's side: one context, made again when the size changes; the
// textures go up once, before the first picture.
class Drawer {
public:
    // picture: where the pixels go, room for `capacity` of them.
    Drawer(const GlScene& s, const std::vector<QImage>& pictures, unsigned char* picture, std::size_t capacity)
        : s_(s), pictures_(pictures), picture_(picture), capacity_(capacity)
    {
    }
    ~Drawer()
    {
        if (ctx_)
            OSMesaDestroyContext(ctx_);
    }

    Frame draw(const ViewCommand& v)
    {
        Frame f;
        if (!ready(v))
            return f;
        const bool textured = !pictures_.empty();
        setCamera(v);
        using Clock = std::chrono::steady_clock;
        if (queries_[0])
            begin_(kPrimitivesGenerated, queries_[0]), begin_(kSamplesPassed, queries_[1]);
        const auto t0 = Clock::now();
        const double c0 = processCpuMs();
        glClearColor(0.4f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const int textures = int(s_.first.size());
        for (int t = 0; t < textures; ++t) {
            if (textured)
                glBindTexture(GL_TEXTURE_2D, tex_[std::size_t(t)]);
            glDrawArrays(GL_TRIANGLES, s_.first[std::size_t(t)], s_.count[std::size_t(t)]);
        }
        glFinish();
        f.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        f.cpuMs = processCpuMs() - c0;
        if (queries_[0]) {
            end_(kPrimitivesGenerated);
            end_(kSamplesPassed);
            GLuint n = 0;
            result_(queries_[0], kQueryResult, &n);
            f.triangles = n;
            result_(queries_[1], kQueryResult, &n);
            f.samples = n;
        }
        if (const QString out = qEnvironmentVariable("VOZUR_BENCH_PICTURE"); !out.isEmpty())
            QImage(picture_, v.width, v.height, QImage::Format_RGB32).save(out + QStringLiteral(".llvmpipe.png"));
        return f;
    }

private:
    bool ready(const ViewCommand& v)
    {
        if (!ctx_) {
            // B, G, R, A bytes: our pictures' 32-bit pixels.
            ctx_ = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
            if (!ctx_)
                return false;
        }
        if (v.width != width_ || v.height != height_) {
            if (v.width <= 0 || v.height <= 0 || std::size_t(v.width) * std::size_t(v.height) > capacity_)
                return false;
            if (!OSMesaMakeCurrent(ctx_, picture_, GL_UNSIGNED_BYTE, v.width, v.height))
                return false;
            // The top row first, as ours.
            OSMesaPixelStore(OSMESA_Y_UP, 0);
            width_ = v.width, height_ = v.height;
        }
        if (!set_) {
            // Another driver (GALLIUM_DRIVER=softpipe) is no reference.
            const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            if (!renderer || !std::strstr(renderer, "llvmpipe"))
                return false;
            set_ = true;
            setState();
        }
        return true;
    }

    void setState()
    {
        const bool textured = !pictures_.empty();
        const int textures = int(s_.first.size());
        if (textured) {
            // Our renderer's mip-mapped textures take the nearest texel of
            // the two nearest levels and blend the levels.
            tex_.resize(std::size_t(textures));
            glGenTextures(textures, tex_.data());
            for (int t = 0; t < textures; ++t) {
                const QImage rgba = pictures_[std::size_t(t)].convertToFormat(QImage::Format_RGBA8888);
                glBindTexture(GL_TEXTURE_2D, tex_[std::size_t(t)]);
                glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             rgba.constBits());
            }
        }
        glEnable(GL_DEPTH_TEST);
        // Our renderer drops the faces seen from behind; a face is seen from
        // the front where its corners run anticlockwise.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_LIGHT0);
            glFogi(GL_FOG_MODE, GL_LINEAR);
        } else {
            glColor3f(1, 1, 1);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, s_.xyz.data());
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, s_.uv.data());
            glNormalPointer(GL_FLOAT, 0, s_.normal.data());
        }
        auto gen = reinterpret_cast<GenQueries>(OSMesaGetProcAddress("glGenQueries"));
        begin_ = reinterpret_cast<BeginQuery>(OSMesaGetProcAddress("glBeginQuery"));
        end_ = reinterpret_cast<EndQuery>(OSMesaGetProcAddress("glEndQuery"));
        result_ = reinterpret_cast<QueryResult>(OSMesaGetProcAddress("glGetQueryObjectuiv"));
        if (gen && begin_ && end_ && result_) {
            gen(2, queries_);
            if (glGetError() != GL_NO_ERROR)
                queries_[0] = queries_[1] = 0;
        }
    }

    void setCamera(const ViewCommand& v)
    {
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
        // look from eye to target, height up
        double f[3] = {double(v.target[0] - v.eye[0]), double(v.target[1] - v.eye[1]), double(v.target[2] - v.eye[2])};
        const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        for (double& c : f)
            c /= fl;
        double r[3] = {-f[2], 0, f[0]};
        const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        for (double& c : r)
            c /= rl;
        const double u[3] = {r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]};
        const GLdouble m[16] = {r[0], u[0], -f[0], 0, r[1], u[1], -f[1], 0, r[2], u[2], -f[2], 0, 0, 0, 0, 1};
        glMultMatrixd(m);
        glTranslated(-v.eye[0], -v.eye[1], -v.eye[2]);
        if (!pictures_.empty()) {
            // The light stays put in the world, as ours does.
            const GLfloat light[4] = {-2, 3, 3, 0};
            glLightfv(GL_LIGHT0, GL_POSITION, light);
            v.lit ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
            v.fog ? glEnable(GL_FOG) : glDisable(GL_FOG);
            glFogf(GL_FOG_START, float(v.fogStart));
            glFogf(GL_FOG_END, float(v.fogEnd));
        }
    }

    const GlScene& s_;
    const std::vector<QImage>& pictures_;
    unsigned char* picture_;
    std::size_t capacity_;
    OSMesaContext ctx_ = nullptr;
    int width_ = 0, height_ = 0;
    bool set_ = false;
    std::vector<GLuint> tex_;
    GLuint queries_[2] = {0, 0};
    BeginQuery begin_ = nullptr;
    EndQuery end_ = nullptr;
    QueryResult result_ = nullptr;
};

} // namespace detail

// llvmpipe in a child process drawing on `threads` threads, forked when
// made: before either side warms up, so no figure counts the fork. One
// thread is Mesa's own one-thread mode (LP_NUM_THREADS=0: the calling thread
// rasterises, no thread beside it) on SharedCore(); n threads are n
// rasterising threads (LP_NUM_THREADS=n) on any core. Each draw() times one
// picture in the child (the first one warms it up); picture() is that
// picture, drawn into memory this process shares, at most maxPixels.
class Llvmpipe {
public:
    Llvmpipe(int threads, const GlScene& scene, const std::vector<QImage>& pictures,
             std::size_t maxPixels = std::size_t(2048) * 2048)
    {
        void* shared = mmap(nullptr, maxPixels * 4, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED)
            return;
        picture_ = static_cast<unsigned char*>(shared);
        bytes_ = maxPixels * 4;
        int down[2], up[2];
        if (pipe(down) != 0)
            return;
        if (pipe(up) != 0) {
            close(down[0]), close(down[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(down[1]), close(up[0]);
            setenv("LP_NUM_THREADS", std::to_string(threads > 1 ? threads : 0).c_str(), 1);
            // One thread draws on the core our one-thread side uses.
            const OnCore pin(threads > 1 ? -1 : SharedCore());
            detail::Drawer drawer(scene, pictures, picture_, maxPixels);
            detail::ViewCommand v{};
            while (read(down[0], &v, sizeof v) == sizeof v) {
                const Frame f = drawer.draw(v);
                if (write(up[1], &f, sizeof f) != sizeof f)
                    break;
            }
            _exit(0);
        }
        close(down[0]), close(up[1]);
        if (pid_ < 0) {
            close(down[1]), close(up[0]);
            return;
        }
        to_ = down[1], from_ = up[0];
    }
    ~Llvmpipe()
    {
        if (to_ >= 0)
            close(to_);   // the child's read ends, it leaves
        if (from_ >= 0)
            close(from_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
        if (picture_)
            munmap(picture_, bytes_);
    }
    Llvmpipe(const Llvmpipe&) = delete;
    Llvmpipe& operator=(const Llvmpipe&) = delete;

    Frame draw(const GlView& v)
    {
        Frame f;
        if (to_ < 0)
            return f;
        detail::ViewCommand c{v.width, v.height, {v.eye[0], v.eye[1], v.eye[2]}, {v.target[0], v.target[1], v.target[2]},
                              v.ortho, v.halfWidth, v.halfHeight, v.lit, v.fog, v.fogStart, v.fogEnd};
        if (write(to_, &c, sizeof c) != sizeof c || read(from_, &f, sizeof f) != sizeof f)
            return Frame{};
        width_ = f.ms >= 0 ? v.width : 0;
        height_ = f.ms >= 0 ? v.height : 0;
        return f;
    }

    // The last picture drawn, as a picture of our format over the shared
    // memory (no copy; good until the next draw), null after a failed one.
    QImage picture() const
    {
        if (width_ <= 0 || height_ <= 0)
            return {};
        return QImage(picture_, width_, height_, width_ * 4, QImage::Format_RGB32);
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    unsigned char* picture_ = nullptr;
    std::size_t bytes_ = 0;
    int width_ = 0, height_ = 0;
};

// Per-round figures of one side: the median with the fastest and slowest
// round beside it, as counters named <name>_ms, <name>_min_ms, <name>_max_ms.
struct Rounds {
    std::vector<double> v;
    void add(double x)
    {
        if (x >= 0)
            v.push_back(x);
    }
    double min() const { return v.empty() ? -1 : *std::min_element(v.begin(), v.end()); }
    double max() const { return v.empty() ? -1 : *std::max_element(v.begin(), v.end()); }
    double median() const { return OsMesaReference::median(v); }
    template <typename Counters>
    void put(Counters& c, const std::string& name, const char* unit = "_ms") const
    {
        c[name + unit] = median();
        c[name + "_min" + unit] = min();
        c[name + "_max" + unit] = max();
    }
};

// Ours beside an anchor (llvmpipe unless named) on the same threads, one
// picture of each a round: the counters ours_<name>_ms and
// <anchor>_<name>_ms (medians of the rounds with their range) and
// ratio_<name>, the median with the range of the rounds' ours / anchor.
// `name` says the threads: "1thread" or "allcores".
struct Pairing {
    std::string name, anchor;
    Rounds ours, mesa, ratio;

    explicit Pairing(std::string n, std::string a = "llvmpipe") : name(std::move(n)), anchor(std::move(a)) {}
    void add(double oursMs, double mesaMs)
    {
        if (oursMs < 0 || mesaMs <= 0)
            return;
        ours.add(oursMs);
        mesa.add(mesaMs);
        ratio.add(oursMs / mesaMs);
    }
    template <typename Counters>
    void put(Counters& c) const
    {
        ours.put(c, "ours_" + name);
        mesa.put(c, anchor + "_" + name);
        ratio.put(c, "ratio_" + name, "");
    }
};

// Runs a and b, which of them first changing from round to round: on a
// shared machine what runs second in a round sees other caches and other
// neighbours than what runs first.
template <typename A, typename B>
void InTurn(int round, A&& a, B&& b)
{
    if (round % 2) {
        b();
        a();
    } else {
        a();
        b();
    }
}

} // namespace OsMesaReference
