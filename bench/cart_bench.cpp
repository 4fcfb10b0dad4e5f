// Hot paths of the cartridge image model: block conversion beside memcpy, the header checksum
// beside a plain read of the same file, type detection and position mapping, and the name sort
// of 100,000 names beside a plain sort of their QCollator sort keys.

#include "cart/rom_checksum.h"
#include "cart/rom_layout.h"
#include "cart/string_helpers.h"
#include "platform/binary_file.h"

#include "floor_ratio.h"
#include "rom_names.h"

#include "../tests/cart/image_builders.h"

#include <QByteArray>
#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace quillon;

namespace {

// The benchmarks work on one generated 4 MiB image, held in memory and on disk both plain and in
// SMD form. Each conversion or checksum has a cheaper companion that moves the same number of
// bytes, and the custom reporter keeps the best time of each benchmark by name. After the run,
// main divides these times and prints each ratio beside its aim. The name sort stands apart: it is
// timed in pairs with its floor and reports its ratio through counters.
constexpr qint64 kImageSize = qint64(4) << 20;

// The test images, written once for the whole run.
struct Images
{
    Images()
    {
        // Seed 0: the pattern the earlier figures were taken on.
        plain = test::plainImage(kImageSize, 0);
        // Derived from plain, so plain has to be filled first. Both forms hold the same image
        // data.
        smd = test::smdImage(plain);
        binPath = dir.filePath("image.bin");
        smdPath = dir.filePath("image.smd");
        write(binPath, plain);
        write(smdPath, smd);
    }
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }

    // Removes both image files when the static instance is destroyed.
    QTemporaryDir dir;
    QByteArray plain;
    QByteArray smd;
    QString binPath;
    QString smdPath;
};

Images& images()
{
    static Images instance;
    return instance;
}

