#include "shell/StartupReadAhead.h"

#include <utility>

#include "scene/TrackFile.h"
#include "shell/FirstFrameProbe.h"

namespace zq {

std::optional<TrackReadAhead> ReadTrackAhead(const std::string& trackPath) {
    if (trackPath.empty()) return std::nullopt;
    TrackReadAhead ahead;
    ahead.Path = trackPath;
    FileBuffer buffer;
    if (!StampOfFile(trackPath, ahead.Stamp) || !LoadTrack(trackPath, ahead.Track, buffer)) return std::nullopt;
    return ahead;
}

StartupReadAhead::StartupReadAhead(std::string trackPath)
    : thread_([this, path = std::move(trackPath)] {
          track_ = ReadTrackAhead(path);
          MarkStartupPhase("read-ahead");
      }) {}

StartupReadAhead::~StartupReadAhead() {
    if (thread_.joinable()) thread_.join();
}

std::optional<TrackReadAhead> StartupReadAhead::Take() {
    if (thread_.joinable()) thread_.join();
    return std::move(track_);
}

}  // namespace zq
