#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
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

struct Comparison {
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> ratios;
};

// Counters: A's and B's median milliseconds, and the median, lowest and highest ratio A/B.
inline void report(benchmark::State& state, const Comparison& result, const std::string& nameA,
                   const std::string& nameB)
{
    state.counters[nameA + "_ms"] = median(result.a);
    state.counters[nameB + "_ms"] = median(result.b);
    state.counters["ratio"] = median(result.ratios);
    state.counters["ratio_min"] = *std::min_element(result.ratios.begin(), result.ratios.end());
    state.counters["ratio_max"] = *std::max_element(result.ratios.begin(), result.ratios.end());
}

// One warm-up of each side, then `pairs` pairs. Each side returns its own time in
// milliseconds, so that it can leave set-up and clean-up out of what it measures.
template <typename SideA, typename SideB>
Comparison alternate(int pairs, SideA&& sideA, SideB&& sideB)
{
    sideA();
    sideB();
    Comparison result;
    for (int pair = 0; pair < pairs; ++pair) {
        double a = 0;
        double b = 0;
        if (pair % 2 == 0) {
            a = sideA();
            b = sideB();
        } else {
            b = sideB();
            a = sideA();
        }
        result.a.push_back(a);
        result.b.push_back(b);
        result.ratios.push_back(b > 0 ? a / b : 0);
    }
    return result;
}

} // namespace quillstow::bench
