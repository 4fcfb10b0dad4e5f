// SaveSetting and GetSetting of 1,000 values, each beside a bare SQLite baseline of the same rows
// on the same file settings (write-ahead log, one transaction per row).
#include "platform/registry.h"
#include "services/settings_store.h"

#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace quillon;

// The length of keys() and the factor in the SetItemsProcessed calls, so the reported rates stay
// per row when it changes.
constexpr int kValues = 1000;

// The list is built once, on the first call, and shared by reference, so later passes pay for no
// string formatting. The number makes each key different, from "Sonic The Hedgehog 0 (U)..." to
// 999.
const QStringList& keys()
{
    static const QStringList list = [] {
        QStringList k;
        for (int i = 0; i < kValues; ++i)
            k.append(QStringLiteral("Sonic The Hedgehog %1 (U) [!].bin.frameskip").arg(i));
        return k;
    }();
    return list;
}

// The first pass over an empty file adds the rows; later passes save the same keys again.
void BM_SaveSetting(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Registry::useFile(dir.filePath("registry.sqlite3"));
    for (auto _ : state) {
        for (const QString& key : keys())
            services::SaveSetting("Cartridge", key, "3");
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    // Runs while dir still exists, since its destructor removes the folder on return.
    platform::Registry::useDefaultFile();
}

void BM_GetSetting(benchmark::State& state)
{
    QTemporaryDir dir;
    platform::Registry::useFile(dir.filePath("registry.sqlite3"));
    // Filled before the timed loop, so the lookups meet stored values and not the default "0".
    for (const QString& key : keys())
        services::SaveSetting("Cartridge", key, "3");
    for (auto _ : state) {
        for (const QString& key : keys())
            benchmark::DoNotOptimize(services::GetSetting("Cartridge", key, "0"));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
    platform::Registry::useDefaultFile();
}

struct BareTable
{
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;

    explicit BareTable(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &db);
        // Must come before the prepares, which fail while table t doesn't exist. In WAL mode,
        // NORMAL leaves out the sync at each commit.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE t(name TEXT PRIMARY KEY, data BLOB)",
                     nullptr, nullptr, nullptr);
        // Every pass puts the same names, so a plain INSERT would break the primary key from the
        // second pass on.
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t VALUES(?1, ?2)", -1, &insert, nullptr);
        sqlite3_prepare_v2(db, "SELECT data FROM t WHERE name = ?1", -1, &select, nullptr);
    }
    ~BareTable()
    {
        // Statements go first: sqlite3_close refuses with SQLITE_BUSY while one is still open.
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }
    // No BEGIN is issued, so each step commits as a transaction of its own.
    void put(const QByteArray& name)
    {
        sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // Length 2 takes in the "3" and its terminating zero. The literal outlives the statement,
        // so SQLite needs no copy.
        sqlite3_bind_blob(insert, 2, "3", 2, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // Returns an empty array when no row matches. The blob is copied before the reset, which ends
    // the life of the column pointer.
    QByteArray get(const QByteArray& name)
    {
        sqlite3_bind_text(select, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        QByteArray data;
        if (sqlite3_step(select) == SQLITE_ROW)
            data = QByteArray(static_cast<const char*>(sqlite3_column_blob(select, 0)),
                              sqlite3_column_bytes(select, 0));
        sqlite3_reset(select);
        return data;
    }
};

void BM_BareSqliteInsert(benchmark::State& state)
{
    QTemporaryDir dir;
    // Declared after dir, so the database is closed before its folder is removed.
    BareTable table(dir.filePath("bare.sqlite3"));
    for (auto _ : state) {
        for (const QString& key : keys())
            table.put(key.toUtf8());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_BareSqliteSelect(benchmark::State& state)
{
    QTemporaryDir dir;
    BareTable table(dir.filePath("bare.sqlite3"));
    for (const QString& key : keys())
        table.put(key.toUtf8());
    for (auto _ : state) {
        for (const QString& key : keys())
            benchmark::DoNotOptimize(table.get(key.toUtf8()));
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

} // namespace

BENCHMARK(BM_SaveSetting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSetting)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSqliteSelect)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
