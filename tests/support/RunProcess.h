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

#ifdef QUARREX_EXE
inline ProcessResult RunQuarrex(const std::vector<std::string>& args) { return RunProcess(QUARREX_EXE, args); }
#endif

}  // namespace zq::fixture
