#pragma once

#include "commands/Commands.h"

namespace zq::cli {

// quarrex render FILE OUT.png|OUT.jpg [options]: one frame of the 3D view, offscreen.
int RunRender(CommandContext& ctx);

}  // namespace zq::cli
