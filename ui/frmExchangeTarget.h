#pragma once

// The pieces of the editor the import dialogs replace, and what their owner
// runs afterwards. No Qt here.

#include <functional>
#include <string>

#include "document/DocumentChanges.h"

namespace zq {

// The document door the imported terrain goes through (its observer loads
// the textures and redraws), and what the owner runs after either button
// (ResetCamera and RefreshUI).
struct ImportTarget : DocumentDoor {
    std::function<void()> afterClose;
};

// OK of both import dialogs: the conversion `fill` with the default textures
// replaces the terrain through the door.
// `name` is the history step's.
void ImportIntoTerrain(const ImportTarget& target, const std::function<void(Terrain&)>& fill, const std::string& name);

}  // namespace zq
