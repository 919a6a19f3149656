// Terrain file bytes (.zytera) and the byte scan that takes a terrain out of
// a track file; the first input byte picks which.
#include <cstdint>

#include "Invariants.h"
#include "scene/TerrainChunkIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const zq::FileBuffer bytes(data + 1, data + size);
    zq::TerrainChunk chunk;
    const bool fromTrack = data[0] & 1;
    const zq::Status r =
        fromTrack ? zq::ReadTerrainFromTrackBytes(bytes, chunk) : zq::ReadTerrainFileBytes(bytes, chunk);
    if (!r) {
        zq::fuzz::Require(!chunk.Present && chunk.PointsX == 0, "a refused terrain leaves the chunk as it was");
        return 0;
    }
    if (fromTrack && !chunk.Present) return 0;  // a track without terrain
    zq::fuzz::Require(chunk.Present, "an accepted terrain is present");
    zq::fuzz::CheckTerrain(chunk);
    zq::fuzz::Require(static_cast<uint64_t>(chunk.PointsX) * static_cast<uint64_t>(chunk.PointsZ) * 4 <= size,
                      "the grid fits the file");
    zq::FileBuffer out;
    zq::fuzz::Require(zq::EncodeTerrainFile(chunk, out), "an accepted terrain encodes");
    zq::TerrainChunk again;
    zq::fuzz::Require(zq::ReadTerrainFileBytes(out, again).IsOk(), "written terrain reads back");
    return 0;
}
