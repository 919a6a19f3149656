#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex trace FILE [--samples N]: the track's trace and rail samples as one
// JSON object (every rail sample, or the first and last N).
int RunTrace(CommandContext& ctx);

}  // namespace zq::cli
