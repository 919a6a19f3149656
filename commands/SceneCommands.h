#pragma once

#include "commands/Commands.h"

namespace zq::cli {

int RunInfo(CommandContext& ctx);
int RunHeights(CommandContext& ctx);
int RunResave(CommandContext& ctx);

// The terrain object of `info`: {present, points_x, ..., min_height, max_height}.
std::string TerrainJson(const TerrainChunk& t);

}  // namespace zq::cli
