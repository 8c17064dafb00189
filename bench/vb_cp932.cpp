// Speed of the CP932 codec and the VB number printing on short strings, the
// common case at file boundaries (INI values, record names, labels).
#include <benchmark/benchmark.h>

#include "platform/vb/cp932.h"
#include "platform/vb/numeric.h"

namespace {

// Each benchmark repeats one conversion and passes the result to DoNotOptimize, so that the
// compiler cannot drop the work. The two sample strings are shared constants, one mixing
// full-width and half-width Japanese characters, the other plain ASCII.
const QString kJapanese = QString::fromUtf16(u"図面データ～①髙ｶﾞ部屋");
const QString kAscii = QStringLiteral("Texture=wall01.bmp");

void BM_ToCp932Japanese(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::toCp932(kJapanese));
}
BENCHMARK(BM_ToCp932Japanese);

void BM_ToCp932Ascii(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::toCp932(kAscii));
}
BENCHMARK(BM_ToCp932Ascii);

void BM_FromCp932Japanese(benchmark::State& state)
{
    // Encoded once outside the loop, so only decoding is timed.
    const QByteArray bytes = vb::toCp932(kJapanese);
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::fromCp932(bytes));
}
BENCHMARK(BM_FromCp932Japanese);

void BM_FromCp932Large(benchmark::State& state)
{
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += kJapanese;
    const QByteArray bytes = vb::toCp932(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::fromCp932(bytes));
    // Total bytes over all iterations, from which the framework reports a rate of encoded input
    // per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_FromCp932Large);

void BM_CStrDouble(benchmark::State& state)
{
    double v = 1.0 / 3.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vb::CStr(v));
        // Changes the number on each pass, from 0.333... to 0.583... and so on, so the loop does
        // not print one constant value.
        v += 0.25;
    }
}
BENCHMARK(BM_CStrDouble);

void BM_Format000(benchmark::State& state)
{
    double v = 1234.5678;
    for (auto _ : state)
        benchmark::DoNotOptimize(vb::Format(v, QStringLiteral("0.00")));
}
BENCHMARK(BM_Format000);

} // namespace

BENCHMARK_MAIN();
