#pragma once

// The track named on the command line, read and decoded on a thread of its
// own while Qt makes the window and its GL context. Opening the track takes
// it in place of reading the file again, as long as the file has not changed
// since; the terrain's mesh, arrays and level-of-detail chunks are built
// from it on the main thread, as for any track opened.

#include <optional>
#include <string>
#include <thread>

#include "workflow/Editor.h"

namespace zq {

// `trackPath` (in full) read and decoded, with the file's stamp; nothing for
// an empty path or a file that cannot be read (opening it then says why).
// Runs on the calling thread.
std::optional<TrackReadAhead> ReadTrackAhead(const std::string& trackPath);

class StartupReadAhead {
public:
    explicit StartupReadAhead(std::string trackPath);
    ~StartupReadAhead();
    StartupReadAhead(const StartupReadAhead&) = delete;
    StartupReadAhead& operator=(const StartupReadAhead&) = delete;

    // Waits for the thread; once.
    std::optional<TrackReadAhead> Take();

private:
    std::optional<TrackReadAhead> track_;  // before the thread that fills it
    std::thread thread_;
};

}  // namespace zq
