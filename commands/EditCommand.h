#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex edit IN OUT OP...: applies each terrain operation in order and
// writes the result; nothing is written when any OP is bad.
int RunEdit(CommandContext& ctx);

}  // namespace zq::cli
