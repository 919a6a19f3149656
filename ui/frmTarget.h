#pragma once

// The pieces of the editor the terrain dialogs change (through the document
// door, which tells the owner), and where the effect area is.

#include <cstdint>

#include "document/DocumentChanges.h"
#include "scene/Vector3D.h"

namespace zq {

struct TerrainEditTarget : DocumentDoor {
    const Vector3D& cursor;
    int32_t sculptSize = 0;
};

}  // namespace zq
