// Throughput of the binary streams on a mix of fields as the drawing files
// hold them, beside a plain buffered copy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "platform/io/binstream.h"

namespace {

// Each record is one integer, long, single, double and text, written by writeMixed and taken back
// by readMixed, which must ask for the fields in the same order. The timed cases run these two
// against a temporary file or a memory buffer. A byte image built once in memory gives the size
// for the byte rates and the contents for the memory and plain-copy cases.
constexpr int kFields = 1000000; // five kinds in turn: 200,000 of each

// The strings are static, so the timed loops pay for writing text and not for building it. The
// index repeats every five records, so 200,000 records use each string 40,000 times, the empty one
// included.
const QString& text(int i)
{
    static const QString texts[] = {QStringLiteral("壁"), QStringLiteral("Room12"), QStringLiteral("ドミラ"),
                                    QStringLiteral("abc"), QString()};
    return texts[i % 5];
}

void writeMixed(platform::BinaryWriter& w)
{
    for (int i = 0; i < kFields / 5; ++i) {
        // The cast keeps the low 16 bits, so the value wraps from 32767 to -32768 at i = 32768 and
        // negative integers occur too.
        w.writeInteger(int16_t(i));
        w.writeLong(i * 7);
        w.writeSingle(float(i) * 0.5f);
        w.writeDouble(double(i) * 0.25);
        w.writeText(text(i));
    }
}

int64_t readMixed(platform::BinaryReader& r)
{
    // The longs alone add up to about 1.4e11 (7 times the sum of 0 to 199,999), which would
    // overflow 32 bits.
    int64_t sum = 0;
    for (int i = 0; i < kFields / 5; ++i) {
        sum += r.readInteger();
        sum += r.readLong();
        sum += int64_t(r.readSingle());
        sum += int64_t(r.readDouble());
        sum += r.readText().size();
    }
    return sum;
}

QByteArray sampleBytes()
{
    static const QByteArray bytes = [] {
        platform::BinaryWriter w = platform::BinaryWriter::toMemory();
        writeMixed(w);
        return w.data();
    }();
    return bytes;
}

// dir has to stay declared before path, whose initializer uses it. The directory is deleted with
// everything in it when the struct goes out of scope.
struct TempFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.bin"));
};

void BM_StreamWriteFile(benchmark::State& state)
{
    TempFile t;
    for (auto _ : state) {
        platform::BinaryWriter w = platform::BinaryWriter::createFile(t.path);
        writeMixed(w);
        w.commit();
    }
    // In this case sampleBytes may be building its image for the first time, which is why it is
    // called after the timed loop.
    state.SetBytesProcessed(state.iterations() * sampleBytes().size());
    state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_StreamReadFile(benchmark::State& state)
{
    TempFile t;
    {
        platform::BinaryWriter w = platform::BinaryWriter::createFile(t.path);
        writeMixed(w);
        w.commit();
    }
    for (auto _ : state) {
        platform::BinaryReader r = platform::BinaryReader::openFile(t.path);
        benchmark::DoNotOptimize(readMixed(r));
    }
    state.SetBytesProcessed(state.iterations() * sampleBytes().size());
    state.SetItemsProcessed(state.iterations() * kFields);
}

void BM_StreamReadMemory(benchmark::State& state)
{
    const QByteArray bytes = sampleBytes();
    for (auto _ : state) {
        platform::BinaryReader r = platform::BinaryReader::fromBytes(bytes);
        benchmark::DoNotOptimize(readMixed(r));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetItemsProcessed(state.iterations() * kFields);
}

// The baseline: the same number of bytes through stdio in 64 KiB blocks.
void BM_PlainCopyFile(benchmark::State& state)
{
    TempFile t;
    const QByteArray bytes = sampleBytes();
    const QByteArray path = t.path.toLocal8Bit();
    const QByteArray copy = (t.path + QStringLiteral(".copy")).toLocal8Bit();
    {
        std::FILE* f = std::fopen(path.constData(), "wb");
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f);
        std::fclose(f);
    }
    std::vector<char> block(64 * 1024);
    for (auto _ : state) {
        std::FILE* in = std::fopen(path.constData(), "rb");
        std::FILE* out = std::fopen(copy.constData(), "wb");
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), in)) > 0)
            std::fwrite(block.data(), 1, n, out);
        // Closing the output flushes what stdio still buffers, so it belongs inside the timing.
        std::fclose(out);
        std::fclose(in);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

// Rates by the clock on the wall: the file cases include the system's time.
BENCHMARK(BM_StreamWriteFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamReadMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainCopyFile)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
