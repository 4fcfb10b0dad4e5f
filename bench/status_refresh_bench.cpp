// The status refresh of the selected 4 MiB image on a real main window with its emulator
// sessions, beside the bare header read of the same file, in the same run.
#include "browser/status_refresh.h"
#include "cart/header_fields.h"
#include "cart/rom_layout.h"
#include "platform/binary_file.h"
#include "platform/resources.h"
#include "platform/user_dialogs.h"
#include "services/frm_message.h"
#include "services/settings_store.h"
#include "sessions/emulator_sessions.h"
#include "window/launch.h"

#include "../tests/cart/image_builders.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillon;

namespace {

constexpr qint64 kImageSize = qint64(4) << 20;

QByteArray be32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// A cartridge whose header agrees with its size, so no header check asks anything.
QByteArray cartridge()
{
    QByteArray plain = test::plainImage(kImageSize, 0);
    test::putAt(plain, 0x120, QByteArray("BENCH GAME").leftJustified(48, ' '));
    test::putAt(plain, 0x150, QByteArray("BENCH GAME OVERSEAS").leftJustified(48, ' '));
    test::putAt(plain, 0x1A0, be32(0) + be32(quint32(kImageSize - 1)));
    test::putAt(plain, 0x1B0, QByteArray("RA\xF8\x20", 4) + be32(0x200001) + be32(0x203FFF));
    test::putAt(plain, 0x1F0, QByteArray("JUE"));
    return plain;
}

struct Images
{
    QTemporaryDir dir;
    QString folder;
    const char* names[2] = {"game.bin", "game.smd"};

    Images()
    {
        folder = dir.path();
        const QByteArray plain = cartridge();
        write(QStringLiteral("game.bin"), plain);
        write(QStringLiteral("game.smd"), test::smdImage(plain));
    }
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile out(folder + QLatin1Char('/') + name);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    QString path(int which) const
    {
        return folder + QLatin1Char('/') + QLatin1String(names[which]);
    }
};

Images& images()
{
    static Images instance;
    return instance;
}

// The main window after its load step, which opens the image folder as the last location.
struct Window
{
    window::Launch launch;
    sessions::EmulatorSessions s{launch};

    Window()
    {
        services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("dir0"), images().folder);
        launch.startUp({});
    }
    ~Window()
    {
        s.releaseTrackbars();
        s.releaseTabStrip();
    }
    bool select(const QString& entry)
    {
        const auto found = launch.List1->findItems(entry);
        if (found.isEmpty())
            return false;
        launch.List1->setCurrentRow(found.front());
        return launch.selectedEntry() == entry;
    }
};

void StatusRefresh(benchmark::State& state)
{
    platform::ScriptedUserDialogs dialogs;
    int questions = 0;
    services::setThreeButtonAnswerer([&](const services::ThreeButtonQuestion&) {
        ++questions;
        return 2;
    });
    Window w;
    const QString entry = QLatin1String(images().names[state.range(0)]);
    if (!w.select(entry)) {
        state.SkipWithError("the image is not listed");
        return;
    }
    for (auto _ : state)
        browser::UpdateRomStatus(w.launch, w.s);
    services::setThreeButtonAnswerer({});
    // The figure counts only when the refresh went its quiet path.
    if (!dialogs.messages.empty() || questions != 0)
        state.SkipWithError("the refresh asked something");
    state.SetLabel((w.launch.windowTitle() + QStringLiteral(" | ") + w.launch.txtTipo->text() +
                    QStringLiteral(" | ") + w.launch.txtbits->text())
                       .toStdString());
}
BENCHMARK(StatusRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Open, recognise the layout and read the header block: what any look at the image costs.
void HeaderRead(benchmark::State& state)
{
    const QString path = images().path(int(state.range(0)));
    for (auto _ : state) {
        platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
        const QString type = cart::GetRomType(file);
        QByteArray header = cart::ReadRomBytes(file, 0x101, 0x100, type);
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(HeaderRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same, with the header fields the status strip shows decoded.
void HeaderDecode(benchmark::State& state)
{
    const QString path = images().path(int(state.range(0)));
    for (auto _ : state) {
        platform::BinaryFile file(path, platform::BinaryFile::Mode::Read);
        QString type = cart::GetRomType(file);
        QString name = cart::GetGameName(file, 0, false);
        QString countries = cart::GetCountryNames(file);
        quint64 start = 0;
        quint64 end = 0;
        cart::GetSramRange(file, start, end);
        benchmark::DoNotOptimize(type);
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(countries);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(HeaderDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Settings go to a private folder, never to the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    platform::initResources();
    // An emulator is set up, so the load step gives no first-run notice.
    services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("Genem"),
                          QStringLiteral("/usr/bin/genem.exe"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
