// The ROM list of big folders and archives, each beside its floor in the same run:
// - an archive's list (1,000, 10,000 and 100,000 members) beside a libzip walk of it;
// - a folder's list (10,000 and 100,000 files) beside a readdir loop over it;
// - the name and type sorts of 100,000 names, under three locales, beside a plain sort of their
//   QCollator sort keys;
// - the memory a listed folder holds at rest, per entry, above the empty window;
// - the start-up, as a process of its own, to a painted window with a 100,000-file last folder
//   beside the same start-up with an empty one.
// The counter "ratio" is the figure each goal is about (floor_ratio.h).
#include "app/attach_controllers.h"
#include "cart/string_helpers.h"
#include "platform/resources.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "services/settings_store.h"
#include "widgets/program_font.h"
#include "window/launch.h"

#include "floor_ratio.h"
#include "rom_names.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <dirent.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using quillon::bench::timeAgainstFloor;
using quillon::window::Launch;

// Name i of n, all different: "Golden Axe 004211 (UE) [h1C].bin" and the like.
QString entryName(int i, int n)
{
    return quillon::bench::romName(i, n);
}

// Where the fixtures go: a fresh temporary folder, or QUILLON_BENCH_DIR, where fixtures made
// by an earlier run are used again.
QDir scratch()
{
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("QUILLON_BENCH_DIR");
    return QDir(kept.isEmpty() ? temporary.path() : kept);
}

// Makes path through make(temporary path) once: a fixture under a temporary name is renamed
// only when complete.
void makeOnce(const QString& path, const std::function<void(const QString&)>& make)
{
    if (QFileInfo::exists(path))
        return;
    const QString part = path + QStringLiteral(".part");
    QDir(part).removeRecursively();
    QFile::remove(part);
    make(part);
    QFile::rename(part, path);
}

// A folder of n empty files.
QString folderOf(int n)
{
    const QString folder = scratch().filePath(QStringLiteral("folder%1").arg(n));
    makeOnce(folder, [n](const QString& path) {
        QDir().mkpath(path);
        for (int i = 0; i < n; ++i) {
            QFile f(path + QLatin1Char('/') + entryName(i, n));
            f.open(QIODevice::WriteOnly);
        }
    });
    return folder;
}

// An archive of n one-byte members, a few of them in folders.
QString archiveOf(int n)
{
    const QString archive = scratch().filePath(QStringLiteral("archive%1.zip").arg(n));
    makeOnce(archive, [n](const QString& path) {
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (int i = 0; i < n; ++i) {
            QString name = entryName(i, n);
            if (i % 50 == 0)
                name.prepend(QStringLiteral("Hacks/"));
            zip_source_t* s = zip_source_buffer(z, "x", 1, 0);
            zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        }
        zip_close(z);
    });
    return archive;
}

QString emptyFolder()
{
    const QString folder = scratch().filePath(QStringLiteral("empty"));
    QDir().mkpath(folder);
    return folder;
}

std::unique_ptr<Launch> windowAt(const QString& location, bool byName)
{
    auto window = std::make_unique<Launch>();
    window->mnu_showsub[1]->setChecked(true); // "&Rom files"
    window->mnu_sortsub[byName ? 0 : 1]->setChecked(true);
    window->setDiret(location);
    return window;
}

// libzip's own walk over the central directory: each member's name and stat.
void libzipWalk(const QString& archive)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    const zip_int64_t n = zip_get_num_entries(z, 0);
    zip_uint64_t bytes = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        const char* name = zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        bytes += name ? st.size : 0;
    }
    zip_discard(z);
    benchmark::DoNotOptimize(bytes);
}

// The bare loop over a folder's entries.
void readdirLoop(const QString& folder)
{
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    std::size_t count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    benchmark::DoNotOptimize(count);
}

// Arguments: entry count, 1 for name order or 0 for type order.
void ZipRomList(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString archive = archiveOf(n);
    auto window = windowAt(archive, state.range(1) != 0);
    timeAgainstFloor(
        state, [&] { libzipWalk(archive); }, [&] { window->MontaFile(); });
    state.counters["entries"] = window->List1->count();
}
BENCHMARK(ZipRomList)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->UseManualTime()
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

void FolderRomList(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString folder = folderOf(n);
    auto window = windowAt(folder, state.range(1) != 0);
    timeAgainstFloor(
        state, [&] { readdirLoop(folder); }, [&] { window->MontaFile(); });
    state.counters["entries"] = window->List1->count();
}
BENCHMARK(FolderRomList)
    ->ArgsProduct({{10000, 100000}, {1, 0}})
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

QStringList folderNames(int n)
{
    QStringList names;
    for (int i = 0; i < n; ++i)
        names.append(entryName(i, n));
    return names;
}

// The floor: each name's QCollator sort key, then one sort of the keys.
void sortKeySort(const QStringList& names)
{
    const QCollator& collator = quillon::cart::nameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(collator.sortKey(name));
    std::sort(keys.begin(), keys.end(), [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
        return a.compare(b) < 0;
    });
    benchmark::DoNotOptimize(keys.data());
}

