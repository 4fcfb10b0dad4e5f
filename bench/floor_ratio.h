#pragma once

// Times a path beside its floor in the same run, in pairs, so that a busy machine slows both
// alike. Each iteration runs the floor and the path once, in alternating order; the reported
// time is the path's, and the counters give the medians in milliseconds and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace quillon::bench {

inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Seconds that work takes.
inline double secondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Register the benchmark with ->UseManualTime(). floor and path each run once per iteration
// and answer the seconds they took. The counter "ratio" is the median path time over the
// median floor time; "floor_ms" and "path_ms" are those medians.
inline void timeMeasuredAgainstFloor(benchmark::State& state, const std::function<double()>& floor,
                                     const std::function<double()>& path)
{
    std::vector<double> floors;
    std::vector<double> paths;
    bool floorFirst = true;
    for (auto _ : state) {
        double f = 0;
        double p = 0;
        if (floorFirst) {
            f = floor();
            p = path();
        } else {
            p = path();
            f = floor();
        }
        floorFirst = !floorFirst;
        floors.push_back(f);
        paths.push_back(p);
        state.SetIterationTime(p);
    }
    const double floorMedian = medianOf(floors);
    const double pathMedian = medianOf(paths);
    state.counters["floor_ms"] = floorMedian * 1e3;
    state.counters["path_ms"] = pathMedian * 1e3;
    state.counters["ratio"] = floorMedian > 0 ? pathMedian / floorMedian : 0;
}

// The same for work timed whole.
inline void timeAgainstFloor(benchmark::State& state, const std::function<void()>& floor,
                             const std::function<void()>& path)
{
    timeMeasuredAgainstFloor(
        state, [&] { return secondsOf(floor); }, [&] { return secondsOf(path); });
}

} // namespace quillon::bench
