// The ROM list rebuild against the bare listings it is built on: a folder of 10,000 files
// (QDir) and an archive of 10,000 members (libzip), in the same run.
#include "cart/string_helpers.h"
#include "platform/resources.h"
#include "platform/user_dialogs.h"
#include "services/file_helpers.h"
#include "window/launch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QLocale>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <memory>

namespace {

// The benchmarks share one fixture, built on first use, that holds the same generated names twice:
// as empty files in a folder and as members of a zip archive. Some point a Launch window at one of
// the two and repeat MontaFile; the others time a bare listing, a sort or a list fill alone, so
// the cost of a rebuild can be split into its parts. The QApplication in main has to exist before
// a benchmark builds a widget.
constexpr int kEntries = 10000;
const char* const kExtensions[] = {".bin", ".smd", ".md", ".1", ".txt"};

// 7919 shares no factor with 10,000, so the remainders run through 0 to 9999 once each: the names
// are all different and come out of order, which gives the sorts work to do. For example, i = 1
// gives "Game 07919 (Rev 1).smd" and i = 2 gives "Game 05838 (Rev 2).md".
QString entryName(int i)
{
    return QStringLiteral("Game %1 (Rev %2)%3")
        .arg((i * 7919) % kEntries, 5, 10, QLatin1Char('0'))
        .arg(i % 3)
        .arg(QLatin1String(kExtensions[i % 5]));
}

struct Fixture
{
    // Owns everything on disk: its destructor removes the folder and the archive, so both paths
    // below are valid only while the fixture lives.
    QTemporaryDir root;
    QString folder;
    QString archive;

    Fixture()
    {
        folder = root.filePath(QStringLiteral("roms"));
        QDir().mkpath(folder);
        for (int i = 0; i < kEntries; ++i) {
            QFile f(folder + QLatin1Char('/') + entryName(i));
            f.open(QIODevice::WriteOnly);
        }
        archive = root.filePath(QStringLiteral("roms.zip"));
        int error = 0;
        zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &error);
        for (int i = 0; i < kEntries; ++i) {
            // The last 0 tells libzip not to free the buffer. The bytes must stay valid until
            // zip_close reads them, which a string literal does.
            zip_source_t* s = zip_source_buffer(z, "x", 1, 0);
            zip_file_add(z, entryName(i).toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
        }
        zip_close(z);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::unique_ptr<quillon::window::Launch> windowAt(const QString& location, bool byName)
{
    auto window = std::make_unique<quillon::window::Launch>();
    // The filter and the order are set before setDiret, so they are already in force when the
    // window gets its location.
    window->mnu_showsub[0]->setChecked(true); // "&All files"
    window->mnu_sortsub[byName ? 0 : 1]->setChecked(true);
    window->setDiret(location);
    return window;
}

void MontaFileFolder(benchmark::State& state)
{
    // Building the window and setting its location stay outside the timed loop. Argument 1 selects
    // name order and 0 type order.
    auto window = windowAt(fixture().folder, state.range(0) != 0);
    for (auto _ : state)
        window->MontaFile();
    state.counters["entries"] = window->List1->count();
}
BENCHMARK(MontaFileFolder)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void QDirListing(benchmark::State& state)
{
    for (auto _ : state) {
        // Unsorted keeps QDir's own sort out of the figure, and a new QDir in each round has no
        // earlier listing to reuse.
        QStringList names = QDir(fixture().folder).entryList(QDir::Files, QDir::Unsorted);
        benchmark::DoNotOptimize(names);
    }
}
BENCHMARK(QDirListing)->Unit(benchmark::kMillisecond);

// The pieces of a folder rebuild: the name sort, the type sort and filling the list.
QStringList folderNames()
{
    return QDir(fixture().folder).entryList(QDir::Files, QDir::Unsorted);
}

void NameSort(benchmark::State& state)
{
    const QStringList names = folderNames();
    for (auto _ : state) {
        // The sort works in place, so each round needs a fresh unsorted copy. The strings are
        // shared until the sort first writes, so the cost of detaching the list is timed too.
        QStringList copy = names;
        quillon::cart::ShellSortStrings(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(NameSort)->Unit(benchmark::kMillisecond);

// The name sort of 10,000 names, a tenth of them accented, under the C locale, English and
// Swedish (one with a tailored order): the order follows the default locale.
void NameSortInLocale(benchmark::State& state)
{
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Swedish, QLocale::Sweden)};
    // A default-constructed QLocale takes the current default, which is put back after the loop so
    // that later benchmarks do not inherit this one's locale.
    const QLocale saved;
    QLocale::setDefault(locales[state.range(0)]);
    QStringList names = folderNames();
    for (qsizetype i = 0; i < names.size(); i += 10)
        names[i].prepend(QStringLiteral("\u00c9\u00f6 "));
    for (auto _ : state) {
        QStringList copy = names;
        quillon::cart::ShellSortStrings(copy);
        benchmark::DoNotOptimize(copy);
    }
    QLocale::setDefault(saved);
    state.SetLabel(locales[state.range(0)].name().toStdString());
}
BENCHMARK(NameSortInLocale)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void TypeSort(benchmark::State& state)
{
    const QStringList names = folderNames();
    for (auto _ : state) {
        QStringList copy = names;
        quillon::services::SortByExtension(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(TypeSort)->Unit(benchmark::kMillisecond);

void FillList(benchmark::State& state)
{
    const QStringList names = folderNames();
    QListWidget list;
    for (auto _ : state) {
        // Clearing is part of the timed work; without it the list would grow by 10,000 items a
        // round.
        list.clear();
        list.addItems(names);
    }
}
BENCHMARK(FillList)->Unit(benchmark::kMillisecond);

void MontaFileArchive(benchmark::State& state)
{
    auto window = windowAt(fixture().archive, state.range(0) != 0);
    for (auto _ : state)
        window->MontaFile();
    state.counters["entries"] = window->List1->count();
}
BENCHMARK(MontaFileArchive)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void LibzipWalk(benchmark::State& state)
{
    const QByteArray path = QFile::encodeName(fixture().archive);
    for (auto _ : state) {
        int error = 0;
        zip_t* z = zip_open(path.constData(), ZIP_RDONLY, &error);
        const zip_int64_t n = zip_get_num_entries(z, 0);
        // Opening the archive is timed along with the walk. The names belong to libzip and are not
        // freed here.
        for (zip_int64_t i = 0; i < n; ++i)
            benchmark::DoNotOptimize(zip_get_name(z, zip_uint64_t(i), 0));
        zip_close(z);
    }
}
BENCHMARK(LibzipWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    quillon::platform::initResources();
    quillon::platform::ScriptedUserDialogs dialogs;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
