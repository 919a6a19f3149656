#pragma once

// The quarrex command-line tool: the editor's operations, headless.

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq::cli {

// The tool's exit code for each kind of outcome, here alone.
constexpr int ExitCode(StatusCode code) {
    switch (code) {
        case StatusCode::Ok:
            return 0;
        case StatusCode::File:
            return 2;  // a file could not be read, decoded or written
        case StatusCode::Usage:
            return 64;
    }
    return 2;
}

constexpr int kExitOk = ExitCode(StatusCode::Ok);
constexpr int kExitLoadFailed = ExitCode(StatusCode::File);
constexpr int kExitUsage = ExitCode(StatusCode::Usage);

struct Command;
struct CommandShape;

struct CommandContext {
    std::vector<std::string> args;  // after the command name
    std::ostream& out;
    std::ostream& err;
    const Command* command = nullptr;  // the command being run
    // The command's usage line ("FILE [--samples N]"), set as its command
    // line is read (CommandLine), for the messages of its usage mistakes.
    std::string usage = {};
    // When set, the command only declares its command line: Parse() fills
    // this in and the command returns without reading a word (Describe).
    CommandShape* describe = nullptr;
};

// A command is its name, a line of help and the function that runs it. What
// it takes is what its function declares with CommandLine, before doing
// anything: the usage lines and help of the tool are built from that.
struct Command {
    const char* name;
    const char* summary;  // one line for --help
    std::function<int(CommandContext&)> run;
};

// Every command of the tool, in --help order. A new command is one row here
// and a Run function that declares and reads its command line with
// CommandLine first.
const std::vector<Command>& Commands();

// Runs `quarrex ARGS...`; returns the exit code.
int RunQuarrex(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The one way a usage mistake is reported: writes the single line
// "quarrex NAME: PROBLEM (usage: quarrex NAME USAGE)" and returns kExitUsage.
int UsageError(CommandContext& ctx, const std::string& problem);

// The one way a failure is reported: a usage mistake as UsageError does, a
// file's failure as the line "quarrex: PATH: MESSAGE" ("quarrex: MESSAGE"
// when it names no file). Returns the failure's exit code (kExitOk, writing
// nothing, for an ok Status).
int Report(CommandContext& ctx, const Status& failure);

// The one check of every file name a command reads, made before any work: a
// name without one of `extensions` is not a kind the command reads, refused
// with kExitUsage (one line naming the file); kExitOk otherwise. Whether the
// file exists and can be read is the load's question (kExitLoadFailed).
int CheckInputFile(CommandContext& ctx, const std::string& path, const std::vector<std::string>& extensions,
                   const std::string& wrongExtension = {});

// A scene file loaded for a command: a track (.zytrack) or a terrain (.zytera).
struct LoadedFile {
    bool isTrack = false;
    TrackData track;  // for a terrain file only `track.Terra` is filled
};

// The one check of every file a command writes, made before any work:
// an empty name, a folder (or a name ending in "/") and a name without one
// of `extensions` are refused as usage mistakes (UsageError); an existing
// file the user may not write is refused with kExitLoadFailed. Each writes
// one line naming the file to ctx.err (for a wrong extension `wrongExtension`, by default "not a
// .zytrack or .zytera file" from the list). kExitOk when the command may
// write there. The name is used as given: no extension is ever added.
int CheckOutputFile(CommandContext& ctx, const std::string& path, const std::vector<std::string>& extensions,
                    const std::string& wrongExtension = {});

// False, with "quarrex: PATH: file is larger than 256 MB" on ctx.err, for an
// input no valid file could be; for readers that would only say they failed.
bool CheckInputSize(CommandContext& ctx, const std::string& path);

// Loads `path` by its extension; on failure writes "quarrex: PATH: why" to
// ctx.err and returns false.
bool LoadSceneFile(CommandContext& ctx, const std::string& path, LoadedFile& file);
// Loads `path` as LoadSceneFile does, for a command that works on the
// terrain: a file without one is refused as well ("quarrex: PATH: the file
// holds no terrain").
bool LoadSceneWithTerrain(CommandContext& ctx, const std::string& path, LoadedFile& file);

}  // namespace zq::cli
