#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

// Times two ways of doing the same job in turn, A B A B ..., every other pair in the
// opposite order, and reports the ratio A/B pair by pair: on a shared machine whose speed
// drifts, each pair sees the same conditions, so the ratio holds where absolute times do not.
namespace quillstow::bench {

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds of one call.
template <typename Job>
double timeOnce(Job&& job)
{
    QElapsedTimer timer;
    timer.start();
    job();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Wall time and processor time of one job, in milliseconds. The processor time is the whole
// process's, every thread's user and system time together, or, for a job that runs other
// programs, theirs.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

inline double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

template <typename Job>
Cost costOnce(Job&& job)
{
    const double before = processCpuMs();
    const double wall = timeOnce(job);
    return {wall, processCpuMs() - before};
}

struct CostComparison {
    std::vector<Cost> a;
    std::vector<Cost> b;
    std::vector<double> wallRatios;
    std::vector<double> cpuRatios;
};

// One warm-up of each side, then `pairs` pairs. Each side returns its own Cost, so that it can
// leave set-up and clean-up out of what it measures: the ratios A/B of wall and of processor
// time, pair by pair.
template <typename SideA, typename SideB>
CostComparison alternateCosts(int pairs, SideA&& sideA, SideB&& sideB)
{
    sideA();
    sideB();
    CostComparison result;
    for (int pair = 0; pair < pairs; ++pair) {
        Cost a;
        Cost b;
        if (pair % 2 == 0) {
            a = sideA();
            b = sideB();
        } else {
            b = sideB();
            a = sideA();
        }
        result.a.push_back(a);
        result.b.push_back(b);
        result.wallRatios.push_back(b.wall > 0 ? a.wall / b.wall : 0);
        result.cpuRatios.push_back(b.cpu > 0 ? a.cpu / b.cpu : 0);
    }
    return result;
}

// Counters: each side's median wall and processor milliseconds; the wall and the processor
// ratio A/B (median, lowest, highest), side by side; and the goal, met (1) only when A stays
// within `goal` times B in both medians.
inline void reportCosts(benchmark::State& state, const CostComparison& result, const std::string& nameA,
                        const std::string& nameB, double goal)
{
    const auto of = [](const std::vector<Cost>& costs, double Cost::*field) {
        std::vector<double> values;
        for (const Cost& cost : costs)
            values.push_back(cost.*field);
        return median(values);
    };
    state.counters[nameA + "_ms"] = of(result.a, &Cost::wall);
    state.counters[nameB + "_ms"] = of(result.b, &Cost::wall);
    state.counters[nameA + "_cpu_ms"] = of(result.a, &Cost::cpu);
    state.counters[nameB + "_cpu_ms"] = of(result.b, &Cost::cpu);
    const auto spread = [&state](const std::string& name, const std::vector<double>& ratios) {
        state.counters[name] = median(ratios);
        state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
        state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
    };
    spread("wall_ratio", result.wallRatios);
    spread("cpu_ratio", result.cpuRatios);
    state.counters["goal"] = goal;
    state.counters["goal_met"] = median(result.wallRatios) <= goal && median(result.cpuRatios) <= goal ? 1 : 0;
}

} // namespace quillstow::bench
