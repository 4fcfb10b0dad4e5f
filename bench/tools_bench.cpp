// Hot paths of the image tools: layout conversion of a 4 MB image beside a plain file copy of
// the same size, IPS creation over two 4 MB images with few or many differences, and IPS
// creation and application with 20,000 differences scattered at random.

#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "tools/ips_patch.h"
#include "tools/layout_conversion.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

using namespace quillon;

namespace {

constexpr qint64 kImageSize = qint64(4) << 20;

QByteArray patternImage(qint64 size)
{
    QByteArray image(size, '\0');
    std::uint32_t x = 12345;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        image[i] = char(x >> 24);
    }
    image.replace(0x100, 4, "SEGA");
    return image;
}

QString writeImage(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

void convert(benchmark::State& state, const QString& sourceType, const QString& ext)
{
    QTemporaryDir dir;
    const QByteArray plain = patternImage(kImageSize);
    // SMD and MD sources are made from the plain image by the conversion itself.
    QByteArray image = plain;
    const QString sourceExt = sourceType.toLower();
    if (sourceType != cart::kTypeBin) {
        platform::BinaryFile bin(writeImage(dir, "p.bin", plain), platform::BinaryFile::Mode::Read);
        const QString made = dir.filePath(QStringLiteral("p.") + sourceExt);
        platform::BinaryFile converted(made, platform::BinaryFile::Mode::CreateNew);
        tools::ConvertRom(bin, cart::kTypeBin, sourceExt, converted);
        converted.close();
        QFile f(made);
        f.open(QIODevice::ReadOnly);
        image = f.readAll();
    }
    const platform::BinaryFile source(writeImage(dir, "source", image),
                                      platform::BinaryFile::Mode::Read);
    for (auto _ : state) {
        QFile::remove(dir.filePath("target"));
        platform::BinaryFile target(dir.filePath("target"), platform::BinaryFile::Mode::CreateNew);
        benchmark::DoNotOptimize(tools::ConvertRom(source, sourceType, ext, target));
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

void BM_ConvertBinToSmd(benchmark::State& state)
{
    convert(state, cart::kTypeBin, tools::kExtSmd);
}
void BM_ConvertSmdToBin(benchmark::State& state)
{
    convert(state, cart::kTypeSmd, tools::kExtBin);
}
void BM_ConvertBinToMd(benchmark::State& state)
{
    convert(state, cart::kTypeBin, tools::kExtMd);
}
void BM_ConvertMdToSmd(benchmark::State& state)
{
    convert(state, cart::kTypeMd, tools::kExtSmd);
}

// The yardstick: the same bytes copied block by block between two files.
void BM_CopyBlocks(benchmark::State& state)
{
    QTemporaryDir dir;
    const platform::BinaryFile source(writeImage(dir, "source", patternImage(kImageSize)),
                                      platform::BinaryFile::Mode::Read);
    char block[cart::kSmdBlockSize];
    for (auto _ : state) {
        QFile::remove(dir.filePath("target"));
        platform::BinaryFile target(dir.filePath("target"), platform::BinaryFile::Mode::CreateNew);
        for (qint64 at = 1; at <= kImageSize; at += cart::kSmdBlockSize) {
            source.readInto(at, block, cart::kSmdBlockSize);
            target.write(at, block, cart::kSmdBlockSize);
        }
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

// state.range(0) changed bytes spread evenly over the image.
void BM_MakeIpsPatch(benchmark::State& state)
{
    const QByteArray unchanged = patternImage(kImageSize);
    QByteArray changed = unchanged;
    const qint64 count = state.range(0);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = (kImageSize / count) * i + 7;
        changed[at] = char(~changed.at(at));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(tools::MakeIpsPatch(unchanged, changed));
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

// kScattered bytes changed at random places of a 4 MB image.
constexpr int kScattered = 20000;

QByteArray scatteredChanges(const QByteArray& unchanged)
{
    QByteArray changed = unchanged;
    std::mt19937 random(2024);
    for (int i = 0; i < kScattered; ++i) {
        const qint64 at = qint64(random() % std::uint32_t(unchanged.size()));
        changed[at] = char(~changed.at(at));
    }
    return changed;
}

void BM_CreateIpsScattered(benchmark::State& state)
{
    const QByteArray unchanged = patternImage(kImageSize);
    const QByteArray changed = scatteredChanges(unchanged);
    for (auto _ : state)
        benchmark::DoNotOptimize(tools::MakeIpsPatch(unchanged, changed));
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

// The patch is checked whole and written into the image held in memory, as Apply IPS does
// between reading the files and writing the result.
void BM_ApplyIpsScattered(benchmark::State& state)
{
    const QByteArray unchanged = patternImage(kImageSize);
    const QByteArray patch = *tools::MakeIpsPatch(unchanged, scatteredChanges(unchanged));
    QByteArray target = unchanged;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tools::ApplyIpsPatch(target, patch));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kImageSize);
}

} // namespace

BENCHMARK(BM_ConvertBinToSmd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertSmdToBin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertBinToMd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMdToSmd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeIpsPatch)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateIpsScattered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyIpsScattered)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
