// Hot paths of the image tools, each beside its floor in the same run (floor_ratio.h):
// - every layout conversion of a 4 MB image in process, beside a block copy of the same file;
// - the menu commands Convert, Apply IPS and Create IPS as the user runs them (files read, the
//   kernel, the durable write through a replacing file), beside a copy of the same 4 MB file
//   made durable the same way: written under a temporary name, synced, renamed, folder synced;
// - IPS creation and application on bytes in memory, beside a memcpy of the image.
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/user_dialogs.h"
#include "services/frm_porcento.h"
#include "tools/ips_patch.h"
#include "tools/layout_conversion.h"
#include "tools/rom_tools.h"
#include "window/launch.h"

#include "floor_ratio.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace quillon;
using quillon::bench::timeAgainstFloor;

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

QString writeImage(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The image in a layout, made from the plain image by the conversion itself.
QByteArray imageIn(const QString& type)
{
    const QByteArray plain = patternImage(kImageSize);
    if (type == cart::kTypeBin)
        return plain;
    QTemporaryDir dir;
    const platform::BinaryFile bin(writeImage(dir.filePath("p.bin"), plain),
                                   platform::BinaryFile::Mode::Read);
    platform::BinaryFile made(dir.filePath("p.out"), platform::BinaryFile::Mode::CreateNew);
    tools::ConvertRom(bin, cart::kTypeBin, type.toLower(), made);
    made.close();
    QFile f(dir.filePath("p.out"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The floor of the conversions: source copied into a fresh file, a block of bytes at a time.
void copyInBlocks(const platform::BinaryFile& source, const QString& target, qint64 blockSize)
{
    QFile::remove(target);
    platform::BinaryFile out(target, platform::BinaryFile::Mode::CreateNew);
    QByteArray block(blockSize, Qt::Uninitialized);
    const qint64 length = source.length();
    for (qint64 at = 1; at <= length; at += blockSize) {
        const qint64 got = source.readInto(at, block.data(), blockSize);
        out.write(at, block.constData(), got);
    }
}

const char* const kTypes[] = {"BIN", "SMD", "MD"};

// Arguments: the source's and the target's layout (0 BIN, 1 SMD, 2 MD). The floor copies in the
// conversion's 16 KB blocks; "ratio_256k" is the ratio to a copy in 256 KB pieces, the size the
// conversion writes its output in.
void ConvertInProcess(benchmark::State& state)
{
    const QString from = QLatin1String(kTypes[state.range(0)]);
    const QString to = QString::fromLatin1(kTypes[state.range(1)]).toLower();
    QTemporaryDir dir;
    const platform::BinaryFile source(writeImage(dir.filePath("source"), imageIn(from)),
                                      platform::BinaryFile::Mode::Read);
    const QString target = dir.filePath("target");
    std::vector<double> chunked;
    using quillon::bench::secondsOf;
    quillon::bench::timeMeasuredAgainstFloor(
        state,
        [&] {
            chunked.push_back(secondsOf(
                [&] { copyInBlocks(source, dir.filePath("copy"), 16 * cart::kSmdBlockSize); }));
            return secondsOf(
                [&] { copyInBlocks(source, dir.filePath("copy"), cart::kSmdBlockSize); });
        },
        [&] {
            return secondsOf([&] {
                QFile::remove(target);
                platform::BinaryFile out(target, platform::BinaryFile::Mode::CreateNew);
                benchmark::DoNotOptimize(tools::ConvertRom(source, from, to, out));
            });
        });
    state.counters["ratio_256k"] =
        state.counters["path_ms"] / (quillon::bench::medianOf(chunked) * 1e3);
    state.SetLabel((from + QStringLiteral(" to ") + to.toUpper()).toStdString());
    state.SetBytesProcessed(state.iterations() * source.length());
}
BENCHMARK(ConvertInProcess)
    ->Args({0, 1})
    ->Args({0, 2})
    ->Args({1, 0})
    ->Args({1, 2})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// The floor of the commands: the file copied and made durable as the commands write theirs.
void durableCopy(const QString& source, const QString& target)
{
    const platform::BinaryFile in(source, platform::BinaryFile::Mode::Read);
    const QByteArray bytes = in.read(1, in.length());
    platform::ReplacingFile out(target);
    if (out.open() && out.file().write(1, bytes))
        out.commit();
}

// A main window with the tools attached, on a folder of its own.
struct ToolsWindow
{
    QTemporaryDir dir;
    platform::ScriptedUserDialogs dialogs;
    window::Launch launch;
    tools::RomTools& tools = tools::RomTools::of(launch);

    QString file(const QString& name) const { return dir.filePath(name); }
    void open(const QString& entry)
    {
        launch.setDiret(dir.path());
        launch.SelectRomByName(entry);
    }
};

// Argument: the target's layout (1 SMD, 2 MD) of a BIN image, or 0 for BIN from an SMD image.
void ConvertCommand(benchmark::State& state)
{
    ToolsWindow w;
    const bool toBin = state.range(0) == 0;
    const QString entry = toBin ? QStringLiteral("game.smd") : QStringLiteral("game.bin");
    const QString made =
        toBin ? QStringLiteral("game.bin")
              : QStringLiteral("game.") + QString::fromLatin1(kTypes[state.range(0)]).toLower();
    writeImage(w.file(entry), imageIn(toBin ? cart::kTypeSmd : cart::kTypeBin));
    QAction* command = state.range(0) == 0   ? w.launch.mnu_convBIN
                       : state.range(0) == 1 ? w.launch.mnu_convSMD
                                             : w.launch.mnu_convMD;
    timeAgainstFloor(
        state, [&] { durableCopy(w.file(entry), w.file(QStringLiteral("copy"))); },
        [&] {
            QFile::remove(w.file(made));
            w.open(entry);
            emit command->triggered();
            // The window stays disabled until the progress dialog's OK.
            if (services::frmPorcento* progress = w.tools.progressDialog())
                progress->cmdOk_Click();
        });
    state.SetLabel((entry + QStringLiteral(" to ") + made).toStdString());
}
BENCHMARK(ConvertCommand)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// kScattered bytes changed at random places of the image.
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

void ApplyIpsCommand(benchmark::State& state)
{
    ToolsWindow w;
    const QByteArray unchanged = patternImage(kImageSize);
    writeImage(w.file(QStringLiteral("game.bin")), unchanged);
    writeImage(w.file(QStringLiteral("game.ips")),
               *tools::MakeIpsPatch(unchanged, scatteredChanges(unchanged)));
    w.launch.setDiret(w.dir.path());
    timeAgainstFloor(
        state,
        [&] { durableCopy(w.file(QStringLiteral("game.bin")), w.file(QStringLiteral("copy"))); },
        [&] {
            w.dialogs.answerText(w.file(QStringLiteral("game.ips")));
            w.dialogs.answerText(w.file(QStringLiteral("game.bin")));
            emit w.launch.mnu_aplicaIPS->triggered();
        });
}
BENCHMARK(ApplyIpsCommand)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void CreateIpsCommand(benchmark::State& state)
{
    ToolsWindow w;
    const QByteArray unchanged = patternImage(kImageSize);
    writeImage(w.file(QStringLiteral("orig.bin")), unchanged);
    writeImage(w.file(QStringLiteral("game.bin")), scatteredChanges(unchanged));
    w.launch.setDiret(w.dir.path());
    timeAgainstFloor(
        state,
        [&] { durableCopy(w.file(QStringLiteral("game.bin")), w.file(QStringLiteral("copy"))); },
        [&] {
            w.dialogs.answerText(w.file(QStringLiteral("orig.bin")));
            w.dialogs.answerText(w.file(QStringLiteral("game.bin")));
            w.dialogs.answerText(w.file(QStringLiteral("game.ips")));
            emit w.launch.mnu_criaIPS->triggered();
        });
}
BENCHMARK(CreateIpsCommand)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// The IPS kernels on bytes in memory, beside a memcpy of the image.
void copyInMemory(const QByteArray& image, QByteArray& copy)
{
    std::memcpy(copy.data(), image.constData(), std::size_t(image.size()));
    benchmark::ClobberMemory();
}

// Argument: changed bytes spread evenly over the image, or 0 for kScattered at random.
void CreateIpsKernel(benchmark::State& state)
{
    const QByteArray unchanged = patternImage(kImageSize);
    QByteArray changed = unchanged;
    const qint64 count = state.range(0);
    if (count == 0)
        changed = scatteredChanges(unchanged);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = (kImageSize / count) * i + 7;
        changed[at] = char(~changed.at(at));
    }
    QByteArray copy(kImageSize, '\0');
    timeAgainstFloor(
        state, [&] { copyInMemory(unchanged, copy); },
        [&] { benchmark::DoNotOptimize(tools::MakeIpsPatch(unchanged, changed)); });
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(CreateIpsKernel)
    ->Arg(16)
    ->Arg(4096)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);

// The patch is checked whole and written into the image held in memory, as Apply IPS does
// between reading the files and writing the result.
void ApplyIpsKernel(benchmark::State& state)
{
    const QByteArray unchanged = patternImage(kImageSize);
    const QByteArray patch = *tools::MakeIpsPatch(unchanged, scatteredChanges(unchanged));
    QByteArray target = unchanged;
    QByteArray copy(kImageSize, '\0');
    timeAgainstFloor(
        state, [&] { copyInMemory(unchanged, copy); },
        [&] {
            benchmark::DoNotOptimize(tools::ApplyIpsPatch(target, patch));
            benchmark::ClobberMemory();
        });
    state.SetBytesProcessed(state.iterations() * kImageSize);
}
BENCHMARK(ApplyIpsKernel)->UseManualTime()->Iterations(31)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings of this run are its own.
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.filePath(QLatin1String(name)).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