// Arguments: 1 for the name sort, 0 for the type sort; the default locale: 0 the C locale, 1
// English, 2 Swedish (a tailored order). A tenth of the names begin with accented letters, so
// the order follows the locale.
void ListSort(benchmark::State& state)
{
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Swedish, QLocale::Sweden)};
    const QLocale saved;
    QLocale::setDefault(locales[state.range(1)]);
    QStringList names = folderNames(100000);
    for (qsizetype i = 0; i < names.size(); i += 10)
        names[i].prepend(QStringLiteral("\u00c9\u00f6 "));
    const bool byName = state.range(0) != 0;
    timeAgainstFloor(
        state, [&] { sortKeySort(names); },
        [&] {
            QStringList copy = names;
            if (byName)
                quillon::cart::ShellSortStrings(copy);
            else
                quillon::services::SortByExtension(copy);
            benchmark::DoNotOptimize(copy);
        });
    QLocale::setDefault(saved);
    state.SetLabel(locales[state.range(1)].name().toStdString());
}
BENCHMARK(ListSort)
    ->ArgsProduct({{1, 0}, {0, 1, 2}})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// Bytes the process holds: resident pages, and the heap in use.
struct Memory
{
    double resident = 0;
    double heap = 0;
};

Memory memoryNow()
{
    Memory m;
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            m.resident = fields[1].toDouble() * 4096;
    }
    m.heap = double(mallinfo2().uordblks);
    return m;
}

// The memory of a shown window whose list holds the files of a 100,000-file folder, above the
// same window on an empty folder, per listed entry, once the listing is done and its events
// have run. Argument: how many rebuilds (F5) follow the first listing. Run it in a process of
// its own (--benchmark_filter=MemoryAtRest): pages that earlier benchmarks left to the heap
// would hide what the listing takes.
void MemoryAtRest(benchmark::State& state)
{
    const QString folder = folderOf(100000);
    Memory empty;
    Memory listed;
    int entries = 0;
    for (auto _ : state) {
        auto window = windowAt(emptyFolder(), true);
        window->show();
        QCoreApplication::processEvents();
        empty = memoryNow();
        window->setDiret(folder);
        for (int rebuild = 0; rebuild < state.range(0); ++rebuild)
            window->MontaFile();
        QCoreApplication::processEvents();
        listed = memoryNow();
        entries = window->List1->count();
    }
    state.counters["entries"] = entries;
    state.counters["resident_per_entry"] = (listed.resident - empty.resident) / entries;
    state.counters["heap_per_entry"] = (listed.heap - empty.heap) / entries;
}
BENCHMARK(MemoryAtRest)->Arg(0)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// The start-up as a process of its own, as the program starts: the application, the window with
// every controller, its load step, until the ROM list is first painted; the process then ends
// at once. Run by this program with --start-up-child.
int startUpChild()
{
    int argc = 1;
    char name[] = "listing_bench";
    char* argv[] = {name, nullptr};
    Launch::readLastFolderAhead();
    QApplication app(argc, argv);
    quillon::platform::initResources();
    quillon::widgets::applyProgramFont();
    quillon::platform::ScriptedUserDialogs dialogs;
    struct PaintWatch : QObject
    {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            painted = painted || event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    Launch window;
    [[maybe_unused]] const auto controllers = quillon::app::attachControllers(window);
    window.List1->viewport()->installEventFilter(&watch);
    window.startUp({});
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::_Exit(0);
}

// Seconds from starting the process to its end once the list is painted, with lastFolder as
// the folder the start reopens.
double startUpSeconds(const QString& lastFolder)
{
    quillon::services::SaveSetting(QStringLiteral("Settings"), QStringLiteral("dir0"), lastFolder);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // On an X server when one is named for the bench, as the program starts on a desktop.
    const QString display = qEnvironmentVariable("QUILLON_BENCH_DISPLAY");
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        child.setProcessEnvironment(env);
    }
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-up-child")});
    child.waitForFinished(120000);
    return double(clock.nsecsElapsed()) / 1e9;
}

// The start-up with a last folder of 100,000 files, beside the same start-up with an empty one;
// on the offscreen platform, or on the X server QUILLON_BENCH_DISPLAY names.
// Argument 1: the names the program keeps of its last big folder are there, as the start before
// left them (the start a user makes again and again); 0: they are removed before each start.
void StartUpToPaint(benchmark::State& state)
{
    const QString folder = folderOf(100000);
    const bool kept = state.range(0) != 0;
    const QString keptNames =
        qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/quillon/folder-names");
    quillon::bench::timeMeasuredAgainstFloor(
        state, [&] { return startUpSeconds(emptyFolder()); },
        [&] {
            if (!kept)
                QFile::remove(keptNames);
            return startUpSeconds(folder);
        });
    const QString display = qEnvironmentVariable("QUILLON_BENCH_DISPLAY");
    state.SetLabel((display.isEmpty() ? std::string("offscreen") : "xcb " + display.toStdString()) +
                   (kept ? ", names kept" : ", names not kept"));
}
BENCHMARK(StartUpToPaint)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--start-up-child") == 0)
        return startUpChild();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings of this run are its own; the start-up children share them.
    QTemporaryDir home;
    // QUILLON_BENCH_HOME keeps the settings of the run, so a start-up child can be run alone.
    const QString kept = qEnvironmentVariable("QUILLON_BENCH_HOME");
    const QDir settings(kept.isEmpty() ? home.path() : kept);
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(name, settings.filePath(QLatin1String(name)).toLocal8Bit());
    QApplication app(argc, argv);
    quillon::platform::initResources();
    quillon::platform::ScriptedUserDialogs dialogs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
