// Registers a benchmark with a "min" statistic beside the median: with the
// repetitions interleaved (scripts/bench asks for that), the least disturbed
// round of each case, which bench/report.py compares.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double Best(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

template <class... Args> void Add(const std::string& name, Args... args)
{
    benchmark::RegisterBenchmark(name.c_str(), args...)->ComputeStatistics("min", Best);
}
