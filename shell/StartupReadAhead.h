#pragma once

// Start-up work done on a thread of its own while Qt makes the window and its
// GL context, all of it on the way to the first frame: reading and decoding
// the track named on the command line, laying out its terrain's vertex arrays
// and level-of-detail chunks, and decoding its textures. The editor takes
// each piece where it would have made it, after checking that the file it
// came from has not changed; the arrays are checked against the mesh at every
// frame anyway.

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "render/TerrainArrays.h"
#include "render/TerrainLod.h"
#include "render/Textures.h"
#include "workflow/Editor.h"

namespace zq {

struct StartupWork {
    std::optional<TrackReadAhead> Track;
    TerrainArrays Arrays;  // empty when the track has no terrain
    TerrainLod Lod;
    std::vector<PictureReadAhead> Pictures;
};

// Everything above for `trackPath` (in full; empty: nothing), the
// textures resolved under `appFolder`. Runs on the calling thread.
StartupWork DoStartupWork(const std::string& trackPath, const std::string& appFolder);

class StartupReadAhead {
public:
    StartupReadAhead(std::string trackPath, std::string appFolder);
    ~StartupReadAhead();
    StartupReadAhead(const StartupReadAhead&) = delete;
    StartupReadAhead& operator=(const StartupReadAhead&) = delete;

    // Waits for the work; once.
    StartupWork Take();

private:
    StartupWork work_;  // before the thread that fills it
    std::thread thread_;
};

}  // namespace zq
