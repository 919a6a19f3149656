#include "cli/Commands.h"

#include <sys/stat.h>

#include <ostream>

#include "cli/ClearanceCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/EditCommand.h"
#include "cli/GenerateCommands.h"
#include "cli/RenderCommand.h"
#include "cli/SceneCommands.h"
#include "cli/TraceCommand.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"info", "FILE", "print a track (.zytrack) or terrain (.zytera) file's contents as JSON", RunInfo},
        {"heights", "FILE", "print the terrain's heights as CSV, row 0 first", RunHeights},
        {"resave", "IN OUT", "load a track or terrain file and save it again", RunResave},
        {"edit", "IN OUT OP...",
         "apply terrain operations in order and save (quarrex edit --help lists them)",
         RunEdit},
        {"convert", "IN OUT [--heightmap | --picture] [--structure low|normal|high] [--invert] [--water H | --no-water] [--no-uv] [--track TRACK] [--terrain-colors A,D,S] [--track-colors A,D,S] [--into TRACK]", "move terrain between formats by extension: IN .zytrack/.zytera/.ter/.bmp/.gif/.jpg/.tga, OUT .zytera/.bmp/.tga/.obj/.3ds/.zytrack (colours RRGGBB hex)", RunConvert},
        {"trace", "FILE [--samples N]", "print the track's trace and rail samples as JSON", RunTrace},
        {"generate", "OUT [--track TRACK] [--seed N] [--max-land 10..150] [--water-shift 10..200] [--no-water] [--no-soften] [--no-cut] [--soften-more K]", "generate a 256 x 256 terrain (.zytera, or the track with it as .zytrack)", RunGenerateCommand},
        {"trees", "TRACK OUT [--seed N] [--count N | --per-kind A,B,C] [--min-height M] [--allow-on-track]", "scatter trees over the scene area and save the track", RunTreesCommand},
        {"texture", "IN OUT.tga [--seed N] [--preset FILE.zyqcp] [--apply OUTFILE]", "paint a 512 x 512 ground texture from the terrain's slopes and heights", RunTextureCommand},
        {"clearance", "FILE [--min M]", "print how far the track runs above its terrain as JSON, with the stretches closer than M metres (default 2)", RunClearance},
        {"render", "FILE OUT.png|OUT.jpg [--size WxH] [--camera X,Y,Z,PITCH,YAW] [--overview] [--hide terrain,water,trees,supports,guidelines,track,textures] [--show clearance [--min M]] [--no-lights] [--clip] [--app-folder DIR]", "draw one frame of the 3D view offscreen and write it as PNG or JPEG (by the extension)", RunRender},
    };
    return commands;
}

namespace {

void PrintHelp(std::ostream& out) {
    out << "usage: quarrex COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : Commands()) {
        std::string head = std::string("  ") + c.name + " " + c.usage;
        if (head.size() < 30) head.resize(30, ' ');
        out << head << "  " << c.summary << "\n";
    }
    out << "\nquarrex COMMAND --help describes a command and its options.\n"
           "Exit codes: 0 success, 2 a file could not be loaded or written, 64 bad usage.\n";
}

}  // namespace

int UsageError(CommandContext& ctx, const std::string& problem) {
    if (ctx.command) {
        ctx.err << "quarrex " << ctx.command->name << ": " << problem << " (usage: quarrex " << ctx.command->name
                << " " << ctx.command->usage << ")\n";
    } else {
        ctx.err << "quarrex: " << problem << " (usage: quarrex COMMAND [ARGS]; see quarrex --help)\n";
    }
    return kExitUsage;
}

int RunQuarrex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandContext top{{}, out, err};
    if (args.empty()) return UsageError(top, "no command given");
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(out);
        return kExitOk;
    }
    for (const Command& c : Commands()) {
        if (args[0] != c.name) continue;
        CommandContext ctx{std::vector<std::string>(args.begin() + 1, args.end()), out, err, &c};
        return c.run(ctx);
    }
    return UsageError(top, "unknown command '" + args[0] + "'");
}

namespace {

// ".zytrack", ".zytrack or .zytera", ".a, .b or .c"
std::string ExtensionList(const std::vector<std::string>& extensions) {
    std::string list;
    std::size_t i = 0;
    for (const std::string& e : extensions) {
        if (i > 0) list += i + 1 == extensions.size() ? " or " : ", ";
        list += e;
        ++i;
    }
    return list;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return path.back() == '/' || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool HasOneOf(const std::string& path, const std::vector<std::string>& extensions) {
    for (const std::string& e : extensions)
        if (HasExtension(path, e)) return true;
    return false;
}

std::string WrongKind(const std::vector<std::string>& extensions, const std::string& wrongExtension) {
    return wrongExtension.empty() ? "not a " + ExtensionList(extensions) + " file" : wrongExtension;
}

}  // namespace

int CheckInputFile(CommandContext& ctx, const std::string& path, const std::vector<std::string>& extensions,
                   const std::string& wrongExtension) {
    if (path.empty()) return UsageError(ctx, "the input file name is empty");
    if (!HasOneOf(path, extensions)) return UsageError(ctx, path + ": " + WrongKind(extensions, wrongExtension));
    return kExitOk;
}

int CheckOutputFile(CommandContext& ctx, const std::string& path, const std::vector<std::string>& extensions,
                    const std::string& wrongExtension) {
    if (path.empty()) return UsageError(ctx, "the output file name is empty");
    if (IsFolder(path)) return UsageError(ctx, path + ": names a folder, not a file to write");
    if (!HasOneOf(path, extensions)) return UsageError(ctx, path + ": " + WrongKind(extensions, wrongExtension));
    if (IsReadOnlyFile(path)) {
        ctx.err << "quarrex: " << path << ": the file is read-only; not replaced\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

bool CheckInputSize(CommandContext& ctx, const std::string& path) {
    std::string why;
    if (!TooLargeToRead(path, &why)) return true;
    ctx.err << "quarrex: " << path << ": " << why << "\n";
    return false;
}

bool LoadSceneFile(CommandContext& ctx, const std::string& path, LoadedFile& file) {
    std::string why;
    if (!FileExists(path)) {
        why = "no such file";
    } else if (HasExtension(path, ".zytrack")) {
        FileBuffer buffer;
        file.isTrack = true;
        if (LoadTrack(path, file.track, buffer, &why)) return true;
    } else if (HasExtension(path, ".zytera")) {
        FileBuffer bytes;
        file.isTrack = false;
        if (ReadWholeFile(path, bytes, &why)) {
            switch (ReadTerrainFileBytes(bytes, file.track.Terra)) {
                case TerraReadResult::Ok: return true;
                case TerraReadResult::NotTerrain: why = "not a terrain file (no TERA tag)"; break;
                default: why = "damaged terrain file (truncated or impossible grid)"; break;
            }
        }
    } else {
        why = "not a .zytrack or .zytera file";
    }
    ctx.err << "quarrex: " << path << ": " << why << "\n";
    return false;
}

}  // namespace zq::cli
