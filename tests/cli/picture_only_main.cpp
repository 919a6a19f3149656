// quarrex's commands that only read and write terrains and pictures, built
// against the GL-free command library alone (no render command, no command
// table). The link-line test shows it needs no GL; the run beside it shows
// the commands work from it.
#include <iostream>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "commands/ConvertCommand.h"
#include "commands/GenerateCommands.h"

int main(int argc, char** argv) {
    static const zq::cli::Command commands[] = {
        {"convert", "move terrain between formats by extension", zq::cli::RunConvert},
        {"texture", "paint a ground texture", zq::cli::RunTextureCommand},
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const zq::cli::Command& c : commands) {
        if (args.empty() || args[0] != c.name) continue;
        zq::cli::CommandContext ctx{std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr, &c};
        return c.run(ctx);
    }
    std::cerr << "usage: picture_only convert|texture ARGS\n";
    return zq::cli::kExitUsage;
}
