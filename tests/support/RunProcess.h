#pragma once

// Runs a program with arguments (no shell) and collects its output.

#include <string>
#include <vector>

namespace zq::fixture {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

// The test program itself, for tests that run one of their own inner tests
// in another process (under a virtual display, say).
std::string SelfPath();

// Whether xvfb-run and timeout are here for RunInnerTestUnderXvfb.
bool CanRunUnderXvfb();

// Runs this test program again under a virtual X display (xvfb-run, Qt's
// xcb platform), only the inner test `filter`, with `env` added to its
// environment ("NAME=value" each); killed after three minutes.
ProcessResult RunInnerTestUnderXvfb(const std::string& filter, const std::vector<std::string>& env);

// The inner run (evaluated once) exited with 0 and its one test passed.
#define ZQ_EXPECT_INNER_PASSED(run)                                                    \
    do {                                                                              \
        const ::zq::fixture::ProcessResult& zqInner = (run);                          \
        EXPECT_EQ(zqInner.exitCode, 0) << zqInner.out << zqInner.err;                 \
        EXPECT_NE(zqInner.out.find("[  PASSED  ] 1 test"), std::string::npos)         \
            << zqInner.out << zqInner.err;                                            \
    } while (0)

#ifdef QUARREX_EXE
inline ProcessResult RunQuarrex(const std::vector<std::string>& args) { return RunProcess(QUARREX_EXE, args); }
#endif

}  // namespace zq::fixture
