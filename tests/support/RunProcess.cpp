#include "RunProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace zq::fixture {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
    char outName[] = "/tmp/zq-run-out-XXXXXX";
    char errName[] = "/tmp/zq-run-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    ProcessResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffered output copied from
        // the parent, and 127 is the shell's code for a command not found.
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    close(outFd);
    close(errFd);
    result.out = Slurp(outName);
    result.err = Slurp(errName);
    unlink(outName);
    unlink(errName);
    return result;
}

std::string SelfPath() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool CanRunUnderXvfb() { return access("/usr/bin/xvfb-run", X_OK) == 0 && access("/usr/bin/timeout", X_OK) == 0; }

ProcessResult RunInnerTestUnderXvfb(const std::string& filter, const std::vector<std::string>& env) {
    std::vector<std::string> args = {"180", "/usr/bin/env", "QT_QPA_PLATFORM=xcb"};
    args.insert(args.end(), env.begin(), env.end());
    for (const char* a : {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"}) args.emplace_back(a);
    args.push_back(SelfPath());
    args.push_back("--gtest_filter=" + filter);
    return RunProcess("/usr/bin/timeout", args);
}

}  // namespace zq::fixture
