#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex clearance FILE [--min M]: how far the track runs above its terrain,
// as one JSON object with the stretches closer than M (default 2).
int RunClearance(CommandContext& ctx);

}  // namespace zq::cli
