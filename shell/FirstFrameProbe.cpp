#include "shell/FirstFrameProbe.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace zq {
namespace {

long long SteadyNanoseconds() {
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct Phases {
    std::mutex lock;
    std::array<std::pair<const char*, long long>, 16> marks{};
    std::size_t count = 0;  // later marks than there is room for are dropped
};

Phases& ThePhases() {
    static Phases phases;
    return phases;
}

}  // namespace

bool FirstFrameReportAsked() {
    static const bool asked = [] {
        const char* v = std::getenv("ZQ_REPORT_FIRST_FRAME");
        // Unset, empty or starting with '0' means no.
        return v && *v && *v != '0';
    }();
    return asked;
}

void MarkStartupPhase(const char* name) {
    if (!FirstFrameReportAsked()) return;
    const long long now = SteadyNanoseconds();
    Phases& p = ThePhases();
    std::lock_guard<std::mutex> hold(p.lock);
    if (p.count < p.marks.size()) p.marks[p.count++] = {name, now};
}

void ReportFirstFrameAndExit(int viewWidth, int viewHeight) {
    const long long now = SteadyNanoseconds();
    {
        Phases& p = ThePhases();
        std::lock_guard<std::mutex> hold(p.lock);
        for (std::size_t i = 0; i < p.count; ++i) std::printf("phase %s %lld\n", p.marks[i].first, p.marks[i].second);
    }
    std::printf("first-frame %lld %dx%d\n", now, viewWidth, viewHeight);
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace zq
