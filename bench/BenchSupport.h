#pragma once

// Timing pieces the benchmark programs share: each prints ratios against its
// peers, not absolute times.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>
#endif

extern "C" char** environ;

namespace zq::bench {

// One run of another program, as a whole process: wall time from before the
// spawn until it has exited, and what it printed on stdout (stderr is
// discarded). `env` entries ("NAME=value") are added to this process's.
struct ProcessRun {
    bool ok = false;  // started and exited with 0
    double millis = 0;
    std::string out;
};

inline ProcessRun RunProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env = {}) {
    ProcessRun result;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    if (rc == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    const bool waited = rc == 0 && waitpid(pid, &status, 0) == pid;
    result.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.ok = waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// A ratio measured several times over: its median and the spread of the
// repeats. The table prints the spread beside the value.
struct RatioSpread {
    double median = -1, min = -1, max = -1;
    int repeats = 0;
};

// Measures a ratio (`measure` returns one, itself a median of a few runs)
// `first` times; while the goal lies within the noise of the median (the
// spread so far, at least 5 % of the median) it measures again, up to
// `most` times, so a verdict near the goal rests on a known spread.
inline RatioSpread RepeatNearGoal(const std::function<double()>& measure, double goal, int first = 3, int most = 9) {
    std::vector<double> r;
    RatioSpread s;
    for (;;) {
        r.push_back(measure());
        std::vector<double> sorted = r;
        std::sort(sorted.begin(), sorted.end());
        s.median = sorted[sorted.size() / 2];
        s.min = sorted.front();
        s.max = sorted.back();
        s.repeats = static_cast<int>(r.size());
        if (s.repeats < first) continue;
        const double noise = std::max(s.max - s.min, 0.05 * std::fabs(s.median));
        if (s.repeats >= most || std::fabs(s.median - goal) > noise) break;
    }
    return s;
}

// One table row: "<what> ratio R (goal OP G) spread MIN-MAX over N".
inline void PrintRatioRow(const char* what, const RatioSpread& s, const char* op, double goal) {
    std::printf("%s ratio %.3f (goal %s %g) spread %.3f-%.3f over %d\n", what, s.median, op, goal, s.min, s.max,
                s.repeats);
}

#if __has_include(<benchmark/benchmark.h>)
// Keeps each benchmark's real time per iteration, in seconds, so the program
// can print ratios after the usual console table. With repetitions, `seconds`
// holds the median of the repetitions (aggregate rows are not counted again).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;

    // Whether the benchmark ran and took any time.
    bool Has(const std::string& name) const {
        const auto it = seconds.find(name);
        return it != seconds.end() && it->second > 0.0;
    }

    // The ratio of two benchmarks (names containing `top` and `bottom`),
    // repetition by repetition: its median and the spread of the repeats.
    RatioSpread Ratio(const std::string& top, const std::string& bottom) const {
        RatioSpread s;
        const std::vector<double>* a = nullptr;
        const std::vector<double>* b = nullptr;
        for (const auto& [name, all] : times_) {
            if (!a && name.find(top) != std::string::npos) a = &all;
            if (!b && name.find(bottom) != std::string::npos) b = &all;
        }
        if (!a || !b) return s;
        std::vector<double> r;
        for (std::size_t i = 0; i < std::min(a->size(), b->size()); ++i)
            if ((*b)[i] > 0) r.push_back((*a)[i] / (*b)[i]);
        if (r.empty()) return s;
        std::sort(r.begin(), r.end());
        s.median = r[r.size() / 2];
        s.min = r.front();
        s.max = r.back();
        s.repeats = static_cast<int>(r.size());
        return s;
    }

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
// The repetitions of the benchmarks are interleaved unless the command line
// says otherwise: a ratio is taken repetition by repetition, and a busy
// machine then slows both of a pair alike.
inline std::vector<char*> WithRepetitions(int argc, char** argv, const char* repetitions) {
    std::vector<char*> args(argv, argv + argc);
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag, 0) == 0) return true;
        return false;
    };
    if (!given("--benchmark_repetitions")) args.push_back(const_cast<char*>(repetitions));
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(const_cast<char*>("--benchmark_enable_random_interleaving=true"));
    return args;
}

// Runs every registered benchmark (each `repetitions` times unless the
// command line says otherwise) and keeps their times in `reporter`.
inline void RunWithRepetitions(int argc, char** argv, const char* repetitions, RatioReporter& reporter) {
    std::vector<char*> args = WithRepetitions(argc, argv, repetitions);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
#endif

}  // namespace zq::bench