void BM_Memcpy4MiB(benchmark::State& state)
{
    const QByteArray& in = images().plain;
    std::vector<char> out(kImageSize);
    for (auto _ : state) {
        std::memcpy(out.data(), in.constData(), kImageSize);
        // Passing the pointer and then clobbering memory makes the compiler treat the output as
        // read, so it cannot drop the copy. The conversion loops below use the same pair.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(BM_Memcpy4MiB);

void BM_Interleave4MiB(benchmark::State& state)
{
    const QByteArray& in = images().plain;
    std::vector<char> out(kImageSize);
    for (auto _ : state) {
        // Input and output advance by the same offset, since interleaving a block does not change
        // its size. The image size must be a whole number of blocks, or the last call would run
        // past both buffers.
        for (qint64 at = 0; at < kImageSize; at += cart::kSmdBlockSize)
            cart::interleaveSmdBlock(in.constData() + at, out.data() + at);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(BM_Interleave4MiB);

void BM_Deinterleave4MiB(benchmark::State& state)
{
    const QByteArray& in = images().smd;
    std::vector<char> out(kImageSize);
    for (auto _ : state) {
        // Only the input skips the SMD header; the output is the bare image, so it starts at
        // offset 0 and needs just kImageSize bytes.
        for (qint64 at = 0; at < kImageSize; at += cart::kSmdBlockSize)
            cart::deinterleaveSmdBlock(in.constData() + cart::kSmdHeaderSize + at, out.data() + at);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(BM_Deinterleave4MiB);

void BM_ReadFileIn16KBlocks(benchmark::State& state)
{
    platform::BinaryFile file(images().binPath, platform::BinaryFile::Mode::Read);
    std::vector<char> block(cart::kSmdBlockSize);
    for (auto _ : state) {
        const qint64 length = file.length();
        // Positions count from 1, so a block ends at pos + size - 1 and only whole blocks are
        // read. With 16 KB blocks and a 4,194,304-byte file, the last one starts at 4,177,921 and
        // ends exactly at the file's end.
        for (qint64 pos = 1; pos + cart::kSmdBlockSize - 1 <= length; pos += cart::kSmdBlockSize)
            file.readInto(pos, block.data(), cart::kSmdBlockSize);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(BM_ReadFileIn16KBlocks);

// The caller states the type, so detection is not part of the figure. The file is opened once and
// every round computes the checksum anew.
void checksumOf(benchmark::State& state, const QString& path, const QString& type)
{
    platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
    for (auto _ : state)
        benchmark::DoNotOptimize(cart::CalcRomChecksum(file, path, type));
    // Counts image bytes for both types, leaving out the SMD header, so the two throughputs can be
    // compared.
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

void BM_ChecksumBin4MiB(benchmark::State& state)
{
    checksumOf(state, images().binPath, cart::kTypeBin);
}
BENCHMARK(BM_ChecksumBin4MiB);

void BM_ChecksumSmd4MiB(benchmark::State& state)
{
    checksumOf(state, images().smdPath, cart::kTypeSmd);
}
BENCHMARK(BM_ChecksumSmd4MiB);

void BM_GetRomType(benchmark::State& state)
{
    platform::BinaryFile file(images().smdPath, platform::BinaryFile::Mode::Read);
    for (auto _ : state)
        benchmark::DoNotOptimize(cart::GetRomType(file));
}
BENCHMARK(BM_GetRomType);

void BM_PositionMaps(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 total = 0;
        // Starts at 1 because these positions count from 1. Adding up the results keeps the
        // compiler from discarding the calls.
        for (qint64 p = 1; p <= 65536; ++p)
            total += cart::SmdFilePos(p) + cart::MdFilePos(p, kImageSize) +
                     cart::MdToRomPos(p, kImageSize);
        benchmark::DoNotOptimize(total);
    }
    // Three maps for each of 65,536 positions make 196,608 items a round.
    state.SetItemsProcessed(state.iterations() * 65536 * 3);
}
BENCHMARK(BM_PositionMaps);

// 100,000 different names such as "Golden Axe 004211 (UE) [h1C].bin"; a fifth of them hold an
// accented letter.
QStringList romNames()
{
    constexpr int n = 100000;
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names.append(quillon::bench::romName(i, n));
    return names;
}

// Argument: the default locale, 0 English, 1 Swedish (a tailored order).
void BM_ShellSortStrings100k(benchmark::State& state)
{
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Swedish, QLocale::Sweden)};
    const QLocale saved;
    // Must come before the collator is fetched and the names are sorted, as the order depends on
    // the default locale.
    QLocale::setDefault(locales[state.range(0)]);
    const QStringList names = romNames();
    quillon::bench::timeAgainstFloor(
        state,
        [&] {
            // Making the keys is part of the floor's time, not just sorting them.
            const QCollator& collator = cart::nameCollator();
            std::vector<QCollatorSortKey> keys;
            // QCollatorSortKey has no default constructor, so the vector is reserved and filled by
            // push_back instead of being created at full size.
            keys.reserve(std::size_t(names.size()));
            for (const QString& name : names)
                keys.push_back(collator.sortKey(name));
            std::sort(keys.begin(), keys.end(),
                      [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
                          return a.compare(b) < 0;
                      });
            benchmark::DoNotOptimize(keys.data());
        },
        [&] {
            // The path sorts in place, so it gets a new copy each time; names stays unsorted for
            // the next pair.
            QStringList copy = names;
            cart::ShellSortStrings(copy);
            benchmark::DoNotOptimize(copy);
        });
    QLocale::setDefault(saved);
    state.SetLabel(locales[state.range(0)].name().toStdString());
}
BENCHMARK(BM_ShellSortStrings100k)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// Console output as usual, plus the real time of each benchmark for the ratios
// (run with --benchmark_repetitions=5 for steadier ratios).
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // With repetitions the library also reports aggregates such as mean and median. These
            // are skipped, as is a run without iterations, so that only measured times are kept.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            // The best of the repetitions: other load on the machine only ever slows a run.
            const std::string name = run.run_name.function_name;
            // Time per iteration in the benchmark's own unit. Two benchmarks can be divided only
            // if their units match; those compared in main all keep the default.
            const double time = run.GetAdjustedRealTime();
            const auto known = m_times.find(name);
            if (known == m_times.end() || time < known->second)
                m_times[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints nothing if either benchmark has no recorded time, for instance when a filter left it
    // out, or if the base time is zero. Times of 900 and 400 give 2.25x, which is "ok" for an aim
    // of 3.0. The verdict is only text and does not change the exit code.
    void printRatio(const char* what, const char* name, const char* base, double aim) const
    {
        const auto a = m_times.find(name);
        const auto b = m_times.find(base);
        if (a == m_times.end() || b == m_times.end() || b->second <= 0)
            return;
        const double ratio = a->second / b->second;
        std::printf("%-40s %6.2fx  (aim: within %.1fx) %s\n", what, ratio, aim,
                    ratio <= aim ? "ok" : "SLOW");
    }

private:
    // Lowest time so far for each function name, without arguments, so variants of one benchmark
    // share an entry.
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the options it knows, so what remains is a mistake.
    // Stopping here avoids writing the images for nothing.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the images up front, so that no benchmark's time includes generating and writing
    // them.
    images();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("interleave / memcpy", "BM_Interleave4MiB", "BM_Memcpy4MiB", 3.0);
    reporter.printRatio("deinterleave / memcpy", "BM_Deinterleave4MiB", "BM_Memcpy4MiB", 3.0);
    reporter.printRatio("checksum BIN / 16 KB reads", "BM_ChecksumBin4MiB",
                        "BM_ReadFileIn16KBlocks", 1.5);
    reporter.printRatio("checksum SMD / 16 KB reads", "BM_ChecksumSmd4MiB",
                        "BM_ReadFileIn16KBlocks", 1.5);
    benchmark::Shutdown();
    return 0;
}
