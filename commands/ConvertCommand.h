#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex convert IN OUT [options]: terrain from one format into another,
// chosen by the extensions (see the usage text in the command table).
int RunConvert(CommandContext& ctx);

}  // namespace zq::cli
