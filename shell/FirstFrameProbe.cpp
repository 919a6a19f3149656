/*
 * Decides from an environment variable whether to report start-up time, prints the first-frame
 * moment and ends the process.
 */
#include "shell/FirstFrameProbe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zq {

bool FirstFrameReportAsked() {
    static const bool asked = [] {
        const char* v = std::getenv("ZQ_REPORT_FIRST_FRAME");
        // Unset, empty or starting with '0' means no.
        return v && *v && *v != '0';
    }();
    return asked;
}

void ReportFirstFrameAndExit(int viewWidth, int viewHeight) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("first-frame %lld %dx%d\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()), viewWidth,
                viewHeight);
    // std::_Exit need not flush stdio buffers, so without this the line could be lost.
    std::fflush(stdout);
    std::_Exit(0);
}

}  // namespace zq
