// The checks and loads every command shares (declared in Commands.h): one
// wording for usage mistakes, the input and output file checks, scene files
// by extension.
#include <ostream>

#include "commands/CommandLine.h"
#include "commands/Commands.h"
#include "scene/FileSystem.h"
#include "scene/TerrainChunkIO.h"
#include "scene/TrackFile.h"

namespace zq::cli {

int UsageError(CommandContext& ctx, const std::string& problem) {
    if (ctx.command) {
        // Usually the command's line has been declared and read by now.
        const std::string usage = ctx.usage.empty() ? Describe(*ctx.command).usage : ctx.usage;
        ctx.err << "quarrex " << ctx.command->name << ": " << problem << " (usage: quarrex " << ctx.command->name << " "
                << usage << ")\n";
    } else {
        ctx.err << "quarrex: " << problem << " (usage: quarrex COMMAND [ARGS]; see quarrex --help)\n";
    }
    return kExitUsage;
}

int Report(CommandContext& ctx, const Status& failure) {
    switch (failure.Code()) {
        case StatusCode::Ok:
            break;
        case StatusCode::Usage:
            return UsageError(ctx, failure.Text());
        case StatusCode::File:
            ctx.err << "quarrex: " << failure.Text() << "\n";
            break;
    }
    return ExitCode(failure.Code());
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

// A name ending in "/" means a folder even where none exists yet.
bool NamesFolder(const std::string& path) { return path.back() == '/' || IsFolder(path); }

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
    if (NamesFolder(path)) return UsageError(ctx, path + ": names a folder, not a file to write");
    if (!HasOneOf(path, extensions)) return UsageError(ctx, path + ": " + WrongKind(extensions, wrongExtension));
    if (IsReadOnlyFile(path)) {
        ctx.err << "quarrex: " << path << ": the file is read-only; not replaced\n";
        return kExitLoadFailed;
    }
    return kExitOk;
}

bool CheckInputSize(CommandContext& ctx, const std::string& path) {
    return Report(ctx, CheckReadSize(path)) == kExitOk;
}

namespace {

// A scene file by its extension, or what is wrong with it.
Status ReadSceneFile(const std::string& path, LoadedFile& file) {
    if (!FileExists(path)) return Status::FileFailure("no such file", path);
    if (HasExtension(path, ".zytrack")) {
        FileBuffer buffer;
        file.isTrack = true;
        return LoadTrack(path, file.track, buffer);
    }
    if (!HasExtension(path, ".zytera")) return Status::FileFailure("not a .zytrack or .zytera file", path);
    FileBuffer bytes;
    file.isTrack = false;
    if (Status read = ReadWholeFile(path, bytes); !read) return read;
    if (ReadTerrainFileBytes(bytes, file.track.Terra)) return {};
    return Status::FileFailure(BeginsWithTag(bytes, "TERA") ? "damaged terrain file (truncated or impossible grid)"
                                                            : "not a terrain file (no TERA tag)",
                               path);
}

}  // namespace

bool LoadSceneFile(CommandContext& ctx, const std::string& path, LoadedFile& file) {
    return Report(ctx, ReadSceneFile(path, file)) == kExitOk;
}

bool LoadSceneWithTerrain(CommandContext& ctx, const std::string& path, LoadedFile& file) {
    if (!LoadSceneFile(ctx, path, file)) return false;
    if (file.track.Terra.Present) return true;
    return Report(ctx, Status::FileFailure("the file holds no terrain", path)) == kExitOk;
}

}  // namespace zq::cli
