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
        {"info", "FILE", "print a track (.zytrack) or terrain (.zytera) file's contents as JSON", RunInfo},
        {"heights", "FILE", "print the terrain's heights as CSV, row 0 first", RunHeights},
        {"resave", "IN OUT", "load a track or terrain file and save it again", RunResave},
        {"edit", "IN OUT OP...",
         "apply terrain operations in order and save (quarrex edit --help lists them)",
         RunEdit},
        {"convert", "IN OUT [--heightmap | --picture] [--structure low|normal|high] [--invert] [--water H | --no-water] [--no-uv] [--track TRACK] [--terrain-colors A,D,S] [--track-colors A,D,S] [--into TRACK] [--textured]", "move terrain between formats by extension: IN .zytrack/.zytera/.ter/.bmp/.gif/.jpg/.tga, OUT .zytera/.bmp/.tga/.obj/.3ds/.glb/.zytrack/.png/.tif/.ter/.r16 (colours RRGGBB hex)", RunConvert},
        {"trace", "FILE [--samples N]", "print the track's trace and rail samples as JSON", RunTrace},
        {"generate", "OUT [--track TRACK] [--seed N] [--max-land 10..150] [--water-shift 10..200] [--no-water] [--no-soften] [--no-cut] [--soften-more K]", "generate a 256 x 256 terrain (.zytera, or the track with it as .zytrack)", RunGenerateCommand},
        {"trees", "TRACK OUT [--seed N] [--count N | --per-kind A,B,C] [--min-height M] [--allow-on-track]", "scatter trees over the scene area and save the track", RunTreesCommand},
        {"texture", "IN OUT.tga [--seed N] [--preset FILE.zyqcp] [--apply OUTFILE]", "paint a 512 x 512 ground texture from the terrain's slopes and heights", RunTextureCommand},
        {"clearance", "FILE [--min M] [--plot OUT.png [--size WxH]]", "print how far the track runs above its terrain as JSON, with the stretches closer than M metres (default 2); --plot draws its profile", RunClearance},
        {"render", "FILE OUT.png|OUT.jpg|--views VIEWS.txt [--size WxH] [--camera X,Y,Z,PITCH,YAW] [--overview] [--hide terrain,water,trees,supports,guidelines,track,textures] [--show clearance [--min M]] [--no-lights] [--clip] [--exact] [--app-folder DIR]", "draw one frame of the 3D view offscreen and write it as PNG or JPEG (by the extension)", RunRender},
    };
    return commands;
}

namespace {

void PrintHelp(std::ostream& out) {
    out << "usage: quarrex COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : Commands()) {
        // The summary beside a short usage, under a long one.
        std::string head = std::string("  ") + c.name + " " + c.usage;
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
