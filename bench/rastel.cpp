// Span and row routines of libRastel.so, reached through the run-time loader
// as the renderer reaches them. Each routine reports pixels per second and
// "x_memcpy" / "x_memset": its time per row over that of a plain memcpy or
// memset of the same row, timed in the same run. A row that must be reset
// before each call (the span's depth row) is reset outside the clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>
#include "platform/sys/rastel_loader.h"

namespace {

constexpr int kWidth = 1024;

using Clock = std::chrono::steady_clock;

// Nanoseconds per call of f, over enough calls to be stable.
template <typename F>
double nsPerCall(F&& f)
{
    for (int i = 0; i < 1000; ++i)
        f();
    int n = 1000;
    for (;;) {
        const auto t0 = Clock::now();
        for (int i = 0; i < n; ++i)
            f();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
        if (ns > 2e7)
            return ns / n;
        n *= 4;
    }
}

double memcpyNs()
{
    static const double ns = [] {
        std::vector<uint32_t> a(kWidth, 1), b(kWidth, 2);
        return nsPerCall([&] {
            std::memcpy(b.data(), a.data(), kWidth * 4);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        });
    }();
    return ns;
}

double memsetNs()
{
    static const double ns = [] {
        std::vector<uint32_t> b(kWidth, 2);
        return nsPerCall([&] {
            std::memset(b.data(), 0x5A, kWidth * 4);
            benchmark::DoNotOptimize(b.data());
            benchmark::ClobberMemory();
        });
    }();
    return ns;
}

// Runs one row call per iteration and reports pixels/s and the ratios.
template <typename F>
void runRows(benchmark::State& state, F&& row)
{
    for (auto _ : state) {
        row();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    const double ns = nsPerCall([&] {
        row();
        benchmark::ClobberMemory();
    });
    state.counters["x_memcpy"] = ns / memcpyNs();
    state.counters["x_memset"] = ns / memsetNs();
}

// As runRows for a row that needs its cells reset before each call: the
// reset runs outside the clock, each call is timed alone (manual time).
template <typename P, typename F>
void runPreparedRows(benchmark::State& state, P&& prepare, F&& row)
{
    auto timed = [&] {
        prepare();
        benchmark::ClobberMemory();
        const auto t0 = Clock::now();
        row();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 1000; ++i)
        timed();
    std::vector<double> calls;
    for (auto _ : state) {
        calls.push_back(timed());
        state.SetIterationTime(calls.back());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    // The mean above takes in every call the scheduler cut into on a busy
    // machine; the median call's rate with the range of the middle half.
    if (!calls.empty()) {
        std::sort(calls.begin(), calls.end());
        auto rate = [&](double q) { return kWidth / calls[std::size_t(q * double(calls.size() - 1))] / 1e6; };
        state.counters["Mpx_per_s_median"] = rate(0.5);
        state.counters["Mpx_per_s_q1"] = rate(0.75);
        state.counters["Mpx_per_s_q3"] = rate(0.25);
    }
    double seconds = 0;
    int64_t n = 0;
    while (seconds < 0.02) {
        seconds += timed();
        ++n;
    }
    const double ns = seconds * 1e9 / double(n);
    state.counters["x_memcpy"] = ns / memcpyNs();
    state.counters["x_memset"] = ns / memsetNs();
}

void BM_MapLineEx(benchmark::State& state)
{
    // 256 x 256 texture, a perspective span with u, v and depth stepping.
    std::vector<uint32_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    RastelPixelArray pixels{1, 0, 4, 0, texels.data(), uint32_t(texels.size()), 0};
    RastelTextureMap map{};
    map.width = map.height = 256;
    map.pixels = &pixels;
    std::vector<uint32_t> colour(kWidth);
    std::vector<int32_t> face(kWidth), depth(kWidth);
    const bool keyed = state.range(0) != 0;
    // A fresh depth row for each call, so that every pixel passes the depth test.
    auto freshDepth = [&] { std::fill(depth.begin(), depth.end(), RASTEL_DEPTH_EMPTY); };
    runPreparedRows(state, freshDepth, [&] {
        MapLineRec r{};
        r.xFirst = 0;
        r.xLast = kWidth - 1;
        r.keyColor = keyed ? 0x123456 : -1;
        r.uDiv = 1 << 16;
        r.vDiv = 1 << 16;
        r.uMask = 255;
        r.vMask = 255;
        r.wAcc = 40 << 15;
        r.wStep = 300;
        r.zNum = 400000;
        r.uStep = 37 << 8;
        r.vStep = 11 << 8;
        r.uAcc = 5 << 10;
        r.vAcc = 3 << 10;
        r.faceId = 7;
        r.colorRow = colour.data();
        r.mapTable = &map;
        r.faceRow = face.data();
        r.depthRow = depth.data();
        r.alpha = 255;
        r.colorCells = r.faceCells = r.depthCells = kWidth;
        r.mapCount = 1;
        platform::rastel::MapLineEx(&r);
    });
}
BENCHMARK(BM_MapLineEx)->Arg(0)->Arg(1)->ArgName("keyed")->UseManualTime();

void BM_VFillLine(benchmark::State& state)
{
    std::vector<int32_t> depth(kWidth);
    for (int i = 0; i < kWidth; ++i)
        depth[i] = (i / 7) % 2 ? 1000 : RASTEL_DEPTH_EMPTY;
    std::vector<uint32_t> colour(kWidth);
    runRows(state, [&] { platform::rastel::VFillLine(0, kWidth - 1, 0x00405060, depth.data(), colour.data(), kWidth); });
}
BENCHMARK(BM_VFillLine);

void BM_VShMapping2(benchmark::State& state)
{
    std::vector<int32_t> face(kWidth, 3);
    std::vector<int16_t> shade(kWidth);
    runRows(state, [&] { platform::rastel::VShMapping2(0, kWidth - 1, 1024, 200, 3, face.data(), shade.data(), kWidth); });
}
BENCHMARK(BM_VShMapping2);

void BM_VEffect(benchmark::State& state)
{
    std::vector<int32_t> depth(kWidth, 9000);
    std::vector<int16_t> shade(kWidth, 700);
    std::vector<uint32_t> colour(kWidth, 0x00A0B0C0);
    const int16_t distance = int16_t(state.range(0));
    runRows(state, [&] {
        platform::rastel::VEffect(distance, 1, 1, 0, kWidth - 1, 8000, 0, 5000, depth.data(), shade.data(),
                                  colour.data(), kWidth);
    });
}
BENCHMARK(BM_VEffect)->Arg(0)->Arg(1)->ArgName("distance");

void BM_VAntiA2(benchmark::State& state)
{
    std::vector<uint32_t> a(kWidth, 0x00102030), b(kWidth, 0x00405060), half(kWidth / 2);
    runRows(state, [&] { platform::rastel::VAntiA2(0, kWidth - 1, a.data(), b.data(), half.data(), kWidth); });
}
BENCHMARK(BM_VAntiA2);

void BM_AlphaBlending(benchmark::State& state)
{
    std::vector<uint32_t> src(kWidth), dst(kWidth, 0x00204060);
    for (int i = 0; i < kWidth; ++i)
        src[i] = (uint32_t(i * 37 % 256) << 24) | 0x00C08040;
    runRows(state, [&] { platform::rastel::AlphaBlending(0, kWidth, src.data(), dst.data(), kWidth); });
}
BENCHMARK(BM_AlphaBlending);

void BM_AddBlending(benchmark::State& state)
{
    std::vector<uint32_t> src(kWidth, 0xFF101010), dst(kWidth, 0x00204060);
    runRows(state, [&] { platform::rastel::AddBlending(0, kWidth, src.data(), dst.data(), kWidth); });
}
BENCHMARK(BM_AddBlending);

} // namespace

BENCHMARK_MAIN();
