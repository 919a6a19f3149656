#pragma once

// Timing pieces the benchmark programs share: each prints ratios against its
// peers, not absolute times.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>
#endif

namespace zq::bench {

// Median of `runs` timings of `fn`, in microseconds.
inline double MedianMicros(int runs, const std::function<void()>& fn) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

inline double MedianMillis(int runs, const std::function<void()>& fn) { return MedianMicros(runs, fn) / 1000.0; }

#if __has_include(<benchmark/benchmark.h>)
// Keeps each benchmark's real time per iteration, in seconds, so the program
// can print ratios after the usual console table. With repetitions, `seconds`
// holds the median of the repetitions (aggregate rows are not counted again).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.iterations <= 0 || r.run_type == Run::RT_Aggregate) continue;
            std::vector<double>& all = times_[r.run_name.str()];
            all.push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
            std::vector<double> sorted = all;
            std::sort(sorted.begin(), sorted.end());
            seconds[r.run_name.str()] = sorted[sorted.size() / 2];
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

// The arguments with "--benchmark_repetitions=N" added unless one was given:
// ratios of short timings are medians of several runs by default.
inline std::vector<char*> WithRepetitions(int argc, char** argv, const char* repetitions) {
    std::vector<char*> args(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    if (!given) args.push_back(const_cast<char*>(repetitions));
    return args;
}
#endif

}  // namespace zq::bench
