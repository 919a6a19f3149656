#pragma once

// The track file container: walks the chunk tree on loading, rebuilds the
// whole file from TrackData on saving.

#include <string>

#include "scene/ChunkIO.h"
#include "scene/SceneModel.h"
#include "scene/Status.h"

namespace zq {

// Every list emptied, every count 0, every text empty, terrain chunk absent.
void ClearTrackData(TrackData& data);

// Decodes a whole track file already in memory. False when the bytes do not
// start with ZYNT or any chunk runs past the end; TrackData is then empty.
bool DecodeTrack(const FileBuffer& bytes, TrackData& data);

// Fills TrackData from the file at `path`. A failure without touching
// TrackData when the path is empty, missing or lacks the .zytrack extension;
// with TrackData empty when the file is damaged. `buffer` is the shared file
// buffer; it is released (one byte) after a successful load.
Status LoadTrack(const std::string& path, TrackData& data, FileBuffer& buffer);

// Sets every size and child count, then encodes the whole tree into `out`.
// False when the data is too large for the format's 32-bit sizes.
bool EncodeTrack(TrackData& data, FileBuffer& out);

// The path a save writes: ".zytrack" appended when it is missing.
std::string TrackSavePath(const std::string& path);

// Encodes and writes atomically. A failure when the file could not be
// written; the previous file is then left as it was.
Status SaveTrack(const std::string& path, TrackData& data, FileBuffer& buffer);

}  // namespace zq
