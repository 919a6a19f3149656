#include "commands/Signals.h"

#include <signal.h>

#include <cerrno>

#include "scene/FileSystem.h"

namespace zq::cli {
namespace {

void RemoveTemporariesAndEnd(int sig) {
    const int saved = errno;
    RemoveOpenTemporaryFiles();
    // Back to the default action and sent again: it arrives once this
    // handler returns and the signal is no longer blocked, so the exit
    // status still says which signal ended the process.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

}  // namespace

void InstallSaveSignalHandlers() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, other);
        action.sa_flags = 0;
        ::sigaction(sig, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace zq::cli
