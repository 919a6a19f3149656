#pragma once

// The pieces of the editor the generator dialogs change: the document door
// (whose observer redraws and refreshes after each change), the track and
// its trace.

#include "document/DocumentChanges.h"
#include "geometry/TrackTrace.h"

namespace zq {

struct GeneratorTarget : DocumentDoor {
    TrackData& track;
    const TrackTrace& trace;
};

}  // namespace zq
