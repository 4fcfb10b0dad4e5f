// Listing a ZIP archive of 10,000 members through UnzipFiles, beside a bare libzip walk over the
// same archive (libzip bound at run time, as the unzip module itself is). The aim is within 2x.
#include "services/zip_access.h"

#include "../tests/platform/unzip_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLibrary>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <zip.h>

namespace {

constexpr int kMembers = 10000;

const QString& archivePath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QList<quillon::test::ZipEntry> entries;
        for (int i = 0; i < kMembers; ++i) {
            const QByteArray name = "Game " + QByteArray::number((i * 7919) % kMembers) +
                                    (i % 3 == 0   ? " (U) [!].bin"
                                     : i % 3 == 1 ? ".smd"
                                                  : ".md");
            entries.append({name, QByteArray(16, char(i))});
        }
        const QString p = dir.filePath(QStringLiteral("big.zip"));
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(quillon::test::makeZip(entries));
        return p;
    }();
    return path;
}

void BM_UnzipFilesList(benchmark::State& state)
{
    const QString path = archivePath();
    for (auto _ : state) {
        const bool ok = quillon::services::UnzipFiles(path, QStringLiteral("*.bin;*.smd;*.md;*.1"),
                                                      QString(), false, false);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_UnzipFilesList)->Unit(benchmark::kMillisecond);

// The ROM list build: every member inserted in name order into a list widget.
void BM_UnzipFilesIntoRomList(benchmark::State& state)
{
    const QString path = archivePath();
    for (auto _ : state) {
        QListWidget list;
        quillon::services::bindZipMemberList(&list, [] { return true; });
        quillon::services::UnzipFiles(path, QStringLiteral("*.*"), QString(), false, true);
        quillon::services::bindZipMemberList(nullptr, {});
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_UnzipFilesIntoRomList)->Unit(benchmark::kMillisecond);

// Baseline: libzip's own walk over the central directory, name and stat of each member.
void BM_LibzipWalk(benchmark::State& state)
{
    QLibrary libzip(QStringLiteral("zip"), 4);
    using Open = zip_t* (*)(const char*, int, int*);
    using Count = zip_int64_t (*)(zip_t*, zip_flags_t);
    using Name = const char* (*)(zip_t*, zip_uint64_t, zip_flags_t);
    using Stat = int (*)(zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*);
    using Discard = void (*)(zip_t*);
    const auto open = reinterpret_cast<Open>(libzip.resolve("zip_open"));
    const auto count = reinterpret_cast<Count>(libzip.resolve("zip_get_num_entries"));
    const auto name = reinterpret_cast<Name>(libzip.resolve("zip_get_name"));
    const auto stat = reinterpret_cast<Stat>(libzip.resolve("zip_stat_index"));
    const auto discard = reinterpret_cast<Discard>(libzip.resolve("zip_discard"));
    if (!open || !count || !name || !stat || !discard) {
        state.SkipWithError("libzip not found");
        return;
    }
    const QByteArray path = QFile::encodeName(archivePath());
    for (auto _ : state) {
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
    state.SetItemsProcessed(state.iterations() * kMembers);
}
BENCHMARK(BM_LibzipWalk)->Unit(benchmark::kMillisecond);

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
