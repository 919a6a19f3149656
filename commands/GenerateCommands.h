#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex generate OUT [--track TRACK] [--seed N] [--max-land 10..150]
//   [--water-shift 10..200] [--no-water] [--no-soften] [--no-cut] [--soften-more K]
int RunGenerateCommand(CommandContext& ctx);

// quarrex trees TRACK OUT [--seed N] [--count N | --per-kind A,B,C]
//   [--min-height M] [--allow-on-track]
int RunTreesCommand(CommandContext& ctx);

// quarrex texture IN OUT.tga [--seed N] [--preset FILE.zyqcp] [--apply OUTFILE]
int RunTextureCommand(CommandContext& ctx);

}  // namespace zq::cli
