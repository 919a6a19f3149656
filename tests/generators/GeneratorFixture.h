#pragma once

// The pieces of the editor a generator dialog changes, with an observer
// counting what the document door tells it.

#include "CountingObserver.h"
#include "ui/frmGeneratorTarget.h"

namespace zq::test {

struct GeneratorPieces {
    Terrain terrain;
    TerrainMesh mesh;
    DocumentState doc;
    UndoHistory history;
    TrackData track;
    TrackTrace trace;
    fixture::CountingObserver observer;

    GeneratorTarget Target() { return {{terrain, mesh, doc, history, &observer}, track, trace}; }
};

}  // namespace zq::test
