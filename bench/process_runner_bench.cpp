// The runner's own CPU time while a child sleeps: the wait must cost next to nothing.
#include "platform/process_runner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_WaitWhileChildSleeps(benchmark::State& state)
{
    const QStringList args = {QStringLiteral("2")};
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        const auto outcome = quillon::platform::ProcessRunner::runAndWait(
            QStringLiteral("/bin/sleep"), args, QTemporaryDir().path());
        cpu += processCpuSeconds() - before;
        if (outcome != quillon::platform::RunOutcome::Ended)
            state.SkipWithError("sleep did not run");
    }
    // Share of the two-second wait spent on our own CPU, in percent; the aim is under 2.
    state.counters["cpu_percent_of_wait"] =
        benchmark::Counter(cpu * 100.0 / (2.0 * static_cast<double>(state.iterations())));
}
BENCHMARK(BM_WaitWhileChildSleeps)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
