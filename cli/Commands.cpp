#include "commands/Commands.h"

#include <ostream>

#include "commands/ClearanceCommand.h"
#include "commands/CommandLine.h"
#include "commands/ConvertCommand.h"
#include "commands/EditCommand.h"
#include "commands/GenerateCommands.h"
#include "cli/RenderCommand.h"
#include "commands/SceneCommands.h"
#include "commands/TraceCommand.h"

namespace zq::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"info", "print a track (.zytrack) or terrain (.zytera) file's contents as JSON", RunInfo},
        {"heights", "print the terrain's heights as CSV, row 0 first", RunHeights},
        {"resave", "load a track or terrain file and save it again", RunResave},
        {"edit", "apply terrain operations in order and save (quarrex edit --help lists them)", RunEdit},
        {"convert", "move terrain between formats by extension (colours RRGGBB hex)", RunConvert},
        {"trace", "print the track's trace and rail samples as JSON", RunTrace},
        {"generate", "generate a 256 x 256 terrain (.zytera, or the track with it as .zytrack)", RunGenerateCommand},
        {"trees", "scatter trees over the scene area and save the track", RunTreesCommand},
        {"texture", "paint a 512 x 512 ground texture from the terrain's slopes and heights", RunTextureCommand},
        {"clearance",
         "print how far the track runs above its terrain as JSON, with the stretches closer than M metres (default 2); "
         "--plot draws its profile",
         RunClearance},
        {"render", "draw one frame of the 3D view offscreen and write it as PNG or JPEG (by the extension)", RunRender},
    };
    return commands;
}

namespace {

void PrintHelp(std::ostream& out) {
    out << "usage: quarrex COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : Commands()) {
        // The summary beside a short usage, under a long one.
        const std::string name = std::string("  ") + c.name + " ";
        std::string head = name + WrapUsage(Describe(c).usage, name.size(), 6);
        if (head.size() <= 30)
            head.resize(30, ' ');
        else
            head += "\n" + std::string(30, ' ');
        out << head << "  " << c.summary << "\n";
    }
    out << "\nquarrex COMMAND --help (or quarrex help COMMAND) describes a command and its options.\n"
           "Exit codes: 0 success, 2 a file could not be loaded or written, 64 bad usage.\n";
}

}  // namespace

int RunQuarrex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandContext top{{}, out, err};
    if (args.empty()) return UsageError(top, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1)) {
        PrintHelp(out);
        return kExitOk;
    }
    // "quarrex help COMMAND" is "quarrex COMMAND --help".
    if (args[0] == "help") return RunQuarrex({args[1], "--help"}, out, err);
    for (const Command& c : Commands()) {
        if (args[0] != c.name) continue;
        CommandContext ctx{std::vector<std::string>(args.begin() + 1, args.end()), out, err, &c};
        return c.run(ctx);
    }
    return UsageError(top, "unknown command '" + ShownWord(args[0]) + "'");
}

}  // namespace zq::cli
