// quarrex: the editor's operations from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "commands/Signals.h"

// The save signal handlers are installed before any command runs, and RunQuarrex's code, returned
// after the flush, becomes the process's exit status.
int main(int argc, char** argv) {
    zq::cli::InstallSaveSignalHandlers();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int code = zq::cli::RunQuarrex(args, std::cout, std::cerr);
    std::cout.flush();
    return code;
}
