#pragma once

// The quarrex command-line tool: the editor's operations, headless.

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "scene/SceneModel.h"

namespace zq::cli {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitLoadFailed = 2;  // a file could not be read, decoded or written
constexpr int kExitUsage = 64;

struct CommandContext {
    std::vector<std::string> args;  // after the command name
    std::ostream& out;
    std::ostream& err;
};

struct Command {
    const char* name;
    const char* usage;    // arguments, e.g. "FILE"
    const char* summary;  // one line for --help
    std::function<int(CommandContext&)> run;
};

// Every command of the tool, in --help order.
const std::vector<Command>& Commands();

// Runs `quarrex ARGS...`; returns the exit code.
int RunQuarrex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Prints "usage: quarrex NAME USAGE" and returns kExitUsage.
int UsageError(CommandContext& ctx, const Command& cmd);

// A scene file loaded for a command: a track (.zytrack) or a terrain (.zytera).
struct LoadedFile {
    bool isTrack = false;
    TrackData track;  // for a terrain file only `track.Terra` is filled
};

// Loads `path` by its extension; on failure writes "quarrex: PATH: why" to
// ctx.err and returns false.
bool LoadSceneFile(CommandContext& ctx, const std::string& path, LoadedFile& file);

}  // namespace zq::cli
