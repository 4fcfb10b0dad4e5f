// The unzip module's own listing of an archive (through UnzipFiles, into no list) beside a bare
// libzip walk over the same archive in the same run, libzip bound at run time as the module
// itself binds it. The counter "ratio" compares them (floor_ratio.h).
#include "services/zip_access.h"

#include "../tests/platform/unzip_fixture.h"
#include "floor_ratio.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

#include <map>

namespace {

// An archive of n members, made once per size.
QString archiveOf(int n)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    if (auto found = made.find(n); found != made.end())
        return found->second;
    QList<quillon::test::ZipEntry> entries;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "Game " + QByteArray::number((i * 7919) % n) +
                                (i % 3 == 0   ? " (U) [!].bin"
                                 : i % 3 == 1 ? ".smd"
                                              : ".md");
        entries.append({name, QByteArray(16, char(i))});
    }
    const QString path = dir.filePath(QStringLiteral("big%1.zip").arg(n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(quillon::test::makeZip(entries));
    return made.emplace(n, path).first->second;
}

// libzip's own walk over the central directory, name and stat of each member.
struct LibzipWalk
{
    using Open = zip_t* (*)(const char*, int, int*);
    using Count = zip_int64_t (*)(zip_t*, zip_flags_t);
    using Name = const char* (*)(zip_t*, zip_uint64_t, zip_flags_t);
    using Stat = int (*)(zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*);
    using Discard = void (*)(zip_t*);

    QLibrary libzip{QStringLiteral("zip"), 4};
    Open open = reinterpret_cast<Open>(libzip.resolve("zip_open"));
    Count count = reinterpret_cast<Count>(libzip.resolve("zip_get_num_entries"));
    Name name = reinterpret_cast<Name>(libzip.resolve("zip_get_name"));
    Stat stat = reinterpret_cast<Stat>(libzip.resolve("zip_stat_index"));
    Discard discard = reinterpret_cast<Discard>(libzip.resolve("zip_discard"));

    bool ok() const { return open && count && name && stat && discard; }

    void operator()(const QByteArray& path) const
    {
        int error = 0;
        zip_t* archive = open(path.constData(), ZIP_RDONLY, &error);
        const zip_int64_t n = count(archive, 0);
        size_t bytes = 0;
        for (zip_int64_t i = 0; i < n; ++i) {
            const char* member = name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            zip_stat_t st;
            stat(archive, zip_uint64_t(i), 0, &st);
            bytes += member ? st.size : 0;
        }
        discard(archive);
        benchmark::DoNotOptimize(bytes);
    }
};

// Argument: the member count.
void UnzipListing(benchmark::State& state)
{
    const LibzipWalk walk;
    if (!walk.ok()) {
        state.SkipWithError("libzip not found");
        return;
    }
    const QString path = archiveOf(int(state.range(0)));
    const QByteArray nativePath = QFile::encodeName(path);
    quillon::bench::timeAgainstFloor(
        state, [&] { walk(nativePath); },
        [&] {
            benchmark::DoNotOptimize(quillon::services::UnzipFiles(
                path, QStringLiteral("*.bin;*.smd;*.md;*.1"), QString(), false, false));
        });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(UnzipListing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(60000)
    ->UseManualTime()
    ->Iterations(11)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
